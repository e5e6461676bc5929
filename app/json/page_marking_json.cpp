/*
 * Maps the records of a marked page to JSON and boils a marked line down to one status word. The
 * wire functions hand their record to the core codec, which finds the matching json_record table;
 * only Referencial and HandStroke are also read through a function here. The two axes of a
 * Referencial use a codec local to this code, because they are pairs of fixed length. The status
 * word is taken from JSON and not from a MarkedLine, so the keys it looks up must match the ones
 * that are written.
 */
#include "app/json/page_marking_json.h"

#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

using core::json_field;
using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;

namespace {

// A carried value: null when there is none, and an absent key reads as null.
constexpr JsonFieldOptions kCarried = core::kJsonDefaulted;

// One axis of a referencial: exactly two signed 64-bit integers.
struct IntegerPairCodec {
  static constexpr std::size_t kLength = 2;
  static constexpr std::string_view kExpecting = "an array of length 2";

  // Fills the two numbers of `out` in order and returns false as soon as one check fails, by which
  // time the first number may already be overwritten. The order of the checks decides which error
  // is reported: [1] gives "invalid length 1, expected an array of length 2", and [1,2,3] gives
  // "invalid length 3, expected fewer elements in array".
  static bool read(const core::JsonNode& node, core::JsonReadContext& context, std::array<std::int64_t, 2>& out) {
    // A broken array is let through, because the items it did collect may hold an earlier error
    // that should be reported first.
    if (node.is_broken() && node.kind() != core::JsonNode::Kind::Array) return context.fail_broken();
    const auto* array = std::get_if<core::JsonArray>(&node.storage);
    if (array == nullptr) return context.fail_type(node, kExpecting);
    const std::size_t length = array->items.size();
    // Must come before the loop, which reads two items without looking at the length again. In a
    // broken array the shortage comes from the break, so that is reported instead of the length.
    if (length < kLength) {
      if (array->broken) return context.fail_broken();
      return context.fail("invalid length " + std::to_string(length) + ", expected " + std::string(kExpecting));
    }
    // Runs before the check for surplus items, so a bad first or second item is reported even when
    // the array is also too long.
    for (std::size_t i = 0; i < kLength; ++i) {
      if (!core::JsonCodec<std::int64_t>::read(array->items[i], context, out[i])) return false;
    }
    if (length > kLength) {
      return context.fail("invalid length " + std::to_string(length) + ", expected fewer elements in array");
    }
    // Two good items are not enough if the array broke after them.
    return !array->broken || context.fail_broken();
  }
  static void write_text(const std::array<std::int64_t, 2>& value, core::JsonTextWriter& writer) {
    writer.open('[');
    // The comma is asked for before each number, so none follows the last one and the pair 0 and 5
    // becomes [0,5].
    for (const std::int64_t end : value) {
      writer.comma_if_needed();
      core::JsonCodec<std::int64_t>::write_text(end, writer);
    }
    writer.close(']');
  }
  static nlohmann::json write_value(const std::array<std::int64_t, 2>& value) {
    return nlohmann::json::array({value[0], value[1]});
  }
};

}  // namespace

const core::JsonRecord<ExerciseStatement>& json_record(core::JsonType<ExerciseStatement>) {
  static const core::JsonRecord<ExerciseStatement> record("ExerciseStatement", JsonUnknownKeys::Skip,
                                                          {json_field<&ExerciseStatement::solvable>("solvable")});
  return record;
}

const core::JsonRecord<ExerciseStep>& json_record(core::JsonType<ExerciseStep>) {
  static const core::JsonRecord<ExerciseStep> record(
      "ExerciseStep", JsonUnknownKeys::Skip,
      {json_field<&ExerciseStep::label>("label"), json_field<&ExerciseStep::at>("at")});
  return record;
}

