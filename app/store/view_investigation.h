#pragma once

// The view states of the five investigation workspaces (probability,
// integers, counting, data, sequences): per notebook one JSON object holding
// the save generation, a view object per item the student has opened and a
// review draft. A save is dropped without error when its generation is not
// newer than the stored one; otherwise its item view patch is checked member
// by member, merged into the item's entry and the whole state written back
// once, so a refusal leaves the stored state as it was.
//
// Every operation runs on the caller's connection inside the caller's
// transaction and opens none of its own.

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/errors.h"
#include "app/json/review_load_request.h"
#include "app/json/view_save_request.h"
#include "app/store/sql.h"

namespace kelvra::app {

// A whole workspace view state beyond this is refused rather than stored.
inline constexpr std::size_t kInvestigationViewStateMaxBytes = 524288;
// Probability drafts hold trial recipes and model text, so they get more room
// than the other workspaces' drafts.
inline constexpr std::size_t kProbabilityViewDraftMaxBytes = 131072;
inline constexpr std::size_t kInvestigationViewDraftMaxBytes = 32768;
// Data tables larger than this travel as an import, not inside a view save.
inline constexpr std::size_t kDataViewPayloadMaxBytes = kRecordMaxBytes;
// Selection identifiers are short keys.
inline constexpr std::size_t kViewIdentifierMaxBytes = 128;
// A prefix selection names at most this many entries.
inline constexpr std::size_t kViewPrefixMaxEntries = 128;
// Calculations kept in a view are requests the front end replays.
inline constexpr std::size_t kViewCalculationsMax = 4;
// A sequence is compared with at most three others at a time.
inline constexpr std::size_t kSequenceComparisonItemsMax = 3;

// Reads: the stored state, or {"generation": 0, "items": {}} without a row.
Result<nlohmann::json> store_read_probability_view(StoreConnection& connection, std::string_view notebook_id);
Result<nlohmann::json> store_read_integer_view(StoreConnection& connection, std::string_view notebook_id);
Result<nlohmann::json> store_read_counting_view(StoreConnection& connection, std::string_view notebook_id);
Result<nlohmann::json> store_read_data_view(StoreConnection& connection, std::string_view notebook_id);
Result<nlohmann::json> store_read_sequence_view(StoreConnection& connection, std::string_view notebook_id);

// The view state of the notebook `notebookId` ("Missing notebookId.")
// as `read` gives it; a notebook that does not exist is not_found "This
// notebook is unavailable.", never a default state.
using InvestigationViewRead = Result<nlohmann::json> (*)(StoreConnection&, std::string_view);
Result<nlohmann::json> store_read_view_of_named_notebook(StoreConnection& connection, const ItemVersionArguments& ids,
                                                         InvestigationViewRead read);

// Saves of one payload {generation, reviewDraft?, itemView?, itemId?}.
Result<void> store_save_probability_view(StoreConnection& connection, std::string_view notebook_id,
                                         const InvestigationViewSave& save);
Result<void> store_save_integer_view(StoreConnection& connection, std::string_view notebook_id,
                                     const InvestigationViewSave& save);
Result<void> store_save_counting_view(StoreConnection& connection, std::string_view notebook_id,
                                      const InvestigationViewSave& save);
Result<void> store_save_data_view(StoreConnection& connection, std::string_view notebook_id,
                                  const InvestigationViewSave& save);
Result<void> store_save_sequence_view(StoreConnection& connection, std::string_view notebook_id,
                                      const InvestigationViewSave& save);

// Checks of an item view patch; they read nothing from the store.
Result<void> store_check_probability_view_patch(const nlohmann::json& patch);
Result<void> store_check_integer_view_patch(const nlohmann::json& patch);
Result<void> store_check_counting_view_patch(const nlohmann::json& patch);
Result<void> store_check_sequence_view_patch(const nlohmann::json& patch);

}  // namespace kelvra::app
