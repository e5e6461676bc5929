/*
 * Turns a request into a specification with typed rows, then sums them up for the user.
 * build_data_review_rows picks one of three sources and returns the whole proposal;
 * review_data_proposal first checks the draft and the document, then calls it, runs data_quality
 * over all the rows and cuts them down to an excerpt. The input is only read, and changes are made
 * to local copies of the rows. Errors from the data engine are converted to app errors before they
 * leave.
 */
#include "app/foundation/data/review.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/foundation/data/captured.h"
#include "app/foundation/data/sources.h"
#include "app/foundation/data/trial_data.h"
#include "app/foundation/request_readers.h"
#include "core/data/analysis.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;
namespace data = core::data;

AppError data_review_canceled_error() { return new_app_error("canceled", "Table review was canceled."); }

// An empty hook counts as not canceled; the first operand keeps it from being called.
bool data_review_is_canceled(const core::OutsideCancelHook& is_canceled) { return is_canceled && is_canceled(); }

// Tells a withdrawn value from one missing for another reason, such as a blank text, which a new
// reading may work out afresh.
bool data_cell_source_removed(const data::CellValue& value) {
  const auto* missing = std::get_if<data::cell_value::Missing>(&value);
  return missing != nullptr && missing->reason == "sourceRemoved";
}

