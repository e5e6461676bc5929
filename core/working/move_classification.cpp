/*
 * Names the algebraic move that leads from one line of an equation to the next.
 * classify_working_move compares the left-minus-right polynomials of the two lines to find a
 * factor k, then the amount U added to both sides, and from these picks rewriting_move,
 * adding_move or scaling_move. annotate_working reads a list of texts and classifies each
 * neighbouring pair that reads. identify_line_move works by trial instead: it applies candidate
 * moves to the earlier line and compares the text that results with the later line. No state is
 * kept between calls.
 */
#include "core/working/move_classification.h"

#include <array>

#include "core/expression/expression_builders.h"
#include "core/rational.h"
#include "core/slips/normal_forms.h"

namespace kelvra::core {
namespace {

// A side joined into one sum and put in sign normal form: the shape the swap
// test compares.
Expr normalized_side(const std::vector<Expr>& terms) { return normalize_expr_signs(flatten_sum_terms(terms)); }

// Text and LaTeX are filled from the same amount, so a move built here carries both.
WorkingMove move_by(std::string does, std::vector<std::uint8_t> axioms, const Expr& amount) {
  MoveAmountTexts texts = move_amount_texts(amount);
  return WorkingMove{std::move(does), std::move(axioms), std::move(texts.text), std::move(texts.latex)};
}

// For moves that rest on no axiom: the axiom list stays empty and both forms of the amount are
// absent.
WorkingMove move_without_amount(std::string does) { return WorkingMove{std::move(does), {}, std::nullopt, std::nullopt}; }

// The move that only rewrites the sides: the polynomials are unchanged.
WorkingMove rewriting_move(const WorkingLine& previous, const WorkingLine& next) {
  // Brackets come before the term count because expanding can add terms: 2(x+1)=6 has two terms
  // and 2x+2=6 has three, which would otherwise end as a rewrite.
  if (count_bracket_terms(previous) > count_bracket_terms(next)) return move_without_amount("expand");
  // Terms are counted over both sides together: x+x+1=5 has four and 2x+1=5 has three, so terms
  // were collected.
  if (next.left.size() + next.right.size() < previous.left.size() + previous.right.size()) {
    return move_without_amount("collect");
  }
  return move_without_amount("rewrite");
}

// The move that adds the same amount U to both sides.
WorkingMove adding_move(const WorkingLine& previous, const WorkingLine& next, const Polynomial& added) {
  // This must come before the sign tests. From 2x+1=x+5 to 2x-x=5-1, U is -x-1, which is negative
  // throughout and would be named a subtraction, although terms crossed in both directions.
  if (has_crossed_term(previous.left, next.right) && has_crossed_term(previous.right, next.left)) {
    return move_by("transpose", {kAxiomAddBoth, kAxiomSubtractBoth}, polynomial_to_x_expr(added));
  }
  // The amount is negated so that it reads as what was taken away: a U of -1 becomes subtract 1.
  if (every_coefficient_negative(added)) {
    return move_by("subtract", {kAxiomSubtractBoth}, polynomial_to_x_expr(polynomial_negate(added)));
  }
  if (!some_coefficient_negative(added)) return move_by("add", {kAxiomAddBoth}, polynomial_to_x_expr(added));
  // U has mixed signs here, such as -x+2 from 2x+1=5 to x+3=7-x, so both axioms are listed and the
  // amount keeps its signs.
  return move_by("transpose", {kAxiomAddBoth, kAxiomSubtractBoth}, polynomial_to_x_expr(added));
}

// The move that multiplies both sides by k (k not 1) and then adds U.
std::optional<WorkingMove> scaling_move(const BoundedRational& k, const Polynomial& added) {
  std::string does;
  std::uint8_t axiom = kAxiomMultiplyBoth;
  BoundedRational amount = k;
  // -1 is an integer too, so it has to be tested before the integer case or it would be named
  // multiply.
  if (k == rational_from_integer(-1)) {
    does = "signs";
  } else if (is_integer_rational(k)) {
    does = "multiply";
  } else {
    // A fraction whose inverse is an integer is named as a division: k=1/2 gives divide by 2. For
    // k=2/3 the inverse is 3/2, so it stays a multiplication by 2/3.
    auto inverse = rational_divide(rational_from_integer(1), k);
    if (!inverse) return std::nullopt;
    if (is_integer_rational(*inverse)) {
      does = "divide";
      axiom = kAxiomDivideBoth;
      amount = *inverse;
    } else {
      does = "multiply";
    }
  }
  const Expr amount_expr = expr_from_rational(amount);
  if (added.is_zero()) return move_by(std::move(does), {axiom}, amount_expr);
  const std::uint8_t second = every_coefficient_negative(added) ? kAxiomSubtractBoth : kAxiomAddBoth;
  // The name found above is dropped and only the factor is reported, not U. From 2x+1=5 to
  // 4x+5=13, k is 2 and U is 3, so the amount is 2 and the axioms are multiply, then add.
  return move_by("combined", {axiom, second}, amount_expr);
}

}  // namespace

std::optional<WorkingMove> classify_working_move(const WorkingLine& previous, const WorkingLine& next) {
  // Swapping the sides turns left minus right into its negative, so k would be -1 and the step
  // would go on to scaling_move. Testing for a swap first keeps its own name.
  if (normalized_side(previous.left) == normalized_side(next.right) &&
      normalized_side(previous.right) == normalized_side(next.left)) {
    return move_without_amount("swap");
  }
  const auto before = line_polynomials(previous);
  const auto after = line_polynomials(next);
  if (!before || !after) return std::nullopt;
  const auto d1 = subtract_polynomials(before->first, before->second);
  const auto d2 = subtract_polynomials(after->first, after->second);
  // A zero D1 has no terms, so it must be turned away before its first term is read below.
  if (!d1 || !d2 || d1->is_zero()) return std::nullopt;

  // The lines are one move apart exactly when D2 is a multiple k·D1.
  const auto& [monomial, first_coefficient] = *d1->terms().begin();
  const auto at = d2->terms().find(monomial);
  if (at == d2->terms().end()) return std::nullopt;
  auto k = rational_divide(at->second, first_coefficient);
  // Turning away a zero k also lets scaling_move take 1/k.
  if (!k || rational_is_zero(*k)) return std::nullopt;
  // k comes from a single term, so the full comparison is what proves the match. From 2x+1=5 to
  // 2x=7 the differences are 2x-4 and 2x-7: they agree in x but not in the constant, so no k fits
  // both.
  const auto scaled = polynomial_scale_checked(*d1, *k);
  if (!scaled || !(*scaled == *d2)) return std::nullopt;

  // N is P with both sides multiplied by k and then U added to both.
  const auto scaled_left = polynomial_scale_checked(before->first, *k);
  if (!scaled_left) return std::nullopt;
  // U is read from the left side alone. Since D2 equals k·D1, the right side must have gained the
  // same U.
  const auto added = subtract_polynomials(after->first, *scaled_left);
  if (!added) return std::nullopt;

  if (rational_is_one(*k)) {
    if (added->is_zero()) return rewriting_move(previous, next);
    return adding_move(previous, next, *added);
  }
  return scaling_move(*k, *added);
}

// The result is sized up front with empty entries, so a pair that is skipped simply stays none.
// Each text is read once, though it can serve in two pairs.
std::vector<std::optional<WorkingMove>> annotate_working(const std::vector<std::string>& texts) {
  std::vector<std::optional<WorkingLine>> lines;
  lines.reserve(texts.size());
  for (const std::string& text : texts) lines.push_back(read_working_line(text));
  std::vector<std::optional<WorkingMove>> moves(texts.size());
  // Starts at 1 because the first line has no line before it; an empty list never enters the loop.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i - 1] && lines[i]) moves[i] = classify_working_move(*lines[i - 1], *lines[i]);
  }
  return moves;
}

