#pragma once

// The live check sends the page's lines again every few hundred
// milliseconds while the student types the last one. Each judging keeps its
// working judged up to the line before the last, with its document as it
// stood there, so the next judging whose lines begin with the same ones
// (and whose preparation gives them the same) walks only the lines after
// them: it goes on from a copy of the kept state, which is where a judging
// from the first line would be at that line, byte for byte.
//
// A kept prefix is taken out to be carried on with (never shared by two
// runs at once) and dropped when its judging fails. At most
// kJudgedPrefixesKept are kept; past that, the one kept longest goes first.
// A kept state holds at most a document's limit of items, so the count
// bounds their memory.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/marking/judge_working.h"
#include "core/notation.h"

namespace kelvra::app {

inline constexpr std::size_t kJudgedPrefixesKept = 2;

// Takes out the longest kept prefix that judging `lines` in `notation` may
// carry on from (prefix_carries_on), if any.
std::optional<JudgedPrefix> take_judged_prefix(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                               const WorkingPreparation& prepared);

// Keeps a prefix; a prefix of the same lines kept before is dropped, and so
// is the one kept longest past the limit. The dropped prefixes are handed
// back for the caller to free once it has answered.
std::vector<JudgedPrefix> keep_judged_prefix(JudgedPrefix kept, const core::Notation& notation);

// How many prefixes are kept, and how many judgings carried on from one
// since the last clearing (for tests and benchmarks).
std::size_t judged_prefixes_kept();
std::size_t judged_prefixes_carried_on();

// Drops every kept prefix.
void clear_judged_prefixes();

}  // namespace kelvra::app
