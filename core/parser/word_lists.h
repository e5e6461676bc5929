#pragma once

// Lists drawn from every row of the notation table, so that an item written
// in any language of the table reads the same whatever the notebook's own
// notation: the words "of" that may follow a percentage, and the letters of
// counts (ⁿCₖ, ⁿAₖ).

#include <optional>
#include <string>
#include <vector>

#include "core/notation.h"

namespace kelvra::core {

// The `of` word of every row, sorted byte-wise without repeats ("de", "of"
// with the shipped table). Built once per process on first use.
const std::vector<std::string>& collect_notation_of_words();

// The `remainder` word of every row, sorted byte-wise without repeats
// ("remainder", "reste", "resto" with the shipped table): a written division
// result is read in any language. Built once per process on first use.
const std::vector<std::string>& remainder_words();

// One letter of a count and what it counts.
struct NotationCountingLetter {
  char32_t letter = 0;
  CountingKind kind = CountingKind::Combinations;

  friend bool operator==(const NotationCountingLetter&, const NotationCountingLetter&) = default;
};

// Row by row in the table's order: the first character of the row's
// combinations text, then that of its arrangements text; an empty text
// gives nothing.
std::vector<NotationCountingLetter> iterate_notation_counting_letters(const NotationTable& rows);

// The kind of a counting letter of any row ("C" combinations; "A", "P" and
// "V" arrangements with the shipped table), or none. The pairs are gathered
// once per process and sorted by letter; the first pair of a letter answers.
std::optional<CountingKind> counting_letter_kind(char32_t letter);

}  // namespace kelvra::core
