#pragma once

// Rewrites that bring an item's text to the one spelling the tokenizer scans
// character by character: LaTeX commands in their several variants, Unicode
// signs, function names of every language, superscript exponents, counting
// prefixes and Leibniz derivatives. They never fail: what they do not know
// they leave as written, for the tokenizer to accept or refuse.
//
// Two marker characters are written here and read only by the tokenizer:
// ⅆ (U+2146) a derivative, followed by its order digit and the variable
// letter, and ⅅ (U+2145) a differential.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::core {

inline constexpr char32_t kDerivativeMarker = U'\u2146';
inline constexpr char32_t kDifferentialMarker = U'\u2145';

// The canonical spelling of an item's text. Ill-formed UTF-8 is first
// repaired with U+FFFD, which the tokenizer then refuses.
std::string normalize_item_notation(std::string_view text);

// "+-" and "+−", what a keyboard without the sign types for "±", written as
// the sign: every reader of typed mathematics reads the pair through these,
// so that x = 2+-3 is x = 2 ± 3 wherever it is read, never x = 2 + (−3).
void write_typed_plus_minus(std::u32string& chars);
std::string write_typed_plus_minus(std::string_view text);

// x² → x^(2), x⁻¹ → x^(-1).
std::string rewrite_superscript_exponents(std::string_view text);

// \frac{dy}{dx} and dy/dx → ⅆ1x(y); d^2y/dx^2 → ⅆ2x(y); d/dx → ⅆ1x.
std::string rewrite_leibniz_derivatives(std::string_view text);

// For texts that write differentials: also turns "dx" and "d(" into ⅅ, so
// that the item reader takes them as differentials. The result still goes
// through normalize_item_notation inside the tokenizer.
std::string prepare_differential_text(std::string_view text);

// One argument of a LaTeX command: after white space, the text of a brace
// group (no nesting) or a single character, and the position after it; none
// when only white space remains or a brace group is not closed.
struct BraceArgument {
  std::u32string text;
  std::size_t next = 0;
};
std::optional<BraceArgument> read_brace_argument(std::u32string_view chars, std::size_t position);

}  // namespace kelvra::core
