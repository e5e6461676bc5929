#include "app/foundation/geometry/plots.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelvra::app::geometry_plots_test {
namespace {

using nlohmann::json;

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
    auto bounds = read_plot_bounds(c.request);
    if (c.expected) {
      ASSERT_TRUE(bounds) << c.name;
      EXPECT_EQ(*bounds, *c.expected) << c.name;
    } else {
      ASSERT_FALSE(bounds) << c.name;
      EXPECT_EQ(bounds.error().code, "invalid_data") << c.name;
    }
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_plots_test
