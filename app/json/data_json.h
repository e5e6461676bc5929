#pragma once

// Stored versions of the data workspace's two records. Each accepted change
// appends a new version whose parentId names the one before it.
//
//   DataVersion: id, notebookId, datasetId, parentId, schemaHash, chunks,
//     rowCount, sources. One captured version of a dataset, its rows kept in
//     the data_chunks records that `chunks` names, in order.
//   DataContext: id, notebookId, parentId, datasetVersionId,
//     inactiveValueSources, profile. The setting a data item works in: the
//     dataset version it reads and the value sources switched off.
//
// Both skip keys they do not know; parentId may be absent or null (none)
// and is written as null. rowCount is a size: a negative number or any
// fraction, even 2.0, is refused. The sources, the inactive value sources
// and the profile are JSON values kept whole; the data foundation gives them
// their structure. The text writers write the keys in declared order, the
// stored form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct DataVersion {
  std::string id;
  std::string notebook_id;
  std::string dataset_id;
  std::optional<std::string> parent_id;
  std::string schema_hash;  // not inspected here
  std::vector<std::string> chunks;
  std::uint64_t row_count = 0;
  std::vector<core::JsonBox> sources;

  friend bool operator==(const DataVersion&, const DataVersion&) = default;
};

struct DataContext {
  std::string id;
  std::string notebook_id;
  std::optional<std::string> parent_id;
  std::string dataset_version_id;
  std::vector<core::JsonBox> inactive_value_sources;
  core::JsonBox profile;  // any value, null included

  friend bool operator==(const DataContext&, const DataContext&) = default;
};

const core::JsonRecord<DataVersion>& json_record(core::JsonType<DataVersion>);
const core::JsonRecord<DataContext>& json_record(core::JsonType<DataContext>);

nlohmann::json wire_write_data_version_value(const DataVersion& version);
nlohmann::json wire_write_data_context_value(const DataContext& context);

// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_data_version_json(const DataVersion& version);
core::JsonResult<std::string> wire_write_data_context_json(const DataContext& context);

// Either form: the object written above or the array of the values in
// declared order (eight for a version, six for a context, parentId's
// element present even when null).
core::JsonResult<DataVersion> wire_read_data_version_json(std::string_view text);
core::JsonResult<DataContext> wire_read_data_context_json(std::string_view text);

// One whole stored text (a data_versions or data_contexts `data` column):
// white space may surround the record, anything else after it is refused.
core::JsonResult<DataVersion> wire_parse_data_version(std::string_view text);
core::JsonResult<DataContext> wire_parse_data_context(std::string_view text);

// A key's position in declared order, or the field count for a key the
// version skips.
std::size_t wire_read_data_version_field(std::string_view key);

}  // namespace kelvra::app
