/*
 * Checks the reads through the JSON a command would write, so reading the request, computing,
 * writing the answer and limiting its size are exercised together. The fixture tests work on a
 * stored notebook whose references come from the notebook itself, while the FunctionRead tests
 * build small documents with fixed ids such as "f@1". Expected captured inputs are computed
 * separately from the same state and request, then compared with those in the answer.
 */
#include "app/foundation/geometry/reads.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/geometry/captured_inputs.h"
#include "app/identity/geometry.h"
#include "app/testing/geometry_documents.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/must.h"
#include "core/json/codec.h"

namespace kelvra::app::reads_test {
namespace {

using nlohmann::json;
using testing::free_point;
using testing::function_spec_of;
using testing::GeometryDocumentBuilder;
using testing::GeometryStoreNotebook;
using testing::must;

// Gathers the top-level keys as a set, so a comparison fails on an extra key as well as on a
// missing one, whatever their order.
std::set<std::string> keys_of(const json& answer) {
  std::set<std::string> keys;
  for (const auto& [key, value] : answer.items()) keys.insert(key);
  return keys;
}

// Resolves the target under a fresh budget, apart from the read being tested, so the comparison
// shows that the read passes the captured inputs on unchanged.
json captured_inputs(const MathDocumentState& state, const json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  return write_captured_geometry_inputs_value(
      must(resolve_geometry_target(state, read_geometry_item_request(request), budget)));
}

// The read as its command writes it, held to the response limit.
Result<json> read_written(const MathDocumentState& state, const json& request) {
  // A failed read keeps its own error; the size check is reached only by an answer that was
  // written.
  auto read = read_function_or_construction(state, read_geometry_item_request(request));
  if (!read) return std::unexpected(std::move(read.error()));
  return check_response_size(write_geometry_read_value(*read));
}

// A notebook holding the circle-and-line construction and f(x) = x^2 - 1.
class StoredWorkspace : public ::testing::Test {
 protected:
  // Runs before each test, so a construction or item accepted by one test is not there for the
  // next.
  StoredWorkspace() {
    notebook.accept_circle_and_line();
    notebook.accept_x_squared_minus_one();
  }
  GeometryStoreNotebook notebook;
};

TEST_F(StoredWorkspace, AConstructionReadDrawsAndEvaluatesTheRecordedVersion) {
  // The null item is sent on purpose: it must select the construction just as a missing item does.
  const json request = {{"constructionRef", notebook.construction_ref()}, {"item", nullptr}};
  const MathDocumentState state = notebook.load(request);
  const json answer = must(read_written(state, request));

  EXPECT_EQ(keys_of(answer), (std::set<std::string>{"connections", "construction", "curves", "dependenciesCurrent",
                                                    "evaluation", "inputs", "objects", "rendering", "values"}));
  EXPECT_EQ(answer["construction"]["title"], "Circle and line");
  std::vector<std::string> labels;
  for (const json& object : answer["objects"]) labels.push_back(object["label"].get<std::string>());
  // The order matters here: P is the fifth label, which is why the checks below look at index 4.
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "B", "c", "l", "P"}));
  // P = (√2, √2): exact in the evaluation, a number in the rendering.
  ASSERT_EQ(answer["evaluation"].size(), 5u);
  // The exact form keeps the square root as a call on the rational 2/1, with numerator and
  // denominator written as strings.
  const json root_two = {{"kind", "elementaryCall"},
                         {"function", "sqrt"},
                         {"argument", {{"kind", "rational"}, {"value", {{"numerator", "2"}, {"denominator", "1"}}}}}};
  EXPECT_EQ(answer["evaluation"][4]["value"]["point"], (json{{"x", root_two}, {"y", root_two}}));
  ASSERT_EQ(answer["rendering"].size(), 5u);
  // The square root of 2 is about 1.414213562, so the rounded constant is off by roughly 2.4e-9,
  // inside the 1e-8 tolerance.
  EXPECT_NEAR(answer["rendering"][4]["value"]["point"]["x"].get<double>(), 1.41421356, 1e-8);
  // JSON arrays compare in order, so this also fixes that l is listed before c.
  EXPECT_EQ(answer["connections"]["edges"]["P"], json::array({"l", "c"}));
  // With nothing to plot the key is still written, as an empty array and not as null.
  EXPECT_EQ(answer["curves"], json::array());
  EXPECT_EQ(answer["inputs"], captured_inputs(state, request));
  EXPECT_EQ(answer["dependenciesCurrent"], true);
}

