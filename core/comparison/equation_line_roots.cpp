#include "core/comparison/equation_line_roots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/solving_helpers.h"

namespace kelvra::core {
namespace {

// Small integers first, then a few spread-out values, so that a line undefined
// at a point or two still yields four values.
constexpr std::array<double, 10> kLinearFractionalSampleArguments = {0, 1, 2, 3, 5, 7, -1, -3, 0.5, 11};

struct FitSample {
  double x = 0;
  double y = 0;
};

// Three rows of [coefficient of a, of b, of c | right-hand side].
using FitSystem = std::array<std::array<double, 4>, 3>;

struct FittedCoefficients {
  double a = 0;
  double b = 0;
  double c = 0;
};

// Gaussian elimination with partial pivoting: in each column the remaining
// row of largest magnitude, the later one on a tie. None for a pivot below
// the threshold.
std::optional<FittedCoefficients> solve_fit_system(FitSystem rows) {
  for (std::size_t column = 0; column < rows.size(); ++column) {
    std::size_t pivot = column;
    for (std::size_t row = column + 1; row < rows.size(); ++row) {
      if (std::abs(rows[row][column]) >= std::abs(rows[pivot][column])) pivot = row;
    }
    if (!(std::abs(rows[pivot][column]) >= kLinearFractionalPivotThreshold)) return std::nullopt;
    std::swap(rows[column], rows[pivot]);
    for (std::size_t row = column + 1; row < rows.size(); ++row) {
      const double factor = rows[row][column] / rows[column][column];
      for (std::size_t entry = column; entry < rows[row].size(); ++entry) {
        rows[row][entry] -= factor * rows[column][entry];
      }
    }
  }
  std::array<double, 3> solution{};
  for (std::size_t step = 0; step < rows.size(); ++step) {
    const std::size_t row = rows.size() - 1 - step;
    double rest = rows[row][3];
    for (std::size_t column = row + 1; column < rows.size(); ++column) rest -= rows[row][column] * solution[column];
    solution[row] = rest / rows[row][row];
  }
  return FittedCoefficients{solution[0], solution[1], solution[2]};
}

// The two shapes tried, in this order: (a·x + b)/(c·x + 1), then
// (a·x + b)/(x + c) for a function whose denominator vanishes at 0.
enum class LinearFractionalModel { unit_constant, unit_slope };

FitSystem fit_rows(LinearFractionalModel model, const std::array<FitSample, kLinearFractionalSampleCount>& samples) {
  FitSystem rows{};
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto [x, y] = samples[index];
    rows[index] = model == LinearFractionalModel::unit_constant ? std::array<double, 4>{x, 1, -x * y, y}
                                                                : std::array<double, 4>{x, 1, -y, x * y};
  }
  return rows;
}

double model_value(LinearFractionalModel model, const FittedCoefficients& fit, double x) {
  const double denominator = model == LinearFractionalModel::unit_constant ? fit.c * x + 1 : x + fit.c;
  return (fit.a * x + fit.b) / denominator;
}

// The fitted model's root −b/a, when the model fits the check sample and
// every further one; none for a singular system, a flat numerator or a
// misfit. A difference that is not a number is not above the tolerance.
std::optional<double> fitted_model_root(LinearFractionalModel model,
                                        const std::array<FitSample, kLinearFractionalSampleCount>& samples,
                                        std::span<const FitSample> further, double tolerance) {
  const auto fit = solve_fit_system(fit_rows(model, samples));
  if (!fit || std::abs(fit->a) < kLinearFractionalPivotThreshold) return std::nullopt;
  const FitSample& check = samples.back();
  if (std::abs(model_value(model, *fit, check.x) - check.y) > tolerance) return std::nullopt;
  for (const FitSample& sample : further) {
    const double scaled = std::max(tolerance, kLinearFractionalFitTolerance * std::abs(sample.y));
    if (std::abs(model_value(model, *fit, sample.x) - sample.y) > scaled) return std::nullopt;
  }
  return -fit->b / fit->a;
}

}  // namespace

MathOutcome<EquationRoots> admissible_equation_roots(const RationalForm& form, std::string_view unknown,
                                                     bool complex_domain, ComputationBudget& budget) {
  if (form.numerator.is_zero()) return EquationRoots{};
  auto solved = solve_quadratic_exact(form.numerator, unknown, complex_domain, budget);
  if (!solved) return std::unexpected(std::move(solved.error()));
  std::vector<RealRoot> roots;
  for (SolvedRoot& solved_root : *solved) {
    bool excluded = false;
    for (const Polynomial& condition : form.conditions) {
      auto vanishes = vanishes_at_quadratic_root(solved_root.root, condition, unknown, budget);
      if (!vanishes) return std::unexpected(std::move(vanishes.error()));
      if (*vanishes) {
        excluded = true;
        break;
      }
    }
    if (!excluded && std::find(roots.begin(), roots.end(), solved_root.root) == roots.end()) {
      roots.push_back(std::move(solved_root.root));
    }
  }
  return EquationRoots{std::move(roots)};
}

std::optional<double> numeric_linear_fractional_root(const Expr& expression, std::string_view unknown,
                                                     ComputationBudget& budget) {
  std::array<FitSample, kLinearFractionalSampleCount> samples{};
  // The values at the later arguments, negative ones among them, check the
  // fit too: |x| − 5 is x − 5 wherever x ≥ 0, and a line read only there
  // would lose its root −5.
  std::array<FitSample, kLinearFractionalSampleArguments.size()> further{};
  std::size_t kept = 0;
  std::size_t further_kept = 0;
  for (const double x : kLinearFractionalSampleArguments) {
    const auto y = line_value_at_float(expression, unknown, x, budget);
    if (!y) continue;
    if (kept < samples.size()) {
      samples[kept++] = {x, *y};
    } else {
      further[further_kept++] = {x, *y};
    }
  }
  if (kept < samples.size()) return std::nullopt;

  double largest = 1;
  for (const FitSample& sample : samples) largest = std::max(largest, std::abs(sample.y));
  const double tolerance = kLinearFractionalFitTolerance * largest;

  for (const auto model : {LinearFractionalModel::unit_constant, LinearFractionalModel::unit_slope}) {
    const auto root = fitted_model_root(model, samples, std::span(further).first(further_kept), tolerance);
    if (!root) continue;
    const auto value = line_value_at_float(expression, unknown, *root, budget);
    if (value && std::abs(*value) <= tolerance) return root;
  }
  return std::nullopt;
}

}  // namespace kelvra::core
