#include "app/foundation/geometry/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/geometry_documents.h"
#include "app/testing/scalar_items.h"
#include "core/functions/function_expr_json.h"

namespace kelvra::app::geometry_commands_test {
namespace {

using nlohmann::json;

constexpr const char* kCapture = "Capture the document version before applying this edit.";
constexpr const char* kConfirm = "Confirm the reviewed symbols and object bindings.";

MathDocumentState empty_notebook() {
  MathDocumentState state;
  state.notebook_id = "nb";
  return state;
}

// The checks at the command's entry come before any review: the payload
// must hold `baseDocumentId` (null passes), an accept needs the JSON value
// true, and only the six edit names are served.
TEST(ApplyGeometryCommand, RefusesAtItsEntryBeforeAnyReview) {
  struct Case {
    const char* name;
    json arguments;
    const char* code;
    const char* message;
  };
  const json null_base = {{"baseDocumentId", nullptr}};
  auto with = [&](json extra) {
    json payload = null_base;
    payload.update(extra);
    return json{{"payload", payload}};
  };
  const Case cases[] = {
      {"accept_function_specification", json::object(), "invalid_request", kCapture},
      {"accept_geometry_construction", json{{"payload", "doc"}}, "invalid_request", kCapture},
      {"remove_geometry_object", json{{"payload", {{"removeObjectId", "A"}}}}, "invalid_request", kCapture},
      {"set_geometry_inputs", json{{"payload", {{"values", json::object()}}}}, "invalid_request", kCapture},
      // Without the document version, a confirmed mapping is not looked at.
      {"accept_geometry_construction", json{{"payload", {{"mappingConfirmed", true}}}}, "invalid_request", kCapture},
      {"accept_function_specification", with(json::object()), "invalid_request", kConfirm},
      {"accept_geometry_construction", with({{"mappingConfirmed", "true"}}), "invalid_request", kConfirm},
      {"accept_function_specification", with({{"mappingConfirmed", 1}}), "invalid_request", kConfirm},
      {"accept_geometry_construction", with({{"mappingConfirmed", false}}), "invalid_request", kConfirm},
      {"review_geometry_construction", with({{"mappingConfirmed", true}}), "invalid_request",
       "This function or construction edit is unavailable."},
      {"set_geometry_view", with(json::object()), "invalid_request",
       "This function or construction edit is unavailable."},
      // Branching needs no confirmation, only the document version.
      {"branch_geometry_construction", json{{"payload", {{"title", "T"}}}}, "invalid_request", kCapture},
      {"branch_geometry_construction", with({{"constructionRef", {{"constructionId", "C"}, {"versionId", "C@1"}}}}),
       "invalid_request", "Choose a recorded construction version."},
      {"append_working_step", json{{"payload", {{"constructionRef", nullptr}}}}, "invalid_request", kCapture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.arguments.dump());
    auto edit = apply_geometry_command_with_budget(c.name, c.arguments, empty_notebook());
    ASSERT_FALSE(edit);
    EXPECT_EQ(edit.error().code, c.code);
    EXPECT_EQ(edit.error().message, c.message);
  }
}

// The entries are walked in ascending byte order of their keys, whatever
// order they were written in: "@" before capitals before small letters,
// and a multi-byte letter after every ASCII one.
TEST(ReadGeometryInputValues, WalksTheKeysInByteOrder) {
  const json payload = json::parse(R"({"values": {"é": 1, "b": 2, "@object:A:x": "3", "B": null, "a": {}}})");
  auto read = read_geometry_input_values(read_geometry_item_request(payload));
  ASSERT_TRUE(read) << read.error().message;
  std::vector<std::string> keys;
  for (const auto& [key, value] : read->entries) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"@object:A:x", "B", "a", "b", "é"}));
  EXPECT_EQ(read->entries[0].second, "3");

  for (const json& values : {json(nullptr), json::array(), json("x = 1")}) {
    auto refused = read_geometry_input_values(read_geometry_item_request(json{{"values", values}}));
    ASSERT_FALSE(refused) << values.dump();
    EXPECT_EQ(refused.error().message, "Supply the exact input values.");
  }
  EXPECT_FALSE(read_geometry_input_values(read_geometry_item_request(json::object())));
}

