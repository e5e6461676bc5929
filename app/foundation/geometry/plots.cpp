#include "app/foundation/geometry/plots.h"

namespace kelvra::app {

Result<core::PlotView> read_plot_bounds(const nlohmann::json&) { return std::unexpected(invalid_data_error()); }

Result<nlohmann::json> plot_construction_curves(const MathDocumentState&, const Construction&, const nlohmann::json&,
                                                core::ComputationBudget&) {
  return std::unexpected(invalid_data_error());
}

}  // namespace kelvra::app