const core::JsonRecord<UncheckedLine>& json_record(core::JsonType<UncheckedLine>) {
  static const core::JsonRecord<UncheckedLine> record(
      "UncheckedLine", JsonUnknownKeys::Skip,
      {json_field<&UncheckedLine::line>("line"), json_field<&UncheckedLine::code>("code")});
  return record;
}

const core::JsonRecord<Verdict>& json_record(core::JsonType<Verdict>) {
  // Only lost carries an option: without a value its key is left out, whereas the other fields are
  // written with the default rules.
  static const core::JsonRecord<Verdict> record(
      "Verdict", JsonUnknownKeys::Skip,
      {json_field<&Verdict::code>("code"), json_field<&Verdict::exercise>("exercise"),
       json_field<&Verdict::line>("line"), json_field<&Verdict::returns_at>("returnsAt"),
       json_field<&Verdict::checked>("checked"), json_field<&Verdict::right>("right"),
       json_field<&Verdict::wrong>("wrong"), json_field<&Verdict::unchecked>("unchecked"),
       json_field<&Verdict::first_unchecked>("firstUnchecked"),
       json_field<&Verdict::lost>("lost", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<MarkedLine>& json_record(core::JsonType<MarkedLine>) {
  // row and name disappear from the output when they have no value, so a reader has to expect a
  // line without these keys.
  static const core::JsonRecord<MarkedLine> record(
      "MarkedLine", JsonUnknownKeys::Skip,
      {json_field<&MarkedLine::text>("text"), json_field<&MarkedLine::joined>("joined"),
       json_field<&MarkedLine::kind>("kind"), json_field<&MarkedLine::source>("source"),
       json_field<&MarkedLine::confidence>("confidence"), json_field<&MarkedLine::box>("box"),
       json_field<&MarkedLine::from>("from"), json_field<&MarkedLine::row>("row", core::kJsonLeftOutWhenAbsent),
       json_field<&MarkedLine::name>("name", core::kJsonLeftOutWhenAbsent), json_field<&MarkedLine::mark>("mark")});
  return record;
}

const core::JsonRecord<MarkedExercise>& json_record(core::JsonType<MarkedExercise>) {
  static const core::JsonRecord<MarkedExercise> record(
      "MarkedExercise", JsonUnknownKeys::Skip,
      {json_field<&MarkedExercise::label>("label"), json_field<&MarkedExercise::lines>("lines"),
       json_field<&MarkedExercise::left_out>("leftOut"), json_field<&MarkedExercise::steps>("steps"),
       json_field<&MarkedExercise::verdict>("verdict"),
       json_field<&MarkedExercise::statement>("statement", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<Referencial>& json_record(core::JsonType<Referencial>) {
  // The codec is named for x and y so that an axis with one or three numbers is refused; step uses
  // the codec of its own type.
  static const core::JsonRecord<Referencial> record(
      "Referencial", JsonUnknownKeys::Skip,
      {json_field<&Referencial::x, IntegerPairCodec>("x"), json_field<&Referencial::y, IntegerPairCodec>("y"),
       json_field<&Referencial::step>("step")});
  return record;
}

const core::JsonRecord<HandStroke>& json_record(core::JsonType<HandStroke>) {
  static const core::JsonRecord<HandStroke> record(
      "HandStroke", JsonUnknownKeys::Skip,
      {json_field<&HandStroke::x>("x"), json_field<&HandStroke::y>("y")});
  return record;
}

const core::JsonRecord<PageMarking>& json_record(core::JsonType<PageMarking>) {
  // Three rules for missing data meet here. image, practice and lesson are written as null when
  // empty and may be absent on reading. rows is left out when it has no value. drawings is left
  // out when empty, and an absent key gives the default again, so an empty list survives being
  // written and read.
  static const core::JsonRecord<PageMarking> record(
      "PageMarking", JsonUnknownKeys::Skip,
      {json_field<&PageMarking::page_version_id>("pageVersionId"),
       json_field<&PageMarking::extraction_id>("extractionId"), json_field<&PageMarking::rules>("rules"),
       json_field<&PageMarking::marker>("marker"), json_field<&PageMarking::image>("image", kCarried),
       json_field<&PageMarking::exercises>("exercises"), json_field<&PageMarking::verdict>("verdict"),
       json_field<&PageMarking::practice>("practice", kCarried),
       json_field<&PageMarking::lesson>("lesson", kCarried),
       json_field<&PageMarking::rows>("rows", core::kJsonLeftOutWhenAbsent),
       json_field<&PageMarking::drawings>("drawings", {JsonPresence::Defaulted, JsonOmit::WhenEmpty})});
  return record;
}

nlohmann::json wire_write_page_marking_value(const PageMarking& marking) { return core::write_json_value(marking); }

// Returns one of "open", "wrong", "given", "carried" or "right". The result points to a string
// literal and does not depend on the lifetime of `line`. The order of the tests sets the priority:
// a verdict of "wrong" wins over a carried flag, and a verdict that rests on something gives
// "open" even when carried is true.
std::string_view marked_line_status_word(const nlohmann::json& line) {
  const nlohmann::json* mark = core::json_member(line, "mark");
  const std::string* verdict = mark != nullptr ? core::json_text_member(*mark, "verdict") : nullptr;
  if (verdict != nullptr) {
    // These three verdicts settle the word at once. Others go on to the checks below, where a
    // restsOn with a value other than null, 0 included, or an unsought that is the boolean true
    // still turns the line to "open".
    if (*verdict == "unjudged") return "open";
    if (*verdict == "wrong") return "wrong";
    if (*verdict == "given") return "given";
    // Right only against a line that was not checked: not shown right.
    if (const nlohmann::json* rests = core::json_member(*mark, "restsOn"); rests != nullptr && !rests->is_null()) {
      return "open";
    }
    // Nor right when no other solution was looked for.
    if (const nlohmann::json* unsought = core::json_member(*mark, "unsought");
        unsought != nullptr && unsought->is_boolean() && unsought->get<bool>()) {
      return "open";
    }
  }
  // Looked up outside the verdict block, so a mark without a verdict text can still be "carried".
  // The type is tested before the value is taken, since get<bool> throws on anything but a
  // boolean; a carried of 1 therefore counts as not carried.
  const nlohmann::json* carried = mark != nullptr ? core::json_member(*mark, "carried") : nullptr;
  return carried != nullptr && carried->is_boolean() && carried->get<bool>() ? "carried" : "right";
}

nlohmann::json wire_write_marked_exercise_value(const MarkedExercise& exercise) {
  return core::write_json_value(exercise);
}
nlohmann::json wire_write_marked_line_value(const MarkedLine& line) { return core::write_json_value(line); }
nlohmann::json wire_write_exercise_statement_value(const ExerciseStatement& statement) {
  return core::write_json_value(statement);
}
nlohmann::json wire_write_exercise_step_value(const ExerciseStep& step) { return core::write_json_value(step); }
nlohmann::json wire_write_verdict_value(const Verdict& verdict) { return core::write_json_value(verdict); }
nlohmann::json wire_write_unchecked_line_value(const UncheckedLine& line) { return core::write_json_value(line); }
nlohmann::json wire_write_line_check_value(const ReadLineCheck& check) { return core::write_json_value(check); }
nlohmann::json wire_write_referencial_value(const Referencial& referencial) {
  return core::write_json_value(referencial);
}

// A mismatch comes back inside the result, for example when x is not a pair of whole numbers, so
// the caller has to check it before taking the record.
core::JsonResult<Referencial> wire_read_referencial_value(const nlohmann::json& value) {
  return core::read_json_value<Referencial>(value);
}

core::JsonResult<HandStroke> wire_read_hand_stroke_value(const nlohmann::json& value) {
  return core::read_json_value<HandStroke>(value);
}

}  // namespace kelvra::app
