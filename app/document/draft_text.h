#pragma once

// The text of an expression draft as the items read from it see it: how
// long it may be, and the sources every item read from it cites (written
// with the notebook's records, source_refs_of_input).

#include <cstddef>

#include "app/json/notebook_json.h"

namespace kelvra::app {

// An expression is one line of mathematics; longer text belongs in a page
// reading. Counted in Unicode scalar values, not bytes.
inline constexpr std::size_t kExpressionDraftMaxChars = 1024;

}  // namespace kelvra::app
