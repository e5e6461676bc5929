/*
 * Checks the case lists made by adding a term to both sides of a relation, or multiplying or
 * dividing both sides by it. One test compares a full JSON record character by character, which
 * pins down the keys, their order and the nested expressions. The wider table compares a short
 * outline of each record, so that the sign cases stay readable. The remaining tests cover items
 * that are not a single relation, terms with no rational form, and a canceled budget.
 */
#include "core/algebra/both_sides.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/solving_helpers.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::both_sides_test {
namespace {

using test_support::read_test_expression;
using test_support::read_test_item;

// Each call starts a fresh budget, so work spent on one table row cannot make a later row fail.
MathOutcome<nlohmann::json> apply(std::string_view relation, std::string_view operation, std::string_view term) {
  ComputationBudget budget = start_computation_budget();
  return apply_to_both_sides(read_test_item(relation), operation, read_test_expression(term), budget);
}

// The record with every expression reduced to its notation: {cases
// [{conditions [notation], result notation, retainsOriginal}], conditions
// [notation]}, enough to tell the cases apart.
std::string outline(const nlohmann::json& record) {
  // Using at() makes a condition without a notation throw and fail the test, where a lenient
  // lookup could hide it.
  auto notations = [](const nlohmann::json& conditions) {
    nlohmann::json out = nlohmann::json::array();
    for (const nlohmann::json& condition : conditions) out.push_back(condition.at("notation"));
    return out;
  };
  nlohmann::json cases = nlohmann::json::array();
  for (const nlohmann::json& one : record.at("cases")) {
    nlohmann::json brief = {{"conditions", notations(one.at("conditions"))},
                            {"result", one.at("result").at("notation")}};
    // The key is copied only when present, so an outline also shows that adding writes no
    // retainsOriginal at all.
    if (one.contains("retainsOriginal")) brief["retainsOriginal"] = one.at("retainsOriginal");
    cases.push_back(std::move(brief));
  }
  // nlohmann::json keeps object keys sorted and dump() adds no spaces, so the result can be
  // compared as plain text.
  return nlohmann::json{{"cases", cases}, {"conditions", notations(record.at("conditions"))}}.dump();
}

// A symbolic factor of an inequality: three sign cases in order, the
// negative one reversed, the zero one keeping the original relation.
TEST(BothSides, WholeRecordOfMultiplyingAnInequalityBySymbol) {
  // The fragments below list their keys alphabetically, as dump() writes them. Numerators and
  // denominators are strings in the record, not JSON numbers.
  const std::string zero = R"({"kind":"rational","value":{"denominator":"1","numerator":"0"}})";
  const std::string three = R"({"kind":"rational","value":{"denominator":"1","numerator":"3"}})";
  const std::string x = R"({"id":"s:x","kind":"symbol"})";
  const std::string k = R"({"id":"s:k","kind":"symbol"})";
  // The term stands on the left and zero on the right. `op` is the stored operator code, and
  // `sign` is the same operator as it appears in the notation.
  auto condition = [&](std::string_view op, std::string_view sign) {
    return R"({"left":)" + k + R"(,"notation":"k )" + std::string(sign) + R"( 0","operator":")" + std::string(op) +
           R"(","right":)" + zero + "}";
  };
  // The notation is pasted in unescaped, so callers pass it already in JSON form: the two
  // backslashes in a raw string stand for one in the record's value.
  auto item = [&](std::string_view op, const std::string& left, const std::string& right, std::string_view notation) {
    return R"({"kind":"expression","meaning":{"family":{"id":"scalar-v1","version":2},"payload":{"kind":"relation","left":)" +
           left + R"(,"operator":")" + std::string(op) + R"(","right":)" + right + R"(}},"notation":")" +
           std::string(notation) + R"("})";
  };
  // The term is the second factor on both sides, x · k and not k · x, and the comparison is
  // sensitive to that order.
  auto times_k = [&](const std::string& side) {
    return R"({"factors":[)" + side + "," + k + R"(],"kind":"multiply"})";
  };
  // The cases come in the order greater, less, equal. For x ≤ 3 times k, a positive k keeps "le",
  // a negative k turns it into "ge", and k = 0 returns x ≤ 3 untouched with retainsOriginal true.
  const std::string expected = R"({"cases":[{"conditions":[)" + condition("gt", ">") + R"(],"result":)" +
                               item("le", times_k(x), times_k(three), R"(x \\cdot k \\le 3 \\cdot k)") +
                               R"(,"retainsOriginal":false},{"conditions":[)" + condition("lt", "<") +
                               R"(],"result":)" +
                               item("ge", times_k(x), times_k(three), R"(x \\cdot k \\ge 3 \\cdot k)") +
                               R"(,"retainsOriginal":false},{"conditions":[)" + condition("eq", "=") +
                               R"(],"result":)" + item("le", x, three, R"(x \\le 3)") +
                               R"(,"retainsOriginal":true}],"conditions":[],"exhaustive":true,"kind":"cases"})";
  auto record = apply("x ≤ 3", kMultiplyBothSides, "k");
  ASSERT_TRUE(record) << record.error();
  EXPECT_EQ(record->dump(), expected);
}

