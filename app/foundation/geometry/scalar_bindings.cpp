/*
 * Both resolving functions return a not_implemented error whatever they are given, so a caller
 * receives a failure and not an empty set of bindings; bind_symbol_ids_from_names leaves the
 * bindings it is handed unchanged.
 */
#include "app/foundation/geometry/scalar_bindings.h"

namespace kelvra::app {

Result<core::FunctionBindings> resolve_scalar_binding(const MathDocumentState&, const ScopeRef&,
                                                      core::ComputationBudget&) {
  return std::unexpected(new_app_error("not_implemented", "Scalar bindings are not built yet."));
}

Result<core::FunctionBindings> resolve_construction_inputs(const MathDocumentState&, const Construction&,
                                                           core::ComputationBudget&) {
  return std::unexpected(new_app_error("not_implemented", "Construction inputs are not built yet."));
}

void bind_symbol_ids_from_names(const Context&, core::FunctionBindings&) {}

}  // namespace kelvra::app
