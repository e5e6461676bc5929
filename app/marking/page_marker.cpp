/*
 * Marks a page by walking its groups in order and keeping a growing list of exercises. For each
 * group group_continues_exercise decides whether it extends the last exercise, and judge_working
 * then marks all the lines that exercise has so far. The walk runs as one piece of work inside
 * with_marker_frame and fills a list owned by run_page_marker, which is turned into the answer
 * only once the work has succeeded.
 */
#include "app/marking/page_marker.h"

#include <algorithm>
#include <utility>

#include "app/marking/judge_working.h"
#include "app/marking/marker_frame.h"
#include "app/reading/written_lines.h"

namespace kelvra::app {

namespace {

// One exercise while the page is marked.
struct PageExercise {
  std::vector<std::uint64_t> groups;
  std::vector<WrittenLine> lines;
  // Replaced whole after each extension, so its verdicts match `lines` by index.
  GroupMarking marking;
  // Each sentence holds the index of the line it takes effect from.
  std::vector<PageSentence> sentences;
};

void append_page_sentences(std::vector<PageSentence>& into, const std::vector<std::vector<std::string>>& group_sentences,
                           std::size_t group, std::uint64_t position) {
  // The list may be shorter than the groups; a group past its end has no sentences.
  if (group >= group_sentences.size()) return;
  for (const std::string& text : group_sentences[group]) into.push_back(PageSentence{position, text});
}

// A check line follows on from an exercise in which some line that went
// into a thread of working holds a relation: there is something to check.
bool exercise_has_threaded_relation(const PageExercise& exercise, std::size_t judged, const core::Notation& notation) {
  for (std::size_t k = 0; k < judged; ++k) {
    // A line outside any thread is passed over even if it holds a relation.
    if (!exercise.marking.lines[k].thread) continue;
    if (relation_pattern_matches(written_line_to_expression(exercise.lines[k].text, notation))) return true;
  }
  return false;
}

// The latest line a next line could be a step from: "given" or "ok", and
// not a check line's chain.
std::optional<std::size_t> latest_step_line(const PageExercise& exercise, std::size_t judged) {
  // The index is unsigned, so the test comes before the decrement; with nothing judged the loop
  // does not run.
  for (std::size_t k = judged; k-- > 0;) {
    const LineVerdict& verdict = exercise.marking.lines[k];
    if (!verdict.chain && (verdict.verdict == "given" || verdict.verdict == "ok")) return k;
  }
  return std::nullopt;
}

// Whether a group whose first line is `first` continues the exercise. Only
// the one latest step line is tried, as a pair judged on its own; that
// pair's marking is dropped.
Task<Result<bool>> group_continues_exercise(const PageExercise& exercise,
                                            const WrittenLine& first, const core::Notation& notation) {
  // Both lists are indexed with the same k later, so the shorter one sets the bound.
  const std::size_t judged = std::min(exercise.lines.size(), exercise.marking.lines.size());
  if (read_check_line(first.text)) co_return exercise_has_threaded_relation(exercise, judged, notation);
  const auto latest = latest_step_line(exercise, judged);
  if (!latest) co_return false;
  std::vector<WrittenLine> pair;
  // The earlier line opens the pair and the new one is joined to it, so an "ok" on the second
  // means it follows from the first.
  pair.push_back(WrittenLine{exercise.lines[*latest].text, std::nullopt, false, false});
  pair.push_back(WrittenLine{first.text, std::nullopt, true, false});
  auto marking = co_await mark_group(pair, notation);
  if (!marking) co_return std::unexpected(std::move(marking.error()));
  // The size is checked first because the second verdict is read by index.
  co_return marking->lines.size() == 2 && marking->lines[1].verdict == "ok";
}

// Moves the contents out of the exercises, which are of no further use afterwards.
std::vector<ExerciseMarking> exercise_markings(std::vector<PageExercise>& exercises) {
  std::vector<ExerciseMarking> out;
  out.reserve(exercises.size());
  for (PageExercise& exercise : exercises) {
    out.push_back(ExerciseMarking{std::move(exercise.groups), std::move(exercise.marking)});
  }
  return out;
}

GroupMarking empty_group_marking() {
  GroupMarking marking;
  // An empty group does not go through the judge, so the stamp is set here.
  marking.marker = kMarkerStamp;
  return marking;
}

}  // namespace

Task<Result<std::vector<ExerciseMarking>>> run_page_marker(MarkerLanes lanes,
                                                           std::vector<std::vector<WrittenLine>> groups,
                                                           std::vector<std::string> facts,
                                                           std::vector<std::vector<std::string>> group_sentences,
                                                           const core::Notation& notation,
                                                           std::optional<std::string> answer) {
  std::vector<PageExercise> exercises;
  // The work holds references to this coroutine's parameters and locals. They stay alive because
  // the coroutine is suspended on the work until it ends; `notation` belongs to the caller and
  // must outlive the task.
  auto work = [&]() -> Task<Result<void>> {
    for (std::size_t i = 0; i < groups.size(); ++i) {
      std::vector<WrittenLine>& group = groups[i];
      bool joins = false;
      // An empty group has no first line to try, and an empty exercise nothing to follow from, so
      // either one forces a new exercise.
      if (!exercises.empty() && !exercises.back().lines.empty() && !group.empty()) {
        auto continues = co_await group_continues_exercise(exercises.back(), group.front(), notation);
        if (!continues) co_return std::unexpected(std::move(continues.error()));
        joins = *continues;
      }

      if (joins) {
        PageExercise& exercise = exercises.back();
        // Must come before the lines are inserted: the present count is the index of the group's
        // first line. After three lines, the new sentences hold from index 3.
        append_page_sentences(exercise.sentences, group_sentences, i, exercise.lines.size());
        exercise.groups.push_back(i);
        exercise.lines.insert(exercise.lines.end(), group.begin(), group.end());
        // Here the first exercise is already in the list, so it is known by a size of 1. Below, a
        // new exercise is not yet added, and the same test is for an empty list.
        std::optional<std::string> exercise_answer = exercises.size() == 1 ? answer : std::nullopt;
        auto judged =
            co_await judge_working(notation, exercise.lines, std::move(exercise_answer), facts, exercise.sentences);
        if (!judged) co_return std::unexpected(std::move(judged.error()));
        exercise.marking = std::move(judged->marking);
        continue;
      }

      PageExercise exercise;
      exercise.groups.push_back(i);
      append_page_sentences(exercise.sentences, group_sentences, i, 0);
      if (group.empty()) {
        exercise.marking = empty_group_marking();
      } else {
        std::optional<std::string> exercise_answer = exercises.empty() ? answer : std::nullopt;
        auto judged = co_await judge_working(notation, group, std::move(exercise_answer), facts, exercise.sentences);
        if (!judged) co_return std::unexpected(std::move(judged.error()));
        exercise.marking = std::move(judged->marking);
      }
      // The lines are moved only now because the judging above still reads them from `group`.
      exercise.lines = std::move(group);
      exercises.push_back(std::move(exercise));
    }
    co_return Result<void>{};
  };
  auto ran = co_await with_marker_frame(std::move(lanes), std::move(work));
  if (!ran) co_return std::unexpected(std::move(ran.error()));
  co_return exercise_markings(exercises);
}

Task<Result<std::vector<ExerciseMarking>>> mark_page_task(MarkerLanes lanes,
                                                          std::vector<std::vector<WrittenLine>> groups,
                                                          std::vector<std::string> facts,
                                                          const core::Notation& notation,
                                                          std::optional<std::string> answer) {
  // Hands back the other task without being a coroutine itself; the empty list means no group has
  // sentences.
  return run_page_marker(std::move(lanes), std::move(groups), std::move(facts), {}, notation, std::move(answer));
}

}  // namespace kelvra::app
