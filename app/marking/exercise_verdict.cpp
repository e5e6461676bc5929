/*
 * Reduces the marks of an exercise's lines to one code with counts and positions, and picks the
 * exercise whose verdict stands for the page. One pass over the marks gathers the counts, the
 * first wrong and first unchecked lines and the last line not "unjudged"; a chain of tests then
 * picks the code, and its order decides which code wins when several fit. A single wrong line
 * needs a second look at the lines below it.
 */
#include "app/marking/exercise_verdict.h"

#include <optional>

#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

bool is_judged(const LineVerdict& mark) { return mark.verdict == "ok" || mark.verdict == "wrong"; }

// After one wrong line at `wrong`: how the working below it went.
void name_single_fault(const std::vector<LineVerdict>& marks, std::size_t wrong, Verdict& verdict) {
  bool carried = false;
  bool judged_after = false;
  for (std::size_t k = wrong + 1; k < marks.size(); ++k) {
    // A return ends the search at once, so it wins over a carried line seen earlier: in "wrong,
    // carried, returns" the code is "fault_returned".
    if (marks[k].returns) {
      verdict.code = "fault_returned";
      verdict.returns_at = k;
      return;
    }
    carried = carried || marks[k].carried;
    judged_after = judged_after || is_judged(marks[k]);
  }
  if (carried) {
    verdict.code = "fault_carried";
  } else if (!judged_after) {
    verdict.code = "fault_last";
  } else {
    verdict.code = "faults";
  }
}

}  // namespace

Verdict exercise_verdict(const std::vector<LineVerdict>& marks, std::uint64_t exercise,
                         const std::optional<core::JsonBox>& lost) {
  Verdict verdict;
  verdict.exercise = exercise;
  std::optional<std::size_t> last_judged;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const LineVerdict& mark = marks[k];
    if (mark.verdict == "ok") {
      ++verdict.right;
    } else if (mark.verdict == "wrong") {
      ++verdict.wrong;
      if (!verdict.line) verdict.line = k;
    } else if (mark.verdict == "unjudged") {
      ++verdict.unchecked;
      if (!verdict.first_unchecked) verdict.first_unchecked = UncheckedLine{k, mark.code};
    }
    // A "given" line counts here too, so given, ok, unjudged, given ends on a "given" line and
    // becomes "clean_in_part".
    if (mark.verdict != "unjudged") last_judged = k;
  }
  verdict.checked = verdict.right + verdict.wrong;
  if (marks.empty()) {
    verdict.code = "empty";
  } else if (verdict.checked == 0) {
    // Past this test at least one line is "ok" or "wrong", so last_judged holds a value wherever
    // it is read below.
    verdict.code = "none_checked";
  } else if (verdict.wrong == 0 && lost && core::json_object_size(**lost)) {
    verdict.code = "root_lost";
    // Without a readable position the code stays "root_lost" and `line` stays empty, as no line is
    // wrong here.
    if (const nlohmann::json* line = core::json_member(**lost, "line")) {
      if (const auto at = core::json_as_unsigned(*line)) verdict.line = *at;
    }
    verdict.lost = *lost;
  } else if (verdict.wrong == 0 && marks[*last_judged].verdict == "ok" && marks[*last_judged].unsought == true) {
    verdict.code = "answer_unsought";
  } else if (verdict.wrong == 0 && verdict.unchecked == 0) {
    verdict.code = "clean";
  } else if (verdict.wrong == 0) {
    const LineVerdict& last = marks[*last_judged];
    // Tested before `problem`, so a last line that rests on an unchecked one is not reported as
    // holding.
    if (last.verdict == "ok" && last.rests_on) {
      verdict.code = "answer_unchecked";
    } else if (last.verdict == "ok" && last.problem == true) {
      verdict.code = "answer_holds";
    } else if (last.verdict == "ok") {
      verdict.code = "result_holds";
    } else {
      verdict.code = "clean_in_part";
    }
  } else if (verdict.wrong == 1) {
    name_single_fault(marks, *verdict.line, verdict);
  } else {
    verdict.code = "faults";
  }
  return verdict;
}

Verdict page_verdict(const std::vector<MarkedExercise>& exercises) {
  for (const MarkedExercise& exercise : exercises) {
    // `lost` is filled only under "root_lost", so an exercise whose wrong line outranked its lost
    // root is caught by the count instead.
    if (exercise.verdict.wrong > 0 || exercise.verdict.lost) return exercise.verdict;
  }
  for (const MarkedExercise& exercise : exercises) {
    if (!exercise.statement && !exercise.lines.empty()) return exercise.verdict;
  }
  if (!exercises.empty()) return exercises.front().verdict;
  Verdict empty;
  empty.code = "empty";
  return empty;
}

}  // namespace kelvra::app
