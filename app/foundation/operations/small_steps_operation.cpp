/*
 * Finds the chain of small steps from an item's line to a conclusion the request gives, and puts
 * it in the operation record. A missing conclusion or an item whose meaning does not read is an
 * error; when no chain can be given, the call still succeeds and writes none.
 */
#include "app/foundation/operations/small_steps_operation.h"

#include <optional>
#include <string>
#include <utility>

#include "app/foundation/algebra/item_meaning.h"
#include "app/foundation/operations/statement_agreement.h"
#include "core/steps/step_namer.h"
#include "core/steps/student_departure.h"
#include "core/wire/steps_json.h"

namespace kelvra::app {

Result<void> small_steps_operation(const Item& item, const Context& context, const nlohmann::json& arguments,
                                   OperationRecord& record, const core::Notation& notation) {
  const auto conclusion_member = arguments.is_object() ? arguments.find("conclusion") : arguments.end();
  if (conclusion_member == arguments.end() || !conclusion_member->is_string()) {
    return std::unexpected(invalid_request_error("Record the line to reach."));
  }
  // Set before the lines are read, so the successful return just below still leaves an established
  // answer in the record.
  set_established_answer(record, "The small steps to a line", "formComparison", nullptr);

  const std::optional<core::ScalarItem> conclusion = read_optional_item_field(arguments, item.scope_id, "conclusion");
  if (!conclusion) return {};
  auto previous = read_scalar_item_meaning(item);
  if (!previous) return std::unexpected(std::move(previous.error()));

  std::optional<core::SmallSteps> steps =
      core::name_small_steps(*previous, *conclusion, context.target_symbol_id.value_or(std::string()), notation);

  // Without a text under "student" the whole chain is the answer. With one, a line that gives no
  // scalar item drops the chain too.
  const auto student_member = arguments.find("student");
  if (student_member != arguments.end() && student_member->is_string()) {
    const std::optional<core::ScalarItem> student = read_optional_item_field(arguments, item.scope_id, "student");
    // Only a chain the student's line leaves at a named small step answers.
    if (!student || !steps || !core::locate_student_departure(*steps, *conclusion, *student)) steps.reset();
  }
  if (steps) record["result"] = core::wire_write_small_steps_value(*steps);
  return {};
}

}  // namespace kelvra::app
