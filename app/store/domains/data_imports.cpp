#include "app/store/domains/data_imports.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/notebook_state.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/sha256.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kUpdateImport = "UPDATE data_imports SET data=?1 WHERE id=?2 AND notebook_id=?3";
constexpr std::string_view kUpdateAsset = "UPDATE data_assets SET data=?1 WHERE id=?2 AND notebook_id=?3";
constexpr std::string_view kCountChunk = "SELECT count(*) FROM data_asset_chunks WHERE notebook_id=?1 AND id=?2";
// A version retains an import when its text holds the id as a JSON string
// token. Ids are letters, digits, "-" and "_", none of which JSON escapes, so
// the quoted id is exactly how a version writes it; matching it whole keeps
// "abc" from matching "a_c" or "ABC" or "abcd".
constexpr std::string_view kCountRetainingVersions =
    "SELECT count(*) FROM data_versions WHERE notebook_id=?1 AND instr(data,'\"'||?2||'\"')>0";
// Every chunk id of an asset is the asset id, ":" and an offset, and asset
// ids hold no ":", so the ids from "<asset>:" up to "<asset>;" (";" follows
// ":") are exactly its chunks, found on the primary key without reading a
// chunk's text: ?1 and ?2 are those two bounds, ?3 the notebook.
constexpr std::string_view kDeleteChunks = "DELETE FROM data_asset_chunks WHERE id>=?1 AND id<?2 AND notebook_id=?3";
constexpr std::string_view kSelectChunks =
    "SELECT id,data FROM data_asset_chunks WHERE id>=?1 AND id<?2 AND notebook_id=?3";
constexpr std::string_view kSelectChunkIds =
    "SELECT id FROM data_asset_chunks WHERE id>=?1 AND id<?2 AND notebook_id=?3";
constexpr std::string_view kDefaultImportName = "Imported table";

// A count that a missing or unreadable member leaves at 0.
std::uint64_t stored_count(const nlohmann::json& record, std::string_view key) {
  return core::json_as_unsigned(core::json_member_or_null(record, key)).value_or(0);
}

// A stored chunk: its record with `bytes` emptied, and the bytes.
struct StoredChunk {
  nlohmann::json record;
  std::vector<std::uint8_t> bytes;
};

