// Checking a full polynomial guide plan as the chat model would send it: the
// captured case and two more, eight steps that between them use every rule
// of the polynomial family (a form, completing the square, roots, an
// evaluation, an identity, a comparison of all three cases, an explanation).
// The whole preparation runs the family's binding and case checker; the
// reading and shape check alone is measured beside it on the same text.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/guides/guide_plan.h"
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

}  // namespace
}  // namespace kelvra::app::bench
