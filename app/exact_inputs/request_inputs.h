#pragma once

// The small request operations the whole function and geometry workspace
// shares: one function input a request carries, brought to its exact value;
// the size limit of every answer; and whether a version reference is listed.

#include <cstddef>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/errors.h"
#include "app/json/question_context_json.h"
#include "core/budget.h"
#include "core/functions/function_expr.h"

namespace kelvra::app {

// A typed text (LaTeX or plain, read by functions_read_expression) or a
// FunctionExpr record; validated to kInputExpressionNodesMax nodes; a
// measured expression answered as read, an exact one evaluated exactly with
// no symbol values under `budget`. Failures keep the reader's, validator's or
// evaluator's code and message; a record that does not read is invalid_data.
Result<core::FunctionExpr> read_function_input_value(const nlohmann::json& value, core::ComputationBudget& budget);

// An answer sent back to the window is held to a record's bound, though it
// is not stored.
inline constexpr std::size_t kAnswerBytesMax = kRecordMaxBytes;

// The value itself when its compact JSON text is at most kAnswerBytesMax
// bytes; result_limit with `limit_message` beyond (each workspace words what
// to ask for instead); invalid_data when it cannot be written.
Result<nlohmann::json> check_response_size(
    nlohmann::json value, std::string_view limit_message = "This result exceeds the 256 KiB response limit.");
// The same check of an answer whose compact text is known to take `size`
// bytes.
Result<void> check_response_text_size(std::size_t size, std::string_view limit_message);

// Whether some listed reference has both texts equal, byte for byte, to the
// given one's.
bool reference_listed(const ItemRef& reference, const std::vector<ItemRef>& listed);
bool reference_listed(const ConstructionRef& reference, const std::vector<ConstructionRef>& listed);
bool reference_listed(const ScopeRef& reference, const std::vector<ScopeRef>& listed);

}  // namespace kelvra::app
