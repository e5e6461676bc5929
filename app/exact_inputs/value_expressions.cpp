#include "app/exact_inputs/value_expressions.h"

#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/identity/geometry.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_reader.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

std::vector<core::FunctionExpr*> function_expr_member_children(core::FunctionExpr& expression) {
  using namespace core::function_expr;
  return std::visit(
      [](auto& node) -> std::vector<core::FunctionExpr*> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, Negate>) {
          return {&node.value.get()};
        } else if constexpr (kIsOneOf<Node, Add, Multiply, Divide>) {
          return {&node.left.get(), &node.right.get()};
        } else if constexpr (std::is_same_v<Node, IntegerPower>) {
          return {&node.base.get()};
        } else if constexpr (std::is_same_v<Node, PositiveRealPower>) {
          return {&node.base.get(), &node.exponent.get()};
        } else if constexpr (kIsOneOf<Node, ElementaryCall, FunctionCall>) {
          return {&node.argument.get()};
        } else if constexpr (std::is_same_v<Node, Applied>) {
          return {&node.input.get(), &node.body.get()};
        } else if constexpr (std::is_same_v<Node, Restricted>) {
          return {&node.value.get(), &node.input.get()};
        } else {
          return {};
        }
      },
      expression.variant());
}

namespace {

void bind_call_names_in_place(core::FunctionExpr& expression, const NamesInScope& names) {
  if (auto* call = std::get_if<core::function_expr::FunctionCall>(&expression.variant())) {
    auto bound = names.find(call->function);
    if (bound != names.end()) {
      if (const auto* symbol = std::get_if<core::function_expr::Symbol>(&bound->second.variant())) {
        call->function = symbol->id;
      }
    }
  }
  for (core::FunctionExpr* child : function_expr_member_children(expression)) bind_call_names_in_place(*child, names);
}

}  // namespace

core::FunctionExpr bind_function_call_names(const core::FunctionExpr& expression, const NamesInScope& names) {
  core::FunctionExpr bound = expression;
  bind_call_names_in_place(bound, names);
  return bound;
}

Result<core::FunctionExpr> functions_read_expression_value(const nlohmann::json& value) {
  if (const std::string* text = core::json_as_text(value)) {
    auto read = core::functions_read_expression(*text);
    if (!read) return std::unexpected(math_error_to_app_error(read.error()));
    return std::move(*read);
  }
  if (auto nested = require_json_nesting_limit(value); !nested) return std::unexpected(nested.error());
  auto read = core::wire_read_function_expr(value);
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

Result<core::FunctionExpr> read_geometry_value_expression(const nlohmann::json& value, const NamesInScope& names) {
  auto read = functions_read_expression_value(value);
  if (!read) return std::unexpected(std::move(read.error()));
  core::FunctionExpr expression = std::move(*read);
  expression = bind_function_call_names(core::functions_substitute_symbols(expression, names), names);
  if (auto valid = core::functions_validate_expression(expression, kInputExpressionNodesMax); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  return expression;
}

}  // namespace kelvra::app
