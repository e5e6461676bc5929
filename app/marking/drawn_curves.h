#pragma once

// A curve the student drew ("curva" and its grid points) is judged point by
// point against the curve the working is about: the latest function line of
// the working or, when there is none, the exercise's answer.

#include <string>
#include <vector>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/run_time/run_time.h"
#include "core/drawing/answer_texts.h"

namespace kelvra::app {

// The points in the order they are checked: nearest the y axis first, of
// two points as near the one with x not negative first, and points with the
// same x in the order they were drawn.
std::vector<core::LatticePoint> curve_points_in_check_order(std::vector<core::LatticePoint> points);

// A grid point as the pair (x;y), whole numbers in decimal.
std::string lattice_point_text(const core::LatticePoint& point);

// Pushes the current line's verdict and settles it: "ok" when every point
// lies on the curve, "wrong" at the first point that does not (its witness
// and slip), "given" when there is no curve, or "unjudged" with the code of
// a check that could not decide. Fails only when a step cannot be recorded
// as it was checked.
Task<Result<void>> judge_drawn_curve(JudgingState& state, std::vector<core::LatticePoint> points);

}  // namespace kelvra::app
