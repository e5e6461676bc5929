/*
 * Runs the identity check on expressions given as text: form_of turns each into a rational form
 * and check compares two of them. One test pins a complete record, one compares shortened records
 * over several pairs, and the last cancels the budget to see the failure come through.
 */
#include "core/algebra/identity.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/rational_forms/expr_rational_form.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::identity_test {
namespace {

RationalForm form_of(std::string_view text) {
  ComputationBudget budget = start_computation_budget();
  auto form = expr_to_rational_form(test_support::read_test_expression(text), budget);
  EXPECT_TRUE(form) << text << ": " << (form ? "" : form.error().message);
  // An expression that cannot be read marks the test as failed but still yields an empty form, so
  // the remaining checks run.
  return form ? *form : RationalForm{};
}

MathOutcome<nlohmann::json> check(std::string_view first, std::string_view second) {
  ComputationBudget budget = start_computation_budget();
  // Each form is built on a budget of its own, so the outcome returned here reflects the
  // comparison alone.
  return check_polynomial_identity(form_of(first), form_of(second), budget);
}

// Equal on the common domain only: x/x is 1 wherever x ≠ 0, and the record
// says so through its condition; the notation is written from the forms.
TEST(Identity, WholeRecordOfXOverXAndOne) {
  auto record = check("x/x", "1");
  ASSERT_TRUE(record) << record.error();
  // Comparing the dumped text pins key order and spelling as well as values. The notation is 1 = 1
  // because x/x was normalized before the check saw it.
  EXPECT_EQ(record->dump(),
            R"({"claim":"equalOnCommonDefinedDomain","conditions":[{"left":{"id":"s:x","kind":"symbol"},)"
            R"("notation":"x \\ne 0","operator":"ne","right":{"kind":"rational","value":{"denominator":"1",)"
            R"("numerator":"0"}}}],"equal":true,"kind":"identity","method":"polynomialIdentity","notation":"1 = 1"})");
}

TEST(Identity, EqualityAndConditionsOfPairs) {
  struct Case {
    std::string_view first;
    std::string_view second;
    std::string_view expected;
  };
  // For 1/x and 1/y the difference is (y - x)/(x·y), so the product joins the conditions after x
  // and y, and the numerator left over makes them unequal.
  const Case cases[] = {
      {"(x + 1)^2", "x^2 + 2x + 1", R"({"conditions":[],"equal":true})"},
      // A pair that differs still reads as the equation claimed.
      {"x", "x + 1", R"({"conditions":[],"equal":false,"notation":"x = x + 1"})"},
      // The conditions of both sides, then those the subtraction adds.
      {"1/x", "(y - y + 1)/x", R"({"conditions":["x \\ne 0","x^{2} \\ne 0"],"equal":true})"},
      {"1/x", "1/y", R"({"conditions":["x \\ne 0","y \\ne 0","x \\cdot y \\ne 0"],"equal":false})"},
  };
  for (const Case& c : cases) {
    auto record = check(c.first, c.second);
    ASSERT_TRUE(record) << c.first << " and " << c.second << ": " << record.error();
    // Keeps only what a case states; the JSON object sorts its keys, so the order of filling does
    // not affect the dump.
    nlohmann::json brief = {{"equal", record->at("equal")}, {"conditions", nlohmann::json::array()}};
    for (const nlohmann::json& condition : record->at("conditions"))
      brief["conditions"].push_back(condition.at("notation"));
    // The notation is compared only for cases whose expected text has one.
    if (nlohmann::json::parse(c.expected).contains("notation")) brief["notation"] = record->at("notation");
    EXPECT_EQ(brief.dump(), c.expected) << c.first << " and " << c.second;
  }
}

TEST(Identity, FailureOfTheDifferencePassesThrough) {
  // Both forms are made before the cancellation, on live budgets, so the failure can only come
  // from the subtraction.
  const RationalForm first = form_of("x^2 + 1");
  const RationalForm second = form_of("x");
  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  auto record = check_polynomial_identity(first, second, canceled);
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error().code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::identity_test
