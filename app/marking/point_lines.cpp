/*
 * Judges one line of a working that states a point, and writes the result into the line's verdict.
 * judge_point_line picks a single reference, and check_point_on_reference then tests the relation
 * "on" against it, records the step and explains a failure. With no reference, the point is
 * accepted as given and, if named, becomes the reference for later lines of that name. The steps
 * share JudgingState. A failed call returns its error at once, while a refusal or undecided check
 * only sets a code on the verdict and counts as success.
 */
#include "app/marking/point_lines.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "app/json/marking_json.h"
#include "app/marking/function_lines.h"
#include "app/marking/points_and_pairs.h"
#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/marking/witness_report.h"
#include "core/drawing/curve_fits.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kVertexPointName = "V";
constexpr std::string_view kPointLineMinusSign = "\xE2\x88\x92";  // −

// The vertex of the quadratic in force, as a named V must give it.
struct PointVertex {
  QuadraticInForce quadratic;
  std::string x;
  std::string y;
  // Empty when the document did not accept the vertex; x and y still serve the formula and the
  // sign slip.
  std::optional<ItemRef> item;
};

// What a point is checked on, with the lines its verdict names.
struct PointReference {
  ItemRef item;
  // Empty when the reference is the answer, or a quadratic that did not come from a line.
  std::optional<std::uint64_t> line;
  std::uint64_t thread = 0;
};

std::optional<std::uint64_t> quadratic_source_line(const QuadraticInForce& quadratic) {
  if (const auto* from_line = std::get_if<QuadraticFromLine>(&quadratic.source)) return from_line->line;
  return std::nullopt;
}

std::string point_text_with_plain_minus(std::string_view text) {
  std::string plain(text);
  // The sign is three bytes and its replacement one, so the search resumes one byte after the
  // match.
  for (std::size_t at = plain.find(kPointLineMinusSign); at != std::string::npos;
       at = plain.find(kPointLineMinusSign, at + 1)) {
    plain.replace(at, kPointLineMinusSign.size(), "-");
  }
  return plain;
}

// The working's document takes no item past its limit; a step recorded then
// would be refused, and the line is too long to judge instead.
bool point_document_full(const MarkerContext& context) {
  return context.document.item_count() >= kMarkerItemLimit;
}

// Keeps one line per name: earlier lines bearing this name are dropped before the current one is
// added. An unnamed point displaces nothing.
void note_point_line(JudgingState& state, const PointReading& point) {
  if (point.name) {
    std::erase_if(state.point_lines, [&](std::size_t line) {
      return !line_is_not_named_point(state.lines, state.context.notation, *point.name, line);
    });
  }
  state.point_lines.push_back(state.index);
}

// The vertex of the quadratic in force, accepted as an item when the
// working's document takes it.
Task<Result<std::optional<PointVertex>>> point_vertex(JudgingState& state) {
  auto quadratic =
      quadratic_in_force(state.lines, state.threads, state.recent_threads, state.context.notation, state.plain_answer);
  if (!quadratic) co_return std::optional<PointVertex>();
  auto vertex = core::parabola_vertex(quadratic->coefficients);
  if (!vertex) co_return std::optional<PointVertex>();
  // The coefficients were already read for the vertex, so the quadratic can be moved here. For x²
  // - 4x + 7 the texts are "2" and "3", and the item is written as (2;3).
  PointVertex found{std::move(*quadratic), core::format_fraction_text(vertex->x), core::format_fraction_text(vertex->y),
                    std::nullopt};
  auto accepted = co_await accept_expression_item(
      state.context, written_line_to_expression(point_pair_text(found.x, found.y), state.context.notation));
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  if (const auto* item = std::get_if<ItemAccepted>(&*accepted)) found.item = item->item;
  co_return std::optional<PointVertex>(std::move(found));
}

// The order is the priority: an earlier point of the same name, the answer if it is a point, the
// vertex, then the latest thread in x and y. A vertex without an item is passed over, so the point
// may then be checked on that latest thread.
std::optional<PointReference> choose_point_reference(const JudgingState& state, const NamedPoint* earlier,
                                                     const std::optional<PointVertex>& vertex) {
  // A point taken as given opens its own thread, so its line serves as both the line and the
  // thread.
  if (earlier != nullptr) return PointReference{earlier->item, earlier->line, earlier->line};
  if (state.answer_is_point && state.answer_item) return PointReference{*state.answer_item, std::nullopt, state.index};
  if (vertex && vertex->item) {
    return PointReference{*vertex->item, quadratic_source_line(vertex->quadratic), vertex->quadratic.opening_line};
  }
  if (auto line = find_latest_xy_thread(state.recent_threads, state.threads, state.lines, state.context.notation)) {
    return PointReference{line->latest_item, line->latest_line, line->opening_line};
  }
  return std::nullopt;
}

// Nothing to check the point on: it is taken as given, under its name.
Task<Result<void>> accept_point_as_given(JudgingState& state, const PointReading& point) {
  auto accepted = co_await accept_expression_item(state.context, state.expression);
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  if (const auto* refused = std::get_if<ItemNotAccepted>(&*accepted)) {
    // A full document is reported as a line too long to judge; other refusal codes pass through.
    // The name is not stored, so later lines cannot be checked against a refused point.
    state.verdict().code = refused->code == kDocumentLimitCode ? std::string(kTooLongCode) : refused->code;
    co_return Result<void>{};
  }
  const ItemRef& item = std::get<ItemAccepted>(*accepted).item;
  state.verdict().verdict = "given";
  state.verdict().thread = state.index;
  if (point.name) state.named_points[*point.name] = NamedPoint{state.index, item};
  co_return Result<void>{};
}

