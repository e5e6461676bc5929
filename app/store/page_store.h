#pragma once

// The page records of a notebook as the notebook store reads and moves them.
// The collection, the review state and each page version's reading are chains
// of versions: a change appends a version row and points the head row at it,
// and every read of a current record goes through its head. The operations
// run on the caller's connection, inside the caller's transaction when they
// write; none of them begins, commits or rolls back, so on a failure the
// caller rolls its whole transaction back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/json/page_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// One selection never holds more passages than this: every passage is read
// and cut from its reading before the selection is used.
inline constexpr std::size_t kMaxPagePassages = 20;
// The profile of the prepared page images the store keeps per rotation.
inline constexpr std::string_view kPageImageProfile = "page-image-v1";
// The page-reading service profile whose finished readings can be reused.
inline constexpr std::string_view kPageReadingAdapterProfile = "mathpix-page-v1";

// ---------------------------------------------------------------------------
// Current records and their versions.

// The notebook's current page collection and review state; a missing head
// is a storage failure, a record that does not read is invalid_data.
Result<PageCollection> store_read_page_collection(StoreConnection& connection, std::string_view notebook_id);
Result<PageReviewState> store_read_page_review_state(StoreConnection& connection, std::string_view notebook_id);
// The current reading of a page version, or none before its first reading.
// Page version ids are unique in the whole store, so no notebook is needed.
Result<std::optional<std::string>> store_read_page_reading_head(StoreConnection& connection,
                                                                std::string_view page_version_id);

// Appends a collection version with these entries unless the current one
// already shows the same pages in the same order and rotation; answers
// whether it wrote.
Result<bool> store_save_page_collection(StoreConnection& connection, std::string_view notebook_id,
                                        std::vector<PageEntry> entries, std::int64_t ordinal);
// Appends a review state unless it equals the current one in everything but
// its id; answers whether it wrote. The given id is never used.
Result<bool> store_save_page_review_state(StoreConnection& connection, std::string_view notebook_id,
                                          PageReviewState state, std::int64_t ordinal);
// Always appends a reading version and makes it the page version's current
// reading; whether the text changed is the caller's decision.
Result<PageReading> store_save_page_reading(StoreConnection& connection, std::string_view notebook_id,
                                            std::string_view page_version_id, std::string text,
                                            std::optional<std::string> extraction_id, bool corrected,
                                            std::int64_t ordinal);

// Stores one image of the notebook unchanged and without checks, once per
// digest: the same bytes stored again answer the stored asset, with its own
// id, MIME type and sizes. A row of that digest whose bytes were left out of
// a copy gets them back; other bytes under the same digest are refused with
// invalid_request "Image identity collision.". `sha256` is the bytes'
// digest when the caller has already computed it.
Result<ImageAsset> store_save_image_asset(StoreConnection& connection, std::string_view notebook_id,
                                          std::span<const std::uint8_t> bytes, std::string_view mime,
                                          std::uint32_t width, std::uint32_t height,
                                          std::optional<std::string> sha256 = std::nullopt);

// Releases what hangs on pages that left the collection: current
// mathematics taken only from removed pages stops being current, a draft
// taken only from removed pages is replaced by an empty typed draft, and
// queued readings of removed pages are canceled.
Result<void> store_settle_removed_pages(StoreConnection& connection, std::string_view notebook_id,
                                        std::int64_t ordinal);

// Points the heads at earlier or later versions of the notebook (undo and
// redo); an absent id leaves its head. An id that names no version of this
// notebook is not_found "This record does not belong to the notebook.".
Result<void> store_move_page_heads(StoreConnection& connection, std::string_view notebook_id,
                                   const std::optional<std::string>& collection_id,
                                   const std::optional<std::string>& review_state_id);

// Leaves the notebook with no active pages and a review view without
// selection or passages, interrupts its unfinished imports and settles what
// hung on the removed pages.
Result<void> store_clear_notebook_pages(StoreConnection& connection, std::string_view notebook_id,
                                        std::int64_t ordinal);

// ---------------------------------------------------------------------------
// Passages.

// Checks each passage against the reading it names (and, with
// `require_active`, that its page version is shown in the current
// collection) and answers each passage's text with white space and one pair
// of outer maths delimiters removed, in the order of the passages.
Result<std::vector<std::string>> store_check_page_passages(StoreConnection& connection,
                                                           std::string_view notebook_id,
                                                           const std::vector<PagePassage>& passages,
                                                           bool require_active);
// Mathematics taken from pages must name a collection version of this
// notebook and at least one passage that passes the active check; every
// other origin passes unread.
Result<void> store_check_pages_origin(StoreConnection& connection, std::string_view notebook_id,
                                      const InputOrigin& origin);

// ---------------------------------------------------------------------------
// Reads for the front end and the export.

// A prepared image of a page version at one rotation ("preview" or
// "thumbnail"); a missing derivative row is a storage failure.
Result<ImageAsset> store_read_page_derivative(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view page_version_id, std::uint8_t quarter_turns,
                                              std::string_view purpose);
// The newest finished ("complete" or "empty") extraction of these prepared
// bytes in this notebook, as its stored data, or none.
Result<std::optional<nlohmann::json>> store_find_reusable_extraction(StoreConnection& connection,
                                                                    std::string_view notebook_id,
                                                                    std::string_view prepared_hash,
                                                                    std::string_view adapter_profile);
// Everything the front end shows of the notebook's pages:
// {collectionId, entries, retainedBytes, review}. No partial state is
// answered: a record the state needs and the store lacks fails the call.
Result<nlohmann::json> store_read_pages_state(StoreConnection& connection, std::string_view notebook_id);
// Adds every page record of the notebook to an export object under its
// fixed keys (image bytes are not included). On a failure some keys may
// already be set; the caller drops the object.
Result<void> store_collect_page_records(StoreConnection& connection, std::string_view notebook_id,
                                        nlohmann::json& state);

}  // namespace kelvra::app
