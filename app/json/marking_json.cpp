/*
 * Maps the marking types to and from JSON and builds some of their parts from loosely shaped JSON.
 * Each json_record overload lists the wire keys of one type, and a type held inside another goes
 * through its own record, as the marks in a marker's answer do. Plain value writers use these
 * records directly, while the reply writer prepares the text of each mark and can refuse. The
 * functions after it read untyped members by hand, with fallbacks in place of errors.
 */
#include "app/json/marking_json.h"

#include <cmath>

#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/json/parse.h"

namespace kelvra::app {

using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;
using core::json_field;

namespace {

using LineIndexCodec = core::JsonOptionalCodec<core::JsonUsizeCodec>;

// A verdict's chain is a list on the wire, empty when the line has none;
// an empty list and the null of older stored markings read as none.
struct ChainCodec {
  using List = core::JsonCodec<std::vector<ChainLink>>;
  // Leaves a single form for "no chain" in memory: both null and [] end as an empty optional, so
  // other code need not test for an empty list. A stored null is therefore written back as [].
  static bool read(const core::JsonNode& node, core::JsonReadContext& context,
                   std::optional<std::vector<ChainLink>>& out) {
    if (!core::JsonOptionalCodec<List>::read(node, context, out)) return false;
    if (out && out->empty()) out.reset();
    return true;
  }
  // Must give the same shape as write_value, [] for none included: the reply writer turns marks
  // into text, the value writers build them as JSON, and a reader should not see a difference.
  static void write_text(const std::optional<std::vector<ChainLink>>& value, core::JsonTextWriter& writer) {
    List::write_text(value.value_or(std::vector<ChainLink>{}), writer);
  }
  static nlohmann::json write_value(const std::optional<std::vector<ChainLink>>& value) {
    return value ? List::write_value(*value) : nlohmann::json::array();
  }
};

}  // namespace

const core::JsonRecord<SourceSpan>& json_record(core::JsonType<SourceSpan>) {
  // Built on the first call, which C++ guards against threads arriving together, then shared by
  // reference. It is const, so later callers can read it without a lock. The other records are
  // kept in the same way.
  static const core::JsonRecord<SourceSpan> record(
      "SourceSpan", JsonUnknownKeys::Skip,
      {json_field<&SourceSpan::record, core::JsonUsizeCodec>("record"),
       json_field<&SourceSpan::row, core::JsonUsizeCodec>("row"),
       json_field<&SourceSpan::rows, core::JsonUsizeCodec>("rows")});
  return record;
}

const core::JsonRecord<ReadBox>& json_record(core::JsonType<ReadBox>) {
  static const core::JsonRecord<ReadBox> record(
      "ReadBox", JsonUnknownKeys::Skip,
      {json_field<&ReadBox::x>("x"), json_field<&ReadBox::y>("y"), json_field<&ReadBox::w>("w"),
       json_field<&ReadBox::h>("h")});
  return record;
}

const core::JsonRecord<ReadLineCheck>& json_record(core::JsonType<ReadLineCheck>) {
  static const core::JsonRecord<ReadLineCheck> record(
      "ReadLineCheck", JsonUnknownKeys::Skip,
      {json_field<&ReadLineCheck::symbol>("symbol"), json_field<&ReadLineCheck::value>("value"),
       json_field<&ReadLineCheck::chain>("chain")});
  return record;
}

const core::JsonRecord<ReadLine>& json_record(core::JsonType<ReadLine>) {
  // Of these keys only "check" goes away when it has no value; the others have no such option.
  static const core::JsonRecord<ReadLine> record(
      "ReadLine", JsonUnknownKeys::Skip,
      {json_field<&ReadLine::text>("text"), json_field<&ReadLine::joined>("joined"),
       json_field<&ReadLine::from>("from"), json_field<&ReadLine::confidence>("confidence"),
       json_field<&ReadLine::box>("box"), json_field<&ReadLine::kind>("kind"),
       json_field<&ReadLine::check>("check", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<LeftOutText>& json_record(core::JsonType<LeftOutText>) {
  static const core::JsonRecord<LeftOutText> record(
      "LeftOutText", JsonUnknownKeys::Skip,
      {json_field<&LeftOutText::text>("text"), json_field<&LeftOutText::why>("why"),
       json_field<&LeftOutText::from>("from")});
  return record;
}

const core::JsonRecord<ReadExercise>& json_record(core::JsonType<ReadExercise>) {
  static const core::JsonRecord<ReadExercise> record(
      "ReadExercise", JsonUnknownKeys::Skip,
      {json_field<&ReadExercise::label>("label"), json_field<&ReadExercise::lines>("lines"),
       json_field<&ReadExercise::left_out>("leftOut")});
  return record;
}

const core::JsonRecord<WrittenReading>& json_record(core::JsonType<WrittenReading>) {
  // An empty "drawings" list drops its key, while an empty "exercises" list is still written as a
  // list.
  static const core::JsonRecord<WrittenReading> record(
      "WrittenReading", JsonUnknownKeys::Skip,
      {json_field<&WrittenReading::rules>("rules"), json_field<&WrittenReading::unread>("unread"),
       json_field<&WrittenReading::exercises>("exercises"),
       json_field<&WrittenReading::drawings>("drawings", core::kJsonLeftOutWhenEmpty)});
  return record;
}

const core::JsonRecord<RelationRow>& json_record(core::JsonType<RelationRow>) {
  // The wire key "operator" is a reserved word in C++, so the member has to carry another name.
  // Renaming the key to match would break stored and sent JSON.
  static const core::JsonRecord<RelationRow> record(
      "RelationRow", JsonUnknownKeys::Skip,
      {json_field<&RelationRow::left>("left"), json_field<&RelationRow::right>("right"),
       json_field<&RelationRow::relation>("operator"), json_field<&RelationRow::holds>("holds")});
  return record;
}

const core::JsonRecord<RelationCheck>& json_record(core::JsonType<RelationCheck>) {
  // The left-out rules differ by meaning. A "holds" of false is written, because only an absent
  // one is dropped, so "does not hold" and "not said" stay apart. An "undefined" of false is
  // dropped, so there a missing key means false.
  static const core::JsonRecord<RelationCheck> record(
      "RelationCheck", JsonUnknownKeys::Skip,
      {json_field<&RelationCheck::left>("left"), json_field<&RelationCheck::right>("right"),
       json_field<&RelationCheck::residual>("residual"),
       json_field<&RelationCheck::undefined>("undefined", core::kJsonLeftOutWhenFalse),
       json_field<&RelationCheck::holds>("holds", core::kJsonLeftOutWhenAbsent),
       json_field<&RelationCheck::relations>("relations", core::kJsonLeftOutWhenEmpty),
       json_field<&RelationCheck::joiner>("joiner", core::kJsonLeftOutWhenAbsent),
       json_field<&RelationCheck::notation>("notation", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<SymbolValue>& json_record(core::JsonType<SymbolValue>) {
  static const core::JsonRecord<SymbolValue> record(
      "SymbolValue", JsonUnknownKeys::Skip,
      {json_field<&SymbolValue::symbol>("symbol"), json_field<&SymbolValue::value>("value")});
  return record;
}

const core::JsonRecord<Witness>& json_record(core::JsonType<Witness>) {
  // The first four keys have no left-out option; each one after them is dropped when it is absent,
  // empty or false, whichever fits its type.
  static const core::JsonRecord<Witness> record(
      "Witness", JsonUnknownKeys::Skip,
      {json_field<&Witness::symbol>("symbol"), json_field<&Witness::value>("value"),
       json_field<&Witness::above>("above"), json_field<&Witness::here>("here"),
       json_field<&Witness::values>("values", core::kJsonLeftOutWhenEmpty),
       json_field<&Witness::notation>("notation", core::kJsonLeftOutWhenAbsent),
       json_field<&Witness::solves>("solves", core::kJsonLeftOutWhenAbsent),
       json_field<&Witness::outside>("outside", core::kJsonLeftOutWhenAbsent),
       json_field<&Witness::near>("near", core::kJsonLeftOutWhenFalse),
       json_field<&Witness::derived>("derived", core::kJsonLeftOutWhenAbsent),
       json_field<&Witness::derivative>("derivative", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<PutInCheck>& json_record(core::JsonType<PutInCheck>) {
  static const core::JsonRecord<PutInCheck> record(
      "PutInCheck", JsonUnknownKeys::Skip,
      {json_field<&PutInCheck::symbol>("symbol"), json_field<&PutInCheck::value>("value"),
       json_field<&PutInCheck::from>("from"), json_field<&PutInCheck::sound>("sound")});
  return record;
}

const core::JsonRecord<ChainLink>& json_record(core::JsonType<ChainLink>) {
  // ChainCodec reaches this record through its list codec, once for each link of a mark's chain.
  static const core::JsonRecord<ChainLink> record(
      "ChainLink", JsonUnknownKeys::Skip,
      {json_field<&ChainLink::member>("member"), json_field<&ChainLink::value>("value"),
       json_field<&ChainLink::expected>("expected"), json_field<&ChainLink::right>("right")});
  return record;
}

const core::JsonRecord<UnweighedPart>& json_record(core::JsonType<UnweighedPart>) {
  static const core::JsonRecord<UnweighedPart> record(
      "UnweighedPart", JsonUnknownKeys::Skip,
      {json_field<&UnweighedPart::line>("line"), json_field<&UnweighedPart::what>("what")});
  return record;
}

const core::JsonRecord<AngleValue>& json_record(core::JsonType<AngleValue>) {
  static const core::JsonRecord<AngleValue> record(
      "AngleValue", JsonUnknownKeys::Skip,
      {json_field<&AngleValue::call>("call"), json_field<&AngleValue::value>("value"),
       json_field<&AngleValue::wanted>("wanted")});
  return record;
}

const core::JsonRecord<Mark>& json_record(core::JsonType<Mark>) {
  // "thread" and "restsOn" share a codec but not a rule: without a line, "thread" keeps its key
  // and "restsOn" loses it. The same split runs through the whole list, so choose on purpose when
  // adding a member. The key "case" is a C++ keyword, hence the member case_line. "chain" needs
  // its own codec to be written as a list even when there is none.
  static const core::JsonRecord<Mark> record(
      "Mark", JsonUnknownKeys::Skip,
      {json_field<&Mark::reading>("reading"),
       json_field<&Mark::verdict>("verdict"),
       json_field<&Mark::thread, LineIndexCodec>("thread"),
       json_field<&Mark::against, LineIndexCodec>("against"),
       json_field<&Mark::differs_from, LineIndexCodec>("differsFrom"),
       json_field<&Mark::returns>("returns"),
       json_field<&Mark::carried>("carried"),
       json_field<&Mark::code>("code"),
       json_field<&Mark::witness>("witness"),
       json_field<&Mark::derivative>("derivative", core::kJsonLeftOutWhenFalse),
       json_field<&Mark::case_line, LineIndexCodec>("case"),
       json_field<&Mark::chain, ChainCodec>("chain"),
       json_field<&Mark::solves>("solves"),
       json_field<&Mark::slip>("slip"),
       json_field<&Mark::rule>("rule"),
       json_field<&Mark::worth>("worth"),
       json_field<&Mark::steps>("steps"),
       json_field<&Mark::problem>("problem", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::system>("system", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::formula>("formula", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::triangle>("triangle", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::remainder>("remainder", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::proof>("proof", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::put_in>("putIn", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::substituted>("substituted", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::approximate>("approximate", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::unweighed>("unweighed", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::angle>("angle", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::rests_on, LineIndexCodec>("restsOn", core::kJsonLeftOutWhenAbsent),
       json_field<&Mark::unsought>("unsought", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<MarkerAnswer>& json_record(core::JsonType<MarkerAnswer>) {
  // A member added here must also be copied in wire_write_marker_answer_reply, which rebuilds the
  // answer by member name without its lines. One forgotten there would go out with its default
  // value.
  static const core::JsonRecord<MarkerAnswer> record(
      "MarkerAnswer", JsonUnknownKeys::Skip,
      {json_field<&MarkerAnswer::marker>("marker"),
       json_field<&MarkerAnswer::questions, core::JsonUsizeCodec>("questions"),
       json_field<&MarkerAnswer::lines>("lines"),
       json_field<&MarkerAnswer::lost>("lost", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<MarkerSlip>& json_record(core::JsonType<MarkerSlip>) {
  static const core::JsonRecord<MarkerSlip> record(
      "MarkerSlip", JsonUnknownKeys::Skip,
      {json_field<&MarkerSlip::kind>("kind"), json_field<&MarkerSlip::right>("right"),
       json_field<&MarkerSlip::values>("values")});
  return record;
}

const core::JsonRecord<LostRootSlip>& json_record(core::JsonType<LostRootSlip>) {
  // "line", "right" and "symbol" are dropped when absent, but "values" has no such rule and is
  // written even when empty.
  static const core::JsonRecord<LostRootSlip> record(
      "LostRootSlip", JsonUnknownKeys::Skip,
      {json_field<&LostRootSlip::kind>("kind"), json_field<&LostRootSlip::line>("line", core::kJsonLeftOutWhenAbsent),
       json_field<&LostRootSlip::right>("right", core::kJsonLeftOutWhenAbsent),
       json_field<&LostRootSlip::symbol>("symbol", core::kJsonLeftOutWhenAbsent),
       json_field<&LostRootSlip::values>("values")});
  return record;
}

const core::JsonRecord<FormulaNote>& json_record(core::JsonType<FormulaNote>) {
  // A note without a function loses that key, while "kind" and "lines" stay.
  static const core::JsonRecord<FormulaNote> record(
      "FormulaNote", JsonUnknownKeys::Skip,
      {json_field<&FormulaNote::function>("function", core::kJsonLeftOutWhenAbsent),
       json_field<&FormulaNote::kind>("kind"), json_field<&FormulaNote::lines>("lines")});
  return record;
}

const core::JsonRecord<DivisionNote>& json_record(core::JsonType<DivisionNote>) {
  static const core::JsonRecord<DivisionNote> record(
      "DivisionNote", JsonUnknownKeys::Skip,
      {json_field<&DivisionNote::dividend>("dividend"), json_field<&DivisionNote::divisor>("divisor"),
       json_field<&DivisionNote::large>("large"), json_field<&DivisionNote::quotient>("quotient"),
       json_field<&DivisionNote::remainder>("remainder")});
  return record;
}

const core::JsonRecord<ProofNote>& json_record(core::JsonType<ProofNote>) {
  // No field here has a left-out option, so a reader can count on the same eight keys in every
  // note.
  static const core::JsonRecord<ProofNote> record(
      "ProofNote", JsonUnknownKeys::Skip,
      {json_field<&ProofNote::added>("added"), json_field<&ProofNote::confirms>("confirms"),
       json_field<&ProofNote::expected>("expected"), json_field<&ProofNote::first>("first"),
       json_field<&ProofNote::gives>("gives"), json_field<&ProofNote::of>("of"),
       json_field<&ProofNote::operation>("operation"), json_field<&ProofNote::second>("second")});
  return record;
}

nlohmann::json wire_write_written_reading_value(const WrittenReading& reading) {
  return core::write_json_value(reading);
}

// Builds the complete answer as one JSON value. It returns no optional, so a caller who must learn
// that an answer cannot be sent needs the reply form below.
nlohmann::json wire_write_marker_answer_value(const MarkerAnswer& answer) { return core::write_json_value(answer); }

// Writes the answer with each mark already turned into text instead of a tree of values. The marks
// come first, then the other members with an empty list, and last the list is put in place. The
// first mark that cannot be written, or a failed depth test on the rest, gives nothing at all, so
// a caller gets the whole answer or none.
std::optional<nlohmann::json> wire_write_marker_answer_reply(const MarkerAnswer& answer) {
  // A mark lies two containers deep: in the answer, in its list of lines.
  constexpr std::size_t kMarkDepth = 2;
  nlohmann::json lines = nlohmann::json::array();
  // The JSON class has no reserve of its own, so room is set aside through the array beneath it.
  // This reference points into `lines` and must not be used once `lines` has been moved from.
  auto& marks = lines.get_ref<nlohmann::json::array_t&>();
  marks.reserve(answer.lines.size());
  for (const Mark& mark : answer.lines) {
    // The depth is passed so that a mark is measured at the place it will stand in, not as a
    // document of its own.
    auto text = core::write_json_reply_text(mark, kMarkDepth);
    if (!text) return std::nullopt;
    marks.push_back(core::prepared_json_text(*text));
  }
  // The other members as the value writer writes them.
  nlohmann::json out = core::write_json_value(
      MarkerAnswer{.marker = answer.marker, .questions = answer.questions, .lines = {}, .lost = answer.lost});
  // This tests only the frame, while its "lines" is still empty. The marks had their own chance to
  // fail in the loop, so the test has to come before they are put in.
  if (!core::json_value_text_size_within_depth(out, core::kJsonMaxDepth)) return std::nullopt;
  // Replaces the empty list that the value writer put under this key.
  out["lines"] = std::move(lines);
  return out;
}

namespace {

// Gives null for a missing key and also for a value that is no object, so callers can look up
// without testing first; they cannot tell those cases from a member that is null. The result
// refers into `object` or to one shared null, so `object` must outlive it and a temporary must not
// be passed when the result is kept.
const nlohmann::json& member_of(const nlohmann::json& object, const char* key) {
  static const nlohmann::json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

// Only a JSON true or false counts: 1, "true", null and a missing key all come back empty. That
// lets a caller tell "said false" from "said nothing".
std::optional<bool> boolean_member(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member_of(object, key);
  if (!value.is_boolean()) return std::nullopt;
  return value.get_ref<const nlohmann::json::boolean_t&>();
}

// One row per relation object; members of the wrong type read as their empty
// defaults (an empty operator, null sides, not holding).
RelationRow relation_row_of(const nlohmann::json& relation) {
  RelationRow row;
  row.relation = core::json_optional_text(relation, "operator").value_or(std::string());
  row.left = member_of(relation, "left");
  row.right = member_of(relation, "right");
  // Here a missing "holds" becomes false, unlike in the check as a whole, whose own optional keeps
  // "not said" apart.
  row.holds = boolean_member(relation, "holds").value_or(false);
  return row;
}

}  // namespace

// A value counts as given when it says something: true, a number other than
// zero, or a text, array or object that is not empty. NaN says nothing.
bool json_value_is_set(const nlohmann::json& value) {
  // The library stores a number as one of three kinds, and each is compared in its own type, so 0
  // counts as not given however it was parsed.
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get_ref<const nlohmann::json::boolean_t&>();
    case nlohmann::json::value_t::number_integer:
      return value.get_ref<const nlohmann::json::number_integer_t&>() != 0;
    case nlohmann::json::value_t::number_unsigned:
      return value.get_ref<const nlohmann::json::number_unsigned_t&>() != 0;
    case nlohmann::json::value_t::number_float: {
      const double number = value.get_ref<const nlohmann::json::number_float_t&>();
      // Negative zero equals 0.0 and is not given either. The NaN test is needed because NaN
      // differs from every number, zero included, and would otherwise pass.
      return number != 0.0 && !std::isnan(number);
    }
    case nlohmann::json::value_t::string:
      // The library's own empty() answers false for every text.
      return !value.get_ref<const nlohmann::json::string_t&>().empty();
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      return !value.empty();
    // Null ends here, as do the library's binary and discarded kinds.
    default:
      return false;
  }
}

// With 0 and "x" the result is "x"; with 0 and "" it is null, not either of the two. A number 0
// therefore never comes through, while the text "0" does, because a text is judged by its length
// alone.
nlohmann::json first_present_value(const nlohmann::json& first, const nlohmann::json& second) {
  if (json_value_is_set(first)) return first;
  if (json_value_is_set(second)) return second;
  return nullptr;
}

// Merges what the marker said about a relation with the sides worked out elsewhere. Left and right
// are chosen separately, the marker's first, so one may come from each source. The residual falls
// back to `fallback_residual`, not to a member of `sides`. Whether it holds, the relations, the
// joiner and the notation are read from `sides` alone.
RelationCheck build_relation_check(const nlohmann::json& marker, const nlohmann::json& sides,
                                   const nlohmann::json& fallback_residual, bool answer_has_premise_sides) {
  RelationCheck check;
  check.left = first_present_value(member_of(marker, "left"), member_of(sides, "left"));
  check.right = first_present_value(member_of(marker, "right"), member_of(sides, "right"));
  check.residual = first_present_value(member_of(marker, "residual"), fallback_residual);
  check.holds = boolean_member(sides, "holds");
  const nlohmann::json& relations = member_of(sides, "relations");
  // A missing list arrives here as the shared null, which is no array, so the relations stay
  // empty.
  if (relations.is_array()) {
    check.relations.reserve(relations.size());
    // An element that is no object still gets a row of defaults, which keeps the rows equal in
    // number and order to the list.
    for (const auto& relation : relations) check.relations.push_back(relation_row_of(relation));
  }
  check.joiner = core::json_optional_text(sides, "joiner");
  check.notation = core::json_optional_text(sides, "notation");
  // The raw fallback is tested, not the merged residual: a side the engine
  // could not evaluate comes with premise sides and no residual of its own.
  if (const auto defined = boolean_member(sides, "defined")) {
    // A plain true or false settles the matter, whatever the residuals are.
    check.undefined = !*defined;
  } else {
    // With premise sides and a null fallback this is true even if the marker gave a residual of
    // "2". A fallback of 0 is not null and makes it false, although the merge above passes over
    // that same 0.
    check.undefined = answer_has_premise_sides && fallback_residual.is_null();
  }
  return check;
}

// Turns "values" from an object keyed by symbol id into a list: {"a": 1, "b": 2} becomes
// [{"symbolId": "a", "value": 1}, {"symbolId": "b", "value": 2}], in the sorted key order of the
// library's objects. A witness that is no object, or whose "values" is missing or already a list,
// comes back unchanged, so a second pass does nothing.
nlohmann::json witness_with_listed_values(nlohmann::json witness) {
  if (!witness.is_object()) return witness;
  const auto found = witness.find("values");
  if (found == witness.end() || !found->is_object()) return witness;
  // Built apart from the witness, because the loop still moves values out of the object at
  // `found`, which may be replaced only after the loop has ended.
  nlohmann::json listed = nlohmann::json::array();
  // Each inner pair starts with a text, so the library reads the braces as an object with two
  // members and not as a list of lists.
  for (auto& [id, value] : found->items()) listed.push_back({{"symbolId", id}, {"value", std::move(value)}});
  *found = std::move(listed);
  return witness;
}

// The doubled braces matter: they make the object {"statement": true}, where a single pair would
// make the list ["statement", true].
core::JsonBox statement_premise_note() { return nlohmann::json{{"statement", true}}; }

// The number goes in as it is, with no shift between counting from 0 and from 1: 3 gives {"line":
// 3}.
core::JsonBox line_premise_note(std::uint64_t line) { return nlohmann::json{{"line", line}}; }

}  // namespace kelvra::app
