/*
 * Walks from the item to its data context, to the captured rows, then to the row and column the
 * request names. Each step returns its own error before the next one runs, so the first failure
 * decides the refusal.
 */
#include "app/foundation/data/reads.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/data/captured.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "core/json/member.h"

namespace kelvra::app {

Result<core::data::Cell> read_data_cell_origin(const ItemReviewInput& input, const DataRequest& request) {
  const MathDocumentState& state = input.state;
  auto item = find_document_item(state, request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_item_data_context(state, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto rows = read_captured_rows(state, **context);
  if (!rows) return std::unexpected(std::move(rows.error()));

  // An absent row id matches nothing and so ends in the same refusal as an unknown one.
  const auto row = std::find_if(rows->begin(), rows->end(), [&](const core::data::Row& candidate) {
    return request.row_id && candidate.id == *request.row_id;
  });
  if (row == rows->end()) return std::unexpected(invalid_request_error("Choose a dataset row."));
  auto column_id = require_text_member(request.column_id, "columnId");
  if (!column_id) return std::unexpected(std::move(column_id.error()));
  const auto cell = row->cells.find(*column_id);
  if (cell == row->cells.end()) return std::unexpected(invalid_request_error("Choose a reviewed column."));
  // Copies the cell out, since the rows it lies in are local to this call.
  return cell->second;
}

}  // namespace kelvra::app
