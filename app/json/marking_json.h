#pragma once

// The structured reading of a written page and the marking of its lines.
// All of these go to the front end and the store as generic values, so the
// text that leaves the back end has sorted keys; the declarations below keep
// the order in which the fields are written.
//
// Texts named "a fixed word" (a line's kind, a mark's verdict) stay plain
// text here: their vocabularies belong to the page reader and the marker.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Where a piece of the reading came from in the recognised source.
struct SourceSpan {
  std::uint64_t record = 0;
  std::uint64_t row = 0;
  std::uint64_t rows = 0;
  bool operator==(const SourceSpan&) const = default;
};

struct ReadBox {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  bool operator==(const ReadBox&) const = default;
};

// A check line of the reading: a value put into a symbol and the chain of
// working members it is checked through.
struct ReadLineCheck {
  std::string symbol;
  std::string value;
  std::vector<std::string> chain;
  bool operator==(const ReadLineCheck&) const = default;
};

struct ReadLine {
  std::string text;
  bool joined = false;
  std::vector<SourceSpan> from;
  std::optional<double> confidence;
  std::optional<ReadBox> box;
  std::string kind;
  std::optional<ReadLineCheck> check;
  bool operator==(const ReadLine&) const = default;
};

struct LeftOutText {
  std::string text;
  std::string why;
  std::vector<SourceSpan> from;
  bool operator==(const LeftOutText&) const = default;
};

struct ReadExercise {
  std::string label;
  std::vector<ReadLine> lines;
  std::vector<LeftOutText> left_out;
  bool operator==(const ReadExercise&) const = default;
};

struct WrittenReading {
  std::uint32_t rules = 0;
  std::vector<std::string> unread;
  std::vector<ReadExercise> exercises;
  std::vector<ReadBox> drawings;
  bool operator==(const WrittenReading&) const = default;
};

// One relation of a side, as the engine answered it.
struct RelationRow {
  core::JsonBox left;
  core::JsonBox right;
  std::string relation;  // the operator code, under the key "operator"
  bool holds = false;
  bool operator==(const RelationRow&) const = default;
};

// How one side of a checked step (premise or conclusion) evaluates at a value.
struct RelationCheck {
  core::JsonBox left;
  core::JsonBox right;
  core::JsonBox residual;
  bool undefined = false;
  std::optional<bool> holds;
  std::vector<RelationRow> relations;
  std::optional<std::string> joiner;
  std::optional<std::string> notation;
  bool operator==(const RelationCheck&) const = default;
};

struct SymbolValue {
  std::string symbol;
  core::JsonBox value;
  bool operator==(const SymbolValue&) const = default;
};

// The counter-example that refutes a line.
struct Witness {
  std::string symbol;
  core::JsonBox value;
  RelationCheck above;
  RelationCheck here;
  std::vector<SymbolValue> values;
  std::optional<std::string> notation;
  std::optional<std::string> solves;
  std::optional<std::string> outside;
  bool near = false;
  std::optional<std::string> derived;
  std::optional<std::string> derivative;
  bool operator==(const Witness&) const = default;
};

struct PutInCheck {
  std::string symbol;
  std::optional<std::string> value;
  core::JsonBox from;
  bool sound = false;
  bool operator==(const PutInCheck&) const = default;
};

struct ChainLink {
  std::string member;
  core::JsonBox value;
  core::JsonBox expected;
  bool right = false;
  bool operator==(const ChainLink&) const = default;
};

// What the exact arithmetic could not weigh when a line was left unjudged:
// the line that holds it (the line compared with, or the line itself) and
// its kind ("logarithm", "power", "root", "trigonometric", "function").
struct UnweighedPart {
  std::uint64_t line = 0;
  std::string what;
  bool operator==(const UnweighedPart&) const = default;
};

// The value the function of a trigonometric equation takes at the one angle
// a wrong line gives, when it is not the equation's: {"call": "cos(π/4)",
// "value": "√2/2", "wanted": "1/2"}.
struct AngleValue {
  std::string call;
  std::string value;
  std::string wanted;
  bool operator==(const AngleValue&) const = default;
};

