// The exact solving operations of the algebra engine at their limits, one
// function per case.
//
// Real roots: the rational root search with both end coefficients at
// 963,761,198,400 (6,720 divisors each, so 45 million pairs before the
// coprime ones are picked), where none of the 400 smallest candidates is a
// root; and the count and smallest-root approximation of degree-12
// polynomials with twelve real roots.
//
// The exact sign chart of an inequality at its limit: sixteen critical
// points, twelve of them roots of irrational quadratics, from a quotient of
// two quadratics and seven assumptions of the context. Every cut point and a
// sample in every piece is tested against all eight relations, most of them
// at irrational roots where the signs come from exact bisection.
//
// A linear system at its limit: eight equations in eight unknowns, every
// coefficient and constant a fraction, one solution. Gauss–Jordan touches
// every entry of the augmented matrix once per pivot, and the fractions grow
// as the elimination goes; the verification then multiplies out all eight
// original rows.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/linear_system.h"
#include "core/algebra/real_roots.h"
#include "core/algebra/relation_sets.h"
#include "core/algebra/solve_inequality.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core {
namespace {

CoefficientList coefficients_of(std::initializer_list<const char*> texts) {
  CoefficientList coefficients;
  for (const char* text : texts) coefficients.push_back(rational_from_parts(text, "1").value());
  return coefficients;
}

// N·x³ + x + N with N = 963,761,198,400.
void BM_find_rational_root_many_divisors(benchmark::State& state) {
  const CoefficientList polynomial = coefficients_of({"963761198400", "1", "0", "963761198400"});
  std::uint64_t work = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<std::optional<BoundedRational>> root = find_rational_root(polynomial, budget);
    if (!root) {
      state.SkipWithError(root.error().message.c_str());
      return;
    }
    work = budget.steps;
    benchmark::DoNotOptimize(root);
  }
  state.counters["work"] = static_cast<double>(work);
}
BENCHMARK(BM_find_rational_root_many_divisors)->Unit(benchmark::kMillisecond);

void run_smallest_root(benchmark::State& state, const CoefficientList& polynomial) {
  std::size_t roots = 0;
  std::uint64_t work = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<std::size_t> count = count_distinct_real_roots(polynomial, budget);
    if (!count) {
      state.SkipWithError(count.error().message.c_str());
      return;
    }
    MathOutcome<std::optional<BoundedRational>> root = approximate_smallest_real_root(polynomial, budget);
    if (!root || !*root) {
      state.SkipWithError(root ? "no real root" : root.error().message.c_str());
      return;
    }
    roots = *count;
    work = budget.steps;
    benchmark::DoNotOptimize(root);
  }
  state.counters["roots"] = static_cast<double>(roots);
  state.counters["work"] = static_cast<double>(work);
}

// T₁₂, the Chebyshev polynomial: twelve irrational roots in (−1, 1), a
// thirteen-member chain of small integers.
void BM_smallest_real_root_chebyshev_12(benchmark::State& state) {
  run_smallest_root(state, coefficients_of({"1", "0", "-72", "0", "840", "0", "-3584", "0", "6912", "0", "-6144",
                                            "0", "2048"}));
}
BENCHMARK(BM_smallest_real_root_chebyshev_12)->Unit(benchmark::kMillisecond);

