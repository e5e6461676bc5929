#pragma once

// The math view: how the person is looking at the notebook's mathematics.
// One small stored object per notebook remembers the selected item and, per
// item, its lens, scroll position and unfinished working line; the assembled
// view joins it with the current document, the first page of item summaries
// and the view states of every domain workspace.

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The math view lists this many item summaries at first; the rest are paged
// by the item listing, so opening a long document reads a bounded number of
// item versions.
inline constexpr std::size_t kMathViewSummaryPage = 50;
// A summary carries only the start of an item's text.
inline constexpr std::size_t kItemSummaryTextCharacters = 160;
// The unfinished working line and its rule argument are single lines.
inline constexpr std::size_t kWorkingLineMaxCharacters = 1024;
// A scroll position beyond this is a fault of the sender.
inline constexpr double kMathViewScrollTopMax = 10000000.0;

// The summary of one item version as the item lists show it: itemId,
// versionId, authoredText (its start), kind, functionDomain,
// contextVersionId, scopeId, family.
nlohmann::json math_item_summary(const Item& item);

// The assembled math view, or none when the notebook has no current math
// document.
Result<std::optional<nlohmann::json>> store_read_math_view(StoreConnection& connection,
                                                           std::string_view notebook_id);

// Applies one patch to the stored math view state. Selecting an item also
// clears the algebra and geometry selections and points the logic selection
// at the item; those writes belong to the caller's transaction, so a refusal
// after them is undone by the caller's rollback.
Result<void> store_save_math_view(StoreConnection& connection, std::string_view notebook_id,
                                  const nlohmann::json& patch);

}  // namespace kelvra::app
