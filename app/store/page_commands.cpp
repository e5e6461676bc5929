/*
 * Applies page commands to a notebook: finishing an import, reordering, rotating and removing,
 * with readings, extractions, drafts and view state passed on to other functions.
 * store_apply_page_command reads the current collection and picks the branch by payload type. The
 * collection branches alter a copy of the entry list and end in finish_collection_change, which
 * stores it. A page is addressed by its id together with the version the client last saw, so a
 * stale client is refused. No transaction is opened here: an error can follow earlier writes, and
 * the caller has to discard them.
 */
#include "app/store/page_commands.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/document/ids.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/page_reading_commands.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "core/json/json_box.h"
#include "core/json/member_lookups.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

// A notebook shows at most this many pages: every command that reads the
// page state builds an entry per page, so the list must stay short.
constexpr std::size_t kMaxActivePages = 100;

// The notebook is part of the condition, so an import of another notebook is reported as
// unavailable, just like an unknown id.
constexpr std::string_view kSelectImport =
    "SELECT data,publication_token,status FROM page_imports WHERE id=?1 AND notebook_id=?2";

// Shared by an import that is no longer receiving and by a wrong publication token. Both ask the
// student to resume the import.
AppError import_stopped_error() {
  return new_app_error("import_stopped", "Resume this saved import explicitly before adding its page.");
}

AppError selected_page_changed_error() {
  return new_app_error("page_conflict", "The selected page has changed. Refresh its saved version.");
}

// The first entry showing this page at this version; a missing or non-text
// key matches nothing.
std::optional<std::size_t> find_shown_version(const std::vector<PageEntry>& entries, const std::string* page_id,
                                              const std::string* page_version_id) {
  // An absent key cannot match, so a command without a usable page or version ends in the caller's
  // conflict error instead of acting on some other page.
  if (page_id == nullptr || page_version_id == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].page_id == *page_id && entries[i].page_version_id == *page_version_id) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_acted_on_page(const std::vector<PageEntry>& entries, const PageCollectionEdit& edit) {
  // The first star opens the optional and the second the JSON box inside it. The pointer refers
  // into the edit and is valid only as long as that is.
  const nlohmann::json* base = edit.base_page_version_id ? &**edit.base_page_version_id : nullptr;
  return find_shown_version(entries, edit.page_id ? &*edit.page_id : nullptr,
                            base != nullptr ? core::json_as_text(*base) : nullptr);
}

// Stores the final list as the notebook's collection and, when that wrote a
// version, releases what hung on pages that left it.
Result<PageCommandOutcome> finish_collection_change(StoreConnection& connection, std::string_view notebook_id,
                                                    std::vector<PageEntry> entries, std::int64_t new_revision,
                                                    std::string_view action_kind) {
  // False means that the store wrote no new version, for instance because nothing differed; then
  // no page has left the collection and there is nothing to settle.
  auto saved = store_save_page_collection(connection, notebook_id, std::move(entries), new_revision);
  if (!saved) return std::unexpected(std::move(saved.error()));
  if (*saved) {
    // Runs after the new list is stored, because which pages have left can be told only from the
    // saved collection.
    if (auto settled = store_settle_removed_pages(connection, notebook_id, new_revision); !settled) {
      return std::unexpected(std::move(settled.error()));
    }
  }
  return PageCommandOutcome{.changed = *saved, .action_kind = std::string(action_kind)};
}

// ---------------------------------------------------------------------------
// Reordering, rotating, removing.

Result<PageCommandOutcome> reorder_pages(StoreConnection& connection, std::string_view notebook_id,
                                         const PageCollectionEdit& edit, std::int64_t new_revision,
                                         const std::vector<PageEntry>& entries) {
  const nlohmann::json* listed = edit.page_ids ? &**edit.page_ids : nullptr;
  if (listed == nullptr) return std::unexpected(new_app_error("invalid_request", "Supply the ordered page IDs."));
  // Anything but an array of texts is invalid_data.
  auto listed_ids = parse_record_value<std::vector<std::string>>(*listed);
  if (!listed_ids) return std::unexpected(std::move(listed_ids.error()));
  const std::vector<std::string>& page_ids = *listed_ids;
  // Equal length and no repeats, together with the lookup below, make the list a permutation. For
  // pages A, B, C, the list A, B, B has two distinct ids and fails here, while A, B, D passes here
  // and fails in the lookup.
  if (page_ids.size() != entries.size() || collect_page_id_set(page_ids).size() != page_ids.size()) {
    return std::unexpected(new_app_error("invalid_request", "Include every active page once."));
  }
  // The stored entries are picked in the new order, so each page keeps its version and rotation;
  // only ids are taken from the client.
  auto reordered = find_collection_entry(entries, page_ids);
  if (!reordered) return std::unexpected(std::move(reordered.error()));
  return finish_collection_change(connection, notebook_id, std::move(*reordered), new_revision, "page-reorder");
}