// x(x − 1)…(x − 11) + 1: Cauchy's bound near 4·10⁷, so the isolation halves
// some thirty times, and a chain of up to 95-bit rationals.
void BM_smallest_real_root_shifted_product_12(benchmark::State& state) {
  run_smallest_root(state, coefficients_of({"1", "-39916800", "120543840", "-150917976", "105258076", "-45995730",
                                            "13339535", "-2637558", "357423", "-32670", "1925", "-66", "1"}));
}
BENCHMARK(BM_smallest_real_root_shifted_product_12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

namespace kelvra::core {
namespace {

MathOutcome<RelationSet> relation_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) return std::unexpected(reading.error());
  const auto* relation = std::get_if<item::Relation>(&reading->item);
  if (relation == nullptr) return std::unexpected(MathError{"bench", "not a relation"});
  ComputationBudget budget = start_computation_budget();
  auto form = expr_to_rational_form(expr_difference(relation->left, relation->right), budget);
  if (!form) return std::unexpected(form.error());
  return RelationSet{std::move(*form), relation->op};
}

void BM_solve_inequality_by_signs(benchmark::State& state) {
  // ±√2 and (1 ± √5)/2 from the relation; ±√3, (−3 ± √5)/2, 2 ± √3 and ±√10
  // from the assumptions, with the rational points ±1/2, 3 and −3/2.
  const std::string_view relation_text = "(x^2 - 2)/(x^2 - x - 1) >= 0";
  const std::string_view assumption_texts[] = {"x^2 - 3 \\ne 0",   "x^2 + 3x + 1 \\ne 0", "x^2 - 4x + 1 \\ne 0",
                                               "x^2 - 10 < 0",     "4x^2 - 1 \\ne 0",     "x \\ne 3",
                                               "2x + 3 \\ne 0"};
  auto relation = relation_of(relation_text);
  if (!relation) {
    state.SkipWithError(relation.error().message.c_str());
    return;
  }
  std::vector<AssumptionForm> assumptions;
  for (std::string_view text : assumption_texts) {
    auto assumption = relation_of(text);
    if (!assumption) {
      state.SkipWithError(assumption.error().message.c_str());
      return;
    }
    assumptions.push_back(std::move(*assumption));
  }

  // The chart is as large as claimed.
  std::vector<RelationSet> entries{*relation};
  entries.insert(entries.end(), assumptions.begin(), assumptions.end());
  std::vector<RealRoot> points;
  ComputationBudget setup = start_computation_budget();
  if (auto collected = collect_relation_roots(entries, "s:x", points, setup); !collected || !*collected) {
    state.SkipWithError("the critical points were not collected");
    return;
  }
  std::size_t irrational = 0;
  for (const RealRoot& point : points) irrational += std::holds_alternative<real_root::QuadraticRoot>(point);
  if (points.size() != kCriticalPointLimit || irrational != 12) {
    state.SkipWithError("the chart does not have sixteen points, twelve irrational");
    return;
  }

  std::size_t intervals = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = solve_inequality_by_signs(relation->form, relation->op, "s:x", assumptions, budget);
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }
    intervals = (**answer).at("intervals").size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["intervals"] = static_cast<double>(intervals);
}
BENCHMARK(BM_solve_inequality_by_signs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

namespace kelvra::core {
namespace {

MathOutcome<void> add_fraction_term(Polynomial& polynomial, const Monomial& monomial, std::int64_t numerator,
                                    std::int64_t denominator, ComputationBudget& budget) {
  auto value = rational_divide(rational_from_integer(numerator), rational_from_integer(denominator));
  if (!value) return std::unexpected(value.error());
  return polynomial_add_term(polynomial, monomial, *value, budget);
}

// Row i reads Σ a_ij · x_j − b_i = 0 with small, unlike fractions.
MathOutcome<std::vector<RationalForm>> fractional_system(const std::vector<std::string>& unknowns) {
  std::vector<RationalForm> equations;
  ComputationBudget budget = start_computation_budget();
  const auto size = static_cast<std::int64_t>(unknowns.size());
  for (std::int64_t i = 0; i < size; ++i) {
    RationalForm equation;
    for (std::int64_t j = 0; j < size; ++j) {
      const std::int64_t sign = (i + j) % 3 == 0 ? -1 : 1;
      const Monomial unknown{{unknowns[static_cast<std::size_t>(j)], 1}};
      if (auto added = add_fraction_term(equation.numerator, unknown, sign * ((3 * i + 5 * j) % 11 + 1),
                                         (i + 2 * j) % 7 + 2, budget);
          !added) {
        return std::unexpected(added.error());
      }
    }
    if (auto added = add_fraction_term(equation.numerator, Monomial{}, -(i + 1), i + 3, budget); !added) {
      return std::unexpected(added.error());
    }
    equations.push_back(std::move(equation));
  }
  return equations;
}

void BM_solve_linear_system(benchmark::State& state) {
  std::vector<std::string> unknowns;
  for (int j = 0; j < 8; ++j) unknowns.push_back("s:x_" + std::to_string(j));
  auto equations = fractional_system(unknowns);
  if (!equations) {
    state.SkipWithError(equations.error().message.c_str());
    return;
  }

  std::size_t operations = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = solve_linear_system(*equations, unknowns, false, budget);
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }
    // The system is as hard as claimed: one point, a pivot in every column.
    if (answer->at("set").get_ref<const std::string&>() != "affine" || !answer->at("basis").empty()) {
      state.SkipWithError("the system does not have exactly one solution");
      return;
    }
    operations = answer->at("rowOperations").size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["rowOperations"] = static_cast<double>(operations);
}
BENCHMARK(BM_solve_linear_system)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core
