#pragma once

// A line that states a point (A = (2; 3), or the pair alone) is checked on
// what it must agree with: an earlier point of the same name, the exercise's
// answer when that is a point, the vertex of the quadratic in force for a
// point named V, or the latest function line. A point with nothing to agree
// with is taken as given and remembered under its name.

#include <optional>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/reading/written_lines.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The pair (x;y) of two coordinate texts, as the marker writes a point.
std::string point_pair_text(std::string_view x, std::string_view y);

// The slip of a vertex written with the sign of its x turned: {"kind":
// "vertex-sign", "right": V(x;y), "values": {"asked": (x;y), "marked":
// (-x;y)}}; none when the point is not that, or when the vertex's x is 0.
// The point's minus may be written "−".
std::optional<core::JsonBox> vertex_sign_slip(const PointReading& point, std::string_view vertex_x,
                                              std::string_view vertex_y);

// Settles the current line, whose fresh verdict the walk has pushed, and
// notes it among the point lines. Fails only when an item cannot be
// accepted or a step cannot be recorded as it was checked.
Task<Result<void>> judge_point_line(JudgingState& state, const PointReading& point);

}  // namespace kelvra::app