Result<PageCommandOutcome> rotate_page(StoreConnection& connection, std::string_view notebook_id,
                                       const PageCollectionEdit& edit, std::int64_t new_revision,
                                       std::vector<PageEntry> entries) {
  const auto found = find_acted_on_page(entries, edit);
  if (!found) return std::unexpected(selected_page_changed_error());
  // Only a plain integer 0 to 3: a float such as 1.0 is not a quarter turn.
  const std::optional<std::uint64_t>& turns = edit.quarter_turns;
  if (!turns || *turns > 3) return std::unexpected(new_app_error("invalid_request", "Choose a quarter-turn rotation."));
  PageEntry& entry = entries[*found];
  // A restored copy may hold any 8-bit rotation; it shows as its remainder,
  // so asking for that remainder changes nothing.
  if (entry.quarter_turns % 4 == *turns) return PageCommandOutcome{.changed = false, .action_kind = "page-rotate"};
  // A stored 5 shows as 1, so asking for 1 has already returned above, while asking for 2 replaces
  // the 5 with 2. The value was checked to be at most 3 and fits the narrower type.
  entry.quarter_turns = static_cast<std::uint8_t>(*turns);
  return finish_collection_change(connection, notebook_id, std::move(entries), new_revision, "page-rotate");
}

Result<PageCommandOutcome> remove_page(StoreConnection& connection, std::string_view notebook_id,
                                       const PageCollectionEdit& edit, std::int64_t new_revision,
                                       std::vector<PageEntry> entries) {
  const auto found = find_acted_on_page(entries, edit);
  if (!found) return std::unexpected(selected_page_changed_error());
  // The id is taken out before the entry is erased, since it is still needed to compare with the
  // selection.
  const std::string page_id = std::move(entries[*found].page_id);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*found));

  auto view = store_read_page_review_state(connection, notebook_id);
  if (!view) return std::unexpected(std::move(view.error()));
  // The selection moves only when it pointed at the removed page; otherwise the view state is not
  // written at all.
  if (view->selected_page_id == page_id) {
    // The page that followed the removed one, or the new last page.
    if (entries.empty()) {
      view->selected_page_id.reset();
    } else {
      // Removing B from A, B, C leaves two entries, and min(1, 1) selects C. Removing C gives
      // min(2, 1), which selects B. The empty list is handled first because size() - 1 would wrap
      // round to a huge number.
      view->selected_page_id = page_entry_page_id(entries, std::min(*found, entries.size() - 1));
    }
    if (auto saved = store_save_page_review_state(connection, notebook_id, std::move(*view), new_revision); !saved) {
      return std::unexpected(std::move(saved.error()));
    }
  }
  return finish_collection_change(connection, notebook_id, std::move(entries), new_revision, "page-remove");
}

// ---------------------------------------------------------------------------
// Finishing an import.

// Where a retake's base version comes from: an import begun as a retake
// keeps its own target, which the payload may repeat but not change.
struct ImportTarget {
  // Left empty for an import that adds a page. When set, the import replaces the photograph of
  // this page.
  std::optional<std::string> retake_page_id;
  // Not owned: it points into the stored import data or into the edit, so both must outlive the
  // target. It may be null even for a retake, which then matches no shown version.
  const nlohmann::json* base_page_version_id = nullptr;
};

