#pragma once

// An offered move played out: applied to the chosen line, the working
// finished from there, the answer checked against the first line and, for a
// tempting wrong move, what broke.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/working/book_records.h"

namespace kelvra::core {

// "unread" for an unreadable line, "no-number" when `at` is past the last
// line, "no-recipe" for an unknown id or a line the move does not fit.
BookOutcome<AttemptResult> attempt_working_move(const std::vector<std::string>& texts, std::size_t at,
                                                std::string_view id);

}  // namespace kelvra::core
