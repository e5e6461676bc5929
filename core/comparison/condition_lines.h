#pragma once

// Lines of a working compared within a condition written after its
// equation on the equation's letter: x² = 36, x < 0; 3x − 4 = 11, x > 0;
// 1/(x − 2) = 4, x ≠ 2; x² − 5x = 0, x ∈ ℕ. A line is read as holding where
// it and the condition hold, so a step that keeps a value the condition
// excludes says the same; a line that lists values is its answer, held to
// the condition itself.

#include <optional>
#include <string>
#include <string_view>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// The text a condition is kept as: its relations of the letter joined by
// " ∧ " (x > 0, 0 < x ∧ x < 10, x ≠ 2, x ≥ 0), with the member "x ∈ ℤ" when
// it keeps whole numbers only (x ∈ ℕ is 0 ≤ x ∧ x ∈ ℤ, or 1 ≤ x where ℕ
// starts at 1).
inline constexpr std::string_view kWholeNumbersMember = "\xE2\x88\x88 \xE2\x84\xA4";  // ∈ ℤ

struct LetterCondition {
  // The letter's symbol id.
  std::string letter;
  // x > 0, 0 < x ∧ x < 10; none when the condition only keeps whole numbers.
  std::optional<ScalarItem> relations;
  bool integers = false;
};

// The condition a text keeps, its letters read under `prefix`; none when a
// member does not read, a member is no inequality or "≠" of the one letter,
// or the members name different letters.
std::optional<LetterCondition> read_letter_condition(std::string_view text, std::string_view prefix);

// True for the lines that give values and claim them all: x = 3, x = 2 ∨
// x = −2 and the empty-set line.
bool line_lists_values(const ScalarItem& line);

// The previous line and the next one compared within the condition, by the
// sign chart (compare_inequality_lines_within), the next line held to the
// condition itself when it lists values. Unavailable as that chart is; the
// condition on another letter than the lines' one needs context.
MathOutcome<LineComparison> compare_lines_within_condition(const ScalarItem& previous, const ScalarItem& next,
                                                           const LetterCondition& condition, ComputationBudget& budget);

// Whether the condition holds at a value of its letter.
MathOutcome<bool> letter_condition_holds_at(const LetterCondition& condition, const BoundedRational& value,
                                            ComputationBudget& budget);

}  // namespace kelvra::core
