/*
 * Writes the brackets of one side out term by term and records how that was done as a chain of
 * small links. expand_side_steps walks the side's terms from left to right, lets
 * classify_expandable_term pick a shape, has expansion_of_term build the links and the replacement
 * terms, and splices those into its working terms. The products themselves come from
 * distribute_over_sum and multiply_terms, and one product that cannot be formed drops the whole
 * chain. The finished terms are then compared with the new side, first by text and then by value,
 * so a chain is returned only for a side it leads to.
 */
#include "core/steps/expansion_steps.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"
#include "core/steps/like_terms_steps.h"
#include "core/steps/line_terms.h"
#include "core/steps/step_texts.h"
#include "core/steps/step_values.h"

namespace kelvra::core {
namespace {

// The small steps that write out one term, and the terms that replace it.
struct ExpansionOfTerm {
  // Holds at least one link whenever an expansion is returned, and the last one is built without a
  // line, because expand_side_steps fills that in after splicing the terms.
  std::vector<StepLink> links;
  // In written order; together they take the place of the single term that was expanded.
  std::vector<Expr> terms;
};

std::vector<std::string> expansion_term_texts(std::span<const Expr> terms) {
  std::vector<std::string> texts;
  texts.reserve(terms.size());
  for (const Expr& term : terms) texts.push_back(format_expr_text(term, 1));
  return texts;
}

// S·T: each term of S times T, then every product written out.
std::optional<ExpansionOfTerm> expansion_bracket_products(const Expr& first, const Expr& second,
                                                          std::span<const Expr> working, std::size_t index,
                                                          const SideContext& context, std::string_view letter) {
  const std::vector<Expr> first_terms = collect_sum_terms(first);
  std::vector<std::string> each_texts;
  for (const Expr& term : first_terms) {
    // The second bracket stays whole here: (x-3)(x-3) gives the texts of x(x-3) and -3(x-3).
    each_texts.push_back(format_expr_text(flatten_product_factors({term, second}), 1));
  }

  ExpansionOfTerm out;
  // The working terms must still hold the unexpanded product at index, since the line is made by
  // replacing exactly that term.
  out.links.push_back(
      make_step_link("each-term", {}, {}, line_with_term_replaced(working, index, each_texts, context)));
  // The parts of all first terms go into one link. For (x+1)(x+2) the first pass adds x·x and x·2,
  // the second 1·x and 1·2, so the terms come out as x^2, 2x, x, 2.
  std::vector<StepPart> parts;
  for (const Expr& term : first_terms) {
    auto distributed = distribute_over_sum(term, second, letter);
    if (!distributed) return std::nullopt;
    std::move(distributed->first.begin(), distributed->first.end(), std::back_inserter(parts));
    std::move(distributed->second.begin(), distributed->second.end(), std::back_inserter(out.terms));
  }
  out.links.push_back(make_step_link("products", {}, std::move(parts), std::nullopt));
  return out;
}

// S/k: every term of S divided by k's exact value.
std::optional<ExpansionOfTerm> expansion_share(const Expr& sum, const Expr& denominator, std::string_view letter) {
  const std::optional<BoundedRational> divisor = evaluate_constant_expr(denominator);
  // A zero divisor has no reciprocal, so the share is refused before the division below.
  if (!divisor || rational_is_zero(*divisor)) return std::nullopt;
  // The reciprocal is formed once and then scales each term: for (4x+2)/2 it is 1/2, which takes
  // 4x to 2x and 2 to 1.
  const MathOutcome<BoundedRational> factor = rational_divide(rational_one(), *divisor);
  if (!factor) return std::nullopt;

  ExpansionOfTerm out;
  std::vector<StepPart> parts;
  const std::string denominator_text = format_expr_text(denominator, 3);
  for (const Expr& term : collect_sum_terms(sum)) {
    Expr scaled = scale_expr(*factor, term, letter);
    // The part has to be made before the scaled term is moved into the result on the next line.
    parts.push_back(part_from_text(format_expr_text(term, 2) + "/" + denominator_text, scaled));
    out.terms.push_back(std::move(scaled));
  }
  out.links.push_back(
      make_step_link("share", {{"by", format_expr_text(denominator, 0)}}, std::move(parts), std::nullopt));
  return out;
}

// The small steps of one expandable term at `index` of the working terms;
// the shapes that name the rule set it.
std::optional<ExpansionOfTerm> expansion_of_term(const ExpandableTerm& expandable, std::span<const Expr> working,
                                                 std::size_t index, const SideContext& context,
                                                 std::string_view letter, std::string& rule) {
  const std::vector<Expr>& pieces = expandable.pieces;
  // Only the negated bracket and the square write to rule. The other shapes leave it as they find
  // it, so it keeps the starting "distribute" or the name set by an earlier term of the same side.
  switch (expandable.shape) {
    case ExpandableShape::negated_bracket: {
      const std::string as_product = "(-1)·(" + format_expr_text(pieces[0], 0) + ")";
      ExpansionOfTerm out;
      out.links.push_back(make_step_link(
          "minus-one", {}, {}, line_with_term_replaced(working, index, std::span(&as_product, 1), context)));
      // The minus sign becomes a real factor: -(x-4) gives (-1)·x = -x and (-1)·(-4) = 4.
      auto distributed = distribute_over_sum(make_integer(-1), pieces[0], letter);
      if (!distributed) return std::nullopt;
      out.links.push_back(make_step_link("distribute", {{"by", "-1"}}, std::move(distributed->first), std::nullopt));
      out.terms = std::move(distributed->second);
      rule = "minus-bracket";
      return out;
    }
    case ExpandableShape::multiplier_times_bracket: {
      auto distributed = distribute_over_sum(pieces[0], pieces[1], letter);
      if (!distributed) return std::nullopt;
      ExpansionOfTerm out;
      out.links.push_back(make_step_link("distribute", {{"by", format_expr_text(pieces[0], 0)}},
                                         std::move(distributed->first), std::nullopt));
      out.terms = std::move(distributed->second);
      return out;
    }
    case ExpandableShape::bracket_times_bracket:
      return expansion_bracket_products(pieces[0], pieces[1], working, index, context, letter);
    case ExpandableShape::square_of_bracket: {
      const std::string text = format_expr_text(pieces[0], 0);
      const std::string as_product = "(" + text + ")(" + text + ")";
      // Shows the power as two equal brackets before anything is multiplied, for example
      // (x-3)(x-3)+1=0 for (x-3)^2+1=0.
      StepLink square =
          make_step_link("square", {}, {}, line_with_term_replaced(working, index, std::span(&as_product, 1), context));
      auto products = expansion_bracket_products(pieces[0], pieces[0], working, index, context, letter);
      if (!products) return std::nullopt;
      const std::vector<Expr> bracket_terms = collect_sum_terms(pieces[0]);
      // The first term's sign does not count, only a negative term after it makes a difference:
      // x-3 does. The check for an empty list keeps the start of the range from passing its end.
      const bool difference =
          std::any_of(bracket_terms.begin() + (bracket_terms.empty() ? 0 : 1), bracket_terms.end(),
                      [](const Expr& term) { return expr_is_negative(term); });
      rule = difference ? "square-difference" : "square-sum";
      // Goes to the front so that the reading order is right and the products link stays last,
      // where the caller writes the finished line.
      products->links.insert(products->links.begin(), std::move(square));
      return products;
    }
    case ExpandableShape::bracket_over_constant:
      return expansion_share(pieces[0], pieces[1], letter);
  }
  return std::nullopt;
}

// k·S among the factors of a product: exactly one sum, at least one other
// factor, and no sum or call inside the others.
std::optional<ExpandableTerm> expansion_classify_product(const expr::Multiply& product) {
  std::vector<Expr> sums;
  std::vector<Expr> others;
  for (const Expr& factor : product.factors) {
    if (factor.is<expr::Add>()) {
      sums.push_back(factor);
    } else {
      // A sum hidden deeper in a factor refuses the whole product, so 2(x+1)^2 is not taken as a
      // multiplier times a bracket.
      if (expr_has_sum_or_call(factor)) return std::nullopt;
      others.push_back(factor);
    }
  }
  // The other factors are joined into a single multiplier, whatever their place in the product. A
  // lone sum without another factor does not qualify.
  if (sums.size() == 1 && !others.empty()) {
    return ExpandableTerm{ExpandableShape::multiplier_times_bracket,
                          {flatten_product_factors(std::move(others)), std::move(sums[0])}};
  }
  // Two brackets are accepted only on their own; x·(x+1)(x+2) has a further factor and falls
  // through to none.
  if (sums.size() == 2 && others.empty()) {
    return ExpandableTerm{ExpandableShape::bracket_times_bracket, std::move(sums)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ExpandableTerm> classify_expandable_term(const Expr& term) {
  if (const auto* negation = term.as<expr::Negate>()) {
    const Expr& operand = *negation->value;
    if (operand.is<expr::Add>()) return ExpandableTerm{ExpandableShape::negated_bracket, {operand}};
    const auto* product = operand.as<expr::Multiply>();
    if (product == nullptr) return std::nullopt;
    std::optional<ExpandableTerm> inner = expansion_classify_product(*product);
    // The sign needs a multiplier to go into, so a negated product of two brackets is refused
    // here.
    if (!inner || inner->shape != ExpandableShape::multiplier_times_bracket) return std::nullopt;
    // Piece 0 is the multiplier and piece 1 the sum, so -(2(x+1)) becomes -2 and x+1 with the
    // bracket untouched.
    inner->pieces[0] = negate_expr(std::move(inner->pieces[0]));
    return inner;
  }
  if (const auto* product = term.as<expr::Multiply>()) return expansion_classify_product(*product);
  if (const auto* quotient = term.as<expr::Divide>()) {
    // The denominator may be any expression with a constant value: (x+1)/(1+1) passes, (x+1)/y
    // does not. Whether that value is zero is tested later, in expansion_share.
    if (!quotient->numerator->is<expr::Add>() || !evaluate_constant_expr(*quotient->denominator)) return std::nullopt;
    return ExpandableTerm{ExpandableShape::bracket_over_constant, {*quotient->numerator, *quotient->denominator}};
  }
  if (const auto* power = term.as<expr::IntegerPower>()) {
    if (power->exponent != 2 || !power->base->is<expr::Add>()) return std::nullopt;
    return ExpandableTerm{ExpandableShape::square_of_bracket, {*power->base}};
  }
  return std::nullopt;
}

std::optional<std::pair<Expr, Expr>> expandable_term_factors(const Expr& term) {
  std::optional<ExpandableTerm> expandable = classify_expandable_term(term);
  if (!expandable) return std::nullopt;
  if (expandable->shape == ExpandableShape::multiplier_times_bracket) {
    return std::pair{std::move(expandable->pieces[0]), std::move(expandable->pieces[1])};
  }
  // Here piece 0 is the sum itself, unlike in the case above, so the multiplier -1 has to be
  // supplied.
  if (expandable->shape == ExpandableShape::negated_bracket) {
    return std::pair{make_integer(-1), std::move(expandable->pieces[0])};
  }
  return std::nullopt;
}

std::optional<Expr> multiply_terms(const Expr& a, const Expr& b, std::string_view letter) {
  const std::optional<LetterMonomial> first = expr_as_monomial(a, letter);
  const std::optional<LetterMonomial> second = expr_as_monomial(b, letter);
  if (first && second) {
    const MathOutcome<BoundedRational> coefficient = rational_multiply(first->coefficient, second->coefficient);
    // The powers are added in 64 bits so that the sum can be compared with the 32-bit limit before
    // it is narrowed: 2^30 + 2^30 = 2^31 is one too many and gives none.
    const std::int64_t power = std::int64_t{first->power} + second->power;
    if (!coefficient || power > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return expr_from_monomial(*coefficient, static_cast<std::int32_t>(power), letter);
  }
  // Reached when at least one term is no monomial in the letter, such as 2y when the letter is x.
  // A monomial pair that fails above does not come here.
  const std::optional<Polynomial> left = evaluate_expr_value(a);
  const std::optional<Polynomial> right = evaluate_expr_value(b);
  if (!left || !right) return std::nullopt;
  ComputationBudget budget = start_computation_budget();
  const MathOutcome<Polynomial> product = polynomial_multiply(*left, *right, budget);
  if (!product) return std::nullopt;
  // A product with several terms is refused: x+1 times x would be x^2+x, which cannot stand as one
  // term.
  return single_term_polynomial_expr(*product, letter);
}

std::optional<std::pair<std::vector<StepPart>, std::vector<Expr>>> distribute_over_sum(const Expr& multiplier,
                                                                                        const Expr& sum,
                                                                                        std::string_view letter) {
  std::pair<std::vector<StepPart>, std::vector<Expr>> out;
  for (const Expr& term : collect_sum_terms(sum)) {
    std::optional<Expr> product = multiply_terms(multiplier, term, letter);
    if (!product) return std::nullopt;
    // The part reads the product first; the next line moves it away.
    out.first.push_back(part_from_text(steps::format_product_text(multiplier, term), *product));
    out.second.push_back(std::move(*product));
  }
  return out;
}

std::string line_with_term_replaced(std::span<const Expr> terms, std::size_t n,
                                    std::span<const std::string> replacements, const SideContext& context) {
  // Needs n below the number of terms, as both first(n) and subspan(n + 1) rely on it. For the
  // last term the second span is simply empty.
  std::vector<std::string> texts = expansion_term_texts(terms.first(n));
  texts.insert(texts.end(), replacements.begin(), replacements.end());
  const std::vector<std::string> after = expansion_term_texts(terms.subspan(n + 1));
  texts.insert(texts.end(), after.begin(), after.end());
  return format_text_relation(context, join_term_texts(texts));
}

// Sorting makes the comparison blind to order, so 3x+6 matches 6+3x. Repeated texts stay, so
// x+2x+6 does not match 3x+6.
std::vector<std::string> sorted_term_texts(const Expr& expression) {
  std::vector<std::string> texts = expansion_term_texts(collect_sum_terms(flatten_expr(expression)));
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::optional<StepChain> expand_side_steps(const Expr& old_side, const Expr& new_side, const SideContext& context,
                                           std::string_view letter) {
  std::vector<Expr> working = collect_sum_terms(old_side);
  std::vector<StepLink> links;
  std::string rule = "distribute";
  std::size_t i = 0;
  while (i < working.size()) {
    const std::optional<ExpandableTerm> expandable = classify_expandable_term(working[i]);
    if (!expandable) {
      ++i;
      continue;
    }
    std::optional<ExpansionOfTerm> expansion = expansion_of_term(*expandable, working, i, context, letter, rule);
    // One term that was recognised but cannot be written out ends the search, even if earlier
    // terms already have links.
    if (!expansion) return std::nullopt;
    const std::size_t added = expansion->terms.size();
    // The new terms go in at the index the old one held, so the terms around the bracket keep
    // their places.
    working.erase(working.begin() + static_cast<std::ptrdiff_t>(i));
    working.insert(working.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(expansion->terms.begin()),
                   std::make_move_iterator(expansion->terms.end()));
    // Formed after the splice, so the line shows this term written out while brackets further
    // right still stand.
    expansion->links.back().line = format_text_relation(context, join_term_texts(expansion_term_texts(working)));
    std::move(expansion->links.begin(), expansion->links.end(), std::back_inserter(links));
    // Skips the terms just added; they are not classified again, and the walk ends after one pass
    // over the side.
    i += added;
  }
  // Nothing was expandable. Past this point links has a last element, which the code below uses.
  if (links.empty()) return std::nullopt;

  const Expr expanded = flatten_sum_terms(working);
  std::string new_line = format_text_relation(context, format_expr_text(new_side, 0));
  if (sorted_term_texts(expanded) == sorted_term_texts(new_side)) {
    // Takes the new side's own text, so the chain ends in the order that side uses: 6+3x and not
    // 3x+6.
    links.back().line = std::move(new_line);
    return StepChain{"expanded", std::move(rule), std::move(links), std::nullopt};
  }
  // The texts differ, so the new side must at least have the same value; 3x+5 for 3(x+2) stops
  // here.
  if (!exprs_equal_in_value(expanded, new_side)) return std::nullopt;
  std::vector<StepPart> groups = like_term_groups(expanded, letter);
  // Equal value is not enough without like terms to gather: 3(x+2) gives 3x+6, which has none, so
  // x+2x+6 is refused.
  if (groups.empty()) return std::nullopt;
  // For (x-3)^2 against x^2-6x+9 the products link keeps its own line, and this extra link gathers
  // -3x-3x into -6x.
  links.push_back(make_step_link("collect", {}, std::move(groups), std::move(new_line)));
  return StepChain{"expanded", std::move(rule), std::move(links), std::nullopt};
}

}  // namespace kelvra::core