std::optional<LineMove> identify_line_move(const WorkingLine& previous, const WorkingLine& next) {
  // Divide by the coefficient first, then the moves of the school order,
  // the variants with collection and with subtraction from both sides last.
  static constexpr std::array<LineMove, 18> kCandidates = {{{kMoveDivideByCoefficient, 0},
                                                           {kMoveClearDivisors, 0},
                                                           {kMoveMultiplyBrackets, 0},
                                                           {kMoveExpandBrackets, 0},
                                                           {kMoveCancelPowerTerm, 0},
                                                           {kMoveXTermsLeft, 0},
                                                           {kMoveXTermsLeft, 1},
                                                           {kMoveConstantsRight, 0},
                                                           {kMoveConstantsRight, 1},
                                                           {kMoveTranspose, 0},
                                                           {kMoveTransposeOtherWay, 0},
                                                           {kMoveSwapAndNegate, 0},
                                                           {kMoveSwapSides, 0},
                                                           {kMoveCollectLikeTerms, 0},
                                                           {kMoveCollectAndNegate, 0},
                                                           {kMoveNegateAll, 0},
                                                           {kMoveXTermsLeft, 2},
                                                           {kMoveConstantsRight, 2}}};
  // Lines count as equal when their plain texts match, so term order and uncollected terms matter
  // here, unlike in the polynomial comparison above.
  const std::string target = format_terms_equation_text(next);
  for (const LineMove& move : kCandidates) {
    const auto moved = apply_line_move(move.kind, move.argument, previous);
    // A candidate that can't be applied is passed over. When several give the same text the
    // earliest wins, so reordering the table can change the answer.
    if (moved && format_terms_equation_text(*moved) == target) return move;
  }
  return std::nullopt;
}

}  // namespace kelvra::core
