#pragma once

// Integers as the engine reads and writes them. Every integer the engine
// keeps has at most 256 bits; intermediates of Euclid and the congruences may
// reach 512. Integers leave the engine as canonical decimal text: an optional
// "-", then the digits without leading zeros, zero as "0" (mpz_class's own
// get_str() writes exactly that).

#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace kelvra::core {

// Longest text either reader takes, counted before anything is trimmed: long
// enough for any 256-bit value with generous padding, short enough that an
// over-long paste is refused before it is copied.
inline constexpr std::size_t kIntegerTextByteLimit = 1'024;
// Largest magnitude the engine keeps or answers: 2^256 - 1 is the largest
// accepted value.
inline constexpr std::size_t kIntegerResultBitLimit = 256;
// Largest magnitude of a running Bezout coefficient or a congruence product:
// a product of two accepted values always fits.
inline constexpr std::size_t kIntegerIntermediateBitLimit = 512;

// An integer as a student types it (a Unicode minus, blanks, one $...$,
// $$...$$, \(...\) or \[...\] wrapper, outer parentheses, \frac or \dfrac, a
// fraction or decimal with a whole value), answered as canonical decimal
// text: "$-\frac{24}{2}$" gives "-12", "2.0" gives "2".
MathOutcome<std::string> integers_parse_integer(std::string_view text);

// The canonical decimal text of value·sign (sign -1, 0 or 1), as get_str()
// writes it, straight into the answer's string: no copy of the value, no
// buffer of GMP's own.
std::string integer_signed_text(const mpz_class& value, int sign = 1);

// A plain signed decimal integer: at most one leading "+" or "-", then ASCII
// digits only (leading zeros allowed), 1 to 1,024 bytes, at most 256 bits.
MathOutcome<mpz_class> require_integer_value(std::string_view text);

// The value itself when its magnitude has at most 256 bits.
MathOutcome<mpz_class> check_integer_result_bound(mpz_class value);
// The value itself when its magnitude has at most 512 bits.
MathOutcome<mpz_class> check_integer_intermediate_bound(mpz_class value);

// The same tests without taking the value over.
bool integer_within_result_bound(const mpz_class& value);
bool integer_within_intermediate_bound(const mpz_class& value);

}  // namespace kelvra::core
