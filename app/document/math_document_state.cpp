#include "app/document/math_document_state.h"

#include <nlohmann/json.hpp>

#include "core/data/frequency.h"

namespace kelvra::app {

StateItems::StateItems(std::initializer_list<Item> items) {
  for (const Item& item : items) push_back(item);
}

StateItems::StateItems(std::vector<Item> items) {
  for (Item& item : items) push_back(std::move(item));
}

void StateItems::push_back(Item item) { items_.push_back(std::make_shared<const Item>(std::move(item))); }

LoadedDataChunk::LoadedDataChunk(std::vector<core::data::Row> chunk_rows) : rows(std::move(chunk_rows)) {}

std::shared_ptr<const core::data::ColumnValueTally> LoadedDataChunk::column_values(std::string_view column_id) const {
  const std::lock_guard lock(tallies_mutex_);
  if (const auto kept = tallies_.find(column_id); kept != tallies_.end()) return kept->second;
  auto made = std::make_shared<const core::data::ColumnValueTally>(core::data::data_tally_column_values(rows, column_id));
  tallies_.emplace(std::string(column_id), made);
  return made;
}

}  // namespace kelvra::app
