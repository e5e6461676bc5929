// Naming the step between two lines, for each kind of step a student takes:
// a trinomial factorised (with the two-numbers search, also where a·c has
// many divisors), a square expanded, fractions cleared across an equation,
// plain arithmetic worked out in order, and a term moved across. Every step
// of a twenty-line working is named, so one pair must stay well under a
// millisecond.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <utility>

#include "core/notation.h"
#include "core/parser/item_reader.h"
#include "core/steps/step_namer.h"

namespace kelvra::core {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 6> kStepPairs = {{
    {"x^2 + 5x + 6 = 0", "(x + 2)(x + 3) = 0"},
    {"x^2 + 205x + 10000 = 0", "(x + 80)(x + 125) = 0"},
    {"(x - 3)^2", "x^2 - 6x + 9"},
    {"x/2 + 1 = 3", "x + 2 = 6"},
    {"2*(3 + 4)^2", "98"},
    {"2x + 1 = 2001", "2x = 2000"},
}};

void BM_name_small_steps(benchmark::State& state) {
  const auto& [from, to] = kStepPairs[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(from) + "  ->  " + to);
  auto previous = read_scalar_item(from, "s");
  auto next = read_scalar_item(to, "s");
  if (!previous || !next) {
    state.SkipWithError("a line was not read");
    return;
  }
  const Notation& notation = *find_notation("en");
  for (auto _ : state) {
    auto chain = name_small_steps(previous->item, next->item, "s:x", notation);
    if (!chain) {
      state.SkipWithError("no step was named");
      return;
    }
    benchmark::DoNotOptimize(chain);
  }
}
BENCHMARK(BM_name_small_steps)->DenseRange(0, kStepPairs.size() - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra::core
