/*
 * Pins the sampler's output down to exact counts of points, evaluations and gaps, for smooth,
 * broken, undefined and costly bodies. Each test builds a specification from a body and a domain,
 * samples it under a budget and compares the plot or the error. The counts follow from the grid of
 * 512 cells and the five halvings of a suspect cell, so a change to either constant, or to the
 * order of the sampler's checks, shows up here.
 */
#include "core/functions/view_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/numeric_domains.h"

namespace kelvra::core::view_sampling_test {
namespace {

using namespace kelvra::core::testing;

// The argument is fixed as "x", so bodies must use that symbol for the variable; any other symbol
// needs a parameter.
FunctionSpec spec_of(FunctionExpr body, RealDomain domain) {
  FunctionSpec spec;
  spec.kind = "function";
  spec.name = "f";
  spec.argument = "x";
  spec.body = std::move(body);
  spec.domain = std::move(domain);
  spec.codomain = fx_all_reals();
  return spec;
}

MathOutcome<ApproximatePlot> sample(const FunctionSpec& spec, const PlotView& view, std::uint32_t curves = 1,
                                    const FunctionBindings& parameters = {}) {
  // A fresh budget for each call, so that no case is affected by steps an earlier one spent.
  ComputationBudget budget = start_computation_budget();
  return functions_sample_view(spec, parameters, view, budget, curves);
}

std::size_t point_count(const ApproximatePlot& plot) {
  std::size_t count = 0;
  for (const auto& segment : plot.segments) count += segment.size();
  return count;
}

// A cell is 2/512 = 2^-8 wide, so grid points and midpoints are exact doubles and 0 is a grid
// point. That is what allows exact comparison of x near 0.
const PlotView kUnitView{-1, 1, -10, 10};

TEST(FunctionsSampleView, SineIsOneChordPerCell) {
  const PlotView view{0, 10, -2, 2};
  const auto plot = sample(spec_of(fx_call("sin", fx_sym("x")), fx_all_reals()), view);
  ASSERT_TRUE(plot) << plot.error();
  EXPECT_EQ(plot->kind, "approximatePlot");
  ASSERT_EQ(plot->segments.size(), 1u);
  // 512 cells joined end to end share their inner points, which leaves 513. The equal number of
  // evaluations below shows that no cell was halved.
  ASSERT_EQ(plot->segments[0].size(), 513u);
  EXPECT_EQ(plot->segments[0].front(), (PlotPoint{0, 0}));
  EXPECT_EQ(plot->segments[0].back(), (PlotPoint{10, std::sin(10.0)}));
  EXPECT_EQ(plot->evaluations, 513u);
  EXPECT_EQ(plot->gaps, 0u);
  EXPECT_FALSE(plot->partial);
  EXPECT_EQ(plot->diagnostic, std::nullopt);
  EXPECT_EQ(plot->bounds, view);
  EXPECT_GT(plot->node_visits, 0u);
}

TEST(FunctionsSampleView, PoleSplitsThePlot) {
  const auto plot = sample(spec_of(fx_div(fx_num(1), fx_sym("x")), fx_reals_without(0)), kUnitView);
  ASSERT_TRUE(plot) << plot.error();
  ASSERT_EQ(plot->segments.size(), 2u);
  // There are 256 grid points from -1 up to the one before 0, and five midpoints between that one
  // and the pole, at -2^-9 down to -2^-13.
  EXPECT_EQ(plot->segments[0].size(), 261u);
  EXPECT_EQ(plot->segments[1].size(), 261u);
  // 513 grid samples, the undefined one at 0 included, and five midpoints on each side of it.
  EXPECT_EQ(plot->evaluations, 523u);
  // The smallest piece on each side of 0 makes one break. The second finds no open segment and
  // still counts, so two gaps go with two segments.
  EXPECT_EQ(plot->gaps, 2u);
  EXPECT_FALSE(plot->partial);
  // Each side reaches the pole to 1/32 of a cell: x = ∓2^-13.
  EXPECT_EQ(plot->segments[0].back().x, -std::ldexp(1.0, -13));
  EXPECT_EQ(plot->segments[1].front().x, std::ldexp(1.0, -13));
  for (const auto& segment : plot->segments) {
    // Strict order also shows that the end shared by two cells was stored only once.
    for (std::size_t i = 1; i < segment.size(); ++i) EXPECT_LT(segment[i - 1].x, segment[i].x);
  }
}

TEST(FunctionsSampleView, DomainBoundaryAndEvaluationCap) {
  const FunctionSpec root = spec_of(fx_call("sqrt", fx_sym("x")), fx_domain_from(0));
  const auto right_half = sample(root, PlotView{0, 1, -1, 1});
  ASSERT_TRUE(right_half) << right_half.error();
  ASSERT_EQ(right_half->segments.size(), 1u);
  EXPECT_EQ(right_half->segments[0].size(), 513u);
  EXPECT_FALSE(right_half->partial);

  // The cells left of 0 lie outside the domain and are gaps at once; only
  // the cell ending at 0 is halved, toward the point the domain admits.
  const auto across = sample(root, kUnitView);
  ASSERT_TRUE(across) << across.error();
  EXPECT_FALSE(across->partial);
  // Five midpoints are added to the grid samples. After each halving the left piece misses the
  // domain and is dropped at once, so only the right piece, which touches 0, goes on.
  EXPECT_EQ(across->evaluations, 513u + kPlotRefineDepthLimit + 1);
  ASSERT_EQ(across->segments.size(), 1u);
  EXPECT_EQ(across->segments[0].size(), 257u);
  EXPECT_EQ(across->segments[0].front(), (PlotPoint{0, 0}));

  // Declared on every real, the root has no value left of 0: every cell
  // there is halved to the full depth, which spends the evaluations before
  // the cell ending at 0 is done.
  const auto undefined = sample(spec_of(fx_call("sqrt", fx_sym("x")), fx_all_reals()), kUnitView);
  ASSERT_TRUE(undefined) << undefined.error();
  EXPECT_TRUE(undefined->partial);
  EXPECT_EQ(undefined->diagnostic, std::string(functions_sampling_budget_message()));
  EXPECT_EQ(undefined->diagnostic, "The sampling budget was reached; coverage is partial.");
  // A fully halved cell takes 1 + 2 + 4 + 8 + 16 = 31 midpoints and one grid sample. The first
  // sample and 255 such cells use 1 + 255 * 32 = 8,161. The sample at 0 and 30 of the next cell's
  // 31 midpoints bring that to 8,192.
  EXPECT_EQ(undefined->evaluations, kPlotEvaluationLimit);
  ASSERT_EQ(undefined->segments.size(), 1u);
  // The sample at 0 was taken before its cell was halved, so it is still added after the last
  // break. The loop then stops, and nothing right of 0 is drawn.
  EXPECT_EQ(undefined->segments[0], (std::vector<PlotPoint>{{0, 0}}));
}

TEST(FunctionsSampleView, CurveCountSharesTheCaps) {
  const FunctionSpec root = spec_of(fx_call("sqrt", fx_sym("x")), fx_all_reals());
  struct CurveCase {
    std::uint32_t given;
    std::uint64_t evaluations;
  };
  // 0 counts as one curve and 9 as the limit of four, so the last case gets 8,192 / 4 evaluations.
  for (const CurveCase c : {CurveCase{0, 8'192}, CurveCase{1, 8'192}, CurveCase{2, 4'096}, CurveCase{9, 2'048}}) {
    SCOPED_TRACE(c.given);
    const auto plot = sample(root, kUnitView, c.given);
    ASSERT_TRUE(plot) << plot.error();
    EXPECT_TRUE(plot->partial);
    EXPECT_EQ(plot->evaluations, c.evaluations);
  }
}

// A balanced sum of 2^11 copies of x: about 4,000 visits per sample and as
// many per enclosure, so the visit cap comes long before the last cell.
FunctionExpr wide_sum(int levels) {
  if (levels == 0) return fx_sym("x");
  // Splitting evenly keeps the tree 11 additions deep, where a chain of the same 2,048 terms would
  // nest 2,047 deep.
  return fx_add(wide_sum(levels - 1), wide_sum(levels - 1));
}

TEST(FunctionsSampleView, VisitCapGivesAPartialPlot) {
  const auto plot = sample(spec_of(wide_sum(11), fx_all_reals()), kUnitView);
  ASSERT_TRUE(plot) << plot.error();
  EXPECT_TRUE(plot->partial);
  EXPECT_EQ(plot->diagnostic, "The sampling budget was reached; coverage is partial.");
  EXPECT_GE(plot->node_visits, kPlotVisitLimit);
  EXPECT_LT(plot->evaluations, 513u);
  ASSERT_FALSE(plot->segments.empty());
  // Each of the 2,048 leaves is -1 at the left edge of the view.
  EXPECT_EQ(plot->segments[0].front(), (PlotPoint{-1, -2048}));
  // The cell in which the visits run out is dropped whole, so its right end was sampled but never
  // drawn.
  EXPECT_EQ(point_count(*plot), plot->evaluations - 1);
}

TEST(FunctionsSampleView, ParametersAreEvaluatedFirst) {
  const FunctionSpec scaled = spec_of(fx_mul(fx_sym("a"), fx_sym("x")), fx_all_reals());
  const auto plot = sample(scaled, kUnitView, 1, {{"a", fx_num(3)}});
  ASSERT_TRUE(plot) << plot.error();
  ASSERT_EQ(plot->segments.size(), 1u);
  EXPECT_EQ(plot->segments[0].back(), (PlotPoint{1, 3}));

  // An undefined parameter fails the whole call, unlike an undefined value of the body, which only
  // leaves a gap.
  const auto broken = sample(scaled, kUnitView, 1, {{"a", fx_div(fx_num(1), fx_num(0))}});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), math_error_with_code("undefined_expression", "The divisor is zero."));
}

