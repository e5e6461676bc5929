#pragma once

// What the working checker hands from one judging stage to the next: the
// lines it is given, the context every question of a run receives,
// the premises and statements in force, the threads of working and the
// factor items of a product line. The verdicts and the marking of a group
// are the records the front end reads (app/json/marking_json.h).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/json/item_ref.h"
#include "app/json/marking_json.h"
#include "app/json/written_lines_request.h"
#include "app/marking/marker_document.h"
#include "core/comparison/condition_lines.h"
#include "core/json/json_box.h"
#include "core/notation.h"
#include "core/put_in/put_in_values.h"

namespace kelvra::app {

// The verdict of one line, the marking of a group and the records inside a
// verdict, under the names the marker's stages use.
using LineVerdict = Mark;
using GroupMarking = MarkerAnswer;
using WitnessReport = Witness;
using WitnessSide = RelationCheck;
using WitnessValue = SymbolValue;
using PutInEntry = PutInCheck;
using ChainEntry = ChainLink;

// The stamp every marking of this marker carries.
inline constexpr std::uint32_t kMarkerStamp = 22;

// At most this many lines of a group and items of a working's document are
// judged; a line beyond them is "too_long". A group is a page's lines and,
// before them, the statement of the exercise they are judged from, so a
// working's document takes one item more than a notebook's.
inline constexpr std::size_t kMarkerLineLimit = 101;
inline constexpr std::size_t kMarkerItemLimit = kDocumentItemsMax + 1;
inline constexpr std::size_t kMarkerWorkingStepLimit = kDocumentWorkingStepsMax + 1;

// A recorded step refused because the working's document is full: the line
// is "too_long", like the lines past the walk's own limits.
inline constexpr std::string_view kDocumentLimitCode = "document_limit";
inline constexpr std::string_view kTooLongCode = "too_long";

// A fresh verdict, not judged, with its reason.
inline LineVerdict verdict_with_code(std::string code) {
  LineVerdict verdict;
  verdict.code = std::move(code);
  return verdict;
}

// A sentence read with a group of lines: it holds from line `position` on.
struct PageSentence {
  std::uint64_t position = 0;
  std::string text;
  friend bool operator==(const PageSentence&, const PageSentence&) = default;
};

// A known value: an equation's letter side and value side, where it came
// from ({"statement": true} or {"line": n}), the first line that may use it
// and whether it is sound enough to use.
struct MarkerPremise {
  core::PutInKey letter;
  std::string value;
  core::JsonBox note;
  std::uint64_t first_line = 0;
  bool usable = false;
};

// A statement (a periodic solution) that holds from a line on.
struct LineStatement {
  std::uint64_t first_line = 0;
  std::string text;
  // The conditions on the letter the text writes (x > 0 ∧ x < 5), read
  // once where the line was split; none for a periodic solution's interval.
  std::optional<core::LetterCondition> condition;
};

// The factors of a product line saved as items of the working's document,
// and the product's own item.
struct FactorItems {
  std::vector<ItemRef> factors;
  ItemRef source;
  std::uint64_t line_index = 0;
  std::uint64_t thread_index = 0;
};

// One thread of working: the lines that follow one from another from the
// line that opened it. Items are items of the working's document.
struct WorkingThread {
  std::optional<FactorItems> leading_part;
  ItemRef opening_item;
  ItemRef latest_item;
  // The latest line that was not carried on from a wrong line.
  ItemRef anchor_item;
  std::uint64_t opening_line = 0;
  std::uint64_t latest_line = 0;
  std::uint64_t anchor_line = 0;
  // While the latest line is wrong, the line it was written after, when that
  // line is not the anchor: a later line may go back to it.
  std::optional<std::pair<ItemRef, std::uint64_t>> replaced;
  // The opening line holds a relation sign.
  bool relation = false;
  // The latest item has been checked since the thread last restarted.
  bool checked = false;
};

// Line index to the index of the thread the line went into.
using LineThreads = std::map<std::uint64_t, std::size_t>;

// An identity reply with the statement its conclusion read as.
struct ReadIdentityReply;

// Owned by one judging and handed to every question of it.
struct MarkerContext {
  std::vector<MarkerPremise> premises;
  // Sent as "interval" with every relation check and appended step.
  std::optional<std::string> statement_in_force;
  // The statement in force as conditions on the letter, when it is one:
  // every comparison within it takes it as read.
  std::optional<core::LetterCondition> condition_in_force;
  const core::Notation& notation;
  // The working's document: its lines' items and the steps between them.
  MarkerDocument document;
  // Relation questions (check_identity) asked so far.
  std::uint64_t questions = 0;
  // Sent as "answer" with every relation check and appended step.
  bool answer = false;
  // The exercise's answer is an item and its facts are not empty.
  bool has_facts = false;
  // The current line says there is no solution. Typical mistakes are ways
  // of rewriting a relation, and such a line rewrites none: no slip is
  // looked for.
  bool says_no_solution = false;
  // The replies of the identity questions asked so far, by item and
  // arguments. Item versions never change and the run only adds items, so
  // a question asked again has the answer it had. A reply never changes once
  // kept, so a copy of the context (a kept prefix's) shares them.
  std::map<std::string, std::shared_ptr<const OperationRecord>, std::less<>> identity_replies{};
  // The replies established by comparing the two statements' evaluations,
  // by item and arguments without the conclusion, each with the statement
  // its conclusion read as. Such a reply follows from that statement alone,
  // so a conclusion written another way that reads as the same statement
  // (a small step's line, spaced as the engine writes it) has the same one.
  std::map<std::string, std::vector<std::shared_ptr<const ReadIdentityReply>>, std::less<>> read_replies{};
};

// The thread of the nearest earlier line reached back through joined lines:
// none for a line that is not joined, or when the chain of joined lines
// above it reaches no line with a thread.
std::optional<std::size_t> find_joined_thread(const std::vector<WrittenLine>& lines, const LineThreads& line_threads,
                                              std::size_t current);

}  // namespace kelvra::app
