#pragma once

// The notebook commands that change a notebook's pages: finishing a
// photographed page's import (a new page or a retake of one), reordering,
// rotating and removing pages, and the edits of readings, the page view and
// page drafts (page_reading_commands.h). They run inside the notebook command
// applier's transaction with the revision it is about to raise; each checks
// its payload against the stored page records, writes new versions and
// tells the applier whether anything changed and which undoable action to
// record. Every change appends a collection or page view version, so undo
// and redo only move heads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_collection_request.h"
#include "app/json/page_json.h"
#include "app/pages/image_intake.h"
#include "app/store/sql.h"

namespace kelvra::app {

// What finish_page_import carries into the transaction: the photograph as
// image intake prepared it, outside the store guard.
struct PageImportExtra {
  PreparedPageImage image;
};

// What a page command reports to the applier: whether stored page state
// changed and, for the collection commands, the undoable action
// ("page-add", "page-retake", "page-reorder", "page-remove", "page-rotate").
struct PageCommandOutcome {
  bool changed = false;
  std::optional<std::string> action_kind;
};

// Applies one page command on the applier's connection, inside its open
// transaction. `prepared_image` is the photograph of finish_page_import and
// is ignored by every other kind. Any failure leaves written rows in the
// transaction; the applier rolls it back.
Result<PageCommandOutcome> store_apply_page_command(StoreConnection& connection, std::string_view notebook_id,
                                                    const PageCommandPayload& payload, std::int64_t new_revision,
                                                    const PreparedPageImage* prepared_image);

// ---------------------------------------------------------------------------
// Lookups over the entries of a collection, in collection order. Page ids
// are compared as exact texts.

// The distinct ids of the list; a set smaller than the list means an id
// was given twice.
std::unordered_set<std::string> collect_page_id_set(const std::vector<std::string>& page_ids);
// For each id, in the order of the list, a copy of the first entry showing
// that page; the first id no entry has is invalid_request "A page does not
// belong to this collection.".
Result<std::vector<PageEntry>> find_collection_entry(const std::vector<PageEntry>& entries,
                                                     const std::vector<std::string>& page_ids);
bool page_id_absent_from_entries(const std::vector<PageEntry>& entries, std::string_view page_id);
// The page and version shown at `index`, which the caller has checked is
// below the number of entries.
std::string page_entry_page_id(const std::vector<PageEntry>& entries, std::size_t index);
std::string page_entry_version_id(const std::vector<PageEntry>& entries, std::size_t index);

}  // namespace kelvra::app
