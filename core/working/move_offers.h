#pragma once

// The moves offered as buttons for one line of working: the correct ones and
// the tempting wrong ones students typically make.

#include <string_view>
#include <vector>

#include "core/working/book_records.h"

namespace kelvra::core {

// The offers that fit the line, in a fixed order; empty when it does not
// read.
std::vector<WorkingOffer> offer_working_moves(std::string_view text);

}  // namespace kelvra::core
