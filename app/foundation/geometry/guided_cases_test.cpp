/*
 * Checks how proposed case values become a notebook command, and what that command yields when
 * tried on a capture. The first fixture calls guided_case_command on a document built in memory
 * and compares names, payloads and refusals exactly. The second starts from a notebook with a
 * store, turns a request into captured JSON, hands that to bind_guided_case and inspects the new
 * capture, in places by measuring a point on it. Captured JSON is the link between those steps:
 * once capture has run, binding and measuring take their state from it and not from the notebook.
 */
#include "app/foundation/geometry/guided_cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/geometry/captured_review_input.h"
#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/operations.h"
#include "app/testing/geometry_documents.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/must.h"
#include "core/wire/functions_json.h"

namespace kelvra::app::guided_cases_test {
namespace {

using nlohmann::json;
using testing::free_point;
using testing::function_spec_of;
using testing::GeometryDocumentBuilder;
using testing::must;

// Has to agree with the ConstructionRef that x_of_a names in the fixture below, since the test of
// the measured function expects this very reference back.
const json kConstructionRef = {{"constructionId", "C"}, {"versionId", "C@1"}};

// A nullptr argument becomes JSON null, so a test names a function or a construction and leaves
// the other empty, with all three members still present.
json captured_request(json item, json construction) {
  return {{"constructionRef", std::move(construction)}, {"item", std::move(item)}, {"objectRef", nullptr}};
}

// Construction C with the free point A; f measured from C (the x of A) and
// g(t) = 2t on R, neither measured nor linked.
class CaseCommands : public ::testing::Test {
 protected:
  // The measurement ties f to C at fixed versions, so a request for f leads to a construction
  // although it names none. g has no such tie and serves where input values have nowhere to go.
  CaseCommands() {
    doc.construction("C").object("A", "A", free_point("0", "0"));
    const Measurement x_of_a{ConstructionRef{"C", "C@1"}, ItemRef{"A", "A@1"}, "x", "C:parameter:ax", std::nullopt};
    doc.function("f", "f(x) = x + ax", function_spec_of("f", "x", "x + ax"), x_of_a);
    doc.function("g", "g(t) = 2t", function_spec_of("g", "t", "2t"));
  }

  // Refusals arise in two stages, reading the values and building the command, and both leave
  // through the same Result, so a test can expect either without knowing which stage refused.
  Result<std::optional<GuidedCaseCommand>> command(const json& request, const json& values, bool confirmed = true) {
    auto change = read_guided_case_values(values);
    if (!change) return std::unexpected(std::move(change.error()));
    return guided_case_command(doc.state(), read_geometry_item_request(request), *change, confirmed);
  }

