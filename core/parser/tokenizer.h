#pragma once

// The item tokenizer: the text of one mathematical item, as typed, as LaTeX
// or as a mix with Unicode signs, becomes the token list the expression
// parser reads. It is strict: a character or command it does not know is
// refused with a sentence saying what to write instead, never guessed at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace kelvra::core {

// An item longer than this, in Unicode scalar values as it arrives, is
// refused before any work: it bounds every rewrite pass and the scan.
inline constexpr std::size_t kMaxItemCharacters = 1024;

// A valid scalar value takes at most four bytes, and each ill-formed subpart
// (at most three bytes) becomes one replacement character: a text of more
// bytes than this is over the limit without counting.
inline constexpr std::size_t kMaxItemBytes = 4 * kMaxItemCharacters;

// The refusal of an item over kMaxItemCharacters.
MathError scalar_item_too_long_error();

// Declaration order is part of the token's meaning; keep it.
enum class ScalarTokenKind : std::uint8_t {
  Number,
  Symbol,
  Plus,
  Minus,
  Times,
  Divide,
  Slash,
  Caret,
  Open,
  Close,
  Relation,
  Fraction,
  And,
  Or,
  SquareRoot,
  GcdLcm,
  ArgumentComma,
  Percent,
  Bar,
  Trig,
  Degree,
  Derivative,
  Primes,
  Differential,
  Minute,
  Second,
  Constant,
  Function,
  Root,
  Factorial,
  Counting,
  Ellipsis,
};

// The letter of a Differential token written without one, as in d(x^2).
inline constexpr char32_t kNoLetter = 0;

// One token. Only the fields of its kind are set; the others keep their
// defaults, so tokens compare equal exactly when kind and payload agree.
struct ScalarToken {
  ScalarTokenKind kind = ScalarTokenKind::Number;
  // Number: the digits and points as written ("3.14", ".5", "1.2.3");
  // Relation: "eq", "lt", "gt", "ne", "le" or "ge".
  std::string text{};
  // Trig: "sen", "cos", "tg". Constant: "pi", "e". Function: "ln", "log",
  // "logb", "exp", "cotg", "sec", "cosec", "arcsen", "arccos", "arctg", "abs".
  // Counting: "comb", "arr", "arr_rep". Always one of these fixed texts.
  std::string_view name{};
  // Symbol: the character. Derivative: the variable letter. Differential:
  // the variable letter or kNoLetter.
  char32_t letter = kNoLetter;
  // Primes: the number of apostrophes. Derivative: the order, 0 to 9.
  std::uint8_t count = 0;
  // GcdLcm: true for the greatest common divisor, false for the least
  // common multiple.
  bool gcd = false;
  // Root: the index, 3 to 64.
  std::uint32_t root_index = 0;

  friend bool operator==(const ScalarToken&, const ScalarToken&) = default;
};

// The tokens of one item's text; an empty or blank text gives none.
MathOutcome<std::vector<ScalarToken>> scalar_tokenize(std::string_view text);

// Whether the word, followed by a bracket, opens a call whose commas part its
// arguments: an lcm or gcd name of any notation row, or a counting word. A
// comma there is never a decimal mark.
bool is_argument_list_word(std::string_view word);

// The length of the «of» word ("de", "of", ...) that stands at `position`
// and is not followed by a letter, or none.
std::optional<std::size_t> match_of_word(std::u32string_view chars, std::size_t position);

}  // namespace kelvra::core
