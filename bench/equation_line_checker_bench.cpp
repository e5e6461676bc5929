// The line checker on the previous line of a working: the whole schedule of
// detectors for each kind of line, every detector on every node of every
// side. A working of twenty lines is judged line by line, so one typical
// line must stay far below a millisecond, a trigonometric one (whose
// periodic check solves the equation) within a few, and a line at the
// reader's length limit within a few more.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "core/notation.h"
#include "core/parser/item_reader.h"
#include "core/slips/equation_line_checker.h"

namespace kelvra::core {
namespace {

constexpr std::array<std::string_view, 8> kTypicalLines = {
    "(x-3)^2", "3(x+2)+4x", "(6x+4)/2", "x^2*x^3", "0.2*0.3", "√(9+16)", "mmc(4,6)", "(x^2+3x+5)/(x+1) = 0",
};

// One line of each kind the schedule tells apart.
constexpr std::array<std::string_view, 7> kScheduleLines = {
    "x^2 - 5x + 6 < 0",    "-2x >= 6",          "|2x - 1| = 5", "x + 2y = 5 \xE2\x88\xA7 4y - x = 7",
    "x^2 - 5x + 6 = 0",    "y = 2x + 3",        "(2x + 3)(x - 5) = 0",
};
constexpr std::array<std::string_view, 1> kTrigLine = {"2 sen(2x) = 1"};

// A working of twenty lines: the schedule lines, the typical lines and a
// few more steps of a solution.
constexpr std::array<std::string_view, 20> kWorking = {
    "x^2 - 5x + 6 < 0", "-2x >= 6",  "|2x - 1| = 5",      "x + 2y = 5 \xE2\x88\xA7 4y - x = 7",
    "x^2 - 5x + 6 = 0", "y = 2x + 3", "(2x + 3)(x - 5) = 0", "(x-3)^2",
    "3(x+2)+4x",        "(6x+4)/2",   "x^2*x^3",           "0.2*0.3",
    "x/2 + 3 = 5",      "-3x = 6",    "x^2 = 5x",          "(3x + 6)/3 = 9",
    "2x + 5 = 11",      "2x = 6",     "x = 3",             "(x^2+3x+5)/(x+1) = 0",
};

// A line at the reader's 1,024 characters and near its node limit: squares
// of sums with fractions written in LaTeX groups, which cost characters but
// few nodes, then spaces up to the limit.
std::string long_line() {
  std::string text = "y = ";
  for (int i = 1; i <= 8; ++i) {
    if (i > 1) text += " + ";
    text += "\\frac{" + std::to_string(i) + "}{7} \\cdot \\left(x + \\frac{1}{" + std::to_string(i) + "}\\right)^{2}";
  }
  text.append(1024 - text.size(), ' ');
  return text;
}

void check_lines(benchmark::State& state, std::span<const std::string_view> lines) {
  const Notation& notation = *find_notation("en");
  std::vector<ScalarItem> items;
  for (std::string_view line : lines) {
    auto reading = read_scalar_item(line, "s");
    if (!reading) {
      state.SkipWithError((std::string(line) + ": " + reading.error().message).c_str());
      return;
    }
    items.push_back(std::move(reading->item));
  }
  std::size_t proposals = 0;
  for (auto _ : state) {
    proposals = 0;
    for (const ScalarItem& item : items) proposals += check_equation_line(item, "s:x", notation).size();
    benchmark::DoNotOptimize(proposals);
  }
  state.counters["proposals"] = static_cast<double>(proposals);
  state.counters["perLine"] = benchmark::Counter(static_cast<double>(lines.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_check_equation_line_typical(benchmark::State& state) { check_lines(state, kTypicalLines); }
BENCHMARK(BM_check_equation_line_typical)->Unit(benchmark::kMicrosecond);

// state.range(0) picks one line of kScheduleLines.
void BM_check_equation_line_each_kind(benchmark::State& state) {
  const auto pick = static_cast<std::size_t>(state.range(0));
  state.SetLabel(std::string(kScheduleLines[pick]));
  check_lines(state, std::span<const std::string_view>(kScheduleLines).subspan(pick, 1));
}
BENCHMARK(BM_check_equation_line_each_kind)->DenseRange(0, kScheduleLines.size() - 1)->Unit(benchmark::kMicrosecond);

void BM_check_equation_line_trigonometric(benchmark::State& state) { check_lines(state, kTrigLine); }
BENCHMARK(BM_check_equation_line_trigonometric)->Unit(benchmark::kMicrosecond);

void BM_check_equation_line_working_of_twenty(benchmark::State& state) { check_lines(state, kWorking); }
BENCHMARK(BM_check_equation_line_working_of_twenty)->Unit(benchmark::kMillisecond);

void BM_check_equation_line_long(benchmark::State& state) {
  const std::string text = long_line();
  const std::array<std::string_view, 1> lines{text};
  check_lines(state, lines);
}
BENCHMARK(BM_check_equation_line_long)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core
