#include "app/marking/offered_answers.h"

#include <optional>
#include <variant>

#include "app/marking/substitution_stage.h"
#include "app/reading/written_lines.h"
#include "core/budget.h"
#include "core/comparison/compare_lines.h"
#include "core/slips/catalogue.h"

namespace kelvra::app {

namespace {

// The working's first line stands for the exercise: given, or restating the
// exercise's own equation.
bool states_problem(const LineVerdict& mark) {
  return mark.verdict == "given" || (mark.verdict == "ok" && mark.problem == true);
}

// Every line from `from` back to the first, by the lines each was judged
// against, judged right as a step: the values of `from` are the problem's.
// A line right only as carried on from a mistake, or whose values were
// only put in with no other solution looked for, breaks the road.
bool road_checked_from_problem(const std::vector<LineVerdict>& marks, std::size_t from) {
  std::size_t at = from;
  while (at < marks.size()) {
    const LineVerdict& mark = marks[at];
    if (at == 0) return states_problem(mark);
    if (mark.verdict != "ok" || mark.carried || mark.unsought == true || !mark.against || *mark.against >= at) {
      return false;
    }
    at = *mark.against;
  }
  return false;
}

}  // namespace

bool offered_answer_is_problems(const std::vector<LineVerdict>& marks, const std::vector<WrittenLine>& lines,
                                std::size_t from, std::string_view offered, const core::Notation& notation) {
  if (road_checked_from_problem(marks, from)) return true;
  if (marks.empty() || lines.empty() || !states_problem(marks.front())) return false;
  const std::optional<core::ScalarItem> problem = read_line_item(written_line_to_expression(lines.front().text, notation));
  const std::optional<core::ScalarItem> values = problem ? read_line_item(offered) : std::nullopt;
  if (!values) return false;
  core::ComputationBudget budget = core::start_computation_budget();
  const auto compared = core::compare_lines_in_source_notation(*problem, *values, std::nullopt, false, budget);
  return compared && std::holds_alternative<core::line_comparison::Equivalent>(*compared);
}

bool slip_offers_answer(std::string_view kind) {
  return kind == core::slip_code(core::Slip::RootLost) || kind == core::slip_code(core::Slip::SolutionLost);
}

}  // namespace kelvra::app
