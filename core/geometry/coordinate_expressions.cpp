/*
 * Builds the symbolic value of a construction object by walking its dependencies depth first.
 * geometry_symbolic_value charges the budget, checks the depth and tries the memo, then finds the
 * object and calls itself for each dependency id. The results go into a map local to that call,
 * from which the CoordinateStep overload for the constructor's kind assembles the value out of
 * expression trees. The value is checked for size before it enters the memo, which the whole walk
 * shares. Failures travel up unchanged as the error half of a MathOutcome.
 */
#include "core/geometry/coordinate_expressions.h"

#include <utility>
#include <variant>

#include "core/functions/function_builders.h"
#include "core/geometry/constructor_lists.h"
#include "core/geometry/coordinate_steps.h"

namespace kelvra::core {
namespace {

namespace gv = geometry_value;
namespace ct = construct;

constexpr std::string_view kCoordinateGeometryType = "geometry_type";

MathError coordinate_type_error(std::string_view message) {
  return math_error_with_code(kCoordinateGeometryType, message);
}

// The pointer refers into `computed` and stays valid only as long as that entry does.
MathOutcome<const GeometryValue*> coordinate_lookup(const GeometrySymbolicValues& computed, std::string_view id) {
  const auto found = computed.find(id);
  if (found == computed.end()) return std::unexpected(geometry_missing_object_error());
  return &found->second;
}

FunctionExpr coordinate_call(std::string_view name, const FunctionExpr& argument) {
  return functions_make_elementary_call(name, argument);
}

// The value of one object from the values of its dependencies, inputs looked
// up in the order that decides which failure is reported first.
class CoordinateStep {
 public:
  CoordinateStep(const GeometrySymbolicValues& computed, const GeometryDeclaredFunctions& functions)
      : computed_(computed), functions_(functions) {}

  // No lookup and no check: the coordinates enter the value as given, symbols included, so this
  // step cannot fail.
  MathOutcome<GeometryValue> operator()(const ct::FreePoint& c) const { return gv::Point{{c.x, c.y}}; }

  MathOutcome<GeometryValue> operator()(const ct::Vector& c) const {
    // point() returns a value of its own, so moving the parts out below leaves the entry in
    // computed_ intact, even when both ids are the same.
    auto first = point(c.first);
    if (!first) return std::unexpected(std::move(first.error()));
    auto second = point(c.second);
    if (!second) return std::unexpected(std::move(second.error()));
    return gv::Vector{std::move(*first), std::move(*second)};
  }

  MathOutcome<GeometryValue> operator()(const ct::Midpoint& c) const {
    auto first = point(c.first);
    if (!first) return std::unexpected(std::move(first.error()));
    auto second = point(c.second);
    if (!second) return std::unexpected(std::move(second.error()));
    return gv::Point{
        geometry_symbolic_scale(geometry_symbolic_sum(*first, *second), functions_make_small_rational(1, 2))};
  }

  MathOutcome<GeometryValue> operator()(const ct::Line& c) const {
    auto first = point(c.first);
    if (!first) return std::unexpected(std::move(first.error()));
    auto second = point(c.second);
    if (!second) return std::unexpected(std::move(second.error()));
    // The direction must be taken before first is moved into the result. Equal points are let
    // through and give a zero direction.
    GeometryPoint direction = geometry_symbolic_difference(*second, *first);
    return gv::Line{std::move(*first), std::move(direction)};
  }

  MathOutcome<GeometryValue> operator()(const ct::Segment& c) const {
    auto first = point(c.first);
    if (!first) return std::unexpected(std::move(first.error()));
    auto second = point(c.second);
    if (!second) return std::unexpected(std::move(second.error()));
    return gv::Segment{std::move(*first), std::move(*second)};
  }

  MathOutcome<GeometryValue> operator()(const ct::Circle& c) const {
    auto centre = point(c.centre);
    if (!centre) return std::unexpected(std::move(centre.error()));
    // The sign of a symbolic radius is unknown here, so the guard goes into the expression and
    // makes it undefined wherever the radius turns out negative.
    return gv::Circle{std::move(*centre), geometry_nonnegative_guard(c.radius), false};
  }

  MathOutcome<GeometryValue> operator()(const ct::PointOnCircle& c) const {
    auto found = coordinate_lookup(computed_, c.circle);
    if (!found) return std::unexpected(std::move(found.error()));
    const auto* circle = std::get_if<gv::Circle>(*found);
    if (circle == nullptr) return std::unexpected(coordinate_type_error("Choose a circle."));
    // centre + radius·(cos angle, sin angle). The radius is used as stored, so a guard in it
    // carries over and the point is undefined wherever the radius is.
    return gv::Point{{
        functions_make_add(circle->centre.x, functions_make_multiply(circle->radius, coordinate_call("cos", c.angle))),
        functions_make_add(circle->centre.y, functions_make_multiply(circle->radius, coordinate_call("sin", c.angle))),
    }};
  }

