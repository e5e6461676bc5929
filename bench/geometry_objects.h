#pragma once

// The construction the geometry benchmarks time: two free points A(0, 0)
// and B(4, 2) and eighteen objects built from them (midpoints, lines,
// circles, intersections, a perpendicular, a projection and the four
// transformations), as the window sends it.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace kelvra::bench {

inline nlohmann::json object(std::string id, nlohmann::json constructor) {
  return {{"id", id}, {"label", id}, {"constructor", std::move(constructor)}};
}

inline nlohmann::json two_of(std::string_view kind, std::string_view first, std::string_view second) {
  return {{"kind", kind}, {"first", first}, {"second", second}};
}

// Every object of the construction depends on the two free points.
inline nlohmann::json twenty_objects() {
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back(object("A", {{"kind", "freePoint"}, {"x", "0"}, {"y", "0"}}));
  objects.push_back(object("B", {{"kind", "freePoint"}, {"x", "4"}, {"y", "2"}}));
  objects.push_back(object("M", two_of("midpoint", "A", "B")));
  objects.push_back(object("v", two_of("vector", "A", "B")));
  objects.push_back(object("l", two_of("line", "A", "B")));
  objects.push_back(object("s", two_of("segment", "A", "M")));
  objects.push_back(object("c", {{"kind", "circle"}, {"centre", "A"}, {"radius", "3"}}));
  objects.push_back(object("d", {{"kind", "circle"}, {"centre", "B"}, {"radius", "2"}}));
  objects.push_back(object("P", {{"kind", "intersection"}, {"first", "l"}, {"second", "c"}, {"branch", "upper"}}));
  objects.push_back(object("Q", {{"kind", "intersection"}, {"first", "c"}, {"second", "d"}, {"branch", "left"}}));
  objects.push_back(object("p", {{"kind", "perpendicular"}, {"line", "l"}, {"point", "M"}}));
  objects.push_back(object("q", {{"kind", "parallel"}, {"line", "l"}, {"point", "Q"}}));
  objects.push_back(object("R", {{"kind", "projection"}, {"point", "Q"}, {"line", "l"}}));
  objects.push_back(object("C", {{"kind", "pointOnCircle"}, {"circle", "d"}, {"angle", "pi/2"}}));
  objects.push_back(object("T", {{"kind", "translation"}, {"object", "Q"}, {"vector", "v"}}));
  objects.push_back(object("U", {{"kind", "rotation"}, {"object", "M"}, {"centre", "A"}, {"angle", "pi/2"}}));
  objects.push_back(object("V", {{"kind", "reflection"}, {"object", "Q"}, {"line", "p"}}));
  objects.push_back(object("W", {{"kind", "dilation"}, {"object", "c"}, {"centre", "B"}, {"factor", "1/2"}}));
  objects.push_back(object("N", two_of("midpoint", "P", "Q")));
  objects.push_back(object("t", two_of("segment", "R", "N")));
  return objects;
}

}  // namespace kelvra::bench
