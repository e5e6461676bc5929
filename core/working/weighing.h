#pragma once

// A working weighed as a balance: the solution of the exercise put into
// every line, each side's value reported and whether the two are level.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rational.h"
#include "core/working/book_records.h"

namespace kelvra::core {

// One line weighed at c; none when it does not read or a side has no exact
// value there.
std::optional<WeighedLine> weigh_line_at(std::string_view text, const BoundedRational& c);

// Every text weighed at the solution of `first`; none when `first` does not
// solve to x = c or any line cannot be weighed (no partial list).
std::optional<WeighedWorking> weigh_working(std::string_view first, const std::vector<std::string>& texts);

}  // namespace kelvra::core