// The byte values of a compact array text "[1,2,255]" (without the
// brackets): none for any other form, a space, a sign or a leading zero
// included, which the generic reader then judges.
std::optional<std::vector<std::uint8_t>> scan_plain_byte_array(std::string_view digits) {
  std::vector<std::uint8_t> bytes;
  if (digits.empty()) return bytes;
  // Every value but the last takes at least two characters with its comma.
  bytes.resize(digits.size() / 2 + 1);
  std::uint8_t* out = bytes.data();
  const char* at = digits.data();
  const char* const end = at + digits.size();
  // A character's digit, or 10 and more for any other character and past
  // the end. A value is read in one step, its length and value worked out
  // in arithmetic from which of the three characters are digits rather than
  // branched on: the lengths of a file's bytes follow no pattern a
  // prediction could learn.
  const auto digit_at = [&](const char* place) {
    return place < end ? static_cast<unsigned>(static_cast<unsigned char>(*place)) - unsigned{'0'} : 10U;
  };
  while (true) {
    const unsigned first = digit_at(at);
    if (first > 9) return std::nullopt;
    const unsigned second = digit_at(at + 1);
    const unsigned third = digit_at(at + 2);
    const unsigned two = second <= 9 ? 1U : 0U;
    const unsigned three = two & (third <= 9 ? 1U : 0U);
    unsigned value = first * (1 + 9 * two) + second * two;
    value = value * (1 + 9 * three) + third * three;
    if (value > 255 || (two != 0 && first == 0)) return std::nullopt;
    *out++ = static_cast<std::uint8_t>(value);
    at += 1 + two + three;
    if (at == end) break;
    if (*at != ',') return std::nullopt;
    ++at;
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

// Reads a chunk text without a JSON value per byte, which would cost most
// of a window's read: the `bytes` array is cut out and scanned, and the rest
// of the record parsed. The scan is kept only when the rest holds an empty
// `bytes` array where the cut was made; any other text is parsed whole and
// its `bytes` checked as a list of byte values (invalid_data otherwise).
// The text is read as stored: bytes that are not UTF-8 are read as their
// lossy reading, as every stored text is.
Result<StoredChunk> parse_stored_chunk(std::string_view text) {
  constexpr std::string_view kBytesKey = "\"bytes\":[";
  if (const std::size_t key = text.find(kBytesKey); key != std::string_view::npos) {
    const std::size_t open = key + kBytesKey.size();
    const std::size_t close = text.find(']', open);
    if (close != std::string_view::npos) {
      auto bytes = scan_plain_byte_array(text.substr(open, close - open));
      if (bytes) {
        // The scanned digits are ASCII: only the rest is checked as UTF-8.
        std::string rest(text.substr(0, open));
        rest += text.substr(close);
        if (!core::is_valid_utf8(rest)) rest = core::utf8_lossy(rest);
        auto record = parse_stored_json(rest);
        if (record && record->is_object()) {
          const auto& emptied = core::json_member_or_null(*record, "bytes");
          if (emptied.is_array() && emptied.empty()) return StoredChunk{std::move(*record), std::move(*bytes)};
        }
      }
    }
  }
  auto record = parse_stored_json(core::utf8_lossy(text));
  if (!record) return std::unexpected(std::move(record.error()));
  auto bytes = read_byte_list(core::json_member_or_null(*record, "bytes"));
  if (!bytes) return std::unexpected(invalid_data_error());
  (*record)["bytes"] = nlohmann::json::array();
  return StoredChunk{std::move(*record), std::move(*bytes)};
}

Result<std::int64_t> count(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  auto counted = store_query_value<std::int64_t>(connection, sql, params);
  if (!counted) return std::unexpected(storage_error_to_app_error(std::move(counted.error())));
  return *counted;
}

// A stored record of this notebook; a row that is not an object cannot be
// one of these records.
Result<nlohmann::json> read_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                   std::string_view id) {
  auto record = store_read_record_json(connection, table, notebook_id, id);
  if (!record) return std::unexpected(std::move(record.error()));
  if (!record->is_object()) return std::unexpected(invalid_data_error());
  return std::move(*record);
}

Result<void> update_record(StoreConnection& connection, std::string_view sql, std::string_view notebook_id,
                           std::string_view id, const nlohmann::json& record) {
  return store_execute_mapped(connection, sql, {core::print_json_value(record), id, notebook_id});
}

Result<void> begin_import(StoreConnection& connection, std::string_view notebook_id,
                          const DataImportArguments& args) {
  const auto& byte_length = args.byte_length;
  if (!byte_length || *byte_length > kDataImportMaxBytes) {
    return std::unexpected(invalid_request_error("Choose a file within 8 MiB."));
  }
  const std::string& import_id = args.import_id;
  const std::string& name = args.name;

  const nlohmann::json asset = {{"id", import_id},
                                {"notebookId", notebook_id},
                                {"status", "staging"},
                                {"name", name},
                                {"byteLength", *byte_length}};
  if (auto stored = store_insert_immutable_record(connection, "data_assets", notebook_id, import_id, asset); !stored) {
    return stored;
  }
  const nlohmann::json record = {{"id", import_id},       {"notebookId", notebook_id},
                                 {"assetId", import_id},  {"status", "staging"},
                                 {"received", 0},         {"byteLength", *byte_length},
                                 {"name", name}};
  return store_insert_immutable_record(connection, "data_imports", notebook_id, import_id, record);
}

// A chunk's stored text, as print_json_value writes its record: the record
// printed with an empty `bytes` list, and the list written into it in one
// pass (a generic value per byte would cost most of an upload's step). Keys
// are written in order, and a key's quotes are never escaped, so the first
// `"bytes":[]` is the member itself.
std::string chunk_record_text(std::string_view chunk_id, std::string_view notebook_id, std::string_view import_id,
                              std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  const nlohmann::json record = {{"id", chunk_id},
                                 {"notebookId", notebook_id},
                                 {"assetId", import_id},
                                 {"offset", offset},
                                 {"bytes", nlohmann::json::array()}};
  const std::string printed = core::print_json_value(record);
  constexpr std::string_view kEmptyBytes = "\"bytes\":[]";
  const std::size_t list = printed.find(kEmptyBytes) + kEmptyBytes.size() - 1;  // at its "]"
  // Room for each byte's three digits and comma.
  std::string text(list + bytes.size() * 4 + (printed.size() - list), '\0');
  char* out = std::copy_n(printed.data(), list, text.data());
  char* const end = text.data() + text.size();
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index > 0) *out++ = ',';
    out = std::to_chars(out, end, unsigned{bytes[index]}).ptr;
  }
  out = std::copy(printed.begin() + static_cast<std::ptrdiff_t>(list), printed.end(), out);
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

