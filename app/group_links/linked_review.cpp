#include "app/group_links/linked_review.h"

#include <algorithm>
#include <utility>

namespace kelvra::app {

const nlohmann::json* reviewed_member(const nlohmann::json& payload, std::string_view key) {
  const nlohmann::json* member = core::json_member(payload, key);
  return member != nullptr && !member->is_null() ? member : nullptr;
}

Result<std::optional<ScopeRef>> read_reviewed_shared_group(const MathDocumentState& state,
                                                           const nlohmann::json& payload) {
  const nlohmann::json* member = reviewed_member(payload, "scopeRef");
  if (member == nullptr) return std::optional<ScopeRef>{};
  auto group = read_scope_ref_value(*member);
  if (!group) return std::unexpected(std::move(group.error()));
  if (!state.document ||
      std::ranges::find(state.document->algebra_scopes, *group) == state.document->algebra_scopes.end()) {
    return std::unexpected(invalid_request_error("Select a current shared group."));
  }
  return std::optional<ScopeRef>(std::move(*group));
}

Result<nlohmann::json> check_reviewed_base_document(const MathDocumentState& state, const nlohmann::json& args) {
  nlohmann::json current = state.document ? nlohmann::json(state.document->id) : nlohmann::json(nullptr);
  if (const nlohmann::json* base = core::json_member(args, "baseDocumentId"); base != nullptr && *base != current) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  return current;
}

}  // namespace kelvra::app
