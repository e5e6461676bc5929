/*
 * Checks how a plot request's window is read and how a construction's curves are sampled over it.
 * The window reader is tested alone, on the JSON shapes it takes and refuses. The plotting tests
 * build documents with a chosen number of curves and compare the written JSON with sampling done
 * directly on the same functions, at the density the curves should share. The refusal cases also
 * fix the order of the checks, with the curve limit coming before the window.
 */
#include "app/foundation/geometry/plots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/geometry_documents.h"
#include "core/json/codec_value.h"
#include "core/wire/plot_sampling_json.h"

namespace kelvra::app::geometry_plots_test {
namespace {

using nlohmann::json;

// Covers the shape of bounds only: a decreasing window such as 1, 0, 0, 1 passes here and is
// refused later, when a curve is sampled.
TEST(ReadPlotBounds, FourNumbersOrTheDefaultWindow) {
  const struct {
    const char* name;
    json request;
    std::optional<core::PlotView> expected;  // none: invalid_data
  } cases[] = {
      {"absent", json::object(), core::PlotView{-6, 6, -4, 4}},
      {"four numbers", json{{"bounds", {-1, 2.5, 0, 3}}}, core::PlotView{-1, 2.5, 0, 3}},
      {"decreasing passes here", json{{"bounds", {1, 0, 0, 1}}}, core::PlotView{1, 0, 0, 1}},
      {"null", json{{"bounds", nullptr}}, std::nullopt},
      {"three numbers", json{{"bounds", {0, 1, 0}}}, std::nullopt},
      {"five numbers", json{{"bounds", {0, 1, 0, 1, 2}}}, std::nullopt},
      {"a text among them", json{{"bounds", {0, "1", 0, 1}}}, std::nullopt},
      {"an object", json{{"bounds", {{"xMin", 0}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The request goes through the real request reader, so an absent bounds member and one given
    // as null arrive as the distinct cases they are.
    auto bounds = read_plot_bounds(read_geometry_item_request(c.request));
    if (c.expected) {
      ASSERT_TRUE(bounds) << c.name;
      EXPECT_EQ(*bounds, *c.expected) << c.name;
    } else {
      ASSERT_FALSE(bounds) << c.name;
      EXPECT_EQ(bounds.error().code, "invalid_data") << c.name;
    }
  }
}

// A construction with a free point, `declared` curves of the functions f0,
// f1, ... (each tan(30x) + k, a function item the curve's item refers to)
// and, when asked, a curve of a function no member refers to. The poles make
// the sampling reach its caps, so a curve's share of them shows.
struct CurveDocument {
  testing::GeometryDocumentBuilder builder;
  // Ids of the declared curves in the order they were added, which is the order the answers are
  // expected in.
  std::vector<std::string> curve_ids;

  // Adds each function item before the curve that refers to it. The constant k makes the functions
  // differ, so a plot matched to the wrong curve would show.
  CurveDocument(int declared, bool undeclared) {
    builder.construction().object("A", "A", testing::free_point("0", "0"));
    for (int k = 0; k < declared; ++k) {
      const std::string function = "f" + std::to_string(k);
      builder.function(function, function + "(x) = tan(30x) + " + std::to_string(k),
                       testing::function_spec_of(function, "x", "tan(30*x) + " + std::to_string(k)));
      // The constructor carries the function's id, and the payload's functionRef names the
      // function item and its version; for k = 0 these are f0 and f0@1.
      Item curve = builder.object_item("curve" + std::to_string(k), "curve", core::construct::FunctionCurve{function});
      (*curve.meaning)->at("payload")["functionRef"] = {{"itemId", function}, {"versionId", function + "@1"}};
      builder.object(std::move(curve));
      curve_ids.push_back("curve" + std::to_string(k));
    }
    // The ghost is left out of curve_ids, so the expected number of plots stays equal to the
    // declared curves.
    if (undeclared) builder.object("ghost", "ghost", core::construct::FunctionCurve{"nowhere"});
  }

  // Plots on a fresh budget and returns the curves as written JSON, so the tests compare what a
  // caller would receive.
  Result<json> plot(const json& request) {
    core::ComputationBudget budget = core::start_computation_budget();
    auto curves = plot_construction_curves(builder.state(), builder.construction_version(),
                                           read_geometry_item_request(request), budget);
    if (!curves) return std::unexpected(std::move(curves.error()));
    return core::write_json_value(*curves);
  }
};

// Each plot must equal a direct sampling of the same function. In the first case nothing is
// sampled, so its null bounds are never read and its empty view is not used.
TEST(PlotConstructionCurves, SamplesEveryDeclaredCurveTogether) {
  const struct {
    const char* name;
    int declared;
    bool undeclared;
    json request;
    core::PlotView view;  // the window sampled
  } cases[] = {
      {"no curves, whatever the bounds", 0, false, json{{"bounds", nullptr}}, {}},
      {"one curve on the request's window", 1, false, json{{"bounds", {-1, 1, -1, 2}}}, {-1, 1, -1, 2}},
      {"four curves share the caps", 4, false, json::object(), {-6, 6, -4, 4}},
      {"a curve of an undeclared function is left out", 2, true, json::object(), {-6, 6, -4, 4}},
  };
  for (const auto& c : cases) {
    CurveDocument document(c.declared, c.undeclared);
    auto curves = document.plot(c.request);
    ASSERT_TRUE(curves) << c.name << ": " << curves.error().code << " " << curves.error().message;
    // Must hold before the loop, which indexes curve_ids with the positions of the returned
    // curves.
    ASSERT_EQ(curves->size(), document.curve_ids.size()) << c.name;
    // The undeclared curve counts towards the shared density even though it gives no plot: two
    // declared and one undeclared make 3.
    const auto curve_count = static_cast<std::uint32_t>(c.declared + (c.undeclared ? 1 : 0));
    for (std::size_t k = 0; k < curves->size(); ++k) {
      const std::string function = "f" + std::to_string(k);
      core::ComputationBudget budget = core::start_computation_budget();
      const core::FunctionSpec spec = testing::function_spec_of(function, "x", "tan(30*x) + " + std::to_string(k));
      // Empty bindings suffice because the functions use nothing but their argument x and numbers.
      auto expected = core::functions_sample_view(spec, {}, c.view, budget, curve_count);
      ASSERT_TRUE(expected) << c.name;
      EXPECT_EQ((*curves)[k]["objectId"], document.curve_ids[k]) << c.name;
      EXPECT_EQ((*curves)[k]["plot"], core::wire_write_plot_sampling_value(*expected)) << c.name;
    }
  }
}

// The first case has two faults, five curves and null bounds, and must report plot_limit. The last
// passes the window reader and fails in the sampler, which shows that a sampling error reaches the
// caller with its own code and message.
TEST(PlotConstructionCurves, Refusals) {
  const struct {
    const char* name;
    int declared;
    json request;
    const char* code;
    const char* message;
  } cases[] = {
      {"five curves, before any window is read", 5, json{{"bounds", nullptr}}, "plot_limit",
       "Show at most four function curves."},
      {"null bounds", 1, json{{"bounds", nullptr}}, "invalid_data",
       "The notebook command or stored record is invalid."},
      {"a decreasing window", 1, json{{"bounds", {1, 0, 0, 1}}}, "invalid_view",
       "Choose finite increasing graph bounds within \u00b110\u00b9\u00b2."},
  };
  for (const auto& c : cases) {
    CurveDocument document(c.declared, false);
    auto curves = document.plot(c.request);
    ASSERT_FALSE(curves) << c.name;
    EXPECT_EQ(curves.error().code, c.code) << c.name;
    EXPECT_EQ(curves.error().message, c.message) << c.name;
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_plots_test
