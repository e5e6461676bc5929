/*
 * Checks the workspace's answer in its written JSON form. Small builders make an item and a
 * context, and workspace_readiness reduces the operations to one short text per operation id while
 * checking the parts of an entry that do not depend on the case. The tests then cover an item
 * without a context, the fields of a prepared evaluation, and a table of items and contexts with
 * the readiness expected of each operation.
 */
#include "app/scalar_items/workspace.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/scalar_items/evaluation.h"
#include "app/scalar_items/profile.h"
#include "app/testing/scalar_items.h"
#include "core/parser/item_reader.h"
#include "core/json/codec_value.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app::scalar_workspace_test {
namespace {

using nlohmann::json;

Item workspace_item(std::string_view text) { return testing::scalar_item_version("i1", "v1", text); }

// A context targeting x, with an evaluation argument of 3 unless told.
Context workspace_context(bool with_argument = true) {
  Context context;
  context.id = "c1";
  context.scope_id = "s";
  context.target_symbol_id = "s:x";
  if (with_argument) {
    // The argument 3 is built as the rational 3/1 and stored in its wire form, the form the
    // context holds it in.
    context.evaluation_argument =
        json{{"value", core::wire_write_rational_value(core::rational_from_parts("3", "1").value())}};
  }
  return context;
}

// The refusals the workspace makes itself, never taken from the evaluation.
const std::map<std::string, std::string> kWorkspaceOwnRefusals = {
    {"equation_required", "This operation requires an equation."},
    {"form_unavailable", "This factor form is unavailable in the selected domain."},
    {"quadratic_required", "Completing the square requires a quadratic."},
};

// Each readiness entry as "status" or "status code", by operation id, after
// checking what every entry holds whatever its status.
std::map<std::string, std::string> workspace_readiness(const json& answer) {
  const ScalarProfile profile = read_scalar_algebra_profile();
  const json& operations = answer.at("operations");
  EXPECT_EQ(operations.size(), profile.operations.size());
  std::map<std::string, std::string> out;
  // The size check above does not end the test, so the loop is bounded by both lists: an answer
  // that is too short is reported, not read past its end.
  for (std::size_t i = 0; i < operations.size() && i < profile.operations.size(); ++i) {
    const json& entry = operations[i];
    const ScalarProfileOperation& operation = profile.operations[i];
    // Operations are matched by position, so this also proves that the answer keeps the profile's
    // order.
    EXPECT_EQ(entry.at("operation"), (json{{"id", operation.id}, {"version", 1}}));
    EXPECT_EQ(entry.at("prerequisites"), json(operation.prerequisites));
    const json& reasons = entry.at("reasons");
    const std::string status = entry.at("status").get<std::string>();
    if (status == "ready") {
      EXPECT_EQ(reasons, json::array()) << operation.id;
      out[operation.id] = status;
      continue;
    }
    EXPECT_EQ(reasons.size(), 1u) << operation.id;
    // The check above lets the run go on, so an empty list has to be skipped before reasons[0] is
    // read. The operation is then absent from the map, and the failed check is what reports it.
    if (reasons.empty()) continue;
    // A refusal taken from the evaluation is the whole of its error.
    const json& diagnostic = answer.at("diagnostic");
    // The code tells where a refusal came from. With assumptions and no argument, evaluate says
    // needs_context while the diagnostic says constraint_unavailable, so the two are not compared;
    // the other refused operations carry the diagnostic's code and must equal it in full, message
    // included.
    if (!diagnostic.is_null() && reasons[0].at("code") == diagnostic.at("code")) {
      EXPECT_EQ(reasons[0], diagnostic) << operation.id;
    }
    const std::string code = reasons[0].at("code").get<std::string>();
    if (auto own = kWorkspaceOwnRefusals.find(code); own != kWorkspaceOwnRefusals.end()) {
      EXPECT_EQ(reasons[0], (json{{"code", code}, {"message", own->second}})) << operation.id;
    }
    // An equation-only operation on x^2 - 1, for example, becomes "unavailable equation_required".
    out[operation.id] = status + " " + code;
  }
  return out;
}

// The answer's keys in the order they are written.
std::vector<std::string> workspace_keys(const json& answer) {
  std::vector<std::string> keys;
  // nlohmann::json keeps the keys of an object sorted, so the expected lists are alphabetical.
  // Comparing whole lists also catches a key that should have been left out, such as the profile.
  for (const auto& [key, value] : answer.items()) keys.push_back(key);
  return keys;
}

TEST(ScalarWorkspace, WithoutContextOnlyExplainIsReady) {
  // The item is an equation, so no operation can be refused for lack of one, and the missing
  // context is the only reason left to report.
  const json answer = core::write_json_value(scalar_item_workspace(workspace_item("x^2 - 1 = 0"), nullptr));
  EXPECT_EQ(workspace_keys(answer),
            (std::vector<std::string>{"availableViews", "diagnostic", "operations", "result", "status"}));
  EXPECT_EQ(answer.at("diagnostic"),
            (json{{"code", "interpretation_needed"}, {"message", "Interpret this item to calculate with it."}}));
  EXPECT_TRUE(answer.at("result").is_null());
  EXPECT_EQ(answer.at("status"), "unavailable");
  for (const auto& [id, readiness] : workspace_readiness(answer)) {
    EXPECT_EQ(readiness, id == "explain" ? "ready" : "unavailable interpretation_needed") << id;
  }
}

TEST(ScalarWorkspace, PreparedEvaluationIsCarriedWithTheProfile) {
  const Item item = workspace_item("x^2 - 1");
  const Context context = workspace_context();
  const json answer = core::write_json_value(scalar_item_workspace(item, &context));

  // The evaluation is prepared a second time with its own counter, also starting at 0 as in the
  // workspace, so that both results are built from the same start.
  std::uint64_t counter = 0;
  auto evaluation = prepare_scalar_evaluation(item, context, counter);
  // Has to stop the test on failure, because the evaluation is dereferenced just below.
  ASSERT_TRUE(evaluation) << evaluation.error().message;
  const json expected_head = {
      {"availableViews", {"graph", "forms", "solutions", "working"}},
      {"diagnostic", nullptr},
      {"profile", {{"id", "scalar-algebra-v1"}, {"version", 1}}},
      {"result", wire_write_equation_solution_value(*evaluation)},
      {"status", "ready"},
  };
  json head = answer;
  // The operations are taken out so that the rest can be compared as a whole; their content is
  // left to the table test.
  head.erase("operations");
  EXPECT_EQ(head, expected_head);
  EXPECT_EQ(workspace_keys(answer), (std::vector<std::string>{"availableViews", "diagnostic", "operations", "profile",
                                                              "result", "status"}));
}

TEST(ScalarWorkspace, ReadinessFollowsTheItemAndItsContext) {
  Context assumed = workspace_context(false);
  // Any one assumption will do here; it refers to i2, an item other than the i1 under test.
  assumed.assumptions = {ItemRef{"i2", "v2"}};
  const Context without_argument = workspace_context(false);
  const Context with_argument = workspace_context();

  struct Case {
    const char* name;
    const char* text;  // empty: no meaning
    const Context* context;
    const char* status;
    const char* message;  // the diagnostic's; null when the evaluation is prepared
    const char* others;  // the readiness of every operation not listed
    std::map<std::string, std::string> listed;
  };
  const std::string not_equation = "unavailable equation_required";
  // Each row gives the readiness common to most operations and lists the exceptions. 2x + 1 has no
  // square to complete, and x^2 + 1 has no real roots and so no real factors, yet both evaluations
  // are prepared. An inequality is no equation, so the four equation operations give that reason
  // before the evaluation's own. In the last row the two powers cancel, but the limit is still
  // reported. Only the row without a meaning refuses explain.
  const Case cases[] = {
      {"an expression", "x^2 - 1", &with_argument, "ready", nullptr, "ready",
       {{"solve", not_equation}, {"simplify_sides", not_equation}, {"add_both_sides", not_equation},
        {"multiply_both_sides", not_equation}}},
      {"no evaluation argument", "x^2 - 1 = 0", &without_argument, "ready", nullptr, "ready",
       {{"evaluate", "needsContext needs_context"}}},
      {"a linear equation", "2x + 1 = 0", &with_argument, "ready", nullptr, "ready",
       {{"complete_square", "unavailable quadratic_required"}}},
      {"a quadratic without real factors", "x^2 + 1 = 0", &with_argument, "ready", nullptr, "ready",
       {{"factor", "unavailable form_unavailable"}}},
      {"assumptions and no argument", "x^2 - 1 = 0", &assumed, "unavailable",
       "Constraint-aware solving requires a later profile; the assumptions remain attached.",
       "unavailable constraint_unavailable",
       {{"evaluate", "needsContext needs_context"}, {"explain", "ready"}}},
      {"an inequality", "x < 2", &with_argument, "unavailable",
       "This relation is preserved; inequality solving is not available in this profile.",
       "unavailable relation_unavailable",
       {{"solve", not_equation}, {"simplify_sides", not_equation}, {"add_both_sides", not_equation},
        {"multiply_both_sides", not_equation}, {"explain", "ready"}}},
      {"an unresolved parameter", "x^2 - a = 0", &with_argument, "needsContext",
       "Supply a value for a or choose it as the target.", "needsContext needs_context",
       {{"explain", "ready"}}},
      {"no meaning", "", &with_argument, "unavailable", "This item needs an interpretation.",
       "unavailable interpretation_needed",
       {{"solve", not_equation}, {"simplify_sides", not_equation}, {"add_both_sides", not_equation},
        {"multiply_both_sides", not_equation}}},
      {"too much expansion", "(x+1)^{300} - (x+1)^{300} = 0", &with_argument, "limitExceeded",
       "This expression requires more symbolic expansion than the current notebook supports.",
       "limitExceeded computation_limit", {{"explain", "ready"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = workspace_item(c.text);
    const json answer = core::write_json_value(scalar_item_workspace(item, c.context));
    EXPECT_EQ(answer.at("status"), c.status);
    // A null message in the table stands for a prepared evaluation, and the profile key must be
    // present in exactly those cases.
    EXPECT_EQ(answer.contains("profile"), c.message == nullptr);
    if (c.message == nullptr) {
      EXPECT_TRUE(answer.at("diagnostic").is_null());
    } else {
      EXPECT_EQ(answer.at("diagnostic").at("message"), c.message);
      EXPECT_TRUE(answer.at("result").is_null());
    }
    // The readiness text holds only the status and code, so the message for a missing argument is
    // checked here separately.
    if (!c.context->evaluation_argument) {
      // Evaluate asks for its argument whatever the evaluation gave.
      for (const json& entry : answer.at("operations")) {
        if (entry.at("operation").at("id") != "evaluate") continue;
        EXPECT_EQ(entry.at("reasons"),
                  json::array({{{"code", "needs_context"}, {"message", "Supply an evaluation argument."}}}));
      }
    }
    for (const auto& [id, readiness] : workspace_readiness(answer)) {
      auto listed = c.listed.find(id);
      EXPECT_EQ(readiness, listed == c.listed.end() ? c.others : listed->second) << id;
    }
  }
}

}  // namespace
}  // namespace kelvra::app::scalar_workspace_test
