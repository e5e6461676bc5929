/*
 * Copies the members of two command argument objects into plain records and passes on whatever it
 * cannot use as an empty optional or a fallback value. Ids go through one lookup that yields an
 * optional text, while the list bound and the payload members get a type check of their own first.
 */
#include "app/json/page_extraction_request.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// A whole number is the bound as given, anything else lists from the
// newest.
std::int64_t list_bound(const nlohmann::json& before) {
  constexpr std::int64_t kNewest = std::numeric_limits<std::int64_t>::max();
  // nlohmann json counts an unsigned number as an integer too, so this test has to come first:
  // 9223372036854775808 does not fit the signed type and becomes 9223372036854775807 here.
  if (before.is_number_unsigned()) {
    const auto bound = before.get<std::uint64_t>();
    return bound > static_cast<std::uint64_t>(kNewest) ? kNewest : static_cast<std::int64_t>(bound);
  }
  // Negative numbers pass unchanged, so -5 stays -5, while 1.5 is no integer and falls through to
  // the newest bound.
  if (before.is_number_integer()) return before.get<std::int64_t>();
  return kNewest;
}

}  // namespace

PageExtractionListRequest read_page_extraction_list_request(const nlohmann::json& arguments) {
  return PageExtractionListRequest{
      .notebook_id = core::json_optional_text(arguments, "notebookId"),
      .page_version_id = core::json_optional_text(arguments, "pageVersionId"),
      .extraction_id = core::json_optional_text(arguments, "extractionId"),
      .before_row_id = list_bound(core::json_member_or_null(arguments, "beforeRowId")),
  };
}

ExtractPagesRequest read_extract_pages_request(const nlohmann::json& arguments) {
  const nlohmann::json& payload = core::json_member_or_null(arguments, "payload");
  // Null stands both for a payload that is not an object and for a missing list, and becomes
  // nullopt below. For `force` only the boolean matches: 1 and "true" both compare unequal to
  // true.
  const nlohmann::json* ids = payload.is_object() ? core::json_member(payload, "pageVersionIds") : nullptr;
  return ExtractPagesRequest{
      .command_id = core::json_optional_text(arguments, "commandId"),
      .notebook_id = core::json_optional_text(arguments, "notebookId"),
      .expected_revision = core::json_as_unsigned(core::json_member_or_null(arguments, "expectedRevision")),
      .page_version_ids = ids != nullptr ? read_text_list(*ids) : std::nullopt,
      .force = core::json_member_or_null(payload, "force") == true,
  };
}

}  // namespace kelvra::app
