#pragma once

// A line that states a curve or a straight line in x and y, judged as the
// graph of the function the working (or the exercise's answer) stated
// before it or, when there is none, as the line through the two points the
// working stated last.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

struct GraphLineRequest {
  MarkerContext& context;
  const std::vector<WrittenLine>& lines;
  // One mark per walked line; the current line's is written.
  std::vector<LineVerdict>& marks;
  std::string conclusion;
  // The lines that stated a point, the most recent last.
  const std::vector<std::size_t>& point_lines;
  const std::vector<WorkingThread>& threads;
  const std::vector<std::size_t>& recent_threads;
  std::uint64_t line_index = 0;
  // The answer's accepted item when the answer is no point; none when none.
  const ItemRef* given_function = nullptr;
};

// Whether the line was judged. A step the document has no room for
// leaves the line "too_long" (judged). The request is borrowed for the whole
// call: keep it in a named object.
Task<Result<bool>> judge_graph_line(const GraphLineRequest& request);

}  // namespace kelvra::app
