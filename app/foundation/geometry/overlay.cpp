#include "app/foundation/geometry/overlay.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::app {

namespace {

// Every recorded version with the proposed one's version id gives way to it.
template <typename Record>
void overlay_replace_by_id(std::vector<Record>& recorded, const std::vector<Record>& proposed) {
  for (const Record& record : proposed) {
    std::erase_if(recorded, [&](const Record& old) { return old.id == record.id; });
    recorded.push_back(record);
  }
}

bool overlay_has_item_id(const std::vector<Item>& items, std::size_t from, const std::string& id) {
  return std::any_of(items.begin() + static_cast<std::ptrdiff_t>(from), items.end(),
                     [&](const Item& item) { return item.id == id; });
}

}  // namespace

MathDocumentState overlay_proposed_records(const MathDocumentState& input, const DocumentEdit& edit) {
  MathDocumentState overlaid = input;
  if (edit.document) overlaid.document = *edit.document;

  // The recorded item versions are shared with the input; the list is only
  // rebuilt when the edit replaces one of them.
  const bool replaces_recorded = std::ranges::any_of(
      input.items, [&](const Item& item) { return overlay_has_item_id(edit.items, 0, item.id); });
  if (replaces_recorded) {
    StateItems kept;
    for (const Item& item : input.items) {
      if (!overlay_has_item_id(edit.items, 0, item.id)) kept.push_back(item);
    }
    overlaid.items = std::move(kept);
  }
  for (std::size_t index = 0; index < edit.items.size(); ++index) {
    // A later version with the same id replaces this one.
    if (!overlay_has_item_id(edit.items, index + 1, edit.items[index].id)) overlaid.items.push_back(edit.items[index]);
  }

  overlaid.contexts.insert(overlaid.contexts.end(), edit.contexts.begin(), edit.contexts.end());
  overlay_replace_by_id(overlaid.scopes, edit.scopes);
  overlay_replace_by_id(overlaid.constructions, edit.constructions);
  return overlaid;
}

const Item* find_overlaid_item(const MathDocumentState& input, const DocumentEdit& edit, const ItemRef& reference) {
  const auto named = [&](const Item& item) {
    return item.id == reference.version_id && item.item_id == reference.item_id;
  };
  for (const Item& item : input.items) {
    if (named(item) && !overlay_has_item_id(edit.items, 0, item.id)) return &item;
  }
  for (std::size_t index = 0; index < edit.items.size(); ++index) {
    const Item& item = edit.items[index];
    if (named(item) && !overlay_has_item_id(edit.items, index + 1, item.id)) return &item;
  }
  return nullptr;
}

}  // namespace kelvra::app
