/*
 * Sends a table of requests to run_geometry_operation against one small document, covering
 * function and construction operations, both answered and refused. Each row gets its own document
 * and budget. A row that names a refusal is done once code and message match; otherwise the answer
 * is serialised, the fields common to all operations are checked, and the row's own function looks
 * at the result. The expected inputs are not written in the table: they are resolved again from
 * the same document and request, so the test holds the record to what resolve_geometry_target
 * captures.
 */
#include "app/foundation/geometry/operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/captured_inputs.h"
#include "app/json/geometry_value_displays.h"
#include "app/testing/geometry_documents.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app::geometry_operations_test {
namespace {

using core::testing::fx_num;
using core::testing::fx_read;
using core::testing::fx_read_domain;
using nlohmann::json;
namespace construct = core::construct;

// The body is read with "x" as the input variable, so a body passed here must be written in x. The
// domain is text too, such as "[0, inf)" or "R".
core::FunctionSpec declared(std::string name, std::string_view body, std::string_view domain) {
  core::FunctionSpec spec = testing::function_spec_of(name, "x", body, domain);
  spec.kind = "functionSpec";
  return spec;
}

// f(x) = x^2 - 1 on [0, inf), h(x) = x + sin(x), whose level sets only the
// numerical search answers, and a construction "C" with A(0, 0), B(1, 1),
// the line AB and the circle about A of radius 2; B is measured in the
// "measured" document.
testing::GeometryDocumentBuilder operation_document(bool measured) {
  // Only B's x coordinate depends on the flag: "approx(1, 0.01)" or "1". One measured coordinate
  // is enough to make the distance AB approximate and to have the intersection of l with c
  // refused, although A and the circle stay exact.
  testing::GeometryDocumentBuilder builder;
  builder.function("f", "f(x) = x^2 - 1", declared("f", "x^2 - 1", "[0, inf)"));
  builder.function("h", "h(x) = x + sin(x)", declared("h", "x + sin(x)", "R"));
  builder.construction()
      .object("A", "A", testing::free_point("0", "0"))
      .object("B", "B", testing::free_point(measured ? "approx(1, 0.01)" : "1", "1"))
      .object("l", "l", construct::Line{"A", "B"})
      .object("c", "c", construct::Circle{"A", fx_num(2)});
  return builder;
}

// Adds the `item` key that sends a request down the function path. The keys are taken by value, so
// the caller's object is not changed, and the version id is the function's name with "@1", as in
// "f@1".
json function_request(json keys, const std::string& function = "f") {
  keys["item"] = {{"itemId", function}, {"versionId", function + "@1"}};
  return keys;
}
// Leaves `item` out, which is what makes the request a construction operation; the reference names
// version C@1 of the construction built above.
json construction_request(json keys) {
  keys["constructionRef"] = {{"constructionId", "C"}, {"versionId", "C@1"}};
  return keys;
}

// Rows are texts, not JSON numbers: a count of 32 gives "0" to "31", so the last index equals the
// last input.
json rows_of(int count) {
  json rows = json::array();
  for (int k = 0; k < count; ++k) rows.push_back(std::to_string(k));
  return rows;
}

// The 32 and 33 row cases sit on both sides of the table limit, and the measured cases repeat
// exact requests to show where measurement turns an answer approximate and where it is refused. A
// new row must fill either code and message, or result_kind, status and check.
TEST(RunGeometryOperation, AnswersEachOperationAsARecord) {
  const struct {
    const char* name;
    bool measured;
    json request;
    // The refusal, or else what the record must show.
    const char* code;
    // Compared in full, so rewording a refusal in the engine or the operation fails the row.
    const char* message;
    const char* result_kind;
    const char* status;
    // Left empty in refusal rows, where it must not be called: calling an empty std::function
    // throws.
    std::function<void(const json& result)> check;
  } cases[] = {
      {"plot", false, function_request({{"operation", "plot"}, {"bounds", {-6, 6, -4, 4}}}), nullptr, nullptr,
       "approximate", "approximate",
       [](const json& result) {
         EXPECT_EQ(result.at("kind"), "approximatePlot");
         // A fatal failure inside this lambda leaves the lambda, not the test, and so protects the
         // index below while later rows still run. The domain starts at 0, so the single segment
         // begins at (0, f(0)) = (0, -1).
         ASSERT_EQ(result.at("segments").size(), 1u) << result;
         EXPECT_EQ(result.at("segments")[0][0], json::array({0, -1}));
       }},
      {"table with 32 rows", false, function_request({{"operation", "table"}, {"rows", rows_of(32)}}), nullptr,
       nullptr, "exact", "established",
       [](const json& result) {
         ASSERT_EQ(result["rows"].size(), 32u);
         // Row 31 holds the input "31", and 31^2 - 1 = 960.
         EXPECT_EQ(result["rows"][31]["value"], write_value_display(fx_num(960)));
       }},
      {"table with 33 rows", false, function_request({{"operation", "table"}, {"rows", rows_of(33)}}),
       "invalid_request", "Use at most 32 table rows.", nullptr, nullptr, {}},
      {"table without rows", false, function_request({{"operation", "table"}}), "invalid_request",
       "Enter the table's exact inputs.", nullptr, nullptr, {}},
      {"range", false, function_request({{"operation", "range"}}), nullptr, nullptr, "exact", "established",
       [](const json& result) { EXPECT_EQ(result.at("range"), core::wire_write_real_domain_value(fx_read_domain("[-1, inf)")));
         // x^2 - 1 is one-to-one here because the domain stops at 0; on all of R, -1 and 1 would
         // share the value 0.
         EXPECT_EQ(result.at("injectivity").at("outcome"), "established"); }},
      {"inverse of x^2 - 1 on [0, inf)", false, function_request({{"operation", "inverse"}}), nullptr, nullptr,
       "exact", "established",
       [](const json& result) {
         // Solving y = x^2 - 1 gives x = sqrt(y + 1) or its negative, and the domain [0, inf)
         // keeps the first. The inverse's domain is then the image of f, [-1, inf).
         EXPECT_EQ(result.at("notation"), "f^{-1}(y) = \\sqrt{y + 1}");
         EXPECT_EQ(result.at("specification").at("domain"),
                   core::wire_write_real_domain_value(fx_read_domain("[-1, inf)")));
       }},
      {"inverse onto the declared codomain R", false,
       function_request({{"operation", "inverse"}, {"ontoDeclaredCodomain", true}}), "inverse_unavailable",
       "The declared codomain must equal the established image.", nullptr, nullptr, {}},
      {"inverse with the text \"true\" is not onto", false,
       function_request({{"operation", "inverse"}, {"ontoDeclaredCodomain", "true"}}), nullptr, nullptr, "exact",
       "established", [](const json& result) { EXPECT_TRUE(result.contains("specification")); }},
      {"evaluate outside the domain", false, function_request({{"operation", "evaluate"}, {"input", "-1"}}),
       nullptr, nullptr, "exact", "outsideDomain",
       [](const json& result) { EXPECT_EQ(result["status"], "outsideDomain"); }},
      {"levelRoots at 0", false,
       function_request({{"operation", "levelRoots"}, {"level", "0"}, {"window", "[0,2*pi)"}}), nullptr, nullptr,
       "exact", "established",
       [](const json& result) {
         // x^2 - 1 = 0 has the roots -1 and 1; -1 lies outside both the domain and the window, so
         // one value remains.
         EXPECT_EQ(result["formattedValues"], json::array({write_value_display(fx_num(1))})) << result;
       }},
      {"levelRoots found only numerically", false,
       function_request({{"operation", "levelRoots"}, {"level", "1"}, {"window", "[0, 2]"}}, "h"), nullptr, nullptr,
       "approximate", "approximate",
       [](const json& result) {
         // x + sin(x) rises from 0 at x = 0 to about 2.91 at x = 2, so level 1 is crossed inside
         // the window. The root is reported as a candidate, without the `formattedValues` that
         // carry exact roots.
         EXPECT_EQ(result.at("kind"), "numericalCandidates") << result;
         EXPECT_FALSE(result.contains("formattedValues"));
       }},
      {"an unknown function operation", false, function_request({{"operation", "differentiate"}}),
       "invalid_request", "Choose a function operation.", nullptr, nullptr, {}},
      {"no operation", false, function_request(json::object()), "invalid_request", "Missing operation.", nullptr, nullptr, {}},

      {"measure, exact", false,
       construction_request({{"operation", "measure"}, {"objectId", "A"}, {"secondObjectId", "B"},
                             {"selector", "distance"}}),
       nullptr, nullptr, "exact", "established",
       [](const json& result) { EXPECT_EQ(result, write_value_display(fx_read("sqrt(2)"))); }},
      {"measure, measured", true,
       construction_request({{"operation", "measure"}, {"objectId", "A"}, {"secondObjectId", "B"},
                             {"selector", "distance"}}),
       nullptr, nullptr, "approximate", "approximate",
       [](const json& result) {
         EXPECT_EQ(result["status"], "approximate");
         // The distance from (0, 0) to (1, 1) is still sqrt(2) at the measured centre value, but
         // it comes back as a number, hence the tolerance.
         EXPECT_NEAR(result["approximation"].get<double>(), 1.4142135623730951, 1e-12);
       }},
      {"intersect, exact", false,
       construction_request({{"operation", "intersect"}, {"first", "l"}, {"second", "c"}, {"branch", "upper"}}),
       nullptr, nullptr, "exact", "established",
       [](const json& result) {
         // Line AB is y = x and the circle is x^2 + y^2 = 4, so they meet at (sqrt(2), sqrt(2))
         // and (-sqrt(2), -sqrt(2)). "upper" selects the first; without a branch the request would
         // read as "lower".
         EXPECT_EQ(result, core::wire_write_geometry_value_value(
                               core::geometry_value::Point{core::GeometryPoint{fx_read("sqrt(2)"), fx_read("sqrt(2)")}}));
       }},
      {"intersect on measured inputs", true,
       construction_request({{"operation", "intersect"}, {"first", "l"}, {"second", "c"}}), "approximate_inputs",
       "Exact intersection relations require exact inputs. Inspect the numerical construction.", nullptr, nullptr, {}},
      {"an object without a figure", false,
       construction_request({{"operation", "measure"}, {"objectId", "nowhere"}, {"selector", "x"}}),
       "undefined_geometry", "This object has no defined figure at these inputs.", nullptr, nullptr, {}},
      {"construction on measured inputs", true, construction_request({{"operation", "construction"}}), nullptr,
       nullptr, "approximate", "approximate",
       [](const json& result) {
         EXPECT_EQ(result["status"], "approximate");
         // Four entries for the four objects A, B, l and c.
         EXPECT_EQ(result["evaluation"].size(), 4u);
         EXPECT_EQ(result["rendering"].size(), 4u);
         EXPECT_EQ(result["curves"], json::array());
       }},
      {"an unknown construction operation", false, construction_request({{"operation", "rotate"}}),
       "invalid_request", "Choose a construction operation.", nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    testing::GeometryDocumentBuilder builder = operation_document(c.measured);
    // A fresh budget for each row keeps the work of one case from using up the allowance of the
    // next.
    core::ComputationBudget budget = core::start_computation_budget();
    auto answer = run_geometry_operation(builder.state(), read_geometry_item_request(c.request), budget);
    if (c.code) {
      // Unlike a failure inside a check function, a fatal one here ends the whole table.
      ASSERT_FALSE(answer) << c.name;
      EXPECT_EQ(answer.error().code, c.code) << c.name;
      EXPECT_EQ(answer.error().message, c.message) << c.name;
      continue;
    }
    ASSERT_TRUE(answer) << c.name << ": " << answer.error().code << " " << answer.error().message;
    const json record = write_geometry_operation_answer_value(std::move(*answer));
    // Ten is the number of fields compared below, `result` included, so a field added to the
    // record fails here until the test covers it.
    EXPECT_EQ(record.size(), 10u) << c.name << ": " << record.dump();
    const bool function_path = c.request.contains("item");
    // Resolving the target again is charged to a separate budget, so it does not depend on what
    // the operation has already spent.
    core::ComputationBudget capture_budget = core::start_computation_budget();
    EXPECT_EQ(record["inputs"],
              write_captured_geometry_inputs_value(
                  resolve_geometry_target(builder.state(), read_geometry_item_request(c.request), capture_budget)
                      .value()))
        << c.name;
    // The request must come back unchanged, including keys whose type the operation ignored, such
    // as the text "true" for ontoDeclaredCodomain.
    EXPECT_EQ(record["arguments"], c.request) << c.name;
    EXPECT_EQ(record["conditions"], json::array()) << c.name;
    EXPECT_EQ(record["operation"], c.request["operation"]) << c.name;
    EXPECT_EQ(record["procedure"], (json{{"id", c.request["operation"]}, {"version", 1}})) << c.name;
    EXPECT_EQ(record["family"], function_path ? testing::real_function_family() : testing::plane_geometry_family())
        << c.name;
    EXPECT_EQ(record["profile"],
              (json{{"id", function_path ? "real-functions-v1" : "euclidean-plane-v1"}, {"version", 1}}))
        << c.name;
    EXPECT_EQ(record["resultKind"], c.result_kind) << c.name;
    EXPECT_EQ(record["status"], c.status) << c.name;
    // The check functions do not know which row they serve; the trace adds the row's name to their
    // failures.
    SCOPED_TRACE(c.name);
    c.check(record["result"]);
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_operations_test
