/*
 * Finds the exact coefficients of a line or parabola given as text by sampling it and looking at
 * differences. The text is read into an item, the item is solved for y at fixed x values, and
 * equal first differences prove a line on the samples, equal second differences a parabola. A
 * failure at any stage passes up as an empty result. Evaluation and the vertex work from the
 * coefficients alone, without the text.
 */
#include "core/drawing/curve_fits.h"

#include <set>
#include <string>

#include "core/algebra/engine_helpers.h"
#include "core/budget.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"

namespace kelvra::core {

namespace {

std::optional<ScalarItem> read_fit_answer(std::string_view text) {
  MathOutcome<ScalarReading> reading = read_scalar_item(text, "s");
  if (!reading) return std::nullopt;
  return std::move(reading->item);
}

// The differences of neighbouring values; none when one leaves the bound.
std::optional<std::vector<BoundedRational>> fit_differences(std::span<const BoundedRational> values) {
  std::vector<BoundedRational> differences;
  // Written as i + 1 < size because size() - 1 would wrap round for an empty span. No value or a
  // single one gives no differences.
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    MathOutcome<BoundedRational> difference = rational_subtract(values[i + 1], values[i]);
    if (!difference) return std::nullopt;
    differences.push_back(std::move(*difference));
  }
  return differences;
}

// Fewer than two values count as equal.
bool fit_all_equal(std::span<const BoundedRational> values) {
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    if (values[i] != values[i + 1]) return false;
  }
  return true;
}

// Takes the outcome rather than the value, so a failed sum or difference can be handed straight in
// and comes out as none.
std::optional<BoundedRational> fit_half(const MathOutcome<BoundedRational>& value) {
  if (!value) return std::nullopt;
  MathOutcome<BoundedRational> half = rational_divide(*value, rational_from_integer(2));
  if (!half) return std::nullopt;
  return std::move(*half);
}

}  // namespace

std::optional<std::vector<BoundedRational>> sample_relation_points(const ScalarItem& item,
                                                                   std::span<const std::int64_t> xs) {
  // The pointers below refer to ids inside this set, so it must outlive the sampling loop and stay
  // unchanged.
  std::set<std::string> symbols;
  for (const Expr* expression : scalar_item_expressions(item)) collect_expr_symbols(*expression, symbols);
  const std::string* x_symbol = nullptr;
  const std::string* y_symbol = nullptr;
  for (const std::string& id : symbols) {
    if (id.size() < 2) return std::nullopt;
    if (id.ends_with(":x")) {
      if (x_symbol == nullptr) x_symbol = &id;
    } else if (id.ends_with(":y")) {
      if (y_symbol == nullptr) y_symbol = &id;
    } else {
      // Any symbol besides x and y, such as a parameter, would leave y without a definite number,
      // so the relation is refused.
      return std::nullopt;
    }
  }
  if (x_symbol == nullptr || y_symbol == nullptr) return std::nullopt;
  // One budget is started for the whole run of samples, not a fresh one for each x.
  ComputationBudget budget = start_computation_budget();
  std::vector<BoundedRational> ys;
  ys.reserve(xs.size());
  for (const std::int64_t x : xs) {
    std::optional<BoundedRational> y = solve_relation_for_y(item, *x_symbol, *y_symbol, x, budget);
    if (!y) return std::nullopt;
    // The order of xs is kept with one y per x, which lets callers pick values by position.
    ys.push_back(std::move(*y));
  }
  return ys;
}

