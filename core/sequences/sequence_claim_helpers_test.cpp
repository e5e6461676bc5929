/*
 * Pins the edges of the claim helpers: which near misses of a scope text are refused, and which
 * exact values survive each filter.
 */
#include "core/sequences/sequence_claim_helpers.h"

#include <gtest/gtest.h>

namespace kelvra::core::sequence_claim_helpers_test {
namespace {

// Builds a rational from text, whole numbers taking the default denominator of 1.
BoundedRational q(const char* numerator, const char* denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}

TEST(SequenceClaimHelpers, ScopeTextIsExact) {
  EXPECT_EQ(sequences_claim_scope_text("finiteRange"), "finiteRange");
  EXPECT_EQ(sequences_claim_scope_text("declaredDomain"), "declaredDomain");
  // Each string misses in one way: a capital first letter, a trailing space, no text, a lower-case
  // letter inside.
  for (const char* other : {"FiniteRange", "finiteRange ", "", "declareddomain"}) {
    EXPECT_EQ(sequences_claim_scope_text(other), std::nullopt) << other;
  }
  EXPECT_EQ(sequences_claim_scope_text(std::nullopt), std::nullopt);
}

TEST(SequenceClaimHelpers, KeptValues) {
  EXPECT_EQ(keep_if_equal_rational(q("2", "4"), q("1", "2")), q("1", "2"));
  EXPECT_EQ(keep_if_equal_rational(q("2", "4"), q("1", "3")), std::nullopt);
  EXPECT_EQ(keep_if_equal_rational(q("2", "4"), std::nullopt), std::nullopt);
  // Two absent values are no match either, so a comparison never succeeds for lack of data.
  EXPECT_EQ(keep_if_equal_rational(std::nullopt, std::nullopt), std::nullopt);

  EXPECT_EQ(keep_if_nonnegative_integer(q("0")), q("0"));
  EXPECT_EQ(keep_if_nonnegative_integer(q("7")), q("7"));
  EXPECT_EQ(keep_if_nonnegative_integer(q("-1")), std::nullopt);
  // Positive but not whole, so the denominator test alone has to reject it.
  EXPECT_EQ(keep_if_nonnegative_integer(q("3", "2")), std::nullopt);
  EXPECT_EQ(keep_if_nonnegative_integer(std::nullopt), std::nullopt);

  EXPECT_EQ(sequence_rule_missing_error(),
            (MathError{"interpretation_needed", "Supply the sequence's term rule."}));
}

}  // namespace
}  // namespace kelvra::core::sequence_claim_helpers_test