// The captured rows of the item `replaceItem` names, each cell read again
// from its raw text under the new specification's column of the same id.
Result<DataReviewRows> structural_data_review_rows(const ItemReviewInput& input, const DataRequest& request,
                                                   const core::JsonGiven<ItemRef>& replace_item) {
  auto item = find_referenced_item(input.state, replace_item.value);
  if (!item) return std::unexpected(std::move(item.error()));
  auto specification = require_data_specification(request);
  if (!specification) return std::unexpected(std::move(specification.error()));
  // The schema is checked before the stored rows are read, so an unusable specification is refused
  // without that work.
  if (auto valid = data::validate_data_schema(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  auto context = find_item_data_context(input.state, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto captured = read_captured_rows(input.state, **context);
  if (!captured) return std::unexpected(std::move(captured.error()));
  auto current = read_data_item_specification(**item);
  if (!current) return std::unexpected(std::move(current.error()));
  // The check runs one way only: each requested column must exist already, while a captured column
  // left out of the request passes. With height, pet and note captured, asking for height and note
  // is accepted, and adding weight is refused.
  for (const data::Column& column : specification->columns) {
    if (std::ranges::find(current->columns, column.id, &data::Column::id) == current->columns.end()) {
      return std::unexpected(invalid_request_error(
          "Structural review keeps captured column identities; append observations through their mapping."));
    }
  }
  for (data::Row& row : *captured) {
    std::map<std::string, data::Cell> cells;
    for (const data::Column& column : specification->columns) {
      const auto old = row.cells.find(column.id);
      // Every captured row passed the dataset check with one cell per
      // column; a row without one is a damaged record.
      if (old == row.cells.end()) return std::unexpected(invalid_data_error());
      // A reference into the old map, whose origin and sources are moved out below. The old cell
      // is not used again once its turn is over, as the whole map is replaced after the loop.
      data::Cell& cell = old->second;
      auto read = data::data_parse_cell(column, cell.raw_text, std::move(cell.origin),
                                        std::move(cell.required_sources));
      if (!read) return std::unexpected(math_error_to_app_error(read.error()));
      // Has to follow the parse, which works from the raw text and would otherwise bring a
      // withdrawn value back to life. The old value replaces whatever was just read.
      if (data_cell_source_removed(cell.value)) read->value = std::move(cell.value);
      cells.emplace(column.id, std::move(*read));
    }
    // Swapping in the new map is what drops the columns the specification leaves out. The row's
    // own id and origin are untouched.
    row.cells = std::move(cells);
  }
  return DataReviewRows{.specification = std::move(*specification), .rows = std::move(*captured), .trial_source = nullptr};
}

// The rows of a table read from an import, the draft or typed text, under
// the request's specification or the table's default one.
Result<DataReviewRows> table_data_review_rows(const ItemReviewInput& input, const DataRequest& request,
                                              const core::OutsideCancelHook& is_canceled) {
  auto source = read_data_table_source(input, request, is_canceled);
  if (!source) return std::unexpected(std::move(source.error()));
  data::DataSpecification specification;
  // An explicit null is treated like an absent specification; any other value must read as one or
  // the request is refused.
  if (!core::json_given_not_null(request.specification)) {
    specification = data::data_default_specification(source->table);
  } else {
    auto read = require_data_specification(request);
    if (!read) return std::unexpected(std::move(read.error()));
    specification = std::move(*read);
  }
  auto rows = data::data_parse_table(specification, source->table.records, source->source_id);
  if (!rows) return std::unexpected(math_error_to_app_error(rows.error()));
  return DataReviewRows{.specification = std::move(specification), .rows = std::move(*rows), .trial_source = nullptr};
}

// The first rows whose compact JSON texts together stay within the byte
// limit, at most the row limit of them.
Result<std::vector<data::Row>> data_review_excerpt(const std::vector<data::Row>& rows) {
  std::vector<data::Row> excerpt;
  std::size_t total = 0;
  std::string text;
  for (const data::Row& row : rows) {
    // Tested before the row is written, so no row past the limit is turned into text.
    if (excerpt.size() == kDataReviewExcerptRowLimit) break;
    text.clear();
    if (!core::wire_write_data_row_json(row, text)) return std::unexpected(invalid_data_error());
    total += text.size();
    // Stops at the first row that does not fit instead of trying smaller ones later, so the
    // excerpt is an unbroken run from the start. With rows of 70,000 bytes the second brings the
    // total to 140,000, past 131,072, and one row is shown. If the first row alone is too large,
    // the excerpt is empty, which is not an error.
    if (total > kDataReviewExcerptByteLimit) break;
    excerpt.push_back(row);
  }
  return excerpt;
}

}  // namespace

Result<DataReviewRows> build_data_review_rows(const ItemReviewInput& input, const DataRequest& request,
                                              const core::OutsideCancelHook& is_canceled) {
  // The order of these tests is the precedence: a run id wins even when the request also names an
  // item to replace, and the table is read only when neither is given.
  if (request.run_id) return build_trial_data_rows(input, request);
  if (core::json_given_not_null(request.replace_item)) {
    return structural_data_review_rows(input, request, *request.replace_item);
  }
  return table_data_review_rows(input, request, is_canceled);
}

Result<DataReviewAnswer> review_data_proposal(const ItemReviewInput& input, const DataRequest& request,
                                              const core::OutsideCancelHook& is_canceled) {
  if (data_review_is_canceled(is_canceled)) return std::unexpected(data_review_canceled_error());
  const MathDocumentState& state = input.state;
  // The draft is compared only for a request made from it; otherwise an outdated `baseDraftId` is
  // ignored. A request from the draft that names no draft id is refused as stale.
  if (request.from_draft) {
    if (!request.base_draft_id || *request.base_draft_id != state.current_draft.id) {
      return std::unexpected(
          new_app_error("stale_draft", "The source reading changed. Open its current reading in Review."));
    }
  }
  // An absent `baseDocumentId` stands for null.
  if (!base_names_current_document(state, request.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  auto proposal = build_data_review_rows(input, request, is_canceled);
  if (!proposal) return std::unexpected(std::move(proposal.error()));
  // Reading the source may take a while, so the flag is looked at again before the quality run. It
  // is not consulted after this point.
  if (data_review_is_canceled(is_canceled)) return std::unexpected(data_review_canceled_error());
  // Started only now, so that building the rows does not draw on the budget of the quality run.
  core::ComputationBudget budget = core::start_computation_budget();
  auto quality = data::data_evaluate_operation(proposal->specification, proposal->rows, "data_quality",
                                               json::object(), budget);
  if (!quality) return std::unexpected(math_error_to_app_error(quality.error()));
  auto excerpt = data_review_excerpt(proposal->rows);
  if (!excerpt) return std::unexpected(std::move(excerpt.error()));
  // The excerpt holds copies, so the proposal's rows are still complete when they are counted
  // here. The specification can be moved because the quality run, its last reader, is done.
  return DataReviewAnswer{
      .base_document_id = state.document ? std::optional<std::string>(state.document->id) : std::nullopt,
      .base_draft_id = state.current_draft.id,
      .quality = std::move(*quality),
      .row_count = proposal->rows.size(),
      .rows = std::move(*excerpt),
      .specification = std::move(proposal->specification)};
}

}  // namespace kelvra::app