TEST_F(StoredWorkspace, AFunctionReadAnalysesTheRecordedFunction) {
  const json request = {{"item", notebook.function_item_ref()}};
  const MathDocumentState state = notebook.load(request);
  const json answer = must(read_written(state, request));

  EXPECT_EQ(keys_of(answer), (std::set<std::string>{"analysis", "capability", "dependenciesCurrent", "inputs", "item",
                                                    "notation", "specification", "values"}));
  EXPECT_EQ(answer["capability"], (json{{"status", "ready"}}));
  EXPECT_EQ(answer["specification"]["name"], "f");
  // The notation is the display form built from the specification, which writes the exponent in
  // braces.
  EXPECT_EQ(answer["notation"], "f(x) = x^{2} - 1");
  // The range [-1, ∞) is established.
  EXPECT_EQ(answer["analysis"]["rangeStatus"]["outcome"], "established");
  // The square is at least 0 and reaches 0 at x = 0, so the smallest value of f is 0 - 1 = -1.
  EXPECT_EQ(answer["analysis"]["range"]["intervals"][0]["lower"]["value"]["numerator"], "-1");
  // The formula uses nothing but its own variable x, so there are no bound values to report.
  EXPECT_EQ(answer["values"], json::object());
  // The id of the written item is the version id of the request, not its item id.
  EXPECT_EQ(answer["item"]["id"], request["item"]["versionId"]);
  EXPECT_EQ(answer["inputs"], captured_inputs(state, request));
  EXPECT_EQ(answer["dependenciesCurrent"], true);
}

// Four numbers draw the curve and a null is refused. A null therefore does not count as left out
// here, unlike a null item.
TEST_F(StoredWorkspace, TheBoundsOfACurveMustBeFourNumbersWhenGiven) {
  const json f = notebook.function_item_ref();
  // The curve names its function by item id alone, without a version.
  notebook.accept("accept_geometry_construction",
                  {{"title", "Graph of f"},
                   {"objects", json::array({{{"id", "F"},
                                             {"label", "F"},
                                             {"constructor", {{"kind", "functionCurve"}, {"function", f["itemId"]}}}}})}});
  // Read after the accept call, because the reference needs the version id that the call produced.
  // The new construction is expected at the end of the list.
  const ConstructionRef graph = notebook.load().document->constructions.back();
  json request = {{"constructionRef", {{"constructionId", graph.construction_id}, {"versionId", graph.version_id}}},
                  {"bounds", json::array({-1, 1, -1, 1})}};
  auto drawn = read_written(notebook.load(request), request);
  ASSERT_TRUE(drawn) << drawn.error().message;
  ASSERT_EQ((*drawn)["curves"].size(), 1u);
  EXPECT_EQ((*drawn)["curves"][0]["objectId"], "F");

  request["bounds"] = nullptr;
  auto refused = read_written(notebook.load(request), request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_data");
  EXPECT_EQ(refused.error().message, "The notebook command or stored record is invalid.");
}

TEST_F(StoredWorkspace, AnAnswerOfExactlyTheLimitPassesAndOneByteMoreIsRefused) {
  const json request = {{"constructionRef", notebook.construction_ref()}};
  // Not const, because the test changes the revision id to steer the size of the answer.
  MathDocumentState state = notebook.load(request);
  // The revision id is written once, in the captured inputs: each byte of it
  // is one byte of the answer.
  state.source_revision_id.clear();
  const std::size_t bare =
      must(core::write_json_text(must(read_written(state, request))))
          .size();
  // The sizes are unsigned, so the subtraction below would wrap to a huge length if the bare
  // answer were already over the limit.
  ASSERT_LT(bare, kAnswerBytesMax);
  // Fills the exact gap: a bare answer of 10000 bytes would get an id of kAnswerBytesMax - 10000
  // letters. The letter r needs no escaping in JSON, so each one adds a single byte.
  state.source_revision_id = std::string(kAnswerBytesMax - bare, 'r');
  auto at_limit = read_written(state, request);
  ASSERT_TRUE(at_limit) << at_limit.error().message;
  EXPECT_EQ(must(core::write_json_text(*at_limit)).size(), kAnswerBytesMax);
  state.source_revision_id += 'r';
  auto over = read_written(state, request);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "result_limit");
  EXPECT_EQ(over.error().message, "This result exceeds the 256 KiB response limit.");
}

