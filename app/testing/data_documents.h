#pragma once

// Test support: data items in an in-memory notebook ("nb" unless named)
// with a current document "doc" read at the source revision "ink@1", as the
// data workspace stores them. A data item "d" is the item "d" in its
// version "d@1", listed in the document, whose meaning holds its
// specification; its data context
// "d-context" captures the dataset version "d-version" of the dataset
// "d-dataset", whose rows (read from field texts by the data engine, row ids
// "d:row:0", ...) are kept in the chunks "d-chunk-0", "d-chunk-1", ... of
// at most `chunk_rows` rows, all loaded. Tests change `state` (or the
// records the accessors answer) directly for whatever the builder does not
// say.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/data/versions.h"
#include "app/json/data_json.h"
#include "app/json/math_document_json.h"
#include "app/store/item_review_store.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/data/records.h"
#include "core/data/testing/data_fixtures.h"

namespace kelvra::app::testing {

// The family of data items and the profile of their contexts, as stored.
inline nlohmann::json data_investigation_family() { return {{"id", "data-investigation-v1"}, {"version", 1}}; }
inline nlohmann::json finite_data_profile() { return {{"id", "finite-data-v1"}, {"version", 1}}; }

// The engine fixtures' "Pets" investigation (height in cm, pet cat or dog,
// indoor, note) and four observations: a missing indoor, a blank note, an
// unreadable height.
inline core::data::DataSpecification pets_specification() { return test_support::data_analysis_specification(); }
inline std::vector<std::vector<std::string>> pets_records() {
  return {{"150", "cat", "true", "a"}, {"162", "dog", "false", ""}, {"171", "cat", "", "b"}, {"tall", "dog", "true", "c"}};
}

// "answered", or the refusal as "code: message".
template <typename T>
std::string data_refusal(const Result<T>& answer) {
  return answer ? "answered" : answer.error().code + ": " + answer.error().message;
}

// The rows a state holds, by chunk id.
inline std::map<std::string, std::vector<core::data::Row>> chunk_rows_of(const MathDocumentState& state) {
  std::map<std::string, std::vector<core::data::Row>> rows;
  for (const auto& [chunk_id, chunk] : state.data_chunks) rows.emplace(chunk_id, chunk->rows);
  return rows;
}

class DataDocumentBuilder {
 public:
  explicit DataDocumentBuilder(std::string notebook_id = "nb") {
    state.notebook_id = std::move(notebook_id);
    state.notation = "pt";
    state.source_revision_id = "ink@1";
    state.current_draft.id = "draft@1";
    Document document;
    document.id = "doc";
    document.notebook_id = state.notebook_id;
    state.document = std::move(document);
  }

  // A data item over the rows the engine reads from `records` (one field per
  // column in specification order).
  DataDocumentBuilder& data_item(const std::string& item_id, const core::data::DataSpecification& specification,
                                 const std::vector<std::vector<std::string>>& records, std::size_t chunk_rows = 2) {
    auto rows = core::data::data_parse_table(specification, records, item_id);
    EXPECT_TRUE(rows.has_value()) << rows.error().message;
    return data_item_with_rows(item_id, specification, rows ? std::move(*rows) : std::vector<core::data::Row>{},
                               chunk_rows);
  }

  // The "Pets" item with its four observations.
  DataDocumentBuilder& pets(const std::string& item_id = "d", std::size_t chunk_rows = 2) {
    return data_item(item_id, pets_specification(), pets_records(), chunk_rows);
  }

  // A data item over rows made elsewhere, chunked in order.
  DataDocumentBuilder& data_item_with_rows(const std::string& item_id,
                                           const core::data::DataSpecification& specification,
                                           std::vector<core::data::Row> rows, std::size_t chunk_rows = 2) {
    DataVersion version;
    version.id = item_id + "-version";
    version.notebook_id = state.notebook_id;
    version.dataset_id = item_id + "-dataset";
    version.schema_hash = item_id + "-schema";
    version.row_count = rows.size();
    const std::size_t size = std::max<std::size_t>(chunk_rows, 1);
    for (std::size_t first = 0; first < rows.size(); first += size) {
      const std::string chunk_id = item_id + "-chunk-" + std::to_string(first / size);
      const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(first);
      const auto end = rows.begin() + static_cast<std::ptrdiff_t>(std::min(first + size, rows.size()));
      state.data_chunks[chunk_id] = std::make_shared<const LoadedDataChunk>(std::vector<core::data::Row>(begin, end));
      version.chunks.push_back(chunk_id);
    }
    state.data_versions.push_back(std::move(version));

    DataContext context;
    context.id = item_id + "-context";
    context.notebook_id = state.notebook_id;
    context.dataset_version_id = item_id + "-version";
    context.profile = finite_data_profile();
    state.data_contexts.push_back(std::move(context));

    Item item;
    item.id = item_id + "@1";
    item.notebook_id = state.notebook_id;
    item.item_id = item_id;
    item.authored_text = specification.name;
    item.meaning = nlohmann::json{{"family", data_investigation_family()},
                                  {"payload", core::wire_write_data_specification_value(specification)}};
    item.context_version_id = item_id + "-context";
    state.document->items.push_back(ItemRef{item.item_id, item.id});
    state.items.push_back(std::move(item));
    return *this;
  }

