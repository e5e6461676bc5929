/*
 * Holds the road in one process-wide atomic, so threads may read and set it at once; relaxed order
 * synchronises no other memory.
 */
#include "app/marking/marker_road.h"

#include <atomic>

namespace kelvra::app {

namespace {

std::atomic<MarkerRoad> current_road{MarkerRoad::fast};

}  // namespace

void set_marker_road(MarkerRoad road) { current_road.store(road, std::memory_order_relaxed); }

MarkerRoad marker_road() { return current_road.load(std::memory_order_relaxed); }

}  // namespace kelvra::app
