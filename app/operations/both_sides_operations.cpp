/*
 * Builds the equation made by applying one operand to both sides and accepts it only after its
 * evaluated coefficients agree with those of the original. The operand is settled first, the
 * helpers in coordinates assemble the new sides, and a copy of the item carries the new equation
 * through the usual evaluation. Naming a step is a separate path: it classifies the change between
 * two written forms without evaluating either, and reports through the caller's record instead of
 * a returned value.
 */
#include "app/operations/both_sides_operations.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/operations/coordinates.h"
#include "app/operations/statement_agreement.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "app/store/receipts.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/parser/item_reader.h"
#include "core/slips/side_changes.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// The number or expression that both sides are multiplied by or added to.
Result<core::Expr> both_sides_operand(const Item& item, std::string_view operation_id,
                                      const BothSidesArguments& arguments) {
  // The id is tested here for multiplication but in both_sides_side_expression for addition, so a
  // further operation needs a branch in both places.
  if (operation_id == "multiply_both_sides") {
    if (!arguments.value) return std::unexpected(invalid_data_error());
    // Zero would turn x + 1 = 3 into 0 = 0, which holds for every x, so it is refused before an
    // equation is built.
    if (core::rational_is_zero(*arguments.value)) {
      return std::unexpected(new_app_error("prerequisite_missing",
                                           "Multiplying both sides as an equivalence requires a nonzero value."));
    }
    return core::make_rational(*arguments.value);
  }
  auto term_text = require_text_member(arguments.term, "term");
  if (!term_text) return std::unexpected(std::move(term_text.error()));
  auto reading = core::read_scalar_item(*term_text, item.scope_id);
  if (!reading) return std::unexpected(math_error_to_app_error(reading.error()));
  // A text such as "x = 1" reads without error but as a relation, so the kind has to be checked
  // after the reading succeeds.
  auto* expression = std::get_if<core::item::Expression>(&reading->item);
  if (expression == nullptr) {
    return std::unexpected(invalid_request_error("Choose an expression to add to both sides."));
  }
  return std::move(expression->value);
}

}  // namespace

Result<core::JsonBox> run_both_sides_operation(const Item& item, const Context& context,
                                                const ScalarEvaluation& evaluation, std::string_view operation_id,
                                                const BothSidesArguments& arguments, std::uint64_t& counter) {
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  const auto* equation = std::get_if<core::item::Relation>(&*meaning);
  // This comes before the operand is read, so an item that is no equation gets this message even
  // when its operand is bad too. The pointer looks into `meaning`, which must stay alive until
  // both sides are built.
  if (equation == nullptr || equation->op != "eq") {
    return std::unexpected(invalid_request_error("This operation requires an equation."));
  }
  auto operand = both_sides_operand(item, operation_id, arguments);
  if (!operand) return std::unexpected(std::move(operand.error()));

  const core::ScalarItem transformed =
      equation_of_sides(both_sides_side_expression(operation_id, *operand, equation->left),
                        both_sides_side_expression(operation_id, *operand, equation->right));
  // Only the meaning is replaced in the copy; the other fields stay, so both evaluations run for
  // the same item and context.
  Item transformed_item = item;
  transformed_item.meaning = scalar_item_meaning(transformed);
  auto transformed_evaluation = prepare_scalar_evaluation(transformed_item, context, counter);
  if (!transformed_evaluation) return std::unexpected(std::move(transformed_evaluation.error()));

  // Proportional, not equal, because a factor scales the coefficients: x - 2 = 0 and 2x - 4 = 0
  // have the same solution. An error means the check could not be made, while a false value means
  // it was made and failed.
  auto proportional = coefficients_proportional(evaluation.result.coefficients,
                                                transformed_evaluation->result.coefficients, counter);
  if (!proportional) return std::unexpected(std::move(proportional.error()));
  if (!*proportional) {
    return std::unexpected(new_app_error("check_failed", "The proposed operation changed the solution set."));
  }
  return write_side_statement(transformed, *transformed_evaluation);
}

Result<void> run_name_step(const Item& item, const Context& context, const NameStepArguments& arguments,
                           OperationRecord& record) {
  if (!arguments.conclusion) return std::unexpected(invalid_request_error("Record the line to name."));
  auto line = core::read_scalar_item(*arguments.conclusion, item.scope_id);
  if (!line) {
    // Success is returned so that the diagnostic survives; no established answer is set on this
    // path.
    set_operation_error_diagnostic(record, math_error_to_app_error(line.error()));
    return {};
  }
  // The caller drops the record on a failure, so its answer is set once the line is named.
  auto meaning = share_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  // A context without a target symbol is passed on as an empty id and is not refused here.
  const std::optional<core::SideChange> change =
      core::classify_side_change(**meaning, line->item, context.target_symbol_id.value_or(std::string()));
  // A change without a name still gives an established record, with JSON null as its result.
  set_established_answer(record, "The name of a right step", "formComparison",
                         change ? core::write_json_box(std::string(core::side_change_text(*change)))
                                : core::JsonBox(nullptr));
  return {};
}

}  // namespace kelvra::app
