#include "app/operations/small_steps_operation.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/scalar_items/item_meaning.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/parser/item_reader.h"
#include "core/steps/step_namer.h"
#include "core/steps/student_departure.h"
#include "core/wire/steps_json.h"

namespace kelvra::app {

namespace {

// The line in `text`, its letters read under `prefix`; none when there is
// no text. A text that does not read is the reader's error: a line the
// student cannot have meant is no answer.
Result<std::optional<core::ScalarItem>> read_line_argument(const std::optional<std::string>& text,
                                                           std::string_view prefix) {
  if (!text) return std::nullopt;
  auto reading = core::read_scalar_item(*text, prefix);
  if (!reading) return std::unexpected(math_error_to_app_error(reading.error()));
  return std::optional<core::ScalarItem>(std::move(reading->item));
}

}  // namespace

Result<std::optional<core::SmallSteps>> name_small_steps_to_line(const Item& item, const Context& context,
                                                                  const SmallStepsArguments& arguments,
                                                                  const core::Notation& notation) {
  if (!arguments.conclusion) return std::unexpected(invalid_request_error("Record the line to reach."));
  auto conclusion = read_line_argument(arguments.conclusion, item.scope_id);
  if (!conclusion) return std::unexpected(std::move(conclusion.error()));
  auto previous = share_scalar_item_meaning(item);
  if (!previous) return std::unexpected(std::move(previous.error()));
  auto student = read_line_argument(arguments.student, item.scope_id);
  if (!student) return std::unexpected(std::move(student.error()));
  std::optional<core::SmallSteps> steps =
      core::name_small_steps(**previous, **conclusion, context.target_symbol_id.value_or(std::string()), notation);
  // Only a chain the student's line leaves at a named small step answers.
  if (*student && steps && !core::locate_student_departure(*steps, **conclusion, **student)) steps.reset();
  return steps;
}

void set_small_steps_answer(OperationRecord& record, const std::optional<core::SmallSteps>& steps) {
  set_established_answer(record, "The small steps to a line", "formComparison",
                         steps ? core::write_json_box(*steps) : core::JsonBox(nullptr));
}

}  // namespace kelvra::app
