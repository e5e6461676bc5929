/*
 * Two detectors match a line of the form letter = quotient by the shape of its tree and pair the
 * line a slip would produce with the line as written. The wrong quotients are rearranged from the
 * student's own terms and not worked out to a value, so the numbers stay recognisable. A line that
 * fails a shape test leaves early with an empty list. The slope detector sends both of its
 * predictions through one helper, while the vertex detector yields at most one.
 */
#include "core/slips/formula_line_slips.h"

#include <optional>
#include <string>
#include <utility>

#include "core/comparison/letter_relations.h"
#include "core/expression/plain_text.h"
#include "core/slips/line_slips.h"

namespace kelvra::core {

namespace {

// The vertex formula names its unknown U.
constexpr std::string_view kFormulaVertexLetterSuffix = ":U";

Expr make_quotient_expr(Expr numerator, Expr denominator) {
  return expr::Divide{std::move(numerator), std::move(denominator)};
}

// The letter = quotient line of one slope prediction.
void push_slope_slip_finding(const std::vector<SlipSlot>& base_slots, std::vector<LineSlipCandidate>& out,
                             const std::string& letter, const ScalarItem& right_line, Slip code,
                             Expr wrong_quotient) {
  LineSlipCandidate finding;
  // The shared slots are copied for each finding, and "wrong" is then added as the last one.
  finding.slots = base_slots;
  // The text has to be taken before the next statement moves the quotient into the wrong line.
  finding.slots.push_back({"wrong", format_expr_text(wrong_quotient, 0)});
  finding.wrong_line = make_equation(make_symbol(letter), std::move(wrong_quotient));
  finding.right_line = right_line;
  finding.code = code;
  out.push_back(std::move(finding));
}

// A/B for −(A/B) or (−A)/B; none for any other tree.
std::optional<Expr> vertex_quotient_without_minus(const Expr& value) {
  // A leading minus settles the case here, and only that one is removed: −((−6)/(2·3)) gives
  // (−6)/(2·3), with the inner minus kept. A negated sum such as −(4+2) gives none.
  if (const auto* negation = value.as<expr::Negate>()) {
    if (negation->value->is<expr::Divide>()) return *negation->value;
    return std::nullopt;
  }
  const auto* quotient = value.as<expr::Divide>();
  if (quotient == nullptr) return std::nullopt;
  // Only the numerator is searched for a minus, so 4/(−2) gives none.
  const auto* numerator = quotient->numerator->as<expr::Negate>();
  if (numerator == nullptr) return std::nullopt;
  return make_quotient_expr(*numerator->value, *quotient->denominator);
}

}  // namespace

std::vector<LineSlipCandidate> detect_slope_formula_slips(const Expr& left, const Expr& right) {
  std::vector<LineSlipCandidate> out;
  const auto* letter = left.as<expr::Symbol>();
  const auto* slope = right.as<expr::Divide>();
  // The left side must be a bare symbol, so 2m = ... and a line with the letter on the right are
  // passed over.
  if (letter == nullptr || slope == nullptr) return out;
  auto rise = split_constant_difference(*slope->numerator);
  auto run = split_constant_difference(*slope->denominator);
  if (!rise || !run) return out;
  // The names refer to the parts held inside the two optionals, so they may be bound only after
  // the check above. For (2−8)/(3−1) they are a=2, b=8, c=3, d=1.
  auto& [a, b] = *rise;
  auto& [c, d] = *run;

  const ScalarItem right_line = make_equation(left, right);
  const std::vector<SlipSlot> base_slots = {{"rise", format_expr_text(*slope->numerator, 0)},
                                            {"run", format_expr_text(*slope->denominator, 0)},
                                            {"slope", format_expr_text(right, 0)}};
  push_slope_slip_finding(base_slots, out, letter->id, right_line, Slip::SlopeUpsideDown,
                          make_quotient_expr(expr_difference(c, d), expr_difference(a, b)));
  // Only the run is reversed: (2−8)/(1−3) is 3 where the right slope is −3. Reversing both
  // differences would give the right slope again.
  push_slope_slip_finding(base_slots, out, letter->id, right_line, Slip::SlopeSign,
                          make_quotient_expr(expr_difference(a, b), expr_difference(d, c)));
  return out;
}

std::vector<LineSlipCandidate> detect_vertex_formula_slips(const Expr& left, const Expr& right) {
  std::vector<LineSlipCandidate> out;
  const auto* letter = left.as<expr::Symbol>();
  // The test is on the end of the symbol id, not on its displayed name; a line for another letter,
  // such as V, stops here.
  if (letter == nullptr || !letter->id.ends_with(kFormulaVertexLetterSuffix)) return out;
  std::optional<Expr> wrong = vertex_quotient_without_minus(right);
  if (!wrong) return out;
  LineSlipCandidate finding;
  finding.slots = {{"vertex", format_expr_text(right, 0)}, {"wrong", format_expr_text(*wrong, 0)}};
  // This moves the quotient away, so its slot text is formatted first.
  finding.wrong_line = make_equation(left, std::move(*wrong));
  finding.right_line = make_equation(left, right);
  finding.code = Slip::VertexSign;
  out.push_back(std::move(finding));
  return out;
}

}  // namespace kelvra::core
