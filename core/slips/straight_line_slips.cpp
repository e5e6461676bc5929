/*
 * Proposes wrong versions of a line equation from sampled values, not from its written form.
 * detect_line_equation_slips picks the side beside y, evaluates it at three points to get slope
 * and intercept, and hands altered pairs of these to push_line_slip_finding. Right and wrong lines
 * alike are formatted as text and read back as items, so both come out in the same written form. A
 * failure before the first push gives an empty list.
 */
#include "core/slips/straight_line_slips.h"

#include <set>
#include <string>
#include <utility>

#include "core/algebra/item_evaluation.h"
#include "core/budget.h"
#include "core/drawing/answer_texts.h"
#include "core/expression/expression_builders.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"

namespace kelvra::core {

namespace {

bool straight_line_is_letter(const Expr& expression, std::string_view ending) {
  const auto* symbol = expression.as<expr::Symbol>();
  return symbol != nullptr && symbol->id.ends_with(ending);
}

}  // namespace

// "s:x" gives "s". The result is a view into the id, so the id has to outlive it.
std::string_view letter_prefix(std::string_view id) {
  const std::size_t colon = id.rfind(':');
  return colon == std::string_view::npos ? std::string_view() : id.substr(0, colon);
}

// The pointer refers to one of the caller's two arguments and is valid as long as they are.
const Expr* side_beside_letter_y(const Expr& left, const Expr& right) {
  if (straight_line_is_letter(left, ":y")) return &right;
  if (straight_line_is_letter(right, ":y")) return &left;
  return nullptr;
}

std::optional<BoundedRational> value_at_small_integer(std::string_view letter, const Expr& expression,
                                                      std::int64_t k) {
  SymbolValues values;
  values.insert_or_assign(std::string(letter), expr_from_small_integer(k));
  // A new budget per evaluation, so the cost at one point does not eat into that of the next.
  ComputationBudget budget = start_computation_budget();
  MathOutcome<ItemEvaluation> evaluation = evaluate_item_at(item::Expression{expression}, values, budget);
  if (!evaluation) return std::nullopt;
  return std::move(evaluation->value);
}

std::optional<ScalarItem> line_item_from_slope_intercept(std::string_view prefix, const BoundedRational& slope,
                                                         const BoundedRational& intercept) {
  MathOutcome<ScalarReading> reading = read_scalar_item(format_coefficient_text(slope, intercept), prefix);
  if (!reading) return std::nullopt;
  return std::move(reading->item);
}

void push_line_slip_finding(const LineEquationSlipContext& context, Slip code, const BoundedRational& slope,
                            const BoundedRational& intercept, std::vector<SlipSlot> slots) {
  std::optional<ScalarItem> wrong = line_item_from_slope_intercept(context.prefix, slope, intercept);
  if (!wrong) return;
  // The context is const, but its findings member is a reference, so the caller's list can still
  // grow through it.
  context.findings.push_back(
      {std::move(slots), std::string(context.line_text), std::move(*wrong), context.right_line, code});
}

std::vector<LineSlipCandidate> detect_line_equation_slips(const Expr& left, const Expr& right) {
  std::vector<LineSlipCandidate> findings;
  const Expr* line_side = side_beside_letter_y(left, right);
  if (line_side == nullptr) return findings;
  std::set<std::string> symbols;
  collect_expr_symbols(*line_side, symbols);
  // Turns away y = 5, which has no letter, and y = x + t, which has two. It also excludes a y left
  // on this side.
  if (symbols.size() != 1 || !symbols.begin()->ends_with(":x")) return findings;
  const std::string& x = *symbols.begin();

  // e is taken as a straight line when its values at 0, 1 and 2 have equal
  // differences; nothing more of it is looked at.
  std::optional<BoundedRational> values[3];
  // A point without a value ends the search: 1/x has none at 0.
  for (std::int64_t k = 0; k < 3; ++k) {
    values[k] = value_at_small_integer(x, *line_side, k);
    if (!values[k]) return findings;
  }
  const MathOutcome<BoundedRational> first = rational_subtract(*values[1], *values[0]);
  const MathOutcome<BoundedRational> second = rational_subtract(*values[2], *values[1]);
  // x^2 has the values 0, 1, 4 with differences 1 and 3, so it is dropped, while x^3 - 3x^2 + 3x
  // gives 0, 1, 2 and passes with slope 1. Leaving out slope 0 also keeps the division 1/m below
  // defined.
  if (!first || !second || *first != *second || rational_is_zero(*first)) return findings;
  const BoundedRational& slope = *first;
  const BoundedRational& intercept = *values[0];

  const std::string_view prefix = letter_prefix(x);
  const std::optional<ScalarItem> right_line = line_item_from_slope_intercept(prefix, slope, intercept);
  if (!right_line) return findings;
  const std::string line_text = format_coefficient_text(slope, intercept);
  // The context holds references and views to locals of this function, so it must not outlive the
  // call.
  const LineEquationSlipContext context{prefix, findings, *right_line, line_text};
  std::vector<SlipSlot> base_slots{
      {"m", format_fraction_text(slope)}, {"b", format_fraction_text(intercept)}, {"line", line_text}};
  const auto with_wrong = [](std::vector<SlipSlot> slots, const BoundedRational& wrong_slope,
                             const BoundedRational& wrong_intercept) {
    slots.push_back({"wrong", format_coefficient_text(wrong_slope, wrong_intercept)});
    return slots;
  };

  // Reading b as the x-axis crossing gives y = m·(x − b).
  if (!rational_is_zero(intercept)) {
    // For y = 2x + 3 the product is 6, so the wrong line is y = 2x - 6.
    if (const MathOutcome<BoundedRational> product = rational_multiply(slope, intercept)) {
      const BoundedRational wrong_intercept = rational_negate(*product);
      push_line_slip_finding(context, Slip::InterceptOnX, slope, wrong_intercept,
                             with_wrong(base_slots, slope, wrong_intercept));
    }
  }
  // Slopes 1 and -1 are their own inverses and would give the right line again as a wrong one.
  if (const MathOutcome<BoundedRational> inverse = rational_divide(rational_one(), slope);
      inverse && *inverse != slope) {
    push_line_slip_finding(context, Slip::SlopeUpsideDown, *inverse, intercept,
                           with_wrong(base_slots, *inverse, intercept));
  }
  const BoundedRational negated = rational_negate(slope);
  // The last use of the base slots, so they are moved here; the findings above had to take copies.
  push_line_slip_finding(context, Slip::SlopeSign, negated, intercept,
                         with_wrong(std::move(base_slots), negated, intercept));
  return findings;
}

}  // namespace kelvra::core
