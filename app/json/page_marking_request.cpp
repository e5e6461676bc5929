/*
 * Reads the arguments of two commands into plain structs, keeping a failed notebook id as a result
 * for the caller and treating other members that do not fit as absent.
 */
#include "app/json/page_marking_request.h"

#include <algorithm>
#include <string_view>

#include "app/json/command_arguments.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

ReadPageMarkingArguments read_page_marking_arguments(const nlohmann::json& args) {
  auto text = [&](std::string_view key) { return core::json_optional_text(args, key); };
  return {.notebook_id = require_text_field(args, "notebookId"),
          .marking_id = text("markingId"),
          .page_version_id = text("pageVersionId")};
}

PageMarkingListRange read_page_marking_list_range(const nlohmann::json& args) {
  // Like the other lists, a position that is no count is taken as absent.
  auto count = [&](std::string_view key) -> std::optional<std::uint64_t> {
    const nlohmann::json* member = core::json_member(args, key);
    return member != nullptr ? core::json_as_unsigned(*member) : std::nullopt;
  };
  PageMarkingListRange range;
  range.offset = count("offset").value_or(0);
  // A limit of 0 becomes 1 and 500 becomes 200, while an absent one stays absent and so means all
  // summaries.
  if (const auto limit = count("limit")) range.limit = std::clamp<std::uint64_t>(*limit, 1, kPageMarkingListPageMax);
  return range;
}

}  // namespace kelvra::app