TEST(FunctionsSampleView, BadViews) {
  const FunctionSpec line = spec_of(fx_sym("x"), fx_all_reals());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Equal and reversed ends, NaN in each of the four places, infinities, and finite values beyond
  // the limit on both axes.
  const PlotView bad[] = {
      {1, 1, -1, 1},    {2, 1, -1, 1},    {-1, 1, 1, 1},    {nan, 1, -1, 1},   {-1, nan, -1, 1},  {-1, 1, nan, 1},
      {-1, 1, -1, nan}, {-inf, 1, -1, 1}, {-1, 1, -1, inf}, {-1, 2e12, -1, 1}, {-1, 1, -2e12, 1},
  };
  for (const PlotView& view : bad) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<double>{view.x_min, view.x_max, view.y_min, view.y_max}));
    const auto plot = sample(line, view);
    ASSERT_FALSE(plot);
    EXPECT_EQ(plot.error(),
              math_error_with_code("invalid_view", "Choose finite increasing graph bounds within ±10¹²."));
  }
  // The limit itself is allowed, and the grid points there are still distinct.
  const auto widest = sample(line, PlotView{-1e12, 1e12, -1e12, 1e12});
  ASSERT_TRUE(widest) << widest.error();
  ASSERT_EQ(widest->segments.size(), 1u);
  EXPECT_EQ(widest->segments[0].size(), 513u);
}

TEST(FunctionsSampleView, BudgetFailuresEndTheCall) {
  const FunctionSpec line = spec_of(fx_sym("x"), fx_all_reals());
  ComputationBudget canceled = start_computation_budget();
  // Set before the call, so the check ahead of the first sample already fails and no plot comes
  // back.
  canceled.cancel_flag->store(true);
  const auto stopped = functions_sample_view_default(line, {}, kUnitView, canceled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, "canceled");

  ComputationBudget spent = start_computation_budget();
  // Already past the limit, so a check that asks for 0 more steps fails too. This is an error, not
  // a partial plot as with the sampler's own caps.
  spent.steps = kBudgetStepLimit + 1;
  const auto limited = functions_sample_view_default(line, {}, kUnitView, spent);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().code, "computation_limit");
}

}  // namespace
}  // namespace kelvra::core::view_sampling_test
