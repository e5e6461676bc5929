/*
 * Takes one line of working and proposes wrong next lines, each paired with the right line it
 * should have been. The line is flattened first, then its kind (expression, joined relations,
 * equation or other relation) decides which detectors run. Slips found inside one side are lifted
 * to whole lines, while the other detectors build whole lines directly. All of them append through
 * push_line_slip to one shared vector, and the order of those calls matters: the final sort is
 * stable, and the per-slip limit keeps the earliest proposals. Sorting and trimming therefore come
 * last, once every detector has run.
 */
#include "core/slips/equation_line_checker.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/slips/absolute_value_slips.h"
#include "core/slips/book_equation_slips.h"
#include "core/slips/formula_line_slips.h"
#include "core/slips/formula_slips.h"
#include "core/slips/inequality_slips.h"
#include "core/slips/line_slips.h"
#include "core/slips/normal_forms.h"
#include "core/slips/parabola_slips.h"
#include "core/slips/periodic_line_check.h"
#include "core/slips/point_slips.h"
#include "core/slips/quadratic_side_slips.h"
#include "core/slips/scaling.h"
#include "core/slips/slip_walk.h"
#include "core/slips/straight_line_slips.h"
#include "core/slips/system_slips.h"
#include "core/slips/textbook_slips.h"
#include "core/slips/trig_slips.h"

