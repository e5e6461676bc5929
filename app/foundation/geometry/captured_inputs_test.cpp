/*
 * Checks the capture on a small hand-linked notebook, where visiting order, shared contexts and
 * repeated members can be read off literal id lists. The fixture builds the state, and its helper
 * resolves a request and returns the written JSON that most checks compare. The cases go from both
 * starting points through re-capture, refusals and budget charges to the question entry point, and
 * the last test repeats the construction path on a notebook loaded from a store.
 */
#include "app/foundation/geometry/captured_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/captured_review_input.h"
#include "app/testing/geometry_documents.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/must.h"
#include "core/json/codec.h"

namespace kelvra::app::captured_inputs_test {
namespace {

using nlohmann::json;
using testing::free_point;
using testing::function_spec_of;
using testing::GeometryDocumentBuilder;
using testing::must;

// The version ids of captured records, in their order.
std::vector<std::string> ids(const json& records) {
  std::vector<std::string> listed;
  for (const json& record : records) listed.push_back(record.at("id").get<std::string>());
  return listed;
}

// Leaves constructionRef and objectRef out; the echoed request then shows both as null.
json item_request(const std::string& item_id, const std::string& version_id) {
  return {{"item", {{"itemId", item_id}, {"versionId", version_id}}}};
}

// The version is always "@1", so "D" asks for D@1, which the fixture does not hold.
json construction_request(const std::string& construction_id = "C") {
  return {{"constructionRef", {{"constructionId", construction_id}, {"versionId", construction_id + "@1"}}}};
}

// Group S@1 with the member a; construction C with the free points A and B;
// the function f measured on C, whose payload names the function g of a
// second version S@2 of the group, which shares S@1's context.
class LinkedDocument : public ::testing::Test {
 protected:
  // Statement order matters: once S@2 has been appended, scopes.back() means S@2, both here and in
  // the refusal case that changes its context.
  LinkedDocument() {
    doc.group.member("a", "a := 2");
    doc.construction("C").object("A", "A", free_point("0", "0")).object("B", "B", free_point("1", "a"));
    Scope second = doc.group.group();
    second.id = "S@2";
    // The copy was taken after a joined the group, so its members are cleared; S@2 then lists only
    // g, and a can be reached only through S@1.
    second.members.clear();
    doc.state().scopes.push_back(second);
    Item g = doc.function_item("g", "g(t) = 2t", function_spec_of("g", "t", "2t"));
    (**g.meaning)["payload"]["scopeRef"]["versionId"] = "S@2";
    // Here g joins the members of S@2 and the loaded items, but not the document's own item list,
    // which f joins below.
    doc.state().scopes.back().members.push_back(ItemRef{g.item_id, g.id});
    doc.state().items.push_back(g);
    // This link makes C the captured construction when f is requested; the closure follows its
    // constructionRef and not its two object references.
    const Measurement distance{ConstructionRef{"C", "C@1"}, ItemRef{"A", "A@1"}, "distance", "C:parameter:d",
                               ItemRef{"B", "B@1"}};
    Item f = doc.function_item("f", "f(x) = x + d", function_spec_of("f", "x", "x + d"), distance);
    (**f.meaning)["payload"]["functionRef"] = {{"itemId", "g"}, {"versionId", "g@1"}};
    doc.state().document->items.push_back(ItemRef{f.item_id, f.id});
    doc.state().items.push_back(f);
  }

  // Starts a fresh budget per call, so several captures within one test do not add up their steps.
  json capture(const json& request) {
    core::ComputationBudget budget = core::start_computation_budget();
    return write_captured_geometry_inputs_value(
        must(resolve_geometry_target(doc.state(), read_geometry_item_request(request), budget)));
  }

