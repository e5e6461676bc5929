// The judgements the working checker waits on each time a student writes a
// line: one comparison per road a pair of lines can take, and the heavy ends
// of the exact roads: a sign chart over 20 and 32 irrational critical points,
// equations of degree twelve compared by their real roots, whether an
// answer line can be worked out, and the radical text of a root whose
// radicand has no square factor the trial division can find (every one of
// its 100,000 trial factors is tried).

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/root_latex.h"
#include "core/comparison/answer_lines.h"
#include "core/comparison/compare_lines.h"
#include "core/comparison/real_root_lines.h"
#include "core/comparison/value_set_lines.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core {
namespace {

ScalarItem bench_line(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  return reading ? reading->item : ScalarItem{};
}

const std::vector<std::pair<const char*, const char*>> kLineMix = {
    {"2x + 2", "2(x + 1)"},
    {"x + 1 = 3", "x = 2"},
    {"x^2 = 2x", "x = 2"},
    {"x/(x - 1) = 1/(x - 1)", "x = 1"},
    {"x^2 - 2 = 0", "x^2 = 3"},
    {"x + \\sqrt{2} = 0", "x = \\sqrt{2}"},
    {"x + ln 2 = 3/2 + ln 2", "x + ln 2 = 8/5 + ln 2"},
    {"x^3 = 2", "x^3 = 3"},
    {"x^2 - 4 > 0", "x > 2"},
    {"|2x - 1| <= 2", "|2x - 1| < 2"},
    {"sen x = 1/2", "x = 30 + 360k"},
};

// state.range(0) picks one pair of the mix; the last index runs them all.
void BM_compare_equation_lines(benchmark::State& state) {
  const auto pick = static_cast<std::size_t>(state.range(0));
  std::vector<std::pair<ScalarItem, ScalarItem>> pairs;
  for (std::size_t i = 0; i < kLineMix.size(); ++i) {
    if (pick == kLineMix.size() || pick == i) {
      pairs.emplace_back(bench_line(kLineMix[i].first), bench_line(kLineMix[i].second));
    }
  }
  state.SetLabel(pick == kLineMix.size() ? std::string("whole mix") : std::string(kLineMix[pick].first));
  for (auto _ : state) {
    for (const auto& [previous, next] : pairs) {
      ComputationBudget budget = start_computation_budget();
      auto comparison = compare_equation_lines(previous, next, std::nullopt, false, lookup_source_notation(), budget);
      if (!comparison || std::holds_alternative<line_comparison::Unavailable>(*comparison)) {
        state.SkipWithError("a pair of the mix was not decided");
        return;
      }
      benchmark::DoNotOptimize(comparison);
    }
  }
}
BENCHMARK(BM_compare_equation_lines)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

// x² − p > 0 joined by "or", one relation for each p.
std::string joined_quadratics(const std::vector<int>& radicands) {
  std::string text;
  for (const int p : radicands) {
    if (!text.empty()) text += " \xE2\x88\xA8 ";
    text += "x^2 - " + std::to_string(p) + " > 0";
  }
  return text;
}

// state.range(0) quadratics on each line, 4·range(0) irrational critical
// points. Each sign at an irrational point is decided by exact bisection
// charged to the budget, so past about 20 points the budget's 16,384 steps
// run out first and the answer is unavailable computation_limit: the label
// says which end was reached.
void BM_compare_inequality_lines_irrational_points(benchmark::State& state) {
  const std::vector<int> primes = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
  const auto count = static_cast<std::ptrdiff_t>(state.range(0));
  const ScalarItem previous = bench_line(joined_quadratics(std::vector<int>(primes.begin(), primes.begin() + count)));
  const ScalarItem next =
      bench_line(joined_quadratics(std::vector<int>(primes.begin() + 8, primes.begin() + 8 + count)));
  bool decided = false;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto comparison = compare_inequality_lines(previous, next, budget);
    decided = comparison.has_value();
    if (!decided && comparison.error().code != kCodeComputationLimit) {
      state.SkipWithError("the comparison failed");
      return;
    }
    benchmark::DoNotOptimize(comparison);
  }
  state.SetLabel(decided ? "decided" : "budget spent");
}
BENCHMARK(BM_compare_inequality_lines_irrational_points)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

MathOutcome<RationalForm> bench_form(const ScalarItem& line) {
  const auto& relation = std::get<item::Relation>(line);
  ComputationBudget budget = start_computation_budget();
  return expr_to_rational_form(expr_difference(relation.left, relation.right), budget);
}

void BM_compare_by_real_roots_degree_12(benchmark::State& state) {
  const ScalarItem previous = bench_line("x^12 - 3x^7 + x^2 = 2");
  const ScalarItem next = bench_line("x^12 - 3x^7 + x^2 = 3");
  const auto previous_form = bench_form(previous);
  const auto next_form = bench_form(next);
  if (!previous_form || !next_form) {
    state.SkipWithError("the lines have no rational form");
    return;
  }
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto comparison = compare_by_real_roots(previous, next, *previous_form, *next_form, "s:x", false, budget);
    if (!comparison || !std::holds_alternative<line_comparison::Differs>(*comparison)) {
      state.SkipWithError("the degree-12 lines were not told apart");
      return;
    }
    benchmark::DoNotOptimize(comparison);
  }
}
BENCHMARK(BM_compare_by_real_roots_degree_12)->Unit(benchmark::kMillisecond);

void BM_answer_line_is_solvable(benchmark::State& state) {
  const std::vector<ScalarItem> answers = {bench_line("x^2 - 5x + 6 = 0"), bench_line("x^2 < 4"),
                                           bench_line("x + y = 3 \xE2\x88\xA7 x - y = 1"),
                                           bench_line("2 sen x = 1")};
  for (auto _ : state) {
    for (const ScalarItem& answer : answers) benchmark::DoNotOptimize(answer_line_is_solvable(answer, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(answers.size()));
}
BENCHMARK(BM_answer_line_is_solvable)->Unit(benchmark::kMicrosecond);

// c = −p/q with p and q near 2^250: N = 4·p·q has about 500 bits and no
// square factor below 100,001².
void BM_real_root_latex_500_bit_radicand(benchmark::State& state) {
  mpz_class p;
  mpz_class q;
  mpz_nextprime(p.get_mpz_t(), mpz_class(mpz_class(1) << 250).get_mpz_t());
  mpz_nextprime(q.get_mpz_t(), p.get_mpz_t());
  auto c = rational_check_bound(mpq_class(-p, q));
  if (!c) {
    state.SkipWithError("the coefficient is out of bounds");
    return;
  }
  const RealRoot root = real_root::QuadraticRoot{rational_from_integer(1), rational_from_integer(0), *c, "plus"};
  for (auto _ : state) {
    auto latex = real_root_latex(root);
    if (!latex) {
      state.SkipWithError("the root was not written");
      return;
    }
    benchmark::DoNotOptimize(latex);
  }
}
BENCHMARK(BM_real_root_latex_500_bit_radicand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core