  GeometryDocumentBuilder doc;
  const json f_ref = {{"itemId", "f"}, {"versionId", "f@1"}};
  const json g_ref = {{"itemId", "g"}, {"versionId", "g@1"}};
};

TEST_F(CaseCommands, RefusesValuesThatAreNoSingleKnownChange) {
  struct Case {
    const char* name;
    json request;
    json values;
    const char* code;
    const char* message;
  };
  // Code and message are both compared, because several rows share invalid_request and differ in
  // the message alone. The g@0 row shows that a lasting id is not enough: the document has g, but
  // at g@1, so the request is stale.
  const Case cases[] = {
      {"not an object", captured_request(nullptr, kConstructionRef), json::array(), "invalid_request",
       "A case needs explicit proposed values."},
      {"two changes", captured_request(nullptr, kConstructionRef), {{"inputs", json::object()}, {"domain", "R"}},
       "invalid_request", "Choose one case change: inputs, domain or construction."},
      {"another name", captured_request(nullptr, kConstructionRef), {{"label", "B"}}, "invalid_request",
       "Choose one case change: inputs, domain or construction."},
      {"a malformed construction", captured_request(nullptr, {{"constructionId", 3}}), {{"inputs", json::object()}},
       "invalid_data", "The notebook command or stored record is invalid."},
      {"an unmeasured function's inputs", captured_request(g_ref, nullptr), {{"inputs", json::object()}},
       "invalid_request", "Input cases need a linked construction."},
      {"a function version the document lacks",
       captured_request({{"itemId", "g"}, {"versionId", "g@0"}}, nullptr), {{"domain", "[0, inf)"}}, "stale_item",
       "This item version is absent from the selected document."},
      {"a construction that is no object", captured_request(nullptr, kConstructionRef), {{"construction", "C"}},
       "invalid_request", "Supply a construction proposal."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answered = command(c.request, c.values);
    // Fatal on purpose: the lines below read error(), which a Result holding a value does not
    // have.
    ASSERT_FALSE(answered);
    EXPECT_EQ(answered.error().code, c.code);
    EXPECT_EQ(answered.error().message, c.message);
  }
  // An empty object is a valid case that changes nothing, so it succeeds with nullopt where the
  // rows above are refused.
  EXPECT_EQ(must(command(captured_request(nullptr, kConstructionRef), json::object())), std::nullopt);
}

TEST_F(CaseCommands, AnInputsCaseMovesTheCapturedOrTheMeasuredConstruction) {
  const json values = {{"@object:A:x", "1"}};
  const json expected = {{"baseDocumentId", "document-1"}, {"constructionRef", kConstructionRef}, {"values", values}};
  // The construction is named, not looked up: its own review finds it.
  const json elsewhere = {{"constructionId", "D"}, {"versionId", "D@4"}};
  EXPECT_EQ(must(command(captured_request(nullptr, kConstructionRef), {{"inputs", values}})),
            (GuidedCaseCommand{"set_geometry_inputs", expected}));
  EXPECT_EQ((*must(command(captured_request(nullptr, elsewhere), {{"inputs", values}}))->payload)["constructionRef"],
            elsewhere);
  // The request names no construction here, so C@1 has to come from the measurement recorded in f.
  // The command is the same as when the construction is named directly.
  EXPECT_EQ(must(command(captured_request(f_ref, nullptr), {{"inputs", values}})),
            (GuidedCaseCommand{"set_geometry_inputs", expected}));

  // With neither a document nor items, a request for a construction still gives a command; its
  // baseDocumentId is then null.
  doc.state().document.reset();
  doc.state().items.clear();
  EXPECT_EQ((*must(command(captured_request(nullptr, kConstructionRef), {{"inputs", values}}))->payload)["baseDocumentId"],
            nullptr);
}

TEST_F(CaseCommands, ADomainCaseChangesOnlyTheDomainOfTheRecordedFunction) {
  // Passes false for the confirmation, so the payload below shows that it is carried along and
  // does not stop the command from being made.
  auto answered = must(command(captured_request(g_ref, nullptr), {{"domain", "[0, 3]"}}, false));
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->name, "accept_function_specification");
  // Built from the recorded g with one member overwritten, so a change to the expression, the
  // variable or anything else in the specification breaks the equality. The domain is expected as
  // the proposed text, "[0, 3]", not as parsed intervals.
  json specification = core::wire_write_function_spec_value(function_spec_of("g", "t", "2t"));
  specification["domain"] = "[0, 3]";
  const json expected = {{"baseDocumentId", "document-1"},
                         {"mappingConfirmed", false},
                         {"measurement", nullptr},
                         {"scopeRef", {{"scopeId", "S"}, {"versionId", "S@1"}}},
                         {"sourceItem", g_ref},
                         {"specification", specification}};
  EXPECT_EQ(answered->payload, expected);
  // A measured function keeps its measurement.
  auto measured = must(command(captured_request(f_ref, nullptr), {{"domain", "R"}}));
  EXPECT_EQ((*measured->payload)["measurement"]["constructionRef"], kConstructionRef);
  EXPECT_EQ((*measured->payload)["mappingConfirmed"], true);
}

TEST_F(CaseCommands, AConstructionCaseCarriesThePersonsConfirmationAndTheDocument) {
  // The proposal brings its own mappingConfirmed and baseDocumentId to show that neither is taken
  // over: "old" becomes "document-1" in both rounds, and false becomes true in the round where the
  // person confirmed. Title and objects have to come through as they are.
  const json proposal = {{"title", "Other"}, {"objects", json::array()}, {"mappingConfirmed", false},
                         {"baseDocumentId", "old"}};
  for (bool confirmed : {true, false}) {
    auto answered = must(command(captured_request(nullptr, kConstructionRef), {{"construction", proposal}}, confirmed));
    json expected = proposal;
    expected["mappingConfirmed"] = confirmed;
    expected["baseDocumentId"] = "document-1";
    EXPECT_EQ(answered, (GuidedCaseCommand{"accept_geometry_construction", expected}));
  }
}

// The circle and line on a real store, captured as a plane guide captures
// it, and f(x) = x^2 - 1 captured as a function guide.
class BoundCases : public ::testing::Test {
 protected:
  // Resolves the request against the loaded notebook and writes the result as JSON, the form
  // bind_guided_case takes. Like the helpers below it starts a budget of its own, so the work of
  // one step does not count against the next.
  json capture(const json& request) {
    core::ComputationBudget budget = core::start_computation_budget();
    return write_captured_geometry_inputs_value(
        must(resolve_geometry_target(notebook.load(request), read_geometry_item_request(request), budget)));
  }
  // Leaves the Result unopened so that tests can look at refusals as well as at bound captures.
  Result<json> bind(const json& captured, const json& values) {
    core::ComputationBudget budget = core::start_computation_budget();
    return bind_guided_case(captured, values, budget);
  }
  // The exact x of P on the bound state, as the guide's measure step reads it.
  json p_x(const json& bound) {
    core::ComputationBudget budget = core::start_computation_budget();
    // Extends a copy of the bound request, which already points at the changed construction, with
    // the operation, the object and the selector. The state is read back from the same JSON, so
    // the answer reflects the trial and not the store.
    json request = bound["request"];
    request["operation"] = "measure";
    request["objectId"] = object_id("P", bound);
    request["selector"] = "x";
    const json record = write_geometry_operation_answer_value(must(run_geometry_operation(
        must(read_captured_geometry_inputs(bound)), read_geometry_item_request(request), budget)));
    return record["result"];
  }
  // Finds an object by its label, because the item ids are not known to the test in advance. A
  // missing label fails the test without ending it, as the fatal assertions of GoogleTest cannot
  // be used in a function that returns a value; the empty id goes on to the caller.
  std::string object_id(const std::string& label, const json& captured) {
    for (const json& member : captured["members"]) {
      if (member["meaning"]["payload"]["label"] == label) return member["itemId"];
    }
    ADD_FAILURE() << "no object " << label;
    return {};
  }

