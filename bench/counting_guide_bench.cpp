// Checking a counting guide at the bound of one check: an ordered draw of 3
// from 20 people (6,840 outcomes) beside a word of four letters, the
// captured case and two that change the draw's length and its root, and
// steps that count, page 32 outcomes, open the tree, list order groups and
// judge a claim on them: 3 bindings and 29 computations, 32 in all. Then how
// soon a cancel is seen while a step scans a large constrained space.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/guides/guide_family.h"
#include "app/json/item_request.h"
#include "app/testing/counting_items.h"
#include "bench/percentiles.h"
#include "core/counting/specification_json.h"

namespace kelvra::app::bench {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// k of twenty people "q1" … "q20", in order, beside the arrangements of ABBA.
core::CountingSpecification twenty_people() {
  std::vector<core::Member> members;
  for (int index = 1; index <= 20; ++index) {
    members.push_back(core::Member{"q" + std::to_string(index), "Person " + std::to_string(index)});
  }
  return core::CountingSpecification{
      .kind = "countingInvestigation",
      .name = "Officers and a word",
      .parameters = {core::CountingParameter{"k", "k"}},
      .pools = {core::pool::Named{"people", "People", std::move(members)}},
      .root = core::choice::Product{
          "root",
          {core::Part{"officers", "Officers",
                      core::choice::Draw{"d", "people", core::size_ref::Parameter{"k"}, "ordered", "forbidden", {}}},
           core::Part{"word", "Word", testing::abba_arrangement("w")}}}};
}

GuideAnchor counting_anchor(testing::CountingItemsBuilder& counts) {
  auto snapshot = load_counting_item_context(counts.workspace(), read_item_request(counts.request("c", "counting_count")));
  if (!snapshot) std::abort();
  GuideAnchor anchor;
  anchor.profile = ProfileId{"finite-counting-v1", 1};
  anchor.math_revision_id = "c@1";
  anchor.source_revision_id = "revision-1";
  anchor.snapshot = std::move(*snapshot);
  return anchor;
}

StepProposal step_of(std::string rule_id, std::vector<std::string> case_ids, json arguments) {
  return StepProposal{"step", "Step", "Why.",
                      Operation{std::move(rule_id), 1, std::move(case_ids), std::move(arguments)}};
}

// The 29 evaluations after the three binds: each of six operations on the
// three cases, then the rest on the captured one.
std::vector<StepProposal> bounded_steps() {
  const std::vector<std::string> all = {"current", "c2", "c3"};
  std::vector<StepProposal> steps = {
      step_of("counting_count", all, json::object()),
      step_of("counting_outcomes", all, {{"count", 32}}),
      step_of("counting_tree", {"current", "c2"}, {{"nodeId", "d"}, {"count", 20}}),
      step_of("counting_order_groups", {"current", "c2"}, {{"nodeId", "d"}, {"count", 32}}),
      step_of("check_counting_claim", all, {{"claim", {{"kind", "count"}, {"value", "41040"}}}}),
  };
  while (true) {
    std::size_t computations = 3;
    for (const StepProposal& step : steps) computations += step.operation.case_ids.size();
    if (computations == kGuideWorkLimit) break;
    steps.push_back(
        step_of("counting_outcomes", {"current"}, {{"offset", std::to_string(computations * 100)}, {"count", 32}}));
  }
  return steps;
}

// One whole check: the binds, then every step; the first refusal is the
// answer's error text.
std::string check_once(const GuideFamily& family, const GuideAnchor& anchor, const std::vector<StepProposal>& steps) {
  GuideComputation computation([] { return false; });
  const json other_root = core::wire_write_counting_choice_value(testing::abba_arrangement("w2"));
  std::vector<GuideCase> cases;
  for (CaseProposal proposal : {CaseProposal{"current", json::object()}, CaseProposal{"c2", {{"inputs", {{"k", "4"}}}}},
                                CaseProposal{"c3", {{"construction", other_root}}}}) {
    auto bound = family.bind_case(anchor, proposal, computation);
    if (!bound) return bound.error().message;
    cases.push_back(std::move(*bound));
  }
  for (const StepProposal& proposal : steps) {
    const GuideStep step = family.evaluate_case(proposal, cases, computation, [] { return false; });
    if (step.diagnostic) return step.diagnostic->message;
  }
  return computation.work_count == kGuideWorkLimit ? "" : "not every computation ran";
}

void BM_CountingGuideCheckOf32Computations(benchmark::State& state) {
  testing::CountingItemsBuilder counts;
  counts.counting("c", twenty_people(), {{"k", "3"}}, false);
  const GuideAnchor anchor = counting_anchor(counts);
  const GuideFamily& family = *guide_family_for_profile(anchor.profile).value();
  const std::vector<StepProposal> steps = bounded_steps();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const std::string failed = check_once(family, anchor, steps);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
      return;
    }
  }
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_CountingGuideCheckOf32Computations);

// Ten ordered officers of twenty with no one in the first seat past the
// tenth: each count scans the constrained space as far as a computation may,
// and one step counts it for 31 cases, far longer than the cancel waits. The
// check is canceled 20 ms in; the time is from the cancel to the step's
// answer, whether the engine's budget or the check between two cases saw it.
void BM_CountingGuideCancelSeen(benchmark::State& state) {
  core::CountingSpecification specification = twenty_people();
  specification.root = core::choice::Constrained{
      "few", core::choice::Draw{"d", "people", core::size_ref::Literal{"10"}, "ordered", "forbidden", {}},
      core::predicate::Not{core::predicate::PositionIs{0, json{{"memberId", "q20"}, {"poolId", "people"}}}}};
  testing::CountingItemsBuilder counts;
  counts.counting("c", specification, {{"k", "3"}}, false);
  const GuideAnchor anchor = counting_anchor(counts);
  const GuideFamily& family = *guide_family_for_profile(anchor.profile).value();
  const StepProposal counts_again =
      step_of("counting_count", std::vector<std::string>(kGuideWorkLimit - 1, "current"), json::object());
  for (auto _ : state) {
    std::atomic<bool> canceled = false;
    GuideComputation computation([&] { return canceled.load(); });
    auto bound = family.bind_case(anchor, CaseProposal{"current", json::object()}, computation);
    if (!bound) {
      state.SkipWithError(bound.error().message.c_str());
      return;
    }
    const std::vector<GuideCase> cases{std::move(*bound)};
    Clock::time_point canceled_at;
    std::thread canceler([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      canceled_at = Clock::now();
      canceled = true;
    });
    const GuideStep step = family.evaluate_case(counts_again, cases, computation, [&] { return canceled.load(); });
    const Clock::time_point answered = Clock::now();
    canceler.join();
    if (!step.diagnostic || step.diagnostic->code != "canceled") {
      state.SkipWithError(step.diagnostic ? step.diagnostic->message.c_str() : "the step finished before the cancel");
      return;
    }
    state.counters["cases"] = static_cast<double>(step.cards.size());
    state.SetIterationTime(std::chrono::duration<double>(answered - canceled_at).count());
  }
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_CountingGuideCancelSeen);

}  // namespace
}  // namespace kelvra::app::bench