// The construction "C" of the group "S" (whose context has the scalar a):
// the free points A(0, 0) and B(1, 1), their midpoint M and the parameter k.
testing::GeometryDocumentBuilder moving_construction() {
  testing::GeometryDocumentBuilder builder;
  builder.group.symbols({"a"});
  builder.construction("C")
      .object("A", "A", testing::free_point("0", "0"))
      .object("B", "B", testing::free_point("1", "1"))
      .object("M", "M", core::construct::Midpoint{"A", "B"});
  builder.construction_version("C").parameters.push_back(
      ConstructionParameter{"C:parameter:k", "k", core::testing::fx_read_domain("R")});
  return builder;
}

json input_change(json values, std::string version = "C@1") {
  return {{"constructionRef", {{"constructionId", "C"}, {"versionId", version}}},
          {"values", std::move(values)},
          {"givenValues", json::array({{{"name", "b"}, {"value", "7"}}})}};
}

json expression(std::string_view text) { return core::wire_write_function_expr_value(core::testing::fx_read(text)); }

// A free coordinate moves, a parameter by id or name sets its current
// value, and a shared symbol by name becomes a given of the group; every
// other entry of the payload reaches the review as it came.
TEST(GeometryInputReviewRequest, MovesFreePointsAndSetsParametersAndGivens) {
  testing::GeometryDocumentBuilder builder = moving_construction();
  core::ComputationBudget budget = core::start_computation_budget();
  auto request = geometry_input_review_request(
      builder.state(),
      read_geometry_item_request(input_change({{"@object:B:y", "0"}, {"@object:A:x", "2"}, {"k", "3"}, {"a", "5"}})),
      budget);
  ASSERT_TRUE(request) << request.error().message;
  ASSERT_TRUE(request->objects);
  const json& objects = *request->objects;
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["constructor"]["x"], expression("2"));
  EXPECT_EQ(objects[0]["constructor"]["y"], expression("0"));
  EXPECT_EQ(objects[1]["constructor"]["y"], expression("0"));
  EXPECT_EQ(objects[2]["constructor"]["kind"], "midpoint");
  EXPECT_EQ(request->current_values, (json{{"k", "3"}}));
  EXPECT_EQ(request->request.given_values, json::parse(R"([{"symbolId": "a", "value": "5"}])"));
  ASSERT_TRUE(request->request.construction_ref);
  EXPECT_EQ((**request->request.construction_ref)["versionId"], "C@1");

  // Nothing to change: the objects as stored, no current value, and the
  // payload's own givens.
  auto unchanged =
      geometry_input_review_request(builder.state(), read_geometry_item_request(input_change(json::object())), budget);
  ASSERT_TRUE(unchanged) << unchanged.error().message;
  ASSERT_TRUE(unchanged->objects);
  EXPECT_EQ((**unchanged->objects)[1]["constructor"]["y"], expression("1"));
  EXPECT_EQ(unchanged->current_values, json::object());
  EXPECT_EQ(unchanged->request.given_values, input_change(json::object())["givenValues"]);
}

