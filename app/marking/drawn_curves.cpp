/*
 * Settles a drawn curve by checking its points one at a time against a single chosen curve and
 * stopping at the first point that is not established. The line's verdict is pushed before
 * anything else, since each later write goes through state.verdict(). The target comes from the
 * working or from the answer, and the points are then sorted so that those with small x are asked
 * first. A step is recorded as evidence before the verdict becomes "ok" or "wrong", so a failed
 * recording returns its error with neither word set.
 */
#include "app/marking/drawn_curves.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/marking/function_lines.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/marking/witness_report.h"
#include "app/reading/written_lines.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// The curve a drawing is checked on, with the lines its verdict names.
struct DrawnCurveTarget {
  ItemRef item;
  // Empty when the target is the answer, which has no line position to name.
  std::optional<std::uint64_t> against;
  std::uint64_t thread = 0;
  bool from_answer = false;
};

// A function line of the working wins over the answer. An answer that is a point gives no curve,
// so the result is then empty.
std::optional<DrawnCurveTarget> choose_drawn_curve_target(const JudgingState& state) {
  const core::Notation& notation = state.context.notation;
  if (auto line = latest_plane_equation_line(state.lines, state.threads, state.recent_threads, notation)) {
    return DrawnCurveTarget{line->latest_item, line->latest_line, line->opening_line, false};
  }
  if (!state.answer_is_point && state.answer_item) {
    return DrawnCurveTarget{*state.answer_item, std::nullopt, state.index, true};
  }
  return std::nullopt;
}

void mark_drawn_curve_target(LineVerdict& verdict, const DrawnCurveTarget& target, bool on_curve) {
  verdict.verdict = on_curve ? "ok" : "wrong";
  verdict.against = target.against;
  verdict.thread = target.thread;
  // Set both ways for the answer, true on the curve and false off it; for a line of the working it
  // is left alone.
  if (target.from_answer) verdict.problem = on_curve;
}

}  // namespace

std::vector<core::LatticePoint> curve_points_in_check_order(std::vector<core::LatticePoint> points) {
  // The distance from the axis is compared as unsigned so that the most
  // negative x has one too.
  const auto distance = [](std::int64_t x) {
    // Negating after the cast wraps instead of overflowing: -3 gives 3, and the least int64 gives
    // 2^63, which a signed value cannot hold.
    return x < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  };
  std::ranges::stable_sort(points, [&](const core::LatticePoint& a, const core::LatticePoint& b) {
    const std::uint64_t da = distance(a.x);
    const std::uint64_t db = distance(b.x);
    if (da != db) return da < db;
    // False both ways for equal x, so the stable sort keeps those points in drawing order.
    return a.x >= 0 && b.x < 0;
  });
  return points;
}

std::string lattice_point_text(const core::LatticePoint& point) {
  return "(" + std::to_string(point.x) + ";" + std::to_string(point.y) + ")";
}

Task<Result<void>> judge_drawn_curve(JudgingState& state, std::vector<core::LatticePoint> points) {
  state.verdicts.emplace_back();
  const std::optional<DrawnCurveTarget> target = choose_drawn_curve_target(state);
  if (!target) {
    state.verdict().verdict = "given";
    state.verdict().thread = state.index;
    co_return Result<void>{};
  }
  MarkerContext& context = state.context;
  // Declared outside the loop because the evidence for "ok" names the last point checked.
  std::string expression;
  for (const core::LatticePoint& point : curve_points_in_check_order(std::move(points))) {
    expression = written_line_to_expression(lattice_point_text(point), context.notation);
    RelationAnswer check = co_await check_relation(context, target->item, expression, "on");
    if (check.outcome == "established") continue;
    // Neither answer settles the point: keep the code, leave the verdict word as it was created
    // and ask about no further point.
    if (check.outcome != "refuted") {
      state.verdict().code = std::move(check.code);
      co_return Result<void>{};
    }
    const StepEvidenceRequest evidence{context, target->item, expression, "on", "refuted", state.index, state.line()};
    auto recorded = co_await record_step_evidence(evidence);
    if (!recorded) co_return std::unexpected(std::move(recorded.error()));
    mark_drawn_curve_target(state.verdict(), *target, false);
    WitnessReport witness = co_await build_witness_report(context, target->item, *recorded,
                                                          check.witness());
    state.verdict().witness = std::move(witness);
    // The slip question takes the whole line as written, not just the point that failed.
    std::optional<core::JsonBox> slip = co_await find_line_slip(
        context, target->item, written_line_to_expression(state.line().text, context.notation), "on", false);
    if (slip) state.verdict().slip = std::move(*slip);
    co_return Result<void>{};
  }
  const StepEvidenceRequest evidence{context, target->item, expression, "on", "established", state.index,
                                     state.line()};
  auto recorded = co_await record_step_evidence(evidence);
  if (!recorded) co_return std::unexpected(std::move(recorded.error()));
  mark_drawn_curve_target(state.verdict(), *target, true);
  co_return Result<void>{};
}

}  // namespace kelvra::app
