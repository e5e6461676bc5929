#include "app/json/page_extraction_request.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

namespace {

// A whole number is the bound as given, anything else lists from the
// newest.
std::int64_t list_bound(const nlohmann::json& before) {
  constexpr std::int64_t kNewest = std::numeric_limits<std::int64_t>::max();
  if (before.is_number_unsigned()) {
    const auto bound = before.get<std::uint64_t>();
    return bound > static_cast<std::uint64_t>(kNewest) ? kNewest : static_cast<std::int64_t>(bound);
  }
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

}  // namespace kelvra::app
