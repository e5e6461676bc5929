#include "core/probability/claims.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/probability/evaluator.h"
#include "core/probability/model.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/testing/probability_builders.h"
#include "core/probability/testing/event_models.h"

namespace kelvra::core::probability_claims_test {
namespace {

using nlohmann::json;
using test_support::probability_answer_text;
using test_support::probability_event_die_statuses;
using test_support::probability_event_die_text;
using test_support::probability_specification_of;

// The claim checked through the evaluator on the fair die, with the
// budget's candidates already standing at `candidates_used`.
MathOutcome<json> check(const json& claim, std::uint64_t candidates_used = 0) {
  static const ProbabilitySpecification die = probability_specification_of(probability_event_die_text());
  static const json statuses = probability_event_die_statuses();
  ComputationBudget budget = start_computation_budget();
  auto model = prepare_probability_model(die, statuses, budget);
  if (!model) return std::unexpected(model.error());
  budget.candidates = candidates_used;
  return probability_evaluate_on_model(*model, "check_probability_claim", read_probability_arguments({{"claim", claim}}),
                                       budget);
}

const json kOneTwo = {{"kind", "outcomes"},
                      {"keys", {{{"id", "1"}, {"kind", "atom"}}, {{"id", "2"}, {"kind", "atom"}}}}};

TEST(ProbabilityClaim, JudgesTheClaimAgainstItsExactCalculation) {
  struct Case {
    json claim;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {{{"kind", "probability"}, {"eventId", "even"}, {"value", "0.5"}}, "established"},
      // P(low | even) = 1/3, which no terminating decimal equals.
      {{{"kind", "probability"}, {"event", "low"}, {"given", "even"}, {"value", "0.333"}}, "refuted"},
      {{{"kind", "probability"}, {"event", "low"}, {"given", "even"}, {"value", " 2/6 "}}, "established"},
      // Even and {1, 2} are independent; even and low are not.
      {{{"kind", "independence"}, {"leftEventId", "even"}, {"rightEventId", kOneTwo}, {"holds", true}}, "established"},
      {{{"kind", "independence"}, {"leftEventId", "even"}, {"rightEventId", kOneTwo}, {"holds", false}}, "refuted"},
      {{{"kind", "independence"}, {"leftEventId", "even"}, {"rightEventId", "low"}, {"holds", false}}, "established"},
      {{{"kind", "expectation"}, {"variableId", "x"}, {"value", "3.5"}}, "established"},
      {{{"kind", "variance"}, {"variableId", "x"}, {"value", "35/12"}}, "established"},
      {{{"kind", "variance"}, {"variableId", "x"}, {"value", "3"}}, "refuted"},
  };
  for (const Case& test : cases) {
    auto answer = check(test.claim);
    ASSERT_TRUE(answer) << probability_answer_text(answer);
    EXPECT_EQ((*answer)["outcome"], test.outcome) << test.claim.dump();
    EXPECT_EQ((*answer)["claim"], test.claim);
    EXPECT_EQ((*answer)["kind"], "claim");
    EXPECT_EQ((*answer)["status"], "exact");
    EXPECT_EQ((*answer)["calculation"]["status"], "exact");
  }
  // The calculation keeps its own condition; the claim's answer carries it too.
  auto conditioned = check({{"kind", "probability"}, {"event", "low"}, {"given", "even"}, {"value", "1/3"}});
  ASSERT_TRUE(conditioned);
  EXPECT_EQ((*conditioned)["calculation"]["denominator"], (*conditioned)["denominator"]);
  EXPECT_EQ((*conditioned)["calculation"]["kind"], "event");
}

TEST(ProbabilityClaim, AnIncompleteCalculationLeavesTheClaimUnavailable) {
  // "six" needs a scan, stopped after two outcomes; the claim has no value.
  auto answer = check({{"kind", "probability"}, {"eventId", "six"}}, 99'998);
  ASSERT_TRUE(answer) << probability_answer_text(answer);
  EXPECT_EQ((*answer)["outcome"], "unavailable");
  EXPECT_EQ((*answer)["calculation"]["status"], "partial");
}

// A table of values that overflows still has exact moments, and the
// calculation's own status is "exact": the claim is judged on them.
TEST(ProbabilityClaim, ExactMomentsJudgeAClaimPastTheDistributionTable) {
  // Two of 91 members valued 2^i: 4,186 distinct sums.
  const ProbabilitySpecification sums = test_support::probability_indexed_sum_specification(91, 2);
  const json statuses = test_support::probability_indexed_statuses(91, [](std::uint64_t index) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 2, index);
    return power.get_str();
  });
  // A standing clock: the 4,186-value walk takes seconds on a loaded test
  // machine, and the claim must be judged at its counters, not the deadline.
  test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  auto model = prepare_probability_model(sums, statuses, budget);
  ASSERT_TRUE(model) << model.error().message;
  auto answer = probability_evaluate_on_model(
      *model, "check_probability_claim",
      read_probability_arguments(
          {{"claim", {{"kind", "expectation"}, {"variableId", "sum"}, {"value", "4951760157141521099596496894/91"}}}}),
      budget);
  ASSERT_TRUE(answer) << probability_answer_text(answer);
  EXPECT_EQ((*answer)["calculation"]["distributionStatus"], "limitExceeded");
  EXPECT_EQ((*answer)["outcome"], "established");
}

TEST(ProbabilityClaim, RefusesClaimsThatCannotBeJudged) {
  struct Case {
    json claim;
    std::string expected;
  };
  const std::string kind_refusal = "invalid_probability: Choose a probability, independence, expectation or variance claim.";
  const std::vector<Case> cases = {
      {{{"kind", "Probability"}, {"eventId", "even"}, {"value", "1/2"}}, kind_refusal},
      {{{"eventId", "even"}, {"value", "1/2"}}, kind_refusal},
      {5, kind_refusal},
      {nullptr, kind_refusal},
      // The condition is weighed before the kind is looked at.
      {{{"kind", "Probability"}, {"given", {{"kind", "empty"}}}},
       "undefined_conditioning: This event has probability zero; conditional probability is undefined."},
      {{{"kind", "independence"}, {"leftEventId", "even"}, {"rightEventId", "low"}, {"holds", "yes"}},
       "invalid_probability: State whether independence is claimed."},
      {{{"kind", "independence"}, {"leftEventId", "even"}}, "invalid_probability: Choose an event."},
      {{{"kind", "probability"}, {"eventId", "even"}, {"value", 0.5}},
       "invalid_probability: Supply an exact claim value."},
      {{{"kind", "probability"}, {"eventId", "even"}}, "invalid_probability: Supply an exact claim value."},
      {{{"kind", "probability"}, {"eventId", "even"}, {"value", "1e3"}},
       "invalid_probability: Use an exact numeric literal."},
      {{{"kind", "expectation"}, {"value", "1"}}, "invalid_probability: Choose a variable."},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(probability_answer_text(check(test.claim)), test.expected) << test.claim.dump();
  }
}

}  // namespace
}  // namespace kelvra::core::probability_claims_test
