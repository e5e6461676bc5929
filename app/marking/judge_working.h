#pragma once

// Judging one group of written lines: a document of its own, the
// preparation (statements, premises, the answer's forms and items, the
// system pair, the derivative pass), the walk over the lines with its
// stages in a fixed order and its limits, and the end pass. Every
// mathematical question is asked of the working's document.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"
#include "core/budget.h"
#include "core/notation.h"

namespace kelvra::app {

struct JudgedWorking {
  GroupMarking marking;
};

// A raised `stop` ends the judging before its next line with `canceled`:
// a working cut short is never answered as judged.
Task<Result<JudgedWorking>> judge_working(const core::Notation& notation, const std::vector<WrittenLine>& lines,
                                          std::optional<std::string> answer = std::nullopt,
                                          std::vector<std::string> facts = {},
                                          std::vector<PageSentence> sentences = {},
                                          core::CancelFlag stop = nullptr);

// What judging a working without an exercise takes from all its lines at
// once, before any line is walked: the statements written at the ends of
// lines, the lines as the walk reads them (statements cut off, derivatives
// worked out) with the derivative findings, the letter the working solves
// for and, per line, whether an inequality follows it. A pure function of
// the lines and the notation.
struct WorkingPreparation {
  std::vector<LineStatement> statements;
  DerivativeLines derivatives;
  std::string answer_unknown;
  std::vector<bool> inequality_after;
};
WorkingPreparation prepare_working(const std::vector<WrittenLine>& lines, const core::Notation& notation);

// A working judged up to the line before `state.index` and stopped there:
// the lines as they were sent up to that line and the state of the judging
// with its document as it stood then.
struct JudgedPrefix {
  std::vector<WrittenLine> lines;
  JudgingState state;
};

// The fewest lines a prefix is kept with: the first two lines decide
// whether the working is a system, so a shorter prefix could judge its
// lines as a different working than the one carried on.
inline constexpr std::size_t kLeastJudgedPrefix = 2;

// Whether judging `lines` (prepared as `prepared`) may carry on from
// `prefix`: its lines begin them, and everything the preparation gives the
// lines before the prefix's end is what it gave them in the prefix's own
// working, so those lines would be judged alike.
bool prefix_carries_on(const JudgedPrefix& prefix, const std::vector<WrittenLine>& lines,
                       const WorkingPreparation& prepared);

// The judged prefixes one judging starts from and leaves.
struct PrefixJudging {
  // Carried on from.
  std::optional<JudgedPrefix> from;
  // The prefix up to the last line, when the working has more lines than
  // kLeastJudgedPrefix.
  std::optional<JudgedPrefix> kept;
  // The state the judging ended in, handed back whole so that freeing it
  // need not hold up the answer.
  std::optional<JudgingState> ended;
};

// A working without an exercise, judged as judge_working judges it, from
// `prefixes.from` when it is set (which prefix_carries_on allowed), and
// ended by `stop` as it ends that judging.
Task<Result<JudgedWorking>> judge_working_in_prefixes(const core::Notation& notation,
                                                      const std::vector<WrittenLine>& lines,
                                                      WorkingPreparation prepared, PrefixJudging& prefixes,
                                                      core::CancelFlag stop = nullptr);

}  // namespace kelvra::app
