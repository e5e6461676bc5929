/*
 * Checks that the evaluator settles the condition first, whichever operation is asked for. A table
 * of requests runs against a die specification, prepared anew for each row, and a row expects
 * either the condition written back with its probability as the denominator, or the diagnostic
 * that stopped it. A second test asks for order groups under a condition, so that another
 * operation is held to the same answer fields.
 */
#include "core/probability/evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/format.h"
#include "core/probability/model.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/testing/probability_builders.h"

namespace kelvra::core::probability_evaluator_test {
namespace {

using nlohmann::json;
using test_support::probability_run_operation;
using test_support::probability_wire_rational;

const json kWhole = {{"kind", "whole"}};

// A non-empty diagnostic marks a row that must fail; its `given` and `denominator` are then not
// compared.
struct ConditionCase {
  std::string name;
  std::string operation;
  json arguments;
  // The condition written back, and its probability; or the diagnostic.
  json given;
  json denominator;
  std::string diagnostic;
};

TEST(ProbabilityEvaluator, WeighsTheConditionBeforeTheOperationAndEchoesIt) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json statuses = test_support::probability_die_statuses();
  // The id "odd" comes back as the declared expression it names, keys in this order, not as the id
  // itself.
  const json odd_expression = {{"keys", json::array({test_support::probability_model_fixture_atom("d1"),
                                                     test_support::probability_model_fixture_atom("d3"),
                                                     test_support::probability_model_fixture_atom("d5")})},
                               {"kind", "outcomes"}};
  const std::string zero = "undefined_conditioning: This event has probability zero; conditional probability is undefined.";
  // The two unknown operation names pin the order of checks. With the impossible condition "never"
  // the condition's diagnostic wins; with "odd", which weighs 1/2, the evaluator gets as far as
  // the name and refuses that.
  const std::vector<ConditionCase> cases = {
      {"no given", "probability_law", json::object(), kWhole, probability_wire_rational("1", "1"), ""},
      {"null given", "probability_law", {{"given", nullptr}}, kWhole, probability_wire_rational("1", "1"), ""},
      {"declared event by id", "probability_law", {{"given", "odd"}}, odd_expression,
       probability_wire_rational("1", "2"), ""},
      {"typed event", "probability_distribution",
       {{"given", {{"kind", "not"}, {"term", {{"kind", "ref"}, {"eventId", "high"}}}}}, {"variableId", "face"}},
       {{"kind", "not"}, {"term", {{"kind", "ref"}, {"eventId", "high"}}}}, probability_wire_rational("2", "3"), ""},
      {"undeclared event", "probability_law", {{"given", "even"}}, {}, {},
       "invalid_probability: Choose a named event in this model."},
      {"zero condition, law", "probability_law", {{"given", "never"}}, {}, {}, zero},
      {"zero condition, distribution", "probability_distribution", {{"given", "never"}, {"variableId", "face"}}, {},
       {}, zero},
      {"zero condition, claim", "check_probability_claim", {{"claim", {{"given", "never"}}}}, {}, {}, zero},
      {"zero condition before the name", "probability_lawless", {{"given", "never"}}, {}, {}, zero},
      {"unknown name after the condition", "Probability_law", {{"given", "odd"}}, {}, {},
       "invalid_probability: Unknown probability operation."},
  };
  for (const ConditionCase& row : cases) {
    SCOPED_TRACE(row.name);
    test_support::ManualBudgetClock clock;
    // Each row gets its own budget, so the work one row uses up cannot push a later row over a
    // limit.
    ComputationBudget budget = start_computation_budget(clock);
    auto model = prepare_probability_model(die, statuses, budget);
    ASSERT_TRUE(model.has_value()) << model.error();
    auto answer = probability_evaluate_on_model(*model, row.operation, read_probability_arguments(row.arguments), budget);
    if (!row.diagnostic.empty()) {
      // gtest evaluates the streamed text only when the assertion fails, so `*answer` is read only
      // if there is an answer.
      ASSERT_FALSE(answer.has_value()) << print_json_value(*answer);
      EXPECT_EQ(answer.error().code + ": " + answer.error().message, row.diagnostic);
      continue;
    }
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(print_json_value((*answer)["given"]), print_json_value(row.given));
    EXPECT_EQ(print_json_value((*answer)["denominator"]), print_json_value(row.denominator));
  }
}

TEST(ProbabilityEvaluator, ConditionsOrderGroupsLikeEveryOperation) {
  const ProbabilitySpecification draws = test_support::probability_three_of_four_specification();
  auto answer = probability_run_operation(draws, json::object(), "probability_order_groups", {{"given", "startsA"}});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  // Without a condition the denominator would be 1/1, so 1/4 shows that "startsA" was weighed.
  EXPECT_EQ(print_json_value((*answer)["denominator"]), print_json_value(probability_wire_rational("1", "4")));
  EXPECT_EQ((*answer)["given"]["kind"], "primitive");
}

}  // namespace
}  // namespace kelvra::core::probability_evaluator_test
