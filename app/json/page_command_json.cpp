/*
 * Reads the JSON of page commands into argument records in which each required member holds either
 * its value or its own refusal. Small helpers read one member or one group, and the public readers
 * combine them, choosing the record by command name where several commands share a reader. A
 * refusal in one member does not stop the others from being read, so the handler decides which
 * refusal is answered first. Optional members have no refusal and fall back to empty or to a
 * default.
 */
#include "app/json/page_command_json.h"

#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Serves as both the cap and the default of read_before_ordinal, so a request without a usable
// bound asks for versions below the largest ordinal.
constexpr std::int64_t kNewestOrdinal = std::numeric_limits<std::int64_t>::max();

ArgumentValue<std::uint64_t> require_unsigned(const json& args, std::string_view key, std::string_view refusal) {
  const auto number = core::json_as_unsigned(core::json_member_or_null(args, key));
  // This tests whether a number was read, not its value, so an offset of 0 is accepted.
  if (!number) return std::unexpected(invalid_request_error(refusal));
  return *number;
}

PageImportTarget read_import_target(const json& args) {
  return {require_text_field(args, "notebookId"), require_text_field(args, "importId")};
}

// There are three outcomes: an empty optional for a new page, a filled one for a retake, and a
// refusal when a retake names its page but not the base version.
ArgumentValue<std::optional<PageImportRetake>> read_retake(const json& args) {
  const std::string* page_id = core::json_text_member(args, "retakePageId");
  // The empty optional is wrapped as a success; it means no retake was asked for and must not be
  // confused with the error below.
  if (page_id == nullptr) return std::optional<PageImportRetake>();
  auto base_version_id = require_text_field(args, "basePageVersionId");
  if (!base_version_id) return std::unexpected(std::move(base_version_id.error()));
  return PageImportRetake{*page_id, std::move(*base_version_id)};
}

// Examples: 9223372036854775808 is one above the signed maximum and becomes 9223372036854775807,
// -1 stays -1, and 1.5, "12" or a missing member gives the maximum.
std::int64_t read_before_ordinal(const json& value) {
  // The unsigned test has to come first: is_number_integer is also true for unsigned numbers, and
  // reading a large one directly as int64 would bypass the clamp.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number > static_cast<std::uint64_t>(kNewestOrdinal) ? kNewestOrdinal : static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return kNewestOrdinal;
}

// A record the payload carries whole; whatever does not read as one is the
// stored-record refusal, as for every malformed notebook command.
template <typename T>
ArgumentValue<T> read_whole(const json& value) {
  auto record = core::read_json_value<T>(value);
  // The codec's own error is dropped here, so the caller sees the same refusal whatever part of
  // the record was malformed.
  if (!record) return std::unexpected(invalid_data_error());
  return std::move(*record);
}

}  // namespace

PageImportArguments read_page_import_arguments(std::string_view command, const json& args) {
  if (command == "begin_page_import") {
    // The initializers are positional and several neighbouring fields share one type, so a swapped
    // pair would still compile; keep them in the order of the struct.
    return BeginPageImportArguments{read_import_target(args),
                                    require_unsigned(args, "byteLength", "Supply the image length."),
                                    require_text_field(args, "name"),
                                    require_text_field(args, "mime"),
                                    require_text_field(args, "origin"),
                                    require_text_field(args, "sha256"),
                                    read_retake(args)};
  }
  if (command == "write_page_import_chunk") {
    return WritePageImportChunkArguments{read_import_target(args), require_text_field(args, "bytes"),
                                         require_unsigned(args, "offset", "Supply the chunk offset."),
                                         require_text_field(args, "sha256")};
  }
  if (command == "stop_page_import") return StopPageImportArguments{read_import_target(args)};
  if (command == "resume_page_import") return ResumePageImportArguments{read_import_target(args)};
  if (command == "discard_page_import") return DiscardPageImportArguments{read_import_target(args)};
  return UnknownPageImportArguments{read_import_target(args)};
}

FinishPageImportArguments read_finish_page_import_arguments(const json& args) {
  // The notebook id comes from the outer arguments, while the import id and token come from the
  // nested payload.
  const json& payload = core::json_member_or_null(args, "payload");
  return {require_text_field(args, "notebookId"), require_text_field(payload, "importId"),
          require_text_field(payload, "publicationToken")};
}

PageReadArguments read_page_read_arguments(std::string_view command, const json& args) {
  // Read before the dispatch because every record below starts with it. Each branch returns, so
  // the value is moved from only once.
  auto notebook_id = require_text_field(args, "notebookId");
  if (command == "list_page_imports") return ListPageImportsArguments{std::move(notebook_id)};
  if (command == "list_page_versions") {
    return ListPageVersionsArguments{std::move(notebook_id), require_text_field(args, "pageId"),
                                     read_before_ordinal(core::json_member_or_null(args, "beforeOrdinal"))};
  }
  if (command == "read_page_asset") {
    // Unlike the chunk offset of an import, a bad offset here is replaced by 0 and earns no
    // refusal.
    return ReadPageAssetArguments{std::move(notebook_id), require_text_field(args, "assetId"),
                                  core::json_as_unsigned(core::json_member_or_null(args, "offset")).value_or(0)};
  }
  if (command == "read_page_reading") {
    const std::string* reading_id = core::json_text_member(args, "readingId");
    // The test is for the pointer, so an empty text still counts as a named reading. The page
    // version is read in either case, and its refusal is held even when a reading is named.
    return ReadPageReadingArguments{std::move(notebook_id),
                                    reading_id != nullptr ? std::optional<std::string>(*reading_id) : std::nullopt,
                                    require_text_field(args, "pageVersionId")};
  }
  return UnknownPageReadArguments{std::move(notebook_id)};
}

DeletePageArguments read_delete_page_arguments(const json& args) { return {require_text_field(args, "notebookId")}; }

const core::JsonRecord<ForgottenNotebook>& json_record(core::JsonType<ForgottenNotebook>) {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const core::JsonRecord<ForgottenNotebook> record(
      "ForgottenNotebook", core::JsonUnknownKeys::Skip, {core::json_field<&ForgottenNotebook::deleted>("deleted")});
  return record;
}

SavePageReadingArguments read_save_page_reading_arguments(const json& payload) {
  return {require_text_field(payload, "pageVersionId"), core::json_optional_text(payload, "baseReadingId"),
          require_text_field(payload, "text")};
}

AdoptPageExtractionArguments read_adopt_page_extraction_arguments(const json& payload) {
  return {require_text_field(payload, "pageVersionId"), core::json_optional_text(payload, "baseReadingId"),
          require_text_field(payload, "extractionId")};
}

SavePageReviewStateArguments read_save_page_review_state_arguments(const json& payload) {
  // The pointer form keeps an absent state apart from a malformed one, since the two earn
  // different refusals.
  const json* state = core::json_member(payload, "state");
  if (state == nullptr) {
    return {core::json_optional_text(payload, "baseStateId"),
            std::unexpected(invalid_request_error("Supply the page view."))};
  }
  return {core::json_optional_text(payload, "baseStateId"), read_whole<PageReviewState>(*state)};
}

PreparePageDraftArguments read_prepare_page_draft_arguments(const json& payload) {
  // Here an absent list is passed on as null and fails in read_whole, so it shares the refusal of
  // a malformed list, unlike the page view's state above.
  return {core::json_optional_text(payload, "baseDraftId"), core::json_optional_text(payload, "collectionRevisionId"),
          read_whole<std::vector<PagePassage>>(core::json_member_or_null(payload, "passages"))};
}

}  // namespace kelvra::app
