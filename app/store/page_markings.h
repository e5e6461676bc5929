#pragma once

// The page markings of a notebook: the checks the three marking commands
// ("write_page", "mark_page", "amend_page_marking") make before the marker
// runs, the save of the marking it produced, and the reads.
//
// Markings are versions like the other page records: a row of
// `page_markings` is never changed; every save appends one and moves the
// head of its page (`page_marking_heads`) to it. The page key of a marking
// is its `pageVersionId` when that is text, and the empty text otherwise,
// so the lines written on the screen of a notebook form one chain under the
// empty key.
//
// A marking command runs in three steps: its check under the store guard,
// the marker without the guard, and the save under the guard again. The
// save therefore checks the revision once more inside its own transaction.
// The checks open no transaction and write nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/notebook_json.h"
#include "app/json/page_marking_json.h"
#include "app/json/page_marking_request.h"
#include "app/json/received_command.h"
#include "app/store/sql.h"
#include "core/json/json_box.h"

namespace kelvra::app {

inline constexpr std::string_view kWritePageCommand = "write_page";
inline constexpr std::string_view kMarkPageCommand = "mark_page";
inline constexpr std::string_view kAmendPageMarkingCommand = "amend_page_marking";

inline constexpr std::string_view kPageRecordTooLarge = "Keep a page's lesson and practice records within 256 KiB.";

// The envelope of a marking command, read where the command arrived (it
// lives as long as `received`); a command whose arguments are no Mutation
// is refused with invalid_request and its own sentence ("The page writing
// request is malformed.", "The page marking request is malformed.", "The
// page amending request is malformed."; the marking sentence for any other
// name). A payload's `lesson` or `practice` whose JSON text passes
// kRecordMaxBytes is refused with invalid_request kPageRecordTooLarge.
Result<const Mutation*> read_page_marking_mutation(std::string_view command, const ReceivedMutation& received);

// The page a marking belongs to: its `pageVersionId` when text, else "".
std::string page_marking_key(const nlohmann::json& marking);

// The current marking id of a page, or none before its first marking.
Result<std::optional<std::string>> store_read_page_marking_head(StoreConnection& connection,
                                                                std::string_view notebook_id,
                                                                std::string_view page_key);

// Lines may be written on the screen only in a notebook that holds no
// photographed page: invalid_request "This notebook holds a photographed
// page." otherwise. Every check first refuses an unknown notebook (not_found
// "This notebook is unavailable.") and a stale expectedRevision
// (revision_conflict "The notebook changed before the page was marked.").
Result<void> store_check_write_page(StoreConnection& connection, const Mutation& mutation);

// What the marker of a photographed page is handed.
struct PageMarkingSource {
  std::string page_version_id;
  std::string extraction_id;
  // {"lines": the attempt's `lines` as stored, [] without; "width"; "height"}
  core::JsonBox reading;
  // {"assetId": the image the reading was made from; "width"; "height"}
  core::JsonBox image;
};

// The finished reading ("complete" or "empty") of the payload's
// `extractionId`, which must have read the payload's `pageVersionId`.
Result<PageMarkingSource> store_read_page_marking_source(StoreConnection& connection, const Mutation& mutation);

// The payload's `markingId` as stored, when it is the current marking of its
// page; stale_marking "This marking is not the latest of its page. Open the
// page again." otherwise.
Result<nlohmann::json> store_read_amendable_page_marking(StoreConnection& connection, const Mutation& mutation);

// Saves the marker's marking as the command `command` with its arguments as
// received, which its receipt digests:
// a new row with id, notebookId, parentId, number, createdAt and notation set
// by the store, the page's head moved to it, the revision raised and the
// receipt written, all or nothing. A command id applied before answers the
// marking it saved then and writes nothing. Answers the stored marking.
Result<nlohmann::json> store_save_page_marking(StoreConnection& connection, std::string_view command,
                                               const ReceivedMutation& received, const PageMarking& marking);

// Files `marking` as the next marking of its page inside the caller's
// transaction: its id, notebookId, parentId, number, createdAt and notation
// set, its row written, the page's head moved to it and the facts the list
// shows of it kept beside the head. Answers the stored
// text. The notebook's revision and the command receipt are the caller's.
Result<std::string> store_insert_page_marking(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view notation, std::string_view created_at,
                                              nlohmann::json marking);

// The marking, or JSON null when the page has none.
Result<nlohmann::json> store_read_page_marking(StoreConnection& connection, const ReadPageMarkingArguments& args);

// The elements of an optional array whose `lines` is a non-empty array, in
// order.
std::vector<const nlohmann::json*> select_entries_with_lines(const nlohmann::json* entries);

// How many summaries there are in all, from a part of the list of `listed`
// summaries read for `range`: known when the part reaches the end of the
// list (no limit, or fewer than the limit), none otherwise (and for an empty
// part past the start, which may lie beyond the end).
std::optional<std::uint64_t> listed_page_total(const PageMarkingListRange& range, std::uint64_t listed);

// One summary per notebook, newest first: its first active photographed page
// (or else its written page, left out when unmarked), that page's thumbnail
// and the headline facts of its current marking. The facts are read from
// the row each save keeps beside the page's head (`page_marking_summaries`),
// or from the marking itself when that row is missing or behind the head.
Result<nlohmann::json> store_list_page_markings(StoreConnection& connection, const PageMarkingListRange& range = {});

// Writes the facts row of every page's current marking, for a store made
// before the rows were kept. A marking that cannot be read gets none.
Result<void> store_fill_page_marking_summaries(StoreConnection& connection);

// Notes in a notebook's row where the rows the list reads of it lie (the
// rowids of its page collection head, the collection that head names, and
// its written page's marking head and kept facts; NULL for a row it lacks),
// so that the list reaches them without searching by their ids. A note only
// speeds the list up: a row noted wrongly, or never, is found by its keys.
// The saves that move those heads or write those rows call it inside their
// transaction.
Result<void> store_note_page_list_rows(StoreConnection& connection, std::string_view notebook_id);
// The same for every notebook, for a store made before the notes were kept.
Result<void> store_note_every_page_list_rows(StoreConnection& connection);

}  // namespace kelvra::app
