/*
 * Finds the loaded construction version that a request or record names, reading the reference from
 * JSON and then searching the state; the pointer it returns leads into that state and lasts no
 * longer than the construction there.
 */
#include "app/foundation/geometry/items.h"

#include "app/foundation/geometry/value_expressions.h"
#include "core/json/member.h"

namespace kelvra::app {

Result<const Construction*> find_referenced_construction(const MathDocumentState& state, const nlohmann::json& value) {
  // A present member decides, even null: the value itself is then not tried.
  const nlohmann::json* member = value.is_object() ? core::json_member(value, "constructionRef") : nullptr;
  const nlohmann::json& named = member != nullptr ? *member : value;
  // Checked before the typed read, so that overly deep JSON is refused first.
  if (auto nested = require_json_nesting_limit(named); !nested) return std::unexpected(nested.error());
  auto reference = core::read_json_value<ConstructionRef>(named);
  if (!reference) return std::unexpected(invalid_data_error());
  for (const Construction& construction : state.constructions) {
    // Both ids must match: C@1 does not answer for C@2.
    if (construction.construction_id == reference->construction_id && construction.id == reference->version_id) {
      return &construction;
    }
  }
  return std::unexpected(invalid_request_error("Choose a recorded construction version."));
}

}  // namespace kelvra::app
