#include "core/sequences/formula_proofs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/sequences/testing/formula_sweep.h"

namespace kelvra::core::formula_proofs_sweep_test {
namespace {

using test_support::seq::SweepCase;

// Every formula the proof establishes agrees with 300 evaluated terms, and
// every true formula of a family the proof covers is established.
TEST(FormulaProofsSweep, ProvedFormulasAgreeWithTheTerms) {
  const std::vector<SweepCase> cases = test_support::seq::draw_formula_sweep_cases(0x5eed'2026, 480);
  int proved = 0;
  int proved_mutants = 0;
  for (const SweepCase& sweep_case : cases) {
    ComputationBudget budget = start_computation_budget();
    SequenceMeter meter(budget);
    const auto proof = sequences_prove_formula(sweep_case.spec, {}, sweep_case.candidate.x, sweep_case.claim, meter);
    if (sweep_case.must_prove) {
      EXPECT_TRUE(proof) << sweep_case.name << ": " << proof.error();
    }
    if (!proof) continue;
    ++proved;
    if (!sweep_case.must_prove) ++proved_mutants;
    const auto difference = test_support::seq::first_sweep_difference(sweep_case, 300);
    EXPECT_FALSE(difference) << sweep_case.name << " was proved but differs at " << difference->at << ": "
                             << difference->what;
  }
  // The sweep reaches both outcomes: most true formulas are proved, and the
  // mutants that stay true (a term formula of an explicit rule moved to a
  // later first index) are proved too.
  EXPECT_GT(proved, static_cast<int>(cases.size()) / 5);
  EXPECT_GT(proved_mutants, 10);
  EXPECT_LT(proved, static_cast<int>(cases.size()) / 2);
}

}  // namespace
}  // namespace kelvra::core::formula_proofs_sweep_test
