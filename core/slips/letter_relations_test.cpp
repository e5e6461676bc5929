/*
 * Checks the verdict on a relation at one whole-number value: the helper reads the text, takes out
 * the relation and evaluates it. One test covers the operators and missing values, the other the
 * failures that must come back as errors.
 */
#include "core/slips/letter_relations.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "core/parser/item_reader.h"

namespace kelvra::core::letter_relations_test {
namespace {

MathOutcome<bool> holds_at(std::string_view text, std::int64_t at) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) return std::unexpected(reading.error());
  const auto* relation = std::get_if<item::Relation>(&reading->item);
  // Returning false alone would satisfy a row that expects false, so the failure is recorded
  // first.
  if (relation == nullptr) {
    ADD_FAILURE() << text << ": not a relation";
    return false;
  }
  // A fresh budget for each call keeps one row from using up the next one's.
  ComputationBudget budget = start_computation_budget();
  return relation_holds_at_letter_value(relation->op, relation->left, relation->right, "s:x",
                                        rational_from_integer(at), budget);
}

TEST(RelationHoldsAtLetterValue, SignOfTheDifferenceByOperator) {
  struct Case {
    std::string_view text;
    std::int64_t at;
    bool holds;
  };
  // At 2, |x − 5| is 3, so > 2 holds; at 3, 1/(x − 2) is exactly 1, the edge where ≥ 1 still
  // holds.
  const Case cases[] = {
      {"2x < 5", 2, true},
      {"2x \\le 4", 2, true},
      {"2x > 4", 2, false},
      {"2x \\ne 4", 2, false},
      {"2x \\ge 4", 2, true},
      {"2x = 4", 2, true},
      {"2x = 4", 3, false},
      {"|x - 5| > 2", 2, true},
      // A side without a value makes the relation false, whatever the operator.
      {"1/(x - 2) \\ne 0", 2, false},
      {"0 \\le 1/(x - 2)", 2, false},
      {"1/(x - 2) \\ge 1", 3, true},
  };
  for (const Case& c : cases) {
    auto result = holds_at(c.text, c.at);
    ASSERT_TRUE(result) << c.text << ": " << result.error();
    EXPECT_EQ(*result, c.holds) << c.text << " at " << c.at;
  }
}

TEST(RelationHoldsAtLetterValue, EvaluationFailuresPassThrough) {
  // Another letter or a root cannot be weighed, on either side; the failure
  // is not read as false.
  for (const std::string_view text : {"x + y < 5", "x < \\sqrt{x}"}) {
    auto result = holds_at(text, 2);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().code, "absolute_unavailable") << text;
  }
}

}  // namespace
}  // namespace kelvra::core::letter_relations_test
