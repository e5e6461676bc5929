#include "core/shared_helpers.h"

#include <bit>
#include <cstdint>

#include "core/algebra/expr_rational_form.h"
#include "core/functions/numeric_eval.h"
#include "core/rewrite.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {

std::pair<std::vector<Expr>, std::vector<Expr>> partition_by_symbol(std::span<const Expr> expressions,
                                                                    std::string_view symbol) {
  std::pair<std::vector<Expr>, std::vector<Expr>> parts;
  for (const Expr& expression : expressions) {
    (expr_uses_symbol(expression, symbol) ? parts.first : parts.second).push_back(expression);
  }
  return parts;
}

bool all_entries_match(const NamedExprList& entries, std::string_view name, const Expr& expression,
                       ComputationBudget& budget) {
  for (const auto& [entry_name, entry_expression] : entries) {
    if (entry_name != name || !exprs_exactly_equal(entry_expression, expression, budget)) return false;
  }
  return true;
}

std::size_t take_leading_letters(std::string& out, std::u32string_view chars) {
  std::size_t taken = 0;
  while (taken < chars.size() && is_ascii_letter(chars[taken])) {
    // An ASCII letter is one byte of UTF-8.
    out.push_back(static_cast<char>(chars[taken]));
    ++taken;
  }
  return taken;
}

namespace {

double numeric_value_or_zero(const FunctionExpr& expression) {
  // A budget of its own for each value: one root is never starved by another.
  std::uint64_t visits = 0;
  return functions_evaluate_numeric(expression, NumericBindings{}, visits).value_or(0.0);
}

// Signed integers that order like IEEE 754 totalOrder: a negative value has
// its magnitude bits flipped, so a larger magnitude sorts lower and -0 lands
// just below +0; NaNs sort beyond the infinities on their sign's side.
std::int64_t total_order_key(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  const auto magnitude_mask = static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  return bits ^ magnitude_mask;
}

}  // namespace

bool numeric_order_before(const FunctionExpr& a, const FunctionExpr& b) {
  return total_order_key(numeric_value_or_zero(a)) < total_order_key(numeric_value_or_zero(b));
}

}  // namespace kelvra::core
