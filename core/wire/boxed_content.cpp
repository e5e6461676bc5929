/*
 * Pairs the shared boxing template with the content reader of each of four families: expressions,
 * formulas, function expressions and counting choices. The functions differ only in the node type
 * and the reader passed in, so what is accepted and which error comes back are decided by that
 * reader.
 */
#include "core/wire/boxed_content.h"

#include "core/counting/specification_json.h"
#include "core/functions/function_expr_json.h"
#include "core/value_json/expr_json.h"
#include "core/wire/logic_json.h"

namespace kelvra::core {

JsonResult<Box<Expr>> wire_read_boxed_expr_content(const JsonNode& content) {
  return wire_read_boxed<Expr>(content, wire_read_expr_content);
}

JsonResult<Box<logic::Formula>> wire_read_boxed_formula_content(const JsonNode& content) {
  return wire_read_boxed<logic::Formula>(content, wire_read_formula_content);
}

JsonResult<Box<FunctionExpr>> wire_read_boxed_function_expr_content(const JsonNode& content) {
  return wire_read_boxed<FunctionExpr>(content, wire_read_function_expr_content);
}

JsonResult<Box<Choice>> wire_read_boxed_counting_choice_content(const JsonNode& content) {
  return wire_read_boxed<Choice>(content, wire_read_counting_choice_content);
}

}  // namespace kelvra::core
