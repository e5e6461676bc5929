/*
 * Runs the identity check on small explicit rules, recurrences and a supplied list, and compares
 * the certificate or the error. The fixture turns a candidate expression into a polynomial, passes
 * it to the check with the same meter and prints the resulting box, so successful cases can be
 * compared as exact JSON text.
 */
#include "core/sequences/induction_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/json/format.h"
#include "core/sequences/symbolic_evaluation.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::induction_check_test {
namespace {

using namespace test_support::seq;

// The meter is constructed from the budget, so budget has to be declared first: members are
// initialised in the order of declaration.
class InductionCheckTest : public ::testing::Test {
 protected:
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter{budget};

  // Reads the candidate with no parameter values and no earlier terms, so test candidates may use
  // just numbers and the index. value() throws if the reading fails.
  ProofPolynomial polynomial(const E& expression) {
    return sequences_expr_to_proof_polynomial(expression.x, {}, proof_polynomial_variable(kProofIndexSlot), {},
                                              std::nullopt, meter)
        .value();
  }
  // The printed keys come out in alphabetical order, not in the order in which the certificate's
  // record lists them.
  MathOutcome<std::string> check(const SequenceSpecification& spec, const E& candidate) {
    auto certificate = sequences_check_polynomial_identity(spec, {}, polynomial(candidate), meter);
    if (!certificate) return std::unexpected(certificate.error());
    return print_json_value(*certificate);
  }
};

TEST_F(InductionCheckTest, ExplicitRuleByIdentity) {
  // The rule n² + n and the candidate n(n + 1) are written differently but expand to the same
  // terms, so both sides of the identity print alike.
  EXPECT_EQ(check(explicit_spec(pow(idx(), 2) + idx()), idx() * (idx() + 1)),
            R"({"baseCases":[],"baseIndex":0,"hypothesis":"The candidate gives each required earlier term.",)"
            R"("rule":"rational-polynomial-identity-v1","step":{"identityLatex":)"
            R"("1\\,n^{1}+1\\,n^{2} = 1\\,n^{1}+1\\,n^{2}","outcome":"established","residual":"0"},)"
            R"("termFormula":"1\\,n^{1}+1\\,n^{2}"})");
  // The residual is candidate minus rule: n² + 1 − n² = 1.
  EXPECT_EQ(check(explicit_spec(pow(idx(), 2)), pow(idx(), 2) + 1).error(),
            (MathError{"check_unavailable", "The general identity leaves residual 1."}));
  // The rule's own refusal comes back unchanged.
  EXPECT_EQ(check(explicit_spec(E(1) / idx(), 1), idx()).error().message,
            "This check requires a constant nonzero denominator before cancellation.");
}

TEST_F(InductionCheckTest, RecurrenceByBaseCasesAndStep) {
  EXPECT_EQ(check(recurrence_spec({1}, prev(1) + 2), 2 * idx() + 1),
            R"({"baseCases":[{"actual":{"denominator":"1","numerator":"1"},)"
            R"("candidate":{"denominator":"1","numerator":"1"},"index":0,"outcome":"established"}],)"
            R"("baseIndex":0,"hypothesis":"The candidate gives each required earlier term.",)"
            R"("rule":"natural-number-induction-v1","step":{"identityLatex":"1+2\\,n^{1} = 1+2\\,n^{1}",)"
            R"("outcome":"established","residual":"0"},"termFormula":"1+2\\,n^{1}"})");
  // The base case fails before any step is tried: no shift is charged.
  const std::uint64_t visits = meter.visits;
  // The candidate 2n + 3 has the right step but gives 3 at index 0, where the seed is 1. The step
  // alone would accept it.
  EXPECT_EQ(check(recurrence_spec({1}, prev(1) + 2), 2 * idx() + 3).error(),
            (MathError{"check_unavailable", "The candidate does not match every initial term."}));
  // A bound and not an exact count, because reading the candidate runs on the same meter inside
  // the measured span.
  EXPECT_LT(meter.visits - visits, 20u);

  // Two seeds from index 1, and a rule under which a_n = n² holds:
  // (n-1)² + (n-2)² - (n² - 6n + 5) = n².
  const auto two = sequences_check_polynomial_identity(
      recurrence_spec({1, 4}, prev(1) + prev(2) - (pow(idx(), 2) - 6 * idx() + 5), 1), {},
      polynomial(pow(idx(), 2)), meter);
  // The assertion guards the double dereference below, first of the outcome and then of the box.
  ASSERT_TRUE(two) << two.error();
  EXPECT_EQ((**two)["baseCases"].size(), 2u);
  // The second seed has position 1 but index 2, as the sequence starts at 1. Its value 4 is 2².
  EXPECT_EQ((**two)["baseCases"][1]["index"], 2);
  EXPECT_EQ((**two)["baseCases"][1]["actual"]["numerator"], "4");
  EXPECT_EQ((**two)["baseIndex"], 1);

  // A rule reaching further back than its initial terms fails in the reading.
  EXPECT_EQ(check(recurrence_spec({1}, prev(2)), E(1)).error().message,
            "Supply a candidate for every previous term.");
}

TEST_F(InductionCheckTest, SuppliedListsAreLeftToEnumeration) {
  // The candidate n + 1 would give 1, 2, 3 from index 0, so the refusal comes from the kind of
  // definition and not from a wrong value.
  EXPECT_EQ(check(terms_spec({1, 2, 3}), idx() + 1).error(),
            (MathError{"check_unavailable", "Check a supplied list on its finite domain."}));
}

}  // namespace
}  // namespace kelvra::core::induction_check_test
