#pragma once

// The text of an expression draft as the items read from it see it: how
// long it may be, and the sources every item read from it cites.

#include <cstddef>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/notebook_json.h"

namespace kelvra::app {

// An expression is one line of mathematics; longer text belongs in a page
// reading. Counted in Unicode scalar values, not bytes.
inline constexpr std::size_t kExpressionDraftMaxChars = 1024;

// The source references of the text of a draft version: one typed reference
// for typed and legacy text, one ink reference for ink (candidateId null when
// no candidate was chosen), and one page reference per passage, in the
// origin's order, for text taken from pages. Never fails.
std::vector<nlohmann::json> source_refs_of_input(const DraftVersion& draft);

}  // namespace kelvra::app
