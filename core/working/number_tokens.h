#pragma once

// The numbers a line of working shows, as written (plain text or LaTeX),
// with their byte positions; numbers in a denominator are not listed.

#include <string_view>
#include <vector>

#include "core/working/book_records.h"

namespace kelvra::core {

// Every number of the text that is not a denominator (neither in the second
// brace group of a \frac nor right after a "/"), in text order.
std::vector<NumberToken> find_number_tokens(std::string_view text);

}  // namespace kelvra::core
