#pragma once

// The typical slips on a parabola y = a·x² + b·x + c: drawn or written
// upside down about its vertex ("parabola-upside-down"), or moved across
// the y axis so that its vertex's first coordinate changes sign
// ("vertex-sign"). One detector reads an equation line, the other judges the
// lattice points of a drawn curve against the expected parabola.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/drawing/answer_texts.h"
#include "core/expr.h"
#include "core/slips/catalogue.h"
#include "core/weigh.h"

namespace kelvra::core {

// The parabola written as an answer text and read with the letters' prefix;
// none when the text does not read.
std::optional<ScalarItem> parabola_item_from_coefficients(std::string_view prefix,
                                                          const QuadraticCoefficients& coefficients);

// What a drawing shows: the slip and its slots.
struct DrawnParabolaSlip {
  Slip code = Slip::ParabolaUpsideDown;
  std::vector<SlipSlot> slots;
  friend bool operator==(const DrawnParabolaSlip&, const DrawnParabolaSlip&) = default;
};

// "parabola-upside-down" when every point lies on the expected parabola
// turned about its vertex, else "vertex-sign" when every point lies on it
// moved across the y axis, with the slots "function", "a", "vertex" and
// "drawn"; none otherwise. No points show no slip.
std::optional<DrawnParabolaSlip> classify_drawn_parabola(const QuadraticCoefficients& expected,
                                                         std::span<const LatticePoint> points);

// On y = e (or e = y) in the letters x and y whose values at x = −2 to 2 are
// those of a parabola (a ≠ 0): "parabola-upside-down" and then
// "vertex-sign", each unless its parabola is the line's own, with the slots
// "function", "a", "vertex" and "drawn" and the parabola's text as right
// text. Never fails; any other line gives nothing.
std::vector<LineSlipCandidate> detect_parabola_slips(const Expr& left, const Expr& right);

}  // namespace kelvra::core
