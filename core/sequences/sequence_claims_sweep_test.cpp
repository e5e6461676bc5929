#include "core/sequences/sequence_claims.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/sequences/testing/formula_sweep.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core::sequence_claims_sweep_test {
namespace {

using test_support::seq::SweepCase;

// The counterexample names a real difference: evaluated afresh, the sequence
// has a value there and the candidate another one, or none.
void expect_real_counterexample(const SweepCase& sweep_case, const nlohmann::json& answer) {
  const std::int64_t at = answer["counterexample"]["index"].get<std::int64_t>();
  const auto sides = test_support::seq::sweep_sides_at(sweep_case, at);
  ASSERT_TRUE(sides.sequence) << sweep_case.name << " at " << at << ": " << sides.sequence.error();
  EXPECT_EQ(answer["counterexample"]["actual"]["value"], wire_write_rational_value(*sides.sequence)) << sweep_case.name;
  if (sides.candidate) {
    EXPECT_NE(*sides.candidate, *sides.sequence) << sweep_case.name << " refuted at " << at << " where both agree";
  } else {
    EXPECT_EQ(sides.candidate.error().code, "undefined_expression") << sweep_case.name;
  }
}

// Over the declared domain and over a window of 20 values, every refutation
// shows a real difference, every true formula the proofs cover is
// established, and a window established by enumeration agrees throughout.
TEST(SequenceClaimsSweep, OutcomesAgreeWithTheTerms) {
  const std::vector<SweepCase> cases = test_support::seq::draw_formula_sweep_cases(0xc1a1'2026, 320);
  int refuted = 0;
  for (const SweepCase& sweep_case : cases) {
    const std::string text = test_support::seq::sweep_candidate_text(sweep_case.candidate.x);
    const bool term_claim = sweep_case.claim == "term";
    const nlohmann::json window = {{term_claim ? "fromIndex" : "fromCount", term_claim ? sweep_case.spec.first : 0},
                                   {"count", 20}};
    for (const char* scope : {"declaredDomain", "finiteRange"}) {
      nlohmann::json request = {{"claim", sweep_case.claim}, {"candidate", text}, {"scope", scope}};
      if (std::string_view(scope) == "finiteRange") request["range"] = window;
      ComputationBudget budget = start_computation_budget();
      const auto answer = sequences_check_formula(sweep_case.spec, {}, read_sequence_arguments(request), budget);
      ASSERT_TRUE(answer) << sweep_case.name << " (" << text << "): " << answer.error();
      const std::string outcome = (*answer)["outcome"];
      if (sweep_case.must_prove) {
        EXPECT_EQ(outcome, "established") << sweep_case.name << " " << scope;
      }
      if (outcome == "refuted") {
        ++refuted;
        expect_real_counterexample(sweep_case, *answer);
      } else if (outcome == "established" && std::string_view(scope) == "finiteRange") {
        const auto difference = test_support::seq::first_sweep_difference(sweep_case, 20);
        EXPECT_FALSE(difference) << sweep_case.name << " established on a window but differs at " << difference->at;
      }
    }
  }
  EXPECT_GT(refuted, 150);
}

}  // namespace
}  // namespace kelvra::core::sequence_claims_sweep_test
