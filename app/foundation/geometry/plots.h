#pragma once

// The view window of a plot and the function curves of a construction
// sampled over it.

#include <string>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "app/json/geometry_item_request.h"
#include "app/json/geometry_json.h"
#include "core/budget.h"
#include "core/functions/view_sampling.h"
#include "core/json/codec.h"

namespace kelvra::app {

// The window used when a request names none: x from -6 to 6, y from -4 to 4.
inline constexpr core::PlotView kDefaultPlotView{-6.0, 6.0, -4.0, 4.0};

// The request's optional `bounds`: an array of exactly four numbers xMin,
// xMax, yMin, yMax; absent gives the default window. Any other value, null
// included, is invalid_data. The numbers are not tested here: the sampler
// refuses a window it cannot draw.
Result<core::PlotView> read_plot_bounds(const GeometryItemRequest& request);

// The construction's function curves sampled over the request's window, one
// per curve in member order; a curve whose function is not
// declared for the construction is left out. More than four curves is
// plot_limit "Show at most four function curves." before anything is
// sampled; the curves share the sampling caps. The first failure of reading
// the functions, the objects, the bindings or the window, or of sampling,
// ends the call.
Result<std::vector<CurvePlot>> plot_construction_curves(const MathDocumentState& state,
                                                        const Construction& construction,
                                                        const GeometryItemRequest& request,
                                                        core::ComputationBudget& budget);

}  // namespace kelvra::app