Result<void> write_chunk(StoreConnection& connection, std::string_view notebook_id,
                         const DataImportArguments& args) {
  const std::string& import_id = args.import_id;
  auto record = read_record(connection, "data_imports", notebook_id, import_id);
  if (!record) return std::unexpected(std::move(record.error()));
  if (core::json_member_or_null(*record, "status") != "staging") {
    return std::unexpected(invalid_request_error("This original is already sealed or discarded."));
  }
  if (!args.bytes) return std::unexpected(invalid_data_error());
  const auto& offset = args.offset;
  if (!offset) return std::unexpected(invalid_request_error("Supply an upload offset."));

  // Compared without forming offset + length, which a huge offset overflows.
  const std::uint64_t length = args.bytes->size();
  const std::uint64_t byte_length = stored_count(*record, "byteLength");
  if (length == 0 || length > kDataImportChunkMaxBytes || *offset > byte_length || length > byte_length - *offset) {
    return std::unexpected(invalid_request_error("Use chunks of 1\u201365536 bytes within the declared original."));
  }
  const std::uint64_t end = *offset + length;
  const std::uint64_t received = stored_count(*record, "received");
  if (*offset > received) return std::unexpected(invalid_request_error("Resume at the acknowledged byte offset."));

  const std::string chunk_id = import_id + ":" + std::to_string(*offset);
  if (*offset < received) {
    auto existing = count(connection, kCountChunk, {notebook_id, chunk_id});
    if (!existing) return std::unexpected(std::move(existing.error()));
    if (*existing < 1) return std::unexpected(invalid_request_error("Retry the original acknowledged chunk boundary."));
  }
  const std::string text = chunk_record_text(chunk_id, notebook_id, import_id, *offset, *args.bytes);
  if (auto stored = store_insert_immutable_record_text(connection, "data_asset_chunks", notebook_id, chunk_id, text);
      !stored) {
    return stored;
  }
  (*record)["received"] = std::max(received, end);
  return update_record(connection, kUpdateImport, notebook_id, import_id, *record);
}

Result<void> finish_import(StoreConnection& connection, std::string_view notebook_id,
                           const DataImportArguments& args) {
  const std::string& import_id = args.import_id;
  auto record = read_record(connection, "data_imports", notebook_id, import_id);
  if (!record) return std::unexpected(std::move(record.error()));
  if (core::json_member_or_null(*record, "status") == "discarded" ||
      core::json_member_or_null(*record, "received") != core::json_member_or_null(*record, "byteLength")) {
    return std::unexpected(invalid_request_error("Finish uploading all original bytes."));
  }
  auto bytes = store_assemble_data_asset(connection, notebook_id, import_id);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string digest = core::sha256_hex(*bytes);
  if (args.sha256 && *args.sha256 != digest) {
    return std::unexpected(invalid_request_error("The uploaded original hash differs."));
  }

  auto asset = read_record(connection, "data_assets", notebook_id, import_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  (*asset)["sha256"] = digest;
  (*asset)["status"] = "sealed";
  (*record)["status"] = "sealed";
  if (auto written = update_record(connection, kUpdateAsset, notebook_id, import_id, *asset); !written) {
    return written;
  }
  return update_record(connection, kUpdateImport, notebook_id, import_id, *record);
}

// The parameters of the chunk queries above for one asset.
SqlParams asset_chunk_range(std::string_view notebook_id, std::string_view asset_id) {
  return {std::string(asset_id) + ":", std::string(asset_id) + ";", notebook_id};
}

// The offset a chunk id of `asset_id` names; none for an id of another form.
std::optional<std::uint64_t> chunk_id_offset(std::string_view chunk_id, std::string_view asset_id) {
  if (chunk_id.size() <= asset_id.size() + 1) return std::nullopt;
  const std::string_view digits = chunk_id.substr(asset_id.size() + 1);
  std::uint64_t offset = 0;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), offset);
  if (failure != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return offset;
}

