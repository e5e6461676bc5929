/*
 * Answers requests for function definitions with the error not_implemented, returned as a value
 * like other failures, so callers pass it on through their usual error path. define_function_item
 * adds no answer of its own: it returns whatever define_function_item_on_path gives for the same
 * state, item and budget.
 */
#include "app/foundation/geometry/function_definitions.h"

namespace kelvra::app {

Result<DefinedFunction> define_function_item_on_path(const MathDocumentState&, const Item&, core::ComputationBudget&,
                                                     DefinitionPath&) {
  return std::unexpected(new_app_error("not_implemented", "Function definitions are not built yet."));
}

Result<DefinedFunction> define_function_item(const MathDocumentState& state, const Item& item,
                                             core::ComputationBudget& budget) {
  // The path starts empty for each outer call and lives only as long as that call, so separate
  // definitions share no path.
  DefinitionPath path;
  return define_function_item_on_path(state, item, budget, path);
}

Result<core::GeometryDeclaredFunctions> collect_measured_object_functions(const MathDocumentState&, const Construction&,
                                                              const Measurement&, core::ComputationBudget&,
                                                              DefinitionPath&) {
  return std::unexpected(new_app_error("not_implemented", "Function definitions are not built yet."));
}

Result<core::GeometryDeclaredFunctions> collect_construction_functions(const MathDocumentState&, const Construction&,
                                                           core::ComputationBudget&) {
  return std::unexpected(new_app_error("not_implemented", "Function definitions are not built yet."));
}

}  // namespace kelvra::app
