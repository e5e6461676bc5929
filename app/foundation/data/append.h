#pragma once

// Appending the records of a newly imported table to a captured dataset,
// through the student's mapping of each captured column onto one field of
// the import. The captured columns do not change: the import must describe
// every field it maps exactly as the captured column does, and map every
// field; anything else is a structural review.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"
#include "core/data/records.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The import the request names (`importId`, `fromDraft`, `text`,
// `delimiter`, `header`), sealed into `writes`, typed under the captured
// `specification` with each destination column filled from the field
// `columnMapping` gives it (column id to a zero-based position among the
// reviewed `specification` of the import's fields), appended to `rows` with
// fresh ids and the asset and field in their origins; the asset source
// {assetId, kind "asset"} joins `sources`. Refusals in order: "Confirm the
// append column mapping."; the table's reading; "Map each destination
// column to a source field." unless the mapping is an object; invalid_data
// for a request specification that does not read, then its check; per
// destination column "Map every destination column." (no nonnegative
// integer), "Map an existing source field.", "Match each column's reviewed
// type, unit, token rules and category meanings before appending." (a
// position used twice, or another kind, levels, reading rules or unit);
// "Map every incoming field; extra columns require structural Review.";
// "The mapping references an absent field."; the sealing; the typing.
// `rows` and `sources` are unchanged on a refusal.
Result<void> append_data_import(const ItemReviewInput& input, const DataRequest& request,
                                const core::data::DataSpecification& specification,
                                std::vector<core::data::Row>& rows, std::vector<core::JsonBox>& sources,
                                DataRecordWrites& writes);

}  // namespace kelvra::app