TEST(BothSides, CasesBySignOfTheTerm) {
  struct Case {
    std::string_view relation;
    std::string_view operation;
    std::string_view term;
    // Written as outline() dumps it, so a LaTeX backslash is doubled here too.
    std::string_view expected;
  };
  // Sides are combined but not simplified: x < 3 times -1 stays x · -1 > 3 · -1. For a constant,
  // its sign is tested against each case: -1 meets only "lt", so one reversed case remains. For x
  // ≠ 3 times -2 the cases are just "ne" and "eq", so "ne" remains and nothing is reversed.
  const Case cases[] = {
      // Adding needs no condition and has no original to retain.
      {"x < 3", kAddBothSides, "5", R"({"cases":[{"conditions":[],"result":"x + 5 < 3 + 5"}],"conditions":[]})"},
      {"x = 3", kAddBothSides, "-k", R"({"cases":[{"conditions":[],"result":"x - k = 3 - k"}],"conditions":[]})"},
      // A constant keeps only the sign case it satisfies.
      {"x < 3", kMultiplyBothSides, "2",
       R"({"cases":[{"conditions":["2 > 0"],"result":"x \\cdot 2 < 3 \\cdot 2","retainsOriginal":false}],)"
       R"("conditions":[]})"},
      {"x < 3", kMultiplyBothSides, "-1",
       R"({"cases":[{"conditions":["-1 < 0"],"result":"x \\cdot -1 > 3 \\cdot -1","retainsOriginal":false}],)"
       R"("conditions":[]})"},
      {"x ≥ 1", kDivideBothSides, "-1/2",
       R"({"cases":[{"conditions":["\\frac{-1}{2} < 0"],"result":"\\frac{x}{\\frac{-1}{2}} \\le \\frac{1}{\\frac{-1}{2}}",)"
       R"("retainsOriginal":false}],"conditions":[]})"},
      {"x = 3", kDivideBothSides, "0",
       R"({"cases":[{"conditions":["0 = 0"],"result":"x = 3","retainsOriginal":true}],"conditions":[]})"},
      {"x > 3", kDivideBothSides, "0",
       R"({"cases":[{"conditions":["0 = 0"],"result":"x > 3","retainsOriginal":true}],"conditions":[]})"},
      // The sign is that of the term's exact form, not of how it is written.
      {"x < 3", kMultiplyBothSides, "k - k",
       R"({"cases":[{"conditions":["k - k = 0"],"result":"x < 3","retainsOriginal":true}],"conditions":[]})"},
      // An equation or its negation needs only nonzero against zero.
      {"x = 3", kMultiplyBothSides, "k",
       R"({"cases":[{"conditions":["k \\ne 0"],"result":"x \\cdot k = 3 \\cdot k","retainsOriginal":false},)"
       R"({"conditions":["k = 0"],"result":"x = 3","retainsOriginal":true}],"conditions":[]})"},
      {"x ≠ 3", kMultiplyBothSides, "-2",
       R"({"cases":[{"conditions":["-2 \\ne 0"],"result":"x \\cdot -2 \\ne 3 \\cdot -2","retainsOriginal":false}],)"
       R"("conditions":[]})"},
      // The term's own definedness conditions head the record.
      {"x = 3", kDivideBothSides, "1/x",
       R"({"cases":[{"conditions":["\\frac{1}{x} \\ne 0"],"result":"\\frac{x}{\\frac{1}{x}} = \\frac{3}{\\frac{1}{x}}",)"
       R"("retainsOriginal":false},{"conditions":["\\frac{1}{x} = 0"],"result":"x = 3","retainsOriginal":true}],)"
       R"("conditions":["x \\ne 0"]})"},
  };
  for (const Case& c : cases) {
    auto record = apply(c.relation, c.operation, c.term);
    ASSERT_TRUE(record) << c.relation << " " << c.operation << " " << c.term << ": " << record.error();
    // The outline leaves out these two fields, so they are checked on the record itself.
    EXPECT_EQ(record->at("exhaustive"), true);
    EXPECT_EQ(record->at("kind"), "cases");
    EXPECT_EQ(outline(*record), c.expected) << c.relation << " " << c.operation << " " << c.term;
  }
}

