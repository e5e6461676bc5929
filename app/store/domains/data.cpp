/*
 * Gathers the records a data request reaches into one document state, and writes a change's data
 * records back to the store. A read follows references from item version to context to dataset
 * version to row chunks, adding at each step only what the state does not hold yet. Writes run
 * from the other end, chunks before versions before contexts, because a version or context is
 * refused when what it names cannot be read. Parsed chunk rows are shared through values kept with
 * the connection. An error stops the work where it stands, leaving earlier additions and inserts
 * in place, so a caller must drop the state and roll back.
 */
#include "app/store/domains/data.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/document/item_family_ids.h"
#include "app/identity/data.h"
#include "app/json/command_arguments.h"
#include "app/json/data_json.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/data_imports.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/probability.h"
#include "app/store/record_readers.h"
#include "app/store/sql.h"
#include "app/store/view_investigation.h"
#include "core/data/data_json.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Shared by the review load and the context collect, so both refuse a mismatched pair in the same
// words.
constexpr std::string_view kDataItemMismatch = "Item and version do not match.";

// A stored row chunk as the data store reads it back: only its rows are
// used, read straight from the stored text.
struct StoredDataChunk {
  std::string id;
  std::string notebook_id;
  std::vector<core::data::Row> rows;
};

// The unnamed parameter carries only a type, which picks this overload. The member names must
// match the text that store_write_data_records builds by hand, or stored chunks would stop reading
// back.
[[maybe_unused]] const core::JsonRecord<StoredDataChunk>& json_record(core::JsonType<StoredDataChunk>) {
  using C = StoredDataChunk;
  static const core::JsonRecord<C> record(
      "DataChunk", core::JsonUnknownKeys::Skip,
      {core::json_field<&C::id>("id"), core::json_field<&C::notebook_id>("notebookId"),
       core::json_field<&C::rows>("rows")});
  return record;
}

// A chunk's rows, kept with the connection once read: every request on a
// large dataset reads all of its chunks, and parsing them is most of what
// it would otherwise cost. A chunk is never changed in place (its id is the
// digest of its text), and a deleted one drops every kept value.
Result<DataChunkRows> read_stored_chunk_rows(StoreConnection& connection, std::string_view notebook_id,
                                             std::string_view chunk_id) {
  // The separator keeps neighbouring parts apart: without it, notebook "ab" with chunk "c" and
  // notebook "a" with chunk "bc" would share one key and so one set of rows.
  std::string key = "dataChunk\x1f";
  key.append(notebook_id).append(1, '\x1f').append(chunk_id);
  // A hit returns before the table is read or anything is parsed.
  if (auto kept = store_find_derived_as<LoadedDataChunk>(connection, key)) return kept;
  auto text = store_read_record_text(connection, "data_chunks", notebook_id, chunk_id);
  if (!text) return std::unexpected(std::move(text.error()));
  auto chunk = parse_stored_record<StoredDataChunk>(*text);
  if (!chunk) return std::unexpected(std::move(chunk.error()));
  // The rows are moved into a shared const object, so the connection and every state that holds
  // the chunk use one copy that none of them can alter.
  auto rows = std::make_shared<const LoadedDataChunk>(std::move(chunk->rows));
  // The key is given away here, its last use, while `rows` is passed unmoved because it is still
  // to be returned. The size handed over is the length of the stored text, not the memory the
  // parsed rows take.
  store_keep_derived(connection, {"data_chunks"}, std::move(key), rows, text->size());
  return rows;
}

// A linear scan that serves both contexts and dataset versions; callers use it to keep a state
// free of repeated ids.
template <typename Record>
bool holds_record_id(const std::vector<Record>& records, std::string_view id) {
  return std::ranges::any_of(records, [&](const Record& record) { return record.id == id; });
}

// A reference member of a payload: none when absent or null, invalid_data
// when present and not a reference.
Result<std::optional<ItemRef>> read_data_payload_ref(const json& value) {
  // Absence is a success holding an empty optional, so callers must test twice: first for an
  // error, then for a reference.
  if (value.is_null()) return std::optional<ItemRef>();
  auto ref = parse_record_value<ItemRef>(value);
  if (!ref) return std::unexpected(invalid_data_error());
  return std::optional<ItemRef>(std::move(*ref));
}

// Rows are always loaded for an item named this way. In `**ref` the first star opens the result
// and the second the optional, hence the two tests before it.
Result<void> collect_named_data_item(StoreConnection& connection, MathDocumentState& state, const json& value) {
  auto ref = read_data_payload_ref(value);
  if (!ref) return std::unexpected(std::move(ref.error()));
  if (!*ref) return {};
  return store_collect_data_item_context(connection, state, **ref, true);
}

