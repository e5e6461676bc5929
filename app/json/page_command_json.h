#pragma once

// The arguments of the page commands, read once where a command arrives:
// staging an original in chunks, loading it to finish the page, the page
// reads, forgetting a notebook, and the payloads of the notebook edits that
// save a page's reading, adopt an extraction, save the page view and make a
// draft from page passages; and the answer of forgetting a notebook.
//
// Each argument is held as its value or as the refusal it earned, worded as
// the front end shows it. A refusal is answered only when the command's
// handler comes to that argument: the handlers check the store between the
// arguments (the notebook exists, the import belongs to it, the import still
// receives bytes), and a command with several faults is refused for the
// first of them in that order, whatever the arguments held.
//
// These records are read by hand rather than declared with the codec layer:
// the codec words its failures for stored records ("missing field"), while
// every refusal here is a sentence of its own ("Supply the image length.").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/json/page_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

// One argument: its value, or the refusal it is answered with in its turn.
template <typename T>
using ArgumentValue = Result<T>;

// The notebook and the import every staging command names.
struct PageImportTarget {
  ArgumentValue<std::string> notebook_id;
  ArgumentValue<std::string> import_id;
};

// The page a new original replaces, at the version being replaced.
struct PageImportRetake {
  std::string page_id;
  std::string base_version_id;
};

struct BeginPageImportArguments {
  PageImportTarget target;
  ArgumentValue<std::uint64_t> byte_length;  // any non-negative integer; its bounds are the store's
  ArgumentValue<std::string> name;           // as sent; trimmed and bounded by the store
  ArgumentValue<std::string> mime;
  ArgumentValue<std::string> origin;
  ArgumentValue<std::string> sha256;
  // None unless `retakePageId` is text: any other value means a new page.
  ArgumentValue<std::optional<PageImportRetake>> retake;
};

struct WritePageImportChunkArguments {
  PageImportTarget target;
  ArgumentValue<std::string> bytes;  // the chunk's Base64 text, decoded by the store
  ArgumentValue<std::uint64_t> offset;
  ArgumentValue<std::string> sha256;
};

struct StopPageImportArguments {
  PageImportTarget target;
};

struct ResumePageImportArguments {
  PageImportTarget target;
};

struct DiscardPageImportArguments {
  PageImportTarget target;
};

// A name that is no staging command: refused as "Unknown import action."
// once its notebook and import have been looked up, like every other fault
// that comes after them.
struct UnknownPageImportArguments {
  PageImportTarget target;
};

using PageImportArguments =
    std::variant<BeginPageImportArguments, WritePageImportChunkArguments, StopPageImportArguments,
                 ResumePageImportArguments, DiscardPageImportArguments, UnknownPageImportArguments>;

// The record of one of the five staging commands, by its name.
PageImportArguments read_page_import_arguments(std::string_view command, const nlohmann::json& args);

// What finishing needs to load the staged original: the notebook from the
// envelope, the import and its publication token from the payload. The
// envelope itself (command id, expected revision, the whole payload) is the
// applier's, which hashes and checks the arguments as sent.
struct FinishPageImportArguments {
  ArgumentValue<std::string> notebook_id;
  ArgumentValue<std::string> import_id;
  ArgumentValue<std::string> publication_token;
};

FinishPageImportArguments read_finish_page_import_arguments(const nlohmann::json& args);

struct ListPageImportsArguments {
  ArgumentValue<std::string> notebook_id;
};

struct ListPageVersionsArguments {
  ArgumentValue<std::string> notebook_id;
  ArgumentValue<std::string> page_id;
  // Versions below this ordinal; anything but an integer reads as the
  // largest, and integers above the largest are clamped to it.
  std::int64_t before_ordinal = 0;
};

struct ReadPageAssetArguments {
  ArgumentValue<std::string> notebook_id;
  ArgumentValue<std::string> asset_id;
  // Anything but a non-negative integer reads from the start, so a front end
  // that sends no offset, or a broken one, still gets the image.
  std::uint64_t offset = 0;
};

struct ReadPageReadingArguments {
  ArgumentValue<std::string> notebook_id;
  // A reading named directly; without one, the current reading of the page
  // version.
  std::optional<std::string> reading_id;
  ArgumentValue<std::string> page_version_id;
};

// A name that is no page read: refused as "Unknown page read." once its
// notebook has been looked up.
struct UnknownPageReadArguments {
  ArgumentValue<std::string> notebook_id;
};

using PageReadArguments = std::variant<ListPageImportsArguments, ListPageVersionsArguments, ReadPageAssetArguments,
                                       ReadPageReadingArguments, UnknownPageReadArguments>;

// The record of one of the four page reads, by its name.
PageReadArguments read_page_read_arguments(std::string_view command, const nlohmann::json& args);

struct DeletePageArguments {
  ArgumentValue<std::string> notebook_id;
};

DeletePageArguments read_delete_page_arguments(const nlohmann::json& args);

// What forgetting a notebook answers: the id of the notebook forgotten.
struct ForgottenNotebook {
  std::string deleted;
};

const core::JsonRecord<ForgottenNotebook>& json_record(core::JsonType<ForgottenNotebook>);

// ---------------------------------------------------------------------------
// Payloads of the reading, page view and page draft edits. The optimistic
// bases are texts or nothing: a base that is absent or not text is compared
// as no base at all.

// save_page_reading: the student's text for one page version.
struct SavePageReadingArguments {
  ArgumentValue<std::string> page_version_id;
  std::optional<std::string> base_reading_id;
  ArgumentValue<std::string> text;
};

// adopt_page_extraction: a finished extraction attempt's text made the page
// version's reading.
struct AdoptPageExtractionArguments {
  ArgumentValue<std::string> page_version_id;
  std::optional<std::string> base_reading_id;
  ArgumentValue<std::string> extraction_id;
};

// save_page_review_state: the whole page view, as the front end builds it
// from the current one.
struct SavePageReviewStateArguments {
  std::optional<std::string> base_state_id;
  // Absent: invalid_request "Supply the page view."; present but not a page
  // view: invalid_data.
  ArgumentValue<PageReviewState> state;
};

// prepare_page_draft: passages of saved readings, in the order they are
// joined into the draft.
struct PreparePageDraftArguments {
  std::optional<std::string> base_draft_id;
  std::optional<std::string> collection_revision_id;
  // Missing or not a list of passages: invalid_data.
  ArgumentValue<std::vector<PagePassage>> passages;
};

SavePageReadingArguments read_save_page_reading_arguments(const nlohmann::json& payload);
AdoptPageExtractionArguments read_adopt_page_extraction_arguments(const nlohmann::json& payload);
SavePageReviewStateArguments read_save_page_review_state_arguments(const nlohmann::json& payload);
PreparePageDraftArguments read_prepare_page_draft_arguments(const nlohmann::json& payload);

}  // namespace kelvra::app
