#include "app/exact_inputs/request_inputs.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/exact_inputs/value_expressions.h"
#include "app/identity/geometry.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_reader.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/parse.h"

namespace kelvra::app {

Result<core::FunctionExpr> read_function_input_value(const nlohmann::json& value, core::ComputationBudget& budget) {
  auto read = functions_read_expression_value(value);
  if (!read) return std::unexpected(std::move(read.error()));
  core::FunctionExpr expression = std::move(*read);
  if (auto valid = core::functions_validate_expression(expression, kInputExpressionNodesMax); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  if (core::functions_expr_is_approximate(expression)) return expression;
  auto exact = core::functions_evaluate_exact(expression, {}, budget);
  if (!exact) return std::unexpected(math_error_to_app_error(exact.error()));
  return std::move(*exact);
}

Result<nlohmann::json> check_response_size(nlohmann::json value, std::string_view limit_message) {
  // Only the length is wanted: it is counted without writing the text, in
  // the same walk that holds the nesting to the limit, so a value nested too
  // deep is refused as invalid whatever its length.
  const auto size = core::json_value_text_size_within_depth(value, core::kJsonMaxDepth);
  if (!size) return std::unexpected(invalid_data_error());
  if (auto within = check_response_text_size(*size, limit_message); !within) {
    return std::unexpected(std::move(within.error()));
  }
  return value;
}

Result<void> check_response_text_size(std::size_t size, std::string_view limit_message) {
  if (size > kAnswerBytesMax) return std::unexpected(new_app_error("result_limit", limit_message));
  return {};
}

bool reference_listed(const ItemRef& reference, const std::vector<ItemRef>& listed) {
  return std::ranges::find(listed, reference) != listed.end();
}

bool reference_listed(const ConstructionRef& reference, const std::vector<ConstructionRef>& listed) {
  return std::ranges::find(listed, reference) != listed.end();
}

bool reference_listed(const ScopeRef& reference, const std::vector<ScopeRef>& listed) {
  return std::ranges::find(listed, reference) != listed.end();
}

}  // namespace kelvra::app