TEST(BothSides, Refusals) {
  struct Case {
    std::string_view relation;
    std::string_view term;
    std::string_view code;
    std::string_view message;
  };
  const std::string_view select = "Select a relation for this transformation.";
  // An expression, a function definition and a conjunction are each refused. The conjunction holds
  // two relations, but the operation takes a single one and does not spread over its parts.
  const Case cases[] = {
      {"x + 1", "2", kCodeRelationRequired, select},
      {"f(x) = x^2", "2", kCodeRelationRequired, select},
      {"x > 0 ∧ x < 1", "2", kCodeRelationRequired, select},
      // The selection is refused before the term is read.
      {"x + 1", "1/(x - x)", kCodeRelationRequired, select},
  };
  for (const Case& c : cases) {
    // The operation can stay fixed, because the item is checked before the operation is looked at.
    auto record = apply(c.relation, kMultiplyBothSides, c.term);
    ASSERT_FALSE(record) << c.relation;
    EXPECT_EQ(record.error().code, c.code) << c.relation;
    EXPECT_EQ(record.error().message, c.message) << c.relation;
  }
}

// A term without a rational form ends the operation with its own failure,
// and so does a canceled budget; no partial record.
TEST(BothSides, FailuresOfTheTermPassThrough) {
  ComputationBudget budget = start_computation_budget();
  auto undefined =
      apply_to_both_sides(read_test_item("x < 3"), kDivideBothSides, read_test_expression("1/(x - x)"), budget);
  ASSERT_FALSE(undefined);
  // The expected error is taken from reading the same term directly, under a budget of its own, so
  // the test requires the failure to pass through unchanged without fixing its wording.
  ComputationBudget reference = start_computation_budget();
  auto direct = expr_to_rational_form(read_test_expression("1/(x - x)"), reference);
  ASSERT_FALSE(direct);
  EXPECT_EQ(undefined.error(), direct.error());

  ComputationBudget canceled = start_computation_budget();
  // The flag is set before the call, and the budget is used only for reading the term. The
  // relation x < 3 is valid, so the "canceled" code must come from that reading.
  canceled.cancel_flag->store(true);
  auto stopped =
      apply_to_both_sides(read_test_item("x < 3"), kMultiplyBothSides, read_test_expression("k + 1"), canceled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::both_sides_test