Result<void> discard_import(StoreConnection& connection, std::string_view notebook_id, const std::string& import_id) {
  auto record = read_record(connection, "data_imports", notebook_id, import_id);
  if (!record) return std::unexpected(std::move(record.error()));
  auto retained = count(connection, kCountRetainingVersions, {notebook_id, import_id});
  if (!retained) return std::unexpected(std::move(retained.error()));
  if (*retained >= 1) return std::unexpected(invalid_request_error("The original is retained by a dataset."));
  (*record)["status"] = "discarded";
  if (auto written = update_record(connection, kUpdateImport, notebook_id, import_id, *record); !written) {
    return written;
  }
  return store_execute_mapped(connection, kDeleteChunks, asset_chunk_range(notebook_id, import_id));
}

Result<void> incomplete_original() {
  return std::unexpected(invalid_request_error("Original import has an incomplete byte range."));
}

// A sealed original is read again at each review of its import (each
// change of its specification), at its acceptance and window by window:
// its bytes, checked against the seal once, are kept with the connection
// under this key, which names the seal's digest, matched by no other bytes.
// Empty for an asset that is not sealed.
std::string sealed_asset_key(std::string_view notebook_id, std::string_view asset_id, const nlohmann::json& asset) {
  const std::string* digest = core::json_text_member(asset, "sha256");
  if (core::json_member_or_null(asset, "status") != "sealed" || digest == nullptr) return {};
  std::string identity(notebook_id);
  identity.append(1, '\x1f').append(asset_id).append(1, '\x1f').append(*digest);
  return store_kept_key("sealedDataAsset", identity);
}

nlohmann::json original_window(std::uint64_t byte_length, const std::vector<std::uint8_t>& bytes) {
  return {{"byteLength", byte_length}, {"bytes", bytes}};
}

// The window at `offset` of an original's bytes held whole.
nlohmann::json original_window_of(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
  const std::uint64_t size = bytes.size();
  const std::uint64_t from = std::min(offset, size);
  const std::uint64_t to = from + std::min(kDataOriginalWindowMaxBytes, size - from);
  return original_window(size, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                                         bytes.begin() + static_cast<std::ptrdiff_t>(to)));
}

