#pragma once

// Small text operations of the data engine that other engines call.

#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/rational.h"

namespace kelvra::core {

// The characters as UTF-8, without each white-space character (the Unicode
// White_Space property) whose neighbours in the input on both sides are
// ASCII digits: the digit groups of 1 015 join into 1015. Two spaces between
// digits both stay, as does white space at either end.
std::string remove_spaces_between_digits(std::u32string_view characters);

// Whether `left` stands to `right` as the two-letter code says: "eq", "ne",
// "lt", "le", "gt" or "ge"; any other code fails with invalid_probability
// "Choose a numeric comparison.".
MathOutcome<bool> probability_compare_values(const BoundedRational& left, const BoundedRational& right,
                                             std::string_view comparison);

}  // namespace kelvra::core