TEST(GeometryInputReviewRequest, RefusesTheFirstBadEntryInKeyOrder) {
  struct Case {
    json values;
    const char* message;
  };
  const Case cases[] = {
      {{{"@object:A", "1"}}, "Choose a free coordinate."},
      {{{"@object:Z:x", "1"}}, "Choose a current object."},
      {{{"@object:M:x", "1"}}, "Only free coordinates can move directly."},
      {{{"@object:A:z", "1"}}, "Choose x or y."},
      {{{"@object:A:xy", "1"}}, "Choose x or y."},
      {{{"@object:A:", "1"}}, "Choose x or y."},
      {{{"q", "1"}}, "Choose an existing construction input."},
      // "@" sorts before every letter, capitals before small letters.
      {{{"q", "1"}, {"@object:A", "1"}}, "Choose a free coordinate."},
      {{{"k", "1"}, {"Z", "1"}, {"@object:M:y", "1"}}, "Only free coordinates can move directly."},
      {{{"k", "1"}, {"Z", "1"}}, "Choose an existing construction input."},
      {json::array(), "Supply the exact input values."},
  };
  testing::GeometryDocumentBuilder builder = moving_construction();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.dump());
    core::ComputationBudget budget = core::start_computation_budget();
    auto request =
        geometry_input_review_request(builder.state(), read_geometry_item_request(input_change(c.values)), budget);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error().code, "invalid_request");
    EXPECT_EQ(request.error().message, c.message);
  }

  // A value that does not read is reported before its coordinate is.
  core::ComputationBudget budget = core::start_computation_budget();
  auto unreadable = geometry_input_review_request(
      builder.state(), read_geometry_item_request(input_change({{"@object:A:z", "2 +"}})), budget);
  ASSERT_FALSE(unreadable);
  EXPECT_NE(unreadable.error().message, "Choose x or y.");

  // A recorded version the document no longer lists is stale.
  Construction older = builder.construction_version("C");
  older.id = "C@0";
  builder.state().constructions.push_back(older);
  auto stale = geometry_input_review_request(builder.state(),
                                             read_geometry_item_request(input_change({{"k", "1"}}, "C@0")), budget);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().code, "stale_construction");
}

// A document of `count` scalar items on the builder's group document.
MathDocumentState document_of_items(std::size_t count) {
  testing::GeometryDocumentBuilder builder;
  MathDocumentState& state = builder.state();
  for (std::size_t i = state.document->items.size(); i < count; ++i) {
    const std::string id = "item-" + std::to_string(i);
    state.items.push_back(testing::scalar_item_version(id, id + "@1", "x + " + std::to_string(i)));
    state.document->items.push_back(ItemRef{id, id + "@1"});
  }
  return state;
}

// The accepted function is the document's 100th item, or its 101st.
TEST(ApplyGeometryCommand, HoldsTheDocumentToOneHundredItems) {
  for (const std::size_t before : {std::size_t{99}, std::size_t{100}}) {
    SCOPED_TRACE(before);
    MathDocumentState state = document_of_items(before);
    const json arguments = {{"payload",
                             {{"baseDocumentId", state.document->id},
                              {"mappingConfirmed", true},
                              {"specification",
                               {{"name", "f"}, {"argument", "t"}, {"expression", "t^2"}, {"domain", "R"},
                                {"codomain", "R"}}}}}};
    auto edit = apply_geometry_command_with_budget("accept_function_specification", arguments, state);
    if (before == 99) {
      ASSERT_TRUE(edit) << edit.error().message;
      ASSERT_TRUE(edit->document);
      EXPECT_EQ(edit->document->items.size(), 100u);
    } else {
      ASSERT_FALSE(edit);
      EXPECT_EQ(edit.error().message, "Use at most 100 active mathematical items.");
    }
  }
}

// The function f(x) = x^2 and the construction "C" of A(0, 0) and B(1, 1),
// in a document that already holds `steps` working steps.
testing::GeometryDocumentBuilder working_document(std::size_t steps) {
  testing::GeometryDocumentBuilder builder;
  builder.function("f", "f(x) = x^2", testing::function_spec_of("f", "x", "x^2"));
  builder.construction("C")
      .object("A", "A", testing::free_point("0", "0"))
      .object("B", "B", testing::free_point("1", "1"));
  for (std::size_t i = 0; i < steps; ++i) builder.state().document->working_step_ids.push_back("step-" + std::to_string(i));
  return builder;
}

Result<MathDocumentChange> append_step(const MathDocumentState& state, json payload) {
  payload["baseDocumentId"] = "document-1";
  return apply_geometry_command_with_budget("append_working_step", json{{"payload", std::move(payload)}}, state);
}

