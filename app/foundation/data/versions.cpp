#include "app/foundation/data/versions.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "app/foundation/data/captured.h"
#include "app/store/ids.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

// The text a chunk's id digests: {"book":...,"rows":[...]} with every
// object's keys sorted, put together from its rows' texts rather than from
// a copy of the slice as one value.
std::string data_chunk_text(std::string_view notebook_id, std::span<const core::data::Row> slice) {
  std::string text = "{\"book\":";
  core::append_json_string(text, notebook_id);
  text += ",\"rows\":[";
  for (std::size_t index = 0; index < slice.size(); ++index) {
    if (index > 0) text += ',';
    text += core::print_json_value(core::wire_write_data_row_value(slice[index]));
  }
  text += "]}";
  return text;
}

// Whether a slice is the stored chunk's rows as they would be written: every
// JSON value strictly equal (1 is not 1.0), since the chunk's id digests
// their text.
bool same_written_rows(std::span<const core::data::Row> slice, const std::vector<core::data::Row>& stored) {
  const auto same_cell = [](const core::data::Cell& a, const core::data::Cell& b) {
    return a.raw_text == b.raw_text && a.value == b.value && core::json_strictly_equal(a.origin, b.origin) &&
           std::ranges::equal(a.required_sources, b.required_sources, core::json_strictly_equal);
  };
  const auto same_row = [&](const core::data::Row& a, const core::data::Row& b) {
    return a.id == b.id && core::json_strictly_equal(a.origin, b.origin) &&
           std::ranges::equal(a.cells, b.cells, [&](const auto& x, const auto& y) {
             return x.first == y.first && same_cell(x.second, y.second);
           });
  };
  return std::ranges::equal(slice, stored, same_row);
}

}  // namespace

Result<DatasetVersionRecords> write_dataset_version(std::string_view notebook_id,
                                                    const core::data::DataSpecification& specification,
                                                    std::vector<core::data::Row> rows, const DataVersion* previous,
                                                    MathDocumentChange& change, bool branch,
                                                    std::vector<nlohmann::json> sources,
                                                    const std::map<std::string, DataChunkRows>* stored_chunks) {
  if (auto checked = core::data::data_check_dataset(specification, rows); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  std::string specification_text;
  if (!core::wire_write_data_specification_json(specification, specification_text)) {
    return std::unexpected(invalid_data_error());
  }

  DatasetVersionRecords records;
  DataVersion& version = records.version;
  version.id = new_uuid_text();
  version.notebook_id = std::string(notebook_id);
  version.row_count = rows.size();
  version.sources = std::move(sources);
  version.schema_hash = core::sha256_hex(specification_text);
  if (previous != nullptr) version.parent_id = previous->id;
  version.dataset_id = previous != nullptr && !branch ? previous->dataset_id : new_uuid_text();

  // Nothing fails past the dataset check, so the slices move into the
  // change as their ids are found.
  std::map<std::string, std::vector<core::data::Row>>& stored = change.data_records.chunks;
  const std::span<core::data::Row> all(rows);
  for (std::size_t first = 0; first < all.size(); first += kDataChunkRowsMax) {
    const std::span<core::data::Row> slice = all.subspan(first, std::min(kDataChunkRowsMax, all.size() - first));
    // A slice unchanged in its place keeps the stored chunk, which is
    // neither written again nor digested: its id would come out the same.
    const std::size_t place = first / kDataChunkRowsMax;
    if (previous != nullptr && stored_chunks != nullptr && place < previous->chunks.size()) {
      const auto held = stored_chunks->find(previous->chunks[place]);
      if (held != stored_chunks->end() && held->second != nullptr && same_written_rows(slice, *held->second)) {
        version.chunks.push_back(previous->chunks[place]);
        continue;
      }
    }
    std::string chunk_id = core::sha256_hex(data_chunk_text(notebook_id, slice));
    if (!stored.contains(chunk_id)) {
      stored.emplace(chunk_id, std::vector<core::data::Row>(std::make_move_iterator(slice.begin()),
                                                             std::make_move_iterator(slice.end())));
    }
    version.chunks.push_back(std::move(chunk_id));
  }

  DataContext& context = records.context;
  context.id = new_uuid_text();
  context.notebook_id = std::string(notebook_id);
  context.dataset_version_id = version.id;
  context.profile = data_profile_value();
  return records;
}

Result<const DataVersion*> find_context_data_version(const MathDocumentState& workspace,
                                                     const DataContext& context) {
  for (const DataVersion& version : workspace.data_versions) {
    if (version.id == context.dataset_version_id && version.notebook_id == workspace.notebook_id) return &version;
  }
  return std::unexpected(invalid_request_error("The captured dataset is unavailable."));
}

}  // namespace kelvra::app
