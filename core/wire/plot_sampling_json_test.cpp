/*
 * Checks the JSON of sampled plots: key order in both writers, the defaults of an empty plot, null
 * for an infinite coordinate, and the fixed array lengths on reading.
 */
#include "core/wire/plot_sampling_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::core::plot_sampling_json_test {
namespace {

TEST(PlotSamplingJson, KeysComeOutSorted) {
  ApproximatePlot plot;
  // Two segments, one with two points and one with a single point, show the three array levels:
  // segments, points, coordinates. Whole coordinates print as -1.0, while the counters print as
  // plain integers.
  plot.segments = {{{-1, 0.5}, {0, 1}}, {{2, -3.25}}};
  plot.evaluations = 9;
  plot.node_visits = 40;
  plot.partial = true;
  plot.gaps = 1;
  plot.bounds = PlotView{-1, 2, -4, 4};
  plot.diagnostic = "The sampling budget was reached; coverage is partial.";
  test_support::expect_both_writers(
      plot,
      R"({"kind":"approximatePlot","segments":[[[-1.0,0.5],[0.0,1.0]],[[2.0,-3.25]]],"evaluations":9,)"
      R"("nodeVisits":40,"partial":true,"gaps":1,"bounds":[-1.0,2.0,-4.0,4.0],)"
      R"("diagnostic":"The sampling budget was reached; coverage is partial."})",
      R"({"bounds":[-1.0,2.0,-4.0,4.0],"diagnostic":"The sampling budget was reached; coverage is partial.",)"
      R"("evaluations":9,"gaps":1,"kind":"approximatePlot","nodeVisits":40,"partial":true,)"
      R"("segments":[[[-1.0,0.5],[0.0,1.0]],[[2.0,-3.25]]]})");
  EXPECT_EQ(wire_write_plot_sampling_value(plot), write_json_value(plot));
}

TEST(PlotSamplingJson, EmptyPlotAndNonFiniteCoordinates) {
  // Apart from bounds nothing is set, so the expected text pins the defaults: the kind string,
  // zero counters, no segments, and a diagnostic that is written as null rather than left out.
  ApproximatePlot empty;
  empty.bounds = PlotView{0, 1, 0, 1};
  EXPECT_EQ(print_json_value(wire_write_plot_sampling_value(empty)),
            R"({"bounds":[0.0,1.0,0.0,1.0],"diagnostic":null,"evaluations":0,"gaps":0,"kind":"approximatePlot",)"
            R"("nodeVisits":0,"partial":false,"segments":[]})");

  ApproximatePlot odd = empty;
  // Just the infinite coordinate turns into null; its partner and the point itself stay.
  odd.segments = {{{1, std::numeric_limits<double>::infinity()}}};
  EXPECT_EQ(wire_write_plot_sampling_value(odd)["segments"], nlohmann::json::parse("[[[1.0,null]]]"));
}

TEST(PlotSamplingJson, PointsReadOnlyAsPairs) {
  // Integers are accepted as coordinates, but one item too many or too few is refused, as is an
  // object where a view is expected.
  EXPECT_TRUE(read_json_text<PlotPoint>("[1,2]"));
  EXPECT_FALSE(read_json_text<PlotPoint>("[1,2,3]"));
  EXPECT_FALSE(read_json_text<PlotPoint>("[1]"));
  EXPECT_FALSE(read_json_text<PlotView>("{\"x\":1}"));
}

}  // namespace
}  // namespace kelvra::core::plot_sampling_json_test