// The values must belong to x = -2, -1, 0, 1, 2 in that order. For y = x^2-3x+2 they are 12, 6, 2,
// 0, 0, with first differences -6, -4, -2, 0 and second differences 2, 2, 2. A line passes too,
// with second differences of zero and so a = 0.
std::optional<QuadraticCoefficients> fit_quadratic_values(std::span<const BoundedRational, 5> values) {
  const std::optional<std::vector<BoundedRational>> first = fit_differences(values);
  if (!first) return std::nullopt;
  const std::optional<std::vector<BoundedRational>> second = fit_differences(*first);
  if (!second || !fit_all_equal(*second)) return std::nullopt;
  const BoundedRational& at_minus_one = values[1];
  const BoundedRational& at_zero = values[2];
  const BoundedRational& at_one = values[3];
  const MathOutcome<BoundedRational> outer = rational_add(at_one, at_minus_one);
  const MathOutcome<BoundedRational> twice_middle = rational_multiply(at_zero, rational_from_integer(2));
  if (!outer || !twice_middle) return std::nullopt;
  // y(1) + y(-1) - 2y(0) is 2a and y(1) - y(-1) is 2b, while y(0) is c itself. With the values
  // above, a = (0 + 6 - 4)/2 = 1 and b = (0 - 6)/2 = -3.
  std::optional<BoundedRational> a = fit_half(rational_subtract(*outer, *twice_middle));
  std::optional<BoundedRational> b = fit_half(rational_subtract(at_one, at_minus_one));
  if (!a || !b) return std::nullopt;
  return QuadraticCoefficients{std::move(*a), std::move(*b), at_zero};
}

std::optional<QuadraticCoefficients> sample_relation_at_small_values(const ScalarItem& item) {
  const std::optional<std::vector<BoundedRational>> values = sample_relation_points(item, kParabolaSampleXs);
  if (!values) return std::nullopt;
  // The fixed-size span requires exactly five values, so kParabolaSampleXs must keep five entries,
  // in the order the fit expects.
  return fit_quadratic_values(std::span<const BoundedRational, 5>(values->data(), 5));
}

std::optional<QuadraticCoefficients> drawing_fit_quadratic(std::string_view text) {
  const std::optional<ScalarItem> item = read_fit_answer(text);
  if (!item) return std::nullopt;
  return sample_relation_at_small_values(*item);
}

std::optional<LineFit> drawing_fit_line(std::string_view text) {
  const std::optional<ScalarItem> item = read_fit_answer(text);
  if (!item) return std::nullopt;
  const std::optional<std::vector<BoundedRational>> values = sample_relation_points(*item, kLineSampleXs);
  if (!values || values->size() != kLineSampleXs.size()) return std::nullopt;
  const std::optional<std::vector<BoundedRational>> differences = fit_differences(*values);
  // Four samples give three differences, which must all agree: x^2 gives 1, 0, 1, 4 with
  // differences -1, 1, 3 and is no line.
  if (!differences || !fit_all_equal(*differences)) return std::nullopt;
  // The values at x = −1, 0, 1, 2: the slope is y(1) − y(0).
  return LineFit{(*differences)[1], (*values)[1]};
}

std::optional<BoundedRational> evaluate_quadratic_at(const QuadraticCoefficients& coefficients,
                                                     const BoundedRational& x) {
  // Each product and sum is checked before the next uses it, since an intermediate result can fail
  // even where the final value would be small.
  const MathOutcome<BoundedRational> square = rational_multiply(x, x);
  if (!square) return std::nullopt;
  const MathOutcome<BoundedRational> quadratic_part = rational_multiply(coefficients.a, *square);
  const MathOutcome<BoundedRational> linear_part = rational_multiply(coefficients.b, x);
  if (!quadratic_part || !linear_part) return std::nullopt;
  const MathOutcome<BoundedRational> without_constant = rational_add(*quadratic_part, *linear_part);
  if (!without_constant) return std::nullopt;
  MathOutcome<BoundedRational> value = rational_add(*without_constant, coefficients.c);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<Vertex> parabola_vertex(const QuadraticCoefficients& coefficients) {
  // Without a square term there is no vertex, and the division by 2a below would be by zero.
  if (rational_is_zero(coefficients.a)) return std::nullopt;
  const MathOutcome<BoundedRational> twice_a = rational_multiply(coefficients.a, rational_from_integer(2));
  if (!twice_a) return std::nullopt;
  // The vertex lies at h = -b/(2a), and k is the parabola's value there. For x^2-3x+2 that is h =
  // 3/2 and k = 9/4 - 9/2 + 2 = -1/4.
  MathOutcome<BoundedRational> h = rational_divide(rational_negate(coefficients.b), *twice_a);
  if (!h) return std::nullopt;
  std::optional<BoundedRational> k = evaluate_quadratic_at(coefficients, *h);
  if (!k) return std::nullopt;
  return Vertex{std::move(*h), std::move(*k)};
}

}  // namespace kelvra::core
