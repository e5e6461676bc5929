/*
 * Derives two wrong parabolas from the coefficients and the vertex of a given one and uses them in
 * two ways. For a drawing, it asks whether all the points lie on one of the wrong curves; for an
 * equation line, it writes each wrong curve out as a line beside the right one. Both ways share
 * the same candidates, order and slots. A step that cannot be computed ends in no finding rather
 * than an error.
 */
#include "core/slips/parabola_slips.h"

#include <array>
#include <string>
#include <utility>

#include "core/drawing/curve_fits.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"
#include "core/slips/straight_line_slips.h"

namespace kelvra::core {

namespace {

// A slip together with the curve it would produce.
struct ParabolaSlipCandidate {
  Slip code;
  QuadraticCoefficients coefficients;
};

// In this order: the parabola turned about the horizontal line through its
// vertex, (−a, −b, 2k − c), and the parabola moved across the y axis,
// (a, −b, c). None when an operation leaves the bound.
std::optional<std::array<ParabolaSlipCandidate, 2>> parabola_slip_candidates(const QuadraticCoefficients& parabola,
                                                                             const Vertex& vertex) {
  // For y=x²−4x+3 the vertex is (2;−1), so 2k is −2 and the turned c is −2−3 = −5, giving
  // y=−x²+4x−5.
  const MathOutcome<BoundedRational> twice_k = rational_multiply(vertex.y, rational_from_integer(2));
  if (!twice_k) return std::nullopt;
  MathOutcome<BoundedRational> turned_c = rational_subtract(*twice_k, parabola.c);
  if (!turned_c) return std::nullopt;
  // Both candidates use −b. The vertex lies at x = −b/(2a), so negating a and b together keeps it,
  // while negating b alone mirrors it.
  const BoundedRational minus_b = rational_negate(parabola.b);
  return std::array<ParabolaSlipCandidate, 2>{
      ParabolaSlipCandidate{Slip::ParabolaUpsideDown,
                            {rational_negate(parabola.a), minus_b, std::move(*turned_c)}},
      ParabolaSlipCandidate{Slip::VertexSign, {parabola.a, minus_b, parabola.c}}};
}

std::vector<SlipSlot> parabola_slip_slots(const QuadraticCoefficients& parabola, const Vertex& vertex,
                                          const QuadraticCoefficients& drawn) {
  return {{"function", format_quadratic_text(parabola)},
          {"a", format_fraction_text(parabola.a)},
          {"vertex", "(" + format_fraction_text(vertex.x) + ";" + format_fraction_text(vertex.y) + ")"},
          {"drawn", format_quadratic_text(drawn)}};
}

// True for an empty span, which callers have to exclude themselves.
bool parabola_passes_through(const QuadraticCoefficients& parabola, std::span<const LatticePoint> points) {
  for (const LatticePoint& point : points) {
    // A value that cannot be computed counts as a miss, so extreme coordinates never confirm a
    // curve.
    const std::optional<BoundedRational> value = evaluate_quadratic_at(parabola, rational_from_integer(point.x));
    if (!value || *value != rational_from_integer(point.y)) return false;
  }
  return true;
}

}  // namespace

// The coefficients go through text and the reader, so the item has the shape of a typed line and
// its letters carry the given prefix.
std::optional<ScalarItem> parabola_item_from_coefficients(std::string_view prefix,
                                                          const QuadraticCoefficients& coefficients) {
  MathOutcome<ScalarReading> reading = read_scalar_item(format_quadratic_text(coefficients), prefix);
  if (!reading) return std::nullopt;
  return std::move(reading->item);
}

std::optional<DrawnParabolaSlip> classify_drawn_parabola(const QuadraticCoefficients& expected,
                                                         std::span<const LatticePoint> points) {
  // An empty drawing shows nothing, though every point of it lies anywhere.
  if (points.empty()) return std::nullopt;
  const std::optional<Vertex> vertex = parabola_vertex(expected);
  if (!vertex) return std::nullopt;
  const std::optional<std::array<ParabolaSlipCandidate, 2>> candidates = parabola_slip_candidates(expected, *vertex);
  if (!candidates) return std::nullopt;
  // The first fitting candidate wins, so points lying on both curves are reported as upside down.
  for (const ParabolaSlipCandidate& candidate : *candidates) {
    if (parabola_passes_through(candidate.coefficients, points)) {
      return DrawnParabolaSlip{candidate.code, parabola_slip_slots(expected, *vertex, candidate.coefficients)};
    }
  }
  return std::nullopt;
}

std::vector<LineSlipCandidate> detect_parabola_slips(const Expr& left, const Expr& right) {
  std::vector<LineSlipCandidate> findings;
  const Expr* other_side = side_beside_letter_y(left, right);
  if (other_side == nullptr) return findings;
  // other_side points at one of the two arguments, so comparing addresses tells which side holds
  // y. That letter's prefix is reused for the lines written below.
  const Expr& y_side = other_side == &right ? left : right;
  const std::string_view prefix = letter_prefix(y_side.as<expr::Symbol>()->id);

  const ScalarItem line = item::Relation{"eq", left, right};
  const std::optional<QuadraticCoefficients> parabola = sample_relation_at_small_values(line);
  // A straight line such as y=2x+1 fits with a = 0 and is turned away here.
  if (!parabola || rational_is_zero(parabola->a)) return findings;
  const std::optional<Vertex> vertex = parabola_vertex(*parabola);
  if (!vertex) return findings;
  // Rebuilt from the coefficients instead of taken from the input, so right and wrong lines are
  // written in the same way.
  const std::optional<ScalarItem> right_line = parabola_item_from_coefficients(prefix, *parabola);
  if (!right_line) return findings;
  const std::optional<std::array<ParabolaSlipCandidate, 2>> candidates = parabola_slip_candidates(*parabola, *vertex);
  if (!candidates) return findings;

  for (const ParabolaSlipCandidate& candidate : *candidates) {
    // Without a linear term the parabola moved across the y axis is itself.
    if (candidate.coefficients == *parabola) continue;
    std::optional<ScalarItem> wrong = parabola_item_from_coefficients(prefix, candidate.coefficients);
    // A candidate that does not read is skipped alone; the other may still be reported.
    if (!wrong) continue;
    // right_line is copied because both candidates may need it.
    findings.push_back({parabola_slip_slots(*parabola, *vertex, candidate.coefficients),
                        format_quadratic_text(*parabola), std::move(*wrong), *right_line, candidate.code});
  }
  return findings;
}

}  // namespace kelvra::core
