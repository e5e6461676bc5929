// Checking a full polynomial guide plan as the chat model would send it: the
// captured case and two more, eight steps that between them use every rule
// of the polynomial family (a form, completing the square, roots, an
// evaluation, an identity, a comparison of all three cases, an explanation).
// The whole preparation runs the family's binding and case checker; the
// reading and shape check alone is measured beside it on the same text.
//
// Then the fullest scalar plan on one item, x^2 - a = 0 with a = 4: two more
// cases, eight steps on all three cases (27 computations of the 32 allowed),
// each case's values new to the run so its solution is computed afresh; and
// how long a check takes to stop once its guide is canceled.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/guides/guide_plan.h"
#include "app/testing/scalar_guide_anchor.h"
#include "app/json/guide_snapshot_json.h"
#include "app/math/polynomial_block.h"
#include "core/polynomial_lines/polynomial_analysis.h"

namespace kelvra::app::bench {
namespace {

using nlohmann::json;

constexpr std::string_view kExpression = "p(x) = x^2 - 3x + c";

// The notebook's mathematics when the guide was started: c = 2 over the real
// numbers, evaluated at x = 5.
GuideAnchor polynomial_anchor() {
  MathRevision revision;
  revision.id = "math-1";
  revision.expression = std::string(kExpression);
  revision.parameter = core::rational_from_integer(2);
  revision.domain = core::Domain::Real;
  revision.evaluation_argument = core::rational_from_integer(5);
  revision.reason = "accepted";
  auto result = core::polynomial_analyze_text(kExpression, revision.parameter, revision.domain);
  if (!result) std::abort();
  auto evaluation = evaluate_recorded_polynomial(*result, revision.evaluation_argument);
  if (!evaluation) std::abort();
  const Snapshot snapshot{revision, std::move(*result), std::move(*evaluation)};
  return GuideAnchor{ProfileId{"polynomial-guide-v1", 1}, revision.id, std::nullopt, "source-1",
                     wire_write_snapshot_value(snapshot)};
}

json rational(std::string_view numerator, std::string_view denominator = "1") {
  return {{"numerator", numerator}, {"denominator", denominator}};
}

json step(std::string id, std::string rule, std::vector<std::string> case_ids, json arguments = json::object()) {
  return {{"id", id},
          {"title", "Step " + id},
          {"explanation", "Look at $p(x)=x^2-3x+c$ for this case."},
          {"operation",
           {{"ruleId", std::move(rule)},
            {"ruleVersion", 1},
            {"caseIds", std::move(case_ids)},
            {"arguments", std::move(arguments)}}}};
}

std::string full_plan_text() {
  const json plan{
      {"version", 1},
      {"profile", {{"id", "polynomial-guide-v1"}, {"version", 1}}},
      {"title", "How c moves the roots"},
      {"cases",
       {{{"id", "half"}, {"values", {{"parameter", rational("1", "2")}}}},
        {{"id", "complex"},
         {"values",
          {{"parameter", rational("5")}, {"domain", "complex"}, {"evaluationArgument", rational("-1", "2")}}}}}},
      {"steps",
       {step("factored", "form", {"current"}, {{"form", "factored"}}), step("square", "complete_square", {"current"}),
        step("roots", "roots", {"half"}), step("value", "evaluate", {"current"}),
        step("identity", "identity", {"current"}, {{"left", "x^2 - 3x + 2"}, {"right", "(x - 1)(x - 2)"}}),
        step("compare", "compare", {"current", "half", "complex"}), step("explain", "explain", {"complex"}),
        step("complex-roots", "roots", {"complex"})}}};
  return plan.dump();
}

void BM_PrepareFullPolynomialGuide(benchmark::State& state) {
  const GuideAnchor anchor = polynomial_anchor();
  const std::string answer = full_plan_text();
  const GuideCancelCheck running = [] { return false; };
  for (auto _ : state) {
    auto guide = prepare_guide(answer, anchor, running);
    if (!guide) {
      // A refused plan is not the work being measured; say why it was refused.
      state.SkipWithError((guide.error().code + ": " + guide.error().message).c_str());
      break;
    }
    if (guide->status != "ready") {
      // Steps that did not pass skipped part of the work the figure stands for.
      state.SkipWithError(("the guide is " + guide->status).c_str());
      break;
    }
    benchmark::DoNotOptimize(guide);
  }
  state.SetLabel(std::to_string(answer.size()) + " bytes of answer");
}
BENCHMARK(BM_PrepareFullPolynomialGuide)->Unit(benchmark::kMicrosecond);

void BM_ReadAndShapeCheckFullPlan(benchmark::State& state) {
  const std::string answer = full_plan_text();
  for (auto _ : state) {
    auto plan = wire_read_guide_plan_json(answer);
    if (!plan || !check_guide_plan_shape(*plan)) {
      state.SkipWithError("the plan does not read");
      break;
    }
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_ReadAndShapeCheckFullPlan)->Unit(benchmark::kMicrosecond);

// Cases a = `first` and a = `second` (over the complex numbers, without an
// evaluation argument), both squares so every root is rational or a
// rational multiple of i; every step on all three cases.
std::string full_scalar_plan_text(std::int64_t first, std::int64_t second) {
  auto a_is = [](std::int64_t value) { return json::array({testing::given_a(value)}); };
  const std::vector<std::string> all{"current", "first", "second"};
  const json plan{
      {"version", 1},
      {"profile", {{"id", "scalar-algebra-v1"}, {"version", 1}}},
      {"title", "How a moves the roots"},
      {"cases",
       {{{"id", "first"}, {"values", {{"givenValues", a_is(first)}}}},
        {{"id", "second"},
         {"values", {{"givenValues", a_is(second)}, {"domain", "complex"}, {"evaluationArgument", nullptr}}}}}},
      {"steps",
       {step("solve", "solve", all), step("factor", "factor", all), step("square", "complete_square", all),
        step("value", "evaluate", all), step("sides", "simplify_sides", all),
        step("check", "check_value", all, {{"value", rational("2")}}), step("compare", "compare", all),
        step("explain", "explain", all)}}};
  return plan.dump();
}

void BM_PrepareFullScalarGuide(benchmark::State& state) {
  const GuideAnchor anchor = testing::scalar_guide_anchor();
  const GuideCancelCheck running = [] { return false; };
  std::int64_t n = 0;
  std::size_t steps_passed = 0;
  for (auto _ : state) {
    ++n;
    const std::string answer = full_scalar_plan_text((2 * n + 1) * (2 * n + 1), -(2 * n + 2) * (2 * n + 2));
    auto guide = prepare_guide(answer, anchor, running);
    if (!guide) {
      state.SkipWithError((guide.error().code + ": " + guide.error().message).c_str());
      break;
    }
    steps_passed = 0;
    for (const GuideStep& step : guide->steps) steps_passed += step.cards.size() == 3 ? 1 : 0;
    benchmark::DoNotOptimize(guide);
  }
  if (steps_passed != 8) state.SkipWithError("a step has fewer than three cards");
}
BENCHMARK(BM_PrepareFullScalarGuide)->Unit(benchmark::kMillisecond);

// From the cancel to the end of the check. The cancel arrives halfway
// through the check's own questions whether to go on (counted once on an
// uncanceled run), so it falls inside the steps' operations.
void BM_ScalarGuideCancelSeen(benchmark::State& state) {
  const GuideAnchor anchor = testing::scalar_guide_anchor();
  int questions = 0;
  if (!prepare_guide(full_scalar_plan_text(1, -4), anchor, [&] { return ++questions < 0; })) {
    state.SkipWithError("the uncanceled check failed");
    return;
  }
  std::int64_t n = 0;
  for (auto _ : state) {
    ++n;
    const std::string answer = full_scalar_plan_text((2 * n + 1) * (2 * n + 1), -(2 * n) * (2 * n));
    int asked = 0;
    bool canceled = false;
    std::chrono::steady_clock::time_point sent;
    auto guide = prepare_guide(answer, anchor, [&] {
      if (++asked == questions / 2) {
        sent = std::chrono::steady_clock::now();
        canceled = true;
      }
      return canceled;
    });
    const auto ended = std::chrono::steady_clock::now();
    if (guide || guide.error().code != "canceled") {
      state.SkipWithError("the check did not stop");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(ended - sent).count());
  }
  std::string label = std::to_string(questions);
  label += " questions in a whole check";
  state.SetLabel(label);
}
BENCHMARK(BM_ScalarGuideCancelSeen)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app::bench
