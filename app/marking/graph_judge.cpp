/*
 * Judges a line in x and y against what came before it, asking the relation checker and writing
 * the result into the line's mark. A premise is looked for first: the latest function line, else
 * the answer's item; with one, the line is compared as a graph. Without one, the last two points
 * are checked in turn. A decided graph relation, or a refuted point, is recorded as a step in the
 * document before the mark gets its verdict, because a full document ends the judging there. A
 * false result means undecided and leaves the mark untouched.
 */
#include "app/marking/graph_judge.h"

#include <array>
#include <optional>
#include <utility>
#include <variant>

#include "app/marking/function_lines.h"
#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/marking/witness_report.h"
#include "app/reading/written_lines.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// Any other outcome means the checker could not tell, and the line must then get neither "ok" nor
// "wrong".
bool graph_outcome_decides(const std::string& outcome) { return outcome == "established" || outcome == "refuted"; }

// The step of the decided relation recorded; a full document leaves
// the line "too_long" and answers none.
Task<Result<std::optional<ItemRef>>> record_graph_step(const GraphLineRequest& request, const ItemRef& premise,
                                                      std::string relation,
                                                            std::string asked) {
  const StepEvidenceRequest evidence{.context = request.context,
                                     .premise = premise,
                                     .conclusion = request.conclusion,
                                     .relation = std::move(relation),
                                     .asked = std::move(asked),
                                     .line_index = request.line_index,
                                     .line = request.lines[request.line_index]};
  auto recorded = co_await record_step_evidence(evidence);
  if (!recorded) {
    // Only the item limit becomes a verdict on the line; other errors go up to the caller and end
    // the judging.
    if (recorded.error().code != kDocumentLimitCode) co_return std::unexpected(std::move(recorded.error()));
    request.marks[request.line_index] = verdict_with_code(std::string(kTooLongCode));
    // An empty optional inside a successful result: callers take it as "already judged" and must
    // not write to the mark again.
    co_return std::optional<ItemRef>();
  }
  co_return std::optional<ItemRef>(std::move(*recorded));
}

// The line as the graph of the function: an earlier function line, or the
// answer's item when the working has none. None when there is neither.
struct GraphPremise {
  ItemRef item;
  // Index of the function line compared with; empty when the premise is the answer, which
  // judge_as_graph uses to tell the two cases apart.
  std::optional<std::uint64_t> against;
  // The line that opened the premise's thread, or the judged line's own index when the answer is
  // the premise.
  std::uint64_t thread = 0;
};

std::optional<GraphPremise> find_graph_premise(const GraphLineRequest& request) {
  // A function line in the working wins over the answer, so a student who goes on from their own
  // function is held to that one.
  if (auto latest = latest_plane_equation_line(request.lines, request.threads, request.recent_threads,
                                               request.context.notation)) {
    return GraphPremise{std::move(latest->latest_item), latest->latest_line, latest->opening_line};
  }
  if (request.given_function == nullptr) return std::nullopt;
  return GraphPremise{*request.given_function, std::nullopt, request.line_index};
}

Task<Result<bool>> judge_as_graph(const GraphLineRequest& request, const GraphPremise& premise) {
  RelationAnswer checked = co_await check_relation(request.context, premise.item, request.conclusion, "graph");
  if (!graph_outcome_decides(checked.outcome)) co_return false;
  auto recorded = co_await record_graph_step(request, premise.item, "graph", checked.outcome);
  if (!recorded) co_return std::unexpected(std::move(recorded.error()));
  if (!*recorded) co_return true;
  const bool established = checked.outcome == "established";
  // This reference is held across the awaits below, so the marks vector must not grow while the
  // line is being judged.
  LineVerdict& mark = request.marks[request.line_index];
  mark.against = premise.against;
  mark.thread = premise.thread;
  // Set only against the answer, where it says whether the line states the exercise's function.
  // Against an earlier line it stays empty, since agreeing with that line says nothing about the
  // exercise.
  if (!premise.against) mark.problem = established;
  if (established) {
    mark.verdict = "ok";
    co_return true;
  }
  mark.verdict = "wrong";
  mark.witness = co_await build_witness_report(request.context, premise.item, **recorded,
                                               checked.witness());
  // The verdict stands whether or not a slip is found; a slip only adds an explanation.
  if (auto slip = co_await find_line_slip(request.context, premise.item, request.conclusion, "graph", false)) {
    mark.slip = std::move(*slip);
  }
  co_return true;
}

// The line through the two points written last: the earlier point first,
// stopping at the first point the line misses.
Task<Result<bool>> judge_as_line_through(const GraphLineRequest& request) {
  if (request.point_lines.size() < 2) co_return false;
  const std::size_t first = request.point_lines[request.point_lines.size() - 2];
  const std::size_t second = request.point_lines.back();
  // Order matters: a line missing both points is reported against the earlier one, and the later
  // one is then neither accepted nor checked.
  const std::array<std::size_t, 2> through_points{first, second};
  for (const std::size_t point_line : through_points) {
    auto accepted = co_await accept_expression_item(
        request.context, written_line_to_expression(request.lines[point_line].text, request.context.notation));
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    const auto* point = std::get_if<ItemAccepted>(&*accepted);
    // A point the document doesn't accept as an item can't serve as a premise, so the line stays
    // undecided.
    if (point == nullptr) co_return false;
    RelationAnswer checked = co_await check_relation(request.context, point->item, request.conclusion, "through");
    // A point that lies on the line leaves no step behind; only a refutation is recorded.
    if (checked.outcome == "established") continue;
    if (checked.outcome != "refuted") co_return false;
    auto recorded = co_await record_graph_step(request, point->item, "through", "refuted");
    if (!recorded) co_return std::unexpected(std::move(recorded.error()));
    if (!*recorded) co_return true;
    LineVerdict& mark = request.marks[request.line_index];
    mark.verdict = "wrong";
    mark.against = point_line;
    // A point without a thread of its own stands for one opened at its own line.
    mark.thread = request.marks[point_line].thread.value_or(point_line);
    mark.witness = co_await build_witness_report(request.context, point->item, **recorded,
                                                 checked.witness());
    co_return true;
  }
  // Right through both points; carried on when either point was itself
  // wrong or carried, the earlier point first.
  const LineVerdict& first_mark = request.marks[first];
  const LineVerdict& second_mark = request.marks[second];
  // Points to the mark whose mistake is carried on, or stays null when neither point has one.
  const LineVerdict* chosen = nullptr;
  if (first_mark.verdict == "wrong" || first_mark.carried) {
    chosen = &first_mark;
  } else if (second_mark.verdict == "wrong" || second_mark.carried) {
    chosen = &second_mark;
  }
  LineVerdict& mark = request.marks[request.line_index];
  mark.verdict = "ok";
  mark.against = second;
  mark.carried = chosen != nullptr;
  if (chosen != nullptr && chosen->thread) {
    mark.thread = chosen->thread;
  } else {
    mark.thread = second_mark.thread.value_or(second);
  }
  co_return true;
}

}  // namespace

Task<Result<bool>> judge_graph_line(const GraphLineRequest& request) {
  // Once a premise exists its result is final: an undecided graph check is not followed by a try
  // with the points.
  if (const std::optional<GraphPremise> premise = find_graph_premise(request)) {
    co_return co_await judge_as_graph(request, *premise);
  }
  co_return co_await judge_as_line_through(request);
}

}  // namespace kelvra::app
