#include "app/group_links/linked_review.h"

#include <algorithm>
#include <utility>

namespace kelvra::app {

Result<std::optional<ScopeRef>> read_reviewed_shared_group(const MathDocumentState& state,
                                                           const ReviewRequest& request) {
  if (!request.shared_group) return std::optional<ScopeRef>{};
  const std::optional<ScopeRef>& group = *request.shared_group;
  if (!group) return std::unexpected(invalid_data_error());
  if (!state.document ||
      std::ranges::find(state.document->algebra_scopes, *group) == state.document->algebra_scopes.end()) {
    return std::unexpected(invalid_request_error("Select a current shared group."));
  }
  return group;
}

Result<nlohmann::json> check_reviewed_base_document(const MathDocumentState& state, const ReviewRequest& request) {
  nlohmann::json current = state.document ? nlohmann::json(state.document->id) : nlohmann::json(nullptr);
  if (request.base_document_id && *request.base_document_id != current) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  return current;
}

}  // namespace kelvra::app
