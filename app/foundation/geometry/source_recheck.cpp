/*
 * Brings a revised document's constructions and function items in line with their groups by
 * loading what the links reach, settling it in memory and saving the result. A failure at one of
 * these steps returns before `document` is replaced.
 */
#include "app/foundation/geometry/source_recheck.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/links.h"
#include "app/store/document_change.h"
#include "app/store/domains/geometry.h"

namespace kelvra::app {

Result<bool> recheck_geometry_items(StoreConnection& connection, std::string_view notebook_id, Document& document,
                                    bool thought_cleared, const CurrentSources&) {
  if (thought_cleared) {
    const bool held = !document.constructions.empty();
    document.constructions.clear();
    return held;
  }
  auto state = store_load_geometry_link_review(connection, notebook_id, document);
  if (!state) return std::unexpected(std::move(state.error()));
  // An empty load means there is nothing to review, which is an answer of "unchanged" and not an
  // error.
  if (!*state) return false;

  MathDocumentChange review;
  review.document = document;
  if (auto settled = review_geometry_item(**state, review); !settled) {
    return std::unexpected(std::move(settled.error()));
  }
  const bool changed = !review.items.empty() || !review.constructions.empty();
  if (auto saved = store_save_geometry_link_review(connection, notebook_id, review); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  // Replaced only after the save succeeded, so the caller does not hold a document whose new
  // versions were not stored.
  document = std::move(*review.document);
  return changed;
}

}  // namespace kelvra::app
