/*
 * Runs sequences_prove_formula on small sequences with known term and sum formulas, and checks
 * both the certificates and the refusals. The prove helper supplies the budget, the meter and an
 * empty set of parameters, and hands back plain JSON for the tests to index or print. One test
 * covers each route, told apart by the keys and texts of the certificate. The last test fixes the
 * exact error for each kind of failed claim.
 */
#include "core/sequences/formula_proofs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/json/format.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::formula_proofs_test {
namespace {

using namespace test_support::seq;

// Each call starts its own budget and meter, so the work of one proof cannot exhaust the next.
MathOutcome<nlohmann::json> prove(const SequenceSpecification& spec, const E& candidate, std::string_view claim) {
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter(budget);
  return sequences_prove_formula(spec, {}, candidate.x, claim, meter);
}

// Used where a candidate is a formula in the number of terms; the sequence rules are written with
// idx().
const E m = idx("m");

TEST(FormulaProofs, PolynomialRoute) {
  const auto term = prove(explicit_spec(2 * idx() + 1), 2 * idx() + 1, "term");
  ASSERT_TRUE(term) << term.error();
  // A proved term claim returns the identity check's certificate as it is, without the induction
  // wrapper that a prefix sum gets.
  EXPECT_EQ((*term)["rule"], "rational-polynomial-identity-v1");
  EXPECT_TRUE((*term)["baseCases"].empty());

  // The first m odd numbers add up to m²: D = 2m + 1, T = 2n - 1.
  const auto odd = prove(explicit_spec(2 * idx() - 1, 1), m * m, "prefixSum");
  ASSERT_TRUE(odd) << odd.error();
  // The full text pins the nesting and both meanings of baseIndex: 0 is the count of the empty sum
  // outside, 1 the sequence's first index inside.
  EXPECT_EQ(print_json_value(*odd),
            R"({"baseCases":[{"actual":{"denominator":"1","numerator":"0"},)"
            R"("candidate":{"denominator":"1","numerator":"0"},"count":0}],"baseIndex":0,)"
            R"("hypothesis":"P(m) sums the first m terms.","rule":"natural-number-induction-v1",)"
            R"j("step":{"identity":"P(m+1)-P(m)=a_(first+m)","outcome":"established"},)j"
            R"("termCertificate":{"baseCases":[],"baseIndex":1,)"
            R"("hypothesis":"The candidate gives each required earlier term.",)"
            R"("rule":"rational-polynomial-identity-v1","step":{"identityLatex":"-1+2\\,n^{1} = -1+2\\,n^{1}",)"
            R"("outcome":"established","residual":"0"},"termFormula":"-1+2\\,n^{1}"}})");

  // Fifth powers: m²(m+1)²(2m²+2m−1)/12, degree six.
  const auto fifth = prove(explicit_spec(pow(idx(), 5), 1),
                           pow(m, 2) * pow(m + 1, 2) * (2 * pow(m, 2) + 2 * m - 1) / 12, "prefixSum");
  // At m = 2 the formula gives 4·9·11/12 = 33, which is 1 + 2^5.
  EXPECT_TRUE(fifth) << fifth.error();

  // A recurrence's sum: a_n = a_(n-1) + 2 from a_0 = 1 sums to m².
  EXPECT_TRUE(prove(recurrence_spec({1}, prev(1) + 2), m * m, "prefixSum"));
}

TEST(FormulaProofs, GeometricRoute) {
  const auto term = prove(explicit_spec(3 * pow(2, idx())), 3 * pow(2, idx()), "term");
  ASSERT_TRUE(term) << term.error();
  // Candidate and rule are the same expression, but 2^n is no polynomial in n, so the proof has to
  // come from the second route. Its base case is 3·2^0 = 3 at index 0.
  EXPECT_EQ(print_json_value(*term),
            R"({"baseCases":[{"actual":{"denominator":"1","numerator":"3"},)"
            R"("candidate":{"denominator":"1","numerator":"3"},"index":0}],"baseIndex":0,)"
            R"("branch":"q ≠ 1","hypothesis":"The candidate gives the current term.",)"
            R"("initial":{"denominator":"1","numerator":"3"},"procedure":"geometric-progression-v1",)"
            R"("ratio":{"denominator":"1","numerator":"2"},"rule":"natural-number-induction-v1",)"
            R"j("step":{"identity":"q^(m+1)=q*q^m","outcome":"established"}})j");

  const auto sum = prove(explicit_spec(3 * pow(2, idx())), 3 * (pow(2, m) - 1), "prefixSum");
  ASSERT_TRUE(sum) << sum.error();
  EXPECT_EQ((*sum)["baseIndex"], 0);
  // The step adds the next term A·q^m. For m = 1 the sum grows from 3·(2 − 1) = 3 to 3·(4 − 1) =
  // 9, by 3·2 = 6.
  EXPECT_EQ((*sum)["step"]["identity"], "P(m+1)-P(m)=A*q^m");
  EXPECT_EQ((*sum)["hypothesis"], "P(m) sums the first m terms.");

  // From index 1 the term index stands for m + 1, and the base case is at 1.
  const auto shifted = prove(explicit_spec(3 * pow(2, idx() - 1), 1), 3 * pow(2, idx() - 1), "term");
  ASSERT_TRUE(shifted) << shifted.error();
  EXPECT_EQ((*shifted)["baseCases"][0]["index"], 1);

  // A recurrence of ratio 1: the term 5·1^n only on the geometric route, the
  // sum 5m already on the polynomial one.
  const auto constant = prove(recurrence_spec({5}, prev(1)), 5 * pow(1, idx()), "term");
  ASSERT_TRUE(constant) << constant.error();
  EXPECT_EQ((*constant)["branch"], "q = 1");
  const auto constant_sum = prove(recurrence_spec({5}, prev(1)), 5 * m, "prefixSum");
  ASSERT_TRUE(constant_sum) << constant_sum.error();
  // Only the geometric certificate has a procedure key, so its absence shows that the polynomial
  // route answered first.
  EXPECT_EQ(constant_sum->count("procedure"), 0u);

  // A halving recurrence summed: 8, 4, 2, … add up to 16 − 16·(1/2)^m.
  EXPECT_TRUE(prove(recurrence_spec({8}, prev(1) / 2), 16 - 16 * pow(frac(1, 2), m), "prefixSum"));
}

// The expected reasons are those of the geometric route, even where sequence and candidate are
// both polynomials. The n^7 row claims a true formula and is still refused: the error reports a
// missing proof, not a disproof.
TEST(FormulaProofs, FailuresSayWhyNoProofWasFound) {
  // Shared by the rows whose sequence is geometric but whose candidate reduces to something else:
  // 4Q against the expected 3Q, and 3Q against 3Q − 3.
  const MathError reduced{"check_unavailable", "The proposed formula did not reduce to the checked geometric formula."};
  const struct {
    const char* name;
    SequenceSpecification spec;
    E candidate;
    std::string_view claim;
    MathError error;
  } rows[] = {
      {"m² + 1 as the sum of odd numbers", explicit_spec(2 * idx() - 1, 1), m * m + 1, "prefixSum",
       {"check_unavailable", "No admitted geometric form was established."}},
      {"n^7 beyond the degree", explicit_spec(pow(idx(), 7)), pow(idx(), 7), "term",
       {"check_unavailable", "No admitted geometric form was established."}},
      {"wrong coefficient", explicit_spec(3 * pow(2, idx())), 4 * pow(2, idx()), "term", reduced},
      {"sum without the -1", explicit_spec(3 * pow(2, idx())), 3 * pow(2, m), "prefixSum", reduced},
      {"another base", explicit_spec(3 * pow(2, idx())), 3 * pow(3, idx()), "term",
       {"check_unavailable", "Use one fixed geometric base for this check."}},
      {"a polynomial recurrence's wrong sum", recurrence_spec({1}, prev(1) + 2), m * m + m, "prefixSum",
       {"check_unavailable", "This recurrence is not a geometric progression."}},
  };
  for (const auto& row : rows) {
    const auto proof = prove(row.spec, row.candidate, row.claim);
    // A proof that unexpectedly succeeds is turned into a default MathError, which matches no row,
    // so it fails the comparison under the row's name.
    EXPECT_EQ(proof ? MathError{} : proof.error(), row.error) << row.name;
  }
}

}  // namespace
}  // namespace kelvra::core::formula_proofs_test
