/*
 * Runs prepared probability models through the outcome walk and checks the order, the masses, the
 * budget charges and where a walk stops. The tests build a specification from fixtures, prepare a
 * model under a budget, hand the walk a step that records or fails, and then compare what the step
 * saw with the budget's counters. A model points at its specification and statuses, so both stay
 * in named locals that outlive it. A budget keeps its counters from one call to the next, so a
 * check either takes a difference around the walk or relies on a budget whose count is known.
 */
#include "core/probability/walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"
#include "core/probability/testing/model_fixtures.h"

namespace kelvra::core::probability_walk_test {
namespace {

using ::kelvra::test_support::probability_model_fixture_error_text;
using ::kelvra::test_support::probability_model_fixture_member;
using ::kelvra::test_support::probability_model_fixture_spec;
using nlohmann::json;
using WalkTestBudget = ::kelvra::test_support::ProbabilityModelFixtureBudget;

// What a walk showed its step: each outcome with its mass, or the count of
// visits alone for a long walk.
struct WalkTestVisits {
  // One entry per visit: the written outcome, a space and the mass as a fraction, such as 1/4.
  std::vector<std::string> lines;
  // Rises on each visit whether or not the line is kept, so a long walk can still be checked.
  std::uint64_t count = 0;
  // Cleared before a long walk so that no text is built or stored for its outcomes.
  bool keep = true;

