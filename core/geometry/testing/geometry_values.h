#pragma once

// Short builders of computed geometry values with small whole coordinates,
// and a compact text of a value's exact shape, so that a table of cases
// states each input and each expected value in one line:
// "point (sqrt(2), sqrt(2))", "line (0, 0) along (1, 1)",
// "circle (0, 0) radius 2", "emptySet".

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

#include "core/functions/testing/exact_values.h"
#include "core/geometry/construction.h"

namespace kelvra::core::testing {

inline GeometryPoint gp(std::int64_t x, std::int64_t y) { return {fx_num(x), fx_num(y)}; }
inline GeometryValue point_at(std::int64_t x, std::int64_t y) { return geometry_value::Point{gp(x, y)}; }
inline GeometryValue line_along(GeometryPoint origin, GeometryPoint direction) {
  return geometry_value::Line{std::move(origin), std::move(direction)};
}
inline GeometryValue circle_about(GeometryPoint centre, FunctionExpr radius) {
  const bool degenerate = radius == fx_num(0);
  return geometry_value::Circle{std::move(centre), std::move(radius), degenerate};
}

inline std::string point_shape(const GeometryPoint& point) {
  return "(" + exact_shape(point.x) + ", " + exact_shape(point.y) + ")";
}

inline std::string geometry_shape(const GeometryValue& value) {
  namespace gv = geometry_value;
  return std::visit(
      [](const auto& kind) -> std::string {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, gv::Point>) {
          return "point " + point_shape(kind.point);
        } else if constexpr (std::is_same_v<Kind, gv::Vector>) {
          return "vector " + point_shape(kind.origin) + " to " + point_shape(kind.end);
        } else if constexpr (std::is_same_v<Kind, gv::Line>) {
          return "line " + point_shape(kind.origin) + " along " + point_shape(kind.direction);
        } else if constexpr (std::is_same_v<Kind, gv::Segment>) {
          return "segment " + point_shape(kind.start) + " to " + point_shape(kind.end);
        } else if constexpr (std::is_same_v<Kind, gv::Circle>) {
          return std::string(kind.degenerate ? "degenerate " : "") + "circle " + point_shape(kind.centre) + " radius " +
                 exact_shape(kind.radius);
        } else if constexpr (std::is_same_v<Kind, gv::FunctionCurve>) {
          return "curve of " + kind.function;
        } else if constexpr (std::is_same_v<Kind, gv::CoincidentSet>) {
          return "coincidentSet";
        } else {
          return "emptySet";
        }
      },
      value);
}

// The shape of a value, or "code: message" of a failure.
template <typename Outcome>
std::string outcome_shape(const Outcome& outcome) {
  if (outcome) return geometry_shape(*outcome);
  return outcome.error().code + ": " + outcome.error().message;
}

}  // namespace kelvra::core::testing
