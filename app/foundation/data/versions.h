#pragma once

// A data item's captured dataset is kept as immutable versions: a
// DataVersion listing content-addressed chunks of at most 128 rows, and a
// DataContext pointing the item at one version. A chunk's id is the SHA-256
// (lower-case hex) of the compact sorted-key text of {book: the notebook id,
// rows: the slice's rows}, so an unchanged slice in the same place of a
// later version keeps its id and is stored once, while equal rows in two
// notebooks never share a chunk. The schema hash is the SHA-256 of the
// specification's stored text (declared key order).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/data/captured.h"
#include "app/json/data_json.h"
#include "app/store/document_change.h"
#include "core/data/records.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Rows of one stored chunk; the last chunk of a version may hold fewer.
inline constexpr std::size_t kDataChunkRowsMax = 128;

// The two new records of one captured dataset.
struct DatasetVersionRecords {
  DataVersion version;
  DataContext context;
};

// The next version of a dataset with its context, both with new ids; the
// chunks the change does not hold yet are added to its data records. The
// version keeps the previous version's `datasetId` (a new one for a branch
// or a first version) and names the previous version as its parent; the
// context has no parent, no inactive sources and data_profile_value().
// `stored_chunks`, when given, holds rows read from the store by chunk id:
// a slice equal to the previous version's chunk in its place keeps that
// chunk, which the change does not write again.
// Refusals: the engine's dataset check (code and message kept; the change
// is left as it was), invalid_data when a chunk or the specification cannot
// be written.
Result<DatasetVersionRecords> write_dataset_version(std::string_view notebook_id,
                                                    const core::data::DataSpecification& specification,
                                                    std::vector<core::data::Row> rows, const DataVersion* previous,
                                                    MathDocumentChange& change, bool branch,
                                                    std::vector<core::JsonBox> sources,
                                                    const std::map<std::string, DataChunkRows>* stored_chunks = nullptr);
// The same for rows lying where `rows` points (most of them in the loaded
// chunks): only the slices not kept as stored chunks are copied.
Result<DatasetVersionRecords> write_dataset_version(std::string_view notebook_id,
                                                    const core::data::DataSpecification& specification,
                                                    const CapturedRowView& rows, const DataVersion* previous,
                                                    MathDocumentChange& change, bool branch,
                                                    std::vector<core::JsonBox> sources,
                                                    const std::map<std::string, DataChunkRows>* stored_chunks);

// A chunk of `rows` as a change writes it, with their text; none when the
// rows nest too deep to be written.
std::optional<WrittenDataChunk> written_data_chunk(std::vector<core::data::Row> rows);

// The first loaded version whose id is the context's `datasetVersionId` and
// whose notebook is the workspace's; invalid_request "The captured dataset
// is unavailable." when there is none.
Result<const DataVersion*> find_context_data_version(const MathDocumentState& workspace,
                                                     const DataContext& context);

}  // namespace kelvra::app