Result<void> load_named_import(StoreConnection& connection, ItemReviewInput& input, const std::string& import_id) {
  const std::string& notebook_id = input.state.notebook_id;
  auto record = store_read_record_json(connection, "data_imports", notebook_id, import_id);
  if (!record) return std::unexpected(std::move(record.error()));
  // A record without a status compares as null and goes on; only the exact text "discarded" is
  // refused, and that before the file's bytes are assembled.
  if (core::json_member_or_null(*record, "status") == "discarded") {
    return std::unexpected(invalid_request_error("This import was discarded."));
  }
  auto asset_id = require_text_field(*record, "assetId");
  if (!asset_id) return std::unexpected(std::move(asset_id.error()));
  auto bytes = store_assemble_data_asset(connection, notebook_id, *asset_id);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Both fields are set only after every read has succeeded, so the input never holds an import
  // without its bytes.
  input.data_import_bytes = std::move(*bytes);
  input.data_import = std::move(*record);
  return {};
}

// Uploaded files and their chunks: generic records, each under its own id.
Result<void> insert_upload_records(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                   const std::vector<core::JsonBox>& records) {
  for (const json& record : records) {
    auto id = require_text_field(record, "id");
    if (!id) return std::unexpected(std::move(id.error()));
    if (auto saved = store_insert_immutable_record(connection, table, notebook_id, *id, record); !saved) {
      return saved;
    }
  }
  return {};
}

// Every distinct source the cells of `rows` require (the same JSON value:
// 1 is not 1.0), in row order, each row's cells by column id.
void gather_required_sources(const std::vector<core::data::Row>& rows, std::vector<json>& sources) {
  for (const core::data::Row& row : rows) {
    for (const auto& [column_id, cell] : row.cells) {
      for (const json& source : cell.required_sources) {
        // Each source is compared with all those kept so far, so the cost grows with cells times
        // distinct sources.
        const bool held = std::ranges::any_of(
            sources, [&](const json& known) { return core::json_strictly_equal(known, source); });
        if (!held) sources.push_back(source);
      }
    }
  }
}

// A version's chunks must all be stored; their rows give its sources. A
// chunk this change writes is taken as written; any other is read once.
Result<void> write_data_version(StoreConnection& connection, std::string_view notebook_id,
                                const DataRecordWrites& writes, const DataVersion& version) {
  if (version.notebook_id != notebook_id) return std::unexpected(invalid_request_error("Foreign dataset."));
  std::vector<json> sources;
  std::map<std::string, DataChunkRows, std::less<>> read_chunks;
  // This pass proves that the chunks can be read before the version is inserted. For a list A, B,
  // A where this change writes B, only A is read, and once.
  for (const std::string& chunk_id : version.chunks) {
    if (writes.chunks.contains(chunk_id) || read_chunks.contains(chunk_id)) continue;
    auto rows = read_stored_chunk_rows(connection, notebook_id, chunk_id);
    if (!rows) return std::unexpected(std::move(rows.error()));
    read_chunks.emplace(chunk_id, std::move(*rows));
  }
  if (auto saved = store_insert_immutable_record(connection, "data_versions", notebook_id, version.id, version);
      !saved) {
    return saved;
  }
  for (const std::string& chunk_id : version.chunks) {
    const auto written = writes.chunks.find(chunk_id);
    // The second lookup needs no end check: the first pass put every listed chunk that is not in
    // `writes` into `read_chunks`. Chunks are visited in the version's order, which fixes the
    // order of the sources.
    gather_required_sources(written != writes.chunks.end() ? written->second.rows : read_chunks.find(chunk_id)->second->rows,
                            sources);
  }
  // The record shares the version's id, so one leads to the other. A version whose cells require
  // nothing still gets a record, with an empty array.
  const json dependencies = {{"id", version.id}, {"notebookId", std::string(notebook_id)}, {"sources", sources}};
  return store_insert_immutable_record(connection, "data_source_dependencies", notebook_id, version.id,
                                       dependencies);
}

Result<void> write_data_context(StoreConnection& connection, std::string_view notebook_id,
                                const DataContext& context) {
  if (context.notebook_id != notebook_id) return std::unexpected(invalid_request_error("Foreign dataset context."));
  // Only the success of this read matters; the text is dropped. A version written earlier by the
  // same change is found too, since versions are inserted before contexts.
  if (auto version = store_read_record_text(connection, "data_versions", notebook_id, context.dataset_version_id);
      !version) {
    return std::unexpected(std::move(version.error()));
  }
  return store_insert_immutable_record(connection, "data_contexts", notebook_id, context.id, context);
}

}  // namespace

