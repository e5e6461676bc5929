/*
 * Builds the shared, immutable items of a state and keeps one column tally per column in a loaded
 * chunk.
 */
#include "app/document/math_document_state.h"

#include <algorithm>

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

std::shared_ptr<const core::data::ColumnValueTally> LoadedDataChunk::view_column_values(
    std::span<const DataChunkRows> chunks, std::span<const core::data::Row* const> rows,
    std::string_view column_id) const {
  // Held while the tally is made too, so a second request for the same column waits and then finds
  // it kept.
  const std::lock_guard lock(tallies_mutex_);
  auto kept = tallies_.find(column_id);
  if (kept != tallies_.end() &&
      std::ranges::equal(kept->second.chunks, chunks, [](const auto& held, const DataChunkRows& chunk) {
        // An expired chunk locks to null and so differs from a live one; a different count or
        // order of chunks also fails the match.
        return held.lock() == chunk;
      })) {
    return kept->second.tally;
  }
  if (kept == tallies_.end()) kept = tallies_.emplace(std::string(column_id), KeptViewTally{}).first;
  kept->second.chunks.assign(chunks.begin(), chunks.end());
  // Callers that were given the earlier tally share its ownership, so replacing it here leaves
  // theirs alive.
  kept->second.tally =
      std::make_shared<const core::data::ColumnValueTally>(core::data::data_tally_column_values(rows, column_id));
  return kept->second.tally;
}

}  // namespace kelvra::app
