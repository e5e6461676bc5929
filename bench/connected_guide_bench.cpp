// Checking a full connected guide plan as the chat model would send it, on a
// group at its limit: eight equations in eight unknowns, every coefficient a
// fraction, three of them supplied by two given values and one definition.
// The captured case and two more that change both given values, and eight
// steps that each solve the system on all three cases: three bindings and
// twenty-four solutions, the most a plan can ask for.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/connected/snapshots.h"
#include "app/guides/guide_plan.h"
#include "app/testing/connected_groups.h"

namespace kelvra::app::bench {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// The eight equations with the diagonal 2 of the first three rows written
// a, b/2 and c, where a = 2, b = 4 and c := b − a.
ConnectedGroupBuilder eight_by_eight_group() {
  std::vector<std::string> equations = testing::kEightFractionEquations;
  const std::pair<const char*, const char*> replaced[] = {{"(2)*p", "a*p"}, {"(2)*q", "(b/2)*q"}, {"(2)*r", "c*r"}};
  for (std::size_t row = 0; row < 3; ++row) {
    equations[row].replace(equations[row].find(replaced[row].first), std::string(replaced[row].first).size(),
                           replaced[row].second);
  }
  ConnectedGroupBuilder builder;
  builder.saved_system(equations, testing::kEightFractionUnknowns);
  builder.given("a", 2).given("b", 4).member("c", "c := b - a").bind("c", "c");
  for (const std::string letter : {"a", "b", "c", "p", "q", "r", "s", "u", "v", "w", "z"}) {
    builder.context().symbols.push_back(ContextSymbol{builder.symbol(letter), letter, "scalar"});
  }
  builder.workspace.document->algebra_systems.push_back(SystemRef{"T", "T@1"});
  return builder;
}

GuideAnchor group_anchor(const ConnectedGroupBuilder& builder) {
  json request = builder.request();
  request["system"] = {{"systemId", "T"}, {"versionId", "T@1"}};
  auto snapshot = capture_connected_snapshot(builder.workspace, request);
  if (!snapshot) std::abort();
  GuideAnchor anchor;
  anchor.profile = ProfileId{"connected-algebra-v1", 1};
  anchor.math_revision_id = "S@1";
  anchor.source_revision_id = "revision-1";
  anchor.snapshot = std::move(*snapshot);
  return anchor;
}

std::string full_plan_text(const ConnectedGroupBuilder& builder) {
  const auto givens = [&](std::int64_t a, std::int64_t b) {
    return json{{"givenValues",
                 {testing::connected_given_value(builder.symbol("a"), ConnectedGroupBuilder::rational_value(a)),
                  testing::connected_given_value(builder.symbol("b"), ConnectedGroupBuilder::rational_value(b))}}};
  };
  json steps = json::array();
  for (int i = 1; i <= 8; ++i) {
    // A comparison without a conclusion solves the captured system again.
    steps.push_back({{"id", "step" + std::to_string(i)},
                     {"title", "Solve the system"},
                     {"explanation", "All eight equations at once."},
                     {"operation",
                      {{"ruleId", i % 2 == 0 ? "compare" : "solve_system"},
                       {"ruleVersion", 1},
                       {"caseIds", {"current", "case2", "case3"}},
                       {"arguments", json::object()}}}});
  }
  return json{{"version", 1},
              {"profile", {{"id", "connected-algebra-v1"}, {"version", 1}}},
              {"title", "The system for other given values"},
              {"cases", {{{"id", "case2"}, {"values", givens(3, 4)}}, {{"id", "case3"}, {"values", givens(2, 6)}}}},
              {"steps", std::move(steps)}}
      .dump();
}

void BM_PrepareFullConnectedGuide(benchmark::State& state) {
  const ConnectedGroupBuilder builder = eight_by_eight_group();
  const GuideAnchor anchor = group_anchor(builder);
  const std::string answer = full_plan_text(builder);
  const GuideCancelCheck never = [] { return false; };
  for (auto _ : state) {
    auto guide = prepare_guide(answer, anchor, never);
    if (!guide) {
      state.SkipWithError(guide.error().message.c_str());
      break;
    }
    for (const GuideStep& step : guide->steps) {
      if (step.status != "passed" || step.cards.size() != 3) {
        state.SkipWithError(step.diagnostic ? step.diagnostic->message.c_str() : "a step did not pass");
        return;
      }
    }
    benchmark::DoNotOptimize(guide);
  }
}
BENCHMARK(BM_PrepareFullConnectedGuide)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app::bench
