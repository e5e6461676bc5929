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

#include <nlohmann/json.hpp>

#include "app/foundation/connected/snapshots.h"
#include "app/guides/guide_family.h"
#include "app/guides/guide_plan.h"
#include "app/testing/connected_groups.h"

namespace kelvra::app::bench {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// The eight equations of the runner's bench, every coefficient a fraction,
// with the diagonal 2 of the first three rows written a, b/2 and c, where
// a = 2, b = 4 and c := b − a.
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
  builder.symbols({"a", "b", "c", "p", "q", "r", "s", "u", "v", "w", "z"});
  builder.workspace.document->connected_systems.push_back(SystemRef{"T", "T@1"});
  return builder;
}

GuideAnchor group_anchor(const ConnectedGroupBuilder& builder) {
  json request = builder.request();
  request["system"] = {{"systemId", "T"}, {"versionId", "T@1"}};
  auto snapshot = capture_connected_snapshot(builder.workspace, read_connected_operation_request(request));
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

// Binds the cases and checks the steps once through the family, as the
// check does, so that the timed runs are known to solve every system:
// whether every card passed, and how large the checked guide is.
std::string verify_every_step_passes(const GuideAnchor& anchor, const std::string& answer) {
  const GuideCancelCheck never = [] { return false; };
  auto plan = parse_guide_plan(answer, anchor);
  auto family = guide_family_for_profile(anchor.profile);
  if (!plan || !family) return "the plan does not read";
  GuideComputation computation(never);
  std::vector<GuideCase> cases;
  std::vector<CaseProposal> proposals = plan->cases;
  proposals.insert(proposals.begin(), CaseProposal{"current", json::object()});
  for (const CaseProposal& proposal : proposals) {
    auto bound = (*family)->bind_case(anchor, proposal, computation);
    if (!bound) return bound.error().message;
    cases.push_back(std::move(*bound));
  }
  std::size_t bytes = 0;
  for (const GuideCase& guide_case : cases) bytes += guide_case.snapshot->dump().size();
  for (const StepProposal& proposal : plan->steps) {
    const GuideStep step = (*family)->evaluate_case(proposal, cases, computation, never);
    if (step.status != "passed" || step.cards.size() != 3) {
      return step.diagnostic ? step.diagnostic->message : std::string("a step did not pass");
    }
    for (const MathCard& card : step.cards) bytes += card.evidence->dump().size();
  }
  return std::to_string(computation.work_count) + " computations, about " + std::to_string(bytes / 1024) +
         " KiB of cases and cards";
}

void BM_PrepareFullConnectedGuide(benchmark::State& state) {
  const ConnectedGroupBuilder builder = eight_by_eight_group();
  const GuideAnchor anchor = group_anchor(builder);
  const std::string answer = full_plan_text(builder);
  const std::string verified = verify_every_step_passes(anchor, answer);
  if (verified.find("computations") == std::string::npos) {
    state.SkipWithError(verified.c_str());
    return;
  }
  const GuideCancelCheck never = [] { return false; };
  bool over_the_saved_limit = false;
  for (auto _ : state) {
    // Twenty-four eight-by-eight solutions with their row operations outgrow
    // what one saved guide may hold; the check has done all its work when it
    // says so.
    auto guide = prepare_guide(answer, anchor, never);
    if (!guide && guide.error().code != "guide_result_limit") {
      state.SkipWithError(guide.error().message.c_str());
      break;
    }
    over_the_saved_limit = !guide;
    benchmark::DoNotOptimize(guide);
  }
  state.SetLabel(verified + (over_the_saved_limit ? ", past the saved result limit" : ""));
}
BENCHMARK(BM_PrepareFullConnectedGuide)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app::bench
