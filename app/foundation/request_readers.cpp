#include "app/foundation/request_readers.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/json/codec.h"

namespace kelvra::app {

Result<const Item*> find_document_item(const MathDocumentState& state, const ItemRequest& request) {
  const Item* match = nullptr;
  if (request.item) {
    for (const Item& item : state.items) {
      if (item.id == request.item->version_id && item.item_id == request.item->item_id) {
        match = &item;
        break;
      }
    }
  }
  if (match == nullptr) {
    return std::unexpected(new_app_error("stale_item", "This item version is absent from the selected document."));
  }
  if (request.context_version_id &&
      (!match->context_version_id || *match->context_version_id != *request.context_version_id)) {
    return std::unexpected(new_app_error("stale_context", "Use this item's recorded context."));
  }
  return match;
}

Result<const Item*> find_document_item(const MathDocumentState& state, const nlohmann::json& payload) {
  return find_document_item(state, read_item_request(payload));
}

Result<const Context*> find_item_context(const MathDocumentState& state, const Item& item) {
  if (item.context_version_id) {
    for (const Context& context : state.contexts) {
      if (context.id == *item.context_version_id) return &context;
    }
  }
  return std::unexpected(new_app_error("invalid_request", "The mathematical context is unavailable."));
}

Result<ScopeRef> read_scope_ref_value(const nlohmann::json& value) {
  auto group = core::read_json_value<ScopeRef>(value);
  if (!group) return std::unexpected(invalid_data_error());
  return std::move(*group);
}

}  // namespace kelvra::app