// The shared family test does the lookup; this supplies only the data family's id.
Result<bool> store_is_data_item(StoreConnection& connection, const ItemVersionArguments& ids) {
  return store_names_item_of_family(connection, ids, kDataFamilyId);
}

Result<ItemReviewInput> store_load_data_item_review(StoreConnection& connection, const ReviewLoadRequest& request) {
  return store_load_investigation_item_review(connection, request, kDataItemMismatch);
}

Result<void> store_collect_data_item_context(StoreConnection& connection, MathDocumentState& state,
                                             const ItemRef& ref, bool with_rows) {
  auto item = store_read_shared_math_item(connection, "math_items", state.notebook_id, ref.version_id);
  if (!item) return std::unexpected(std::move(item.error()));
  const Item& version = **item;
  // A version id alone would find a record, so the item id is checked as well: a reference to item
  // I1 with version V7 is refused when V7 belongs to I2.
  if (version.item_id != ref.item_id || version.id != ref.version_id) {
    return std::unexpected(invalid_request_error(kDataItemMismatch));
  }
  // Items are compared by version id, so two versions of one item can both be held. `version`
  // refers to the object behind `item`, not to an element of the list, and stays valid when the
  // list grows.
  if (!std::ranges::any_of(state.items, [&](const Item& held) { return held.id == version.id; })) {
    state.items.push_back(*item);
  }
  // An item of another family is a success too: it has been added to the state and has no data
  // records to follow.
  if (!item_has_family_id(version, kDataFamilyId)) return {};
  if (!version.context_version_id) return std::unexpected(invalid_request_error("Missing data context."));

  auto context = store_read_data_context(connection, "data_contexts", state.notebook_id, *version.context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  // Copied out first, because the next line may move the context into the state.
  const std::string dataset_version_id = context->dataset_version_id;
  if (!holds_record_id(state.data_contexts, context->id)) state.data_contexts.push_back(std::move(*context));

  // Read even when the state already holds this version, because its chunk list is needed. That
  // lets a call with rows complete what an earlier call without rows began.
  auto dataset = store_read_data_version(connection, "data_versions", state.notebook_id, dataset_version_id);
  if (!dataset) return std::unexpected(std::move(dataset.error()));
  if (with_rows) {
    for (const std::string& chunk_id : dataset->chunks) {
      // Chunks are keyed by id across the whole state, so one shared by two versions is loaded
      // once.
      if (state.data_chunks.contains(chunk_id)) continue;
      auto rows = read_stored_chunk_rows(connection, state.notebook_id, chunk_id);
      if (!rows) return std::unexpected(std::move(rows.error()));
      state.data_chunks.emplace(chunk_id, std::move(*rows));
    }
  }
  // Added last, since the move would empty the chunk list that the loop above walks.
  if (!holds_record_id(state.data_versions, dataset->id)) state.data_versions.push_back(std::move(*dataset));
  return {};
}

Result<MathDocumentState> store_read_data_question(StoreConnection& connection, std::string_view notebook_id,
                                                   const ItemRef& item, std::string_view context_id,
                                                   const std::optional<json>& selection) {
  auto state = store_fresh_question_state(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  if (auto collected = store_collect_data_item_context(connection, *state, item, true); !collected) {
    return std::unexpected(std::move(collected.error()));
  }
  // A selection whose `arguments` is missing or not an object adds no models and is not refused
  // here.
  if (selection) {
    const json& arguments = core::json_member_or_null(*selection, "arguments");
    if (arguments.is_object()) {
      if (auto models = store_resolve_probability_payload_refs(connection, *state, read_review_load_payload(arguments));
          !models) {
        return std::unexpected(std::move(models.error()));
      }
    }
  }
  // The check reads the item's recorded context from the filled state, so it must follow the
  // collect. A failure to read the item or a model is therefore reported before a context
  // mismatch.
  if (auto checked = check_question_item_context(*state, item, context_id,
                                                 "This question does not match the data's recorded context.");
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return state;
}

Result<MathDocumentState> store_read_data_question(StoreConnection& connection, std::string_view notebook_id,
                                                   const ItemRef& item, std::string_view context_id) {
  return store_read_data_question(connection, notebook_id, item, context_id, std::nullopt);
}

Result<void> store_resolve_data_payload_refs(StoreConnection& connection, ItemReviewInput& input,
                                             const ReviewLoadPayload& payload) {
  MathDocumentState& state = input.state;
  // The references are copied out before any collect, because a collect may append to
  // `state.items`, and growing a list while looping over it would invalidate the loop.
  std::vector<ItemRef> document_items;
  for (const Item& item : state.items) {
    if (item_has_family_id(item, kDataFamilyId)) document_items.push_back(ItemRef{item.item_id, item.id});
  }
  for (const ItemRef& ref : document_items) {
    // These items are already in the state, so the call adds their contexts and dataset versions.
    // Leaving rows out spares reading every dataset in the document when the request names only
    // one or two.
    if (auto collected = store_collect_data_item_context(connection, state, ref, false); !collected) {
      return collected;
    }
  }
  // Only an object names the item a proposal's data comes from.
  if (payload.data_item->is_object()) {
    if (auto collected = collect_named_data_item(connection, state, payload.data_item); !collected) return collected;
  }
  // An absent member stands in as JSON null, which the collect takes as naming nothing, so both
  // members go through the same loop.
  const json& replace_item = payload.replace_item ? **payload.replace_item : core::json_null();
  // When both name the same version, the second pass finds everything held and adds nothing.
  for (const json* named : {&*payload.item, &replace_item}) {
    if (auto collected = collect_named_data_item(connection, state, *named); !collected) return collected;
  }
  if (payload.import_id) return load_named_import(connection, input, *payload.import_id);
  return {};
}

Result<void> store_write_data_records(StoreConnection& connection, std::string_view notebook_id,
                                      const DataRecordWrites& writes) {
  if (writes.view_update) {
    if (auto saved = store_save_data_view(connection, notebook_id, read_investigation_view_save(*writes.view_update));
        !saved)
      return saved;
  }
  if (auto saved = insert_upload_records(connection, "data_assets", notebook_id, writes.assets); !saved) {
    return saved;
  }
  if (auto saved = insert_upload_records(connection, "data_asset_chunks", notebook_id, writes.asset_chunks);
      !saved) {
    return saved;
  }
  // The record {id, notebookId, rows} as its sorted-key text, around the
  // rows' text the change made when it digested them.
  std::string chunk_text;
  // Chunks go in before versions: write_data_version does not read back the ones found in `writes`
  // but relies on this loop having stored them.
  for (const auto& [chunk_id, chunk] : writes.chunks) {
    // Assigning, not appending, starts each record afresh while the one buffer is reused. A chunk
    // "c1" of notebook "n1" becomes {"id":"c1","notebookId":"n1","rows":...}. The spelling
    // matters: a repeated insert counts as the same record only when its text is identical, so
    // even an added space would make a stored chunk look like other contents.
    chunk_text = "{\"id\":";
    core::append_json_string(chunk_text, chunk_id);
    chunk_text += ",\"notebookId\":";
    core::append_json_string(chunk_text, notebook_id);
    // The rows' text goes in as it is, so it must already be complete JSON; only the two ids are
    // escaped here.
    chunk_text.append(",\"rows\":").append(chunk.rows_text).append("}");
    if (auto saved = store_insert_immutable_record_text(connection, "data_chunks", notebook_id, chunk_id, chunk_text);
        !saved) {
      return saved;
    }
  }
  for (const DataVersion& version : writes.versions) {
    if (auto saved = write_data_version(connection, notebook_id, writes, version); !saved) return saved;
  }
  for (const DataContext& context : writes.contexts) {
    if (auto saved = write_data_context(connection, notebook_id, context); !saved) return saved;
  }
  return {};
}

// Repeats are kept, unlike in gather_required_sources: records listing [a, b], nothing, and [b]
// give a, b, b.
std::vector<json> flatten_sources(const std::vector<json>& records) {
  std::vector<json> sources;
  for (const json& record : records) {
    const json& listed = core::json_member_or_null(record, "sources");
    if (listed.is_array()) sources.insert(sources.end(), listed.begin(), listed.end());
  }
  return sources;
}

// The columns drive the loop, so the result has one text per column whatever order the row's
// members are in. Columns c1, c2 with {"c2":"x","c1":"5"} give "5", "x". A member matching no
// column is ignored.
Result<std::vector<std::string>> inserted_row_cells(const std::vector<core::data::Column>& columns, const json& row) {
  std::vector<std::string> cells;
  cells.reserve(columns.size());
  for (const core::data::Column& column : columns) {
    const std::string* text = core::json_text_member(row, column.id);
    // A number is refused just as a missing cell is: 5 has to arrive as the text "5".
    if (text == nullptr) return std::unexpected(invalid_request_error("Supply all cells for an inserted row."));
    cells.push_back(*text);
  }
  return cells;
}

}  // namespace kelvra::app
