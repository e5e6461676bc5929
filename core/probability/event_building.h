#pragma once

// Events the operations build from others: an event met under a condition,
// and the outcomes of a counting construction that follow a path and begin
// with given members.

#include <vector>

#include "core/json/json_box.h"
#include "core/probability/event_expr.h"

namespace kelvra::core {

// A copy of `first` when `second` is the whole space, a copy of `second`
// when `first` is, else "all" of the two in that order.
EventExpr probability_event_intersection(const EventExpr& first, const EventExpr& second);

// "tagIs" for every alternative the path takes (with the steps before it),
// then "positionIs" at positions 0, 1, ... of the primitive at the whole
// path for the members of `prefix`; none is the whole space, one is itself,
// more are "all" of them in that order (any number of terms).
EventExpr probability_prefix_event(const std::vector<PathStep>& path, const std::vector<JsonBox>& prefix);

}  // namespace kelvra::core