  // GoogleTest builds a new fixture for each test, so a test may change this document freely.
  GeometryDocumentBuilder doc;
};

TEST_F(LinkedDocument, TheConstructionPathVisitsItsMembersThenItsGroup) {
  // a is a member of both C and S: listed twice in members, visited once.
  doc.construction_version().members.push_back(ItemRef{"a", "a@1"});
  json request = construction_request();
  // An explicit null must behave like a missing item and lead to the construction path.
  request["item"] = nullptr;
  // The object reference changes nothing in this capture; it is only expected back in the echoed
  // request.
  request["objectRef"] = {{"itemId", "A"}, {"versionId", "A@1"}};
  const json captured = capture(request);

  EXPECT_EQ(captured["item"], nullptr);
  EXPECT_EQ(captured["construction"]["id"], "C@1");
  EXPECT_EQ(ids(captured["members"]), (std::vector<std::string>{"A@1", "B@1", "a@1", "a@1"}));
  // The members are pushed in order, so the last one is visited first.
  EXPECT_EQ(ids(captured["items"]), (std::vector<std::string>{"a@1", "B@1", "A@1"}));
  EXPECT_EQ(ids(captured["constructions"]), (std::vector<std::string>{"C@1"}));
  // S@2 stays out because nothing reached from C names it: only g does, and g is linked from f,
  // which neither C nor S@1 lists.
  EXPECT_EQ(ids(captured["scopes"]), (std::vector<std::string>{"S@1"}));
  EXPECT_EQ(ids(captured["contexts"]), (std::vector<std::string>{"S-context"}));
  EXPECT_EQ(captured["scope"]["id"], "S@1");
  EXPECT_EQ(captured["context"]["id"], "S-context");
  EXPECT_EQ(captured["contextVersionId"], "S-context");
  EXPECT_EQ(captured["documentId"], "document-1");
  EXPECT_EQ(captured["sourceRevisionId"], "revision-1");
  EXPECT_EQ(captured["request"], (json{{"constructionRef", request["constructionRef"]},
                                       {"item", nullptr},
                                       {"objectRef", request["objectRef"]}}));
}

// The seeds are f, C@1 and S@1. Visiting f pushes S@1, C@1 and g, g pushes S@2, and C pushes S@1
// on top of that. The groups therefore pop as S@1, then S@2, and the S@1 entries left below are
// repeats.
TEST_F(LinkedDocument, TheItemPathDrainsItemsBeforeConstructionsBeforeGroups) {
  const json captured = capture(item_request("f", "f@1"));

  EXPECT_EQ(captured["item"]["id"], "f@1");
  EXPECT_EQ(captured["construction"]["id"], "C@1");  // the measured construction
  EXPECT_EQ(ids(captured["members"]), (std::vector<std::string>{"A@1", "B@1", "a@1"}));
  // f leads to g, then C supplies B and A in reverse order, and a comes last because S@1 is opened
  // only after the constructions are done.
  EXPECT_EQ(ids(captured["items"]), (std::vector<std::string>{"f@1", "g@1", "B@1", "A@1", "a@1"}));
  EXPECT_EQ(ids(captured["constructions"]), (std::vector<std::string>{"C@1"}));
  // Both group versions share one context version: it is listed once.
  EXPECT_EQ(ids(captured["scopes"]), (std::vector<std::string>{"S@1", "S@2"}));
  EXPECT_EQ(ids(captured["contexts"]), (std::vector<std::string>{"S-context"}));
  EXPECT_EQ(captured["request"], (json{{"constructionRef", nullptr},
                                       {"item", {{"itemId", "f"}, {"versionId", "f@1"}}},
                                       {"objectRef", nullptr}}));
}

TEST_F(LinkedDocument, AFunctionWithoutMeasurementRestsOnNoConstruction) {
  // Removing the document shows that g can be resolved from the loaded records alone, with a null
  // documentId in the result.
  doc.state().document.reset();
  const json captured = capture(item_request("g", "g@1"));
  EXPECT_EQ(captured["construction"], nullptr);
  EXPECT_EQ(captured["documentId"], nullptr);
  EXPECT_EQ(captured["scope"]["id"], "S@2");
  // With no construction the members come from S@2 alone, so a, a member of S@1, is absent.
  EXPECT_EQ(ids(captured["members"]), (std::vector<std::string>{"g@1"}));
  EXPECT_EQ(ids(captured["items"]), (std::vector<std::string>{"g@1"}));
  EXPECT_TRUE(captured["constructions"].empty());
}

TEST_F(LinkedDocument, EqualInputsGiveTheSameTextAndReadBackToTheSameCapture) {
  for (const json& request : {construction_request(), item_request("f", "f@1")}) {
    SCOPED_TRACE(request.dump());
    const json captured = capture(request);
    // The request is resolved a second time from the unchanged state and compared as text, so the
    // order of records counts too.
    EXPECT_EQ(must(core::write_json_text(capture(request))), must(core::write_json_text(captured)));
    // What the capture rebuilds is enough to capture the same inputs again.
    const MathDocumentState rebuilt = must(read_captured_geometry_inputs(captured));
    // Resolving against the rebuilt state tests completeness: if the closure had left out a linked
    // record, this run would refuse or give a different capture.
    core::ComputationBudget budget = core::start_computation_budget();
    EXPECT_EQ(write_captured_geometry_inputs_value(
        must(resolve_geometry_target(rebuilt, read_geometry_item_request(request), budget))), captured);
  }
}

TEST_F(LinkedDocument, RefusalsPassThroughAndNothingIsAnswered) {
  struct Case {
    const char* name;
    json request;
    // A lambda without captures converts to this plain function pointer, so a change can reach
    // only the state it is handed.
    void (*change)(MathDocumentState&);
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"stale item", item_request("f", "f@9"), [](MathDocumentState&) {}, "stale_item",
       "This item version is absent from the selected document."},
      {"unknown construction", construction_request("D"), [](MathDocumentState&) {}, "invalid_request",
       "Choose a recorded construction version."},
      {"no group context", construction_request(), [](MathDocumentState& state) { state.contexts.clear(); },
       "invalid_request", "The group context is unavailable."},
      // The second group version is only met in the closure.
      {"no context of a linked group", item_request("f", "f@1"),
       [](MathDocumentState& state) { state.scopes.back().context_version_id = "elsewhere"; }, "invalid_request",
       "The group context is unavailable."},
      {"malformed functionRef", construction_request(),
       [](MathDocumentState& state) {
         // The list is rebuilt with only B's payload changed. The string "g" is not null, so it
         // gets as far as being decoded as a reference and fails there, once the closure visits B.
         StateItems items;
         for (Item item : state.items) {
           if (item.item_id == "B") (**item.meaning)["payload"]["functionRef"] = "g";
           items.push_back(std::move(item));
         }
         state.items = items;
       },
       "invalid_data", "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy, so the missing contexts of one case do not carry over into
    // the next.
    MathDocumentState state = doc.state();
    c.change(state);
    core::ComputationBudget budget = core::start_computation_budget();
    auto captured = resolve_geometry_target(state, read_geometry_item_request(c.request), budget);
    ASSERT_FALSE(captured);
    EXPECT_EQ(captured.error().code, c.code);
    EXPECT_EQ(captured.error().message, c.message);
  }
}

TEST_F(LinkedDocument, TheClosureChargesTheCallersBudget) {
  core::ComputationBudget canceled = core::start_computation_budget();
  // The flag is set before the call. The lookups that precede the closure charge nothing, so the
  // first charge inside the walk is what reports the cancellation.
  canceled.cancel_flag->store(true);
  auto stopped = resolve_geometry_target(doc.state(), read_geometry_item_request(construction_request()), canceled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, "canceled");

  // One unit per reference popped: C, B, A, S@1, a, and S@1 once more.
  core::ComputationBudget counted = core::start_computation_budget();
  ASSERT_TRUE(resolve_geometry_target(doc.state(), read_geometry_item_request(construction_request()), counted));
  // C pushes its own S@1 above the seeded one. The upper entry is visited and brings in a, which
  // pushes no group; the seed is popped last, costs the sixth unit and adds no record.
  EXPECT_EQ(counted.steps, 6u);
}

TEST_F(LinkedDocument, AQuestionNamesAnObjectOfTheConstructionAndStaysWithinTheAnswerLimit) {
  json a_object = construction_request();
  a_object["objectRef"] = {{"itemId", "A"}, {"versionId", "A@1"}};
  // A question whose object is listed must give exactly what the plain resolution gives.
  EXPECT_EQ(must(capture_geometry_question_target(doc.state(), read_geometry_item_request(a_object))),
            capture(a_object));
  // No objectRef is sent, so the membership check is skipped and no constructionRef is needed.
  EXPECT_TRUE(capture_geometry_question_target(doc.state(), read_geometry_item_request(item_request("f", "f@1"))));

  struct Case {
    json object_ref;
    const char* code;
  };
  // Both the item and its version have to be listed: a belongs only to the group, and A@2 is
  // another version of a listed object. The bare string fails earlier, when it is decoded as a
  // reference.
  const Case cases[] = {
      {{{"itemId", "a"}, {"versionId", "a@1"}}, "invalid_request"},  // of the group, not the construction
      {{{"itemId", "A"}, {"versionId", "A@2"}}, "invalid_request"},
      {"A", "invalid_data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object_ref.dump());
    json request = construction_request();
    request["objectRef"] = c.object_ref;
    auto refused = capture_geometry_question_target(doc.state(), read_geometry_item_request(request));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, c.code);
    // The membership message applies only to well-formed references; the malformed one is checked
    // by its code alone.
    if (std::string(c.code) == "invalid_request") {
      EXPECT_EQ(refused.error().message, "Choose an object in this recorded construction.");
    }
  }

  // The revision id is written into the record, and its 262144 characters fill the 256 KiB by
  // themselves, so the rest of the JSON pushes the text over the limit. The request itself is
  // still valid, which leaves size as the reason for refusal.
  doc.state().source_revision_id = std::string(256 * 1024, 'r');
  auto oversized = capture_geometry_question_target(doc.state(), read_geometry_item_request(a_object));
  ASSERT_FALSE(oversized);
  EXPECT_EQ(oversized.error().code, "result_limit");
  EXPECT_EQ(oversized.error().message, "This result exceeds the 256 KiB response limit.");
}

TEST(CapturedInputsOnAStore, AConstructionThatNoFunctionNamesStartsTheClosure) {
  testing::GeometryStoreNotebook notebook;
  notebook.accept_circle_and_line();
  // Only the construction is named, so the walk has no item to start from and must seed itself
  // with the construction.
  const json request = {{"constructionRef", notebook.construction_ref()}};
  const MathDocumentState state = notebook.load(request);
  core::ComputationBudget budget = core::start_computation_budget();
  const json captured = write_captured_geometry_inputs_value(
      must(resolve_geometry_target(state, read_geometry_item_request(request), budget)));

  EXPECT_EQ(captured["item"], nullptr);
  // The seeded construction has to appear in the closure exactly once, and as the same record as
  // the captured one.
  ASSERT_EQ(captured["constructions"].size(), 1u);
  EXPECT_EQ(captured["constructions"][0], captured["construction"]);
  EXPECT_EQ(captured["construction"]["title"], "Circle and line");
  // An item listed by both the construction and the group would raise this count without raising
  // the count of items below.
  EXPECT_EQ(captured["members"].size(), 5u);
  EXPECT_EQ(captured["items"].size(), 5u);
  EXPECT_EQ(captured["documentId"], state.document->id);
  EXPECT_EQ(captured["scope"]["id"], captured["construction"]["scopeRef"]["versionId"]);
  // A second load of the unchanged notebook captures the same text.
  core::ComputationBudget again = core::start_computation_budget();
  // State and budget are both new here, so equal text cannot come from anything kept from the
  // first capture.
  EXPECT_EQ(must(core::write_json_text(
                write_captured_geometry_inputs_value(
                    must(resolve_geometry_target(notebook.load(request), read_geometry_item_request(request),
                                                 again))))),
            must(core::write_json_text(captured)));
}

}  // namespace
}  // namespace kelvra::app::captured_inputs_test
