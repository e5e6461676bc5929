#pragma once

// The verdict of one exercise of a marked page, and of the page, from the
// marks of its lines. A line judged "ok" is right, "wrong" wrong and
// "unjudged" unchecked; a "given" line counts in none.
//
// - "empty": no lines; "none_checked": none right or wrong.
// - No wrong line: "clean" when none is unchecked; else "answer_holds" when
//   the last judged line is "ok" and holds against the problem,
//   "result_holds" when it is "ok", else "clean_in_part"; but
//   "answer_unchecked" when that line rests on an unchecked line
//   (`restsOn`): its road from the problem was not checked.
// - No wrong line, and the last judged line's values solve the problem but
//   no other solution was looked for (`unsought`): "answer_unsought", before
//   "clean" and the others.
// - One wrong line: "fault_returned" when a later line returns to the
//   working before it (`returnsAt` that line), else "fault_carried" when a
//   later line is carried from it, else "fault_last" when no line after it
//   is judged, else "faults".
// - More wrong lines: "faults".
// `line` is the first wrong line and `firstUnchecked` the first unchecked.
// - No wrong line, but the working left a root behind (the marker's `lost`):
//   "root_lost", `line` the line that split into cases, `lost` the slip.

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/page_marking_json.h"
#include "app/marking/marker_records.h"
#include "core/json/json_box.h"

namespace kelvra::app {

Verdict exercise_verdict(const std::vector<LineVerdict>& marks, std::uint64_t exercise,
                         const std::optional<core::JsonBox>& lost = std::nullopt);

// The page speaks of its first exercise with a wrong line or a lost root, else of its
// first exercise with lines that is not a statement, else of exercise 0
// (an empty page's verdict is "empty").
Verdict page_verdict(const std::vector<MarkedExercise>& exercises);

}  // namespace kelvra::app