Result<ImportTarget> import_target(const nlohmann::json& data, const PageCollectionEdit& edit) {
  ImportTarget target;
  const nlohmann::json* sent_base = edit.base_page_version_id ? &**edit.base_page_version_id : nullptr;
  // The target stored with the import decides. The payload's own target is compared only when it
  // sends retakePageId; without that, a base version sent alone is not looked at.
  if (const std::string* stored = core::json_text_member(data, "retakePageId")) {
    const nlohmann::json* stored_base = core::json_member(data, "basePageVersionId");
    if (const std::optional<core::JsonBox>& sent = edit.retake_page_id) {
      const bool same_base =
          (sent_base == nullptr && stored_base == nullptr) ||
          (sent_base != nullptr && stored_base != nullptr && *edit.base_page_version_id == *stored_base);
      // Compared as JSON values, so a number does not equal the same digits as text. Having no
      // base on either side counts as agreement, but having one on only one side does not.
      if (*sent != *core::json_member(data, "retakePageId") || !same_base) {
        return std::unexpected(
            new_app_error("page_conflict", "This saved replacement belongs to another page version."));
      }
    }
    target.retake_page_id = *stored;
    target.base_page_version_id = stored_base;
  } else if (const std::string* sent = edit.retake_page_id ? core::json_as_text(**edit.retake_page_id) : nullptr) {
    // Reached only when the import stored no target and the payload's page id is text. Otherwise
    // the target stays empty and the import adds a page.
    target.retake_page_id = *sent;
    target.base_page_version_id = sent_base;
  }
  return target;
}

