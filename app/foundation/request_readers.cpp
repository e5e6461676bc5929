#include "app/foundation/request_readers.h"

#include <string>
#include <string_view>

#include "core/json/member.h"

namespace kelvra::app {

Result<const Item*> find_document_item(const MathDocumentState& state, const nlohmann::json& payload) {
  const nlohmann::json* ref = core::json_member(payload, "item");
  const std::string* version_id = ref != nullptr ? core::json_text_member(*ref, "versionId") : nullptr;
  const std::string* item_id = ref != nullptr ? core::json_text_member(*ref, "itemId") : nullptr;
  const Item* match = nullptr;
  if (version_id != nullptr && item_id != nullptr) {
    for (const Item& item : state.items) {
      if (item.id == *version_id && item.item_id == *item_id) {
        match = &item;
        break;
      }
    }
  }
  if (match == nullptr) {
    return std::unexpected(new_app_error("stale_item", "This item version is absent from the selected document."));
  }
  if (const nlohmann::json* context = core::json_member(payload, "contextVersionId"); context != nullptr) {
    const std::string named = context->is_string() ? context->get<std::string>() : std::string();
    if (!match->context_version_id || *match->context_version_id != named) {
      return std::unexpected(new_app_error("stale_context", "Use this item's recorded context."));
    }
  }
  return match;
}

Result<const Context*> find_item_context(const MathDocumentState& state, const Item& item) {
  if (item.context_version_id) {
    for (const Context& context : state.contexts) {
      if (context.id == *item.context_version_id) return &context;
    }
  }
  return std::unexpected(new_app_error("invalid_request", "The mathematical context is unavailable."));
}

}  // namespace kelvra::app
