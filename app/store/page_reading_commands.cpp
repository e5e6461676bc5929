/*
 * Carries out four notebook commands: saving a corrected page reading, adopting an extraction as
 * the reading, saving the page view, and turning selected passages into a draft. They share one
 * pattern: the caller names the state it last saw, that base is compared with what is stored now,
 * and a mismatch ends in a conflict error before anything is saved. Both reading commands pass
 * through check_reading_base and then write_reading, which holds the limit, the duplicate check
 * and the save. Failures return early as errors, and the outcome's changed flag tells whether the
 * command altered stored state.
 */
#include "app/store/page_reading_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/document/draft_text.h"
#include "app/json/command_arguments.h"
#include "app/store/drafts.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/undo_redo.h"
#include "core/json/json_box.h"
#include "core/json/member_lookups.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// ---------------------------------------------------------------------------
// Readings.

// The page version a reading is written for and its current reading, once
// the student's base has been checked against it.
struct ReadingTarget {
  std::string page_version_id;
  // Empty when the page version has no reading yet; write_reading then has nothing to compare with
  // and goes straight to saving.
  std::optional<std::string> current_reading_id;
};

// Any version of the notebook's pages takes a reading, shown or not. The
// base must name the current reading exactly, and no base means the version
// has none yet: a reading saved meanwhile from elsewhere is never written
// over unseen.
Result<ReadingTarget> check_reading_base(StoreConnection& connection, std::string_view notebook_id,
                                         const ArgumentValue<std::string>& page_version_id,
                                         const std::optional<std::string>& base_reading_id) {
  // An argument carries its own error, which surfaces only where the argument is first needed. The
  // order of these checks therefore decides which error the caller sees when several things are
  // wrong.
  if (!page_version_id) return std::unexpected(page_version_id.error());
  // Looking the version up under this notebook comes before reading its head, because the head
  // lookup takes only the version id and knows nothing of the notebook.
  auto version = store_read_page_version(connection, "page_versions", notebook_id, *page_version_id);
  if (!version) return std::unexpected(std::move(version.error()));
  auto current = store_read_page_reading_head(connection, *page_version_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // Both sides are optional, so two empty values match, while an empty one against any id is a
  // conflict. With reading r2 stored, a base of r1 and a missing base are both refused; only r2
  // passes.
  if (*current != base_reading_id) {
    return std::unexpected(
        new_app_error("reading_conflict", "A newer reading is saved. Keep your correction and review that version."));
  }
  return ReadingTarget{*page_version_id, std::move(*current)};
}

// What is about to be stored, before it has an id. The extraction id records where the text came
// from and the corrected flag whether a student edited it, so a corrected reading can carry both.
struct NewReading {
  std::string text;
  std::optional<std::string> extraction_id;
  bool corrected = false;
};

// The same text as the current reading writes nothing, whoever wrote either:
// a correction that only repeats the extraction is no new version.
Result<PageCommandOutcome> write_reading(StoreConnection& connection, std::string_view notebook_id,
                                         const ReadingTarget& target, NewReading reading, std::int64_t new_revision) {
  // The limit counts Unicode scalars, not bytes, so an accented letter held in two bytes of UTF-8
  // counts once. It runs before the comparison below, so an overlong text is refused without a
  // read.
  if (core::count_scalars(reading.text) > kMaxPageTextCharacters) {
    return std::unexpected(new_app_error("reading_limit", "Keep this page reading within 128,000 characters."));
  }
  if (target.current_reading_id) {
    auto current =
        store_read_page_reading(connection, "page_reading_versions", notebook_id, *target.current_reading_id);
    if (!current) return std::unexpected(std::move(current.error()));
    // Only the text is compared. When it matches, the stored reading keeps its extraction id and
    // corrected flag, even if the new ones differ, and the redo branch stays as it was.
    if (current->text == reading.text) return PageCommandOutcome{};
  }
  // The text and extraction id are moved out here, so reading must not be used after this call.
  if (auto saved = store_save_page_reading(connection, notebook_id, target.page_version_id, std::move(reading.text),
                                           std::move(reading.extraction_id), reading.corrected, new_revision);
      !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  // Reached only once a new reading is saved, since a new edit ends whatever could still be
  // redone.
  if (auto emptied = store_end_redo_branch(connection, notebook_id); !emptied)
    return std::unexpected(std::move(emptied.error()));
  return PageCommandOutcome{.changed = true, .action_kind = std::nullopt};
}

// The attempt must belong to the very page version being read, or text from another version could
// be adopted for it. A member that comes back null makes the attempt unfinished instead of being
// dereferenced.
bool is_finished_attempt(const nlohmann::json& attempt, std::string_view page_version_id) {
  const std::string* version = core::json_text_member(attempt, "pageVersionId");
  const std::string* status = core::json_text_member(attempt, "status");
  return version != nullptr && *version == page_version_id && status != nullptr &&
         (*status == "complete" || *status == "empty");
}

// ---------------------------------------------------------------------------
// The page view.

bool is_page_view(const PageReviewState& state) {
  // Both modes must hold a listed value, and any pairing of them is accepted: "writing" with
  // "reading" passes, while "pages" with any other interpretation mode fails.
  return (state.source_mode == "pages" || state.source_mode == "writing") &&
         (state.interpretation_mode == "mathematics" || state.interpretation_mode == "reading");
}

}  // namespace

Result<PageCommandOutcome> store_save_page_reading_edit(StoreConnection& connection, std::string_view notebook_id,
                                                        const SavePageReadingArguments& arguments,
                                                        std::int64_t new_revision) {
  // The base is checked before the text argument, so a stale correction is reported as a conflict
  // even when its text is also unusable.
  auto target = check_reading_base(connection, notebook_id, arguments.page_version_id, arguments.base_reading_id);
  if (!target) return std::unexpected(std::move(target.error()));
  // A correction still came from the extraction the corrected text came
  // from, so a later extraction of the same page can tell it was read before.
  NewReading reading{.text = {}, .extraction_id = std::nullopt, .corrected = true};
  if (target->current_reading_id) {
    auto base = store_read_page_reading(connection, "page_reading_versions", notebook_id, *target->current_reading_id);
    if (!base) return std::unexpected(std::move(base.error()));
    // Copied forward on each correction: if r1 came from extraction e1, correcting it to r2 and
    // then r3 leaves both pointing at e1. It stays empty when the page had no reading or the
    // current one names no extraction.
    reading.extraction_id = std::move(base->extraction_id);
  }
  if (!arguments.text) return std::unexpected(arguments.text.error());
  reading.text = *arguments.text;
  return write_reading(connection, notebook_id, *target, std::move(reading), new_revision);
}

Result<PageCommandOutcome> store_adopt_page_extraction(StoreConnection& connection, std::string_view notebook_id,
                                                       const AdoptPageExtractionArguments& arguments,
                                                       std::int64_t new_revision) {
  auto target = check_reading_base(connection, notebook_id, arguments.page_version_id, arguments.base_reading_id);
  if (!target) return std::unexpected(std::move(target.error()));
  if (!arguments.extraction_id) return std::unexpected(arguments.extraction_id.error());
  auto attempt = store_read_typed_record<core::JsonBox>(connection, "page_extraction_attempts", notebook_id,
                                                        *arguments.extraction_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  // A blank page read as "empty" is a finished reading too: adopting it
  // says the page holds no text.
  if (!is_finished_attempt(*attempt, target->page_version_id)) {
    return std::unexpected(new_app_error("invalid_request", "Choose a completed reading for this page."));
  }
  auto text = require_text_field(*attempt, "text");
  if (!text) return std::unexpected(std::move(text.error()));
  // Adopting an extraction over a correction with different text stores a new reading with the
  // corrected flag off; with the same text, the correction stays current.
  return write_reading(
      connection, notebook_id, *target,
      NewReading{.text = std::move(*text), .extraction_id = *arguments.extraction_id, .corrected = false},
      new_revision);
}

Result<PageCommandOutcome> store_save_page_view(StoreConnection& connection, std::string_view notebook_id,
                                                const SavePageReviewStateArguments& arguments,
                                                const PageCollection& collection, std::int64_t new_revision) {
  auto current = store_read_page_review_state(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // The view has its own base id, separate from the readings, so a new reading does not by itself
  // make this check fail.
  if (arguments.base_state_id != current->id) {
    return std::unexpected(new_app_error("page_view_conflict", "The page selection has changed."));
  }
  if (!arguments.state) return std::unexpected(arguments.state.error());
  const PageReviewState& state = *arguments.state;
  if (!is_page_view(state)) return std::unexpected(new_app_error("invalid_request", "Choose a page view."));
  // No selected page is a valid view and skips this test. A selected one must be among the entries
  // of the collection passed in.
  if (state.selected_page_id && page_id_absent_from_entries(collection.entries, *state.selected_page_id)) {
    return std::unexpected(new_app_error("invalid_request", "Select an active page."));
  }
  // The view may keep passages of earlier page versions: the student sees
  // them marked until they are chosen again, and only using them is refused.
  if (auto checked = store_check_page_passages(connection, notebook_id, state.passages, false); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  auto saved = store_save_page_review_state(connection, notebook_id, state, new_revision);
  if (!saved) return std::unexpected(std::move(saved.error()));
  // The save itself reports whether anything changed. Unlike the other commands here, this one
  // leaves the redo branch alone.
  return PageCommandOutcome{.changed = *saved, .action_kind = std::nullopt};
}

Result<PageCommandOutcome> store_prepare_page_draft(StoreConnection& connection, std::string_view notebook_id,
                                                    const PreparePageDraftArguments& arguments,
                                                    const PageCollection& collection, std::int64_t new_revision) {
  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  // Two bases are checked, the draft and then the page collection, because either may have moved
  // on since the passages were chosen.
  if (arguments.base_draft_id != draft->id) {
    return std::unexpected(new_app_error(
        "draft_conflict", "Newer mathematical writing is saved. Keep it or review the selected passages again."));
  }
  if (arguments.collection_revision_id != collection.id) {
    return std::unexpected(new_app_error("page_conflict", "The page collection changed. Review the selection again."));
  }
  if (!arguments.passages) return std::unexpected(arguments.passages.error());
  const std::vector<PagePassage>& passages = *arguments.passages;
  if (passages.empty())
    return std::unexpected(new_app_error("invalid_request", "Select mathematics from a page reading."));
  // The last argument is true here and false when a view is saved: passages of earlier page
  // versions may stay in a view but cannot go into a draft. The call also returns the passage
  // texts that are joined below.
  auto texts = store_check_page_passages(connection, notebook_id, passages, true);
  if (!texts) return std::unexpected(std::move(texts.error()));

  std::string joined;
  for (std::size_t i = 0; i < texts->size(); ++i) {
    // A newline goes between passages, never before the first or after the last: "a" and "b"
    // become "a\nb".
    if (i > 0) joined += '\n';
    joined += (*texts)[i];
  }
  // The separators count towards the limit. Under the 1024 characters the message states, two
  // passages of 512 make 512 + 1 + 512 = 1025 and are refused.
  if (core::count_scalars(joined) > kExpressionDraftMaxChars) {
    return std::unexpected(
        new_app_error("mathematical_input_limit",
                      "Select a mathematical block of at most 1024 characters. The full page readings remain saved."));
  }
  // The origin ties the draft to the exact collection revision and passages it was built from.
  const InputOrigin origin{
      input_origin::Pages{.collection_revision_id = collection.id, .passages = passages, .corrected = false}};
  auto saved = store_save_draft_version(connection, notebook_id, joined, origin, new_revision);
  if (!saved) return std::unexpected(std::move(saved.error()));
  // Preparing the same passages again writes no version, yet it is still a
  // new edit: whatever was undone before it stays undone.
  if (auto emptied = store_end_redo_branch(connection, notebook_id); !emptied)
    return std::unexpected(std::move(emptied.error()));
  // Comparing ids shows whether a version was written: the same id as the draft read at the start
  // means nothing changed.
  return PageCommandOutcome{.changed = saved->id != draft->id, .action_kind = std::nullopt};
}

}  // namespace kelvra::app