// The mark of one written line. Line positions are indices into the lines
// being marked.
struct Mark {
  std::optional<std::string> reading;
  std::string verdict = "unjudged";  // what a line is before any check judges it
  std::optional<std::uint64_t> thread;
  std::optional<std::uint64_t> against;
  std::optional<std::uint64_t> differs_from;
  bool returns = false;
  bool carried = false;
  std::optional<std::string> code;
  std::optional<Witness> witness;
  bool derivative = false;
  std::optional<std::uint64_t> case_line;  // under the key "case"
  std::optional<std::vector<ChainLink>> chain;
  std::optional<bool> solves;
  core::JsonBox slip;
  std::optional<std::string> rule;
  core::JsonBox worth;
  core::JsonBox steps;
  std::optional<bool> problem;
  std::optional<bool> system;
  std::optional<core::JsonBox> formula;
  std::optional<bool> triangle;
  std::optional<core::JsonBox> remainder;
  std::optional<core::JsonBox> proof;
  std::optional<std::vector<PutInCheck>> put_in;
  // The line gives values that were put into the line `against` and
  // checked there, the steps between being left unweighed.
  std::optional<bool> substituted;
  // Some value put in was weighed in floating point (a logarithm, a root of
  // a higher index), not exactly.
  std::optional<bool> approximate;
  // Why a line left unjudged could not be weighed: Kelvra's limit, not the
  // line's fault.
  std::optional<UnweighedPart> unweighed;
  // A wrong angle told by the value it gives.
  std::optional<AngleValue> angle;
  // The answer is right against the line `against`, but the road from the
  // problem to it passes this line, which was left unjudged: the answer
  // rests on it and was never checked against the problem.
  std::optional<std::uint64_t> rests_on;
  // The line's values were put into the first line and hold there, but no
  // line whose solutions are known was there to hold them against: other
  // solutions were not looked for.
  std::optional<bool> unsought;
  bool operator==(const Mark&) const = default;
};

struct MarkerAnswer {
  std::uint32_t marker = 0;
  std::uint64_t questions = 0;
  std::vector<Mark> lines;
  // A root the working left behind: a line split into cases and a case was
  // never taken. The "root-lost" slip with the case line's index.
  std::optional<core::JsonBox> lost = std::nullopt;
  bool operator==(const MarkerAnswer&) const = default;
};

// A slip the marker names itself, as a mark keeps it in `slip`:
// {"kind":"vertex-sign","right":null,"values":{"axis":"x=2"}}, `right` null
// when no right line is known.
struct MarkerSlip {
  std::string kind;
  std::optional<std::string> right;
  std::map<std::string, std::string> values;
};

// A slip of roots or solutions a working lost, each member but `kind` and
// `values` left out when absent: {"kind":"root-lost","line":2,
// "right":"x=1 ∨ x=-1","symbol":"x","values":{...}}.
struct LostRootSlip {
  std::string kind;
  std::optional<std::uint64_t> line;
  std::optional<std::string> right;
  std::optional<std::string> symbol;
  std::map<std::string, std::string> values;
};

// The formula a line is compared with, as a mark keeps it in `formula`:
// {"function":"x^2-4x+3","kind":"vertex-x","lines":[2]}, the function left
// out when the formula names none ({"kind":"slope","lines":[1,3]}).
struct FormulaNote {
  std::optional<std::string> function;
  std::string kind;
  std::vector<std::uint64_t> lines;
};

// The division a long-division line was judged as, as a mark keeps it in
// `remainder`, each number as its text.
struct DivisionNote {
  std::string dividend;
  std::string divisor;
  bool large = false;
  std::string quotient;
  std::string remainder;
};

// The proof of a line by undoing its operation, as a mark keeps it in
// `proof`: `of` the line it proves, `added` null when nothing was added.
struct ProofNote {
  std::optional<std::string> added;
  bool confirms = false;
  std::string expected;
  std::string first;
  std::string gives;
  std::uint64_t of = 0;
  std::string operation;
  std::string second;
};

