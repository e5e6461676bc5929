#pragma once

// Lines of a working that state a sequence, each term written with its
// index in subscript: a recurrence and its first terms (a_0 = 1;
// a_{n+1} = 2a_n), a closed form (a_n = n(n + 1)) or a term's value
// (a_5 = 32). The first lines that define the sequence are given; a later
// closed form is checked against the sequence as the sequences engine checks
// a formula claim, a later term value against the sequence's own term. All
// pure: nothing here asks the working's document.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/marking/marker_records.h"
#include "core/notation.h"

namespace kelvra::app {

// A line whose term the sequence cannot be asked about: the engine could
// not read the definition or decide the claim.
inline constexpr std::string_view kSequenceUnavailableCode = "sequence_unavailable";

// One statement "a_{index} = right" of a line.
struct SequenceStatement {
  std::string name;         // the sequence's letter
  std::string index_name;   // the letter of the index, empty for a fixed index
  std::int64_t offset = 0;  // the index is index_name + offset, or the fixed index
  std::string right;
  std::string text;  // the statement as written
  // The right side names a term of the sequence: a rule of a recurrence.
  bool rule = false;
};

// The statements of a line parted by ";", when every one of them is a term
// of one sequence equal to something; none for any other line.
std::optional<std::vector<SequenceStatement>> read_sequence_statements(std::string_view text);

// The sequence the working has defined so far, and the line that ended its
// definition.
struct SequenceWorking {
  std::vector<SequenceStatement> definition;
  std::optional<std::size_t> defined_at;
};

// Most terms one line may list: a line lists the first few.
inline constexpr std::size_t kListedTermLimit = 32;

// A line of listed terms, 1, 3, 5, 7, ... (parted by ";" where the decimal
// mark is a comma), the last part "..." or "…" when the list goes on: the
// terms' texts, with a decimal point; none for any other line or fewer than
// two terms.
std::optional<std::vector<std::string>> read_listed_terms(std::string_view text, const core::Notation &notation);

// The verdict of listed terms, taken as the defined sequence's terms from
// its first index on: right when each is the sequence's term there, else
// wrong at the first that is not; unjudged before a sequence is defined.
LineVerdict judge_listed_terms(const SequenceWorking &working, const std::vector<std::string> &terms);

// The verdict of line `index`, whose statements were read; the working's
// definition grows while its lines only define the sequence.
LineVerdict judge_sequence_line(SequenceWorking &working, const std::vector<SequenceStatement> &statements,
                                std::size_t index);

}  // namespace kelvra::app
