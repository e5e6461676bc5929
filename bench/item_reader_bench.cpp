// The paths a student waits on when typing an item: reading a long item,
// completing the largest ellipsis, and an exact comparison that runs out of
// its work budget.

#include <benchmark/benchmark.h>

#include "core/parser/item_reader.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core {
namespace {

// A 1,024-character item within the node limit: fractions and powers with
// LaTeX groups, which cost characters but no nodes.
std::string long_item() {
  std::string text = "y = ";
  for (int i = 1; text.size() < 900; ++i) {
    if (i > 1) text += " + ";
    text += "\\left(\\frac{" + std::to_string(i) + "}{7}\\right) \\cdot \\left(x\\right)^{2}";
  }
  text.append(1024 - text.size(), ' ');
  return text;
}

void BM_ReadLongItem(benchmark::State& state) {
  const std::string text = long_item();
  for (auto _ : state) {
    auto reading = read_scalar_item(text, "s");
    if (!reading) state.SkipWithError(reading.error().message.c_str());
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_ReadLongItem)->Unit(benchmark::kMicrosecond);

// The lines of a working new to the program, as a marker reads them: each
// text is read once and then again under other prefixes, as the questions
// about a line read it.
void BM_ReadNewLines(benchmark::State& state) {
  int k = 1000;
  for (auto _ : state) {
    ++k;
    for (const std::string& text : {"2x + 1 = " + std::to_string(2 * k + 1), "2x = " + std::to_string(2 * k),
                                    "x = " + std::to_string(k), "2x+1-1=" + std::to_string(2 * k + 1) + "-1"}) {
      for (const std::string_view prefix : {"s", "q1", "q2", "q3", "q4", "q5"}) {
        auto reading = read_scalar_item(text, prefix);
        if (!reading) state.SkipWithError(reading.error().message.c_str());
        benchmark::DoNotOptimize(reading);
      }
    }
  }
}
BENCHMARK(BM_ReadNewLines)->Unit(benchmark::kMicrosecond);

// Every reading runs to its limit of made terms before it is given up.
void BM_WorstCaseEllipsis(benchmark::State& state) {
  const std::string text = "1+2+3+4+5+6+\\ldots+100000+100001+100002";
  for (auto _ : state) {
    auto reading = read_scalar_item(text, "s");
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_WorstCaseEllipsis)->Unit(benchmark::kMillisecond);

void BM_LargestEllipsis(benchmark::State& state) {
  const std::string text = "1 + 2 + \\ldots + 10000";
  for (auto _ : state) {
    auto reading = read_scalar_item(text, "s");
    if (!reading) state.SkipWithError(reading.error().message.c_str());
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_LargestEllipsis)->Unit(benchmark::kMillisecond);

// A sum far larger than the step budget: the reading must stop on its count.
void BM_RationalFormExhaustsBudget(benchmark::State& state) {
  std::vector<Expr> terms;
  for (int i = 0; i < 20000; ++i) terms.push_back(expr::Multiply{{make_integer(i), make_symbol("s:x")}});
  const Expr sum = expr::Add{std::move(terms)};
  for (auto _ : state) {
    auto budget = start_computation_budget();
    auto form = expr_to_rational_form(sum, budget);
    if (form) state.SkipWithError("the budget was not exhausted");
    benchmark::DoNotOptimize(form);
  }
}
BENCHMARK(BM_RationalFormExhaustsBudget)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core
