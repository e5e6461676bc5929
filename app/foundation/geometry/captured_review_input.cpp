#include "app/foundation/geometry/captured_review_input.h"

#include <nlohmann/json.hpp>

namespace kelvra::app {

Result<MathDocumentState> read_captured_geometry_inputs(const nlohmann::json&) {
  return std::unexpected(family_unavailable_error());
}

}  // namespace kelvra::app
