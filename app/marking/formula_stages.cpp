/*
 * Stages that try to explain a line by a formula, a renamed letter or a graph, using what the
 * working already holds. They report through the shared judging state as well as their results:
 * `letter_changed` and `judged` are set there, while an error is returned only when a step or item
 * could not be handled. The formula stage writes the formula's text, has it accepted as an item,
 * checks the line against that item and records the step, each part needing the one before it.
 */
#include "app/marking/formula_stages.h"

#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/json/marking_json.h"
#include "app/marking/function_lines.h"
#include "app/marking/graph_judge.h"
#include "app/marking/points_and_pairs.h"
#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/reading/written_lines.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// The formula text the line is compared with, and what its mark will hold.
struct LineFormula {
  std::string text;
  core::JsonBox record;
  // The line the mark will point to; empty when the quadratic did not come from a line.
  std::optional<std::uint64_t> against;
};

// The vertex formula of the quadratic in force is tried first. The slope through two points is
// tried when there is no such quadratic or the line does not fit its vertex formula.
std::optional<LineFormula> write_line_formula(const JudgingState& state) {
  const core::Notation& notation = state.context.notation;
  if (auto quadratic = quadratic_in_force(state.lines, state.threads, state.recent_threads, notation,
                                          state.plain_answer)) {
    if (auto vertex = vertex_formula_text(state.expression, quadratic->coefficients)) {
      std::optional<std::uint64_t> line;
      if (const auto* from_line = std::get_if<QuadraticFromLine>(&quadratic->source)) line = from_line->line;
      return LineFormula{std::move(vertex->text), quadratic_formula_value(vertex->kind, line, quadratic->coefficients),
                         line};
    }
  }
  auto slope = slope_formula_from_points(state.expression, state.lines, state.point_lines, notation);
  if (!slope) return std::nullopt;
  // The record names both point lines, but the mark has room for one, so it points to the second.
  return LineFormula{std::move(slope->text), slope_formula_value(slope->first_line, slope->second_line),
                     slope->second_line};
}

}  // namespace

core::JsonBox slope_formula_value(std::uint64_t first_line, std::uint64_t second_line) {
  return core::write_json_box(FormulaNote{std::nullopt, "slope", {first_line, second_line}});
}

Task<Result<void>> try_replaced_letter(JudgingState& state) {
  // Cleared before the early exits, so a value left from an earlier line cannot survive them.
  state.letter_changed = false;
  // Only the first candidate and the first code are looked at; the two emptiness tests must come
  // before the front() calls.
  if (state.candidates.empty() || state.codes.empty() || state.codes.front() != "scope_required") {
    co_return Result<void>{};
  }
  const WorkingThread& thread = state.threads[state.candidates.front()];
  const std::string thread_text = written_line_to_expression(state.lines[thread.latest_line].text,
                                                             state.context.notation);
  const std::optional<std::string> renamed = rename_single_letter(state.expression, thread_text);
  // When renaming gives back the thread's own line there is nothing to ask, and the flag stays
  // false.
  if (!renamed || scalar_texts_match(*renamed, thread_text)) co_return Result<void>{};
  RelationAnswer checked = co_await check_equivalent(state.context, thread.latest_item, *renamed);
  // Only "established" counts; a refuted or undecided check leaves the flag false.
  state.letter_changed = checked.outcome == "established";
  co_return Result<void>{};
}

// False for a line that is no plane equation, with the state untouched; otherwise the graph
// judge's own result is passed on.
Task<Result<bool>> judge_line_as_graph(JudgingState& state) {
  if (!is_plane_equation_line(state.expression, state.context.notation)) co_return false;
  // Points into the state, so the answer item must stay in place until the judge has finished.
  // Null when the answer is missing or is a point.
  const ItemRef* given = state.answer_item && !state.answer_is_point ? &*state.answer_item : nullptr;
  const GraphLineRequest request{.context = state.context,
                                 .lines = state.lines,
                                 .marks = state.verdicts,
                                 .conclusion = state.expression,
                                 .point_lines = state.point_lines,
                                 .threads = state.threads,
                                 .recent_threads = state.recent_threads,
                                 .line_index = state.index,
                                 .given_function = given};
  co_return co_await judge_graph_line(request);
}

Task<Result<void>> try_graph_of_line(JudgingState& state) {
  auto judged = co_await judge_line_as_graph(state);
  if (!judged) co_return std::unexpected(std::move(judged.error()));
  // Only ever turns the flag on, so a line that is no graph keeps what an earlier stage decided.
  if (*judged) state.judged = true;
  co_return Result<void>{};
}

// An empty result has two meanings: no formula settled the line, or the line was settled here as
// too long. The caller tells them apart by `state.judged`.
Task<Result<std::optional<FormulaFinding>>> find_line_formula(JudgingState& state) {
  std::optional<LineFormula> formula = write_line_formula(state);
  if (!formula) co_return std::optional<FormulaFinding>();
  auto accepted = co_await accept_expression_item(state.context, formula->text);
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  const auto* item = std::get_if<ItemAccepted>(&*accepted);
  // A formula text that is not accepted as an item ends the stage without an error, leaving the
  // line open.
  if (item == nullptr) co_return std::optional<FormulaFinding>();

  FormulaFinding found;
  found.against = formula->against;
  found.formula = std::move(formula->record);
  found.item = item->item;
  RelationAnswer checked = co_await check_equivalent(state.context, found.item, state.expression);
  // A refuted line is still a finding, since the formula shows what it was compared with. Other
  // outcomes decide nothing, so no step is recorded for them.
  if (checked.outcome != "established" && checked.outcome != "refuted") co_return std::optional<FormulaFinding>();
  found.outcome = std::move(checked.outcome);
  found.record = std::move(checked.record);

  const StepEvidenceRequest evidence{.context = state.context,
                                     .premise = found.item,
                                     .conclusion = state.expression,
                                     .relation = "equivalent",
                                     .asked = found.outcome,
                                     .line_index = state.index,
                                     .line = state.line()};
  auto recorded = co_await record_step_evidence(evidence);
  if (!recorded) {
    // A full document is not passed on as an error: the line gets a verdict with the too-long code
    // and counts as judged. Other errors are returned.
    if (recorded.error().code != kDocumentLimitCode) co_return std::unexpected(std::move(recorded.error()));
    state.verdict() = verdict_with_code(std::string(kTooLongCode));
    state.judged = true;
    co_return std::optional<FormulaFinding>();
  }
  found.conclusion = std::move(*recorded);
  // Comes after the recording because it needs the recorded conclusion. The thread count passed is
  // the index that the next thread added would take.
  auto factors = co_await save_factor_items(state.context, state.expression, state.index, state.threads.size(),
                                            found.conclusion);
  if (!factors) co_return std::unexpected(std::move(factors.error()));
  found.factors = std::move(*factors);
  co_return std::optional<FormulaFinding>(std::move(found));
}

}  // namespace kelvra::app
