#pragma once

// The reader of the polynomial-v1 notation: one line, an optional head
// "p(x) =" and an expression in x and c built from rational numbers, the four
// operations, brackets and the powers 0, 1 and 2, read into an exact
// XcPolynomial of degree at most 2 in x and 1 in c. Everything outside the
// notation is refused with a sentence that tells the student what to change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/polynomial_lines/xc_polynomial.h"
#include "core/rational.h"

namespace kelvra::core {

// Longest line the reader accepts, in Unicode characters as received.
inline constexpr std::size_t kPolynomialLineCharacterLimit = 1024;
// Syntax nodes one line may hold; it also bounds the reader's recursion.
inline constexpr std::size_t kPolynomialSyntaxNodeLimit = 128;

enum class PolynomialTokenKind {
  X,
  C,
  P,
  Plus,
  Minus,
  Times,
  Divide,
  Caret,
  Open,
  Close,
  Equals,
  End,
  Number,
};

struct PolynomialToken {
  PolynomialTokenKind kind = PolynomialTokenKind::End;
  char bracket = 0;  // Open and Close: the bracket character
  std::string text;  // Number: the run of digits and points
};

// Same kind and, for brackets, the same character, for numbers the same text.
bool polynomial_token_equals(const PolynomialToken& a, const PolynomialToken& b);

// A read line as the analysis keeps it: the text exactly as received, its
// polynomial and the work count after the reading.
struct PolynomialLine {
  std::string text;
  XcPolynomial polynomial;
  std::uint64_t work = 0;
};

// Reads one line, charging `work`; a failed reading keeps the charges made
// up to the failure. The result may be empty (the zero polynomial).
MathOutcome<XcPolynomial> polynomial_parse_line(std::string_view text, std::uint64_t& work);

// The coefficients of x^0, x^1 and x^2, in that order, with c taking the
// given value; two units of work per term. The polynomial must come from
// polynomial_parse_line (degree at most 2 in x).
MathOutcome<std::array<BoundedRational, 3>> xc_polynomial_coefficients_at(
    const XcPolynomial& polynomial, const BoundedRational& c, std::uint64_t& work);

// The same, charged to a copy of the line's work count; the line is not
// changed.
MathOutcome<std::array<BoundedRational, 3>> polynomial_line_coefficients_at(
    const PolynomialLine& line, const BoundedRational& c);

}  // namespace kelvra::core
