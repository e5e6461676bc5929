#pragma once

// The few LaTeX commands a polynomial line may be written with, turned into
// plain notation before the line reader tokenises it; every other command is
// refused with a sentence naming it.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace kelvra::core {

// Skips white space from `position` (an index into the characters), requires
// "{" there and returns the characters up to the matching "}" (nested braces
// counted), leaving `position` just past that "}". Fails with "A LaTeX
// fraction needs two braced groups." when no "{" comes next, and "Close the
// braced LaTeX fraction group." when the matching "}" is missing (both
// invalid_expression).
MathOutcome<std::u32string> read_latex_braced_group(std::u32string_view characters,
                                                    std::size_t& position);

// The line with LaTeX spacing and sizing dropped, \cdot and \times as "*",
// \div as "/", and \frac{a}{b} (also \dfrac, \tfrac) as "((a)/(b))".
// Everything that is not a command passes through unchanged. Fractions nest,
// and each level recurses, so callers bound the length of the text (the line
// reader refuses lines over 1024 characters first).
MathOutcome<std::string> polynomial_latex_to_plain(std::string_view text);

}  // namespace kelvra::core
