#include "app/foundation/data/versions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/document/ids.h"
#include "app/foundation/data/captured.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

// The text a chunk's id digests: {"book":...,"rows":[...]} with every
// object's keys sorted, put together from its rows' texts rather than from
// a copy of the slice as one value.
std::string data_chunk_text(std::string_view notebook_id, const WrittenDataChunk& chunk) {
  std::string text = "{\"book\":";
  core::append_json_string(text, notebook_id);
  text.append(",\"rows\":").append(chunk.rows_text).append("}");
  return text;
}

// Whether a slice is the stored chunk's rows as they would be written: the
// same rows, or every JSON value strictly equal (1 is not 1.0), since the
// chunk's id digests their text.
bool same_written_rows(std::span<const core::data::Row* const> slice, const std::vector<core::data::Row>& stored) {
  const auto same_cell = [](const core::data::Cell& a, const core::data::Cell& b) {
    return a.raw_text == b.raw_text && a.value == b.value &&
           core::data::data_origins_strictly_equal(a.origin, b.origin) &&
           std::ranges::equal(a.required_sources, b.required_sources, core::json_strictly_equal);
  };
  const auto same_row = [&](const core::data::Row* a, const core::data::Row& b) {
    if (a == &b) return true;
    return a->id == b.id && core::json_strictly_equal(a->origin, b.origin) &&
           std::ranges::equal(a->cells, b.cells, [&](const auto& x, const auto& y) {
             return x.first == y.first && same_cell(x.second, y.second);
           });
  };
  return std::ranges::equal(slice, stored, same_row);
}

// json_text_size of a loaded chunk's rows, measured once for all the
// versions that keep it.
std::optional<std::size_t> loaded_chunk_text_size(const LoadedDataChunk& chunk) {
  std::uint64_t measured = chunk.list_text_size.load(std::memory_order_relaxed);
  if (measured == LoadedDataChunk::kUnmeasured) {
    const auto size = core::json_text_size(chunk.rows);
    measured = size ? static_cast<std::uint64_t>(*size) : LoadedDataChunk::kUnwritable;
    chunk.list_text_size.store(measured, std::memory_order_relaxed);
  }
  if (measured == LoadedDataChunk::kUnwritable) return std::nullopt;
  return static_cast<std::size_t>(measured);
}

// The length of all rows' text as one list, from the lengths of their
// slices' texts as lists: [a,b] and [c] make [a,b,c], one bracket pair and
// a comma between each two rows.
class SnapshotSize {
 public:
  void add_slice(std::optional<std::size_t> list_size, std::size_t rows) {
    if (!list_size) {
      writable_ = false;
      return;
    }
    rows_text_ += *list_size - 2 - (rows - 1);
    rows_ += rows;
  }
  std::optional<std::size_t> total() const {
    if (!writable_) return std::nullopt;
    return rows_ == 0 ? 2 : rows_text_ + 2 + (rows_ - 1);
  }

 private:
  std::size_t rows_text_ = 0;
  std::size_t rows_ = 0;
  bool writable_ = true;
};