Result<void> save_derivatives(StoreConnection& connection, std::string_view notebook_id,
                              std::string_view version_id, const std::vector<PreparedDerivative>& derivatives) {
  for (const auto& derivative : derivatives) {
    const PreparedJpeg& image = derivative.image;
    // The asset comes first because the derivative row refers to it by id.
    auto asset = store_save_image_asset(connection, notebook_id, image.bytes, image.mime, image.width, image.height);
    if (!asset) return std::unexpected(std::move(asset.error()));
    // Each row ties a version, a rotation and a purpose to one prepared image under the current
    // image profile, so a rotated page can be shown from an image made in advance.
    if (auto inserted = store_execute_mapped(connection, "INSERT INTO page_derivatives VALUES(?1,?2,?3,?4,?5)",
                                             {version_id, derivative.quarter_turns, derivative.purpose,
                                              kPageImageProfile, asset->id});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
  }
  return {};
}

Result<PageCommandOutcome> finish_page_import(StoreConnection& connection, std::string_view notebook_id,
                                              const PageCollectionEdit& edit, std::int64_t new_revision,
                                              std::vector<PageEntry> entries, const PreparedPageImage* image) {
  auto import_id = require_text_member(edit.import_id, "importId");
  if (!import_id) return std::unexpected(std::move(import_id.error()));
  // Three outcomes are kept apart: a failed query, no such import, and a found row. The token
  // column may be null and is therefore read as an optional.
  auto row = store_query_row_if_any<std::string, std::optional<std::string>, std::string>(
      connection, kSelectImport, {*import_id, notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::unexpected(new_app_error("invalid_request", "The import is unavailable."));
  const auto& [data_text, stored_token, status] = **row;
  // A finished import has the status "complete", so sending the same finish again under a new
  // command is refused here and cannot add the page twice.
  if (status != "receiving") return std::unexpected(import_stopped_error());
  auto token = require_text_member(edit.publication_token, "publicationToken");
  if (!token) return std::unexpected(std::move(token.error()));
  // An import without a stored token matches no token at all, so it cannot be finished.
  if (!stored_token || *stored_token != *token) return std::unexpected(import_stopped_error());
  auto data = parse_stored_record<core::JsonBox>(data_text);
  if (!data) return std::unexpected(std::move(data.error()));

  auto target = import_target(*data, edit);
  if (!target) return std::unexpected(std::move(target.error()));
  // From here on this index decides between the two cases: set means replacing that entry, empty
  // means adding a new one.
  std::optional<std::size_t> retaken;
  if (target->retake_page_id) {
    const nlohmann::json* base = target->base_page_version_id;
    // The page must still be in the collection and still show the version the retake was started
    // from. If it was replaced or removed meanwhile, the import is refused and the present
    // photograph stays.
    retaken = find_shown_version(entries, &*target->retake_page_id,
                                 base != nullptr ? core::json_as_text(*base) : nullptr);
    if (!retaken) {
      return std::unexpected(
          new_app_error("page_conflict", "The page being retaken has changed. Its original is preserved."));
    }
  } else if (entries.size() >= kMaxActivePages) {
    // With 99 pages one more may be added, with 100 none. A retake is not counted, because it
    // replaces an entry and leaves the length as it is.
    return std::unexpected(new_app_error(
        "page_limit", "This notebook holds at most 100 active pages. Remove a page before adding another."));
  }

  // Checked only after the import and its target, so a command that could not succeed anyway
  // reports that reason first.
  if (image == nullptr) return std::unexpected(new_app_error("invalid_request", "Image preparation is required."));
  const PreparedOriginal& original = image->original;
  // The digest is worked out once and handed to the asset store, which
  // would otherwise hash the largest image of the import a second time.
  std::string digest = core::sha256_hex(std::span<const std::uint8_t>(original.bytes));
  // The import recorded the digest of the file it was to receive. Comparing it here keeps an image
  // prepared from other bytes from being stored under this import, and a missing digest is refused
  // as well.
  const std::string* declared = core::json_text_member(*data, "sha256");
  if (declared == nullptr || *declared != digest) {
    return std::unexpected(new_app_error("invalid_request", "The prepared original does not match the import."));
  }
  auto original_asset = store_save_image_asset(connection, notebook_id, original.bytes, original.mime,
                                               original.width, original.height, std::move(digest));
  if (!original_asset) return std::unexpected(std::move(original_asset.error()));

  // A retake keeps the page's id, so whatever refers to the page continues to do so; only its
  // version is new.
  const std::string page_id = retaken ? page_entry_page_id(entries, *retaken) : new_uuid_text();
  auto born = store_now_timestamp(connection);
  if (!born) return std::unexpected(std::move(born.error()));
  // A retaken page already has its row, and OR IGNORE then keeps the original row with its first
  // timestamp. An added page gets a new one.
  if (auto inserted = store_execute_mapped(connection, "INSERT OR IGNORE INTO source_pages VALUES(?1,?2,?3)",
                                           {page_id, notebook_id, *born});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }

  auto name = require_text_field(*data, "name");
  if (!name) return std::unexpected(std::move(name.error()));
  auto origin = require_text_field(*data, "origin");
  if (!origin) return std::unexpected(std::move(origin.error()));
  auto created = store_now_timestamp(connection);
  if (!created) return std::unexpected(std::move(created.error()));
  // The parent is read from the entry list while it still holds the old entry, so a retake links
  // back to the photograph it replaces. An added page starts without a parent.
  const PageVersion version{
      .id = new_uuid_text(),
      .page_id = page_id,
      .notebook_id = std::string(notebook_id),
      .parent_version_id = retaken ? std::optional(page_entry_version_id(entries, *retaken)) : std::nullopt,
      .original_asset_id = original_asset->id,
      .name = std::move(*name),
      .origin = std::move(*origin),
      .created_at = std::move(*created)};
  auto version_text = record_json_text(version);
  if (!version_text) return std::unexpected(std::move(version_text.error()));
  // The row repeats the ids beside the record text and adds the revision that the command is about
  // to produce.
  if (auto inserted = store_execute_mapped(connection, "INSERT INTO page_versions VALUES(?1,?2,?3,?4,?5)",
                                           {version.id, notebook_id, page_id, std::move(*version_text),
                                            new_revision});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  // Comes after the version row, since each derivative names the version it belongs to.
  if (auto saved = save_derivatives(connection, notebook_id, version.id, image->derivatives); !saved) {
    return std::unexpected(std::move(saved.error()));
  }

  // A retake takes the old entry's place and shows the new photograph
  // unturned; an added page goes last.
  PageEntry entry{.page_id = page_id, .page_version_id = version.id, .quarter_turns = 0};
  if (retaken) {
    entries[*retaken] = std::move(entry);
  } else {
    entries.push_back(std::move(entry));
  }

  // Leaving "receiving" is what closes the import for good; the row itself stays and points at the
  // stored original.
  if (auto completed = store_execute_mapped(connection,
                                            "UPDATE page_imports SET status='complete',asset_id=?1 WHERE id=?2",
                                            {original_asset->id, *import_id});
      !completed) {
    return std::unexpected(std::move(completed.error()));
  }
  // The original now exists as an image asset, so the pieces it was received in are no longer
  // needed.
  if (auto dropped = store_execute_mapped(connection, "DELETE FROM page_import_chunks WHERE import_id=?1",
                                          {*import_id});
      !dropped) {
    return std::unexpected(std::move(dropped.error()));
  }

  auto view = store_read_page_review_state(connection, notebook_id);
  if (!view) return std::unexpected(std::move(view.error()));
  // The new or retaken page becomes the selected one, and the view switches to pages in reading
  // mode, so the student sees the photograph just taken.
  view->selected_page_id = page_id;
  view->source_mode = "pages";
  view->interpretation_mode = "reading";
  if (auto saved = store_save_page_review_state(connection, notebook_id, std::move(*view), new_revision); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  // The collection is saved last, when the page, its version and its images already exist, so the
  // list does not refer to anything that is yet to be written.
  return finish_collection_change(connection, notebook_id, std::move(entries), new_revision,
                                  retaken ? "page-retake" : "page-add");
}

}  // namespace

Result<PageCommandOutcome> store_apply_page_command(StoreConnection& connection, std::string_view notebook_id,
                                                    const PageCommandPayload& payload, std::int64_t new_revision,
                                                    const PreparedPageImage* prepared_image) {
  // Read before the payload is looked at, so an unreadable collection stops every page command,
  // including those that do not use it.
  auto collection = store_read_page_collection(connection, notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  if (const auto* reading = std::get_if<SavePageReadingArguments>(&payload)) {
    return store_save_page_reading_edit(connection, notebook_id, *reading, new_revision);
  }
  if (const auto* adopted = std::get_if<AdoptPageExtractionArguments>(&payload)) {
    return store_adopt_page_extraction(connection, notebook_id, *adopted, new_revision);
  }
  if (const auto* view = std::get_if<SavePageReviewStateArguments>(&payload)) {
    return store_save_page_view(connection, notebook_id, *view, *collection, new_revision);
  }
  if (const auto* draft = std::get_if<PreparePageDraftArguments>(&payload)) {
    return store_prepare_page_draft(connection, notebook_id, *draft, *collection, new_revision);
  }
  // The entries are moved out only here: the view and draft branches above still need the whole
  // collection, and after this line it must not be used.
  std::vector<PageEntry> entries = std::move(collection->entries);
  if (const auto* finish = std::get_if<FinishPageImportEdit>(&payload)) {
    return finish_page_import(connection, notebook_id, finish->edit, new_revision, std::move(entries), prepared_image);
  }
  if (const auto* reorder = std::get_if<ReorderPagesEdit>(&payload)) {
    return reorder_pages(connection, notebook_id, reorder->edit, new_revision, entries);
  }
  if (const auto* rotate = std::get_if<RotatePageEdit>(&payload)) {
    return rotate_page(connection, notebook_id, rotate->edit, new_revision, std::move(entries));
  }
  // Removal is the one kind left. std::get throws for any other, so a new payload type needs its
  // own branch above this line.
  return remove_page(connection, notebook_id, std::get<RemovePageEdit>(payload).edit, new_revision, std::move(entries));
}

// ---------------------------------------------------------------------------
// Lookups over entries.

std::unordered_set<std::string> collect_page_id_set(const std::vector<std::string>& page_ids) {
  // Repeated ids collapse into one, so comparing the set's size with the list's size reveals
  // duplicates.
  return std::unordered_set<std::string>(page_ids.begin(), page_ids.end());
}

Result<std::vector<PageEntry>> find_collection_entry(const std::vector<PageEntry>& entries,
                                                     const std::vector<std::string>& page_ids) {
  std::vector<PageEntry> found;
  found.reserve(page_ids.size());
  // The result follows the order of the ids and would repeat an entry for a repeated id, so the
  // caller checks for duplicates first. The search is linear for each id, which the short page
  // list allows.
  for (const auto& page_id : page_ids) {
    const auto entry = std::ranges::find(entries, page_id, &PageEntry::page_id);
    if (entry == entries.end()) {
      return std::unexpected(new_app_error("invalid_request", "A page does not belong to this collection."));
    }
    found.push_back(*entry);
  }
  return found;
}

// True for an empty list, since no entry can hold the page.
bool page_id_absent_from_entries(const std::vector<PageEntry>& entries, std::string_view page_id) {
  return std::ranges::none_of(entries, [&](const PageEntry& entry) { return entry.page_id == page_id; });
}

// The index is not checked, so the caller must pass one below the size. The id is returned as a
// copy and stays valid when the entries are changed or moved afterwards.
std::string page_entry_page_id(const std::vector<PageEntry>& entries, std::size_t index) {
  return entries[index].page_id;
}

// The same rule for the index applies. For a retake, this must be called before the entry is
// overwritten, or it would return the new version instead of the replaced one.
std::string page_entry_version_id(const std::vector<PageEntry>& entries, std::size_t index) {
  return entries[index].page_version_id;
}

}  // namespace kelvra::app