  MathOutcome<GeometryValue> operator()(const ct::PointOnFunction& c) const {
    const auto spec = functions_.find(c.function);
    if (spec == functions_.end()) {
      return std::unexpected(math_error_with_code("missing_dependency", "The captured function is unavailable."));
    }
    // y is built first because x repeats it as a factor; for f(x) = x² and an input of 3, y
    // evaluates to 9 and x to 3 + 0·9 = 3.
    FunctionExpr y = functions_apply_declared(spec->second, c.input);
    // 0·f(t) is never folded away, so x is undefined wherever f is.
    FunctionExpr x = functions_make_add(c.input, functions_make_multiply(functions_zero(), y));
    return gv::Point{{std::move(x), std::move(y)}};
  }

  // A curve has no single point to give, so asking for it, or for an object that depends on it,
  // ends here. A PointOnFunction is unaffected, since it refers to the function id and not to a
  // curve object.
  MathOutcome<GeometryValue> operator()(const ct::FunctionCurve&) const {
    return std::unexpected(coordinate_type_error("Choose a point for this coordinate."));
  }

  MathOutcome<GeometryValue> operator()(const ct::Parallel& c) const {
    // The point is looked up before the line here, unlike in Perpendicular and Projection. With
    // both of the wrong kind, the caller sees the error about the point.
    auto through = point(c.point);
    if (!through) return std::unexpected(std::move(through.error()));
    auto along = line(c.line);
    if (!along) return std::unexpected(std::move(along.error()));
    return gv::Line{std::move(*through), std::move(along->direction)};
  }

  MathOutcome<GeometryValue> operator()(const ct::Perpendicular& c) const {
    auto along = line(c.line);
    if (!along) return std::unexpected(std::move(along.error()));
    auto through = point(c.point);
    if (!through) return std::unexpected(std::move(through.error()));
    // A quarter turn of the direction: (2, 1) becomes (-1, 2), and the dot product -2 + 2 is 0.
    GeometryPoint normal{functions_make_negate(along->direction.y), along->direction.x};
    return gv::Line{std::move(*through), std::move(normal)};
  }

  MathOutcome<GeometryValue> operator()(const ct::Projection& c) const {
    auto along = line(c.line);
    if (!along) return std::unexpected(std::move(along.error()));
    auto from = point(c.point);
    if (!from) return std::unexpected(std::move(from.error()));
    // t = ((from - origin)·direction) / (direction·direction) is the foot's position along the
    // line, in multiples of direction. For origin (0, 0), direction (2, 0) and the point (3, 4), t
    // = 6/4 and the foot is (3, 0). A zero direction makes the divisor 0, which the guard turns
    // into an undefined expression instead of an error now.
    const FunctionExpr t = functions_make_divide(
        geometry_symbolic_dot(geometry_symbolic_difference(*from, along->origin), along->direction),
        geometry_nonzero_guard(geometry_symbolic_dot(along->direction, along->direction)));
    return gv::Point{geometry_symbolic_sum(along->origin, geometry_symbolic_scale(along->direction, t))};
  }

  MathOutcome<GeometryValue> operator()(const ct::Intersection& c) const {
    auto first = coordinate_lookup(computed_, c.first);
    if (!first) return std::unexpected(std::move(first.error()));
    auto second = coordinate_lookup(computed_, c.second);
    if (!second) return std::unexpected(std::move(second.error()));
    return geometry_symbolic_intersect(**first, **second, c.branch);
  }

  MathOutcome<GeometryValue> operator()(const ct::Translation& c) const {
    // The vector is checked before the object although the dependency list names the object first,
    // so a wrong vector is the error reported.
    auto found = coordinate_lookup(computed_, c.vector);
    if (!found) return std::unexpected(std::move(found.error()));
    const auto* vector = std::get_if<gv::Vector>(*found);
    if (vector == nullptr) return std::unexpected(coordinate_type_error("Choose a vector."));
    const GeometryPoint shift = geometry_symbolic_difference(vector->end, vector->origin);
    auto object = coordinate_lookup(computed_, c.object);
    if (!object) return std::unexpected(std::move(object.error()));
    return geometry_symbolic_translate(**object, shift, std::nullopt);
  }

  MathOutcome<GeometryValue> operator()(const ct::Rotation& c) const {
    auto centre = point(c.centre);
    if (!centre) return std::unexpected(std::move(centre.error()));
    const FunctionExpr cosine = coordinate_call("cos", c.angle);
    const FunctionExpr sine = coordinate_call("sin", c.angle);
    auto object = coordinate_lookup(computed_, c.object);
    if (!object) return std::unexpected(std::move(object.error()));
    return geometry_symbolic_rotate(**object, *centre, cosine, sine, std::nullopt);
  }

  MathOutcome<GeometryValue> operator()(const ct::Reflection& c) const {
    auto mirror = line(c.line);
    if (!mirror) return std::unexpected(std::move(mirror.error()));
    auto object = coordinate_lookup(computed_, c.object);
    if (!object) return std::unexpected(std::move(object.error()));
    return geometry_symbolic_reflect(**object, mirror->origin, mirror->direction, std::nullopt);
  }

