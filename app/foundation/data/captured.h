#pragma once

// Where every computation on a data item starts: recognising the item,
// reading its checked specification, finding the data context recorded
// beside it and the rows of the dataset version that context captured.
// An item reaches its rows in three hops: the item names its data context
// (`contextVersionId`), the context its dataset version
// (`datasetVersionId`), the version its row chunks in order. Nothing here
// writes: every function reads the workspace the store loaded and answers a
// value or the refusal.

#include <deque>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_json.h"
#include "app/json/math_document_json.h"
#include "core/data/records.h"

namespace kelvra::app {

// The stored family {"id": "data-investigation-v1", "version": 1} and the
// data reader's profile {"id": "finite-data-v1", "version": 1}, compared
// whole and type-strictly (1.0 is not 1). Each is made once and kept, so
// that a file that compares with one needs only the JSON library's
// declarations.
const nlohmann::json& data_family_value();
const nlohmann::json& data_profile_value();

// True when the meaning's `family.id` is the text "data-investigation-v1";
// the family version is not looked at, so such an item may still fail
// read_data_item_specification.
bool is_data_investigation(const Item& item);

// The checked specification of an item: invalid_request "Review this Data
// item." without a meaning; invalid_request "This Data family needs a
// compatible reader." unless the family is exactly data_family_value();
// invalid_data for a payload (null when absent) that does not read as a
// specification; then the engine's check of it, code and message kept.
Result<core::data::DataSpecification> read_data_item_specification(const Item& item);
// The item's specification as the workspace keeps it by the item version's
// id, else read_data_item_specification's.
Result<std::shared_ptr<const core::data::DataSpecification>> find_data_item_specification(
    const MathDocumentState& workspace, const Item& item);

// The first data context of the workspace, in list order, whose id is the
// item's `contextVersionId` and whose notebook is the workspace's;
// invalid_request "The captured dataset context is unavailable." when the
// item records none or none matches.
Result<const DataContext*> find_item_data_context(const MathDocumentState& workspace, const Item& item);

// The rows of the context's dataset version, copied from the loaded chunks
// in chunk order (a chunk listed twice gives its rows twice). Refusals, all
// invalid_request: "The captured dataset is unavailable." (no version of
// this notebook with the context's `datasetVersionId`), "A captured row
// chunk is unavailable.", "Dataset row count differs from its chunks.".
// A cell citing a source the context lists as inactive (the same JSON
// value: 1 is not 1.0 nor "1") reads as missing "sourceRemoved", its raw
// text, origin and sources kept.
Result<std::vector<core::data::Row>> read_captured_rows(const MathDocumentState& workspace,
                                                        const DataContext& context);

// The same rows where they lie, for the analyses, which only read them, and
// for a new version made of them: a dataset's rows are copied only where a
// withdrawn source changes a cell (or where a patch changes or adds rows).
// The pointers stay valid while the workspace and this value live; moving
// the value keeps them (a copy would not, so there is none).
struct CapturedRowView {
  CapturedRowView() = default;
  CapturedRowView(CapturedRowView&&) = default;
  CapturedRowView& operator=(CapturedRowView&&) = default;
  CapturedRowView(const CapturedRowView&) = delete;
  CapturedRowView& operator=(const CapturedRowView&) = delete;

  std::vector<const core::data::Row*> rows;  // in chunk order
  // The rows held here rather than in the chunks: those with a cell read as
  // missing "sourceRemoved", and those a patch changed or inserted.
  std::deque<core::data::Row> copies;
  // The loaded chunks in order when `rows` are exactly their rows (no row
  // copied), so that what the chunks keep stands for the rows; else empty.
  std::vector<DataChunkRows> chunks;
};
Result<CapturedRowView> view_captured_rows(const MathDocumentState& workspace, const DataContext& context);

// Whether every row selection of a filter tree still names this version:
// null passes; a "rowIds" term needs its `datasetId` and
// `capturedVersionId` to be the version's texts; a "not" term's `term`
// (null when absent) and every element of a `terms` array are looked at in
// order. invalid_request "Row selections belong to their captured dataset
// version; select rows again after an edit." at the first that does not;
// the filter's own form is the engine's to check.
Result<void> check_row_selection_versions(const nlohmann::json& filter, const DataVersion& version);

}  // namespace kelvra::app