  testing::GeometryStoreNotebook notebook;
};

TEST_F(BoundCases, AnInputsCaseBindsTheMovedConstructionAndLeavesTheCaptureAsItWas) {
  notebook.accept_circle_and_line();
  const json captured = capture(captured_request(nullptr, notebook.construction_ref()));
  const std::string b = object_id("B", captured);

  // A case without changes gives the baseline: apart from the added `values`, rebuilding the state
  // and capturing it again must reproduce the capture member for member. Differences seen after a
  // real case can then be put down to the case.
  const json current = must(bind(captured, json::object()));
  json recaptured = current;
  recaptured.erase("values");
  EXPECT_EQ(recaptured, captured);
  EXPECT_EQ(current["values"], json::object());

  const json values = {{"inputs", {{"@object:" + b + ":x", "1"}, {"@object:" + b + ":y", "0"}}}};
  const json moved = must(bind(captured, values));
  EXPECT_EQ(moved["values"], values);
  // Moving inputs makes a new version of the same construction: the version id changes, the
  // constructionId stays, and the request has to follow to the new version.
  EXPECT_NE(moved["construction"]["id"], captured["construction"]["id"]);
  EXPECT_EQ(moved["request"]["constructionRef"],
            (json{{"constructionId", captured["construction"]["constructionId"]},
                  {"versionId", moved["construction"]["id"]}}));
  // B moves to (1, 0) and nothing else is changed, yet the exact x of P goes from the square root
  // of 2 to 2, so the dependent point was recomputed. Measuring the old capture after the bind
  // shows that it still gives the old answer.
  EXPECT_EQ(p_x(captured)["latex"], "\\sqrt{2}");
  EXPECT_EQ(p_x(moved)["latex"], "2");
  // The notebook itself still holds the captured construction.
  EXPECT_EQ(notebook.construction_ref()["versionId"], captured["construction"]["id"]);
}

TEST_F(BoundCases, ADomainCaseBindsTheNewRestrictionOfTheFunction) {
  notebook.accept_x_squared_minus_one();
  const json captured = capture(captured_request(notebook.function_item_ref(), nullptr));
  const json bound = must(bind(captured, {{"domain", "[1, 2]"}}));
  // The restriction is a function of its own, studied from the captured one.
  EXPECT_NE(bound["item"]["itemId"], captured["item"]["itemId"]);
  // Both ids have to move, since the restriction has a lasting id of its own; a request still
  // naming the captured item would study the old function.
  EXPECT_EQ(bound["request"]["item"],
            (json{{"itemId", bound["item"]["itemId"]}, {"versionId", bound["item"]["id"]}}));
  const json& payload = bound["item"]["meaning"]["payload"];
  EXPECT_NE(payload["domain"], captured["item"]["meaning"]["payload"]["domain"]);
  EXPECT_EQ(payload["codomain"], captured["item"]["meaning"]["payload"]["codomain"]);
  // The upper end of "[1, 2]" is held as an exact number whose numerator is text, hence the
  // comparison with "2" and not with 2.
  EXPECT_EQ(payload["domain"]["intervals"][0]["upper"]["value"]["numerator"], "2");
  // The function guide has no construction to move.
  auto inputs = bind(captured, {{"inputs", {{"a", "1"}}}});
  ASSERT_FALSE(inputs);
  EXPECT_EQ(inputs.error().message, "Input cases need a linked construction.");
}

TEST_F(BoundCases, AConstructionCaseBindsTheProposedConstructionOrRefusesAsTheNotebookWould) {
  notebook.accept_circle_and_line();
  const json captured = capture(captured_request(nullptr, notebook.construction_ref()));
  json proposal = testing::circle_and_line_proposal();
  proposal["title"] = "Two points";
  // Replaces the circle and line by two free points, so the bound construction shares no object
  // with the captured one.
  proposal["objects"] = json::array({testing::geometry_free_point("Q", "0", "0"),
                                     testing::geometry_free_point("R", "3", "4")});
  const json bound = must(bind(captured, {{"construction", proposal}}));
  EXPECT_EQ(bound["construction"]["title"], "Two points");
  EXPECT_EQ(bound["request"]["constructionRef"]["versionId"], bound["construction"]["id"]);

  // Takes the label from R, the second point, which is enough for the proposal to be refused.
  json unlabelled = proposal;
  unlabelled["objects"][1].erase("label");
  auto refused = bind(captured, {{"construction", unlabelled}});
  ASSERT_FALSE(refused);
  core::ComputationBudget budget = core::start_computation_budget();
  // Sends the same proposal straight to the notebook command, with the document id of the capture
  // and the confirmation a trial passes. With these filled in, both paths face the same payload,
  // and the whole errors can be compared.
  json command = unlabelled;
  command["baseDocumentId"] = captured["documentId"];
  command["mappingConfirmed"] = true;
  auto notebook_refusal = apply_geometry_command("accept_geometry_construction", json{{"payload", command}},
                                                 must(read_captured_geometry_inputs(captured)), budget);
  ASSERT_FALSE(notebook_refusal);
  EXPECT_EQ(refused.error(), notebook_refusal.error());
}

}  // namespace
}  // namespace kelvra::app::guided_cases_test
