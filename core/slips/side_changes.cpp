/*
 * Names the change between two lines by comparing shapes. classify_side_change takes both lines
 * apart with equation_sides, finds the one differing side through side_differs_after_signs, and
 * tests its two versions against patterns built from term counts, bracket counts and monomials.
 * The first pattern that fits wins. The answer is empty when none fits or the lines cannot be
 * paired side by side.
 */
#include "core/slips/side_changes.h"

#include <variant>

#include "core/slips/line_slips.h"
#include "core/slips/normal_forms.h"

namespace kelvra::core {
namespace {

// A child counts when it is a sum standing in one of the bracketing places.
std::size_t bracketed_child_sums(const Expr& child, bool brackets) {
  // Mutual recursion with count_bracketed_sums: the child's own subtree is searched whether or not
  // the child itself counts. So 1/(2(x+1)) gives 1, from the factor inside the denominator.
  return (brackets && child.is<expr::Add>() ? 1 : 0) + count_bracketed_sums(child);
}

// Constants have power 0, so the 2 and 3 of 2+3 share a power just as 2x and 3x do.
bool monomials_share_a_power(const std::vector<LetterMonomial>& monomials) {
  for (std::size_t i = 0; i < monomials.size(); ++i) {
    for (std::size_t j = i + 1; j < monomials.size(); ++j) {
      if (monomials[i].power == monomials[j].power) return true;
    }
  }
  return false;
}

}  // namespace

std::string_view side_change_text(SideChange change) {
  switch (change) {
    case SideChange::Factorised:
      return "factorised";
    case SideChange::Expanded:
      return "expanded";
    case SideChange::Collected:
      return "collected";
    case SideChange::Split:
      return "split";
  }
  return "split";
}

std::optional<std::vector<Expr>> equation_sides(const ScalarItem& item) {
  // A flattened copy, which is why the sides can be moved out below without touching the caller's
  // item.
  ScalarItem flat = flatten_scalar_item(item);
  if (auto* expression = std::get_if<item::Expression>(&flat)) {
    std::vector<Expr> sides;
    sides.push_back(std::move(expression->value));
    return sides;
  }
  if (auto* relation = std::get_if<item::Relation>(&flat); relation != nullptr && relation->op == "eq") {
    std::vector<Expr> sides;
    sides.push_back(std::move(relation->left));
    sides.push_back(std::move(relation->right));
    return sides;
  }
  return std::nullopt;
}

std::size_t count_bracketed_sums(const Expr& expression) {
  if (const auto* negation = expression.as<expr::Negate>()) return bracketed_child_sums(*negation->value, true);
  if (const auto* sum = expression.as<expr::Add>()) {
    std::size_t count = 0;
    for (const Expr& term : sum->terms) count += bracketed_child_sums(term, false);
    return count;
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    std::size_t count = 0;
    for (const Expr& factor : product->factors) count += bracketed_child_sums(factor, true);
    return count;
  }
  if (const auto* quotient = expression.as<expr::Divide>()) {
    return bracketed_child_sums(*quotient->numerator, true) + bracketed_child_sums(*quotient->denominator, false);
  }
  if (const auto* power = expression.as<expr::IntegerPower>()) return bracketed_child_sums(*power->base, true);
  if (const auto* call = expression.as<expr::Call>()) return bracketed_child_sums(*call->argument, false);
  return 0;
}

bool has_top_level_bracket(const Expr& expression) {
  // -(x+1) gives false: with the negation peeled off, the node is a plain sum, neither product nor
  // power. count_bracketed_sums still finds 1 there.
  const Expr* node = &expression;
  while (const auto* negation = node->as<expr::Negate>()) node = &*negation->value;
  if (const auto* product = node->as<expr::Multiply>()) {
    for (const Expr& factor : product->factors) {
      if (factor.is<expr::Add>()) return true;
    }
    return false;
  }
  if (const auto* power = node->as<expr::IntegerPower>()) return power->base->is<expr::Add>();
  return false;
}

std::vector<LetterMonomial> side_monomials(const Expr& side, std::string_view letter) {
  std::vector<LetterMonomial> monomials;
  for (const Expr& term : collect_sum_terms(side)) {
    if (expr_has_sum_or_call(term)) continue;
    if (auto monomial = expr_as_monomial(term, letter)) monomials.push_back(std::move(*monomial));
  }
  return monomials;
}

bool side_differs_after_signs(std::span<const Expr> first, std::span<const Expr> second, std::size_t index) {
  const bool in_first = index < first.size();
  const bool in_second = index < second.size();
  // Has to come before the indexing below, which would read past the end of the shorter span.
  if (!in_first || !in_second) return in_first != in_second;
  return !exprs_equal(normalize_expr_signs(first[index]), normalize_expr_signs(second[index]));
}

std::optional<SideChange> classify_side_change(const ScalarItem& before, const ScalarItem& after,
                                               std::string_view letter) {
  const auto old_sides = equation_sides(before);
  const auto new_sides = equation_sides(after);
  // An expression against an equation, 1 side against 2, ends here, so one index serves both
  // vectors from now on.
  if (!old_sides || !new_sides || old_sides->size() != new_sides->size()) return std::nullopt;

  std::optional<std::size_t> changed;
  for (std::size_t i = 0; i < old_sides->size(); ++i) {
    if (!side_differs_after_signs(*old_sides, *new_sides, i)) continue;
    if (changed) return std::nullopt;  // both sides changed
    changed = i;
  }
  if (!changed) return std::nullopt;
  const Expr& a = (*old_sides)[*changed];
  const Expr& b = (*new_sides)[*changed];
  if (!letter.empty() && !expr_mentions_symbol(a, letter) && !expr_mentions_symbol(b, letter)) return std::nullopt;

  const std::size_t old_terms = collect_sum_terms(a).size();
  const std::size_t new_terms = collect_sum_terms(b).size();
  const std::size_t old_brackets = count_bracketed_sums(a);
  const std::size_t new_brackets = count_bracketed_sums(b);

  if (new_terms < old_terms && old_brackets < new_brackets) return SideChange::Factorised;
  // Catches a factorising that lowers the bracket count: -(x+1)-(x+1) to -2(x+1) goes from 2
  // brackets to 1, which the test above misses.
  if (has_top_level_bracket(b) && !has_top_level_bracket(a)) return SideChange::Factorised;
  if (old_terms < new_terms && new_brackets < old_brackets) return SideChange::Expanded;
  // 2x+3x to 5x: terms go from 2 to 1, brackets stay at 0, and both old terms have power 1. The
  // new coefficient is not compared.
  if (new_terms < old_terms && old_brackets == new_brackets && monomials_share_a_power(side_monomials(a, letter))) {
    return SideChange::Collected;
  }
  // Unlike the collected case, this one looks at the monomials of both versions: 5x to x+3x adds
  // one term but is no split, since 1 + 3 is not 5.
  if (new_terms == old_terms + 1 && old_brackets == new_brackets &&
      has_split_like_terms(side_monomials(b, letter), side_monomials(a, letter))) {
    return SideChange::Split;
  }
  return std::nullopt;
}

}  // namespace kelvra::core
