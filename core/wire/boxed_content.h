#pragma once

// Operands of the recursive tagged families, read from the buffered body of
// the enclosing record and moved into a node of their own. A node is made
// only once the operand has read; a failure comes back unchanged.

#include <utility>

#include "core/counting/specification.h"
#include "core/expr.h"
#include "core/functions/function_expr.h"
#include "core/json/codec.h"
#include "core/logic/formula.h"

namespace kelvra::core {

template <typename T, typename Read>
JsonResult<Box<T>> wire_read_boxed(const JsonNode& content, Read read) {
  auto value = read(content);
  if (!value) return std::unexpected(std::move(value.error()));
  return Box<T>(std::move(*value));
}

JsonResult<Box<Expr>> wire_read_boxed_expr_content(const JsonNode& content);
JsonResult<Box<logic::Formula>> wire_read_boxed_formula_content(const JsonNode& content);
JsonResult<Box<FunctionExpr>> wire_read_boxed_function_expr_content(const JsonNode& content);
JsonResult<Box<Choice>> wire_read_boxed_counting_choice_content(const JsonNode& content);

}  // namespace kelvra::core
