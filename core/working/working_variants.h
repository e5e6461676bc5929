#pragma once

// New workings made from a written one: the same working written out in
// full, the same moves replayed on a first line with one number changed,
// and a like exercise with fresh numbers and a small whole answer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/working/book_records.h"

namespace kelvra::core {

// A like exercise is looked for in at most this many draws of numbers:
// enough for a recipe whose answers are rarely whole, bounded so that a
// hopeless working answers within a second or two.
inline constexpr std::size_t kLikeAttemptLimit = 4000;
// The answer of a like exercise is a whole number other than 0 of at most
// this magnitude: small enough to check by hand.
inline constexpr double kLikeAnswerBound = 25.0;

// The working with the line laid in between wherever one written step made
// two moves at once.
BookOutcome<std::vector<FullWorkingStep>> build_full_working(const std::vector<std::string>& texts);

// The moves of the working replayed on its first line with the number at
// `index` replaced by `value`, marked against the given lines.
BookOutcome<WorkedLines> vary_working(const std::vector<std::string>& texts, std::size_t index, std::uint64_t value);

// A like exercise: the same moves, the same shape of every line, new
// numbers drawn from `seed`, and a whole answer that checks. The same texts
// and seed give the same working.
BookOutcome<WorkedLines> make_like_working(const std::vector<std::string>& texts, std::uint64_t seed);

// The text with its number at `index` replaced by `value` (a coefficient 1
// is not written); none when the text has no number there.
std::optional<std::string> replace_line_number(std::string_view text, std::size_t index, std::uint64_t value);

}  // namespace kelvra::core
