/*
 * Names the rule by which one side was factorised into another of equal value, and builds the
 * chain of small steps for it. factorise_side_steps compares the values first, splits both sides
 * into terms and then tries the rules in a fixed order until one gives a chain. The rules mostly
 * work backwards: they read factors or roots, multiply or square them, and compare the outcome
 * with the old terms by position. The square rule can also end the search without a chain;
 * otherwise the two-numbers rule comes last, fed by two_numbers_search.
 */
#include "core/steps/factorising_steps.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"
#include "core/steps/expansion_steps.h"
#include "core/steps/step_texts.h"
#include "core/steps/step_values.h"

namespace kelvra::core {

namespace {

constexpr std::string_view kFactorisedWay = "factorised";

StepChain factorising_chain(std::string_view rule, std::vector<StepLink> links) {
  StepChain chain;
  chain.way = kFactorisedWay;
  chain.rule = rule;
  chain.links = std::move(links);
  return chain;
}

// A rewrite shown by its texts alone.
StepPart factorising_text_part(std::string from, std::string to) {
  // Sets the two texts and nothing else, for rewrites where no resulting expression is handed on.
  StepPart part;
  part.from = std::move(from);
  part.to = std::move(to);
  return part;
}

// (A)(B): a product of exactly two factors that are both sums.
bool factorising_is_bracket_product(const Expr& term) {
  // Exactly two factors, so a number in front, as in 2(x+1)(x+2), makes this false.
  const auto* product = term.as<expr::Multiply>();
  return product != nullptr && product->factors.size() == 2 && product->factors[0].is<expr::Add>() &&
         product->factors[1].is<expr::Add>();
}

// m·(t1 + t2 + ...) whose products m·tj are the old terms, in order.
std::optional<StepChain> factorising_common_factor(const std::vector<Expr>& old_terms,
                                                   const std::vector<Expr>& new_terms, std::string_view letter,
                                                   const std::string& new_line) {
  if (new_terms.size() != 1 || old_terms.size() < 2) return std::nullopt;
  const auto factors = expandable_term_factors(new_terms[0]);
  if (!factors) return std::nullopt;
  const auto& [multiplier, bracket] = *factors;
  const std::vector<Expr> bracket_terms = collect_sum_terms(bracket);
  // Old terms and products are paired by position, so the counts have to agree before the loop
  // indexes both lists.
  if (bracket_terms.size() != old_terms.size()) return std::nullopt;
  std::vector<StepPart> parts;
  for (std::size_t j = 0; j < old_terms.size(); ++j) {
    const std::optional<Expr> product = multiply_terms(multiplier, bracket_terms[j], letter);
    // Order matters: for 2(x+3) the products are 2x and 6, which match 2x+6, while 6+2x already
    // fails at its first term.
    if (!product || !exprs_equal_in_value(*product, old_terms[j])) return std::nullopt;
    // Runs the opposite way to an expansion: the old term 6 is the start and the product 2·3 the
    // result.
    parts.push_back(factorising_text_part(format_expr_text(old_terms[j], 1),
                                          steps::format_product_text(multiplier, bracket_terms[j])));
  }
  return factorising_chain("common-factor", {make_step_link("common", {{"factor", expr_text(multiplier)}},
                                                            std::move(parts), new_line)});
}

// a + b + c + d written as two bracketed terms, the first from a + b and the
// second from c + d.
std::optional<StepChain> factorising_grouping(const std::vector<Expr>& old_terms, const std::vector<Expr>& new_terms,
                                              const std::string& new_line) {
  if (old_terms.size() != 4 || new_terms.size() != 2) return std::nullopt;
  // Only neighbours are paired: x^2+2x+3x+6 is read as x^2+2x and 3x+6, to be matched with x(x+2)
  // and 3(x+2) in that order.
  const Expr first_group = flatten_sum_terms({old_terms[0], old_terms[1]});
  const Expr second_group = flatten_sum_terms({old_terms[2], old_terms[3]});
  // Each new term must read as a multiplier and a bracket. Whether the two brackets agree is not
  // asked here; factorising_common_bracket compares them when they are taken out.
  if (!expandable_term_factors(new_terms[0]) || !expandable_term_factors(new_terms[1])) return std::nullopt;
  if (!exprs_equal_in_value(first_group, new_terms[0]) || !exprs_equal_in_value(second_group, new_terms[1])) {
    return std::nullopt;
  }
  std::vector<StepPart> parts;
  // The left text is the old pair as a sum and the right one the new term, one part for each half.
  parts.push_back(part_from_text(expr_text(first_group), new_terms[0]));
  parts.push_back(part_from_text(expr_text(second_group), new_terms[1]));
  return factorising_chain("common-factor", {make_step_link("group", {}, std::move(parts), new_line)});
}

// Terms that all carry the same bracket, taken out as one factor.
std::optional<StepChain> factorising_common_bracket(const std::vector<Expr>& old_terms,
                                                    const std::vector<Expr>& new_terms, const std::string& new_line) {
  if (new_terms.size() != 1 || old_terms.size() < 2 || !factorising_is_bracket_product(new_terms[0])) {
    return std::nullopt;
  }
  std::optional<Expr> first_bracket;
  std::optional<Expr> first_normal;
  for (const Expr& term : old_terms) {
    const auto factors = expandable_term_factors(term);
    // A single old term that is not a multiplier with a bracket rules this step out for the whole
    // side.
    if (!factors) return std::nullopt;
    const auto& [multiplier, bracket] = *factors;
    // Brackets are compared in this sign-normalised form, while the bracket of the first term is
    // kept as written for the text of the link.
    Expr normal = normalize_expr_signs(bracket);
    if (!first_normal) {
      first_bracket = bracket;
      first_normal = std::move(normal);
    } else if (normal != *first_normal) {
      return std::nullopt;
    }
  }
  return factorising_chain(
      "common-factor",
      {make_step_link("common-bracket", {{"factor", "(" + expr_text(*first_bracket) + ")"}}, {}, new_line)});
}

// a² − b² as (a + b)(a − b), the squares first written as squares where
// the student's terms do not show them.
std::optional<StepChain> factorising_difference_of_squares(const std::vector<Expr>& old_terms,
                                                           const std::vector<Expr>& new_terms,
                                                           const SideContext& context, std::string_view letter,
                                                           const std::string& new_line) {
  // The two-bracket product is only checked for its form; its value is covered by the comparison
  // in factorise_side_steps.
  if (old_terms.size() != 2 || new_terms.size() != 1 || !factorising_is_bracket_product(new_terms[0])) {
    return std::nullopt;
  }
  const std::optional<Expr> first_root = steps::monomial_square_root(old_terms[0], letter);
  if (!first_root) return std::nullopt;
  // The minus has to be an explicit negation on the second term. The root is then taken of what
  // stands under it, so for 4x^2-9 the roots are 2x and 3.
  const auto* negation = old_terms[1].as<expr::Negate>();
  if (negation == nullptr) return std::nullopt;
  const Expr& subtracted = negation->value.get();
  const std::optional<Expr> second_root = steps::monomial_square_root(subtracted, letter);
  if (!second_root) return std::nullopt;

  std::vector<StepPart> parts;
  for (const auto& [term, root] : {std::pair<const Expr&, const Expr&>{old_terms[0], *first_root},
                                   std::pair<const Expr&, const Expr&>{subtracted, *second_root}}) {
    std::string term_text = expr_text(term);
    std::string root_square = square_text(root);
    // A term whose text already is the square of its root needs no rewriting and gets no part.
    if (term_text != root_square) parts.push_back(factorising_text_part(std::move(term_text), std::move(root_square)));
  }
  std::vector<StepLink> links;
  // When both terms already show as squares, this link is left out and the chain has only the
  // "difference" link.
  if (!parts.empty()) {
    links.push_back(make_step_link(
        "squares", {}, std::move(parts),
        format_text_relation(context, square_text(*first_root) + "-" + square_text(*second_root))));
  }
  links.push_back(make_step_link(
      "difference", {{"first", expr_text(*first_root)}, {"second", expr_text(*second_root)}}, {},
      new_line));
  return factorising_chain("difference-of-squares", std::move(links));
}

// What the square rule decided: a chain, none for the whole generator, or
// (neither) pass on to the two-numbers rule.
struct FactorisingSquareAnswer {
  // Three answers are possible: false goes on to the two-numbers rule, true with a chain returns
  // it, and true without a chain makes factorise_side_steps return none.
  bool decided = false;
  std::optional<StepChain> chain;
};

// a² ± 2ab + b² written back as (a ± b)², its three terms first written as
// the square of a, twice the product and the square of b.
FactorisingSquareAnswer factorising_square_of_sum(const std::vector<Expr>& old_terms,
                                                  const std::vector<Expr>& new_terms, const SideContext& context,
                                                  std::string_view letter, const std::string& new_line) {
  std::size_t position = 0;
  const expr::Add* base = nullptr;
  // Finds the first new term that is the square of a two-term sum. Its index matters, because the
  // three old terms are expected to start at the same place.
  for (; position < new_terms.size(); ++position) {
    const auto* square = new_terms[position].as<expr::IntegerPower>();
    if (square == nullptr || square->exponent != 2) continue;
    base = square->base->as<expr::Add>();
    if (base != nullptr && base->terms.size() == 2) break;
    // Clears a base with another number of terms, so that after the loop a null base reliably
    // means that no square was found.
    base = nullptr;
  }
  if (base == nullptr) return {};

  const Expr& first = base->terms[0];
  const Expr& second = base->terms[1];
  // The second term without its sign, used for texts only. A minus can sit in a negation or in a
  // negative number, and both are covered, so (x-3)^2 gives 3 either way.
  Expr second_size = second;
  if (const auto* negation = second.as<expr::Negate>()) {
    second_size = negation->value.get();
  } else if (const auto* number = second.as<expr::Rational>();
             number != nullptr && rational_is_negative(number->value)) {
    second_size = make_rational(rational_negate(number->value));
  }

  // Uses the signed second term: for (x-3)^2 the cross product is -3x, twice that is -6x, and the
  // squares are x^2 and 9.
  const std::optional<Expr> cross = multiply_terms(first, second, letter);
  // A square was found but its products cannot be formed, so the search ends here and the
  // two-numbers rule is not tried.
  if (!cross) return {.decided = true, .chain = std::nullopt};
  const std::optional<Expr> twice_cross = multiply_terms(make_integer(2), *cross, letter);
  const std::optional<Expr> first_square = multiply_terms(first, first, letter);
  const std::optional<Expr> second_square = multiply_terms(second, second, letter);
  if (!twice_cross || !first_square || !second_square) return {.decided = true, .chain = std::nullopt};

  // One new term stands for three old ones, hence two more terms on the old side. The size tests
  // come first because the comparisons after them index up to position + 2.
  if (old_terms.size() < position + 3 || old_terms.size() != new_terms.size() + 2 ||
      !exprs_equal_in_value(old_terms[position], *first_square) ||
      !exprs_equal_in_value(old_terms[position + 1], *twice_cross) ||
      !exprs_equal_in_value(old_terms[position + 2], *second_square)) {
    // The square does not belong to three neighbouring old terms in this order, so the decision is
    // left to the next rule.
    return {};
  }

  // The second term comes before the first, so (x-3)^2 gives 2·3·x, and the minus is added from
  // the sign of the old middle term.
  std::string middle = "2·" + format_expr_text(second_size, 4) + "·" + format_expr_text(first, 4);
  if (expr_is_negative(old_terms[position + 1])) middle = "-" + middle;
  const std::vector<std::string> targets = {square_text(first), std::move(middle), square_text(second_size)};

  // A view into old_terms, within bounds because of the size test above.
  const std::span<const Expr> squared_terms(old_terms.data() + position, 3);
  std::vector<StepPart> parts;
  // steps_next_part_entry moves the index forward itself and gives none at the end, which stops
  // the loop. Terms that already read like their target produce no part.
  for (std::size_t at = 0; auto part = steps_next_part_entry(squared_terms, targets, at);) {
    parts.push_back(std::move(*part));
  }

  std::vector<std::string> line_texts;
  // Terms before and after the three keep their own texts, so the line shows the whole side.
  for (std::size_t j = 0; j < position; ++j) line_texts.push_back(format_expr_text(old_terms[j], 1));
  line_texts.insert(line_texts.end(), targets.begin(), targets.end());
  for (std::size_t j = position + 3; j < old_terms.size(); ++j) line_texts.push_back(format_expr_text(old_terms[j], 1));

  std::vector<StepLink> links;
  links.push_back(
      make_step_link("square-parts", {}, std::move(parts), format_text_relation(context, join_term_texts(line_texts))));
  links.push_back(make_step_link(
      "square-back", {{"first", expr_text(first)}, {"second", expr_text(second_size)}}, {}, new_line));
  // The rule follows the sign of the second term in the bracket, not that of the old middle term.
  return {.decided = true,
          .chain = factorising_chain(expr_is_negative(second) ? "square-of-difference" : "square-of-sum",
                                     std::move(links))};
}

// a·x² + b·x + c as a product of two brackets: the two numbers p, q found,
// b·x split into p·x + q·x, the halves grouped and the bracket taken out.
std::optional<StepChain> factorising_two_numbers(const Expr& old_side, const std::vector<Expr>& old_terms,
                                                 const std::vector<Expr>& new_terms, const SideContext& context,
                                                 std::string_view letter, const std::string& new_line) {
  if (new_terms.size() != 1 || old_terms.size() != 3 || !factorising_is_bracket_product(new_terms[0])) {
    return std::nullopt;
  }
  const std::optional<QuadraticCoefficients> coefficients = expr_quadratic_coefficients(old_side, letter);
  if (!coefficients) return std::nullopt;
  std::optional<TwoNumbers> found = two_numbers_search(*coefficients, old_side);
  if (!found) return std::nullopt;
  // The search has already required whole numbers; they are read again because the split below
  // calculates with them.
  const std::optional<std::int64_t> a = rational_to_small_integer(coefficients->a);
  const std::optional<std::int64_t> c = rational_to_small_integer(coefficients->c);
  if (!a || !c) return std::nullopt;

  // The search bounds |a·c|, so every number below is small.
  for (const auto& [p, q] : {std::pair{found->p, found->q}, std::pair{found->q, found->p}}) {
    // With 2x^2+7x+3 the numbers are p = 1 and q = 6. The greatest common divisor of 2 and 1 is 1,
    // so the bracket is 2x+1, and the second half 6x+3 gives the outer number 6/2 = 3.
    std::int64_t common = std::abs(std::gcd(*a, p));
    if (common < 2) common = 1;
    const std::int64_t letter_part = *a / common;
    const std::int64_t number_part = p / common;
    // Both halves must leave the same bracket: q and c have to be the same whole multiple of its
    // two parts. The zero test stands before the remainder by number_part. letter_part cannot be
    // zero, since the search refuses a zero product of a and c.
    if (number_part == 0 || q % letter_part != 0 || *c % number_part != 0 || q / letter_part != *c / number_part) {
      continue;
    }
    const std::int64_t outer = q / letter_part;
    const Expr bracket = flatten_sum_terms({expr_from_monomial(rational_from_integer(letter_part), 1, letter),
                                            expr_from_monomial(rational_from_integer(number_part), 0, letter)});
    const std::vector<Expr> split_terms = {expr_from_monomial(coefficients->a, 2, letter),
                                           expr_from_monomial(rational_from_integer(p), 1, letter),
                                           expr_from_monomial(rational_from_integer(q), 1, letter),
                                           expr_from_monomial(coefficients->c, 0, letter)};
    const Expr split_side = flatten_sum_terms(split_terms);
    // The first half takes out the common number together with the letter, the second half only a
    // number: x(2x+1) and 3(2x+1) in the example.
    const Expr grouped_first = flatten_product_factors({letter_term(common, letter), bracket});
    const Expr grouped_second = integer_times_expr(outer, bracket);
    const Expr grouped_side = flatten_sum_terms({grouped_first, grouped_second});
    // Both intermediate sides must still equal the old side before any link is built; otherwise
    // the other order of the two numbers is tried.
    if (!exprs_equal_in_value(split_side, old_side) || !exprs_equal_in_value(grouped_side, old_side)) continue;

    const std::string middle_term = format_expr_text(expr_from_monomial(coefficients->b, 1, letter), 1);
    std::vector<StepLink> links;
    // The links can be moved out of the search result because this pass through the loop always
    // returns.
    links.push_back(std::move(found->wanted));
    links.push_back(std::move(found->pairs));
    // Replaces only the middle term: 7x becomes x+6x, while the outer terms keep their
    // coefficients.
    links.push_back(make_step_link("part-with", {{"term", middle_term}},
                                   {part_from_text(middle_term, flatten_sum_terms({split_terms[1], split_terms[2]}))},
                                   format_text_relation(context, expr_text(split_side))));
    // One part for each half of the split side, the first two terms and the last two, leading to
    // the two grouped products.
    std::vector<StepPart> group_parts;
    group_parts.push_back(
        part_from_text(expr_text(flatten_sum_terms({split_terms[0], split_terms[1]})), grouped_first));
    group_parts.push_back(
        part_from_text(expr_text(flatten_sum_terms({split_terms[2], split_terms[3]})), grouped_second));
    links.push_back(make_step_link("group", {}, std::move(group_parts),
                                   format_text_relation(context, expr_text(grouped_side))));
    links.push_back(
        make_step_link("common-bracket", {{"factor", "(" + expr_text(bracket) + ")"}}, {}, new_line));
    return factorising_chain("two-numbers", std::move(links));
  }
  return std::nullopt;
}

// The text compared with a written one: brackets and minus signs left out.
std::string factorising_bare_text(std::string_view text) {
  std::string bare;
  for (const char ch : text) {
    // Without brackets and minus signs, -(2x) and 2x read the same, so two texts that differ in
    // sign alone count as equal.
    if (ch != '(' && ch != ')' && ch != '-') bare.push_back(ch);
  }
  return bare;
}

}  // namespace

std::optional<TwoNumbers> two_numbers_search(const QuadraticCoefficients& coefficients, const Expr& side) {
  const std::optional<std::int64_t> a = rational_to_small_integer(coefficients.a);
  const std::optional<std::int64_t> b = rational_to_small_integer(coefficients.b);
  const std::optional<std::int64_t> c = rational_to_small_integer(coefficients.c);
  // Whole numbers only, as the search runs over divisors.
  if (!a || !b || !c) return std::nullopt;
  std::int64_t product = 0;
  // The overflow test must come before the product is used. Zero is refused as well, so a and c
  // are both non-zero for callers that get a result.
  if (__builtin_mul_overflow(*a, *c, &product) || product == 0) return std::nullopt;
  // The limit also bounds the loop below, which runs up to the square root of the product's size.
  if (product < -kTwoNumbersProductLimit || product > kTwoNumbersProductLimit) return std::nullopt;

  const std::int64_t size = product < 0 ? -product : product;
  std::vector<StepAttempt> attempts;
  std::optional<std::pair<std::int64_t, std::int64_t>> found;
  // m is the smaller divisor and f the larger, so each pair of divisors comes up once, starting
  // from 1.
  for (std::int64_t m = 1; m * m <= size; ++m) {
    if (size % m != 0) continue;
    const std::int64_t f = size / m;
    std::pair<std::int64_t, std::int64_t> pair;
    // A positive product needs equal signs, taken from b. With a negative product the larger
    // number gets b's sign: for product -6 and sum -1 the tries are 1 and -6 with sum -5, then 2
    // and -3 with sum -1, which fits.
    if (product > 0) {
      pair = *b < 0 ? std::pair{-m, -f} : std::pair{m, f};
    } else {
      pair = *b < 0 ? std::pair{m, -f} : std::pair{-m, f};
    }
    const bool sums = pair.first + pair.second == *b;
    // Pairs that miss the sum are recorded too, so the link can show the search and not just its
    // result.
    attempts.push_back(StepAttempt{std::to_string(pair.first), std::to_string(pair.second), sums});
    if (sums) {
      found = pair;
      break;
    }
  }
  if (!found) return std::nullopt;
  // The matching pair is the last one recorded, so a long list is shortened at its front.
  if (attempts.size() > kTwoNumbersShownAttempts) {
    attempts.erase(attempts.begin(), attempts.end() - static_cast<std::ptrdiff_t>(kTwoNumbersShownAttempts));
  }
  StepLink pairs = make_step_link("pairs", {}, {}, std::nullopt);
  // The attempts are set on the finished link, as they are not among the values and parts it was
  // made with.
  pairs.tried = std::move(attempts);
  return TwoNumbers{
      .wanted = make_step_link(
          "wanted",
          {{"member", expr_text(side)}, {"product", std::to_string(product)}, {"sum", std::to_string(*b)}}, {},
          std::nullopt),
      .pairs = std::move(pairs),
      .p = found->first,
      .q = found->second};
}

std::optional<StepChain> factorise_side_steps(const Expr& old_side, const Expr& new_side, const SideContext& context,
                                              std::string_view letter) {
  // The rules rely on this comparison: several of them check only the form of the new side and not
  // that its value fits.
  if (!exprs_equal_in_value(old_side, new_side)) return std::nullopt;
  const std::vector<Expr> old_terms = collect_sum_terms(old_side);
  const std::vector<Expr> new_terms = collect_sum_terms(new_side);
  // The last link of every chain gets this line, so a chain ends with the new side as it was
  // given.
  const std::string new_line = format_text_relation(context, expr_text(new_side));

  // Each rule answers none when it does not apply, and the first chain found is returned.
  if (auto chain = factorising_common_factor(old_terms, new_terms, letter, new_line)) return chain;
  if (auto chain = factorising_grouping(old_terms, new_terms, new_line)) return chain;
  if (auto chain = factorising_common_bracket(old_terms, new_terms, new_line)) return chain;
  if (auto chain = factorising_difference_of_squares(old_terms, new_terms, context, letter, new_line)) return chain;
  FactorisingSquareAnswer square = factorising_square_of_sum(old_terms, new_terms, context, letter, new_line);
  // Returned even when it holds no chain; only an undecided answer reaches the rule below.
  if (square.decided) return std::move(square.chain);
  return factorising_two_numbers(old_side, old_terms, new_terms, context, letter, new_line);
}

bool steps_texts_differ(const Expr& expected, std::string_view written) {
  // Only the expected term is sign-normalised; the written text is compared as it stands, apart
  // from its brackets and minus signs.
  return factorising_bare_text(format_expr_text(normalize_expr_signs(expected), 1)) !=
         factorising_bare_text(written);
}

std::optional<StepPart> steps_next_part_entry(std::span<const Expr> expected, std::span<const std::string> written,
                                              std::size_t& position) {
  // Stops at the shorter list, so surplus entries on either side are ignored.
  const std::size_t count = std::min(expected.size(), written.size());
  for (; position < count; ++position) {
    // Terms that read alike are passed over without an entry. For x^2-6x+9 with the root texts of
    // x-3, the entries come from 6x and 9.
    if (!steps_texts_differ(expected[position], written[position])) continue;
    std::string from = format_expr_text(normalize_expr_signs(expected[position]), 1);
    const std::size_t sign_end = from.find_first_not_of('-');
    // Drops the leading minus signs from the left text only, so -6x is shown as 6x while the
    // written text keeps its sign. A text without any other character becomes empty.
    from.erase(0, sign_end == std::string::npos ? from.size() : sign_end);
    // Moves past the entry before returning, so the next call with the same variable goes on
    // behind it; the text just used is therefore at position - 1.
    ++position;
    return factorising_text_part(std::move(from), written[position - 1]);
  }
  return std::nullopt;
}

}  // namespace kelvra::core
