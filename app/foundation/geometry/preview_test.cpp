#include "app/foundation/geometry/preview.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/geometry_documents.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::app::geometry_preview_test {
namespace {

using nlohmann::json;
namespace construct = core::construct;

// Construction "C" of group "S": A(0, 0), B(1, 1), the circle c about A of
// radius 2, the line l through A and B, their upper intersection P, the
// point Q on c at the angle of the parameter t (current value 0), and the
// curve G of g(x) = x^2. The function f measures Q's x as t varies; g is
// measured on nothing.
testing::GeometryDocumentBuilder previewed_construction() {
  testing::GeometryDocumentBuilder builder;
  builder.function("g", "g(x) = x^2", testing::function_spec_of("g", "x", "x^2"));
  builder.construction("C")
      .object("A", "A", testing::free_point("0", "0"))
      .object("B", "B", testing::free_point("1", "1"))
      .object("c", "c", construct::Circle{"A", core::testing::fx_read("2")})
      .object("l", "l", construct::Line{"A", "B"})
      .object("P", "P", construct::Intersection{"l", "c", "upper"})
      .object("Q", "Q", construct::PointOnCircle{"c", core::testing::fx_sym("C:parameter:t")});
  Item curve = builder.object_item("G", "G", construct::FunctionCurve{"g"});
  (**curve.meaning)["payload"]["functionRef"] = {{"itemId", "g"}, {"versionId", "g@1"}};
  builder.object(std::move(curve));
  Construction& construction = builder.construction_version("C");
  construction.parameters.push_back(
      ConstructionParameter{"C:parameter:t", "t", core::testing::fx_read_domain("R")});
  construction.current_values["C:parameter:t"] = core::testing::fx_read("0");
  Measurement measurement;
  measurement.construction_ref = ConstructionRef{"C", "C@1"};
  measurement.object_ref = ItemRef{"Q", "Q@1"};
  measurement.selector = "x";
  measurement.parameter_id = "C:parameter:t";
  builder.function("f", "f", testing::function_spec_of("f", "t", "t"), measurement);
  return builder;
}

json preview_request(json values, json extra = json::object()) {
  json request = {{"baseDocumentId", "document-1"},
                  {"constructionRef", {{"constructionId", "C"}, {"versionId", "C@1"}}},
                  {"values", std::move(values)}};
  request.update(extra);
  return request;
}

Result<json> preview(const MathDocumentState& state, const json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto previewed = preview_geometry_input_change(state, read_geometry_item_request(request), budget);
  if (!previewed) return std::unexpected(std::move(previewed.error()));
  return write_geometry_input_preview_value(*previewed);
}

const json& report_of(const json& evaluation, std::string_view id) {
  for (const json& report : evaluation) {
    if (report.value("id", "") == id) return report;
  }
  ADD_FAILURE() << "no report " << id;
  return evaluation;
}

// Dragging B to (1, 0) moves the upper intersection of the line and the
// circle from (√2, √2) to (2, 0); the answer is the proposed construction,
// echoed against the base version, and nothing else changes.
TEST(PreviewGeometryInputChange, DrawsTheProposedConstructionAndEchoesTheGesture) {
  testing::GeometryDocumentBuilder builder = previewed_construction();
  auto answer = preview(builder.state(), preview_request({{"@object:B:y", "0"}}, {{"generation", 7}}));
  ASSERT_TRUE(answer) << answer.error().code << " " << answer.error().message;
  EXPECT_EQ((*answer)["preview"], true);
  EXPECT_EQ((*answer)["generation"], 7);
  EXPECT_EQ((*answer)["baseDocumentId"], "document-1");
  EXPECT_EQ((*answer)["constructionRef"], (json{{"constructionId", "C"}, {"versionId", "C@1"}}));
  const json& point = report_of((*answer)["evaluation"], "P");
  EXPECT_EQ(point["status"], "defined") << point.dump();
  EXPECT_EQ(point["value"]["point"]["x"], core::wire_write_function_expr_value(core::testing::fx_read("2")));
  const json& drawn = report_of((*answer)["rendering"], "P");
  EXPECT_EQ(drawn["value"]["point"]["x"], 2.0) << drawn.dump();
  EXPECT_EQ(drawn["value"]["point"]["y"], 0.0) << drawn.dump();
  ASSERT_EQ((*answer)["curves"].size(), 1u);
  EXPECT_EQ((*answer)["curves"][0]["objectId"], "G");
  EXPECT_TRUE((*answer)["probe"].is_null());
  EXPECT_TRUE((*answer)["plot"].is_null());

  // The generation comes back whatever it is, null when there is none.
  for (const json& generation : {json("frame-3"), json::object({{"n", 1}}), json(nullptr)}) {
    auto echoed = preview(builder.state(), preview_request(json::object(), {{"generation", generation}}));
    ASSERT_TRUE(echoed) << echoed.error().message;
    EXPECT_EQ((*echoed)["generation"], generation);
  }
  auto without = preview(builder.state(), preview_request(json::object()));
  ASSERT_TRUE(without) << without.error().message;
  EXPECT_TRUE((*without)["generation"].is_null());
}

// The measured function is probed at the parameter's (proposed) current
// value; its curve is sampled again only when something besides that
// parameter moved.
TEST(PreviewGeometryInputChange, ProbesTheLinkedFunctionAndPlotsItOnlyWhenMoreThanItsParameterMoved) {
  testing::GeometryDocumentBuilder builder = previewed_construction();
  const json f = {{"functionItem", {{"itemId", "f"}}}};
  struct Case {
    const char* label;
    json values;
    double probe;  // 2 cos t at the proposed t
    bool plotted;
  };
  const Case cases[] = {
      {"only the parameter", {{"C:parameter:t", "pi"}}, -2.0, false},
      {"nothing", json::object(), 2.0, false},
      {"the parameter by its name", {{"t", "pi"}}, -2.0, true},
      {"a free coordinate", {{"@object:B:y", "0"}}, 2.0, true},
      {"the parameter and a free coordinate", {{"C:parameter:t", "pi"}, {"@object:A:x", "0"}}, -2.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto answer = preview(builder.state(), preview_request(c.values, f));
    ASSERT_TRUE(answer) << answer.error().code << " " << answer.error().message;
    const json& probe = (*answer)["probe"];
    ASSERT_TRUE(probe.is_object()) << probe.dump();
    EXPECT_EQ(probe["status"], "exact") << probe.dump();
    EXPECT_EQ(probe["value"]["approximation"], c.probe) << probe.dump();
    EXPECT_EQ((*answer)["plot"].is_object(), c.plotted) << (*answer)["plot"].dump();
  }

  // A function measured on nothing adds neither; one absent from the
  // document, or named by no text, is refused or ignored.
  auto plain = preview(builder.state(), preview_request({{"@object:B:y", "0"}}, {{"functionItem", {{"itemId", "g"}}}}));
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE((*plain)["probe"].is_null());
  EXPECT_TRUE((*plain)["plot"].is_null());
  auto unnamed = preview(builder.state(), preview_request(json::object(), {{"functionItem", {{"itemId", 3}}}}));
  ASSERT_TRUE(unnamed) << unnamed.error().message;
  EXPECT_TRUE((*unnamed)["probe"].is_null());
  auto missing = preview(builder.state(), preview_request(json::object(), {{"functionItem", {{"itemId", "h"}}}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "invalid_request");
  EXPECT_EQ(missing.error().message, "Choose the linked function.");
}

// The gesture must still stand on the document and construction it began
// from; a refused value is the edit's own refusal.
TEST(PreviewGeometryInputChange, RefusesAStaleGesture) {
  testing::GeometryDocumentBuilder builder = previewed_construction();
  Construction older = builder.construction_version("C");
  older.id = "C@0";
  builder.state().constructions.push_back(older);

  struct Case {
    const char* label;
    json request;
    const char* code;
    const char* message;
  };
  json no_base = preview_request(json::object());
  no_base.erase("baseDocumentId");
  const Case cases[] = {
      {"no document version", no_base, "invalid_request", "Capture the preview's document version."},
      {"null while a document exists", preview_request(json::object(), {{"baseDocumentId", nullptr}}),
       "stale_document", "The document changed during this gesture."},
      {"another document", preview_request(json::object(), {{"baseDocumentId", "document-0"}}), "stale_document",
       "The document changed during this gesture."},
      {"an older construction version",
       preview_request(json::object(), {{"constructionRef", {{"constructionId", "C"}, {"versionId", "C@0"}}}}),
       "stale_construction", "Preview the current construction."},
      {"a value naming nothing", preview_request({{"q", "1"}}), "invalid_request",
       "Choose an existing construction input."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto answer = preview(builder.state(), c.request);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code, c.code);
    EXPECT_EQ(answer.error().message, c.message);
  }

  // Without a document a null version passes, and the construction is not
  // current in it.
  MathDocumentState bare = builder.state();
  bare.document.reset();
  auto answer = preview(bare, preview_request(json::object(), {{"baseDocumentId", nullptr}}));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, "stale_construction");
}

}  // namespace
}  // namespace kelvra::app::geometry_preview_test
