#pragma once

// The rows of a captured dataset behind one element of an analysis of it (a
// histogram bar, a frequency row, a quartile, a group, a point of a pairs
// plot, a row of a comparison with a probability model). The analysis is
// run again, the element found at its path, and turned into a row filter of
// the data engine's filter language; a row listing under that filter lists
// exactly the element's rows. Nothing is stored.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_json.h"
#include "app/json/data_request.h"
#include "app/json/item_request.h"
#include "core/budget.h"

namespace kelvra::app {

// Analyses whose elements have member rows, and whether `operation` is one.
inline constexpr std::string_view kDataMembershipOperations[] = {
    "data_pairs", "data_summary", "data_frequency", "data_histogram", "data_group_summary", "data_model_comparison"};
bool is_data_membership_operation(std::string_view operation);

// {kind "rowIds", datasetId, capturedVersionId (the version's), ids}.
nlohmann::json data_row_ids_filter(const DataVersion& version, nlohmann::json ids);

// {kind "compare", columnId, op ("eq", "ge", "le" or "lt"), typedValue}.
nlohmann::json data_compare_filter_term(nlohmann::json column_id, std::string_view op, nlohmann::json typed_value);

// The recipe whose filter selects the member rows of the element that a
// "data_rows" request's `membership` {datasetVersionId, arguments,
// resultPath} names: the analysis arguments' own recipe ({} when absent)
// with its filter and the membership filter joined under "all" (the
// membership filter alone when the recipe has none). The analysis runs with
// run_data_operation on `budget`, so it and the listing share one limit.
// Refusals in order: the item lookup; "The captured dataset context is
// unavailable."; "The captured dataset is unavailable."; "Select members
// from the current captured dataset." (another version); "Supply a
// captured membership analysis." (arguments not an object, or holding
// notebookId, item, contextId or membership); "Missing operation."; "This
// result has no observation membership." (an analysis without members);
// the analysis's own refusal; "Missing resultPath."; "Choose a
// member-bearing result." (a path naming nothing); "Choose a captured
// group."; for a model comparison the specification's refusal, "Missing
// columnId." and the column lookup's. Values copied from the result are
// judged when the listing reads its filter.
Result<nlohmann::json> data_membership_recipe(const MathDocumentState& workspace, const DataRequest& request,
                                              core::ComputationBudget& budget);

}  // namespace kelvra::app
