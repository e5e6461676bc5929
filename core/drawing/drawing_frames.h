#pragma once

// Small helpers of drawn answers: whether the frame a drawing names can be
// marked at all, the x term of a drawn line's equation, and the resolver
// that the checker of periodic lines hands to the tree substitution for the
// value it tries in place of a trigonometric call.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/drawing/stroke_readings.h"
#include "core/expr.h"

namespace kelvra::core {

// The widest axis a marked drawing may show: a square grid a student can
// still point at on a screen.
inline constexpr std::int64_t kReferencialSpanLimit = 60;

// The grid steps a drawing may name.
inline constexpr std::int64_t kReferencialSteps[] = {1, 2, 5};

// A step of 1, 2 or 5 and, on each axis, least < greatest, at most
// kReferencialSpanLimit between them and both multiples of the step (signed:
// -10 with step 5 passes). The span is taken without overflow, so the ends
// may be any 64-bit integers.
bool is_valid_referencial(const DrawingGrid& frame);

// The coefficient followed by x: "-1" gives -x, "1" gives x, anything else
// is kept as written (3/2x, 0x).
std::string format_x_term(std::string coefficient);

// A name resolver holding one expression: a copy of it for the name
// "trig:value" exactly, nothing for any other name.
using NameResolver = std::function<std::optional<Expr>(std::string_view)>;
NameResolver resolve_trig_value(Expr value);

}  // namespace kelvra::core
