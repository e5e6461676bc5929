#pragma once

// A drawn line x = number stated as the axis of symmetry of the parabola in
// force: compared with the axis formula x = -b/(2a) written from the
// function's exact coefficients, with the slip of the opposite sign.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"
#include "core/weigh.h"

namespace kelvra::app {

struct AxisLineRequest {
  MarkerContext& context;
  const std::vector<WrittenLine>& lines;
  // One mark per walked line; the current line's is written.
  std::vector<LineVerdict>& marks;
  std::string conclusion;
  const std::vector<WorkingThread>& threads;
  const std::vector<std::size_t>& recent_threads;
  std::uint64_t line_index = 0;
  // The exercise's answer as plain expression text, when there is one.
  const std::optional<std::string>& answer_text;
};

// x=-(b)/(2·(a)), each coefficient a plain rational text.
std::string axis_formula_text(const core::QuadraticCoefficients& coefficients);

// The "vertex-sign" slip of a line whose value after its first "=" is the
// vertex's x with the opposite sign; none otherwise, and for a quadratic
// without a vertex.
std::optional<core::JsonBox> axis_sign_slip(std::string_view expression,
                                            const core::QuadraticCoefficients& coefficients);

// Whether the line was judged. A step the document has no room for
// leaves the line "too_long" (judged). The request is borrowed for the whole
// call: keep it in a named object.
Task<Result<bool>> judge_axis_line(const AxisLineRequest& request);

// A drawn line of the walk: as an axis of symmetry when it reads x = number,
// then, when that did not judge it, as a graph or the line through two
// points. Whether it was judged.
Task<Result<bool>> judge_drawn_line(JudgingState& state);

}  // namespace kelvra::app
