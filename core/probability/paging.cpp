#include "core/probability/paging.h"

#include <optional>
#include <string>
#include <utility>

#include "core/counting/counting_arguments.h"
#include "core/counting/integers.h"
#include "core/json/member_lookups.h"
#include "core/probability/errors.h"
#include "core/probability/limits.h"

namespace kelvra::core {

MathOutcome<ProbabilityPageArguments> probability_read_page_arguments(const CountingArguments& arguments) {
  ProbabilityPageArguments page;
  if (arguments.offset) {
    auto read = counting_parse_nonnegative_integer(*arguments.offset);
    if (!read) return std::unexpected(read.error());
    page.offset = std::move(*read);
  }
  page.count = kProbabilityDefaultPageRows;
  // A negative integer, a fraction or a text is no count and falls back to
  // the default.
  if (const auto rows = json_as_unsigned(*arguments.count); rows) {
    if (*rows > kProbabilityPageRowLimit) return std::unexpected(invalid_probability_error("Request at most 256 rows."));
    page.count = *rows;
  }
  return page;
}

}  // namespace kelvra::core