  MathOutcome<GeometryValue> operator()(const ct::Dilation& c) const {
    auto centre = point(c.centre);
    if (!centre) return std::unexpected(std::move(centre.error()));
    auto object = coordinate_lookup(computed_, c.object);
    if (!object) return std::unexpected(std::move(object.error()));
    // A radius scales by |k|: a negative factor turns a circle over, it does
    // not make its radius negative.
    return geometry_symbolic_dilate(**object, *centre, c.factor, coordinate_call("abs", c.factor));
  }

 private:
  MathOutcome<GeometryPoint> point(std::string_view id) const { return geometry_symbolic_lookup_point(computed_, id); }
  MathOutcome<GeometryLineForm> line(std::string_view id) const { return geometry_symbolic_lookup_line(computed_, id); }

  // Both are borrowed: the step must not outlive the maps it was built from.
  const GeometrySymbolicValues& computed_;
  const GeometryDeclaredFunctions& functions_;
};

// Points, lines and circles become the inputs of functions defined from the
// construction, so each of their coordinates must stay within the limits.
MathOutcome<void> check_coordinate_sizes(const GeometryValue& value) {
  // Vectors and segments leave the list empty and pass without a check.
  std::vector<const FunctionExpr*> checked;
  if (const auto* point = std::get_if<gv::Point>(&value)) {
    checked = {&point->point.x, &point->point.y};
  } else if (const auto* line = std::get_if<gv::Line>(&value)) {
    checked = {&line->origin.x, &line->origin.y, &line->direction.x, &line->direction.y};
  } else if (const auto* circle = std::get_if<gv::Circle>(&value)) {
    checked = {&circle->centre.x, &circle->centre.y, &circle->radius};
  }
  for (const FunctionExpr* expression : checked) {
    auto valid = functions_validate_expression(*expression, kGeometryCoordinateNodeLimit);
    if (!valid) return valid;
  }
  return {};
}

}  // namespace

MathOutcome<GeometryValue> geometry_symbolic_value(std::string_view object_id, std::span<const GeometryObject> objects,
                                                   const GeometryDeclaredFunctions& functions,
                                                   GeometrySymbolicValues& memo, ComputationBudget& budget,
                                                   std::uint32_t depth) {
  // Charged before the memo is tried, so a repeated question still costs a step and a canceled
  // budget stops the walk even when the answer is known.
  auto charged = check_computation_budget(budget, 1);
  if (!charged) return std::unexpected(std::move(charged.error()));
  // Depth 64 is still accepted and 65 refused. With the object asked for at depth 0, that allows
  // 65 objects in a chain.
  if (depth > kGeometryCoordinateDepthLimit) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "The coordinate dependency is too deep."));
  }
  // The memo is keyed by id alone, so it may serve only calls with the same objects and functions.
  // Without it, a chain in which each object names the previous one twice would double the work at
  // each level.
  if (const auto known = memo.find(object_id); known != memo.end()) return known->second;

  const GeometryObject* object = nullptr;
  // With duplicate ids the first object in the list wins.
  for (const GeometryObject& candidate : objects) {
    if (candidate.id == object_id) {
      object = &candidate;
      break;
    }
  }
  if (object == nullptr) return std::unexpected(geometry_missing_object_error());

  // Holds only this object's direct dependencies. An id named twice is computed once, answered by
  // the memo the second time, and overwrites its entry with the same value.
  GeometrySymbolicValues computed;
  for (std::string_view dependency : geometry_object_dependency_ids(object->constructor)) {
    auto value = geometry_symbolic_value(dependency, objects, functions, memo, budget, depth + 1);
    if (!value) return value;
    computed.insert_or_assign(std::string(dependency), std::move(*value));
  }

  // std::visit needs an overload for each constructor kind, so a new kind does not compile until
  // CoordinateStep handles it.
  auto value =
      std::visit(CoordinateStep(computed, functions), static_cast<const ConstructorVariant&>(object->constructor));
  if (!value) return value;
  auto sized = check_coordinate_sizes(*value);
  if (!sized) return std::unexpected(std::move(sized.error()));
  // Stored only after the size check, so an oversized point, line or circle never enters the memo.
  memo.insert_or_assign(object->id, *value);
  return value;
}

MathOutcome<GeometryPoint> geometry_symbolic_lookup_point(const GeometrySymbolicValues& computed, std::string_view id) {
  auto found = coordinate_lookup(computed, id);
  if (!found) return std::unexpected(std::move(found.error()));
  return geometry_require_point(**found);
}

MathOutcome<GeometryLineForm> geometry_symbolic_lookup_line(const GeometrySymbolicValues& computed,
                                                            std::string_view id) {
  auto found = coordinate_lookup(computed, id);
  if (!found) return std::unexpected(std::move(found.error()));
  return geometry_line_form(**found);
}

}  // namespace kelvra::core
