#pragma once

// Answers held to the conditions written after a working's first relation
// (x² = 6, x > 0): a rounded answer keeps a value the conditions leave out
// when one of its numbers rounds that value, and a line that gives values
// is a list of candidates only when a later answer narrows it, keeping some
// of its values and not others.

#include <optional>
#include <string_view>

#include "core/comparison/condition_lines.h"
#include "core/notation.h"

namespace kelvra::app {

// Whether the rounded answer written as `text` (x ≈ 2.45 or x ≈ −2.45)
// keeps the value `excluded` of its letter `letter` (an expression text,
// −√6): one of its numbers rounds it at its own places. None when the text
// is no rounded answer of that letter or the value has no floating-point
// value.
std::optional<bool> rounded_answer_keeps(std::string_view text, const core::Notation& notation,
                                         std::string_view letter, std::string_view excluded);

// Whether the conditions in force keep a value of their letter written
// exactly (5, −1, 5/2): a root they leave out is no root the working lost.
// True when no conditions are in force or the text is no exact value.
bool conditions_keep_value(const std::optional<core::LetterCondition>& condition, std::string_view value);

}  // namespace kelvra::app
