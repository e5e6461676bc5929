#include "app/json/book_work_json.h"

namespace kelvra::app {

using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<WorkMove>& json_record(core::JsonType<WorkMove>) {
  static const core::JsonRecord<WorkMove> record(
      "WorkMove", JsonUnknownKeys::Skip,
      {json_field<&WorkMove::does>("does"), json_field<&WorkMove::axioms>("axioms"),
       json_field<&WorkMove::by>("by", core::kJsonLeftOutWhenAbsent),
       json_field<&WorkMove::by_latex>("by_latex", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<WorkLine>& json_record(core::JsonType<WorkLine>) {
  static const core::JsonRecord<WorkLine> record(
      "WorkLine", JsonUnknownKeys::Skip,
      {json_field<&WorkLine::text>("text"), json_field<&WorkLine::latex>("latex"),
       json_field<&WorkLine::moved>("moved", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<Change>& json_record(core::JsonType<Change>) {
  static const core::JsonRecord<Change> record(
      "Change", JsonUnknownKeys::Skip,
      {json_field<&Change::text>("text"), json_field<&Change::latex>("latex"),
       json_field<&Change::moved>("moved", core::kJsonLeftOutWhenAbsent),
       json_field<&Change::authors, core::JsonOptionalCodec<core::JsonUsizeCodec>>("authors")});
  return record;
}

const core::JsonRecord<WorkSide>& json_record(core::JsonType<WorkSide>) {
  static const core::JsonRecord<WorkSide> record(
      "WorkSide", JsonUnknownKeys::Skip,
      {json_field<&WorkSide::does>("does"), json_field<&WorkSide::by>("by", core::kJsonLeftOutWhenAbsent),
       json_field<&WorkSide::by_latex>("by_latex", core::kJsonLeftOutWhenAbsent),
       json_field<&WorkSide::gone>("gone", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<WorkBreak>& json_record(core::JsonType<WorkBreak>) {
  static const core::JsonRecord<WorkBreak> record(
      "WorkBreak", JsonUnknownKeys::Skip,
      {json_field<&WorkBreak::left>("left"), json_field<&WorkBreak::right>("right"),
       json_field<&WorkBreak::axiom>("axiom")});
  return record;
}

const core::JsonRecord<WorkCheck>& json_record(core::JsonType<WorkCheck>) {
  static const core::JsonRecord<WorkCheck> record(
      "WorkCheck", JsonUnknownKeys::Skip,
      {json_field<&WorkCheck::value>("value"), json_field<&WorkCheck::value_latex>("value_latex"),
       json_field<&WorkCheck::left>("left"), json_field<&WorkCheck::left_is>("left_is"),
       json_field<&WorkCheck::right>("right"), json_field<&WorkCheck::right_is>("right_is"),
       json_field<&WorkCheck::holds>("holds")});
  return record;
}

const core::JsonRecord<WorkedLines>& json_record(core::JsonType<WorkedLines>) {
  static const core::JsonRecord<WorkedLines> record(
      "WorkedLines", JsonUnknownKeys::Skip,
      {json_field<&WorkedLines::lines>("lines"),
       json_field<&WorkedLines::check>("check", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<WorkAttempt>& json_record(core::JsonType<WorkAttempt>) {
  static const core::JsonRecord<WorkAttempt> record(
      "WorkAttempt", JsonUnknownKeys::Skip,
      {json_field<&WorkAttempt::right>("right"), json_field<&WorkAttempt::lines>("lines"),
       json_field<&WorkAttempt::check>("check", core::kJsonLeftOutWhenAbsent),
       json_field<&WorkAttempt::broken>("broken", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<WorkOffer>& json_record(core::JsonType<WorkOffer>) {
  static const core::JsonRecord<WorkOffer> record(
      "WorkOffer", JsonUnknownKeys::Skip,
      {json_field<&WorkOffer::id>("id"), json_field<&WorkOffer::right>("right"),
       json_field<&WorkOffer::values>("values")});
  return record;
}

const core::JsonRecord<WorkWeight>& json_record(core::JsonType<WorkWeight>) {
  static const core::JsonRecord<WorkWeight> record(
      "WorkWeight", JsonUnknownKeys::Skip,
      {json_field<&WorkWeight::left>("left"), json_field<&WorkWeight::right>("right"),
       json_field<&WorkWeight::level>("level")});
  return record;
}

const core::JsonEnum<WorkRefusal>& json_enum(core::JsonType<WorkRefusal>) {
  static const core::JsonEnum<WorkRefusal> names{"unread", "no-recipe", "no-single-solution", "none-found",
                                                 "no-number"};
  return names;
}

}  // namespace kelvra::app