// f measures a distance from a point with no second point: it does not
// resolve, and the read says why instead of failing.
TEST(FunctionRead, AFunctionThatDoesNotResolveIsAnsweredAsUnavailable) {
  GeometryDocumentBuilder doc;
  doc.construction("C").object("A", "A", free_point("0", "0"));
  const Measurement distance{ConstructionRef{"C", "C@1"}, ItemRef{"A", "A@1"}, "distance", "C:parameter:d",
                             std::nullopt};
  doc.function("f", "f(x) = x + d", function_spec_of("f", "x", "x + d"), distance);
  const json request = {{"item", {{"itemId", "f"}, {"versionId", "f@1"}}}};
  const json answer = must(read_written(doc.state(), request));

  // The same reason is expected in four of the six analysis fields; the domain and the range have
  // no status of their own and are null.
  const json outcome = {{"outcome", "unavailable"}, {"detail", "Choose two points for distance."}};
  EXPECT_EQ(answer["analysis"], (json{{"codomainInclusion", outcome},
                                      {"expressionDomain", nullptr},
                                      {"injectivity", outcome},
                                      {"range", nullptr},
                                      {"rangeStatus", outcome},
                                      {"totality", outcome}}));
  EXPECT_EQ(answer["capability"]["status"], "unavailable");
  // Code and message are those of the failed definition, which the read keeps instead of returning
  // as its error.
  EXPECT_EQ(answer["capability"]["diagnostic"]["code"], "invalid_request");
  EXPECT_EQ(answer["capability"]["diagnostic"]["message"], "Choose two points for distance.");
  EXPECT_EQ(answer["dependenciesCurrent"], false);  // listed, yet not resolved
  // This is the authored text, since the display form is built only for a function that resolves.
  EXPECT_EQ(answer["notation"], "f(x) = x + d");
  EXPECT_EQ(answer["specification"]["name"], "f");
  EXPECT_EQ(answer["values"], json::object());
  // The inputs are captured before the function is defined, so the measured construction is
  // reported even though the measurement fails.
  EXPECT_EQ(answer["inputs"]["construction"]["id"], "C@1");
}

// Reads the same two versions from three states: listed, not listed, and without a document. Each
// read must succeed, since being current is reported in the answer and is no condition for
// reading.
TEST(FunctionRead, OnlyAVersionTheCurrentDocumentListsIsCurrent) {
  GeometryDocumentBuilder doc;
  doc.construction("C").object("A", "A", free_point("0", "0"));
  core::FunctionSpec spec = function_spec_of("f", "x", "2x");
  spec.kind = "functionSpec";
  doc.function("f", "f(x) = 2x", spec);
  const json item = {{"item", {{"itemId", "f"}, {"versionId", "f@1"}}}};
  const json construction = {{"constructionRef", {{"constructionId", "C"}, {"versionId", "C@1"}}}};
  EXPECT_EQ(must(read_written(doc.state(), item))["dependenciesCurrent"],
            true);
  EXPECT_EQ(
      must(read_written(doc.state(), construction))["dependenciesCurrent"],
      true);

  MathDocumentState unlisted = doc.state();
  // The function was added last, so this removes its reference while its stored record stays
  // readable.
  unlisted.document->items.pop_back();
  unlisted.document->constructions.clear();
  EXPECT_EQ(must(read_written(unlisted, item))["dependenciesCurrent"],
            false);
  EXPECT_EQ(
      must(read_written(unlisted, construction))["dependenciesCurrent"],
      false);

  // Starts from a new state, so the lists emptied above play no part in this case.
  MathDocumentState no_document = doc.state();
  no_document.document.reset();
  EXPECT_EQ(must(read_written(no_document, item))["dependenciesCurrent"],
            false);
  EXPECT_EQ(
      must(read_written(no_document, construction))["dependenciesCurrent"],
      false);
}

}  // namespace
}  // namespace kelvra::app::reads_test
