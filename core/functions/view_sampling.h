#pragma once

// Polylines of a declared real function over a view window, for drawing its
// graph. Sampling is approximate and says so: the plot's kind is
// "approximatePlot", and it is broken into segments wherever continuity could
// not be established (poles, jumps, holes, domain boundaries). The window is
// cut into equal cells; a cell becomes a straight chord when an interval
// enclosure shows its values finite and the domain covers it, and is halved a
// few times otherwise before a gap is left.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_spec.h"
#include "core/functions/numeric_eval.h"

namespace kelvra::core {

// Equal cells across the window (one more sample point).
inline constexpr std::uint32_t kPlotCellCount = 512;
// Halvings of a suspect cell before it is left as a gap: cells go down to
// 1/16,384 of the window.
inline constexpr std::uint32_t kPlotRefineDepthLimit = 4;
// Caps of one plot, shared by the curves drawn in one view.
inline constexpr std::uint64_t kPlotEvaluationLimit = 8'192;
inline constexpr std::uint64_t kPlotPointLimit = 4'096;
inline constexpr std::uint64_t kPlotVisitLimit = kNumericVisitLimit;
// Curves one view may draw; each gets an equal share of the caps.
inline constexpr std::uint32_t kPlotCurveLimit = 4;
// Largest absolute value of a view bound: well inside the range where the
// cell width still separates neighbouring doubles.
inline constexpr double kPlotBoundLimit = 1e12;

// The view window. Only the horizontal range drives sampling; the vertical
// range is checked and echoed.
struct PlotView {
  double x_min = 0.0;
  double x_max = 0.0;
  double y_min = 0.0;
  double y_max = 0.0;
  friend bool operator==(const PlotView&, const PlotView&) = default;
};

struct PlotPoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

struct ApproximatePlot {
  std::string kind = "approximatePlot";
  // Connected runs of points, in sampling order.
  std::vector<std::vector<PlotPoint>> segments;
  // Sample points attempted, in the domain or not.
  std::uint64_t evaluations = 0;
  // The run's visit counter at the end, parameter evaluation included.
  std::uint64_t node_visits = 0;
  // A cap was reached or the evaluator ran out of node visits.
  bool partial = false;
  // Segment breaks made.
  std::uint64_t gaps = 0;
  PlotView bounds;
  // The budget message when partial.
  std::optional<std::string> diagnostic;
  friend bool operator==(const ApproximatePlot&, const ApproximatePlot&) = default;
};

// "The sampling budget was reached; coverage is partial."
std::string_view functions_sampling_budget_message();

// Samples the body of `spec` over the view's horizontal range. Each parameter
// must evaluate to a number without bindings. `curve_count` is the number of
// curves drawn in the same view: 0 counts as 1, above kPlotCurveLimit as the
// limit, and each curve gets that share of the caps. Reaching a cap is not a
// failure: the plot comes back partial with what was drawn. Failures:
// invalid_view, a parameter's evaluation failure, and canceled or
// computation_limit from `budget`.
MathOutcome<ApproximatePlot> functions_sample_view(const FunctionSpec& spec, const FunctionBindings& parameters,
                                                   const PlotView& view, ComputationBudget& budget,
                                                   std::uint32_t curve_count);

// The same for one curve.
MathOutcome<ApproximatePlot> functions_sample_view_default(const FunctionSpec& spec, const FunctionBindings& parameters,
                                                           const PlotView& view, ComputationBudget& budget);

}  // namespace kelvra::core
