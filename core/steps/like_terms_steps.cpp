/*
 * Groups the terms of a side that share a letter part, adds each group exactly and turns the
 * result into step parts. Each term is first read as a polynomial of at most one monomial, and
 * terms that cannot be read so are passed over. The chain builder uses these groups and then
 * compares the two sides by value before it names the step.
 */
#include "core/steps/like_terms_steps.h"

#include <cstddef>
#include <string>
#include <utility>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational_forms/polynomial.h"
#include "core/slips/normal_forms.h"
#include "core/steps/line_terms.h"
#include "core/steps/step_texts.h"
#include "core/steps/step_values.h"

namespace kelvra::core {
namespace {

// A term's exact value when the term can be grouped: a single monomial (or
// zero) with no sum or call in it.
std::optional<Polynomial> like_terms_read_term(const Expr& term) {
  // This has to be asked before evaluating: the bracket (2x+3x) also has the single monomial 5x as
  // its value and would pass the size test below.
  if (expr_has_sum_or_call(term)) return std::nullopt;
  std::optional<Polynomial> value = evaluate_expr_value(term);
  if (!value || value->size() > 1) return std::nullopt;
  return value;
}

// The letter part of a single-monomial value; zero counts as a number.
Monomial like_terms_key(const Polynomial& value) {
  // A zero has no first term to read. Its key is the empty monomial, so it groups with numbers.
  if (value.is_zero()) return {};
  return value.terms().begin()->first;
}

}  // namespace

std::vector<StepPart> like_term_groups(const Expr& side, std::string_view letter) {
  const std::vector<Expr> terms = collect_sum_terms(side);
  std::vector<std::optional<Polynomial>> readings;
  readings.reserve(terms.size());
  for (const Expr& term : terms) readings.push_back(like_terms_read_term(term));

  ComputationBudget budget = start_computation_budget();
  // Marks terms taken by an earlier group. For 4x-1+2x+3 the pass at 4x takes 2x, the pass at -1
  // takes 3, and both are skipped later.
  std::vector<bool> used(terms.size(), false);
  std::vector<StepPart> parts;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (!readings[i] || used[i]) continue;
    const Monomial key = like_terms_key(*readings[i]);
    Polynomial sum = *readings[i];
    std::vector<std::size_t> group{i};
    for (std::size_t j = i + 1; j < terms.size(); ++j) {
      if (!readings[j] || used[j] || like_terms_key(*readings[j]) != key) continue;
      MathOutcome<Polynomial> added = polynomial_add(sum, *readings[j], budget);
      // A term whose addition fails stays unmarked, so it can still open a group of its own.
      if (!added) continue;
      sum = std::move(*added);
      group.push_back(j);
      used[j] = true;
    }
    if (group.size() < 2) continue;
    std::optional<Expr> collected = single_term_polynomial_expr(sum, letter);
    if (!collected) continue;

    std::vector<std::string> texts;
    StepPart part;
    for (const std::size_t member : group) {
      texts.push_back(format_expr_text(terms[member], 1));
      part.old_terms.push_back(normalize_expr_signs(terms[member]));
    }
    part.from = join_term_texts(texts);
    part.to = format_expr_text(*collected, 0);
    // The tree is moved out only after its text has been written above.
    part.expression = std::move(*collected);
    parts.push_back(std::move(part));
  }
  return parts;
}

std::optional<StepChain> collect_like_terms_steps(const Expr& old_side, const Expr& new_side,
                                                  const SideContext& context, std::string_view letter) {
  std::vector<StepPart> parts = like_term_groups(old_side, letter);
  // The sides are compared by value, so 4x-1+2x+3 may become 2+6x as well as 6x+2.
  if (parts.empty() || !exprs_equal_in_value(old_side, new_side)) return std::nullopt;
  std::vector<StepLink> links;
  links.push_back(make_step_link("collect", {}, std::move(parts),
                                 format_text_relation(context, format_expr_text(new_side, 0))));
  return StepChain{"collected", "like-terms", std::move(links), std::nullopt};
}

}  // namespace kelvra::core
