/*
 * Turns the function curves of a construction into sampled plots over one window. The functions
 * and member objects are read first, then the curves are picked out and counted, and only then is
 * each curve matched to its function by id and sampled. Bindings and window are resolved at the
 * first curve that has a function and reused for the later ones. All steps draw on the caller's
 * budget, and the first failure discards the plots made so far.
 */
#include "app/foundation/geometry/plots.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "app/function_items/function_definitions.h"
#include "app/function_items/object_items.h"
#include "app/group_links/scalar_bindings.h"
#include "app/identity/geometry.h"
#include "core/json/codec.h"
#include "core/wire/plot_sampling_json.h"

namespace kelvra::app {

// Absent bounds and a null are different cases: only an absent member gets the default window,
// while a null fails the conversion to a list of numbers.
Result<core::PlotView> read_plot_bounds(const GeometryItemRequest& request) {
  if (!request.bounds) return kDefaultPlotView;
  auto bounds = core::read_json_value<std::vector<double>>(*request.bounds);
  if (!bounds || bounds->size() != 4) return std::unexpected(invalid_data_error());
  return core::PlotView{(*bounds)[0], (*bounds)[1], (*bounds)[2], (*bounds)[3]};
}

Result<std::vector<CurvePlot>> plot_construction_curves(const MathDocumentState& state,
                                                        const Construction& construction,
                                                        const GeometryItemRequest& request,
                                                        core::ComputationBudget& budget) {
  auto functions = collect_construction_functions(state, construction, budget);
  if (!functions) return std::unexpected(functions.error());
  auto objects = geometry_members_from_items(state, construction);
  if (!objects) return std::unexpected(objects.error());

  std::vector<const core::GeometryObject*> curves;
  for (const auto& object : *objects) {
    if (std::holds_alternative<core::construct::FunctionCurve>(object.constructor)) curves.push_back(&object);
  }
  // The count covers curves whose function is not declared as well, because functions are looked
  // up only in the loop below.
  if (curves.size() > kFunctionCurvesMax) {
    return std::unexpected(new_app_error("plot_limit", "Show at most four function curves."));
  }
  // Curves drawn in one view share its sampling caps.
  const auto density = static_cast<std::uint32_t>(curves.empty() ? 1 : curves.size());

  // The bindings and the window are read only once a curve is drawn, so a
  // construction without one answers whatever its request says.
  std::optional<core::FunctionBindings> bindings;
  std::optional<core::PlotView> view;
  std::vector<CurvePlot> plotted;
  for (const core::GeometryObject* curve : curves) {
    const auto& function_id = std::get<core::construct::FunctionCurve>(curve->constructor).function;
    const auto spec = functions->find(function_id);
    // A skipped curve still counts in the density, so with two declared curves and one undeclared
    // each of the two is sampled at density 3.
    if (spec == functions->end()) continue;
    // Empty until the first drawable curve; resolving here also means that a failure in the
    // bindings is reported before one in the window.
    if (!bindings) {
      auto resolved = resolve_construction_inputs(state, construction, budget);
      if (!resolved) return std::unexpected(resolved.error());
      bindings = std::move(*resolved);
    }
    if (!view) {
      auto read = read_plot_bounds(request);
      if (!read) return std::unexpected(read.error());
      view = *read;
    }
    auto sampling = core::functions_sample_view(spec->second, *bindings, *view, budget, density);
    // A window that is four numbers but cannot be drawn, such as 1, 0, 0, 1, is refused here by
    // the sampler.
    if (!sampling) return std::unexpected(math_error_to_app_error(sampling.error()));
    plotted.push_back(CurvePlot{curve->id, std::move(*sampling)});
  }
  return plotted;
}

}  // namespace kelvra::app