Task<Result<void>> check_point_on_reference(JudgingState& state, const PointReading& point,
                                            const PointReference& reference,
                                            const std::optional<PointVertex>& vertex) {
  MarkerContext& context = state.context;
  RelationAnswer check = co_await check_relation(context, reference.item, state.expression, "on");
  // Anything but these two outcomes leaves the point undecided: only the code is set, and no step
  // is recorded.
  if (check.outcome != "established" && check.outcome != "refuted") {
    state.verdict().code = std::move(check.code);
    co_return Result<void>{};
  }
  // Must come before recording, since a full document would refuse the step.
  if (point_document_full(context)) {
    state.verdict().code = std::string(kTooLongCode);
    co_return Result<void>{};
  }
  const StepEvidenceRequest evidence{context, reference.item, state.expression, "on", check.outcome, state.index,
                                     state.line()};
  auto recorded = co_await record_step_evidence(evidence);
  if (!recorded) co_return std::unexpected(std::move(recorded.error()));
  const bool on_reference = check.outcome == "established";
  LineVerdict& verdict = state.verdict();
  verdict.thread = reference.thread;
  verdict.against = reference.line;
  // With no line to name, the verdict refers to the problem instead: true if the point fits, false
  // if not.
  if (!reference.line) verdict.problem = on_reference;
  verdict.verdict = on_reference ? "ok" : "wrong";
  if (!on_reference) {
    // The witness report needs the evidence recorded above, so it cannot be built earlier.
    WitnessReport witness = co_await build_witness_report(context, reference.item, *recorded,
                                                          check.witness());
    state.verdict().witness = std::move(witness);
    std::optional<core::JsonBox> slip =
        co_await find_line_slip(context, reference.item, state.expression, "on", false);
    if (slip) state.verdict().slip = std::move(*slip);
  }
  // Depends on the vertex, not on which reference was used: the formula is attached to right and
  // wrong points alike.
  if (vertex) {
    state.verdict().formula = quadratic_formula_value("vertex", quadratic_source_line(vertex->quadratic),
                                                      vertex->quadratic.coefficients);
    if (!on_reference) {
      // Runs after the general slip search, so a sign slip found here replaces that result.
      if (auto turned = vertex_sign_slip(point, vertex->x, vertex->y)) state.verdict().slip = std::move(*turned);
    }
  }
  co_return Result<void>{};
}

}  // namespace

std::string point_pair_text(std::string_view x, std::string_view y) {
  std::string text = "(";
  text += x;
  text += ';';
  text += y;
  text += ')';
  return text;
}

// Recognises a vertex whose x has the wrong sign and whose y is right: for vertex (2;3), a written
// (-2;3) matches, but (-2;-3) does not. The comparison is on text, so an equal value spelled
// differently is not matched.
std::optional<core::JsonBox> vertex_sign_slip(const PointReading& point, std::string_view vertex_x,
                                              std::string_view vertex_y) {
  // Zero has no opposite sign to mistake.
  if (vertex_x.empty() || vertex_x == "0") return std::nullopt;
  const std::string opposite_x =
      vertex_x.starts_with('-') ? std::string(vertex_x.substr(1)) : "-" + std::string(vertex_x);
  if (point_text_with_plain_minus(point.x) != opposite_x || point_text_with_plain_minus(point.y) != vertex_y) {
    return std::nullopt;
  }
  return core::write_json_box(MarkerSlip{std::string(core::slip_code(core::Slip::VertexSign)),
                                         "V" + point_pair_text(vertex_x, vertex_y),
                                         {{"asked", point_pair_text(vertex_x, vertex_y)},
                                          {"marked", point_pair_text(opposite_x, vertex_y)}}});
}

Task<Result<void>> judge_point_line(JudgingState& state, const PointReading& point) {
  const NamedPoint* earlier = nullptr;
  if (point.name && !state.named_points.empty()) {
    if (auto found = state.named_points.find(*point.name); found != state.named_points.end()) earlier = &found->second;
  }
  std::optional<PointVertex> vertex;
  // Repeats the first two choices of choose_point_reference, so no vertex is offered to the
  // document when an earlier point or the answer would win anyway. An unnamed point never equals
  // "V".
  if (earlier == nullptr && !(state.answer_is_point && state.answer_item) && point.name == kVertexPointName) {
    auto found = co_await point_vertex(state);
    if (!found) co_return std::unexpected(std::move(found.error()));
    vertex = std::move(*found);
  }
  const std::optional<PointReference> reference = choose_point_reference(state, earlier, vertex);
  if (reference) {
    auto checked = co_await check_point_on_reference(state, point, *reference, vertex);
    if (!checked) co_return std::unexpected(std::move(checked.error()));
  } else {
    auto given = co_await accept_point_as_given(state, point);
    if (!given) co_return std::unexpected(std::move(given.error()));
  }
  // Reached after a refusal or an undecided check too, so such lines still count as point lines;
  // only an error skips it.
  note_point_line(state, point);
  co_return Result<void>{};
}

}  // namespace kelvra::app
