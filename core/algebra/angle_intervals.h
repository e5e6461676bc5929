#pragma once

// Intervals of angles as students write them beside a trigonometric
// equation: [0, 2π[, x ∈ ]0°; 360°[, (−π/2, π/2), by hand or in LaTeX, with
// either bracket convention and with commas or semicolons. The ends are
// exact numbers of half-turns, like every angle of the periodic lines.

#include <optional>
#include <string>
#include <string_view>

#include "core/notation.h"
#include "core/rational.h"

namespace kelvra::core {

struct AngleInterval {
  BoundedRational lower{};  // lower ≤ upper
  BoundedRational upper{};
  bool lowerClosed = false;
  bool upperClosed = false;
  bool inDegrees = false;  // the text wrote its ends in degrees
  friend bool operator==(const AngleInterval &, const AngleInterval &) = default;
};

// The interval a text writes, optionally after one letter and "∈". None for
// anything else: no brackets, no separator, an end that is not an exact
// multiple of π (in radians) or an exact number of degrees, an infinite end,
// or a lower end above the upper one.
std::optional<AngleInterval> read_angle_interval_text(std::string_view text);

// One end in half-turns: in degrees a number of degrees (the degree mark may
// be written), in radians an exact multiple of π. None for any letter or
// any other value.
std::optional<BoundedRational> read_angle_interval_endpoint(std::string_view text, bool in_degrees);

// "[" or the row's open text, the lower end, the row's separator, the upper
// end, "]" or the row's close text; the ends as `angle_latex` writes them, in
// degrees when the interval is. None when an end in degrees leaves the bound.
std::optional<std::string> angle_interval_latex(const AngleInterval &interval, const NotationInterval &notation);

}  // namespace kelvra::core