  // The returned step captures this object by address, so the object must stay in place until the
  // walk returns. The step leaves the budget alone, so charges measured around a walk are the
  // walk's own.
  ProbabilityOutcomeStep step() {
    return [this](const json& outcome, const BoundedRational& mass, ComputationBudget&) -> MathOutcome<void> {
      ++count;
      if (keep) lines.push_back(print_json_value(outcome) + " " + format_fraction_text(mass));
      return {};
    };
  }
};

// A fair die of six atoms, uniform.
json walk_test_die() {
  json outcomes = json::array();
  for (int face = 1; face <= 6; ++face) outcomes.push_back({{"id", std::to_string(face)}, {"label", ""}});
  return ::kelvra::test_support::probability_model_fixture_envelope({{"kind", "atoms"}, {"outcomes", outcomes}},
                                                                    {{"kind", "uniform"}});
}

TEST(ProbabilityWalk, VisitsEveryOutcomeInRankOrderWithItsMass) {
  json weighted = ::kelvra::test_support::probability_model_fixture_atoms(
      "relativeWeights", ::kelvra::test_support::probability_model_fixture_rows({"w1", "w2", "w3"}));
  const ProbabilitySpecification specification = probability_model_fixture_spec(weighted);
  // The weights 1, 0 and 3 sum to 4, which gives the masses 1/4, 0 and 3/4 expected below.
  const json statuses = {{"w1", ::kelvra::test_support::probability_model_fixture_exact("1")},
                         {"w2", ::kelvra::test_support::probability_model_fixture_exact("0")},
                         {"w3", ::kelvra::test_support::probability_model_fixture_exact("3")}};
  WalkTestBudget budget;
  auto model = prepare_probability_model(specification, statuses, budget.budget);
  ASSERT_TRUE(model.has_value()) << model.error();
  // Taken after preparation, which draws on the same budget, so the difference covers the walk
  // alone.
  const std::uint64_t before = budget.budget.integer_operations;
  WalkTestVisits visits;
  ASSERT_TRUE(probability_scan_outcomes(*model, budget.budget, visits.step()).has_value());
  // The atom of weight 0 is still visited, with mass 0; the walk doesn't skip impossible outcomes.
  EXPECT_EQ(visits.lines, (std::vector<std::string>{R"({"id":"a","kind":"atom"} 1/4)", R"({"id":"b","kind":"atom"} 0)",
                                                    R"({"id":"c","kind":"atom"} 3/4)"}));
  EXPECT_EQ(budget.budget.candidates, 3u);
  // Three candidates at three operations each; looking up a law row adds nothing.
  EXPECT_EQ(budget.budget.integer_operations - before, 9u);

  // The ranks run from 0 to 2, so 3 is the first one past the end. That is a success holding no
  // outcome, not an error.
  auto past_end = probability_outcome_at(*model, 3, budget.budget);
  ASSERT_TRUE(past_end.has_value());
  EXPECT_FALSE(past_end->has_value());

  // A counting space walks the counting engine's order.
  const ProbabilitySpecification draws =
      probability_model_fixture_spec(::kelvra::test_support::probability_model_fixture_draws(3, 2, "forbidden"));
  auto draw_model = prepare_probability_model(draws, statuses, budget.budget);
  ASSERT_TRUE(draw_model.has_value()) << draw_model.error();
  WalkTestVisits draw_visits;
  ASSERT_TRUE(probability_scan_outcomes(*draw_model, budget.budget, draw_visits.step()).has_value());
  // Two draws from three members without repetition give 3 * 2 = 6 ordered outcomes, each of mass
  // 1/6.
  ASSERT_EQ(draw_visits.lines.size(), 6u);
  EXPECT_EQ(draw_visits.lines[1],
            print_json_value(json::array({probability_model_fixture_member(0), probability_model_fixture_member(2)})) +
                " 1/6");
}

// A walk over one draw rewrites only the positions that change from one
// outcome to the next; each outcome must still be the one its rank names,
// and each candidate must cost what finding it by rank costs.
TEST(ProbabilityWalk, ADrawWalkShowsEachRankedOutcomeAtItsCost) {
  struct Case {
    int members;
    int length;
    const char* repetition;
  };
  // Three draws from three members with repetition give 27 outcomes; three from four without
  // repetition give 4 * 3 * 2 = 24.
  for (const Case& drawn : {Case{3, 3, "allowed"}, Case{4, 3, "forbidden"}}) {
    SCOPED_TRACE(std::to_string(drawn.members) + " " + drawn.repetition);
    const ProbabilitySpecification specification = probability_model_fixture_spec(
        ::kelvra::test_support::probability_model_fixture_draws(drawn.members, drawn.length, drawn.repetition));
    const json statuses = json::object();
    WalkTestBudget walking;
    auto model = prepare_probability_model(specification, statuses, walking.budget);
    ASSERT_TRUE(model.has_value()) << model.error();
    // Worked out from the cardinality alone, 1/27 in the first case, so the walk's mass is checked
    // against a separate calculation.
    const std::string mass = format_fraction_text(rational_from_parts("1", model->cardinality.get_str()).value());
    std::vector<std::string> ranked;
    // Pays for the lookups by rank and nothing else, since its total is compared below without
    // subtracting a starting count.
    WalkTestBudget ranking;
    const std::uint64_t walk_start = walking.budget.integer_operations;
    for (mpz_class rank = 0; rank < model->cardinality; ++rank) {
      auto outcome = probability_outcome_at(*model, rank, ranking.budget);
      ASSERT_TRUE(outcome.has_value() && outcome->has_value());
      ranked.push_back(print_json_value(**outcome) + " " + mass);
    }
    WalkTestVisits visits;
    ASSERT_TRUE(probability_scan_outcomes(*model, walking.budget, visits.step()).has_value());
    // Comparing the full list would show a position left over from the previous outcome as well as
    // a wrong order.
    EXPECT_EQ(visits.lines, ranked);
    // For the 27 outcomes of the first case, the walk may cost only 27 candidate charges more than
    // the lookups by rank.
    EXPECT_EQ(walking.budget.integer_operations - walk_start,
              ranking.budget.integer_operations + kProbabilityWalkCandidateCharge * ranked.size());
  }
}

TEST(ProbabilityWalk, SharesOneHundredThousandCandidatesAcrossTheComputation) {
  // As many tickets as the budget has candidates. The limit is tested before the counter rises, so
  // the last ticket, met at 99,999, is still admitted.
  const ProbabilitySpecification tickets =
      probability_model_fixture_spec(::kelvra::test_support::probability_model_fixture_tickets(100'000));
  const json statuses = json::object();
  WalkTestBudget budget;
  auto model = prepare_probability_model(tickets, statuses, budget.budget);
  ASSERT_TRUE(model.has_value()) << model.error();
  WalkTestVisits visits;
  visits.keep = false;
  auto walked = probability_scan_outcomes(*model, budget.budget, visits.step());
  ASSERT_TRUE(walked.has_value()) << walked.error();
  EXPECT_EQ(visits.count, 100'000u);
  // A second walk of the same computation fails at its first candidate.
  WalkTestVisits again;
  auto second = probability_scan_outcomes(*model, budget.budget, again.step());
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(probability_model_fixture_error_text(second.error()),
            "computation_limit: This traversal reached 100,000 candidates.");
  EXPECT_EQ(again.count, 0u);

  // With one candidate too few left, a die stops at its last face.
  const ProbabilitySpecification die = probability_model_fixture_spec(walk_test_die());
  WalkTestBudget short_budget;
  auto die_model = prepare_probability_model(die, statuses, short_budget.budget);
  ASSERT_TRUE(die_model.has_value());
  // Leaves room for five candidates: the counter goes from 99,995 to 100,000 over five faces, and
  // the sixth is refused before its step is called.
  short_budget.budget.candidates = kBudgetCandidateLimit - 5;
  WalkTestVisits faces;
  auto stopped = probability_scan_outcomes(*die_model, short_budget.budget, faces.step());
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().message, "This traversal reached 100,000 candidates.");
  EXPECT_EQ(faces.count, 5u);
}

// A constrained root: every base arrangement is a candidate; only the
// matching ones reach the step.
TEST(ProbabilityWalk, FilteredWalkCountsEveryBaseArrangement) {
  // Two draws from three members with repetition make 3 * 3 = 9 base arrangements, whatever the
  // predicate keeps.
  const auto constrained = [](json predicate) {
    return ::kelvra::test_support::probability_model_fixture_counting(
        {::kelvra::test_support::probability_model_fixture_pool(3)},
        {{"kind", "constrained"},
         {"id", "c"},
         {"base", ::kelvra::test_support::probability_model_fixture_draw("d", 2, "allowed")},
         {"predicate", std::move(predicate)}});
  };
  const auto position = [](int at, int member) {
    return json{{"kind", "positionIs"}, {"position", at}, {"member", probability_model_fixture_member(member)}};
  };
  const json statuses = json::object();
  {
    const ProbabilitySpecification first_m2 = probability_model_fixture_spec(constrained(position(0, 2)));
    WalkTestBudget budget;
    auto model = prepare_probability_model(first_m2, statuses, budget.budget);
    ASSERT_TRUE(model.has_value()) << model.error();
    // With the first draw fixed to member 2, the second is free among three members.
    ASSERT_EQ(model->cardinality, 3);
    const std::uint64_t before = budget.budget.candidates;
    WalkTestVisits visits;
    ASSERT_TRUE(probability_scan_outcomes(*model, budget.budget, visits.step()).has_value());
    // The mass is 1/3, shared among the matching outcomes, not 1/9 of the base arrangements.
    EXPECT_EQ(
        visits.lines.front(),
        print_json_value(json::array({probability_model_fixture_member(2), probability_model_fixture_member(0)})) +
            " 1/3");
    EXPECT_EQ(visits.count, 3u);
    // The six arrangements that fail the condition are charged as well.
    EXPECT_EQ(budget.budget.candidates - before, 9u);
  }
  // A condition that holds nowhere: every base arrangement visited, the step
  // never called.
  const json nowhere = {{"kind", "all"}, {"terms", {position(0, 0), position(0, 1)}}};
  json nowhere_spec = constrained(nowhere);
  const ProbabilitySpecification empty_filter = probability_model_fixture_spec(nowhere_spec);
  WalkTestBudget budget;
  auto space = prepare_probability_model(empty_filter, statuses, budget.budget);
  // Preparation refuses a space without outcomes, so the walk over one needs a model put together
  // by hand.
  ASSERT_FALSE(space.has_value());
  EXPECT_EQ(space.error().code, "empty_sample_space");
  // Walk the same space as a model taken as far as its root.
  ProbabilityModel model;
  model.specification = &empty_filter;
  model.input_statuses = &statuses;
  const auto* counting = std::get_if<space::Counting>(&empty_filter.space);
  ASSERT_NE(counting, nullptr);
  auto root = counting_validate_and_resolve(counting->specification, statuses);
  ASSERT_TRUE(root.has_value());
  model.counting_root = std::move(*root);
  // A uniform mass is divided out before the first candidate, even if no outcome follows, so the
  // divisor must not be zero. The filtered walk is bounded by the size of its base, so this 1
  // doesn't cut the nine candidates short.
  model.cardinality = 1;
  budget.budget.candidates = 0;
  WalkTestVisits visits;
  ASSERT_TRUE(probability_scan_outcomes(model, budget.budget, visits.step()).has_value());
  EXPECT_EQ(visits.count, 0u);
  EXPECT_EQ(budget.budget.candidates, 9u);
  // The filtered walk names its own limit.
  budget.budget.candidates = kBudgetCandidateLimit;
  auto capped = probability_scan_outcomes(model, budget.budget, visits.step());
  ASSERT_FALSE(capped.has_value());
  EXPECT_EQ(probability_model_fixture_error_text(capped.error()),
            "computation_limit: The predicate scan reached 100,000 candidates.");
}

TEST(ProbabilityWalk, StopsAtTheFirstErrorOfTheStepOrTheBudget) {
  const ProbabilitySpecification die = probability_model_fixture_spec(walk_test_die());
  const json statuses = json::object();
  WalkTestBudget budget;
  auto model = prepare_probability_model(die, statuses, budget.budget);
  ASSERT_TRUE(model.has_value());
  // Canceled during the first step: the walk stops at the next candidate.
  std::uint64_t calls = 0;
  auto canceled = probability_scan_outcomes(*model, budget.budget,
                                            [&](const json&, const BoundedRational&, ComputationBudget& inner) {
                                              ++calls;
                                              // The step itself succeeds; the error must come from
                                              // the next candidate's charge, which fails before
                                              // the candidate counter rises and so leaves it at 1.
                                              inner.cancel_flag->store(true);
                                              return MathOutcome<void>{};
                                            });
  ASSERT_FALSE(canceled.has_value());
  EXPECT_EQ(canceled.error().code, "canceled");
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(budget.budget.candidates, 1u);

  // A step error on the first outcome: no second candidate is counted.
  WalkTestBudget fresh;
  const MathError refusal = math_error_with_code("invalid_probability", "Stop here.");
  auto failed = probability_scan_outcomes(
      *model, fresh.budget, [&](const json&, const BoundedRational&, ComputationBudget&) -> MathOutcome<void> {
        return std::unexpected(refusal);
      });
  ASSERT_FALSE(failed.has_value());
  // The step's own error comes back unchanged.
  EXPECT_EQ(failed.error(), refusal);
  // The candidate is counted before the step runs, so a failing first step leaves 1, not 0.
  EXPECT_EQ(fresh.budget.candidates, 1u);
}

}  // namespace
}  // namespace kelvra::core::probability_walk_test
