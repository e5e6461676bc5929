/*
 * Checks the probability tree on small models whose masses can be counted by hand. A helper takes
 * a specification through the whole sequence, from preparing the model to reading the condition,
 * measuring it and running the operation, with one budget for all steps. Masses are compared as
 * exact rationals, and each row is flattened to a line of text so that a failure shows the member,
 * mass and probability together.
 */
#include "core/probability/probability_arguments.h"
#include "core/probability/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/probability/events.h"
#include "core/probability/model.h"
#include "core/probability/specification_json.h"
#include "core/probability/testing/event_models.h"

namespace kelvra::core::probability_tree_test {
namespace {

using nlohmann::json;
using test_support::probability_answer_text;
using test_support::probability_event_die_statuses;
using test_support::probability_event_die_text;
using test_support::probability_draw_text;
using test_support::probability_specification_of;

MathOutcome<json> tree(const ProbabilitySpecification& specification, const json& statuses, const json& given,
                       const json& arguments) {
  ComputationBudget budget = start_computation_budget();
  auto model = prepare_probability_model(specification, statuses, budget);
  if (!model) return std::unexpected(model.error());
  // A null `given` means no condition, the whole space. Other values must read as an event
  // expression, since the result is dereferenced at once.
  auto condition = given.is_null() ? MathOutcome<EventExpr>(event_expr::Whole{})
                                   : MathOutcome<EventExpr>(*wire_read_event_expr_value(given));
  auto denominator = probability_of_event(*model, *condition, budget);
  if (!denominator) return std::unexpected(denominator.error());
  return probability_tree_operation(*model, *condition, *denominator, read_probability_arguments(arguments), budget);
}

json member(const char* id) { return {{"memberId", id}, {"poolId", "urn"}}; }

json rational(const char* numerator, const char* denominator) {
  return {{"denominator", denominator}, {"numerator", numerator}};
}

// Each row as "member mass probability", for a table to read.
std::vector<std::string> row_lines(const json& answer) {
  std::vector<std::string> lines;
  for (const json& row : answer["rows"]) {
    // A null probability prints as the word null, which the cases below spell out.
    lines.push_back(row["member"]["memberId"].get_ref<const std::string&>() + " " + print_json_value(row["mass"]) +
                    " " + print_json_value(row["probability"]));
  }
  return lines;
}

// Printed by the same function as the rows, so the expected text matches in key order and spacing.
std::string weight(const char* numerator, const char* denominator) { return print_json_value(rational(numerator, denominator)); }

TEST(ProbabilityTree, WeighsEachBranchOfTheNodeUnderTheCondition) {
  // Two of a, b, c in order: six outcomes of 1/6.
  const ProbabilitySpecification draw = probability_specification_of(probability_draw_text(3, 2, "ordered"));
  // The event that position 0 of the root draw is "a". The empty path names the root, and the
  // event holds for ab and ac, 2 of 6 outcomes.
  const json first_a = {{"kind", "primitive"},
                        {"path", json::array()},
                        {"predicate", {{"kind", "positionIs"}, {"position", 0}, {"member", member("a")}}}};
  struct Case {
    json given;
    json arguments;
    json parent_mass;
    std::vector<std::string> rows;
  };
  // The outcomes are ab, ac, ba, bc, ca and cb. At the root each first letter covers two of them,
  // 2/6 = 1/3. After the prefix "a", the rows "b" and "c" are one outcome each, 1/6, and 1/6 over
  // the parent's 1/3 gives 1/2. The page of one row from offset 1 shows only "b", while the parent
  // mass stays 1.
  const std::vector<Case> cases = {
      {nullptr,
       json::object(),
       rational("1", "1"),
       {"a " + weight("1", "3") + " " + weight("1", "3"), "b " + weight("1", "3") + " " + weight("1", "3"),
        "c " + weight("1", "3") + " " + weight("1", "3")}},
      {nullptr,
       {{"prefix", {member("a")}}},
       rational("1", "3"),
       {"b " + weight("1", "6") + " " + weight("1", "2"), "c " + weight("1", "6") + " " + weight("1", "2")}},
      // The root's mass is the condition's probability.
      {first_a,
       json::object(),
       rational("1", "3"),
       {"a " + weight("1", "3") + " " + weight("1", "1"), "b " + weight("0", "1") + " " + weight("0", "1"),
        "c " + weight("0", "1") + " " + weight("0", "1")}},
      // Nothing below "b" meets the condition.
      {first_a,
       {{"prefix", {member("b")}}},
       rational("0", "1"),
       {"a " + weight("0", "1") + " null", "c " + weight("0", "1") + " null"}},
      // Page keys pass through; a caller's nodeId is replaced by the path's.
      {nullptr,
       {{"offset", "1"}, {"count", 1}, {"nodeId", "elsewhere"}},
       rational("1", "1"),
       {"b " + weight("1", "3") + " " + weight("1", "3")}},
  };
  for (const Case& test : cases) {
    auto answer = tree(draw, json::object(), test.given, test.arguments);
    ASSERT_TRUE(answer) << probability_answer_text(answer);
    EXPECT_EQ((*answer)["parentMass"], test.parent_mass) << test.arguments.dump();
    EXPECT_EQ(row_lines(*answer), test.rows) << test.arguments.dump();
    EXPECT_EQ((*answer)["status"], "exact");
    EXPECT_EQ((*answer)["kind"], "tree");
  }
}

TEST(ProbabilityTree, APathNamesAPartOfAProduct) {
  // One of a, b for "first", then one of a, b for "second": four outcomes.
  const ProbabilitySpecification product = probability_specification_of(
      R"({"kind":"probabilityInvestigation","name":"Pairs","experiment":"","parameters":[],
        "space":{"kind":"counting","specification":{"kind":"countingInvestigation","name":"Pairs","parameters":[],
          "pools":[{"kind":"named","id":"urn","name":"Pool","members":[{"id":"a","label":"a"},{"id":"b","label":"b"}]}],
          "root":{"kind":"product","id":"pr","parts":[
            {"id":"first","label":"First","choice":{"kind":"draw","id":"d1","poolId":"urn",
              "length":{"kind":"literal","value":"1"},"order":"ordered","repetition":"forbidden"}},
            {"id":"second","label":"Second","choice":{"kind":"draw","id":"d2","poolId":"urn",
              "length":{"kind":"literal","value":"1"},"order":"ordered","repetition":"forbidden"}}]}}},
        "law":{"kind":"uniform"},"events":[],"variables":[]})");
  const json path = json::array({{{"kind", "productPart"}, {"partId", "second"}}});
  // The condition looks at the first part while the tree shows the second, so the two paths
  // differ.
  const json first_a = {{"kind", "primitive"},
                        {"path", {{{"kind", "productPart"}, {"partId", "first"}}}},
                        {"predicate", {{"kind", "positionIs"}, {"position", 0}, {"member", member("a")}}}};
  auto answer = tree(product, json::object(), first_a, {{"path", path}});
  ASSERT_TRUE(answer) << probability_answer_text(answer);
  // No member of the second part is chosen yet, so only the condition counts: aa and ab, 2 of 4.
  EXPECT_EQ((*answer)["parentMass"], rational("1", "2"));
  // Each row keeps one outcome, aa or ab, so 1/4 over 1/2 gives 1/2.
  EXPECT_EQ(row_lines(*answer), (std::vector<std::string>{"a " + weight("1", "4") + " " + weight("1", "2"),
                                                          "b " + weight("1", "4") + " " + weight("1", "2")}));
}

TEST(ProbabilityTree, RefusesPathsAndSpacesWithoutATree) {
  const ProbabilitySpecification draw = probability_specification_of(probability_draw_text(3, 2, "ordered"));
  const ProbabilitySpecification die = probability_specification_of(probability_event_die_text());
  // An empty `expected` marks a refusal by the counting engine, of which only the code is
  // compared.
  struct Case {
    const ProbabilitySpecification* specification;
    json arguments;
    std::string expected;
  };
  // A null path counts as present and fails to read, unlike an absent one. The step "partOf" does
  // not read either, while part "x" reads but is not found in a plain draw. The die has atoms, so
  // it is refused with or without a path. Member "z" is not in the pool.
  const std::vector<Case> cases = {
      {&draw, {{"path", nullptr}}, "invalid_probability: Choose a primitive path."},
      {&draw, {{"path", {{{"kind", "partOf"}}}}}, "invalid_probability: Choose a primitive path."},
      {&draw,
       {{"path", {{{"kind", "productPart"}, {"partId", "x"}}}}},
       "invalid_probability: This outcome path does not belong to the captured construction."},
      {&die, json::object(), "invalid_probability: This selector requires a Counting space."},
      {&die, {{"path", json::array()}}, "invalid_probability: This selector requires a Counting space."},
      {&draw, {{"prefix", {member("z")}}}, ""},
  };
  for (const Case& test : cases) {
    // The die's statuses go to both models; the draw needs none, as the first test runs it with an
    // empty object.
    auto answer = tree(*test.specification, probability_event_die_statuses(), nullptr, test.arguments);
    if (test.expected.empty()) {
      // The counting engine's own refusal passes through.
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().code, "invalid_counting");
    } else {
      EXPECT_EQ(probability_answer_text(answer), test.expected) << test.arguments.dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::core::probability_tree_test
