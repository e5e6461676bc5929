/*
 * Declares how the book-work records and the refusal reason map to JSON. Each function builds its
 * table once, on first call, as a local static and returns the same object by reference
 * afterwards. Reading and writing share that table, so a changed key changes both directions at
 * once. Nested records are found through their own overloads, as when an attempt holds lines that
 * hold moves.
 */
#include "core/wire/book_work_json.h"

#include "core/json/codec.h"

namespace kelvra::core {

// An empty `axioms` list is still written as `[]`, while an amount that is absent takes its key
// with it.
const JsonRecord<WorkingMove>& json_record(JsonType<WorkingMove>) {
  static const JsonRecord<WorkingMove> record(
      "WorkingMove", JsonUnknownKeys::Skip,
      {json_field<&WorkingMove::does>("does"), json_field<&WorkingMove::axioms>("axioms"),
       json_field<&WorkingMove::by>("by", kJsonLeftOutWhenAbsent),
       json_field<&WorkingMove::by_latex>("by_latex", kJsonLeftOutWhenAbsent)});
  return record;
}

const JsonRecord<WorkedLine>& json_record(JsonType<WorkedLine>) {
  static const JsonRecord<WorkedLine> record(
      "WorkedLine", JsonUnknownKeys::Skip,
      {json_field<&WorkedLine::text>("text"), json_field<&WorkedLine::latex>("latex"),
       json_field<&WorkedLine::moved>("moved", kJsonLeftOutWhenAbsent)});
  return record;
}

// `authors` has no left-out flag, so an absent one is written as null, whereas an absent `moved`
// loses its key. The codec is named outright so that the number inside the optional is handled as
// a usize.
const JsonRecord<FullWorkingStep>& json_record(JsonType<FullWorkingStep>) {
  static const JsonRecord<FullWorkingStep> record(
      "FullWorkingStep", JsonUnknownKeys::Skip,
      {json_field<&FullWorkingStep::text>("text"), json_field<&FullWorkingStep::latex>("latex"),
       json_field<&FullWorkingStep::moved>("moved", kJsonLeftOutWhenAbsent),
       json_field<&FullWorkingStep::authors, JsonOptionalCodec<JsonUsizeCodec>>("authors")});
  return record;
}

// The three optional parts are dropped independently: a side with only `gone` set to x writes
// `{"does":"none","gone":"x"}`.
const JsonRecord<BookSideMove>& json_record(JsonType<BookSideMove>) {
  static const JsonRecord<BookSideMove> record(
      "BookSideMove", JsonUnknownKeys::Skip,
      {json_field<&BookSideMove::does>("does"), json_field<&BookSideMove::by>("by", kJsonLeftOutWhenAbsent),
       json_field<&BookSideMove::by_latex>("by_latex", kJsonLeftOutWhenAbsent),
       json_field<&BookSideMove::gone>("gone", kJsonLeftOutWhenAbsent)});
  return record;
}

// `axiom` is held as a byte, so reading 256 fails with an error instead of wrapping to 0.
const JsonRecord<BrokenStep>& json_record(JsonType<BrokenStep>) {
  static const JsonRecord<BrokenStep> record(
      "BrokenStep", JsonUnknownKeys::Skip,
      {json_field<&BrokenStep::left>("left"), json_field<&BrokenStep::right>("right"),
       json_field<&BrokenStep::axiom>("axiom")});
  return record;
}

// No field carries the left-out flag, so all seven keys are written each time, `holds` included
// when it is false.
const JsonRecord<SolutionCheck>& json_record(JsonType<SolutionCheck>) {
  static const JsonRecord<SolutionCheck> record(
      "SolutionCheck", JsonUnknownKeys::Skip,
      {json_field<&SolutionCheck::value>("value"), json_field<&SolutionCheck::value_latex>("value_latex"),
       json_field<&SolutionCheck::left>("left"), json_field<&SolutionCheck::left_is>("left_is"),
       json_field<&SolutionCheck::right>("right"), json_field<&SolutionCheck::right_is>("right_is"),
       json_field<&SolutionCheck::holds>("holds")});
  return record;
}

const JsonRecord<WorkedLines>& json_record(JsonType<WorkedLines>) {
  static const JsonRecord<WorkedLines> record(
      "WorkedLines", JsonUnknownKeys::Skip,
      {json_field<&WorkedLines::lines>("lines"),
       json_field<&WorkedLines::check>("check", kJsonLeftOutWhenAbsent)});
  return record;
}

// `check` and `broken` are left out separately, and nothing in this table ties either of them to
// `right`.
const JsonRecord<AttemptResult>& json_record(JsonType<AttemptResult>) {
  static const JsonRecord<AttemptResult> record(
      "AttemptResult", JsonUnknownKeys::Skip,
      {json_field<&AttemptResult::right>("right"), json_field<&AttemptResult::lines>("lines"),
       json_field<&AttemptResult::check>("check", kJsonLeftOutWhenAbsent),
       json_field<&AttemptResult::broken>("broken", kJsonLeftOutWhenAbsent)});
  return record;
}

const JsonRecord<WorkingOffer>& json_record(JsonType<WorkingOffer>) {
  static const JsonRecord<WorkingOffer> record(
      "WorkingOffer", JsonUnknownKeys::Skip,
      {json_field<&WorkingOffer::id>("id"), json_field<&WorkingOffer::right>("right"),
       json_field<&WorkingOffer::values>("values")});
  return record;
}

const JsonRecord<WeighedLine>& json_record(JsonType<WeighedLine>) {
  static const JsonRecord<WeighedLine> record(
      "WeighedLine", JsonUnknownKeys::Skip,
      {json_field<&WeighedLine::left>("left"), json_field<&WeighedLine::right>("right"),
       json_field<&WeighedLine::level>("level")});
  return record;
}

// Names match enumerators by position, so a new reason needs its name at the same place in this
// list as in the enum.
const JsonEnum<RefusalReason>& json_enum(JsonType<RefusalReason>) {
  static const JsonEnum<RefusalReason> names{"unread", "no-recipe", "no-single-solution", "none-found",
                                                 "no-number"};
  return names;
}

}  // namespace kelvra::core
