/*
 * Proposes slips for two equations in two letters. detect_system_slips first checks that shape,
 * then tries substitution in both directions: detect_substitution_sign_slips solves one equation
 * for a letter, and push_system_substitutions puts the value into the other. After that it reads
 * both equations as linear pairs and lets push_members_not_alike add and subtract them. The
 * findings gather in one list in that order, and a step that cannot be computed adds nothing but
 * leaves earlier findings in place.
 */
#include "core/slips/system_slips.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/latex.h"
#include "core/rational.h"
#include "core/slips/course_helpers.h"
#include "core/slips/line_slips.h"
#include "core/slips/normal_forms.h"

namespace kelvra::core {

namespace {

// A·x + B·y + C of a relation moved to one side (left minus right); none
// when a side is not linear in the two letters or a difference leaves the
// bound.
std::optional<LinearPairCoefficients> system_relation_as_zero_sum(const ScalarRelation& relation,
                                                                   std::string_view x, std::string_view y) {
  const auto left = linear_coefficients_in_two_letters(flatten_expr(relation.left), x, y);
  const auto right = linear_coefficients_in_two_letters(flatten_expr(relation.right), x, y);
  if (!left || !right) return std::nullopt;
  // With both sides moved over, x + 2y = 5 becomes the coefficients 1, 2 and -5, wherever its
  // terms stood.
  auto a = rational_subtract(left->a, right->a);
  auto b = rational_subtract(left->b, right->b);
  auto c = rational_subtract(left->c, right->c);
  if (!a || !b || !c) return std::nullopt;
  return LinearPairCoefficients{std::move(*a), std::move(*b), std::move(*c)};
}

// The replacements of one −L term by a value S: the negated value (right)
// and the value with only its first term negated (wrong).
struct SystemSubstitution {
  Expr value;
  Expr right;
  Expr wrong;
};

// The order of the arguments matters, because the wrong form negates the first term alone. With 5
// and -2y the value is 5 - 2y, the right form -(5 - 2y) and the wrong one -5 - 2y.
SystemSubstitution system_substitution_of(const Expr& first, const Expr& second) {
  Expr value = flatten_sum_terms({first, second});
  // The bracket is always written, even around a value that starts with a
  // minus: −(−2y + 5) is what the student should write.
  Expr right = expr::Negate{value};
  Expr wrong = flatten_sum_terms({negate_expr(first), second});
  return {std::move(value), std::move(right), std::move(wrong)};
}

// One finding per term −letter of the target's sides, left side first.
void push_system_substitutions(const ScalarRelation& target, std::string_view letter,
                               const SystemSubstitution& substitution, std::vector<LineSlipCandidate>& findings) {
  const Expr left = flatten_expr(target.left);
  const Expr right = flatten_expr(target.right);
  const std::string place = format_relation_text("eq", left, right);
  for (const bool side_is_left : {true, false}) {
    const std::vector<Expr> terms = collect_sum_terms(side_is_left ? left : right);
    const Expr& other = side_is_left ? right : left;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      const auto monomial = expr_as_monomial(terms[i], letter);
      // The coefficient has to be exactly -1: a plain x needs no sign change, and a term like -2x
      // would need the value multiplied as well.
      if (!monomial || monomial->power != 1 || monomial->coefficient != rational_from_integer(-1)) continue;
      if (!expr_mentions_symbol(terms[i], letter)) continue;
      LineSlipCandidate finding;
      finding.slots = {{"letter", std::string(symbol_display_name(letter))},
                       {"value", format_expr_text(substitution.value, 0)},
                       {"wrong", format_expr_text(substitution.wrong, 0)},
                       {"right", format_expr_text(substitution.right, 0)},
                       {"place", place}};
      // Both lines replace the same term i and keep the other side, so they differ in nothing but
      // the sign handling.
      finding.wrong_line = equation_with_term_replaced(terms, i, side_is_left, other, substitution.wrong);
      finding.right_line = equation_with_term_replaced(terms, i, side_is_left, other, substitution.right);
      finding.code = Slip::SubstitutionSign;
      findings.push_back(std::move(finding));
    }
  }
}

// "members-not-alike" for one operation (m = 1 add, m = −1 subtract).
void push_members_not_alike(std::string_view op, const BoundedRational& m, const LinearPair& first,
                            const LinearPair& second, std::string_view x, std::string_view y,
                            std::vector<LineSlipCandidate>& findings) {
  const std::array<BoundedRational, 2> p{first.a, first.b};
  const std::array<BoundedRational, 2> q{second.a, second.b};
  const auto a = add_scaled_coefficient(p, q, m, 0);
  const auto b = add_scaled_coefficient(p, q, m, 1);
  if (!a || !b) return;
  // Goes on when exactly one letter drops out. If both stay, nothing was eliminated; if both
  // vanish, no term is left to write.
  if (rational_is_zero(*a) == rational_is_zero(*b)) return;
  const Expr kept_term = rational_is_zero(*a) ? expr_from_monomial(*b, 1, y) : expr_from_monomial(*a, 1, x);
  // The second right-hand number gets the same factor as its letters, so subtracting turns 1 into
  // -1.
  const auto moved = rational_multiply(second.k, m);
  if (!moved) return;
  const auto total = rational_add(first.k, *moved);
  if (!total) return;
  const std::string sum_text =
      format_expr_text(flatten_sum_terms({expr_from_rational(first.k), expr_from_rational(*moved)}), 0);
  // Each pass keeps one number in place of the total. Adding x + y = 5 and x - y = 1 leaves 2x
  // with total 6, so the wrong lines are 2x = 5 and 2x = 1.
  for (const BoundedRational* kept : {&first.k, &*moved}) {
    // When the other number is 0, the kept one equals the total and the line would be right.
    if (*kept == *total) continue;
    LineSlipCandidate finding;
    finding.slots = {{"op", std::string(op)},
                     {"first", format_expr_text(kept_term, 0)},
                     {"kept", rational_text(*kept)},
                     {"sum", sum_text},
                     {"total", rational_text(*total)}};
    finding.wrong_line = make_equation(kept_term, expr_from_rational(*kept));
    finding.right_line = make_equation(kept_term, expr_from_rational(*total));
    finding.code = Slip::MembersNotAlike;
    findings.push_back(std::move(finding));
  }
}

}  // namespace

