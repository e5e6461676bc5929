#include "core/probability/paging.h"

#include <optional>
#include <string>
#include <utility>

#include "core/counting/integers.h"
#include "core/json/member.h"
#include "core/probability/errors.h"
#include "core/probability/limits.h"

namespace kelvra::core {

MathOutcome<ProbabilityPageArguments> probability_read_page_arguments(const nlohmann::json& arguments) {
  ProbabilityPageArguments page;
  const nlohmann::json* offset = arguments.is_object() ? json_member(arguments, "offset") : nullptr;
  if (offset != nullptr && offset->is_string()) {
    auto read = counting_parse_nonnegative_integer(offset->get_ref<const std::string&>());
    if (!read) return std::unexpected(read.error());
    page.offset = std::move(*read);
  }
  page.count = kProbabilityDefaultPageRows;
  const nlohmann::json* count = arguments.is_object() ? json_member(arguments, "count") : nullptr;
  // A negative integer, a fraction or a text is no count and falls back to
  // the default.
  if (const auto rows = count != nullptr ? json_as_unsigned(*count) : std::nullopt; rows) {
    if (*rows > kProbabilityPageRowLimit) return std::unexpected(invalid_probability_error("Request at most 256 rows."));
    page.count = *rows;
  }
  return page;
}

}  // namespace kelvra::core