// An operation kept as a working step: the operation's record is the
// step's evidence under an id of its own, the step computes its result from
// the function item, or from the construction's members in their order.
TEST(ApplyGeometryCommand, KeepsAnOperationAsAWorkingStep) {
  testing::GeometryDocumentBuilder builder = working_document(0);
  auto function_step = append_step(builder.state(), {{"item", {{"itemId", "f"}, {"versionId", "f@1"}}},
                                                     {"operation", "evaluate"},
                                                     {"input", "3"},
                                                     {"explanation", "f at 3"}});
  ASSERT_TRUE(function_step) << function_step.error().code << " " << function_step.error().message;
  ASSERT_EQ(function_step->steps.size(), 1u);
  ASSERT_EQ(function_step->evidence.size(), 1u);
  const Step& step = function_step->steps.front();
  const json& evidence = function_step->evidence.front();
  EXPECT_EQ(step.notebook_id, "nb");
  EXPECT_EQ(step.premises, (std::vector<ItemRef>{{"f", "f@1"}}));
  EXPECT_EQ(step.relation, "computes");
  EXPECT_EQ(step.rule, json("evaluate"));
  EXPECT_EQ(step.explanation, "f at 3");
  EXPECT_EQ(step.conclusion, (json{{"value", evidence["result"]}}));
  EXPECT_EQ(evidence["result"]["value"]["latex"], "9") << evidence["result"].dump();
  // The evidence keeps the step's arguments as sent, naming the notebook.
  EXPECT_EQ(evidence["arguments"], (json{{"baseDocumentId", "document-1"},
                                         {"explanation", "f at 3"},
                                         {"input", "3"},
                                         {"item", {{"itemId", "f"}, {"versionId", "f@1"}}},
                                         {"notebookId", "nb"},
                                         {"operation", "evaluate"}}));
  ASSERT_TRUE(evidence["id"].is_string());
  EXPECT_EQ(step.evidence_ids, (std::vector<std::string>{evidence["id"].get<std::string>()}));
  EXPECT_NE(step.id, evidence["id"]);
  EXPECT_EQ(step.context_version_id, evidence["inputs"]["contextVersionId"]);
  EXPECT_EQ(step.algebra, (json{{"family", "functions-geometry"}, {"inputs", evidence["inputs"]}}));
  ASSERT_TRUE(function_step->document);
  EXPECT_EQ(function_step->document->parent_id, "document-1");
  EXPECT_EQ(function_step->document->working_step_ids, (std::vector<std::string>{step.id}));

  auto construction_step = append_step(
      builder.state(), {{"constructionRef", {{"constructionId", "C"}, {"versionId", "C@1"}}},
                        {"operation", "evaluate"},
                        {"explanation", 3}});
  ASSERT_TRUE(construction_step) << construction_step.error().code << " " << construction_step.error().message;
  const Step& drawn = construction_step->steps.front();
  EXPECT_EQ(drawn.premises, (std::vector<ItemRef>{{"A", "A@1"}, {"B", "B@1"}}));
  EXPECT_FALSE(drawn.explanation);

  // The operation's refusal is the command's; a moved document is stale.
  auto unknown = append_step(builder.state(), {{"item", {{"itemId", "f"}, {"versionId", "f@1"}}},
                                               {"operation", "differentiate"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Choose a function operation.");
  auto stale = apply_geometry_command_with_budget(
      "append_working_step", json{{"payload", {{"baseDocumentId", "document-0"}, {"operation", "evaluate"}}}},
      builder.state());
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().code, "stale_document");
}

// A document holds at most 100 working steps: the 100th is kept, a 101st
// refused before the operation runs.
TEST(ApplyGeometryCommand, HoldsTheDocumentToOneHundredWorkingSteps) {
  for (const std::size_t before : {std::size_t{99}, std::size_t{100}}) {
    SCOPED_TRACE(before);
    testing::GeometryDocumentBuilder builder = working_document(before);
    auto edit = append_step(builder.state(), {{"item", {{"itemId", "f"}, {"versionId", "f@1"}}},
                                              {"operation", before == 99 ? "evaluate" : "differentiate"},
                                              {"input", "1"}});
    if (before == 99) {
      ASSERT_TRUE(edit) << edit.error().message;
      ASSERT_TRUE(edit->document);
      EXPECT_EQ(edit->document->working_step_ids.size(), 100u);
    } else {
      ASSERT_FALSE(edit);
      EXPECT_EQ(edit.error().message, "Use at most 100 Working steps.");
    }
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_commands_test
