#include "app/foundation/geometry/reads.h"

namespace kelvra::app {

Result<nlohmann::json> read_function_or_construction(const MathDocumentState&, const nlohmann::json&) {
  return std::unexpected(family_unavailable_error());
}

}  // namespace kelvra::app