namespace kelvra::core {
namespace {

// Moved terms: every term that crosses the equals sign is proposed once
// keeping its sign, all the others moved correctly.
void propose_moved_terms(const Expr& left, const Expr& right, std::string_view unknown, const ScalarItem& line,
                         std::vector<LineSlip>& slips) {
  if (unknown.empty()) return;
  const std::vector<Expr> left_terms = collect_sum_terms(left);
  const std::vector<Expr> right_terms = collect_sum_terms(right);
  // The first letter names the member (left or right), the second tells terms with the unknown (u)
  // from the rest (c). In 2x+3=7-x, lc holds 3 and ru holds -x, the two terms that must cross; 2x
  // and 7 stay where they are.
  const auto [lu, lc] = partition_terms_by_symbol(left_terms, unknown);
  const auto [ru, rc] = partition_terms_by_symbol(right_terms, unknown);
  if (lc.empty() && ru.empty()) return;  // nothing has to move
  if (lu.empty() && ru.empty()) return;  // no term of the unknown to gather
  // With nullopt no term keeps its sign, so this is the correct line. It is built once and shared
  // by all the proposals below, which differ from it in a single term.
  const ScalarItem right_line = gather_terms_equation(lu, ru, rc, lc, std::nullopt);
  const std::string right_text = format_scalar_item_text(right_line);
  const auto propose = [&](const Expr& moved, KeptTerm kept) {
    const std::string term = expr_text(moved);
    push_line_slip(line, slips, Slip::MovedKeepsSign, gather_terms_equation(lu, ru, rc, lc, kept), right_line,
                   right_text, {{"term", term}, {"place", term}}, std::nullopt);
  };
  // The flag in KeptTerm says which list the index refers to: true for lc, false for ru. For
  // 2x+3=7-x this gives two proposals, first the one where 3 crosses unchanged, then the one where
  // -x does.
  for (std::size_t i = 0; i < lc.size(); ++i) propose(lc[i], KeptTerm{true, i});
  for (std::size_t i = 0; i < ru.size(); ++i) propose(ru[i], KeptTerm{false, i});
}

// One member multiplied by the common denominator, the other left as it
// stood.
void propose_one_member_multiplied(const Expr& left, const Expr& right, std::string_view unknown,
                                   const ScalarItem& line, std::vector<LineSlip>& slips) {
  std::vector<BoundedRational> divisors;
  collect_constant_divisors(left, divisors);
  collect_constant_divisors(right, divisors);
  if (divisors.empty()) return;
  // No multiplier, or a multiplier of 1, ends the step: scaling by 1 would make the wrong line
  // equal to the right one. For x/2+1=x/3 the divisors 2 and 3 give 6.
  const std::optional<BoundedRational> multiplier = lcm_of_denominators(divisors);
  if (!multiplier || rational_is_one(*multiplier)) return;
  Expr scaled_left = scale_sum_terms(left, *multiplier, unknown);
  Expr scaled_right = scale_sum_terms(right, *multiplier, unknown);
  const ScalarItem right_line = make_equation(scaled_left, scaled_right);
  const std::string right_text = format_scalar_item_text(right_line);
  const std::string k = rational_text(*multiplier);
  // With multiplier 6, x/2+1=x/3 gives 3x+6=x/3 here and x/2+1=2x below, both against 3x+6=2x. The
  // scaled members are moved away in these two calls, so right_line has to be built before them.
  // The "place" slot shows the member that was left unscaled.
  push_line_slip(line, slips, Slip::OneMember, make_equation(std::move(scaled_left), right), right_line, right_text,
                 {{"k", k}, {"member", "1"}, {"op", "multiply"}, {"place", expr_text(right)}}, std::nullopt);
  push_line_slip(line, slips, Slip::OneMember, make_equation(left, std::move(scaled_right)), right_line, right_text,
                 {{"k", k}, {"member", "2"}, {"op", "multiply"}, {"place", expr_text(left)}}, std::nullopt);
}

// One member divided by the coefficient of the unknown, the other left as
// it stood: a·xⁿ = c written as xⁿ = c.
void propose_one_member_divided(const Expr& left, const Expr& right, std::string_view unknown, const ScalarItem& line,
                                std::vector<LineSlip>& slips) {
  // Holds references only, so it is cheap to copy in the loop but must not outlive left and right.
  // Trying both orientations lets 6=2x be handled like 2x=6, with the members written back on
  // their own sides.
  struct Member {
    const Expr& side;   // the member holding the unknown
    const Expr& other;  // the member left as it stood
    bool on_left;
  };
  for (const Member member : {Member{left, right, true}, Member{right, left, false}}) {
    const std::optional<LetterMonomial> monomial = expr_as_monomial(member.side, unknown);
    if (!monomial) continue;
    const std::optional<BoundedRational> value = evaluate_constant_expr(member.other);
    if (!value) continue;
    const BoundedRational& coefficient = monomial->coefficient;
    // A power of 0 leaves no unknown to isolate, and a zero coefficient cannot be divided by.
    // Coefficients 1 and -1 are both skipped, so -x=5 proposes nothing here. A member that is
    // still a sum, such as 2x+3x, is skipped even when it reads as one monomial.
    if (monomial->power <= 0 || coefficient == rational_zero() || rational_is_one(rational_abs(coefficient)) ||
        member.side.is<expr::Add>()) {
      continue;
    }
    // For 3x²=12 the quotient is 4, so the wrong line is x²=12 and the right one x²=4. The power
    // stays as it is; no root is taken in this step.
    const auto quotient = rational_divide(*value, coefficient);
    if (!quotient) continue;
    const Expr power = expr_from_monomial(rational_one(), monomial->power, unknown);
    ScalarItem wrong_line = member.on_left ? make_equation(power, member.other) : make_equation(member.other, power);
    ScalarItem right_line = member.on_left ? make_equation(power, expr_from_rational(*quotient))
                                           : make_equation(expr_from_rational(*quotient), power);
    push_line_slip(line, slips, Slip::OneMember, std::move(wrong_line), std::move(right_line), std::nullopt,
                   {{"k", rational_text(coefficient)},
                    {"member", member.on_left ? "1" : "2"},
                    {"op", "divide"},
                    {"place", expr_text(member.other)}},
                   std::nullopt);
  }
}

// a/b = c/d multiplied straight across (a·c = b·d) instead of crosswise.
void propose_proportion_in_line(const Expr& left, const Expr& right, std::string_view unknown, const ScalarItem& line,
                                std::vector<LineSlip>& slips) {
  // Each member must be a single quotient at its top level. A sum such as x/2+1 on either side
  // yields no proposal.
  const auto* first = left.as<expr::Divide>();
  const auto* second = right.as<expr::Divide>();
  if (first == nullptr || second == nullptr) return;
  const Expr& a = *first->numerator;
  const Expr& b = *first->denominator;
  const Expr& c = *second->numerator;
  const Expr& d = *second->denominator;
  const std::string place = format_scalar_item_text(line);
  // For x/2=3/4 the wrong line pairs x·3 with 2·4, and the right one pairs x·4 with 2·3.
  push_line_slip(
      line, slips, Slip::ProportionInLine,
      make_equation(multiply_exprs_folding_constants(a, c, unknown), multiply_exprs_folding_constants(b, d, unknown)),
      make_equation(multiply_exprs_folding_constants(a, d, unknown), multiply_exprs_folding_constants(b, c, unknown)),
      std::nullopt,
      {{"a", expr_text(a)}, {"b", expr_text(b)}, {"c", expr_text(c)}, {"d", expr_text(d)}, {"place", place}},
      std::nullopt);
}

// Accepts the bare unknown raised to exactly 2. A coefficient or a longer base, as in 4x² or
// (x+1)², does not match.
bool is_square_of_unknown(const Expr& side, std::string_view unknown) {
  const auto* power = side.as<expr::IntegerPower>();
  if (power == nullptr || power->exponent != 2) return false;
  const auto* base = power->base->as<expr::Symbol>();
  return base != nullptr && base->id == unknown;
}

// x² = c answered with one square root only.
void propose_root_lost(const Expr& left, const Expr& right, std::string_view unknown, const ScalarItem& line,
                       std::vector<LineSlip>& slips) {
  const Expr* constant_side = is_square_of_unknown(left, unknown)    ? &right
                              : is_square_of_unknown(right, unknown) ? &left
                                                                     : nullptr;
  if (constant_side == nullptr) return;
  const std::optional<BoundedRational> value = evaluate_constant_expr(*constant_side);
  // A negative value has no real root, and zero has a single root, so in neither case can one of
  // two roots be lost.
  if (!value || rational_is_negative(*value) || *value == rational_zero()) return;
  // Only a value with a rational root goes on: 9/4 gives 3/2, while 5 ends the step.
  const std::optional<BoundedRational> root = rational_exact_sqrt(*value);
  if (!root) return;
  const BoundedRational negative_root = rational_negate(*root);
  const Expr x = make_symbol(std::string(unknown));
  // One equation has to carry both roots, so the right line is stored as a product equal to zero.
  // For x²=9 that is (x-3)(x+3)=0, while right_text gives the readable form x=3 ∨ x=-3.
  const ScalarItem right_line =
      make_equation(flatten_product_factors({flatten_sum_terms({x, expr_from_rational(negative_root)}),
                                             flatten_sum_terms({x, expr_from_rational(*root)})}),
                    make_integer(0));
  const std::string name(symbol_display_name(unknown));
  const std::string root_text = rational_text(*root);
  const std::string negative_root_text = rational_text(negative_root);
  const std::string right_text = name + "=" + root_text + " \u2228 " + name + "=" + negative_root_text;
  const std::string equation = format_scalar_item_text(line);
  const auto propose = [&](const BoundedRational& kept, const std::string& kept_text, const std::string& lost_text) {
    push_line_slip(line, slips, Slip::RootLost, make_equation(x, expr_from_rational(kept)), right_line, right_text,
                   {{"equation", equation}, {"kept", kept_text}, {"lost", lost_text}, {"place", equation}},
                   std::nullopt);
  };
  // Either root may be the one kept, so both answers are proposed, the positive one first.
  propose(*root, root_text, negative_root_text);
  propose(negative_root, negative_root_text, root_text);
}

// Which detectors run for each kind of line, and in what order their
// proposals enter the result.
// Every candidate of the walk over one side, then of the quadratic side
// detectors, lifted to a line: the candidate's expressions take the side's
// place (`make_line` builds the line around them).
template <typename MakeLine>
void propose_side_slips(const ScalarItem& line, const Expr& side, bool factoring_allowed, std::string_view unknown,
                        const Notation& notation, const MakeLine& make_line, std::vector<LineSlip>& slips) {
  // Candidates of the walk go in before those of the quadratic detectors, and that order survives
  // the later sort among equal codes.
  std::vector<SlipCandidate> candidates;
  collect_slip_candidates(side, unknown, notation, candidates);
  for (SlipCandidate& candidate : detect_quadratic_side_slips(side, factoring_allowed, unknown)) {
    candidates.push_back(std::move(candidate));
  }
  for (SlipCandidate& candidate : candidates) {
    // make_line runs twice for each candidate, so it must not move from what it captures; only the
    // side passed in may be consumed. The candidate's parts travel with the slip, so that the
    // changed pair can still be told from the whole side.
    ScalarItem wrong_line = make_line(std::move(candidate.wrong));
    ScalarItem right_line = make_line(std::move(candidate.right));
    push_line_slip(line, slips, candidate.code, std::move(wrong_line), std::move(right_line), std::nullopt,
                   std::move(candidate.slots), std::move(candidate.parts));
  }
}

// Every finding of a whole-line detector, in its own order.
void push_line_findings(const ScalarItem& line, std::vector<LineSlipCandidate> findings,
                        std::vector<LineSlip>& slips) {
  for (LineSlipCandidate& finding : findings) {
    push_line_slip(line, slips, finding.code, std::move(finding.wrong_line), std::move(finding.right_line),
                   std::move(finding.right_text), std::move(finding.slots), std::nullopt);
  }
}

// The periodic check runs under a budget of its own, so that running out
// of it costs only its own proposals.
void propose_periodic_slips(const ScalarItem& line, std::string_view unknown, const BudgetClock& clock,
                            std::vector<LineSlip>& slips) {
  ComputationBudget budget = start_computation_budget(clock);
  push_line_findings(line, check_periodic_line(line, unknown, budget), slips);
}

// The whole-line detectors of an equation, detector by detector.
void propose_equation_detector_slips(const ScalarItem& line, const Expr& left, const Expr& right,
                                     std::string_view unknown, std::vector<LineSlip>& slips) {
  // The order of these calls decides which proposals of the same slip come first, and so which
  // ones survive the per-slip limit.
  push_line_findings(line, detect_book_equation_slips(line, left, right, unknown), slips);
  push_line_findings(line, detect_quadratic_formula_slips(left, right, unknown), slips);
  push_line_findings(line, detect_excluded_value_slips(left, right, unknown), slips);
  push_line_findings(line, detect_absolute_value_slips("eq", left, right, unknown), slips);
  push_line_findings(line, detect_line_equation_slips(left, right), slips);
  push_line_findings(line, detect_slope_formula_slips(left, right), slips);
  push_line_findings(line, detect_vertex_formula_slips(left, right), slips);
  push_line_findings(line, detect_parabola_slips(left, right), slips);
  push_line_findings(line, detect_trig_equation_slips(left, right), slips);
}

// Handles exactly one kind of line per call: each branch returns before the next is tried. A kind
// that matches no branch leaves slips untouched.
void run_detector_schedule(const ScalarItem& line, std::string_view unknown, const Notation& notation,
                           const BudgetClock& clock, std::vector<LineSlip>& slips) {
  if (const auto* expression = std::get_if<item::Expression>(&line)) {
    // A lone expression has no other member to compare with zero, so factoring is allowed
    // unconditionally.
    propose_side_slips(
        line, expression->value, true, unknown, notation,
        [](Expr side) { return ScalarItem(item::Expression{std::move(side)}); }, slips);
    return;
  }
  if (const auto* joined = std::get_if<item::Joined>(&line)) {
    // Relations joined by "and" are checked as a system or as points, those joined by "or" as
    // periodic solutions. Another joiner gives nothing, and the sides of joined relations are not
    // walked one by one.
    if (joined->joiner == "and") {
      push_line_findings(line, detect_system_slips(joined->relations), slips);
      push_line_findings(line, detect_point_slips(joined->relations), slips);
      push_line_findings(line, detect_system_solution_slips(joined->relations), slips);
    } else if (joined->joiner == "or") {
      propose_periodic_slips(line, unknown, clock, slips);
    }
    return;
  }
  const auto* relation = std::get_if<item::Relation>(&line);
  if (relation == nullptr) return;
  // An inequality gets whole-line detectors only. Its members are not walked, and the equation
  // steps further down do not apply to it.
  if (relation->op != "eq") {
    push_line_findings(line, detect_inequality_sign_slips(relation->op, relation->left, relation->right, unknown),
                       slips);
    push_line_findings(
        line, detect_quadratic_inequality_slips(relation->op, relation->left, relation->right, unknown), slips);
    push_line_findings(line, detect_absolute_value_slips(relation->op, relation->left, relation->right, unknown),
                       slips);
    return;
  }
  // A member is factorised only beside a member that is exactly zero.
  propose_side_slips(
      line, relation->left, expr_is_zero_value(relation->right), unknown, notation,
      [&](Expr side) { return equation_with_side(kLeftMember, relation->right, std::move(side)); }, slips);
  // For x²-5x+6=0 the left member is walked with factoring allowed, because the right one is zero;
  // the right member is then walked here without it.
  propose_side_slips(
      line, relation->right, expr_is_zero_value(relation->left), unknown, notation,
      [&](Expr side) { return equation_with_side(kRightMember, relation->left, std::move(side)); }, slips);
  propose_equation_line_steps(line, relation->left, relation->right, unknown, slips);
  propose_equation_detector_slips(line, relation->left, relation->right, unknown, slips);
  propose_periodic_slips(line, unknown, clock, slips);
}

}  // namespace

// Appends raw proposals: it neither flattens its input nor sorts or limits the result, which is
// left to the caller. `left` and `right` should be the members of `line`, since the slips are
// built from all three.
void propose_equation_line_steps(const ScalarItem& line, const Expr& left, const Expr& right, std::string_view unknown,
                                 std::vector<LineSlip>& slips) {
  propose_moved_terms(left, right, unknown, line, slips);
  propose_one_member_multiplied(left, right, unknown, line, slips);
  propose_one_member_divided(left, right, unknown, line, slips);
  propose_proportion_in_line(left, right, unknown, line, slips);
  propose_root_lost(left, right, unknown, line, slips);
}

// Orders the proposals by slip code, then trims them in place to at most kLineSlipLimit. Codes
// from kFirstLimitedSlip on are also held to kLineSlipsPerCode proposals each; earlier codes are
// bound by the total alone. The input may come in any order.
void shape_line_slips(std::vector<LineSlip>& slips) {
  // Sorting puts equal codes side by side, which the run count below relies on. It must be stable,
  // so that within one code the detectors' order decides which proposals are kept.
  std::stable_sort(slips.begin(), slips.end(), [](const LineSlip& a, const LineSlip& b) { return a.code < b.code; });
  // One pass keeping the survivors in place: `run` counts the proposals of
  // the current slip seen so far.
  std::size_t kept = 0;
  std::size_t run = 0;
  std::optional<Slip> run_code;
  for (std::size_t i = 0; i < slips.size() && kept < kLineSlipLimit; ++i) {
    // An empty run_code equals no code, so the first proposal starts a run at 1. Dropped proposals
    // still count: with a limit of 2, a limited code seen four times has runs 1 to 4 and loses the
    // last two.
    run = slips[i].code == run_code ? run + 1 : 1;
    run_code = slips[i].code;
    if (slips[i].code >= kFirstLimitedSlip && run > kLineSlipsPerCode) continue;
    // Until something has been dropped, kept equals i, and the check avoids moving an element onto
    // itself, which could empty it.
    if (kept != i) slips[kept] = std::move(slips[i]);
    ++kept;
  }
  // Removes both the moved-from leftovers and whatever the loop never reached after the total
  // limit was met.
  slips.erase(slips.begin() + static_cast<std::ptrdiff_t>(kept), slips.end());
}

std::vector<LineSlip> check_equation_line(const ScalarItem& previous, std::string_view unknown,
                                          const Notation& notation, const BudgetClock& clock) {
  // The detectors match on the shape of the tree, so they all work on this flattened copy and not
  // on `previous`. The copy must live until the schedule ends, because the members are passed on
  // as references into it.
  const ScalarItem line = flatten_scalar_item(previous);
  std::vector<LineSlip> slips;
  run_detector_schedule(line, unknown, notation, clock, slips);
  shape_line_slips(slips);
  return slips;
}

}  // namespace kelvra::core
