#pragma once

// A geometric construction is a list of named objects, each made by one
// constructor: a free point with two coordinates, or a derived object that
// names the objects it is built from by their ids. Evaluation gives each
// object a value, and a check reports every object with its status.
//
// Coordinates, radii, angles, inputs and factors are function-domain
// expressions, so a construction can depend on parameters.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// The constructors, in declared order (the order of the JSON tags). Object
// references are the referenced object's id.
namespace construct {

struct FreePoint {
  FunctionExpr x;
  FunctionExpr y;
  friend bool operator==(const FreePoint&, const FreePoint&) = default;
};
struct Vector {
  std::string first;
  std::string second;
  friend bool operator==(const Vector&, const Vector&) = default;
};
struct Midpoint {
  std::string first;
  std::string second;
  friend bool operator==(const Midpoint&, const Midpoint&) = default;
};
struct Line {
  std::string first;
  std::string second;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Segment {
  std::string first;
  std::string second;
  friend bool operator==(const Segment&, const Segment&) = default;
};
struct Circle {
  std::string centre;
  FunctionExpr radius;
  friend bool operator==(const Circle&, const Circle&) = default;
};
struct PointOnCircle {
  std::string circle;
  FunctionExpr angle;
  friend bool operator==(const PointOnCircle&, const PointOnCircle&) = default;
};
struct PointOnFunction {
  std::string function;
  FunctionExpr input;
  friend bool operator==(const PointOnFunction&, const PointOnFunction&) = default;
};
struct FunctionCurve {
  std::string function;
  friend bool operator==(const FunctionCurve&, const FunctionCurve&) = default;
};
struct Parallel {
  std::string line;
  std::string point;
  friend bool operator==(const Parallel&, const Parallel&) = default;
};
struct Perpendicular {
  std::string line;
  std::string point;
  friend bool operator==(const Perpendicular&, const Perpendicular&) = default;
};
struct Projection {
  std::string point;
  std::string line;
  friend bool operator==(const Projection&, const Projection&) = default;
};
// Which of the intersection points is meant is the branch text, kept as
// written.
struct Intersection {
  std::string first;
  std::string second;
  std::string branch;
  friend bool operator==(const Intersection&, const Intersection&) = default;
};
struct Translation {
  std::string object;
  std::string vector;
  friend bool operator==(const Translation&, const Translation&) = default;
};
struct Rotation {
  std::string object;
  std::string centre;
  FunctionExpr angle;
  friend bool operator==(const Rotation&, const Rotation&) = default;
};
struct Reflection {
  std::string object;
  std::string line;
  friend bool operator==(const Reflection&, const Reflection&) = default;
};
struct Dilation {
  std::string object;
  std::string centre;
  FunctionExpr factor;
  friend bool operator==(const Dilation&, const Dilation&) = default;
};

}  // namespace construct

using ConstructorVariant =
    std::variant<construct::FreePoint, construct::Vector, construct::Midpoint, construct::Line, construct::Segment,
                 construct::Circle, construct::PointOnCircle, construct::PointOnFunction, construct::FunctionCurve,
                 construct::Parallel, construct::Perpendicular, construct::Projection, construct::Intersection,
                 construct::Translation, construct::Rotation, construct::Reflection, construct::Dilation>;

struct Constructor : ConstructorVariant {
  using ConstructorVariant::ConstructorVariant;
  friend bool operator==(const Constructor& a, const Constructor& b) {
    return static_cast<const ConstructorVariant&>(a) == static_cast<const ConstructorVariant&>(b);
  }
};

// One object of a construction: the id other constructors reference, the
// label shown to the student and how it is made.
struct GeometryObject {
  std::string id;
  std::string label;
  Constructor constructor;
  friend bool operator==(const GeometryObject&, const GeometryObject&) = default;
};

struct GeometryPoint {
  FunctionExpr x;
  FunctionExpr y;
  friend bool operator==(const GeometryPoint&, const GeometryPoint&) = default;
};

// The computed objects, in declared order.
namespace geometry_value {

struct Point {
  GeometryPoint point;
  friend bool operator==(const Point&, const Point&) = default;
};
struct Vector {
  GeometryPoint origin;
  GeometryPoint end;
  friend bool operator==(const Vector&, const Vector&) = default;
};
struct Line {
  GeometryPoint origin;
  GeometryPoint direction;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Segment {
  GeometryPoint start;
  GeometryPoint end;
  friend bool operator==(const Segment&, const Segment&) = default;
};
// A circle of radius zero is degenerate: it stands for its centre.
struct Circle {
  GeometryPoint centre;
  FunctionExpr radius;
  bool degenerate = false;
  friend bool operator==(const Circle&, const Circle&) = default;
};
// The graph of the declared function with this id.
struct FunctionCurve {
  std::string function;
  friend bool operator==(const FunctionCurve&, const FunctionCurve&) = default;
};
// Two objects that coincide, so their intersection is all of them.
struct CoincidentSet {
  friend bool operator==(const CoincidentSet&, const CoincidentSet&) = default;
};
struct EmptySet {
  friend bool operator==(const EmptySet&, const EmptySet&) = default;
};

}  // namespace geometry_value

using GeometryValueVariant =
    std::variant<geometry_value::Point, geometry_value::Vector, geometry_value::Line, geometry_value::Segment,
                 geometry_value::Circle, geometry_value::FunctionCurve, geometry_value::CoincidentSet,
                 geometry_value::EmptySet>;

struct GeometryValue : GeometryValueVariant {
  using GeometryValueVariant::GeometryValueVariant;
  friend bool operator==(const GeometryValue& a, const GeometryValue& b) {
    return static_cast<const GeometryValueVariant&>(a) == static_cast<const GeometryValueVariant&>(b);
  }
};

// The checked state of one object of a construction: its status, its value
// or the reason it has none.
struct GeometryObjectReport {
  std::string id;
  std::string label;
  std::string status;
  std::optional<GeometryValue> value;
  std::optional<MathError> diagnostic;
  std::vector<std::string> dependencies;  // ids of the objects it is built from
  friend bool operator==(const GeometryObjectReport&, const GeometryObjectReport&) = default;
};

}  // namespace kelvra::core
