/*
 * Runs the check on short texts and compares the written record as JSON. One helper builds the
 * item, the context and a record that already holds a diagnostic, and the tests watch what becomes
 * of it: cleared by a decision, replaced by a decline with a reason, kept by a silent one. The
 * last test covers the error path, where no decision comes back at all.
 */
#include "app/operations/line_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/testing/operation_documents.h"
#include "app/testing/scalar_items.h"
#include "core/notation.h"

namespace kelvra::app::line_checks_test {
namespace {

// The arguments as the request that names check_identity reads them.
IdentityArguments identity_arguments(const nlohmann::json& arguments) {
  // std::get throws if the arguments were read as those of another operation, so a mix-up ends the
  // test instead of passing unnoticed.
  return std::get<IdentityArguments>(read_operation_arguments("check_identity", arguments));
}

using nlohmann::json;
using testing::exact_value;

// Keeps the returned decision next to the record as it stood after the check, already written out
// as JSON.
struct LineCheckRun {
  Result<bool> decided;
  json record;
};

// Puts one item through the check with a fresh document each time, so no case can see what another
// one wrote.
LineCheckRun run_check(std::string_view item_text, const json& arguments) {
  const testing::OperationDocument document;
  Item item = testing::scalar_item_version("item-line", "line", item_text);
  item.notebook_id = "nb";
  item.context_version_id = "ctx";
  // Refers into `document`, which lives until the function returns; the result holds only the
  // decision and the written JSON.
  const Context& context = document.state.contexts.front();
  OperationRecord record = new_operation_record(item, context, "check_identity");
  // A marker left as if by an earlier step. Without it a check that forgot to clear the
  // diagnostic, and one that wrongly wrote none, would look the same as a correct one.
  record.diagnostic = new_app_error("relation_unavailable", "earlier");
  auto decided = check_identity_without_evaluation(item, context, identity_arguments(arguments), record,
                                                   core::lookup_notation("en"));
  return {std::move(decided), write_operation_record(record)};
}

json relation_arguments(std::string_view relation, std::string_view conclusion) {
  return {{"relation", relation}, {"conclusion", conclusion}};
}

// Covers both verdicts of each of the four relations. The expected witnesses can be worked out by
// hand: for "through" with x = 1, y = 2 and the line y = x, the sides are 2 and 1, hence a
// conclusion residual of 1.
TEST(LineChecksWithoutEvaluation, DecidesEachRelationOrRefutesWithAPoint) {
  const struct {
    const char* relation;
    const char* item;
    const char* conclusion;
    const char* outcome;
    const char* claim;
    const char* method;
    json witness;  // the members that matter; null when established
  } cases[] = {
      {"on", "y = 2x + 1", "x = 1 \xE2\x88\xA7 y = 3", "established", "The line holds at the point", "pointOnLine", nullptr},
      {"on", "y = 2x + 1", "x = 1 \xE2\x88\xA7 y = 4", "refuted", "The point on the line", "counterexample",
       {{"targetSymbolId", "s:x"},
        {"value", exact_value(1)},
        {"values", {{"s:x", exact_value(1)}, {"s:y", exact_value(4)}}},
        {"premiseResidual", exact_value(1)},
        {"point", true}}},
      {"through", "x = 1 \xE2\x88\xA7 y = 2", "y = 2x", "established", "The line passes through the point", "throughPoint",
       nullptr},
      {"through", "x = 1 \xE2\x88\xA7 y = 2", "y = x", "refuted", "The line passes through the point", "counterexample",
       {{"targetSymbolId", "s:x"}, {"conclusionResidual", exact_value(1)}, {"through", true}}},
      {"implies", "x + y = 3 \xE2\x88\xA7 x - y = 1", "y = 2x - 3", "established",
       "The system implies the conclusion: it holds at the system's one solution", "systemSolution", nullptr},
      {"implies", "x + y = 3 \xE2\x88\xA7 x - y = 1", "x < 2", "refuted", "The proposed implication", "counterexample",
       {{"values", {{"s:x", exact_value(2)}, {"s:y", exact_value(1)}}}, {"system", true}}},
      // Three equations, one a line: the conclusion is weighed at their one
      // solution a = 4, b = 3, c = 5.
      {"implies", "a + b + c = 12 \xE2\x88\xA7 a - b = 1 \xE2\x88\xA7 c = 5", "a + b = 7", "established",
       "The system implies the conclusion: it holds at the system's one solution", "systemSolution", nullptr},
      {"implies", "a + b + c = 12 \xE2\x88\xA7 a - b = 1 \xE2\x88\xA7 c = 5", "a + b = 8", "refuted",
       "The proposed implication", "counterexample",
       {{"values", {{"s:a", exact_value(4)}, {"s:b", exact_value(3)}, {"s:c", exact_value(5)}}}, {"system", true}}},
      {"graph", "y = 2x + 1", "2y = 4x + 2", "established", "The line is the graph of the equation", "sameGraph",
       nullptr},
      {"graph", "y = 2x + 1", "y = 2x + 3", "refuted", "The line is the graph of the equation", "counterexample",
       {{"targetSymbolId", "s:x"},
        {"value", exact_value(0)},
        {"values", {{"s:x", exact_value(0)}, {"s:y", exact_value(3)}}},
        {"graph", true}}},
      {"graph", "y = x + 1", "y = 2x + 1", "refuted", "The line is the graph of the equation", "counterexample",
       {{"values", {{"s:x", exact_value(1)}, {"s:y", exact_value(3)}}}}},
      {"graph", "y = x^2", "y = x^2 + 1", "refuted", "The line is the graph of the equation", "counterexample",
       {{"values", {{"s:x", exact_value(0)}, {"s:y", exact_value(1)}}}}},
      {"graph", "y = x^2 + x", "y - x = x^2", "established", "The line is the graph of the equation", "sameGraph",
       nullptr},
  };
  for (const auto& c : cases) {
    // Names the case in every failure message below, since all of them share the same assertions.
    SCOPED_TRACE(std::string(c.relation) + ": " + c.item + " / " + c.conclusion);
    const LineCheckRun run = run_check(c.item, relation_arguments(c.relation, c.conclusion));
    // Must be an ASSERT: the next line reads the decision, which isn't there when the check
    // returned an error.
    ASSERT_TRUE(run.decided) << run.decided.error().message;
    // True is expected for refuted cases too, because it means decided and not confirmed.
    EXPECT_TRUE(*run.decided) << run.record.dump();
    EXPECT_EQ(run.record.at("outcome"), c.outcome);
    EXPECT_EQ(run.record.at("claim"), c.claim);
    EXPECT_EQ(run.record.at("method"), c.method);
    // The marker set before the run has to be gone once there is an outcome.
    EXPECT_FALSE(run.record.contains("diagnostic"));
    EXPECT_TRUE(run.record.at("result").is_null());
    // A null in the table stands for an established case, which must carry no witness at all.
    if (c.witness.is_null()) {
      EXPECT_FALSE(run.record.contains("witness"));
      continue;
    }
    const json& witness = run.record.at("witness");
    // Only the members listed in the table are compared, so a witness may hold more than a case
    // spells out.
    for (const auto& [key, value] : c.witness.items()) EXPECT_EQ(witness.at(key), value) << key;
    // These four must be present in every witness, whatever the case lists, since a refutation
    // shows the values of both items.
    for (const char* key : {"premiseSides", "conclusionSides", "premiseResidual", "conclusionResidual"}) {
      EXPECT_TRUE(witness.contains(key)) << key;
    }
  }
}

// Each case stops at a different guard, and the exact code and message tell which one. "y = 3"
// leaves x open and so is no point, while "t = 2x + 1" has the right shape but the wrong letters.
TEST(LineChecksWithoutEvaluation, DeclinesWithTheReason) {
  const struct {
    const char* relation;
    const char* item;
    const char* conclusion;
    // An empty code marks the case whose refusal comes from the reader of the conclusion, so its
    // wording isn't pinned down here.
    const char* code;
    const char* message;
  } cases[] = {
      {"on", "y = 2x + 1", "y = 3", "point_required", "Only a point is weighed on a line."},
      {"on", "y = 2x + z", "x = 1 \xE2\x88\xA7 y = 3", "scope_required",
       "Only a line in the point's letters is weighed at the point."},
      {"through", "y = 2x + 1", "y = 3", "point_required", "Only a point is weighed under a line."},
      {"through", "x = 1 \xE2\x88\xA7 y = 2", "z = 2x", "scope_required",
       "Only a line in the point's letters passes through it."},
      {"implies", "x + y = 3 \xE2\x88\xA7 x - y = 1", "x + 1", "scope_required",
       "Only a relation in the system's letters is weighed at its solution."},
      {"graph", "y = 2x + 1", "y < 2x", "line_required", "Only a line is weighed as a graph."},
      {"graph", "y = 2x + 1", "2x + 1", "line_required", "Only a line is weighed as a graph."},
      {"graph", "t = 2x + 1", "t = 3x", "scope_required", "Only lines in x and y are weighed as graphs."},
      {"graph", "y = x^3", "y = x", "line_required",
       "Only functions of the second degree at most are weighed as graphs."},
      {"graph", "y^2 = x", "y^2 = x + 1", "line_required",
       "Only functions of the second degree at most are weighed as graphs."},
      {"on", "y = 2x + 1", "x = (", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.relation) + ": " + c.item + " / " + c.conclusion);
    const LineCheckRun run = run_check(c.item, relation_arguments(c.relation, c.conclusion));
    ASSERT_TRUE(run.decided) << run.decided.error().message;
    // A decline is a normal answer of false and not an error, which is why the assertion before it
    // still expects a value.
    EXPECT_FALSE(*run.decided);
    EXPECT_EQ(run.record.at("outcome"), "unavailable");
    EXPECT_FALSE(run.record.contains("witness"));
    const json& diagnostic = run.record.at("diagnostic");
    // It is enough here that the marker was replaced and that some message text is there.
    if (*c.code == '\0') {
      // The reader's own refusal of the conclusion.
      EXPECT_NE(diagnostic.at("code"), "relation_unavailable");
      EXPECT_TRUE(diagnostic.at("message").is_string());
      continue;
    }
    EXPECT_EQ(diagnostic.at("code"), c.code);
    EXPECT_EQ(diagnostic.at("message"), c.message);
  }
}

// Covers the declines that must write nothing: parallel equations, a stated rule in object or text
// form, a conclusion that is a number or absent, and relations judged elsewhere.
TEST(LineChecksWithoutEvaluation, DeclinesSilentlyAndLeavesTheRecord) {
  const struct {
    const char* item;
    json arguments;
  } cases[] = {
      {"x + y = 3 \xE2\x88\xA7 x + y = 5", relation_arguments("implies", "x = 1")},
      {"y = 2x + 1", {{"relation", "on"}, {"conclusion", "x = 1 \xE2\x88\xA7 y = 3"}, {"rule", {{"id", "add_both_sides"}}}}},
      {"y = 2x + 1", {{"relation", "graph"}, {"conclusion", "y = 2x + 1"}, {"rule", "add_both_sides"}}},
      {"y = 2x + 1", {{"relation", "on"}, {"conclusion", 3}}},
      {"y = 2x + 1", {{"relation", "on"}}},
      {"y = 2x + 1", relation_arguments("solves", "x = 1 \xE2\x88\xA7 y = 3")},
      {"y = 2x + 1", relation_arguments("comment", "x = 1 \xE2\x88\xA7 y = 3")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    const LineCheckRun run = run_check(c.item, c.arguments);
    // Empty arguments carry no conclusion, so this run turns back before any check and its record
    // shows the starting state for the same item.
    const LineCheckRun untouched = run_check(c.item, json::object());
    ASSERT_TRUE(run.decided) << run.decided.error().message;
    EXPECT_FALSE(*run.decided);
    // Comparing whole records also proves that the marker diagnostic survived, not only that no
    // outcome was added.
    EXPECT_EQ(run.record, untouched.record);
  }
}

// An empty item text has no meaning to read. That is a failure of the item itself, so it comes
// back as an error and not as a decline with a diagnostic.
TEST(LineChecksWithoutEvaluation, AnItemWithoutMeaningIsTheOperationsError) {
  const LineCheckRun run = run_check("", relation_arguments("graph", "y = x"));
  ASSERT_FALSE(run.decided);
  EXPECT_EQ(run.decided.error().code, "interpretation_needed");
}

}  // namespace
}  // namespace kelvra::app::line_checks_test
