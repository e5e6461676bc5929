/*
 * Recognises a rewrite in which one term of a sum becomes two neighbouring terms of the same
 * value, and answers it as a chain of way "split". The changed term is found by walking both term
 * lists in parallel, and the two new terms are then tested against the pair of numbers that
 * factorises the whole old side. A match puts the search for those numbers ahead of the split
 * itself; without one the split stands alone.
 */
#include "core/steps/split_steps.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"
#include "core/steps/factorising_steps.h"
#include "core/steps/step_texts.h"
#include "core/steps/step_values.h"

namespace kelvra::core {
namespace {

// Whether the two new terms are the letter terms p·letter and q·letter (in
// either order) of the two numbers that factorise the old side; the search
// when they are.
std::optional<TwoNumbers> split_matches_two_numbers(const Expr& old_side, const Expr& first, const Expr& second,
                                                    std::string_view letter) {
  const auto coefficients = expr_quadratic_coefficients(old_side, letter);
  if (!coefficients) return std::nullopt;
  const auto first_monomial = expr_as_monomial(first, letter);
  const auto second_monomial = expr_as_monomial(second, letter);
  if (!first_monomial || !second_monomial || first_monomial->power != 1 || second_monomial->power != 1) {
    return std::nullopt;
  }
  auto numbers = two_numbers_search(*coefficients, old_side);
  if (!numbers) return std::nullopt;
  const auto c1 = rational_to_small_integer(first_monomial->coefficient);
  const auto c2 = rational_to_small_integer(second_monomial->coefficient);
  if (!c1 || !c2) return std::nullopt;
  // With 2 and 3 as the numbers for x^2+5x+6, both 2x+3x and 3x+2x are accepted.
  const bool in_order = *c1 == numbers->p && *c2 == numbers->q;
  const bool swapped = *c1 == numbers->q && *c2 == numbers->p;
  if (!in_order && !swapped) return std::nullopt;
  return numbers;
}

}  // namespace

std::optional<StepChain> split_term_steps(const Expr& old_side, const Expr& new_side, const SideContext& context,
                                          std::string_view letter) {
  const std::vector<Expr> old_terms = collect_sum_terms(old_side);
  const std::vector<Expr> new_terms = collect_sum_terms(new_side);
  // Exactly one extra term is required, which also keeps the reads at position and position + 1
  // below inside new_terms.
  if (new_terms.size() != old_terms.size() + 1 || !exprs_equal_in_value(old_side, new_side)) return std::nullopt;

  // The first term that differs after signs is taken as the split one: from x^2+5x+6 to
  // x^2+2x+3x+6 the walk stops at position 1, with 5x against 2x and 3x.
  std::size_t position = 0;
  while (position < old_terms.size() &&
         normalize_expr_signs(old_terms[position]) == normalize_expr_signs(new_terms[position])) {
    ++position;
  }
  // Every old term matched, so the extra one was merely appended, as in x+1 to x+1+0, and nothing
  // was split.
  if (position == old_terms.size()) return std::nullopt;
  const Expr& split_term = old_terms[position];
  const Expr& first = new_terms[position];
  const Expr& second = new_terms[position + 1];
  const Expr pieces = flatten_sum_terms({first, second});
  // Equal sides alone don't prove a split here, since the difference may be spread over other
  // terms.
  if (!exprs_equal_in_value(split_term, pieces)) return std::nullopt;

  const std::string term_text = format_expr_text(split_term, 1);
  const std::string line = format_text_relation(context, format_expr_text(new_side, 0));
  auto numbers = split_matches_two_numbers(old_side, first, second, letter);
  StepLink split = make_step_link(numbers ? "part-with" : "part", {{"term", term_text}},
                                  {part_from_text(term_text, pieces)}, line);
  // Splitting 5x into x+4x in x^2+5x+6 keeps the value but ends here, because 1 and 4 don't
  // multiply to 6.
  if (!numbers) return StepChain{.way = "split", .rule = "part", .links = {std::move(split)}, .failed = std::nullopt};
  return StepChain{.way = "split",
                   .rule = "two-numbers",
                   .links = {std::move(numbers->wanted), std::move(numbers->pairs), std::move(split)},
                   .failed = std::nullopt};
}

}  // namespace kelvra::core
