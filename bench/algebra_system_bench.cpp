// A linear system at its limit: eight equations in eight unknowns, every
// coefficient and constant a fraction, one solution. Gauss–Jordan touches
// every entry of the augmented matrix once per pivot, and the fractions grow
// as the elimination goes; the verification then multiplies out all eight
// original rows.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/linear_system.h"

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
