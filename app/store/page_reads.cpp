/*
 * Answers the front end's page reads as JSON and writes nothing. Control enters at
 * store_run_page_read_command, which takes the notebook id out of whichever argument record the
 * variant holds, looks the notebook up, and then hands over to the reader for that record. An
 * argument that was refused while parsing travels inside its record as an error, and a reader
 * returns it when it first needs that field. Failures of the SQL helpers are turned into app
 * errors on the way out, while record readers already return app errors.
 */
#include "app/store/page_reads.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/store/notebook_state.h"
#include "app/store/page_imports.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kSelectAssetRowId = "SELECT rowid FROM image_assets WHERE id=?1 AND notebook_id=?2";
// The bound is exclusive, so the last ordinal of one answer can be sent straight back without
// repeating a row. The limit written here has to equal kPageVersionListLimit, because
// list_page_versions recognises a full page by comparing its row count with that constant.
constexpr std::string_view kSelectVersions =
    "SELECT data,ordinal FROM page_versions WHERE notebook_id=?1 AND page_id=?2 AND ordinal<?3 "
    "ORDER BY ordinal DESC LIMIT 50";  // kPageVersionListLimit

Result<nlohmann::json> read_page_asset(StoreConnection& connection, const std::string& notebook_id,
                                       const ReadPageAssetArguments& args) {
  const auto& asset_id = args.asset_id;
  if (!asset_id) return std::unexpected(asset_id.error());
  auto asset = store_read_image_asset(connection, "image_assets", notebook_id, *asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  // Asked before the offset is judged, so a caller learns that the photograph is absent whatever
  // offset it sent.
  if (asset->left_out) {
    return std::unexpected(
        new_app_error("image_left_out", "This page came from a copy made without its photograph."));
  }
  const std::uint64_t offset = args.offset;
  // An offset equal to the length passes and gives an empty slice with done set: for 262145 bytes,
  // 262145 is accepted and 262146 is refused.
  if (offset > asset->byte_length) return std::unexpected(invalid_request_error("Image offset is out of range."));

  // The slice is cut from the stored blob in place: loading a whole original
  // to answer a quarter of a megabyte would cost 80 times over for one image.
  auto rowid = store_query_value<std::int64_t>(connection, kSelectAssetRowId, {*asset_id, notebook_id});
  if (!rowid) return std::unexpected(storage_error_to_app_error(std::move(rowid.error())));
  auto bytes = store_read_blob_slice(connection, "image_assets", "bytes", *rowid, offset, kPageAssetSliceBytes);
  if (!bytes) return std::unexpected(storage_error_to_app_error(std::move(bytes.error())));

  // For 262145 bytes, offset 0 returns 262144 bytes and done is false; offset 262144 returns one
  // byte, the sum reaches the length, and done is true.
  const bool done = offset + bytes->size() == asset->byte_length;
  return nlohmann::json{{"asset", core::write_json_value(*asset)},
                        {"bytes", base64_text(*bytes)},
                        {"done", done},
                        {"offset", offset}};
}

Result<nlohmann::json> list_page_versions(StoreConnection& connection, const std::string& notebook_id,
                                          const ListPageVersionsArguments& args) {
  const auto& page_id = args.page_id;
  if (!page_id) return std::unexpected(page_id.error());
  const std::int64_t before = args.before_ordinal;
  auto query = store_prepare(connection, kSelectVersions);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_all<std::string, std::int64_t>(*query, {notebook_id, *page_id, before});
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));

  nlohmann::json versions = nlohmann::json::array();
  for (const auto& [data, ordinal] : *rows) {
    // One version that cannot be read or has no preview refuses the whole answer; no shortened
    // list is returned.
    auto entry = build_page_version_entry(connection, notebook_id, data);
    if (!entry) return std::unexpected(std::move(entry.error()));
    versions.push_back(std::move(*entry));
  }
  nlohmann::json next_ordinal = nullptr;
  // Rows run downwards, so the last one holds the smallest ordinal of this page. A full page sets
  // it even when nothing older exists: with exactly 50 versions it is 1, and the next call returns
  // an empty list and null.
  if (rows->size() == kPageVersionListLimit) next_ordinal = std::get<1>(rows->back());
  return nlohmann::json{{"nextOrdinal", std::move(next_ordinal)}, {"versions", std::move(versions)}};
}

// A reading named directly is checked against its notebook only; otherwise
// the page version's current reading, or null before its first one.
Result<nlohmann::json> read_page_reading(StoreConnection& connection, const std::string& notebook_id,
                                         const ReadPageReadingArguments& args) {
  std::string reading_id;
  if (args.reading_id) {
    reading_id = *args.reading_id;
  } else {
    const auto& version_id = args.page_version_id;
    if (!version_id) return std::unexpected(version_id.error());
    auto version = store_read_page_version(connection, "page_versions", notebook_id, *version_id);
    if (!version) return std::unexpected(std::move(version.error()));
    auto head = store_read_page_reading_head(connection, version->id);
    if (!head) return std::unexpected(std::move(head.error()));
    if (!*head) return nlohmann::json(nullptr);
    reading_id = std::move(**head);
  }
  auto reading = store_read_page_reading(connection, "page_reading_versions", notebook_id, reading_id);
  if (!reading) return std::unexpected(std::move(reading.error()));
  return core::write_json_value(*reading);
}

}  // namespace

Result<nlohmann::json> build_page_version_entry(StoreConnection& connection, std::string_view notebook_id,
                                                std::string_view data) {
  auto version = parse_page_version(data);
  if (!version) return std::unexpected(std::move(version.error()));
  auto preview = store_read_page_derivative(connection, notebook_id, version->id, 0, "preview");
  if (!preview) return std::unexpected(std::move(preview.error()));
  auto reading_id = store_read_page_reading_head(connection, version->id);
  if (!reading_id) return std::unexpected(std::move(reading_id.error()));
  return nlohmann::json{
      {"preview", core::write_json_value(*preview)},
      {"readingId", *reading_id ? nlohmann::json(std::move(**reading_id)) : nlohmann::json(nullptr)},
      {"version", core::write_json_value(*version)}};
}

Result<nlohmann::json> store_run_page_read_command(StoreConnection& connection, const PageReadArguments& args) {
  // Each alternative must have a notebook_id of the same type, since std::visit needs one return
  // type. The lambda returns a reference into args, so nothing is copied and the reference is
  // valid as long as args is.
  const auto& notebook_id = std::visit([](const auto& record) -> const auto& { return record.notebook_id; }, args);
  if (!notebook_id) return std::unexpected(notebook_id.error());
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  if (const auto* asset = std::get_if<ReadPageAssetArguments>(&args)) {
    return read_page_asset(connection, *notebook_id, *asset);
  }
  if (const auto* versions = std::get_if<ListPageVersionsArguments>(&args)) {
    return list_page_versions(connection, *notebook_id, *versions);
  }
  if (const auto* reading = std::get_if<ReadPageReadingArguments>(&args)) {
    return read_page_reading(connection, *notebook_id, *reading);
  }
  if (std::holds_alternative<ListPageImportsArguments>(args)) return store_list_page_imports(connection, *notebook_id);
  // Reached by a record that none of the branches above takes. The notebook checks have already
  // run, so a bad notebook id is reported before an unknown name, and a new alternative without
  // its own branch would end here too.
  return std::unexpected(invalid_request_error("Unknown page read."));
}

}  // namespace kelvra::app
