/*
 * Converts expressions with sequences_expr_to_proof_polynomial and compares either the LaTeX of
 * the polynomial or the whole error, code and sentence together. The table uses the plain index
 * variable, one known parameter and one earlier term. The second test replaces the index by a
 * shifted polynomial and then cancels the budget to see how the visit is counted.
 */
#include "core/sequences/symbolic_evaluation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::symbolic_evaluation_test {
namespace {

using namespace test_support::seq;

// An empty `latex` marks a row that must be refused, and only then is `error` compared.
struct Row {
  const char* name;
  E expression;
  std::optional<std::int64_t> base;  // the fixed geometric base, when given
  // The expected polynomial in LaTeX (index name n), or the error.
  std::string latex;
  MathError error{};
};

TEST(SymbolicEvaluation, ExpressionsAsPolynomialsOrTheirRefusal) {
  // These refusals are shared by several rows; rows with the same sentence differ in how they
  // reach it.
  const MathError denominator{"check_unavailable",
                              "This check requires a constant nonzero denominator before cancellation."};
  const MathError one_base{"check_unavailable", "Use one fixed geometric base for this check."};
  const MathError shift{"check_unavailable", "Use a nonnegative constant shift of the geometric exponent."};
  // The two degree limits are told apart: n^7 is refused by the power itself, while (n+1)^6
  // squared passes both powers and fails in the product, at degree 12. For 2^(2n) the exponent
  // less n leaves n, which is no constant shift, and 2^(n-1) leaves -1. n^2/n is refused although
  // it would cancel.
  const Row rows[] = {
      {"n/2", idx() / 2, {}, R"(\frac{1}{2}\,n^{1})"},
      {"1/n", E(1) / idx(), {}, "", denominator},
      {"n^2/n", pow(idx(), 2) / idx(), {}, "", denominator},
      {"n/(k-k)", idx() / (par("k") - par("k")), {}, "", {"undefined_expression", "The candidate has a zero denominator."}},
      {"(n+1)^2", pow(idx() + 1, 2), {}, R"(1+2\,n^{1}+1\,n^{2})"},
      {"n^(1/2)", pow(idx(), frac(1, 2)), {}, "", {"check_unavailable", "This check requires integer powers."}},
      {"2^10", pow(2, 10), {}, "1024"},
      {"(1/2)^-3", pow(frac(1, 2), -E(3)), {}, "8"},
      {"n^7", pow(idx(), 7), {}, "", {"check_unavailable", "Use a polynomial of degree at most six for this check."}},
      {"n^0", pow(idx(), 0), {}, "1"},
      {"2^(2^70)", pow(2, pow(2, 70)), {}, "", {"computation_limit", "The exponent is too large."}},
      {"(n+1)^6 (n+1)^6", pow(idx() + 1, 6) * pow(idx() + 1, 6), {}, "",
       {"computation_limit", "Formula checking supports polynomial degree at most six."}},
      {"2^n", pow(2, idx()), 2, R"(1\,q^m^{1})"},
      {"2^(n+3)", pow(2, idx() + 3), 2, R"(8\,q^m^{1})"},
      {"2^(n-1)", pow(2, idx() - 1), 2, "", shift},
      {"2^(2n)", pow(2, 2 * idx()), 2, "", shift},
      {"2^(n^2)", pow(2, idx() * idx()), 2, "", shift},
      {"3^n", pow(3, idx()), 2, "", one_base},
      {"2^n without a base", pow(2, idx()), {}, "", one_base},
      {"n^n", pow(idx(), idx()), 2, "", one_base},
      {"1^(n+2)", pow(1, idx() + 2), 1, "1"},
      {"k n", par("k") * idx(), {}, R"(5\,n^{1})"},
      {"j n", par("j") * idx(), {}, "", {"missing_input", "Give an exact value for j."}},
      {"previous 2", prev(2), {}, "", {"check_unavailable", "Supply a candidate for every previous term."}},
      {"previous 0", prev(0), {}, "", {"check_unavailable", "Supply a candidate for every previous term."}},
      {"previous 1", prev(1) * idx(), {}, R"(1\,n^{1}\,u_{1}^{1})"},
  };
  // Only `k` has a value. That makes k - k an exact zero and k n equal to 5n, and it leaves `j` as
  // the missing input.
  const ParameterValues values{{"k", rational_from_integer(5)}};
  // With a single earlier term, previous 1 is the only valid reference; previous 0 and previous 2
  // lie just outside on either side.
  const std::vector<ProofPolynomial> earlier{proof_polynomial_variable(kProofFirstEarlierTermSlot)};
  for (const Row& row : rows) {
    // A new budget and meter for each row, so the work of one row cannot use up the allowance of
    // the next.
    ComputationBudget budget = start_computation_budget();
    SequenceMeter meter(budget);
    // Left empty when the row names no base, which is how 2^n comes to be refused in one row and
    // accepted in another.
    std::optional<BoundedRational> base;
    if (row.base) base = rational_from_integer(*row.base);
    const auto result = sequences_expr_to_proof_polynomial(row.expression.x, values,
                                                           proof_polynomial_variable(kProofIndexSlot), earlier, base,
                                                           meter);
    if (row.latex.empty()) {
      // An unexpected success is compared as an empty error, which matches no refusal row because
      // each of them carries a code.
      EXPECT_EQ(result ? MathError{} : result.error(), row.error) << row.name;
    } else {
      // An assertion, not an expectation, because the next line reads the result; a failure here
      // ends the test and skips the remaining rows.
      ASSERT_TRUE(result) << row.name << ": " << result.error();
      EXPECT_EQ(proof_polynomial_latex(*result, "n"), row.latex) << row.name;
    }
  }
}

TEST(SymbolicEvaluation, IndexStandsForTheCallersPolynomial) {
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter(budget);
  // With n = m + 1, 3·2^(n-1) is exactly 3Q: the exponent is measured against
  // m itself.
  ProofPolynomial m_plus_one = proof_polynomial_variable(kProofIndexSlot);
  // The empty monomial is the constant term, so this adds 1 to the variable.
  m_plus_one.terms.emplace(ProofMonomial{}, rational_one());
  // The exponent is (m + 1) - 1 = m, the shift is 0 and the scale is 2^0 = 1, so the factor 3
  // remains. Measured against the index polynomial, the shift would be -1 and the formula would be
  // refused.
  const auto result = sequences_expr_to_proof_polynomial((3 * pow(2, idx() - 1)).x, {}, m_plus_one, {},
                                                         rational_from_integer(2), meter);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(proof_polynomial_latex(*result, "n"), R"(3\,q^m^{1})");
  // One visit per node before anything else: a canceled budget stops at once.
  const std::uint64_t visits = meter.visits;
  // Canceled only after the successful conversion, so the count taken above is the baseline for
  // exactly one more attempt.
  budget.cancel_flag->store(true);
  EXPECT_EQ(sequences_expr_to_proof_polynomial(idx().x, {}, m_plus_one, {}, std::nullopt, meter).error().code,
            "canceled");
  // The refused visit is counted too: the meter goes up by one even though no polynomial is
  // produced.
  EXPECT_EQ(meter.visits, visits + 1);
}

}  // namespace
}  // namespace kelvra::core::symbolic_evaluation_test
