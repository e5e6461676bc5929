// The working checker end to end on a real service: the frame alone (a
// permit and a lane, entered and left again), and
// mark_lines on workings of 0, 1, 3, 5 and 20 lines, each line a right step
// of a linear equation, each judged cold; then 3 and 20 lines sent again, as
// the live check sends them, answered from the kept markings. The relation questions asked per run are counted, so a
// slow run shows whether the road or the checks cost. Last, a page of 5
// groups of 4 lines that all continue one exercise, against mark_lines on
// the same 20 lines: every group that joins re-judges the exercise from its
// first line, so the page judges about 3.4 times the lines. And the answer
// lines: a disjunction and an interval at the end of a short working.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/marking/judged_prefixes.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marking_memo.h"
#include "app/marking/page_marker.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_line_list.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

using bench::percentile_95;

// mark_lines as the command's edge takes its answer: the marks stay the
// texts the reply sends as they are, which only a test reads back.
CommandAnswer mark_lines(testing::TestService& test, json args) {
  return test.run_time.run(run_service_command(test.service, "mark_lines", std::move(args)));
}

// mark_lines run on the arguments once per iteration, on a service of its own;
// the questions asked are counted, so a slow run shows whether the road or
// the checks cost. Every iteration judges cold unless `kept`: then the
// group judged by the first iteration is answered as it was, as the live
// check is while a student pauses.
void time_mark_lines(benchmark::State& state, const json& args, bool kept = false) {
  testing::TestService test;
  std::uint64_t questions = 0;
  for (auto _ : state) {
    if (!kept) clear_marker_memos();
    auto marked = mark_lines(test, args);
    if (!marked) {
      state.SkipWithError(marked.error().message.c_str());
      return;
    }
    questions = (*marked)["questions"].get<std::uint64_t>();
  }
  state.counters["questions"] = static_cast<double>(questions);
}

// Enters the frame and leaves it again on the run's task.
Task<Result<void>> open_and_close_frame(ServiceHandle service) {
  auto nothing = []() -> Task<Result<void>> { co_return Result<void>{}; };
  co_return co_await with_marker_frame(std::move(service), std::move(nothing));
}