const core::JsonRecord<SourceSpan>& json_record(core::JsonType<SourceSpan>);
const core::JsonRecord<ReadBox>& json_record(core::JsonType<ReadBox>);
const core::JsonRecord<ReadLineCheck>& json_record(core::JsonType<ReadLineCheck>);
const core::JsonRecord<ReadLine>& json_record(core::JsonType<ReadLine>);
const core::JsonRecord<LeftOutText>& json_record(core::JsonType<LeftOutText>);
const core::JsonRecord<ReadExercise>& json_record(core::JsonType<ReadExercise>);
const core::JsonRecord<WrittenReading>& json_record(core::JsonType<WrittenReading>);
const core::JsonRecord<RelationRow>& json_record(core::JsonType<RelationRow>);
const core::JsonRecord<RelationCheck>& json_record(core::JsonType<RelationCheck>);
const core::JsonRecord<SymbolValue>& json_record(core::JsonType<SymbolValue>);
const core::JsonRecord<Witness>& json_record(core::JsonType<Witness>);
const core::JsonRecord<PutInCheck>& json_record(core::JsonType<PutInCheck>);
const core::JsonRecord<ChainLink>& json_record(core::JsonType<ChainLink>);
const core::JsonRecord<UnweighedPart>& json_record(core::JsonType<UnweighedPart>);
const core::JsonRecord<AngleValue>& json_record(core::JsonType<AngleValue>);
const core::JsonRecord<Mark>& json_record(core::JsonType<Mark>);
const core::JsonRecord<MarkerAnswer>& json_record(core::JsonType<MarkerAnswer>);
const core::JsonRecord<MarkerSlip>& json_record(core::JsonType<MarkerSlip>);
const core::JsonRecord<LostRootSlip>& json_record(core::JsonType<LostRootSlip>);
const core::JsonRecord<FormulaNote>& json_record(core::JsonType<FormulaNote>);
const core::JsonRecord<DivisionNote>& json_record(core::JsonType<DivisionNote>);
const core::JsonRecord<ProofNote>& json_record(core::JsonType<ProofNote>);

// The normalised reading that a marking request carries, as it is answered back.
nlohmann::json wire_write_written_reading_value(const WrittenReading& reading);
// The marker's answer for a set of lines.
nlohmann::json wire_write_marker_answer_value(const MarkerAnswer& answer);
// The same answer as a reply carries it: its marks are written once as the
// texts the reply writer would write for them, and sent as they are. An
// answer that nests too deep, or holds a text that is not UTF-8, has none.
std::optional<nlohmann::json> wire_write_marker_answer_reply(const MarkerAnswer& answer);

// True, a number other than zero (NaN says nothing), or a text, array or
// object that is not empty.
bool json_value_is_set(const nlohmann::json& value);

// The first of the two values that is set; null when neither is.
nlohmann::json first_present_value(const nlohmann::json& first, const nlohmann::json& second);

// A witness of the notebook's line and equation checks with its point's
// values listed as the report reads them: those checks write "values" as an
// object from symbol id to value (every letter of the point), the report
// reads a list of {"symbolId", "value"} entries. The entries keep the
// object's order, the order of the ids. Any other witness comes back as it
// was.
nlohmann::json witness_with_listed_values(nlohmann::json witness);

// Where a known value of the marker came from, as a put-in check cites it:
// {"statement": true} for the exercise's statement, {"line": n} for line n.
core::JsonBox statement_premise_note();
core::JsonBox line_premise_note(std::uint64_t line);

// Turns the engine's answer about one side of a checked step into a
// RelationCheck. `marker` is the marker's own relation object, `sides` the
// engine's premiseSides or conclusionSides member and `fallback_residual` its
// premiseResidual or conclusionResidual member (null when missing). Members of
// the wrong JSON type count as absent; it never fails.
RelationCheck build_relation_check(const nlohmann::json& marker, const nlohmann::json& sides,
                                   const nlohmann::json& fallback_residual, bool answer_has_premise_sides);

}  // namespace kelvra::app
