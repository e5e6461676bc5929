#pragma once

// The moves that turn one line of working into the next: clearing divisors,
// multiplying out and expanding brackets, cancelling, moving terms across,
// collecting, changing signs, dividing by the coefficient of x and swapping
// the sides. A move that does not fit the line gives none, never an error.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/expr.h"
#include "core/steps/line_terms.h"

namespace kelvra::core {

// One move: its kind (0 to 13) and, for kinds 4 and 5, which of the three
// forms of the move (0, 1 or 2); the argument is ignored by other kinds.
struct LineMove {
  std::uint8_t kind = 0;
  std::uint8_t argument = 0;
  friend bool operator==(const LineMove&, const LineMove&) = default;
};

// The kinds of move, by number.
inline constexpr std::uint8_t kMoveClearDivisors = 0;
inline constexpr std::uint8_t kMoveMultiplyBrackets = 1;
inline constexpr std::uint8_t kMoveExpandBrackets = 2;
inline constexpr std::uint8_t kMoveCancelPowerTerm = 3;
inline constexpr std::uint8_t kMoveXTermsLeft = 4;
inline constexpr std::uint8_t kMoveConstantsRight = 5;
inline constexpr std::uint8_t kMoveTranspose = 6;
inline constexpr std::uint8_t kMoveTransposeOtherWay = 7;
inline constexpr std::uint8_t kMoveSwapAndNegate = 8;
inline constexpr std::uint8_t kMoveCollectLikeTerms = 9;
inline constexpr std::uint8_t kMoveCollectAndNegate = 10;
inline constexpr std::uint8_t kMoveNegateAll = 11;
inline constexpr std::uint8_t kMoveDivideByCoefficient = 12;
inline constexpr std::uint8_t kMoveSwapSides = 13;

// The line after the move; none when the move does not fit it.
std::optional<WorkingLine> apply_line_move(std::uint8_t kind, std::uint8_t argument, const WorkingLine& line);

// Every bracketed term written out; none when one cannot be, or still holds
// a bracket once written out. The flag tells whether any term changed.
std::optional<std::pair<std::vector<Expr>, bool>> expand_term_brackets(const std::vector<Expr>& terms);

// The terms without those whose value is 0; a list of fewer than two terms
// is kept as it is.
std::vector<Expr> drop_zero_terms(std::vector<Expr> terms);

// A product of two brackets multiplied out into one polynomial in x, highest
// power first, the product's other (constant) factors kept after it and a
// leading minus kept. None for any other term.
std::optional<Expr> multiply_two_brackets(const Expr& term);

}  // namespace kelvra::core