void detect_substitution_sign_slips(const ScalarRelation& source, const ScalarRelation& target, std::string_view x,
                                    std::string_view y, std::vector<LineSlipCandidate>& findings) {
  const auto zero_sum = system_relation_as_zero_sum(source, x, y);
  if (!zero_sum) return;
  const BoundedRational& c = zero_sum->c;
  const BoundedRational one = rational_one();
  const BoundedRational minus_one = rational_from_integer(-1);
  // Holds references into zero_sum and views of the letters, so it is usable only while those
  // live.
  struct Isolated {
    std::string_view letter;
    const BoundedRational& coefficient;
    std::string_view other;
    const BoundedRational& other_coefficient;
  };
  // Either letter may be the one solved for, and x - y = 1 allows both, with coefficients 1 and
  // -1.
  const std::array<Isolated, 2> tries{{{x, zero_sum->a, y, zero_sum->b}, {y, zero_sum->b, x, zero_sum->a}}};
  for (const Isolated& isolated : tries) {
    const bool plus = isolated.coefficient == one;
    if (!plus && isolated.coefficient != minus_one) continue;
    // The slip needs a value of two terms. With one term, negating the first negates the whole,
    // and wrong and right would mean the same.
    if (rational_is_zero(isolated.other_coefficient) || rational_is_zero(c)) continue;
    // K·L + N·M + C = 0 gives L = −C − N·M for K = 1 and C + N·M for K = −1.
    const Expr constant = expr_from_rational(plus ? rational_negate(c) : c);
    // For x + 2y - 5 = 0 solved for x, the constant is 5 and this term is -2y.
    const Expr other_term = expr_from_monomial(
        plus ? rational_negate(isolated.other_coefficient) : isolated.other_coefficient, 1, isolated.other);
    // The value can be written in either order, and the wrong form depends on which term leads.
    // Put into 3y - x = 1, the order 5 - 2y gives 3y - 5 - 2y = 1, while -2y + 5 gives 3y + 2y + 5
    // = 1.
    push_system_substitutions(target, isolated.letter, system_substitution_of(constant, other_term), findings);
    push_system_substitutions(target, isolated.letter, system_substitution_of(other_term, constant), findings);
  }
}

std::vector<LineSlipCandidate> detect_system_slips(std::span<const ScalarRelation> relations) {
  std::vector<LineSlipCandidate> findings;
  // The size is tested first, since the two index accesses after it need both relations to exist.
  if (relations.size() != 2 || relations[0].op != "eq" || relations[1].op != "eq") return findings;
  std::set<std::string> names;
  for (const ScalarRelation& relation : relations) {
    collect_expr_symbols(relation.left, names);
    collect_expr_symbols(relation.right, names);
  }
  // The two letters are counted over both equations together, so one equation may hold just one of
  // them.
  if (names.size() != 2) return findings;
  // The set is sorted, so x is simply the smaller id and y the larger, whatever the letters are
  // called.
  const std::string& x = *names.begin();
  const std::string& y = *std::next(names.begin());

  detect_substitution_sign_slips(relations[0], relations[1], x, y, findings);
  detect_substitution_sign_slips(relations[1], relations[0], x, y, findings);

  const auto first = read_linear_pair(x, y, item::Relation{relations[0].op, relations[0].left, relations[0].right});
  const auto second = read_linear_pair(x, y, item::Relation{relations[1].op, relations[1].left, relations[1].right});
  // Substitution findings made above are still returned when an equation does not read as a linear
  // pair.
  if (!first || !second) return findings;
  push_members_not_alike("add", rational_one(), *first, *second, x, y, findings);
  // Subtraction is tried as first minus second, not the other way round.
  push_members_not_alike("subtract", rational_from_integer(-1), *first, *second, x, y, findings);
  return findings;
}

}  // namespace kelvra::core
