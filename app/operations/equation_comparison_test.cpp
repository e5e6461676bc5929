/*
 * Runs the comparison from text to written record and checks the JSON that comes out. A helper
 * builds a matching item and context, plants an earlier diagnostic and returns both the decision
 * and the record, so tests can tell an error, a refusal and a verdict apart. The cases cover
 * established and refuted answers with their witnesses, refusals over a new or unreadable
 * conclusion, and the counter letter of a periodic solution.
 */
#include "app/operations/equation_comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/testing/operation_documents.h"
#include "app/testing/scalar_items.h"
#include "core/notation.h"

namespace kelvra::app::equation_comparison_test {
namespace {

// The arguments as the request that names check_identity reads them.
IdentityArguments identity_arguments(const nlohmann::json& arguments) {
  // std::get throws if the reader yields arguments of another kind, so a mistake in the operation
  // name shows at once.
  return std::get<IdentityArguments>(read_operation_arguments("check_identity", arguments));
}

using nlohmann::json;
using testing::exact_value;

// The decision and the record are kept side by side because a refusal, where the decision is
// false, still writes a diagnostic to check.
struct ComparisonRun {
  Result<bool> decided;
  json record;
};

// x and y are known scalars; y is given as 2 when `given_y` is set.
ComparisonRun run_comparison(std::string_view item_text, std::string_view conclusion, bool given_y = false,
                             std::string_view earlier_code = "relation_unavailable") {
  Item item = testing::scalar_item_version("item-cmp", "cmp", item_text);
  item.notebook_id = "nb";
  item.context_version_id = "ctx-cmp";
  Context context;
  context.id = "ctx-cmp";
  context.notebook_id = "nb";
  context.scope_id = "s";
  context.target_symbol_id = "s:x";
  // These ids have to match those the parser gives the letters of the conclusion. Otherwise x
  // itself would be refused as a new letter.
  context.symbols = {ContextSymbol{"s:x", "x", "scalar"}, ContextSymbol{"s:y", "y", "scalar"}};
  if (given_y) context.given_values = {json{{"symbolId", "s:y"}, {"value", exact_value(2)}}};
  OperationRecord record = new_operation_record(item, context, "check_identity");
  // The planted diagnostic serves both kinds of test: a verdict has to remove it, and a refusal
  // has to replace it or, when it is informative, keep it.
  record.diagnostic = new_app_error(earlier_code, "earlier");
  auto decided = compare_equations_without_evaluation(item, context, identity_arguments({{"conclusion", conclusion}}),
                                                      record, core::lookup_notation("en"));
  return {std::move(decided), write_operation_record(record)};
}

TEST(EquationComparisonWithoutEvaluation, EstablishesOrRefutesWithAWitness) {
  // With y = 2, the item x + y = 5 holds at x = 3, so its residual is 3 + 2 - 5 = 0, while x = 4
  // leaves 3 - 4 = -1. For x^2 = 4 against x = 2 the witness is -2, which solves only the item.
  // The roots of x^2 = 2 are irrational, so that case expects an exact root in place of a rational
  // value.
  const struct {
    const char* item;
    const char* conclusion;
    bool given_y;
    const char* outcome;
    const char* claim;
    const char* method;
    json witness;  // the members that matter; null when established
  } cases[] = {
      {"x^2 = 4", "x^2 - 4 = 0", false, "established", "Equivalent solution sets in this context",
       "rationalFormComparison", nullptr},
      {"x^2 - 9", "(x - 3)(x + 3)", false, "established", "Identical expressions in this context",
       "rationalFormComparison", nullptr},
      // The given value is put into both before comparing: x + 2 = 5 against x = 3.
      {"x + y = 5", "x = 3", true, "established", "Equivalent solution sets in this context",
       "rationalFormComparison", nullptr},
      // y is no letter of the witness: it was put in before comparing.
      {"x + y = 5", "x = 4", true, "refuted", "The proposed equivalence", "counterexample",
       {{"targetSymbolId", "s:x"},
        {"value", exact_value(3)},
        {"values", {{"s:x", exact_value(3)}}},
        {"premiseResidual", exact_value(0)},
        {"conclusionResidual", exact_value(-1)}}},
      // The lost root is the point where only the item holds.
      {"x^2 = 4", "x = 2", false, "refuted", "The proposed equivalence", "counterexample",
       {{"values", {{"s:x", exact_value(-2)}}}, {"premiseResidual", exact_value(0)}}},
      {"x^2 = 2", "x^2 = 3", false, "refuted", "The proposed equivalence", "exactSolutionSetComparison",
       {{"targetSymbolId", "s:x"},
        {"exact", {{"kind", "quadraticRoot"}, {"branch", "minus"}}},
        {"notation", "-\\sqrt{2}"},
        {"solves", "premise"}}},
      {"x^2 - 9", "x^2 + 9", false, "refuted", "The proposed equivalence", "counterexample",
       {{"targetSymbolId", "s:x"}, {"conclusionSides", {{"defined", true}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " / " + c.conclusion);
    const ComparisonRun run = run_comparison(c.item, c.conclusion, c.given_y);
    // An error and a refusal are different outcomes: this line rules out the error, the next one
    // the refusal.
    ASSERT_TRUE(run.decided) << run.decided.error().message;
    EXPECT_TRUE(*run.decided);
    EXPECT_EQ(run.record.at("outcome"), c.outcome);
    EXPECT_EQ(run.record.at("claim"), c.claim);
    EXPECT_EQ(run.record.at("method"), c.method);
    EXPECT_FALSE(run.record.contains("diagnostic"));
    // The values put in are listed with the answer; without any the record
    // has no such member.
    if (c.given_y) {
      EXPECT_EQ(run.record.at("givenValues"), json::array({{{"symbolId", "s:y"}, {"value", exact_value(2)}}}));
    } else {
      EXPECT_FALSE(run.record.contains("givenValues"));
    }
    if (c.witness.is_null()) {
      EXPECT_TRUE(run.record.at("result").is_null());
      EXPECT_FALSE(run.record.contains("witness"));
      continue;
    }
    const json& witness = run.record.at("witness");
    for (const auto& [key, value] : c.witness.items()) {
      // Objects are compared member by member, one level deep, so a case can list just the parts
      // it cares about, such as the kind and branch of an exact root.
      if (value.is_object()) {
        for (const auto& [inner, inner_value] : value.items()) {
          EXPECT_EQ(witness.at(key).at(inner), inner_value) << key;
        }
      } else {
        EXPECT_EQ(witness.at(key), value) << key;
      }
    }
  }
}

// The context knows x and y, so z is new. Whether scope_required is written depends on the earlier
// code: relation_unavailable gives way to it, degree_unavailable does not.
TEST(EquationComparisonWithoutEvaluation, DeclinesANewLetterOrAnUnreadableConclusion) {
  const struct {
    const char* conclusion;
    const char* earlier_code;
    const char* code;  // empty: the reader's own refusal
  } cases[] = {
      {"x = z", "relation_unavailable", "scope_required"},
      // An informative diagnostic already there is kept.
      {"x = z", "degree_unavailable", "degree_unavailable"},
      {"x = (", "relation_unavailable", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.conclusion) + " over " + c.earlier_code);
    const ComparisonRun run = run_comparison("x = 1", c.conclusion, false, c.earlier_code);
    ASSERT_TRUE(run.decided) << run.decided.error().message;
    EXPECT_FALSE(*run.decided);
    EXPECT_EQ(run.record.at("outcome"), "unavailable");
    const json& diagnostic = run.record.at("diagnostic");
    // The code of a parsing failure is left open; the case only requires that the planted one was
    // replaced.
    if (*c.code == '\0') {
      EXPECT_NE(diagnostic.at("code"), "relation_unavailable");
      continue;
    }
    EXPECT_EQ(diagnostic.at("code"), c.code);
    if (c.code == std::string_view("scope_required")) {
      EXPECT_EQ(diagnostic.at("message"), "A new symbol needs an explicit context before this step can be checked.");
    }
  }
}

TEST(EquationComparisonWithoutEvaluation, APeriodicCounterIsNoNewLetter) {
  const ComparisonRun run = run_comparison("\\sin(x) = 0", "x = k\\pi");
  ASSERT_TRUE(run.decided) << run.decided.error().message;
  // The defaults let this pass when the record has no diagnostic at all. Whether the comparison
  // reaches a verdict is left open; what matters is that k was not refused.
  EXPECT_NE(run.record.value("diagnostic", json::object()).value("code", ""), "scope_required");
}

}  // namespace
}  // namespace kelvra::app::equation_comparison_test
