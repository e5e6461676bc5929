/*
 * Exercises the engine's entry through its JSON overload, with one small specification whose
 * counts are easy to work out by hand. The tests cover which refusal wins when a request has
 * several problems, which problems come back as status answers instead of failures, and how nodeId
 * selects the node. The evaluate helper turns both results into text, so one string comparison
 * covers either.
 */
#include "core/counting/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::core::counting_entry_test {
namespace {

using nlohmann::json;

// root: a product of "first" (2 of a, b, c, unordered: 3) and "second"
// (n of a, b, c, ordered with repetition: 3^n).
CountingSpecification pairs_specification() {
  // Nodes have the ids root, d1 and d2, while first and second are part ids; the tests rely on the
  // two sets being different. With n = 1 the root has 3 * 3 = 9 outcomes.
  return CountingSpecification{
      .kind = "countingInvestigation",
      .name = "Letters",
      .parameters = {CountingParameter{"n", "n"}},
      .pools = {pool::Named{"p", "Letters", {Member{"a", "A"}, Member{"b", "B"}, Member{"c", "C"}}}},
      .root =
          choice::Product{
              "root",
              {Part{"first", "First", choice::Draw{"d1", "p", size_ref::Literal{"2"}, "unordered", "forbidden", {}}},
               Part{"second", "Second", choice::Draw{"d2", "p", size_ref::Parameter{"n"}, "ordered", "allowed", {}}}}},
  };
}

const CountingParameterValues& n_is_one() {
  static const CountingParameterValues values = json::parse(R"({"n":{"status":"exact","value":"1"}})");
  return values;
}

// Tests that claim something for every operation loop over this list, so a newly registered name
// has to be added here to be covered.
const std::vector<std::string>& operation_names() {
  static const std::vector<std::string> names = {"counting_tree", "counting_count", "counting_outcomes",
                                                 "check_counting_claim", "counting_order_groups"};
  return names;
}

std::string evaluate(const CountingSpecification& specification, const CountingParameterValues& values, const std::string& name,
                     const json& arguments) {
  ComputationBudget budget = start_computation_budget();
  auto answer = counting_evaluate_operation(specification, values, name, arguments, budget);
  // The prefix marks a failure; a status answer prints as plain JSON, so an expected string also
  // fixes which of the two came back.
  if (!answer) return "error: " + answer.error().code + " " + answer.error().message;
  return print_json_value(*answer);
}

TEST(CountingEvaluateOperation, RefusesNamesThenSpecificationsThenNodes) {
  CountingSpecification invalid = pairs_specification();
  // One extra letter in the kind makes the specification invalid. Paired with an unknown name it
  // must yield the name's refusal, and paired with a registered name its own, which proves the
  // order of the checks.
  invalid.kind = "countingInvestigations";
  EXPECT_EQ(evaluate(invalid, n_is_one(), "counting_counts", json::object()),
            "error: invalid_counting Choose a registered counting operation.");
  EXPECT_EQ(evaluate(pairs_specification(), n_is_one(), "Counting_count", json::object()),
            "error: invalid_counting Choose a registered counting operation.");
  EXPECT_EQ(evaluate(invalid, n_is_one(), "counting_count", json::object()),
            "error: invalid_counting Name the counting space and use at most sixteen pools and parameters.");
  // A part id is no node id; the claim check finds its own node, yet the
  // entry's nodeId must still name one.
  for (const std::string& name : operation_names()) {
    EXPECT_EQ(evaluate(pairs_specification(), n_is_one(), name, json{{"nodeId", "first"}}),
              "error: invalid_counting Choose a node of this captured model.")
        << name;
  }
}

TEST(CountingEvaluateOperation, AnUnsetParameterIsAStatusForEveryOperation) {
  const std::string missing =
      R"({"diagnostic":{"code":"missing_input","message":"A parameter is unset."},"kind":"count","status":"missingInput"})";
  for (const std::string& name : operation_names()) {
    // The nodeId names no node, yet the missing parameter is what gets reported: resolving fails
    // before a node is looked up.
    EXPECT_EQ(evaluate(pairs_specification(), json::object(), name, json{{"nodeId", "nowhere"}}), missing) << name;
  }
  // A value past its limit is a status too, not a failure.
  EXPECT_EQ(evaluate(pairs_specification(), json::parse(R"({"n":{"status":"exact","value":"129"}})"), "counting_count",
                     json::object()),
            R"({"diagnostic":{"code":"input_limit","message":"This field supports at most 128."},)"
            R"("kind":"count","status":"limitExceeded"})");
}

TEST(CountingEvaluateOperation, ChoosesTheNodeByNodeId) {
  // Joins the node's id and its count, so each check shows both which node was picked and its
  // size. A failure text is not JSON, so parsing it throws and the test fails.
  const auto value_of = [](const json& arguments) {
    const json answer = json::parse(evaluate(pairs_specification(), n_is_one(), "counting_count", arguments));
    return answer["evidence"]["nodeId"].get<std::string>() + " " + answer["value"].get<std::string>();
  };
  EXPECT_EQ(value_of(json::object()), "root 9");
  // A nodeId that is a number is ignored rather than refused, and the root is used.
  EXPECT_EQ(value_of(json{{"nodeId", 5}}), "root 9");
  // Two of three letters without order or repetition give 3; d2 draws one letter from three, which
  // also gives 3, so only the id tells these two results apart.
  EXPECT_EQ(value_of(json{{"nodeId", "d1"}}), "d1 3");
  EXPECT_EQ(value_of(json{{"nodeId", "d2"}}), "d2 3");

  // The claim check is handed the root: its claim's own nodeId picks the node.
  const json claim = json::parse(evaluate(pairs_specification(), n_is_one(), "check_counting_claim",
                                          json{{"nodeId", "d1"}, {"claim", {{"kind", "count"}, {"value", "9"}}}}));
  // The claimed 9 is the root's count, while d1 has 3. The claim can hold only if the top-level
  // nodeId was not used for it.
  EXPECT_EQ(claim["outcome"], "established");
  EXPECT_EQ(claim["evidence"]["evidence"]["nodeId"], "root");

  const json groups = json::parse(
      evaluate(pairs_specification(), n_is_one(), "counting_order_groups", json{{"nodeId", "d1"}, {"count", 1}}));
  EXPECT_EQ(groups["unorderedTotal"]["value"], "3");
  const json tree = json::parse(evaluate(pairs_specification(), n_is_one(), "counting_tree", json{{"nodeId", "d2"}}));
  // With n = 1 the first draw has one branch for each of the three letters.
  EXPECT_EQ(tree["rows"].size(), 3U);
  const json page = json::parse(evaluate(pairs_specification(), n_is_one(), "counting_outcomes", json{{"count", 2}}));
  // The requested count shortens the page but not the total, which still covers all nine outcomes.
  EXPECT_EQ(page["rows"].size(), 2U);
  EXPECT_EQ(page["total"]["value"], "9");
}

}  // namespace
}  // namespace kelvra::core::counting_entry_test
