#pragma once

// The sixteen operations of the connected-algebra profile on a prepared
// operation: every requested item becomes one exact rational form carrying
// the definedness conditions its resolution and the context impose, the
// context's assumptions are checked first where the operation does not weigh
// them itself, and the algebra engine does the exact work. A compare or
// identity check whose conclusion is a saved result record reruns the saved
// operation and compares the two results.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/connected/connected_runner.h"
#include "app/json/math_document_json.h"
#include "core/algebra/relation_sets.h"
#include "core/budget.h"
#include "core/expr.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::app {

// Everything one operation reads; all borrowed from the runner.
struct ConnectedOperationContext {
  std::string_view operation_id;
  const nlohmann::json& arguments;  // the request's, or null
  const MathDocumentState& workspace;
  const ConnectedOperationRequest& request;
  const Context& context;  // the group's context version
  const PreparedOperation& prepared;
};

// The operation's result record, or its refusal (engine failures keep the
// engine's code and message).
Result<nlohmann::json> evaluate_connected_operation(const ConnectedOperationContext& operation,
                                                    core::ComputationBudget& budget);

// Each assumption either holds as a constant, or is a nonzero condition that
// joins the definedness conditions of every form; one unit of work each.
// inconsistent_context for a constant that is false, constraint_unavailable
// for any other assumption with free symbols.
Result<void> check_operation_assumptions(std::span<core::RationalForm> forms,
                                         std::span<const core::AssumptionForm> assumptions,
                                         core::ComputationBudget& budget);

// The symbol id an operation works in, from its argument `targetSymbolId`
// (null when it is no text): a function definition's own argument (by id or
// name), else a scalar symbol of the context by id or name.
Result<std::string> resolve_operation_target(const core::Meaning& requested,
                                             const std::vector<ContextSymbol>& symbols, const std::string* target);

// A copy of a result without the keys that only present it (verification,
// row operations, notation and the like), for comparing two results.
nlohmann::json strip_result_presentation(const nlohmann::json& value);

}  // namespace kelvra::app
