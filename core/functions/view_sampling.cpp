/*
 * Walks a window from left to right, sampling the body at the ends of equal cells and deciding for
 * each cell whether its ends may be joined. A free function checks the view, evaluates the
 * parameters and drives the loop, while a sampler object holds the counters, the open segment and
 * the finished ones. Cells must be handed over in increasing x, because points are appended to the
 * open segment as they come. A reached cap sets a flag that ends the loop and still returns a
 * plot, whereas a budget failure is returned as an error.
 */
#include "core/functions/view_sampling.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/functions/interval_enclosure.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kPlotBudgetMessage = "The sampling budget was reached; coverage is partial.";

// The limit itself is accepted, and isfinite rejects NaN and both infinities.
bool plot_bound_ok(double value) { return std::isfinite(value) && std::fabs(value) <= kPlotBoundLimit; }

using PlotSample = std::optional<PlotPoint>;

// The state of one sampling run.
class PlotSampler {
 public:
  // `curves` must not be 0, since it divides the caps; the caller clamps it. `visits` starts at
  // what the parameters already used, so their evaluation counts against this curve's share.
  PlotSampler(const FunctionSpec& spec, NumericBindings bindings, std::uint64_t visits, ComputationBudget& budget,
              std::uint32_t curves)
      : spec_(spec),
        bindings_(std::move(bindings)),
        visits_(visits),
        budget_(budget),
        evaluation_cap_(kPlotEvaluationLimit / curves),
        point_cap_(kPlotPointLimit / curves),
        visit_cap_(kPlotVisitLimit / curves) {}

  bool partial() const { return partial_; }

  // One sample: a point, or nothing where the body has no value or a cap was
  // reached.
  MathOutcome<PlotSample> functions_sample_point(double x) {
    if (auto checked = check_computation_budget(budget_, 0); !checked) return std::unexpected(checked.error());
    if (evaluations_ >= evaluation_cap_ || points_ >= point_cap_ || visits_ >= visit_cap_) {
      partial_ = true;
      return PlotSample{};
    }
    // Counted before the domain test, so a sample outside the domain uses up the cap too.
    ++evaluations_;
    if (!domain_contains_value_numeric(spec_.domain, x, visits_)) return PlotSample{};
    // Overwrites the previous sample's x, and also a parameter that has the same name as the
    // argument.
    bindings_.insert_or_assign(spec_.argument, x);
    const auto y = functions_evaluate_numeric_node(spec_.body, bindings_, visits_, 0);
    if (y) return PlotPoint{x, *y};
    // Undefined points show only as gaps; running out of visits ends the run.
    if (y.error().code == kCodeComputationLimit) partial_ = true;
    return PlotSample{};
  }

  // One cell [a, b] with its end samples: a chord when the body is certified
  // finite on a cell the domain covers, a gap at once when the domain does
  // not meet the cell (halving it would find nothing and spend the
  // evaluations that the rest of the view needs), otherwise halved down to
  // the depth limit and then left as a gap.
  MathOutcome<void> functions_sample_refine(double a, double b, const PlotSample& left, const PlotSample& right,
                                            std::uint32_t depth) {
    if (auto checked = check_computation_budget(budget_, 0); !checked) return checked;
    if (domain_misses_interval_numeric(spec_.domain, a, b, visits_)) {
      break_segment();
      return {};
    }
    const auto enclosure = functions_enclose_numeric(spec_.body, spec_.argument, a, b, bindings_, 0, visits_);
    const bool covered = enclosure && domain_covers_interval_numeric(spec_.domain, a, b, visits_);
    // Tested before the enclosure is used: once visits have run out, a failed enclosure says
    // nothing about the body. The cell is dropped whole, without its end points.
    if (visits_ >= visit_cap_) {
      partial_ = true;
      break_segment();
      return {};
    }
    // Certification alone is not enough, as an end sample can be missing because a cap was
    // reached. The left end is normally the last point of the open segment already, and add_point
    // then skips it.
    if (covered && left && right) {
      add_point(*left);
      add_point(*right);
      return {};
    }
    // Depths 0 to 4 are halved, so five halvings lead to pieces of 1/32 of a cell. Each end that
    // has a value is kept on its own side of the break, which brings the curve as close to a pole
    // as sampling got. With partial_ set, pending halves end here instead of dividing further.
    if (depth > kPlotRefineDepthLimit || partial_) {
      if (left) add_point(*left);
      break_segment();
      if (right) add_point(*right);
      return {};
    }
    const double middle = (b - a) * 0.5 + a;
    auto middle_sample = functions_sample_point(middle);
    if (!middle_sample) return std::unexpected(middle_sample.error());
    // The left half goes first to keep the points in increasing x.
    if (auto done = functions_sample_refine(a, middle, left, *middle_sample, depth + 1); !done) return done;
    return functions_sample_refine(middle, b, *middle_sample, right, depth + 1);
  }

