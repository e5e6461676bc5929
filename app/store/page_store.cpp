/*
 * Keeps a notebook's pages, readings, images and page view in SQLite. Collections, view states and
 * readings are not changed in place: a save inserts a new row and then points a head row at it, so
 * earlier versions stay readable and a head can be moved back. Removing pages takes two steps,
 * first the new collection and then store_settle_removed_pages, which judges drafts, mathematics
 * and queued attempts against the collection current at that moment. The functions run several
 * statements and start no transaction themselves, so a caller that needs all or nothing holds one
 * around them.
 */
#include "app/store/page_store.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/store/drafts.h"
#include "app/store/notebook_state.h"
#include "app/store/page_markings.h"
#include "app/store/record_readers.h"
#include "core/json/codec_value.h"
#include "core/text/sha256.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {

namespace {

// The one current record a head row names; a missing head is a storage
// failure, a record that does not read is invalid_data.
template <typename T>
Result<T> read_current_record(StoreConnection& connection, std::string_view sql, std::string_view notebook_id,
                              Result<T> (*parse)(std::string_view)) {
  auto text = store_query_value<std::string>(connection, sql, {notebook_id});
  if (!text) return std::unexpected(storage_error_to_app_error(std::move(text.error())));
  return parse(*text);
}

// Writes a record as the JSON text of its data column. Whatever the writer objects to becomes
// invalid_data. The save functions call this before their first write, so a record that cannot be
// written leaves the tables as they were.
template <typename T>
Result<std::string> record_text(const T& record) {
  auto text = core::write_json_text(record);
  if (!text) return std::unexpected(invalid_data_error());
  return std::move(*text);
}

// One passage on an active page is enough. An empty list gives false, which the next function
// relies on for origins without passages.
bool names_active_page(const std::vector<PagePassage>& passages, const std::vector<std::string>& active) {
  return std::ranges::any_of(passages, [&](const PagePassage& passage) {
    return std::ranges::find(active, passage.page_version_id) != active.end();
  });
}

// A pages origin none of whose passages lies on an active page version; an
// origin without passages counts as such.
bool pages_origin_without_active_page(const InputOrigin& origin, const std::vector<std::string>& active) {
  // Another kind of origin, such as typed input, gives false and is therefore left alone when
  // pages go. With passages on pages A and B, removing A alone also gives false, because B still
  // carries the origin.
  const auto* pages = std::get_if<input_origin::Pages>(&origin);
  return pages != nullptr && !names_active_page(pages->passages, active);
}

std::vector<std::string> active_page_versions(const PageCollection& collection) {
  std::vector<std::string> active;
  active.reserve(collection.entries.size());
  for (const auto& entry : collection.entries) active.push_back(entry.page_version_id);
  return active;
}

bool starts_with(std::u32string_view text, std::u32string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}
// The size test has to come first: for a text shorter than the suffix the subtraction would wrap
// around and substr would throw std::out_of_range.
bool ends_with(std::u32string_view text, std::u32string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The characters of a passage as mathematical input: white space at both
// ends goes, then one pair of outer maths delimiters; the inside is kept as
// written (it is not trimmed again).
std::string passage_text(std::u32string_view selected) {
  // The two indexes enclose the part that is kept, with the end exclusive. Text made only of white
  // space lets them meet, and the result is empty.
  std::size_t first = 0;
  std::size_t last = selected.size();
  while (first < last && core::is_unicode_white_space(selected[first])) ++first;
  while (last > first && core::is_unicode_white_space(selected[last - 1])) --last;
  std::u32string_view text = selected.substr(first, last - first);
  constexpr std::u32string_view kDelimiterPairs[][2] = {{U"$$", U"$$"}, {U"\\[", U"\\]"}, {U"\\(", U"\\)"}};
  // Records that a two-character pair has gone, so the single dollar test below does not take a
  // second pair: "$$$x$$$" becomes "$x$" and stays so.
  bool stripped = false;
  // Four characters are the least that hold an opening and a closing delimiter without sharing
  // any. "$$$" both starts and ends with "$$", yet cutting four characters from three would wrap
  // around.
  if (text.size() >= 4) {
    for (const auto& pair : kDelimiterPairs) {
      if (starts_with(text, pair[0]) && ends_with(text, pair[1])) {
        // "$$x+1$$" has 7 characters, so 3 are kept from position 2: "x+1". From "\[ x \]" the
        // result is " x ", with its inner spaces.
        text = text.substr(2, text.size() - 4);
        stripped = true;
        break;
      }
    }
  }
  // Two characters are the least here for the same reason: a lone "$" stays as it is, while "$$"
  // becomes empty.
  if (!stripped && text.size() >= 2 && text.front() == U'$' && text.back() == U'$') {
    text = text.substr(1, text.size() - 2);
  }
  return core::scalars_to_utf8(text);
}

// One answer for the different ways a passage can disagree with its reading: another page version,
// an empty or reversed range, or an end beyond the text.
AppError passage_mismatch_error() {
  return new_app_error("invalid_request", "The passage does not match its saved reading.");
}

}  // namespace

// ---------------------------------------------------------------------------
// Current records and their versions.

Result<PageCollection> store_read_page_collection(StoreConnection& connection, std::string_view notebook_id) {
  // The list names the two tables the query joins, and the key includes the notebook id. A query
  // changed to read another table needs this list changed with it.
  return store_read_kept<PageCollection>(
      connection, {"page_collections", "page_collection_heads"}, store_kept_key("page collection", notebook_id), [&] {
        return read_current_record<PageCollection>(
            connection,
            "SELECT p.data FROM page_collections p JOIN page_collection_heads h ON h.collection_id=p.id "
            "WHERE h.notebook_id=?1",
            notebook_id, parse_page_collection);
      });
}

Result<PageReviewState> store_read_page_review_state(StoreConnection& connection, std::string_view notebook_id) {
  // Built in the same way as the collection read, with its own key, so the two records of one
  // notebook are not confused.
  return store_read_kept<PageReviewState>(
      connection, {"page_review_state", "page_review_heads"}, store_kept_key("page review state", notebook_id), [&] {
        return read_current_record<PageReviewState>(
            connection,
            "SELECT p.data FROM page_review_state p JOIN page_review_heads h ON h.state_id=p.id "
            "WHERE h.notebook_id=?1",
            notebook_id, parse_page_review_state);
      });
}

// Tells two cases apart that callers treat differently: an outer error means the query failed, an
// empty optional means the page version has no reading yet. That is an ordinary state, unlike a
// missing collection head, which is an error.
Result<std::optional<std::string>> store_read_page_reading_head(StoreConnection& connection,
                                                                std::string_view page_version_id) {
  auto row = store_query_row_if_any<std::string>(
      connection, "SELECT reading_id FROM page_reading_heads WHERE page_version_id=?1", {page_version_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(std::move(std::get<0>(**row)));
}

// Returns true when a new version was stored and false when the entries were already the current
// ones. Both are successes, so callers test the Result for an error and not the flag inside it.
Result<bool> store_save_page_collection(StoreConnection& connection, std::string_view notebook_id,
                                        std::vector<PageEntry> entries, std::int64_t ordinal) {
  auto current = store_read_page_collection(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // The comparison includes the order of the entries, so moving a page counts as a change. Leaving
  // early here keeps repeated saves from adding identical versions to the history.
  if (entries == current->entries) return false;
  // The former current id becomes the parent, which links the versions backwards. It is moved out
  // of the record read above, so that record must not be used after this point.
  PageCollection collection{.id = new_uuid_text(),
                            .notebook_id = std::string(notebook_id),
                            .parent_id = std::move(current->id),
                            .entries = std::move(entries)};
  auto text = record_text(collection);
  if (!text) return std::unexpected(std::move(text.error()));
  // The row goes in before the head is moved, so the head does not name a collection that is not
  // there yet.
  if (auto inserted = store_execute_mapped(connection, "INSERT INTO page_collections VALUES(?1,?2,?3,?4)",
                              {collection.id, notebook_id, std::move(*text), ordinal});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  // A plain UPDATE is enough because the read at the top has already failed if the notebook had no
  // head row.
  if (auto moved = store_execute_mapped(connection, "UPDATE page_collection_heads SET collection_id=?1 WHERE notebook_id=?2",
                           {collection.id, notebook_id});
      !moved) {
    return std::unexpected(std::move(moved.error()));
  }
  // Runs once the head names the new collection, in the same order as in store_move_page_heads;
  // both ways of changing the current page list have to make this call.
  if (auto noted = store_note_page_list_rows(connection, notebook_id); !noted) return std::unexpected(std::move(noted.error()));
  return true;
}

// Stores the view as a new version and moves its head, or returns false when nothing but the id
// would differ. The id the caller put into the state is not used.
Result<bool> store_save_page_review_state(StoreConnection& connection, std::string_view notebook_id,
                                          PageReviewState state, std::int64_t ordinal) {
  auto current = store_read_page_review_state(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // The id is part of the comparison, so the current one is borrowed first. Without this a state
  // with equal content but another id would be stored again on every save.
  state.id = current->id;
  if (state == *current) return false;
  // The borrowed id belongs to the stored row; a changed state needs its own before it is
  // inserted.
  state.id = new_uuid_text();
  auto text = record_text(state);
  if (!text) return std::unexpected(std::move(text.error()));
  if (auto inserted = store_execute_mapped(connection, "INSERT INTO page_review_state VALUES(?1,?2,?3,?4)",
                              {state.id, notebook_id, std::move(*text), ordinal});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  if (auto moved = store_execute_mapped(connection, "UPDATE page_review_heads SET state_id=?1 WHERE notebook_id=?2",
                           {state.id, notebook_id});
      !moved) {
    return std::unexpected(std::move(moved.error()));
  }
  return true;
}

// Adds a reading for a page version and makes it the current one. The reading that was current
// becomes its parent, and a first reading has none. Equal text is not looked for, so saving the
// same words twice gives two readings.
Result<PageReading> store_save_page_reading(StoreConnection& connection, std::string_view notebook_id,
                                            std::string_view page_version_id, std::string text,
                                            std::optional<std::string> extraction_id, bool corrected,
                                            std::int64_t ordinal) {
  auto parent = store_read_page_reading_head(connection, page_version_id);
  if (!parent) return std::unexpected(std::move(parent.error()));
  PageReading reading{.id = new_uuid_text(),
                      .notebook_id = std::string(notebook_id),
                      .page_version_id = std::string(page_version_id),
                      .extraction_id = std::move(extraction_id),
                      .parent_id = std::move(*parent),
                      .text = std::move(text),
                      .corrected = corrected};
  auto data = record_text(reading);
  if (!data) return std::unexpected(std::move(data.error()));
  if (auto inserted = store_execute_mapped(connection, "INSERT INTO page_reading_versions VALUES(?1,?2,?3,?4,?5)",
                              {reading.id, notebook_id, page_version_id, std::move(*data), ordinal});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  // A page version has no head row before its first reading, so this inserts one then and moves it
  // on later saves. A plain UPDATE would match no row the first time and the new reading would
  // never become current.
  if (auto head = store_execute_mapped(connection,
                          "INSERT INTO page_reading_heads VALUES(?1,?2) ON CONFLICT(page_version_id) DO UPDATE SET "
                          "reading_id=excluded.reading_id",
                          {page_version_id, reading.id});
      !head) {
    return std::unexpected(std::move(head.error()));
  }
  return reading;
}

// Stores an image once per notebook and returns its record. A digest and byte match returns the
// existing record, with the mime type and size of the first save and not the ones passed now. The
// same photograph in two notebooks has two rows, because the lookup includes the notebook id.
Result<ImageAsset> store_save_image_asset(StoreConnection& connection, std::string_view notebook_id,
                                          std::span<const std::uint8_t> bytes, std::string_view mime,
                                          std::uint32_t width, std::uint32_t height,
                                          std::optional<std::string> sha256) {
  // A digest passed in is used without computing it again, so it has to be the SHA-256 of these
  // same bytes.
  std::string digest = sha256 ? std::move(*sha256) : core::sha256_hex(bytes);
  auto row = store_query_row_if_any<std::string, SqlBytes>(
      connection, "SELECT data,bytes FROM image_assets WHERE notebook_id=?1 AND sha256=?2", {notebook_id, digest});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (*row) {
    const auto& [data, stored] = **row;
    auto asset = parse_image_asset(data);
    if (!asset) return std::unexpected(std::move(asset.error()));
    // The digest only finds the candidate; the bytes themselves decide whether it is the same
    // image.
    if (std::ranges::equal(stored, bytes)) return std::move(*asset);
    // A copy made without photographs kept the record and dropped the
    // bytes; the same photograph arriving again puts them back.
    if (!asset->left_out || !stored.empty()) {
      return std::unexpected(new_app_error("invalid_request", "Image identity collision."));
    }
    asset->left_out = false;
    auto text = record_text(*asset);
    if (!text) return std::unexpected(std::move(text.error()));
    // Flag and bytes change in one statement, so the record cannot say the image is present while
    // the blob is still empty. The id stays, and page versions that name this image find it again.
    if (auto refilled = store_execute_mapped(connection, "UPDATE image_assets SET data=?1,bytes=?2 WHERE id=?3",
                                             {std::move(*text), SqlBytes(bytes.begin(), bytes.end()), asset->id});
        !refilled) {
      return std::unexpected(std::move(refilled.error()));
    }
    return std::move(*asset);
  }
  ImageAsset asset{.id = new_uuid_text(),
                   .notebook_id = std::string(notebook_id),
                   .sha256 = std::move(digest),
                   .mime = std::string(mime),
                   .byte_length = bytes.size(),
                   .width = width,
                   .height = height};
  auto text = record_text(asset);
  if (!text) return std::unexpected(std::move(text.error()));
  // The span only borrows the caller's memory, so the bytes are copied into a value of their own
  // for the statement. The digest sits in the asset by now, having been moved there after the
  // lookup used it.
  if (auto inserted = store_execute_mapped(connection, "INSERT INTO image_assets VALUES(?1,?2,?3,?4,?5)",
                                           {asset.id, notebook_id, asset.sha256, std::move(*text),
                                            SqlBytes(bytes.begin(), bytes.end())});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  return asset;
}

// Brings the rest of the notebook in line after pages have left the collection. It reads the
// current collection to decide, so it has to run after the new one is saved; run earlier, it would
// still count the removed pages as active. Current mathematics, the draft and queued attempts are
// each settled in turn, and where they still rest on an active page they stay untouched.
Result<void> store_settle_removed_pages(StoreConnection& connection, std::string_view notebook_id,
                                        std::int64_t ordinal) {
  auto collection = store_read_page_collection(connection, notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  const auto active = active_page_versions(*collection);

  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  if (notebook->current_math_revision_id) {
    auto origin = store_read_math_input_origin(connection, notebook->current_math_revision_id);
    if (!origin) return std::unexpected(std::move(origin.error()));
    // A revision without a recorded origin is kept, as nothing ties it to a page. Otherwise only
    // the notebook's pointer is cleared; the revision itself is not deleted.
    if (*origin && pages_origin_without_active_page(**origin, active)) {
      if (auto cleared = store_execute_mapped(connection, "UPDATE notebooks SET current_math_id=NULL WHERE id=?1", {notebook_id});
          !cleared) {
        return std::unexpected(std::move(cleared.error()));
      }
    }
  }

  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  // The draft is replaced by an empty one with a typed origin, so it no longer refers to passages
  // on pages that are gone.
  if (pages_origin_without_active_page(draft->origin, active)) {
    auto saved = store_save_draft_version(connection, notebook_id, "", InputOrigin{input_origin::Typed{}}, ordinal);
    if (!saved) return std::unexpected(std::move(saved.error()));
  }

  auto query = store_prepare(connection,
                             "SELECT id,page_version_id FROM page_extraction_attempts WHERE notebook_id=?1 AND "
                             "status='queued'");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  // The whole list is read before the loop starts, so the updates below do not change rows that a
  // running query is still stepping through.
  auto queued = store_query_all<std::string, std::string>(*query, {notebook_id});
  if (!queued) return std::unexpected(storage_error_to_app_error(std::move(queued.error())));
  for (const auto& [attempt_id, page_version_id] : *queued) {
    if (std::ranges::find(active, page_version_id) != active.end()) continue;
    // The status is kept twice, in its own column for queries and inside the JSON record. Both
    // change in one statement, since readers use one or the other. Only queued attempts were
    // selected, so finished ones keep their results.
    if (auto canceled = store_execute_mapped(connection,
                                "UPDATE page_extraction_attempts SET status='canceled',"
                                "data=json_set(data,'$.status','canceled') WHERE id=?1",
                                {attempt_id});
        !canceled) {
      return std::unexpected(std::move(canceled.error()));
    }
  }
  return {};
}

// Points the heads at versions that are already stored and creates none. An absent id leaves its
// head where it is, so either one can be moved alone. Drafts, mathematics and attempts are not
// settled here.
Result<void> store_move_page_heads(StoreConnection& connection, std::string_view notebook_id,
                                   const std::optional<std::string>& collection_id,
                                   const std::optional<std::string>& review_state_id) {
  if (collection_id) {
    // Read only to prove that the version exists in this notebook and can be parsed. Without it
    // the head could be pointed at another notebook's collection or at nothing.
    auto version = store_read_page_collection_version(connection, "page_collections", notebook_id, *collection_id);
    if (!version) return std::unexpected(std::move(version.error()));
    if (auto moved = store_execute_mapped(connection, "UPDATE page_collection_heads SET collection_id=?1 WHERE notebook_id=?2",
                             {*collection_id, notebook_id});
        !moved) {
      return std::unexpected(std::move(moved.error()));
    }
    if (auto noted = store_note_page_list_rows(connection, notebook_id); !noted) return noted;
  }
  if (review_state_id) {
    // The same proof for the view state, made before its head is touched. By now the collection
    // head may already have moved, so a refusal here leaves that change to the caller's
    // transaction.
    auto version = store_read_page_review_state(connection, "page_review_state", notebook_id, *review_state_id);
    if (!version) return std::unexpected(std::move(version.error()));
    if (auto moved = store_execute_mapped(connection, "UPDATE page_review_heads SET state_id=?1 WHERE notebook_id=?2",
                             {*review_state_id, notebook_id});
        !moved) {
      return std::unexpected(std::move(moved.error()));
    }
  }
  return {};
}

// Empties the notebook's page list, but keeps the stored versions, readings and images. The order
// matters: the collection goes first, because the last step compares everything with it.
Result<void> store_clear_notebook_pages(StoreConnection& connection, std::string_view notebook_id,
                                        std::int64_t ordinal) {
  // Only an error stops the work. A list that was already empty gives false, which is a success,
  // and the steps below still run.
  if (auto saved = store_save_page_collection(connection, notebook_id, {}, ordinal); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  auto view = store_read_page_review_state(connection, notebook_id);
  if (!view) return std::unexpected(std::move(view.error()));
  // Only the selection and the passages refer to pages that are gone; the other fields of the view
  // are carried over as they were.
  view->selected_page_id.reset();
  view->passages.clear();
  if (auto saved = store_save_page_review_state(connection, notebook_id, std::move(*view), ordinal); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  // The chunks of an interrupted import stay stored, so it can be resumed.
  if (auto interrupted = store_execute_mapped(connection,
                                 "UPDATE page_imports SET status='interrupted',publication_token=NULL WHERE "
                                 "notebook_id=?1 AND status NOT IN ('complete','discarded')",
                                 {notebook_id});
      !interrupted) {
    return std::unexpected(std::move(interrupted.error()));
  }
  // The collection is empty now, so any origin from pages loses its ground and every queued
  // attempt of the notebook is canceled.
  return store_settle_removed_pages(connection, notebook_id, ordinal);
}

// ---------------------------------------------------------------------------
// Passages.

Result<std::vector<std::string>> store_check_page_passages(StoreConnection& connection,
                                                           std::string_view notebook_id,
                                                           const std::vector<PagePassage>& passages,
                                                           bool require_active) {
  if (passages.size() > kMaxPagePassages) {
    return std::unexpected(new_app_error("invalid_request", "Select at most twenty passages."));
  }
  auto collection = store_read_page_collection(connection, notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  std::vector<std::string> texts;
  texts.reserve(passages.size());
  for (const auto& passage : passages) {
    auto reading = store_read_page_reading(connection, "page_reading_versions", notebook_id,
                                           passage.reading_version_id);
    if (!reading) return std::unexpected(std::move(reading.error()));
    // The start has to lie strictly before the end, so an empty selection such as 3 to 3 is
    // refused like a reversed one.
    if (reading->page_version_id != passage.page_version_id || passage.start >= passage.end) {
      return std::unexpected(passage_mismatch_error());
    }
    // Passage positions count Unicode characters, not bytes. In "é=1" the digit is 2 to 3,
    // although in UTF-8 it is the fourth byte; cutting the stored text by bytes would return the
    // wrong part.
    const std::u32string characters = core::utf8_to_scalars(reading->text);
    // Together with the earlier test this bounds the start as well. An end equal to the length is
    // allowed, since it is exclusive.
    if (passage.end > characters.size()) return std::unexpected(passage_mismatch_error());
    // Comes after the match with the reading, so a passage that is both wrong and on an old page
    // is reported as a mismatch. Without require_active, passages on removed pages are accepted.
    if (require_active && std::ranges::none_of(collection->entries, [&](const PageEntry& entry) {
          return entry.page_version_id == passage.page_version_id;
        })) {
      return std::unexpected(new_app_error(
          "stale_pages", "A selected passage belongs to an earlier page. Choose active pages before accepting."));
    }
    const auto start = static_cast<std::size_t>(passage.start);
    // For the reading "a $x+1$ b" and the passage 2 to 7, five characters are taken from position
    // 2, "$x+1$", and the text returned is "x+1".
    texts.push_back(passage_text(std::u32string_view(characters).substr(start, passage.end - start)));
  }
  return texts;
}

// Accepts an origin that does not come from pages without any query. For one that does, the named
// collection, each passage and the presence of at least one passage are checked in that order.
Result<void> store_check_pages_origin(StoreConnection& connection, std::string_view notebook_id,
                                      const InputOrigin& origin) {
  const auto* pages = std::get_if<input_origin::Pages>(&origin);
  if (pages == nullptr) return {};
  // The named collection may be an earlier version; it only has to exist in this notebook. The
  // passages are held to the current collection instead, by the next call.
  auto collection =
      store_read_page_collection_version(connection, "page_collections", notebook_id, pages->collection_revision_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  if (auto checked = store_check_page_passages(connection, notebook_id, pages->passages, true); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // Needed as a separate test because the passage check passes an empty list.
  if (pages->passages.empty()) {
    return std::unexpected(new_app_error("invalid_request", "Page-derived mathematics requires a selected passage."));
  }
  return {};
}

// ---------------------------------------------------------------------------
// Reads for the front end and the export.

// A restored copy may carry any 8-bit rotation; a page shows as the
// remainder of its turns, which is also the derivative read.
Result<ImageAsset> store_read_page_derivative(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view page_version_id, std::uint8_t quarter_turns,
                                              std::string_view purpose) {
  // Five quarter turns read the derivative stored for one. The cast is there because the remainder
  // is an int while the parameter is bound as an 8-bit value. A derivative that is missing is a
  // storage failure, not an empty answer.
  auto asset_id = store_query_value<std::string>(
      connection,
      "SELECT asset_id FROM page_derivatives WHERE page_version_id=?1 AND quarter_turns=?2 AND purpose=?3 AND "
      "profile=?4",
      {page_version_id, static_cast<std::uint8_t>(quarter_turns % 4), purpose, kPageImageProfile});
  if (!asset_id) return std::unexpected(storage_error_to_app_error(std::move(asset_id.error())));
  // The derivative row carries no notebook id, so this lookup is what refuses an image that
  // belongs to another notebook.
  return store_read_image_asset(connection, "image_assets", notebook_id, *asset_id);
}

// Finds a finished attempt on the same prepared image with the same adapter profile, so its stored
// record can be used again. An attempt with the status empty counts as finished too. If several
// match, the highest ordinal wins, and the later row among equal ordinals; none at all gives an
// empty optional.
Result<std::optional<nlohmann::json>> store_find_reusable_extraction(StoreConnection& connection,
                                                                    std::string_view notebook_id,
                                                                    std::string_view prepared_hash,
                                                                    std::string_view adapter_profile) {
  auto row = store_query_row_if_any<std::string>(
      connection,
      "SELECT data FROM page_extraction_attempts WHERE notebook_id=?1 AND status IN ('complete','empty') AND "
      "json_extract(data,'$.preparedHash')=?2 AND json_extract(data,'$.adapterProfile')=?3 "
      "ORDER BY ordinal DESC,rowid DESC LIMIT 1",
      {notebook_id, prepared_hash, adapter_profile});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<nlohmann::json>();
  auto data = parse_stored_json(std::get<0>(**row));
  if (!data) return std::unexpected(std::move(data.error()));
  return std::optional<nlohmann::json>(std::move(*data));
}

namespace {

// The prepared hashes of the notebook's finished readings that can be
// reused, gathered once for the whole page state: asked per page, the same
// scan of every attempt would run once for each of up to 100 pages.
Result<std::unordered_set<std::string>> reusable_prepared_hashes(StoreConnection& connection,
                                                                 std::string_view notebook_id) {
  // The statuses and the hash are the ones store_find_reusable_extraction searches by, and the two
  // have to stay alike, or a page would be shown as reusable while that search finds nothing. The
  // typeof test drops records whose hash is missing or not text, which could not be read as
  // strings.
  auto query = store_prepare(connection,
                             "SELECT DISTINCT json_extract(data,'$.preparedHash') FROM page_extraction_attempts WHERE "
                             "notebook_id=?1 AND status IN ('complete','empty') AND "
                             "json_extract(data,'$.adapterProfile')=?2 AND "
                             "typeof(json_extract(data,'$.preparedHash'))='text'");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto hashes = store_query_column<std::string>(*query, {notebook_id, kPageReadingAdapterProfile});
  if (!hashes) return std::unexpected(storage_error_to_app_error(std::move(hashes.error())));
  return std::unordered_set<std::string>(std::make_move_iterator(hashes->begin()),
                                         std::make_move_iterator(hashes->end()));
}

// Builds what the front end shows for one active page. The version is read first, under the
// notebook id, and the attempt and reading lookups that use only the page version id rest on that
// check. Any part that fails to read fails the entry, while a missing attempt or reading is shown
// as null.
Result<nlohmann::json> page_state_entry(StoreConnection& connection, std::string_view notebook_id,
                                        const PageEntry& entry, const std::unordered_set<std::string>& reusable) {
  auto version = store_read_page_version(connection, "page_versions", notebook_id, entry.page_version_id);
  if (!version) return std::unexpected(std::move(version.error()));
  auto original = store_read_image_asset(connection, "image_assets", notebook_id, version->original_asset_id);
  if (!original) return std::unexpected(std::move(original.error()));
  // The latest attempt in any status, so a queued or canceled one is shown even when an older
  // attempt was complete.
  auto attempt = store_query_row_if_any<std::string, std::string>(
      connection,
      "SELECT id,status FROM page_extraction_attempts WHERE page_version_id=?1 ORDER BY ordinal DESC,rowid DESC "
      "LIMIT 1",
      {entry.page_version_id});
  if (!attempt) return std::unexpected(storage_error_to_app_error(std::move(attempt.error())));
  auto preview = store_read_page_derivative(connection, notebook_id, entry.page_version_id, entry.quarter_turns,
                                            "preview");
  if (!preview) return std::unexpected(std::move(preview.error()));
  auto thumbnail = store_read_page_derivative(connection, notebook_id, entry.page_version_id, entry.quarter_turns,
                                              "thumbnail");
  if (!thumbnail) return std::unexpected(std::move(thumbnail.error()));
  auto reading_id = store_read_page_reading_head(connection, entry.page_version_id);
  if (!reading_id) return std::unexpected(std::move(reading_id.error()));

  nlohmann::json out = nlohmann::json::object();
  if (*attempt) {
    auto& [id, status] = **attempt;
    out["extraction"] = {{"id", std::move(id)}, {"status", std::move(status)}};
  } else {
    out["extraction"] = nullptr;
  }
  // From here on fields are moved out of the version, so each may be used only once and nothing
  // after this may read them from it.
  out["name"] = std::move(version->name);
  out["origin"] = std::move(version->origin);
  out["original"] = core::write_json_value(*original);
  out["pageId"] = entry.page_id;
  out["pageVersionId"] = std::move(version->id);
  out["preview"] = core::write_json_value(*preview);
  // The same remainder that chose the preview and thumbnail above, so the number shown agrees with
  // the images: 5 is reported as 1.
  out["quarterTurns"] = entry.quarter_turns % 4;
  out["readingId"] = *reading_id ? nlohmann::json(std::move(**reading_id)) : nlohmann::json(nullptr);
  // The prepared hash is compared with the preview at the page's present turn. If turning the page
  // selects a preview with another digest, a reading made before the turn no longer spares the
  // request.
  out["requiresRequest"] = !reusable.contains(preview->sha256);
  out["thumbnail"] = core::write_json_value(*thumbnail);
  return out;
}

}  // namespace

// Gathers the whole page view in one answer: the active pages in collection order, the size of the
// stored images and the view state. One page that cannot be built refuses the answer, so the front
// end does not see a list with gaps.
Result<nlohmann::json> store_read_pages_state(StoreConnection& connection, std::string_view notebook_id) {
  auto collection = store_read_page_collection(connection, notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  auto reusable = reusable_prepared_hashes(connection, notebook_id);
  if (!reusable) return std::unexpected(std::move(reusable.error()));
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& entry : collection->entries) {
    auto built = page_state_entry(connection, notebook_id, entry, *reusable);
    if (!built) return std::unexpected(std::move(built.error()));
    entries.push_back(std::move(*built));
  }
  // Counts every image row of the notebook, including previews and images of earlier versions, not
  // just the pages listed above. SUM over no rows is NULL, so COALESCE turns a notebook without
  // images into 0. A photograph that was left out has an empty blob and adds nothing.
  auto retained = store_query_value<std::int64_t>(
      connection, "SELECT COALESCE(SUM(length(bytes)),0) FROM image_assets WHERE notebook_id=?1", {notebook_id});
  if (!retained) return std::unexpected(storage_error_to_app_error(std::move(retained.error())));
  auto review = store_read_page_review_state(connection, notebook_id);
  if (!review) return std::unexpected(std::move(review.error()));
  return nlohmann::json{{"collectionId", std::move(collection->id)},
                        {"entries", std::move(entries)},
                        {"retainedBytes", *retained},
                        {"review", core::write_json_value(*review)}};
}

// Adds the page records to an export state that the caller owns, one key for each kind. Keys are
// written as the reads succeed, so after an error the state may be partly filled and should not be
// used.
Result<void> store_collect_page_records(StoreConnection& connection, std::string_view notebook_id,
                                        nlohmann::json& state) {
  constexpr std::pair<std::string_view, std::string_view> kRecordTables[] = {
      {"pageVersions", "page_versions"},
      {"pageCollections", "page_collections"},
      {"pageReadings", "page_reading_versions"},
      {"pageReviewStates", "page_review_state"},
      {"pageExtractionJobs", "page_extraction_jobs"},
      {"pageExtractionAttempts", "page_extraction_attempts"},
  };
  for (const auto& [key, table] : kRecordTables) {
    auto records = store_read_table_records(connection, table, notebook_id);
    if (!records) return std::unexpected(std::move(records.error()));
    state[std::string(key)] = nlohmann::json(std::move(*records));
  }
  // Derivatives and reading heads have no notebook column, so they reach the notebook through
  // their page version. For images only the record is selected; the bytes are not part of this
  // state.
  constexpr JsonRowsKey kRowQueries[] = {
      {"imageAssets", "SELECT data FROM image_assets WHERE notebook_id=?1 ORDER BY id"},
      {"sourcePages",
       "SELECT json_object('id',id,'notebookId',notebook_id,'createdAt',created_at) FROM source_pages WHERE "
       "notebook_id=?1 ORDER BY rowid"},
      {"pageDerivatives",
       "SELECT json_object('pageVersionId',d.page_version_id,'quarterTurns',d.quarter_turns,'purpose',d.purpose,"
       "'profile',d.profile,'assetId',d.asset_id) FROM page_derivatives d JOIN page_versions v ON "
       "v.id=d.page_version_id WHERE v.notebook_id=?1 ORDER BY d.rowid"},
      {"pageReadingHeads",
       "SELECT json_object('pageVersionId',h.page_version_id,'readingId',h.reading_id) FROM page_reading_heads h "
       "JOIN page_versions v ON v.id=h.page_version_id WHERE v.notebook_id=?1"},
  };
  if (auto added = store_add_json_rows(connection, notebook_id, kRowQueries, state); !added) return added;
  // The tables above hold all versions, so the ids of the current collection and view state are
  // added to tell which of them the heads name.
  auto collection = store_read_page_collection(connection, notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  state["pageCollectionId"] = std::move(collection->id);
  auto review = store_read_page_review_state(connection, notebook_id);
  if (!review) return std::unexpected(std::move(review.error()));
  state["pageReviewStateId"] = std::move(review->id);
  state["exportKind"] = "manifest";
  return {};
}

}  // namespace kelvra::app
