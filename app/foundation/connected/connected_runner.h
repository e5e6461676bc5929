#pragma once

// The single entry for running one operation of the connected-algebra
// profile on an algebra group: on one member of a group version, or on a
// saved system of that group. The request is checked, everything the
// operation uses is resolved through the group's definitions and given
// values, the operation runs, and one self-describing record comes back:
// profile, checker, the inputs used, the outcome, and the result or the
// diagnostic. Every failure after the request was accepted (a member that
// does not resolve, a refused operation, cancellation, a budget overrun) is
// part of that record, not an error of the call.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "core/budget.h"
#include "core/expr.h"

namespace kelvra::app {

// What the operation works on, resolved and owned: nothing refers back into
// the workspace.
struct PreparedOperation {
  // The chosen item, or the system's equations in the system's order.
  std::vector<core::Meaning> requested;
  // The context's assumption items, in the context's order.
  std::vector<core::Meaning> assumptions;
  // The resolved argument of every function call met, in the order met.
  std::vector<core::Expr> call_arguments;
  // What the resolution used.
  ConnectedOperationInputs inputs;
  // `conclusion` or `term`, read in the group's letters and resolved.
  std::map<std::string, core::Expr, std::less<>> arguments;
};

// `request`: {scope, operation {id, version}, system, item, arguments}.
// Answers the operation's record, or the refusal of a request that names no
// group, context, operation or input of it, or whose record, written, exceeds
// kRecordMaxBytes. The budget is the caller's and is shared by everything
// the operation runs.
Result<ConnectedOperationRecord> run_connected_operation(const MathDocumentState& workspace,
                                               const ConnectedOperationRequest& request,
                                               core::ComputationBudget& budget);

// Resolves what the request's operation will use.
Result<PreparedOperation> prepare_connected_operation(const MathDocumentState& workspace,
                                                      const ConnectedOperationRequest& request,
                                                      core::ComputationBudget& budget);

// The resolved inputs alone, under a fresh budget; nothing runs.
Result<ConnectedOperationInputs> preview_connected_operation_inputs(const MathDocumentState& workspace,
                                                          const ConnectedOperationRequest& request);

// The outcome a failure's code stands for: canceled, needs context, limit
// exceeded, else unavailable.
ConnectedOutcome connected_outcome_for_error(std::string_view code);

}  // namespace kelvra::app
