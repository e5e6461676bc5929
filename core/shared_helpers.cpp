/*
 * Splits expression lists, compares named entries and reads letter runs, each in one pass that
 * stops as soon as the answer is known where it can.
 */
#include "core/shared_helpers.h"

#include "core/rational_forms/expr_rational_form.h"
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
    // The name is tested first, so a wrong name costs no budget. False can also mean that equality
    // was not proven.
    if (entry_name != name || !exprs_exactly_equal(entry_expression, expression, budget)) return false;
  }
  return true;
}

// For frac{1}{2} it takes 4 and stops at the brace, so a caller can resume at chars[4].
std::size_t take_leading_letters(std::string& out, std::u32string_view chars) {
  std::size_t taken = 0;
  while (taken < chars.size() && is_ascii_letter(chars[taken])) {
    // An ASCII letter is one byte of UTF-8.
    out.push_back(static_cast<char>(chars[taken]));
    ++taken;
  }
  return taken;
}

}  // namespace kelvra::core
