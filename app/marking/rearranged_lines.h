#pragma once

// Whether an equation rearranges the one above it: the same terms, written
// in another order, at least one of them carried to the other side of the
// equals sign, whatever became of its sign (3x + y = 7, then y = 7 + 3x).
// Two joined lines of that kind are a step of one equation, right or
// wrong, never the two equations of a system.

#include <string_view>

namespace kelvra::app {

// Both texts are expression texts of equations. False when either does not
// read as one equation, when their terms differ (as exact forms, signs
// aside), or when every term stays on its side (x + y = 4, then x − y = 4).
bool rearranges_terms(std::string_view above, std::string_view below);

}  // namespace kelvra::app
