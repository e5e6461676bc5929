#pragma once

// The ways students write the last line of an exercise, read as the relations
// the item reader knows: the joining words of the line's notation and the
// logic signs (x = 2 or x = 3, x = 2 \lor x = 3), relations parted by commas,
// sets of values (x ∈ {2, 3}, S = {2; 3}, S = ∅), intervals (x ∈ ]−3, 3[,
// x ∈ (−3, 3)) and the sentences that say there is no solution. The words
// come from the notation table, so each language is one row there.

#include <optional>
#include <string>
#include <string_view>

#include "core/notation.h"

namespace kelvra::app {

// Most values a written set may list, intervals a union may join and
// relations words or commas may part: an answer line is short, and each
// becomes one relation to compare.
inline constexpr std::size_t kAnswerSetValueLimit = 32;

// An answer line as the checker reads it.
struct AnswerLineReading {
  // The line's relations, in the written style (decimal marks and signs as
  // the student wrote them): x = 2 ∨ x = 3, -3 < x ∧ x < 3, x ≠ x.
  std::string text;
  // A set, an interval or "no solution": the line claims to give every
  // solution, so it is never one case among others.
  bool whole_answer = false;
  // The line says there is no solution; its relation x ≠ x holds nowhere.
  bool empty = false;
  // The line says every real number is a solution; its relation x = x holds
  // everywhere.
  bool every_real = false;
  friend bool operator==(const AnswerLineReading&, const AnswerLineReading&) = default;
};

// The table's words against a text, ASCII letters compared without case.
bool equal_but_ascii_case(std::string_view table, std::string_view text);

// The one letter that stands alone in a line (x in x² − 5x + 6 = 0), or none
// when the line has none or several.
std::optional<std::string> single_unknown_of(std::string_view text);

// The reading of a line written as an answer, or none when the line is none
// of those forms. `unknown` names the letter a set without a letter of its
// own (S = {2, 3}, no solution) gives values to.
std::optional<AnswerLineReading> read_answer_line(std::string_view text, const core::Notation& notation,
                                                  std::string_view unknown);

}  // namespace kelvra::app
