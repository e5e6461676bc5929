/*
 * Turns a reviewed proposal into the specification, rows and sources of the next dataset version.
 * The proposal is rebuilt and checked first; then the rows' origin decides the path: a trial run,
 * a newly sealed table, or the version already captured. The caller's source list is shared
 * working state: a draft reading replaces it, a new item's cells copy it, and it is emptied only
 * at the end.
 */
#include "app/foundation/data/accept.h"

#include <cstddef>
#include <string>
#include <utility>

#include "app/document/ids.h"
#include "app/foundation/data/captured.h"
#include "app/foundation/data/review.h"
#include "app/foundation/data/sources.h"
#include "app/foundation/data/versions.h"
#include "core/json/member.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

using nlohmann::json;
namespace data = core::data;

// The sources of every item of the review batch, in order; none without a
// batch.
std::vector<json> accepted_draft_sources(const MathDocumentState& state) {
  std::vector<json> sources;
  if (!state.batch) return sources;
  for (const json& entry : state.batch->items) {
    const json& listed = core::json_member_or_null(entry, "sources");
    // An entry without a list of sources adds nothing. Sources that several entries share are kept
    // as often as they occur.
    if (!listed.is_array()) continue;
    sources.insert(sources.end(), listed.begin(), listed.end());
  }
  return sources;
}

bool accepted_as_definition(const DataRequest& request) { return request.source_role == "definition"; }

// The rows of a new item point at the sealed original: each row at its
// record, each cell at the asset and the record too.
void point_accepted_rows_at_asset(const DataRequest& request, const std::string& asset_id,
                                  const std::vector<json>& item_sources, std::vector<data::Row>& rows) {
  // Without a header line the first data row is the table's record 0.
  const bool headed = request.header.value_or(true);
  const bool keep_cell_sources = accepted_as_definition(request);
  for (std::size_t at = 0; at < rows.size(); ++at) {
    data::Row& row = rows[at];
    const std::size_t record = headed ? at + 1 : at;
    row.id = new_uuid_text();
    (*row.origin)["record"] = record;
    (*row.origin)["assetId"] = asset_id;
    for (auto& [column_id, cell] : row.cells) {
      json& origin = cell.origin.edit();
      origin["assetId"] = asset_id;
      origin["record"] = record;
      origin["sourceId"] = asset_id;
      // A definition leaves its sources on the item, so its cells are not given them as well.
      if (!keep_cell_sources) cell.required_sources = item_sources;
    }
  }
}

}  // namespace

Result<AcceptedDataset> accept_data(const ItemReviewInput& input, const DataRequest& request, const Item* item,
                                    std::vector<json>& item_sources, MathDocumentChange& change) {
  if (!request.mapping_confirmed) {
    return std::unexpected(invalid_request_error("Confirm the column meanings and observation unit."));
  }
  auto proposal = build_data_review_rows(input, request, core::OutsideCancelHook{});
  if (!proposal) return std::unexpected(std::move(proposal.error()));
  // The unit is trimmed first, so one made of a space and a tab counts as blank.
  if (core::trimmed_utf8(proposal->specification.observation_unit).empty()) {
    return std::unexpected(invalid_request_error("State what one row represents."));
  }
  const MathDocumentState& state = input.state;
  if (request.from_draft) {
    // A missing draft id is refused like an outdated one.
    if (!request.base_draft_id || *request.base_draft_id != state.current_draft.id) {
      return std::unexpected(new_app_error("stale_draft", "Review the current source reading."));
    }
    // Must come before the rows are pointed at their asset, as a new item's cells copy this list.
    // If a later step refuses, the list and the change already hold the draft's sources.
    item_sources = accepted_draft_sources(state);
    change.accepted_source_lists.push_back(item_sources);
  }

  AcceptedDataset accepted{std::move(proposal->specification), std::move(proposal->rows), {}};
  // The run is tested before the item, so a run that replaces an existing item still cites the run
  // and not the replaced version's sources.
  if (request.run_id) {
    // The trials were replayed once, for the rows, which carry their source.
    accepted.version_sources.push_back(std::move(*proposal->trial_source));
    for (data::Row& row : accepted.rows) row.id = new_uuid_text();
  } else if (item == nullptr) {
    auto asset_id = seal_data_source_origin(input, request, change.data_records);
    if (!asset_id) return std::unexpected(std::move(asset_id.error()));
    accepted.version_sources.push_back(core::json_object_of("assetId", *asset_id, "kind", "asset"));
    point_accepted_rows_at_asset(request, *asset_id, item_sources, accepted.rows);
  } else {
    auto context = find_item_data_context(input.state, *item);
    if (!context) return std::unexpected(std::move(context.error()));
    auto version = find_context_data_version(input.state, **context);
    if (!version) return std::unexpected(std::move(version.error()));
    accepted.version_sources = (*version)->sources;
  }
  // Comes last because the new item's cells have copied the list by now; emptied earlier, it would
  // leave them without sources.
  if (!accepted_as_definition(request)) item_sources.clear();
  return accepted;
}

}  // namespace kelvra::app