// The offsets of an asset's chunks, read from their ids, in increasing
// order.
Result<std::vector<std::uint64_t>> chunk_offsets(StoreConnection& connection, std::string_view notebook_id,
                                                 const std::string& asset_id) {
  auto query = store_prepare(connection, kSelectChunkIds);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto ids = store_query_column<std::string>(*query, asset_chunk_range(notebook_id, asset_id));
  if (!ids) return std::unexpected(storage_error_to_app_error(std::move(ids.error())));
  std::vector<std::uint64_t> offsets;
  offsets.reserve(ids->size());
  for (const std::string& id : *ids) {
    const auto offset = chunk_id_offset(id, asset_id);
    if (!offset) return std::unexpected(invalid_data_error());
    offsets.push_back(*offset);
  }
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

// The window [offset, offset + 65,536) of a sealed original of
// `byte_length` bytes, from the chunks that cover it.
Result<nlohmann::json> read_sealed_window(StoreConnection& connection, std::string_view notebook_id,
                                          const std::string& asset_id, std::uint64_t byte_length,
                                          std::uint64_t offset) {
  if (offset >= byte_length) return original_window(byte_length, std::vector<std::uint8_t>());
  const std::uint64_t end = offset + std::min(kDataOriginalWindowMaxBytes, byte_length - offset);
  auto offsets = chunk_offsets(connection, notebook_id, asset_id);
  if (!offsets) return std::unexpected(std::move(offsets.error()));
  // The last chunk starting at or before the window's first byte.
  auto next = std::upper_bound(offsets->begin(), offsets->end(), offset);
  if (next == offsets->begin()) return std::unexpected(incomplete_original().error());

  std::vector<std::uint8_t> window;
  window.reserve(end - offset);
  for (auto start = std::prev(next); start != offsets->end() && *start < end; ++start) {
    const std::string chunk_id = asset_id + ":" + std::to_string(*start);
    auto text = store_read_record_text(connection, "data_asset_chunks", notebook_id, chunk_id);
    if (!text) return std::unexpected(std::move(text.error()));
    auto chunk = parse_stored_chunk(*text);
    if (!chunk) return std::unexpected(std::move(chunk.error()));
    const std::vector<std::uint8_t>& values = chunk->bytes;
    // Each chunk ends where the next begins, and the last at the sealed
    // length.
    const std::uint64_t chunk_end = *start + values.size();
    const auto following = std::next(start);
    const std::uint64_t joined_end = following == offsets->end() ? byte_length : *following;
    if (core::json_as_unsigned(core::json_member_or_null(chunk->record, "offset")) != *start ||
        chunk_end != joined_end) {
      return std::unexpected(incomplete_original().error());
    }
    const std::uint64_t from = std::max(offset, *start) - *start;
    const std::uint64_t to = std::min(end, chunk_end) - *start;
    window.insert(window.end(), values.begin() + static_cast<std::ptrdiff_t>(from),
                  values.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return original_window(byte_length, window);
}

}  // namespace

Result<DataImportArguments> read_data_import_arguments(const DataImportRequest& request) {
  auto import_id = require_text_member(request.import_id, "importId");
  if (!import_id) return std::unexpected(std::move(import_id.error()));
  if (auto valid = validate_record_id(*import_id); !valid) return std::unexpected(std::move(valid.error()));

  const bool usable_name = request.name && request.name->size() <= kDataImportNameMaxBytes;
  return DataImportArguments{
      .import_id = std::move(*import_id),
      .byte_length = request.byte_length,
      .name = usable_name ? *request.name : std::string(kDefaultImportName),
      .offset = request.offset,
      .bytes = request.bytes,
      .sha256 = request.sha256,
  };
}

Result<void> store_apply_data_import_command(StoreConnection& connection, std::string_view notebook_id,
                                             DataImportStep step, const DataImportRequest& request) {
  auto args = read_data_import_arguments(request);
  if (!args) return std::unexpected(std::move(args.error()));
  switch (step) {
    case DataImportStep::begin:
      return begin_import(connection, notebook_id, *args);
    case DataImportStep::write_chunk:
      return write_chunk(connection, notebook_id, *args);
    case DataImportStep::finish:
      return finish_import(connection, notebook_id, *args);
    case DataImportStep::discard:
      return discard_import(connection, notebook_id, args->import_id);
  }
  return std::unexpected(invalid_request_error("Unknown import command."));
}

Result<std::vector<std::uint8_t>> store_assemble_data_asset(StoreConnection& connection,
                                                            std::string_view notebook_id,
                                                            std::string_view asset_id) {
  auto asset = read_record(connection, "data_assets", notebook_id, asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  const bool sealed = core::json_member_or_null(*asset, "status") == "sealed";
  const std::string* sealed_digest = sealed ? core::json_text_member(*asset, "sha256") : nullptr;
  std::string kept_key = sealed_asset_key(notebook_id, asset_id, *asset);
  if (!kept_key.empty()) {
    if (auto kept = store_find_derived_as<std::vector<std::uint8_t>>(connection, kept_key)) return *kept;
  }
  auto query = store_prepare(connection, kSelectChunks);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  // Each chunk's text (up to a few hundred kilobytes of digits) is read
  // where SQLite keeps it, as its rows are stepped, and only its bytes kept.
  std::vector<std::pair<std::uint64_t, StoredChunk>> chunks;
  std::optional<AppError> failure;
  auto visited = store_visit_text_rows(*query, asset_chunk_range(notebook_id, asset_id),
                                       [&](std::span<const std::string_view> row) {
                                         const auto offset = chunk_id_offset(row[0], asset_id);
                                         if (!offset) {
                                           failure = invalid_data_error();
                                           return false;
                                         }
                                         auto chunk = parse_stored_chunk(row[1]);
                                         if (!chunk) {
                                           failure = std::move(chunk.error());
                                           return false;
                                         }
                                         chunks.emplace_back(*offset, std::move(*chunk));
                                         return true;
                                       });
  if (!visited) return std::unexpected(storage_error_to_app_error(std::move(visited.error())));
  if (failure) return std::unexpected(std::move(*failure));
  // In the order of the offsets the ids name; each chunk's own offset must
  // still continue the bytes before it.
  std::ranges::sort(chunks, {}, [](const auto& chunk) { return chunk.first; });

  std::vector<std::uint8_t> bytes;
  std::size_t total = 0;
  for (const auto& ordered : chunks) total += ordered.second.bytes.size();
  bytes.reserve(std::min(total, kDataImportMaxBytes));
  for (const auto& ordered : chunks) {
    const StoredChunk* chunk = &ordered.second;
    // A record naming another asset is not one of this asset's chunks.
    const std::string* chunk_asset = core::json_text_member(chunk->record, "assetId");
    if (chunk_asset == nullptr || *chunk_asset != asset_id) continue;
    const auto offset = core::json_as_unsigned(core::json_member_or_null(chunk->record, "offset"));
    if (!offset || *offset != bytes.size()) {
      return std::unexpected(invalid_request_error("Original import has an incomplete byte range."));
    }
    const std::vector<std::uint8_t>& values = chunk->bytes;
    if (values.size() > kDataImportMaxBytes - bytes.size()) return std::unexpected(invalid_request_error("Import exceeds 8 MiB."));
    bytes.insert(bytes.end(), values.begin(), values.end());
  }

  if (sealed) {
    const auto byte_length = core::json_as_unsigned(core::json_member_or_null(*asset, "byteLength"));
    if (!byte_length || *byte_length != bytes.size() || sealed_digest == nullptr ||
        *sealed_digest != core::sha256_hex(bytes)) {
      return std::unexpected(invalid_request_error("Original import hash differs from its sealed record."));
    }
    const std::size_t size = bytes.size();
    store_keep_derived(connection, {"data_assets", "data_asset_chunks"}, std::move(kept_key),
                       std::make_shared<const std::vector<std::uint8_t>>(bytes), size);
  }
  return bytes;
}

Result<nlohmann::json> store_read_data_import(StoreConnection& connection, const DataImportReadArguments& args) {
  if (!args.notebook_id) return std::unexpected(args.notebook_id.error());
  if (auto notebook = store_read_notebook(connection, *args.notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  if (!args.import_id) return std::unexpected(args.import_id.error());
  return store_read_record_json(connection, "data_imports", *args.notebook_id, *args.import_id);
}

Result<nlohmann::json> store_read_data_original(StoreConnection& connection, const DataOriginalReadArguments& args) {
  if (!args.notebook_id) return std::unexpected(args.notebook_id.error());
  const std::string& notebook_id = *args.notebook_id;
  if (auto notebook = store_read_notebook(connection, notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  if (!args.asset_id) return std::unexpected(args.asset_id.error());
  const std::string& asset_id = *args.asset_id;
  auto asset = read_record(connection, "data_assets", notebook_id, asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));

  if (args.offset == 0 || core::json_member_or_null(*asset, "status") != "sealed") {
    auto bytes = store_assemble_data_asset(connection, notebook_id, asset_id);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return original_window_of(*bytes, args.offset);
  }
  const auto byte_length = core::json_as_unsigned(core::json_member_or_null(*asset, "byteLength"));
  if (!byte_length) return std::unexpected(invalid_request_error("Original import hash differs from its sealed record."));
  // Bytes checked against the seal and kept answer any window at once.
  if (auto kept = store_find_derived_as<std::vector<std::uint8_t>>(
          connection, sealed_asset_key(notebook_id, asset_id, *asset));
      kept != nullptr && kept->size() == *byte_length) {
    return original_window_of(*kept, args.offset);
  }
  return read_sealed_window(connection, notebook_id, asset_id, *byte_length, args.offset);
}

}  // namespace kelvra::app
