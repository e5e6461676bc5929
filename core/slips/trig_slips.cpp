/*
 * Finds slips on single nodes and on whole equations, and keeps no state between calls. For a
 * node, a quotient over a trigonometric call becomes a product, while a call itself is tried with
 * the other function and then with the value of the other angle. For an equation, the ratio check
 * runs once for each side as the trigonometric one, and the change of 90 to 180 follows. The
 * helpers append to the caller's vector and return early when their shape does not fit, so the
 * order of the calls is the order of the results.
 */
#include "core/slips/trig_slips.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/exact_values.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/latex.h"
#include "core/rational.h"
#include "core/rewrite.h"
#include "core/slips/line_slips.h"

namespace kelvra::core {

namespace {

// The special value of the function at a whole angle, when the table has one
// (the undefined tangent of 90° is no value).
std::optional<Expr> special_value(std::string_view function, std::int64_t degrees) {
  TrigExactValue value = trig_exact_value(function, rational_from_integer(degrees));
  // Any alternative of the variant other than an expression ends as an empty optional.
  if (auto* expression = std::get_if<Expr>(&value)) return std::move(*expression);
  return std::nullopt;
}

void push_trig_swapped(const Expr& node, const expr::Trig& call, std::vector<SlipCandidate>& out) {
  std::string_view other;
  if (call.function == "sen") other = "cos";
  if (call.function == "cos") other = "sen";
  // Functions other than sen and cos have no partner here and leave the name empty.
  if (other.empty()) return;
  const std::optional<BoundedRational> degrees = expr_rational_value(*call.angle);
  // An angle with a rational value is shown with a degree sign, as in 30°; any other angle appears
  // as its plain text.
  const std::vector<SlipSlot> slots{
      {"function", call.function},
      {"other", std::string(other)},
      {"angle", degrees ? rational_text(*degrees) + "\u00B0" : expr_text(*call.angle)}};
  out.push_back(make_slip_candidate(Slip::TrigSwapped, expr::Trig{std::string(other), *call.angle}, node,
                                    /*with_parts=*/true, slots, node));
}

// For sen 30° the right value is 1/2 and the wrong one is that of sen 60°, √3/2. Angles other than
// 30 and 60 match no row and give nothing.
void push_value_swapped(const Expr& node, const expr::Trig& call, std::vector<SlipCandidate>& out) {
  const std::optional<BoundedRational> degrees = expr_rational_value(*call.angle);
  if (!degrees) return;
  constexpr std::array<std::pair<std::int64_t, std::int64_t>, 2> kSwappedAngles{{{30, 60}, {60, 30}}};
  for (const auto& [angle, swapped] : kSwappedAngles) {
    if (*degrees != rational_from_integer(angle)) continue;
    std::optional<Expr> right = special_value(call.function, angle);
    std::optional<Expr> wrong = special_value(call.function, swapped);
    if (!right || !wrong) continue;
    // The slots read both values, so they must be filled before the candidate takes the values by
    // move.
    const std::vector<SlipSlot> slots{{"function", expr_text(node)},
                                      {"value", expr_text(*right)},
                                      {"wrong", expr_text(*wrong)},
                                      {"other", call.function + " " + std::to_string(swapped) + "\u00B0"}};
    out.push_back(make_slip_candidate(Slip::TrigValueSwapped, std::move(*wrong), std::move(*right),
                                      /*with_parts=*/true, slots, node));
  }
}

// "ratio-inverted" with the trigonometric call on member `trig_member` and
// the number on the other, when that number is a fraction above zero (a whole
// number has no upside-down a student would write).
void push_ratio_inverted(const ScalarItem& line, std::size_t trig_member, const Expr& trig_side,
                         const Expr& number_side, std::vector<LineSlipCandidate>& out) {
  if (!trig_side.is<expr::Trig>()) return;
  const std::optional<BoundedRational> ratio = evaluate_constant_expr(number_side);
  // Ruling out zero here also keeps the division below from dividing by zero. Only the given ratio
  // must not be whole: 1/2 passes, although its inverse 2 is whole.
  if (!ratio || rational_sign(*ratio) <= 0 || is_integer_rational(*ratio)) return;
  const MathOutcome<BoundedRational> inverted = rational_divide(rational_one(), *ratio);
  if (!inverted) return;
  const std::size_t number_member = trig_member == kLeftMember ? kRightMember : kLeftMember;
  LineSlipCandidate finding;
  finding.slots = {{"function", expr_text(trig_side)},
                   {"ratio", rational_text(*ratio)},
                   {"wrong", rational_text(*inverted)},
                   {"place", format_scalar_item_text(line)}};
  // The number's member is passed on, not that of the call, as it is the number that changes: sen
  // α = 3/5 becomes sen α = 5/3.
  finding.wrong_line = equation_with_side(number_member, trig_side, expr_from_rational(*inverted));
  finding.right_line = line;
  finding.code = Slip::RatioInverted;
  out.push_back(std::move(finding));
}

// The display name of the first angle letter α or β the sides name, in the
// order of their symbol ids.
std::optional<std::string> angle_letter(const Expr& left, const Expr& right) {
  // The ordered set drops repeated symbols and makes the choice depend on the ids, not on where a
  // letter stands in the line.
  std::set<std::string> symbols;
  collect_expr_symbols(left, symbols);
  collect_expr_symbols(right, symbols);
  for (const std::string& id : symbols) {
    const std::string_view name = symbol_display_name(id);
    if (name == "\u03B1" || name == "\u03B2") return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

void detect_trig_expression_slips(const Expr& node, std::vector<SlipCandidate>& out) {
  if (const auto* quotient = node.as<expr::Divide>()) {
    // The denominator must be the call itself; a product or sum that contains one does not count.
    if (!quotient->denominator->is<expr::Trig>()) return;
    const std::vector<SlipSlot> slots{{"side", expr_text(*quotient->numerator)},
                                      {"function", expr_text(*quotient->denominator)}};
    // For example, 6/sen 30° becomes 6·sen 30°, with the numerator kept as first factor.
    out.push_back(make_slip_candidate(Slip::TimesForDivide,
                                      flatten_product_factors({*quotient->numerator, *quotient->denominator}), node,
                                      /*with_parts=*/true, slots, node));
    return;
  }
  const auto* call = node.as<expr::Trig>();
  if (call == nullptr) return;
  push_trig_swapped(node, *call, out);
  push_value_swapped(node, *call, out);
}

std::vector<LineSlipCandidate> detect_trig_equation_slips(const Expr& left, const Expr& right) {
  std::vector<LineSlipCandidate> out;
  const ScalarItem line = make_equation(left, right);
  push_ratio_inverted(line, kLeftMember, left, right, out);
  push_ratio_inverted(line, kRightMember, right, left, out);

  const std::optional<std::string> angle = angle_letter(left, right);
  // Without α or β the ratio findings gathered so far are still returned.
  if (!angle) return out;
  ScalarItem rewritten = make_equation(replace_ninety_with_one_eighty(left), replace_ninety_with_one_eighty(right));
  // An unchanged line held no 90 to replace, so there is no slip to report. A line such as α+β =
  // 90 does change, to α+β = 180.
  if (rewritten == line) return out;
  LineSlipCandidate finding;
  finding.slots = {{"angle", *angle}, {"place", format_scalar_item_text(line)}};
  finding.wrong_line = std::move(rewritten);
  finding.right_line = line;
  finding.code = Slip::AnglesToHalfTurn;
  out.push_back(std::move(finding));
  return out;
}

}  // namespace kelvra::core
