#pragma once

// Lines of a working compared within a condition written after its
// equation on the equation's letter: x² = 36, x < 0; 3x − 4 = 11, x > 0;
// 1/(x − 2) = 4, x ≠ 2; x² − 5x = 0, x ∈ ℕ. A line is read as holding where
// it and the condition hold, so a step that keeps a value the condition
// excludes says the same; a line that lists values is its answer, held to
// the condition itself.

#include <optional>
#include <span>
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

// Every condition a line writes after its relation, read once: x > 0,
// x < 5 is the relations x > 0 ∧ x < 5. Carried as read to every
// comparison made within it, each renaming its letter to its own scope
// (letter_condition_under).
// The scope a condition is read under where no item names one: each
// comparison renames it to its own (letter_condition_under).
inline constexpr std::string_view kConditionScope = "condition";

struct LetterCondition {
  // The letter's symbol id.
  std::string letter;
  // x > 0, 0 < x ∧ x < 10; none when the condition only keeps whole numbers.
  std::optional<ScalarItem> relations;
  bool integers = false;
  friend bool operator==(const LetterCondition&, const LetterCondition&) = default;
};

// The condition a text keeps, its letters read under `prefix`; none when a
// member does not read, a member is no inequality or "≠" of the one letter,
// or the members name different letters.
std::optional<LetterCondition> read_letter_condition(std::string_view text, std::string_view prefix);

// The condition with its letter named under `prefix`, as
// read_letter_condition would have named it there.
LetterCondition letter_condition_under(const LetterCondition& condition, std::string_view prefix);

// True for the lines that give values and claim them all: x = 3, x = 2 ∨
// x = −2 and the empty-set line.
bool line_lists_values(const ScalarItem& line);

// The previous line and the next one compared within the condition, by the
// sign chart (compare_inequality_lines_within), the next line held to the
// condition itself when it lists values. Unavailable as that chart is; the
// condition on another letter than the lines' one needs context.
MathOutcome<LineComparison> compare_lines_within_condition(const ScalarItem& previous, const ScalarItem& next,
                                                           const LetterCondition& condition, ComputationBudget& budget);

// True for a line that gives its answer as bounds of its letter alone,
// x > 7, −3 < x ∧ x ≤ 2, x < −7 ∨ x > 7: like a list of values it claims every value it
// keeps, so it is held to the condition itself.
bool line_bounds_letter(const ScalarItem& line);

// A union of intervals of the letter (x < −7, then x > 7, holding where any
// holds) compared with the previous line within the condition, the union
// held to the condition itself: a value it keeps that the condition
// excludes is the witness. Unavailable as compare_inequality_union is.
MathOutcome<LineComparison> compare_union_within_condition(const ScalarItem& previous,
                                                           std::span<const ScalarItem> members,
                                                           const LetterCondition& condition,
                                                           ComputationBudget& budget);

// Whether the condition holds at a value of its letter.
MathOutcome<bool> letter_condition_holds_at(const LetterCondition& condition, const BoundedRational& value,
                                            ComputationBudget& budget);
MathOutcome<bool> letter_condition_holds_at(const LetterCondition& condition, const RealRoot& value,
                                            ComputationBudget& budget);

}  // namespace kelvra::core
