#pragma once

// Marking a written page: its lines come in groups (blocks of consecutive
// lines, in page order), the groups are sorted into exercises and every
// exercise is judged as a whole, all inside one marker run.
//
// A group joins the exercise just above it when its first line follows on:
// a check line joins when one of the exercise's threaded lines holds a
// relation sign; any other line joins when it is judged "ok" against the
// exercise's latest "given" or "ok" line without a check chain. Otherwise
// the group starts a new exercise, and an earlier exercise can never be
// joined again. Every extension re-judges the exercise from its first line,
// so its marking always covers all its lines together.
//
// The whole page waits for one computation permit of the user's service and
// holds it to the end. A caller (the page-marking commands) must not hold a
// permit of its own while it waits: two pages that each held one would wait
// for each other for ever.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/errors.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"
#include "core/notation.h"

namespace kelvra::app {

// One exercise of a page: the indexes of its groups, in the order they
// joined it, and the marking of all its lines.
struct ExerciseMarking {
  std::vector<std::uint64_t> groups;
  GroupMarking marking;
  friend bool operator==(const ExerciseMarking&, const ExerciseMarking&) = default;
};

// The exercises in the order they were started. `facts` go with every
// judging; `group_sentences[i]` are the sentences read with group i (the
// list may be shorter than the groups); `answer` is the expected answer of
// the page's first exercise only. The first failure ends the page: no
// partial list is answered.
Task<Result<std::vector<ExerciseMarking>>> run_page_marker(MarkerLanes lanes,
                                                           std::vector<std::vector<WrittenLine>> groups,
                                                           std::vector<std::string> facts,
                                                           std::vector<std::vector<std::string>> group_sentences,
                                                           const core::Notation& notation,
                                                           std::optional<std::string> answer);

// Lines written on the screen: the page marker without sentences.
Task<Result<std::vector<ExerciseMarking>>> mark_page_task(MarkerLanes lanes,
                                                          std::vector<std::vector<WrittenLine>> groups,
                                                          std::vector<std::string> facts,
                                                          const core::Notation& notation,
                                                          std::optional<std::string> answer);

}  // namespace kelvra::app