void BM_marker_frame(benchmark::State& state) {
  testing::TestService test;
  for (auto _ : state) {
    auto opened = test.run_time.run(open_and_close_frame(test.service));
    if (!opened) {
      state.SkipWithError(opened.error().message.c_str());
      return;
    }
  }
}
BENCHMARK(BM_marker_frame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 2x + 1 = 2k + 1, then halving the sides step by step down to x = k, and
// the same chain again for the next k.
json working_of(int lines) {
  json out = json::array();
  for (int k = 0; static_cast<int>(out.size()) < lines; ++k) {
    const std::string value = std::to_string(k + 2);
    for (const std::string& text : {"2x + 1 = " + std::to_string(2 * (k + 2) + 1), "2x = " + std::to_string(2 * (k + 2)),
                                    "x = " + value}) {
      if (static_cast<int>(out.size()) < lines) out.push_back({{"text", text}});
    }
  }
  return out;
}

void BM_mark_lines(benchmark::State& state) {
  time_mark_lines(state, json{{"lines", working_of(static_cast<int>(state.range(0)))}});
}
BENCHMARK(BM_mark_lines)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// The median goal of a new working of 1, 3 and 20 lines in process, in
// milliseconds; through IPC they are 0.15, 0.4 and 2.5 ms
// (bench/marker_ipc_timings.py).
double mark_lines_new_goal_ms(int lines) { return lines <= 1 ? 0.12 : lines <= 3 ? 0.6 : 5.0; }

// Workings new to the program at every iteration, as a student's are: the
// numbers move on each time, so nothing any memo kept answers them.
void BM_mark_lines_new(benchmark::State& state) {
  testing::TestService test;
  const int lines = static_cast<int>(state.range(0));
  std::uint64_t questions = 0;
  int offset = 1000;
  for (auto _ : state) {
    json out = json::array();
    for (int k = offset; static_cast<int>(out.size()) < lines; ++k) {
      for (const std::string& text : {"2x + 1 = " + std::to_string(2 * k + 1), "2x = " + std::to_string(2 * k),
                                      "x = " + std::to_string(k)}) {
        if (static_cast<int>(out.size()) < lines) out.push_back({{"text", text}});
      }
    }
    offset += lines;
    auto marked = mark_lines(test, json{{"lines", std::move(out)}, {"notation", "en"}});
    if (!marked) {
      state.SkipWithError(marked.error().message.c_str());
      return;
    }
    questions = (*marked)["questions"].get<std::uint64_t>();
  }
  state.counters["questions"] = static_cast<double>(questions);
  char goal[48];
  std::snprintf(goal, sizeof goal, "goal: median <= %.2f ms", mark_lines_new_goal_ms(lines));
  state.SetLabel(goal);
}
BENCHMARK(BM_mark_lines_new)
    ->Arg(1)
    ->Arg(3)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// The same working sent again, as the live check sends it every few hundred
// milliseconds while nothing changed: answered from the kept markings.
void BM_mark_lines_again(benchmark::State& state) {
  time_mark_lines(state, json{{"lines", working_of(static_cast<int>(state.range(0)))}}, true);
}
BENCHMARK(BM_mark_lines_again)
    ->Arg(3)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// The live check while a student types: a page of 30 judged lines and a
// last line that changes at every call, each call judging only that line
// from the prefix the call before kept (no kept marking answers it). The
// goal: no more than BM_mark_lines/1.
void BM_live_check(benchmark::State& state) {
  testing::TestService test;
  const json page = working_of(30);
  std::uint64_t questions = 0;
  std::int64_t typed = 0;
  const auto call = [&] {
    json lines = page;
    lines.push_back({{"text", "x = " + std::to_string(++typed)}});
    clear_marking_memo();
    return mark_lines(test, json{{"lines", std::move(lines)}});
  };
  clear_marker_memos();
  if (auto first = call(); !first) {
    state.SkipWithError(first.error().message.c_str());
    return;
  }
  const std::size_t carried_before = judged_prefixes_carried_on();
  for (auto _ : state) {
    auto marked = call();
    if (!marked) {
      state.SkipWithError(marked.error().message.c_str());
      return;
    }
    questions = (*marked)["questions"].get<std::uint64_t>();
  }
  state.counters["questions"] = static_cast<double>(questions);
  state.counters["carried_on"] =
      static_cast<double>(judged_prefixes_carried_on() - carried_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_live_check)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// The common last lines of a worked exercise: a quadratic factored and
// answered with "or", and a quadratic inequality answered with an interval.
// Each working is timed with and without its answer line; the difference is
// what the answer costs (the goal: at most 3 ms at the 95th percentile).
json answer_working(std::int64_t which) {
  const bool interval = which >= 2;
  const bool answered = which % 2 == 1;
  json out = interval ? json::array({{{"text", "x² − 9 < 0"}}, {{"text", "(x − 3)(x + 3) < 0"}}})
                      : json::array({{{"text", "x² − 5x + 6 = 0"}}, {{"text", "(x − 2)(x − 3) = 0"}}});
  if (answered) out.push_back({{"text", interval ? "x ∈ ]−3, 3[" : "x = 2 or x = 3"}});
  return out;
}

void BM_answer_line(benchmark::State& state) {
  const std::int64_t which = state.range(0);
  time_mark_lines(state, json{{"lines", answer_working(which)}, {"notation", which >= 2 ? "pt" : "en"}});
}
// 0, 1: the quadratic without and with "x = 2 or x = 3"; 2, 3: the
// inequality without and with "x ∈ ]−3, 3[".
BENCHMARK(BM_answer_line)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// A system written on one line and solved line by line, each line a whole
// system again: 0 in English (equations parted by ","), 1 in Portuguese
// (parted by ";").
json one_line_system_working(bool portuguese) {
  const char* const english[] = {"2x + y = 5, x − y = 1", "3x = 6, x − y = 1", "x = 2, x − y = 1", "x = 2, y = 1"};
  const char* const comma_decimal[] = {"2x + y = 5; x − y = 1", "3x = 6; x − y = 1", "x = 2; x − y = 1",
                                       "x = 2; y = 1"};
  json out = json::array();
  for (const char* text : portuguese ? comma_decimal : english) out.push_back({{"text", text}, {"joined", false}});
  return out;
}

void BM_one_line_system(benchmark::State& state) {
  const bool portuguese = state.range(0) == 1;
  time_mark_lines(state, json{{"lines", one_line_system_working(portuguese)}, {"notation", portuguese ? "pt" : "en"}});
}
BENCHMARK(BM_one_line_system)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// A parabola worked through: the function, the vertex formulas U and W and
// their values, the drawn axis, the vertex V, two roots as points and the
// drawn curve.
json parabola_working() {
  json out = json::array();
  const std::pair<const char*, bool> lines[] = {
      {"y = x^2 - 4x + 3", false}, {"U = -(-4)/(2·1)", false}, {"U = 2", false},
      {"W = 1·2^2 - 4·2 + 3", false}, {"W = -1", false},         {"x = 2", true},
      {"V = (2; -1)", false},       {"(1; 0)", false},          {"(3; 0)", false},
      {"curva (0;3) (1;0) (3;0) (4;3)", true}};
  for (const auto& [text, drawn] : lines) out.push_back({{"text", text}, {"drawn", drawn}});
  return out;
}

void BM_parabola_working(benchmark::State& state) {
  time_mark_lines(state, json{{"lines", parabola_working()}});
}
BENCHMARK(BM_parabola_working)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// Four right steps of one equation per group; each group's first line is a
// right step from the line above it, so every group joins the exercise.
std::vector<std::vector<WrittenLine>> continuing_page() {
  std::vector<std::vector<WrittenLine>> groups;
  for (int g = 0; g < 5; ++g) {
    const std::vector<std::string> texts{"2x + 1 = 5", "2x = 4", "x = 2",
                                         std::to_string(g + 3) + "x = " + std::to_string(2 * (g + 3))};
    groups.push_back(testing::written_lines_of(texts));
  }
  return groups;
}

void BM_page_marker(benchmark::State& state) {
  testing::TestService test;
  const auto groups = continuing_page();
  const core::Notation& notation = core::lookup_notation("pt");
  std::uint64_t questions = 0;
  for (auto _ : state) {
    auto marked = test.run_time.run(mark_page_task(test.service, groups, {}, notation, std::nullopt));
    if (!marked) {
      state.SkipWithError(marked.error().message.c_str());
      return;
    }
    if (marked->size() != 1 || marked->front().groups.size() != groups.size()) {
      state.SkipWithError("the groups did not all join one exercise");
      return;
    }
    questions = marked->front().marking.questions;
  }
  state.counters["questions"] = static_cast<double>(questions);
}
BENCHMARK(BM_page_marker)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_page_lines_marked(benchmark::State& state) {
  json lines = json::array();
  for (const auto& group : continuing_page()) {
    for (const WrittenLine& line : group) lines.push_back({{"text", line.text}});
  }
  time_mark_lines(state, json{{"lines", std::move(lines)}});
}
BENCHMARK(BM_page_lines_marked)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app