// The next version of rows lying wherever `rows` points; `take_slice(first,
// count)` hands over those rows for the change to own.
template <typename TakeSlice>
Result<DatasetVersionRecords> write_version_of(std::string_view notebook_id,
                                               const core::data::DataSpecification& specification,
                                               std::span<const core::data::Row* const> rows, TakeSlice take_slice,
                                               const DataVersion* previous, MathDocumentChange& change, bool branch,
                                               std::vector<core::JsonBox> sources,
                                               const std::map<std::string, DataChunkRows>* stored_chunks) {
  if (auto checked = core::data::data_check_dataset_rows(specification, rows); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  // Each slice either keeps the stored chunk in its place or holds the rows
  // to write. A kept chunk is neither written again nor digested (its id
  // would come out the same), and its text's length was measured once.
  struct Slice {
    std::string kept_chunk_id;
    WrittenDataChunk written;
  };
  std::vector<Slice> slices;
  SnapshotSize snapshot;
  for (std::size_t first = 0; first < rows.size(); first += kDataChunkRowsMax) {
    const std::size_t count = std::min(kDataChunkRowsMax, rows.size() - first);
    const std::size_t place = first / kDataChunkRowsMax;
    if (previous != nullptr && stored_chunks != nullptr && place < previous->chunks.size()) {
      const auto held = stored_chunks->find(previous->chunks[place]);
      if (held != stored_chunks->end() && held->second != nullptr &&
          same_written_rows(rows.subspan(first, count), held->second->rows)) {
        snapshot.add_slice(loaded_chunk_text_size(*held->second), count);
        slices.push_back(Slice{previous->chunks[place], {}});
        continue;
      }
    }
    // The rows' text as a list is as long as their text in any key order.
    auto written = written_data_chunk(take_slice(first, count));
    if (!written) {
      snapshot.add_slice(std::nullopt, count);
      break;
    }
    snapshot.add_slice(written->rows_text.size(), count);
    slices.push_back(Slice{{}, std::move(*written)});
  }
  if (auto fits = core::data::data_check_snapshot_size(snapshot.total()); !fits) {
    return std::unexpected(math_error_to_app_error(fits.error()));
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

  // Nothing fails past the checks, so the new slices move into the change
  // as their ids are found.
  std::map<std::string, WrittenDataChunk>& stored = change.data_records.chunks;
  for (Slice& slice : slices) {
    if (!slice.kept_chunk_id.empty()) {
      version.chunks.push_back(std::move(slice.kept_chunk_id));
      continue;
    }
    std::string chunk_id = core::sha256_hex(data_chunk_text(notebook_id, slice.written));
    if (!stored.contains(chunk_id)) stored.emplace(chunk_id, std::move(slice.written));
    version.chunks.push_back(std::move(chunk_id));
  }

  DataContext& context = records.context;
  context.id = new_uuid_text();
  context.notebook_id = std::string(notebook_id);
  context.dataset_version_id = version.id;
  context.profile = data_profile_value();
  return records;
}

}  // namespace

Result<DatasetVersionRecords> write_dataset_version(std::string_view notebook_id,
                                                    const core::data::DataSpecification& specification,
                                                    std::vector<core::data::Row> rows, const DataVersion* previous,
                                                    MathDocumentChange& change, bool branch,
                                                    std::vector<core::JsonBox> sources,
                                                    const std::map<std::string, DataChunkRows>* stored_chunks) {
  std::vector<const core::data::Row*> order;
  order.reserve(rows.size());
  for (const core::data::Row& row : rows) order.push_back(&row);
  const auto take_slice = [&](std::size_t first, std::size_t count) {
    const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(first);
    return std::vector<core::data::Row>(std::make_move_iterator(begin),
                                        std::make_move_iterator(begin + static_cast<std::ptrdiff_t>(count)));
  };
  return write_version_of(notebook_id, specification, order, take_slice, previous, change, branch,
                          std::move(sources), stored_chunks);
}

Result<DatasetVersionRecords> write_dataset_version(std::string_view notebook_id,
                                                    const core::data::DataSpecification& specification,
                                                    const CapturedRowView& rows, const DataVersion* previous,
                                                    MathDocumentChange& change, bool branch,
                                                    std::vector<core::JsonBox> sources,
                                                    const std::map<std::string, DataChunkRows>* stored_chunks) {
  const auto take_slice = [&](std::size_t first, std::size_t count) {
    std::vector<core::data::Row> copies;
    copies.reserve(count);
    for (std::size_t at = first; at < first + count; ++at) copies.push_back(*rows.rows[at]);
    return copies;
  };
  return write_version_of(notebook_id, specification, rows.rows, take_slice, previous, change, branch,
                          std::move(sources), stored_chunks);
}

std::optional<WrittenDataChunk> written_data_chunk(std::vector<core::data::Row> rows) {
  auto text = core::write_json_sorted_text(rows);
  if (!text) return std::nullopt;
  return WrittenDataChunk{std::move(rows), std::move(*text)};
}

Result<const DataVersion*> find_context_data_version(const MathDocumentState& workspace,
                                                     const DataContext& context) {
  for (const DataVersion& version : workspace.data_versions) {
    if (version.id == context.dataset_version_id && version.notebook_id == workspace.notebook_id) return &version;
  }
  return std::unexpected(invalid_request_error("The captured dataset is unavailable."));
}

}  // namespace kelvra::app