  // The item's first version as the state holds it (read only: stored
  // versions are shared), and its context and version to change in place.
  const Item& item(const std::string& item_id) const {
    for (const Item& item : state.items) {
      if (item.item_id == item_id) return item;
    }
    ADD_FAILURE() << "no data item " << item_id;
    return state.items.front();
  }
  DataContext& context(const std::string& item_id) { return find_record(state.data_contexts, item_id + "-context"); }
  DataVersion& version(const std::string& item_id) { return find_record(state.data_versions, item_id + "-version"); }

  // Every row of the item's version, in chunk order.
  std::vector<core::data::Row> rows(const std::string& item_id) {
    std::vector<core::data::Row> rows;
    for (const std::string& chunk_id : version(item_id).chunks) {
      const auto& chunk = state.data_chunks.at(chunk_id)->rows;
      rows.insert(rows.end(), chunk.begin(), chunk.end());
    }
    return rows;
  }

  // A chunk's rows to change in place: the chunk becomes a copy of its own,
  // so no other state sharing it sees the change.
  std::vector<core::data::Row>& chunk_to_change(const std::string& chunk_id) {
    auto copy = std::make_shared<LoadedDataChunk>(state.data_chunks.at(chunk_id)->rows);
    state.data_chunks[chunk_id] = copy;
    return copy->rows;
  }

  // The built chunks as a change writes them.
  std::map<std::string, std::vector<core::data::Row>> written_chunks() const { return chunk_rows_of(state); }
  // The same as a change carries them, each with its rows' text.
  std::map<std::string, WrittenDataChunk> chunk_writes() const {
    std::map<std::string, WrittenDataChunk> chunks;
    for (auto& [chunk_id, rows] : chunk_rows_of(state)) {
      chunks.emplace(chunk_id, written_data_chunk(std::move(rows)).value());
    }
    return chunks;
  }

  // The reference {itemId, versionId} of an item's first version, as a
  // record and as JSON, and an operation request on it.
  static ItemRef ref(const std::string& item_id) { return ItemRef{item_id, item_id + "@1"}; }
  static nlohmann::json ref_value(const std::string& item_id) {
    return {{"itemId", item_id}, {"versionId", item_id + "@1"}};
  }
  static nlohmann::json request(const std::string& item_id, const std::string& operation = "data_rows") {
    return {{"item", ref_value(item_id)}, {"operation", operation}};
  }

  // The snapshot a data guide keeps of an item: its records as stored and
  // every loaded chunk, under the captured `recipe`.
  nlohmann::json guide_snapshot(const std::string& item_id,
                                const nlohmann::json& recipe = nlohmann::json::object()) {
    nlohmann::json chunks = nlohmann::json::object();
    for (const std::string& chunk_id : version(item_id).chunks) {
      nlohmann::json& listed = chunks[chunk_id] = nlohmann::json::array();
      for (const core::data::Row& row : state.data_chunks.at(chunk_id)->rows) {
        listed.push_back(core::wire_write_data_row_value(row));
      }
    }
    return {{"item", wire_write_item_value(item(item_id))},
            {"context", wire_write_data_context_value(context(item_id))},
            {"dataset", wire_write_data_version_value(version(item_id))},
            {"localChunks", std::move(chunks)},
            {"recipe", recipe},
            {"sourceRevisionId", state.source_revision_id}};
  }

  // A staged upload of `text` under the import `import_id` (its file the
  // asset of the same id), as a command naming it loads it.
  DataDocumentBuilder& staged_import(const std::string& text, const std::string& import_id = "import-1",
                                     const std::string& status = "sealed") {
    import_bytes = std::vector<std::uint8_t>(text.begin(), text.end());
    import_record =
        nlohmann::json{{"assetId", import_id}, {"id", import_id}, {"notebookId", state.notebook_id}, {"status", status}};
    return *this;
  }

  // The state as a review loads it, with the staged import when given.
  ItemReviewInput input() const {
    ItemReviewInput input;
    input.notebook.id = state.notebook_id;
    input.state = state;
    input.ink_source.id = state.source_revision_id;
    input.data_import_bytes = import_bytes;
    input.data_import = import_record;
    return input;
  }

  MathDocumentState state;
  std::optional<std::vector<std::uint8_t>> import_bytes;
  std::optional<nlohmann::json> import_record;

 private:
  template <typename Record>
  static Record& find_record(std::vector<Record>& records, const std::string& id) {
    for (Record& record : records) {
      if (record.id == id) return record;
    }
    ADD_FAILURE() << "no record " << id;
    return records.front();
  }
};

}  // namespace kelvra::app::testing
