#pragma once

// One patch of a captured dataset's rows: corrected cells, removed rows and
// inserted rows, applied in memory. The caller writes the changed rows as
// the item's next dataset version, which checks the whole dataset again.

#include <cstddef>
#include <vector>

#include "app/errors.h"
#include "app/foundation/data/captured.h"
#include "app/json/data_json.h"
#include "app/json/data_request.h"
#include "core/data/records.h"

namespace kelvra::app {

// The largest patch is kDataRowEditByteLimit bytes of compact JSON
// (exactly this much is kept), measured as the request is read.

// Most cells one patch touches: each corrected cell counts one, each
// removed or inserted row one per column.
inline constexpr std::size_t kDataRowEditCellLimit = 1'000;

// A request's `patch` (null when absent) applied to `rows`, the captured
// rows of `context` under `specification`: `cells` ({rowId, columnId,
// rawText, independent, missingReason}, in order, each seeing the ones
// before), then `removeRowIds`, then `insertRows` (column id to raw text),
// a member that is no array counting as empty. A corrected cell keeps the
// old cell's required sources unless `independent` is true, and its origin
// {kind "correction", parentVersionId: the context's dataset version,
// previousOrigin}; an inserted row is typed as a one-record table under a
// fresh source id. Refusals in order: "Keep one edit within 128 KiB.",
// "Keep one edit within 1,000 cells.", "Remove rows in this dataset.", then
// per cell "Missing columnId.", the column lookup, "Edit a row in this
// captured dataset.", "Missing rawText.", the cell's reading, "Choose a
// supported missing reason.", then per inserted row "Supply all cells for
// an inserted row." and its reading.
// Only the rows the patch changes or inserts are copied, into the view's
// own rows; the others stay where they lie.
Result<CapturedRowView> edit_captured_rows(const DataRowPatch& patch, const DataContext& context,
                                           const core::data::DataSpecification& specification, CapturedRowView rows);

}  // namespace kelvra::app