  // Callable only on an rvalue, because it moves the segments out of the sampler.
  ApproximatePlot finish(const PlotView& view) && {
    if (!current_.empty()) segments_.push_back(std::move(current_));
    ApproximatePlot plot;
    plot.segments = std::move(segments_);
    plot.evaluations = evaluations_;
    plot.node_visits = visits_;
    plot.partial = partial_;
    plot.gaps = gaps_;
    plot.bounds = view;
    if (partial_) plot.diagnostic = std::string(kPlotBudgetMessage);
    return plot;
  }

 private:
  void add_point(const PlotPoint& point) {
    if (points_ >= point_cap_) {
      partial_ = true;
      return;
    }
    // Neighbouring cells share an end point; storing it once makes n joined cells give n + 1
    // points.
    if (!current_.empty() && current_.back() == point) return;
    current_.push_back(point);
    ++points_;
  }

  void break_segment() {
    if (!current_.empty()) {
      segments_.push_back(std::move(current_));
      // A moved-from vector has unspecified contents, so it is emptied explicitly before reuse.
      current_.clear();
    }
    // Counted even when no segment was open, so a run of cells outside the domain adds one gap per
    // cell.
    ++gaps_;
  }

  // The specification and the budget are held by reference and must outlive the sampler.
  const FunctionSpec& spec_;
  NumericBindings bindings_;
  std::uint64_t visits_;
  ComputationBudget& budget_;
  std::uint64_t evaluation_cap_;
  std::uint64_t point_cap_;
  std::uint64_t visit_cap_;
  std::vector<std::vector<PlotPoint>> segments_;
  std::vector<PlotPoint> current_;
  std::uint64_t evaluations_ = 0;
  std::uint64_t points_ = 0;
  std::uint64_t gaps_ = 0;
  bool partial_ = false;
};

}  // namespace

std::string_view functions_sampling_budget_message() { return kPlotBudgetMessage; }

MathOutcome<ApproximatePlot> functions_sample_view(const FunctionSpec& spec, const FunctionBindings& parameters,
                                                   const PlotView& view, ComputationBudget& budget,
                                                   std::uint32_t curve_count) {
  if (!plot_bound_ok(view.x_min) || !plot_bound_ok(view.x_max) || !plot_bound_ok(view.y_min) ||
      !plot_bound_ok(view.y_max) || !(view.x_min < view.x_max) || !(view.y_min < view.y_max)) {
    return std::unexpected(math_error_with_code("invalid_view", "Choose finite increasing graph bounds within ±10¹²."));
  }
  // Keeps the divisor between 1 and the curve limit: 9 curves count as 4, which leaves 8,192 / 4 =
  // 2,048 evaluations.
  const std::uint32_t curves = curve_count == 0 ? 1 : std::min(curve_count, kPlotCurveLimit);

  std::uint64_t visits = 0;
  NumericBindings bindings;
  for (const auto& [id, expression] : parameters) {
    // Evaluated with no bindings, so one parameter cannot refer to another.
    auto value = functions_evaluate_numeric(expression, {}, visits);
    if (!value) return std::unexpected(std::move(value.error()));
    bindings.emplace(id, *value);
  }

  PlotSampler sampler(spec, std::move(bindings), visits, budget, curves);
  auto previous = sampler.functions_sample_point(view.x_min);
  if (!previous) return std::unexpected(std::move(previous.error()));
  double previous_x = view.x_min;
  const double width = view.x_max - view.x_min;
  for (std::uint32_t j = 1; j <= kPlotCellCount && !sampler.partial(); ++j) {
    // Computed from the index rather than by adding a step, so rounding does not build up. Over
    // [-1, 1], j = 256 gives 256 * 2 / 512 - 1 = 0 exactly.
    const double x = static_cast<double>(j) * width / kPlotCellCount + view.x_min;
    auto sample = sampler.functions_sample_point(x);
    if (!sample) return std::unexpected(std::move(sample.error()));
    if (auto done = sampler.functions_sample_refine(previous_x, x, *previous, *sample, 0); !done) {
      return std::unexpected(std::move(done.error()));
    }
    // The right sample becomes the next cell's left one, so each grid point is evaluated once.
    previous = std::move(sample);
    previous_x = x;
  }
  return std::move(sampler).finish(view);
}

MathOutcome<ApproximatePlot> functions_sample_view_default(const FunctionSpec& spec, const FunctionBindings& parameters,
                                                           const PlotView& view, ComputationBudget& budget) {
  return functions_sample_view(spec, parameters, view, budget, 1);
}

}  // namespace kelvra::core
