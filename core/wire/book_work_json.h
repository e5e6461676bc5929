#pragma once

// JSON forms of the book-work records. They reach the front end as generic
// values (keys sorted); the declarations keep the order in which the fields
// are written. Keys named `by_latex`, `value_latex`, `left_is` and
// `right_is` keep their underscores on the wire.

#include "core/json/codec.h"
#include "core/working/book_records.h"

namespace kelvra::core {

const JsonRecord<WorkingMove>& json_record(JsonType<WorkingMove>);
const JsonRecord<WorkedLine>& json_record(JsonType<WorkedLine>);
const JsonRecord<FullWorkingStep>& json_record(JsonType<FullWorkingStep>);
const JsonRecord<BookSideMove>& json_record(JsonType<BookSideMove>);
const JsonRecord<BrokenStep>& json_record(JsonType<BrokenStep>);
const JsonRecord<SolutionCheck>& json_record(JsonType<SolutionCheck>);
const JsonRecord<WorkedLines>& json_record(JsonType<WorkedLines>);
const JsonRecord<AttemptResult>& json_record(JsonType<AttemptResult>);
const JsonRecord<WorkingOffer>& json_record(JsonType<WorkingOffer>);
const JsonRecord<WeighedLine>& json_record(JsonType<WeighedLine>);
const JsonEnum<RefusalReason>& json_enum(JsonType<RefusalReason>);

}  // namespace kelvra::core
