/*
 * Picks the text of a table from a staged import, the request or the draft, parses it, and later
 * names the asset its accepted rows point to. Reading and sealing both ask requested_table_text
 * when no import is involved, so the same input and request give the same text to both. An import
 * already has an asset and only its status is checked; typed or draft text becomes a new asset
 * record and chunk records appended to the caller's writes.
 */
#include "app/foundation/data/sources.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/json/command_arguments.h"
#include "app/store/domains/data_imports.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/text/sha256.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// The table text a request gives when it names no import: with `fromDraft`
// its `text` when a text, else the current draft's; otherwise its `text`
// when a text; none otherwise.
std::optional<std::string_view> requested_table_text(const ItemReviewInput& input, const DataRequest& request) {
  // Text in the request wins whether or not the draft is asked for; the draft is used when there
  // is none. The returned view points into the request or the input, so both must outlive it.
  if (request.text) return *request.text;
  if (request.from_draft) return input.state.current_draft.text;
  return std::nullopt;
}

// A missing or empty delimiter falls back to the comma, and of several characters the first
// counts: \";,\" gives the semicolon. Whether the character is supported is left to the table
// reader.
char32_t requested_delimiter(const DataRequest& request) {
  if (!request.delimiter) return U',';
  return core::first_scalar_value(*request.delimiter).value_or(U',');
}

// The sealed asset of a typed table and one chunk of its bytes, as the data
// rooms keep them.
struct TypedTableAsset {
  std::uint64_t byte_length = 0;
  std::string id;
  std::string name;
  std::string notebook_id;
  std::string sha256;
  std::string status;
};

struct TypedTableChunk {
  std::string asset_id;
  std::vector<std::uint8_t> bytes;
  std::string id;
  std::string notebook_id;
  // Position of the chunk's first byte within the whole text.
  std::uint64_t offset = 0;
};

// Maps the members to the stored key names. The record is built on the first call and shared by
// later ones, as a function-local static.
const core::JsonRecord<TypedTableAsset>& json_record(core::JsonType<TypedTableAsset>) {
  static const core::JsonRecord<TypedTableAsset> record(
      "TypedTableAsset", core::JsonUnknownKeys::Skip,
      {core::json_field<&TypedTableAsset::byte_length>("byteLength"), core::json_field<&TypedTableAsset::id>("id"),
       core::json_field<&TypedTableAsset::name>("name"),
       core::json_field<&TypedTableAsset::notebook_id>("notebookId"),
       core::json_field<&TypedTableAsset::sha256>("sha256"), core::json_field<&TypedTableAsset::status>("status")});
  return record;
}

const core::JsonRecord<TypedTableChunk>& json_record(core::JsonType<TypedTableChunk>) {
  static const core::JsonRecord<TypedTableChunk> record(
      "TypedTableChunk", core::JsonUnknownKeys::Skip,
      {core::json_field<&TypedTableChunk::asset_id>("assetId"), core::json_field<&TypedTableChunk::bytes>("bytes"),
       core::json_field<&TypedTableChunk::id>("id"), core::json_field<&TypedTableChunk::notebook_id>("notebookId"),
       core::json_field<&TypedTableChunk::offset>("offset")});
  return record;
}

}  // namespace

Result<DataTableSource> read_data_table_source(const ItemReviewInput& input, const DataRequest& request,
                                               const core::OutsideCancelHook& is_canceled) {
  // An import id that is not a text still selects the import's bytes below, because that branch
  // tests for null alone, but the rows then carry the preview source id.
  const std::string* import_text = core::json_as_text(request.import_id);
  std::string source_id = import_text != nullptr ? *import_text : std::string(kTypedPreviewSourceId);

  std::string_view text;
  if (!core::json_is_null(request.import_id)) {
    if (!input.data_import_bytes) return std::unexpected(invalid_request_error("Finish uploading this original."));
    const std::vector<std::uint8_t>& bytes = *input.data_import_bytes;
    // Views the staged bytes in place; `input` keeps them alive while the table is read.
    text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } else if (auto requested = requested_table_text(input, request)) {
    text = *requested;
  } else {
    return std::unexpected(invalid_request_error("Bring a table into Review."));
  }

  auto table = core::data::data_read_delimited_table(text, requested_delimiter(request), request.header.value_or(true),
                                                     is_canceled);
  if (!table) return std::unexpected(math_error_to_app_error(table.error()));
  return DataTableSource{.table = std::move(*table), .source_id = std::move(source_id)};
}

Result<std::string> seal_data_source_origin(const ItemReviewInput& input, const DataRequest& request,
                                            DataRecordWrites& writes) {
  // An import record in the input decides this branch, whatever text the request carries, and
  // nothing is added to `writes`.
  if (input.data_import) {
    const std::string* status = core::json_text_member(*input.data_import, "status");
    if (status == nullptr || *status != "sealed") {
      return std::unexpected(invalid_request_error("Seal the original import before acceptance."));
    }
    // Fails when the sealed record holds no text under `assetId`.
    return require_text_field(*input.data_import, "assetId");
  }

  const std::string_view text = requested_table_text(input, request).value_or(std::string_view());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const std::string& notebook_id = input.notebook.id;
  std::string asset_id = new_uuid_text();
  // The asset takes a copy of the id, since each chunk and the return value need it afterwards.
  // Its length and hash cover the whole text, not one chunk.
  writes.assets.push_back(core::write_json_box(TypedTableAsset{.byte_length = bytes.size(),
                                                               .id = asset_id,
                                                               .name = std::string(kTypedTableName),
                                                               .notebook_id = notebook_id,
                                                               .sha256 = core::sha256_hex(bytes),
                                                               .status = "sealed"}));
  // The last piece is cut to what remains: with chunks of 65,536 bytes, a text of 65,537 gives
  // offsets 0 and 65,536, the second holding one byte. An empty text never enters the loop.
  for (std::size_t offset = 0; offset < bytes.size(); offset += kDataImportChunkMaxBytes) {
    const auto piece = bytes.subspan(offset, std::min<std::size_t>(kDataImportChunkMaxBytes, bytes.size() - offset));
    writes.asset_chunks.push_back(
        core::write_json_box(TypedTableChunk{.asset_id = asset_id,
                                             .bytes = std::vector<std::uint8_t>(piece.begin(), piece.end()),
                                             .id = asset_id + ":" + std::to_string(offset),
                                             .notebook_id = notebook_id,
                                             .offset = offset}));
  }
  return asset_id;
}

}  // namespace kelvra::app
