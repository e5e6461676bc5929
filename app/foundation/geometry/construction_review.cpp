#include "app/foundation/geometry/construction_review.h"

namespace kelvra::app {

ConstructionReviewRequest read_construction_review_request(const nlohmann::json& request) {
  ConstructionReviewRequest read;
  if (!request.is_object()) return read;
  read.payload = request;
  const auto member = [&](const char* key, auto is_type) -> const nlohmann::json* {
    const auto found = request.find(key);
    if (found == request.end() || !is_type(*found)) return nullptr;
    return &*found;
  };
  const auto is_text = [](const nlohmann::json& value) { return value.is_string(); };
  const auto is_array = [](const nlohmann::json& value) { return value.is_array(); };
  const auto is_object = [](const nlohmann::json& value) { return value.is_object(); };
  if (const auto* title = member("title", is_text)) read.title = title->get<std::string>();
  if (const auto* parameters = member("parameters", is_array)) read.parameters = *parameters;
  if (const auto* values = member("currentValues", is_object)) read.current_values = *values;
  if (const auto* objects = member("objects", is_array)) read.objects = *objects;
  if (const auto* removed = member("removeObjectId", is_text)) read.remove_object_id = removed->get<std::string>();
  return read;
}

Result<ReviewedConstruction> geometry_review_construction(const MathDocumentState&, const ConstructionReviewRequest&,
                                                          core::ComputationBudget&) {
  return std::unexpected(new_app_error("unavailable", "Construction reviews are not built yet."));
}

const ItemRef* find_member_ref_by_item_id(std::string_view item_id, const std::vector<ItemRef>& refs) {
  for (const ItemRef& ref : refs) {
    if (ref.item_id == item_id) return &ref;
  }
  return nullptr;
}

const Item* find_document_item_by_ref(const StateItems& items, const ItemRef& ref) {
  for (const Item& item : items) {
    if (item.item_id == ref.item_id && item.id == ref.version_id) return &item;
  }
  return nullptr;
}

}  // namespace kelvra::app
