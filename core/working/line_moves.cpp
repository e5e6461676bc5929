/*
 * Rewrites a line of working by one chosen move, with apply_line_move picking the helper from the
 * kind. Helpers read the given line and build a new one, so a move that fails halfway leaves the
 * caller's line as it was. The four moves that carry terms across share one helper, which first
 * splits each side into x-terms and constants. The bracket moves rest on expand_term_brackets and
 * multiply_two_brackets, which work on terms alone and know nothing of the line's other side.
 */
#include "core/working/line_moves.h"

#include <algorithm>
#include <span>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/polynomial.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"

namespace kelvra::core {
namespace {

// One side of a line, sorted into terms that mention x and terms that do not; the moves across
// rebuild sides from these lists.
struct LineMovesSides {
  std::vector<Expr> x_terms;
  std::vector<Expr> constants;
};

LineMovesSides line_moves_split(const std::vector<Expr>& side) {
  auto [x_terms, constants] = partition_terms_by_symbol(side, kWorkingUnknownId);
  return {std::move(x_terms), std::move(constants)};
}

std::vector<Expr> line_moves_negated(const std::vector<Expr>& terms) {
  std::vector<Expr> negated;
  negated.reserve(terms.size());
  for (const Expr& term : terms) negated.push_back(negate_term(term));
  return negated;
}

// Takes pointers so that the lists are not copied into the initializer list; they need to live
// only until the call returns. Terms follow the order of the arguments, which decides how the new
// line reads.
std::vector<Expr> line_moves_join(std::initializer_list<const std::vector<Expr>*> lists) {
  std::vector<Expr> joined;
  for (const std::vector<Expr>* list : lists) joined.insert(joined.end(), list->begin(), list->end());
  return joined;
}

// Both sides share one multiple, or the line would no longer say the same thing. In x/2+x/3=5 the
// divisors 2 and 3 give the multiple 6, and the line becomes 3x+2x=30.
std::optional<WorkingLine> line_moves_clear_divisors(const WorkingLine& line) {
  std::vector<BoundedRational> divisors;
  for (const Expr& term : line.left) collect_constant_divisors(term, divisors);
  for (const Expr& term : line.right) collect_constant_divisors(term, divisors);
  const std::optional<BoundedRational> multiple = lcm_of_denominators(divisors);
  // A multiple of 1 would leave the line as it is, so the move does not fit.
  if (!multiple || rational_is_one(*multiple)) return std::nullopt;
  WorkingLine scaled;
  for (const auto& [from, to] : {std::pair{&line.left, &scaled.left}, std::pair{&line.right, &scaled.right}}) {
    for (const Expr& term : *from) {
      std::optional<Expr> term_scaled = scale_term(term, *multiple);
      // One term that cannot be scaled gives up the whole line, because a line with only some
      // terms multiplied would be a different equation.
      if (!term_scaled) return std::nullopt;
      to->push_back(std::move(*term_scaled));
    }
  }
  return scaled;
}

std::optional<WorkingLine> line_moves_multiply_brackets(const WorkingLine& line) {
  bool changed = false;
  // The flag is shared by both calls, so one product multiplied out on either side is enough for
  // the move to count. Terms that do not fit are copied unchanged.
  const auto multiply_side = [&](const std::vector<Expr>& side) {
    std::vector<Expr> result;
    for (const Expr& term : side) {
      std::optional<Expr> multiplied = multiply_two_brackets(term);
      changed = changed || multiplied.has_value();
      result.push_back(multiplied ? std::move(*multiplied) : term);
    }
    return result;
  };
  WorkingLine result{multiply_side(line.left), multiply_side(line.right)};
  if (!changed) return std::nullopt;
  return result;
}

std::optional<WorkingLine> line_moves_expand_brackets(const WorkingLine& line) {
  auto left = expand_term_brackets(line.left);
  if (!left) return std::nullopt;
  auto right = expand_term_brackets(line.right);
  // Both sides must be expandable, but only one needs to have changed: 2(x+3)=10 fits although its
  // right side has no bracket, and x+3=10 does not.
  if (!right || !(left->second || right->second)) return std::nullopt;
  return WorkingLine{std::move(left->first), std::move(right->first)};
}

// Takes the first left term of power 2 or more that has an equal on the right, and removes that
// one pair. So x^2+2x=x^2+4 becomes 2x=4, while 2x=2x is refused because its power is 1.
std::optional<WorkingLine> line_moves_cancel_power_term(const WorkingLine& line) {
  for (std::size_t i = 0; i < line.left.size(); ++i) {
    const Expr& term = line.left[i];
    if (!expr_mentions_symbol(term, kWorkingUnknownId)) continue;
    const std::optional<LetterMonomial> monomial = expr_as_monomial(term, kWorkingUnknownId);
    if (!monomial || monomial->power < 2) continue;
    // Both terms are compared after their signs are normalized, so two ways of writing the same
    // sign need not block a match.
    const Expr normal = normalize_expr_signs(term);
    for (std::size_t j = 0; j < line.right.size(); ++j) {
      if (normalize_expr_signs(line.right[j]) != normal) continue;
      WorkingLine result = line;
      result.left.erase(result.left.begin() + static_cast<std::ptrdiff_t>(i));
      result.right.erase(result.right.begin() + static_cast<std::ptrdiff_t>(j));
      // Removing the only term would leave a side empty, hence the zero: x^2=x^2 becomes 0=0.
      return WorkingLine{terms_or_zero(std::move(result.left)), terms_or_zero(std::move(result.right))};
    }
  }
  return std::nullopt;
}

std::optional<WorkingLine> line_moves_collect(const WorkingLine& line) {
  std::optional<std::vector<Expr>> left = collect_like_terms_in_x(line.left);
  if (!left) return std::nullopt;
  std::optional<std::vector<Expr>> right = collect_like_terms_in_x(line.right);
  if (!right) return std::nullopt;
  WorkingLine result{std::move(*left), std::move(*right)};
  // Collecting can succeed without altering anything, so the written text decides whether there
  // was a move: 2x=5 gives none.
  if (format_terms_equation_text(result) == format_terms_equation_text(line)) return std::nullopt;
  return result;
}

WorkingLine line_moves_negate_all(const WorkingLine& line) {
  return {line_moves_negated(line.left), line_moves_negated(line.right)};
}

// a·x of degree 1 on one side, a constant on the other.
std::optional<std::pair<BoundedRational, BoundedRational>> line_moves_coefficient_and_value(
    const std::vector<Expr>& x_side, const std::vector<Expr>& value_side) {
  if (x_side.size() != 1) return std::nullopt;
  const std::optional<LetterMonomial> monomial = expr_as_monomial(x_side.front(), kWorkingUnknownId);
  // Only a plain multiple of x can be divided away; a constant has power 0 and is refused here
  // too.
  if (!monomial || monomial->power != 1) return std::nullopt;
  std::optional<BoundedRational> value = side_constant_value(value_side);
  if (!value) return std::nullopt;
  return std::pair{monomial->coefficient, std::move(*value)};
}

std::optional<WorkingLine> line_moves_divide_by_coefficient(const WorkingLine& line) {
  auto pair = line_moves_coefficient_and_value(line.left, line.right);
  // The second try covers a line with x on the right. The result still has x on the left, so 12=3x
  // becomes x=4.
  if (!pair) pair = line_moves_coefficient_and_value(line.right, line.left);
  if (!pair) return std::nullopt;
  const auto& [a, b] = *pair;
  // A zero coefficient has no quotient, and a coefficient of 1 leaves nothing to divide, so both
  // are refused before the division.
  if (rational_is_zero(a) || rational_is_one(a)) return std::nullopt;
  MathOutcome<BoundedRational> solution = rational_divide(b, a);
  if (!solution) return std::nullopt;
  return WorkingLine{{make_symbol(std::string(kWorkingUnknownId))}, {expr_from_rational(*solution)}};
}

std::optional<WorkingLine> line_moves_across(std::uint8_t kind, std::uint8_t argument, const WorkingLine& line) {
  const LineMovesSides l = line_moves_split(line.left);
  const LineMovesSides r = line_moves_split(line.right);
  if (kind == kMoveXTermsLeft) {
    if (l.x_terms.empty() || r.x_terms.empty()) return std::nullopt;
    const std::vector<Expr> minus_xr = line_moves_negated(r.x_terms);
    switch (argument) {
      // Only the x-terms move, still uncollected, and they land ahead of the left side's
      // constants: 2x+3=x+7 becomes 2x-x+3=7.
      case 0:
        return WorkingLine{line_moves_join({&l.x_terms, &minus_xr, &l.constants}), terms_or_zero(r.constants)};
      // The same step with the x-terms already collected, giving x+3=7 for that line.
      case 1: {
        std::optional<std::vector<Expr>> collected = collect_like_terms_in_x(line_moves_join({&l.x_terms, &minus_xr}));
        if (!collected) return std::nullopt;
        return WorkingLine{line_moves_join({&*collected, &l.constants}), terms_or_zero(r.constants)};
      }
      // The amount is written on both sides and nothing is cancelled, so the sides keep their own
      // order: 2x+3-x=x+7-x.
      case 2:
        return WorkingLine{line_moves_join({&line.left, &minus_xr}), line_moves_join({&line.right, &minus_xr})};
      default:
        return std::nullopt;
    }
  }
  if (kind == kMoveConstantsRight) {
    // The left side must also hold an x-term, since that is what remains there once its constants
    // have gone.
    if (l.constants.empty() || l.x_terms.empty()) return std::nullopt;
    const std::vector<Expr> minus_cl = line_moves_negated(l.constants);
    switch (argument) {
      case 0:
        return WorkingLine{l.x_terms, drop_zero_terms(line_moves_join({&line.right, &minus_cl}))};
      // Only constants are collected; x-terms on the right stay as written in front of them, so
      // 2x+3=x+7 becomes 2x=x+4.
      case 1: {
        std::optional<std::vector<Expr>> collected =
            collect_like_terms_in_x(line_moves_join({&r.constants, &minus_cl}));
        if (!collected) return std::nullopt;
        return WorkingLine{l.x_terms, line_moves_join({&r.x_terms, &*collected})};
      }
      case 2:
        return WorkingLine{line_moves_join({&line.left, &minus_cl}), line_moves_join({&line.right, &minus_cl})};
      default:
        return std::nullopt;
    }
  }
  if (kind == kMoveTranspose) {
    // One kind of misplaced term is enough. 5=2x has an x-term to move and gives -2x=-5, while
    // 2x=5 is already sorted and gives none.
    if (r.x_terms.empty() && l.constants.empty()) return std::nullopt;
    const std::vector<Expr> minus_xr = line_moves_negated(r.x_terms);
    const std::vector<Expr> minus_cl = line_moves_negated(l.constants);
    return WorkingLine{terms_or_zero(line_moves_join({&l.x_terms, &minus_xr})),
                       terms_or_zero(drop_zero_terms(line_moves_join({&r.constants, &minus_cl})))};
  }
  // The other way: constants to the left, x-terms to the right.
  if (l.x_terms.empty() && r.constants.empty()) return std::nullopt;
  // Only kMoveTransposeOtherWay gets this far, as the branches above return for the other three
  // kinds sent here. Moved constants come before those already on the left: 2x+3=x+7 becomes
  // -7+3=x-2x.
  const std::vector<Expr> minus_cr = line_moves_negated(r.constants);
  const std::vector<Expr> minus_xl = line_moves_negated(l.x_terms);
  return WorkingLine{terms_or_zero(line_moves_join({&minus_cr, &l.constants})),
                     terms_or_zero(line_moves_join({&r.x_terms, &minus_xl}))};
}

}  // namespace

std::optional<WorkingLine> apply_line_move(std::uint8_t kind, std::uint8_t argument, const WorkingLine& line) {
  switch (kind) {
    case kMoveClearDivisors:
      return line_moves_clear_divisors(line);
    case kMoveMultiplyBrackets:
      return line_moves_multiply_brackets(line);
    case kMoveExpandBrackets:
      return line_moves_expand_brackets(line);
    case kMoveCancelPowerTerm:
      return line_moves_cancel_power_term(line);
    case kMoveXTermsLeft:
    case kMoveConstantsRight:
    case kMoveTranspose:
    case kMoveTransposeOtherWay:
      return line_moves_across(kind, argument, line);
    case kMoveSwapAndNegate:
      return WorkingLine{line_moves_negated(line.right), line_moves_negated(line.left)};
    case kMoveCollectLikeTerms:
      return line_moves_collect(line);
    case kMoveCollectAndNegate: {
      std::optional<WorkingLine> collected = line_moves_collect(line);
      // Negation applies only to a line that collecting has changed, so 2x=5 gives none here
      // although kMoveNegateAll would accept it.
      if (!collected) return std::nullopt;
      return line_moves_negate_all(*collected);
    }
    case kMoveNegateAll:
      return line_moves_negate_all(line);
    case kMoveDivideByCoefficient:
      return line_moves_divide_by_coefficient(line);
    case kMoveSwapSides:
      return WorkingLine{line.right, line.left};
    default:
      return std::nullopt;
  }
}

std::optional<std::pair<std::vector<Expr>, bool>> expand_term_brackets(const std::vector<Expr>& terms) {
  std::vector<Expr> expanded;
  bool changed = false;
  for (const Expr& term : terms) {
    if (!term_has_bracket(term)) {
      expanded.push_back(term);
      continue;
    }
    std::optional<std::vector<Expr>> written = expand_bracket_term(term);
    // A bracket left after one expansion refuses the whole list, so a result that is returned
    // holds no bracketed term.
    if (!written || std::any_of(written->begin(), written->end(), term_has_bracket)) return std::nullopt;
    expanded.insert(expanded.end(), written->begin(), written->end());
    changed = true;
  }
  return std::pair{std::move(expanded), changed};
}

std::vector<Expr> drop_zero_terms(std::vector<Expr> terms) {
  if (terms.size() < 2) return terms;
  // Terms are judged by value, so a negated 0 goes as well; a term without a constant value stays.
  // Two zeros both go, which can leave the list empty.
  std::erase_if(terms, [](const Expr& term) {
    const std::optional<BoundedRational> value = evaluate_constant_expr(term);
    return value && rational_is_zero(*value);
  });
  return terms;
}

std::optional<Expr> multiply_two_brackets(const Expr& term) {
  const auto* negation = term.as<expr::Negate>();
  // A leading minus is set aside here and put back around the finished result, so -(x+1)(x-1)
  // becomes -(x^2-1).
  const Expr& inside = negation == nullptr ? term : *negation->value;
  const auto* product = inside.as<expr::Multiply>();
  if (product == nullptr) return std::nullopt;
  std::vector<const Expr*> brackets;
  std::vector<Expr> others;
  for (const Expr& factor : product->factors) {
    if (factor.as<expr::Add>() != nullptr) {
      brackets.push_back(&factor);
    } else if (expr_mentions_symbol(factor, kWorkingUnknownId)) {
      // A factor in x outside the brackets cannot be kept as a constant multiplier, so the term is
      // refused.
      return std::nullopt;
    } else {
      others.push_back(factor);
    }
  }
  // The count is taken after all factors are seen, so a product of three brackets is refused and
  // not multiplied in part.
  if (brackets.size() != 2) return std::nullopt;
  const std::optional<Polynomial> first = evaluate_expr_value(*brackets[0]);
  if (!first) return std::nullopt;
  const std::optional<Polynomial> second = evaluate_expr_value(*brackets[1]);
  if (!second) return std::nullopt;
  // Each call starts its own budget for the multiplication; if the multiplication fails, the term
  // counts as one that does not fit.
  ComputationBudget budget = start_computation_budget();
  MathOutcome<Polynomial> multiplied = polynomial_multiply(*first, *second, budget);
  if (!multiplied) return std::nullopt;
  Expr written = polynomial_to_x_expr(*multiplied);
  if (!others.empty()) {
    // The polynomial goes in front of the constants: 3(x+1)(x+2) is written (x^2+3x+2)·3.
    others.insert(others.begin(), std::move(written));
    written = flatten_product_factors(std::move(others));
  }
  if (negation != nullptr) return negate_expr(std::move(written));
  return written;
}

}  // namespace kelvra::core
