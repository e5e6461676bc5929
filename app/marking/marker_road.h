#pragma once

// Which road the marker judges a working's lines on. The fast road is the
// program's; the full road asks every question as a notebook command of the
// scratch notebook and is kept so that tests can hold the fast road to it.
// Both: every working is judged on the full road first, in a notebook of its
// own, then on the fast road, and a difference between the two markings is
// the run's failure.

#include <string_view>

namespace kelvra::app {

enum class MarkerRoad { fast, full, both };

// For tests only; the program never changes the road.
void set_marker_road(MarkerRoad road);
MarkerRoad marker_road();

// The failure of a working whose markings differ between the roads.
inline constexpr std::string_view kMarkerRoadsDifferCode = "marker_roads_differ";

}  // namespace kelvra::app
