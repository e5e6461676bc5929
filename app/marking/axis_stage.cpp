/*
 * Marks a drawn line x = number against the axis of symmetry of the quadratic in force.
 * judge_drawn_line tries this first and hands the line to judge_line_as_graph when judge_axis_line
 * returns false. judge_axis_line enters the axis formula as an item, checks the line against it,
 * records the step, and only then writes the outcome into the shared marks. A refuted line also
 * gets a witness and, when its number is the vertex's x negated, a slip.
 */
#include "app/marking/axis_stage.h"

#include <utility>
#include <variant>

#include "app/json/marking_json.h"
#include "app/marking/formula_stages.h"
#include "app/marking/function_lines.h"
#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/marking/witness_report.h"
#include "core/drawing/curve_fits.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"
#include "core/text/replace.h"
#include "core/text/trim.h"

namespace kelvra::app {

// Each coefficient keeps its own brackets, so a negative one cannot run into the sign before it: a
// = 2, b = -3 gives x=-(-3)/(2·(2)).
std::string axis_formula_text(const core::QuadraticCoefficients& coefficients) {
  return "x=-(" + core::format_fraction_text(coefficients.b) + ")/(2·(" + core::format_fraction_text(coefficients.a) +
         "))";
}

std::optional<core::JsonBox> axis_sign_slip(std::string_view expression,
                                            const core::QuadraticCoefficients& coefficients) {
  const auto vertex = core::parabola_vertex(coefficients);
  const std::size_t equals = expression.find('=');
  if (!vertex || equals == std::string_view::npos) return std::nullopt;
  // The comparison is by text, not by value: for x² − 3x + 2 the vertex is at 3/2, so "-3/2"
  // matches and "-1.5" does not. Zero is its own opposite, so this must be asked only about a line
  // already found wrong, as judge_axis_line does.
  const std::string opposite = core::format_fraction_text(core::rational_negate(vertex->x));
  std::string value = core::trimmed_utf8(expression.substr(equals + 1));
  core::replace_every(value, "−", "-");
  if (value != opposite) return std::nullopt;
  return core::write_json_box(
      MarkerSlip{std::string(core::slip_code(core::Slip::VertexSign)), std::nullopt, {{"axis", "x=" + opposite}}});
}

Task<Result<bool>> judge_axis_line(const AxisLineRequest& request) {
  const std::optional<QuadraticInForce> quadratic =
      quadratic_in_force(request.lines, request.threads, request.recent_threads, request.context.notation,
                         request.answer_text);
  if (!quadratic) co_return false;
  auto accepted = co_await accept_expression_item(request.context, axis_formula_text(quadratic->coefficients));
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  const auto* formula = std::get_if<ItemAccepted>(&*accepted);
  if (formula == nullptr) co_return false;
  const ItemRef formula_item = formula->item;
  RelationAnswer checked = co_await check_equivalent(request.context, formula_item, request.conclusion);
  // Any other outcome decides nothing, so the mark stays untouched and the caller may still try
  // the line as a graph.
  if (checked.outcome != "established" && checked.outcome != "refuted") co_return false;

  const StepEvidenceRequest evidence{.context = request.context,
                                     .premise = formula_item,
                                     .conclusion = request.conclusion,
                                     .relation = "equivalent",
                                     .asked = checked.outcome,
                                     .line_index = request.line_index,
                                     .line = request.lines[request.line_index]};
  auto recorded = co_await record_step_evidence(evidence);
  // This reference is held across the later co_await, so marks must already have an entry at
  // line_index and must not be resized meanwhile.
  LineVerdict& mark = request.marks[request.line_index];
  if (!recorded) {
    if (recorded.error().code != kDocumentLimitCode) co_return std::unexpected(std::move(recorded.error()));
    // A full document replaces the whole mark, and returning true keeps the line from being judged
    // again as a graph. Other errors go up to the caller.
    mark = verdict_with_code(std::string(kTooLongCode));
    co_return true;
  }
  // Stays empty when the quadratic did not come from a line of the working; the mark then has no
  // line to be against.
  std::optional<std::uint64_t> function_line;
  if (const auto* from_line = std::get_if<QuadraticFromLine>(&quadratic->source)) function_line = from_line->line;
  mark.against = function_line;
  mark.thread = quadratic->opening_line;
  mark.formula = quadratic_formula_value("axis", function_line, quadratic->coefficients);
  if (checked.outcome == "established") {
    mark.verdict = "ok";
    co_return true;
  }
  mark.verdict = "wrong";
  mark.witness = co_await build_witness_report(request.context, formula_item, *recorded,
                                               checked.witness());
  if (auto slip = axis_sign_slip(request.conclusion, quadratic->coefficients)) mark.slip = std::move(*slip);
  co_return true;
}

Task<Result<bool>> judge_drawn_line(JudgingState& state) {
  if (axis_line_matches(state.expression)) {
    const AxisLineRequest request{.context = state.context,
                                  .lines = state.lines,
                                  .marks = state.verdicts,
                                  .conclusion = state.expression,
                                  .threads = state.threads,
                                  .recent_threads = state.recent_threads,
                                  .line_index = state.index,
                                  .answer_text = state.plain_answer};
    auto judged = co_await judge_axis_line(request);
    // An error and a judged line both end here; just a plain false goes on to the graph.
    if (!judged || *judged) co_return judged;
  }
  co_return co_await judge_line_as_graph(state);
}

}  // namespace kelvra::app
