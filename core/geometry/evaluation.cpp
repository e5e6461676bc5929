/*
 * Computes the exact value of a construction's object from the values of the objects it refers to.
 * The recursive entry point finds an object by id, evaluates its dependencies first, collects
 * their values in a map, and passes that map to a visitor with one step for each kind of
 * construction. Memo, bindings, declared functions and budget are shared by the whole walk, while
 * the dependency map is built anew for each object. Errors are returned as outcomes, and the first
 * one ends the evaluation that met it.
 */
#include "core/geometry/evaluation.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/functions/declared_functions.h"
#include "core/functions/exact_eval.h"
#include "core/geometry/constructor_lists.h"
#include "core/geometry/exact_points.h"
#include "core/geometry/intersections.h"
#include "core/geometry/transformations.h"

namespace kelvra::core {
namespace {

namespace cs = construct;
namespace gv = geometry_value;

// On success the pointer is non-null and points into the map, so it is valid only while that entry
// stays in place.
MathOutcome<const GeometryValue*> find_dependency(const GeometryDependencyValues& dependencies, std::string_view id) {
  const auto found = dependencies.find(id);
  if (found == dependencies.end()) return std::unexpected(geometry_missing_object_error());
  return &found->second;
}

// Which values count as a line is decided by geometry_line_form, so the parallel, perpendicular,
// projection and reflection steps all follow the same rule.
MathOutcome<GeometryLineForm> lookup_line(const GeometryDependencyValues& dependencies, std::string_view id) {
  MathOutcome<const GeometryValue*> value = find_dependency(dependencies, id);
  if (!value) return std::unexpected(std::move(value.error()));
  return geometry_line_form(**value);
}

// Returns a pointer into the caller's map, so the specification is not copied. The error code is
// the same as for a missing object, and only the message tells them apart.
MathOutcome<const FunctionSpec*> find_declared_function(const GeometryDeclaredFunctions& functions,
                                                        std::string_view id) {
  const auto found = functions.find(id);
  if (found == functions.end()) {
    return std::unexpected(math_error_with_code("missing_dependency", "The defining function is unavailable."));
  }
  return &found->second;
}

// Widens an outcome holding a line to one holding a general value; an error passes through
// unchanged.
MathOutcome<GeometryValue> as_value(MathOutcome<gv::Line> line) {
  if (!line) return std::unexpected(std::move(line.error()));
  return std::move(*line);
}

// The evaluation step of each kind: dependency values and expressions are
// taken in the order the fields are listed, and the first failure ends it.
struct ObjectStep {
  // All four members are references, so a step must not outlive the call it was made for. It also
  // lets the const call operators spend from the shared budget.
  const GeometryDependencyValues& dependencies;
  const FunctionBindings& bindings;
  const GeometryDeclaredFunctions& functions;
  ComputationBudget& budget;

  // For expressions written in the construction itself, which may contain bound symbols. Values
  // taken from dependencies were computed by an earlier step and do not go through here.
  MathOutcome<FunctionExpr> evaluate(const FunctionExpr& expression) const {
    return functions_evaluate_exact_node(expression, bindings, budget, 0);
  }
  MathOutcome<GeometryPoint> point(std::string_view id) const { return geometry_lookup_point(dependencies, id); }

  MathOutcome<GeometryValue> operator()(const cs::FreePoint& kind) const {
    MathOutcome<FunctionExpr> x = evaluate(kind.x);
    if (!x) return std::unexpected(std::move(x.error()));
    MathOutcome<FunctionExpr> y = evaluate(kind.y);
    if (!y) return std::unexpected(std::move(y.error()));
    return gv::Point{{std::move(*x), std::move(*y)}};
  }

  // The two points are not compared, so equal points are accepted and give a vector with zero
  // displacement.
  MathOutcome<GeometryValue> operator()(const cs::Vector& kind) const {
    MathOutcome<GeometryPoint> a = point(kind.first);
    if (!a) return std::unexpected(std::move(a.error()));
    MathOutcome<GeometryPoint> b = point(kind.second);
    if (!b) return std::unexpected(std::move(b.error()));
    return gv::Vector{std::move(*a), std::move(*b)};
  }

  // Adds the points and then halves the sum: (1, 2) and (5, 4) give (6, 6) and then (3, 3).
  MathOutcome<GeometryValue> operator()(const cs::Midpoint& kind) const {
    MathOutcome<GeometryPoint> a = point(kind.first);
    if (!a) return std::unexpected(std::move(a.error()));
    MathOutcome<GeometryPoint> b = point(kind.second);
    if (!b) return std::unexpected(std::move(b.error()));
    MathOutcome<GeometryPoint> sum = geometry_point_sum(*a, *b, budget);
    if (!sum) return std::unexpected(std::move(sum.error()));
    MathOutcome<GeometryPoint> middle = geometry_scale_point(*sum, functions_make_small_rational(1, 2), budget);
    if (!middle) return std::unexpected(std::move(middle.error()));
    return gv::Point{std::move(*middle)};
  }

  MathOutcome<GeometryValue> operator()(const cs::Line& kind) const {
    MathOutcome<GeometryPoint> a = point(kind.first);
    if (!a) return std::unexpected(std::move(a.error()));
    MathOutcome<GeometryPoint> b = point(kind.second);
    if (!b) return std::unexpected(std::move(b.error()));
    // The direction runs from the first point to the second, so the order of the two ids sets the
    // line's sense.
    MathOutcome<GeometryPoint> direction = geometry_point_difference(*b, *a, budget);
    if (!direction) return std::unexpected(std::move(direction.error()));
    // The second argument is a direction, not another point on the line, in spite of the
    // function's name.
    return as_value(geometry_line_through_points(*a, *direction, budget));
  }

  MathOutcome<GeometryValue> operator()(const cs::Segment& kind) const {
    MathOutcome<GeometryPoint> a = point(kind.first);
    if (!a) return std::unexpected(std::move(a.error()));
    MathOutcome<GeometryPoint> b = point(kind.second);
    if (!b) return std::unexpected(std::move(b.error()));
    return gv::Segment{std::move(*a), std::move(*b)};
  }

  // The radius is evaluated and its sign tested before the centre is looked up, so a negative
  // radius is reported even when the centre is missing as well.
  MathOutcome<GeometryValue> operator()(const cs::Circle& kind) const {
    MathOutcome<FunctionExpr> radius = evaluate(kind.radius);
    if (!radius) return std::unexpected(std::move(radius.error()));
    MathOutcome<ExactComparison> sign = geometry_sign(*radius, budget);
    if (!sign) return std::unexpected(std::move(sign.error()));
    if (*sign == ExactComparison::less) {
      return std::unexpected(math_error_with_code("invalid_radius", "A circle's radius must be nonnegative."));
    }
    MathOutcome<GeometryPoint> centre = point(kind.centre);
    if (!centre) return std::unexpected(std::move(centre.error()));
    // A zero radius is accepted and recorded in the last field, using the sign already computed.
    return gv::Circle{std::move(*centre), std::move(*radius), *sign == ExactComparison::equal};
  }

  MathOutcome<GeometryValue> operator()(const cs::PointOnCircle& kind) const {
    MathOutcome<const GeometryValue*> value = find_dependency(dependencies, kind.circle);
    if (!value) return std::unexpected(std::move(value.error()));
    // `*value` is already a pointer, so get_if gives null for another kind of object and does not
    // throw.
    const auto* circle = std::get_if<gv::Circle>(*value);
    if (circle == nullptr) return std::unexpected(math_error_with_code("geometry_type", "Choose a circle."));
    // A circle of radius zero is its centre whatever the angle, which is then
    // not even evaluated.
    if (functions_expr_is_zero(circle->radius)) return gv::Point{circle->centre};
    MathOutcome<FunctionExpr> angle = evaluate(kind.angle);
    if (!angle) return std::unexpected(std::move(angle.error()));
    // Centre plus radius times (cos, sin): radius 2 about (1, 0) at the angle π/2 gives (1, 2).
    // The two sums are built as plain expressions and handed over with the budget to be made into
    // a point.
    MathOutcome<GeometryPoint> on_circle = geometry_make_point(
        functions_make_add(circle->centre.x,
                           functions_make_multiply(circle->radius, functions_make_elementary_call("cos", *angle))),
        functions_make_add(circle->centre.y,
                           functions_make_multiply(circle->radius, functions_make_elementary_call("sin", *angle))),
        budget);
    if (!on_circle) return std::unexpected(std::move(on_circle.error()));
    return gv::Point{std::move(*on_circle)};
  }

  MathOutcome<GeometryValue> operator()(const cs::PointOnFunction& kind) const {
    MathOutcome<const FunctionSpec*> function = find_declared_function(functions, kind.function);
    if (!function) return std::unexpected(std::move(function.error()));
    MathOutcome<FunctionExpr> input = evaluate(kind.input);
    if (!input) return std::unexpected(std::move(input.error()));
    // The output is computed from the evaluated input, the same value that becomes x, so both
    // coordinates belong to one argument.
    MathOutcome<FunctionExpr> output = functions_evaluate_in_domain(**function, *input, bindings, budget);
    if (!output) return std::unexpected(std::move(output.error()));
    return gv::Point{{std::move(*input), std::move(*output)}};
  }

  // The lookup only makes sure that the function is declared. The value keeps the id and not the
  // specification, so whoever uses the curve has to find the function again.
  MathOutcome<GeometryValue> operator()(const cs::FunctionCurve& kind) const {
    MathOutcome<const FunctionSpec*> function = find_declared_function(functions, kind.function);
    if (!function) return std::unexpected(std::move(function.error()));
    return gv::FunctionCurve{kind.function};
  }

  // The line's direction is reused unchanged, so the new line has the same sense as the given one.
  MathOutcome<GeometryValue> operator()(const cs::Parallel& kind) const {
    MathOutcome<GeometryLineForm> line = lookup_line(dependencies, kind.line);
    if (!line) return std::unexpected(std::move(line.error()));
    MathOutcome<GeometryPoint> through = point(kind.point);
    if (!through) return std::unexpected(std::move(through.error()));
    return as_value(geometry_line_through_points(*through, line->direction, budget));
  }

  // The turn maps (x, y) to (−y, x): the direction (3, 1) becomes (−1, 3), and their dot product
  // is −3 + 3 = 0. Only the negated coordinate is a new expression to evaluate; the other is taken
  // over as it stands.
  MathOutcome<GeometryValue> operator()(const cs::Perpendicular& kind) const {
    MathOutcome<GeometryLineForm> line = lookup_line(dependencies, kind.line);
    if (!line) return std::unexpected(std::move(line.error()));
    MathOutcome<GeometryPoint> through = point(kind.point);
    if (!through) return std::unexpected(std::move(through.error()));
    // The direction turned a quarter turn counter-clockwise.
    MathOutcome<FunctionExpr> turned_x = geometry_evaluate_exact(functions_make_negate(line->direction.y), budget);
    if (!turned_x) return std::unexpected(std::move(turned_x.error()));
    return as_value(
        geometry_line_through_points(*through, GeometryPoint{std::move(*turned_x), line->direction.x}, budget));
  }

  // Computes the foot as P + t·u with t = ((Q − P)·u) / (u·u). For the line through (0, 0) along
  // (1, 1) and the point (1, 2), the products are 3 and 2, so t = 3/2 and the foot is (3/2, 3/2).
  MathOutcome<GeometryValue> operator()(const cs::Projection& kind) const {
    MathOutcome<GeometryLineForm> line = lookup_line(dependencies, kind.line);
    if (!line) return std::unexpected(std::move(line.error()));
    MathOutcome<GeometryPoint> from = point(kind.point);
    if (!from) return std::unexpected(std::move(from.error()));
    MathOutcome<GeometryPoint> offset = geometry_point_difference(*from, line->origin, budget);
    if (!offset) return std::unexpected(std::move(offset.error()));
    MathOutcome<FunctionExpr> along = geometry_dot_product(*offset, line->direction, budget);
    if (!along) return std::unexpected(std::move(along.error()));
    // The squared length is divided out because the direction need not have length 1. It also
    // spares a square root, so rational inputs give a rational t.
    MathOutcome<FunctionExpr> length_square = geometry_dot_product(line->direction, line->direction, budget);
    if (!length_square) return std::unexpected(std::move(length_square.error()));
    MathOutcome<FunctionExpr> t =
        geometry_evaluate_exact(functions_make_divide(std::move(*along), std::move(*length_square)), budget);
    if (!t) return std::unexpected(std::move(t.error()));
    MathOutcome<GeometryPoint> step = geometry_scale_point(line->direction, *t, budget);
    if (!step) return std::unexpected(std::move(step.error()));
    MathOutcome<GeometryPoint> foot = geometry_point_sum(line->origin, *step, budget);
    if (!foot) return std::unexpected(std::move(foot.error()));
    return gv::Point{std::move(*foot)};
  }

  // Both operands are looked up before any geometry is done, and their order is kept, since for
  // two circles the meaning of the branch can depend on it.
  MathOutcome<GeometryValue> operator()(const cs::Intersection& kind) const {
    MathOutcome<const GeometryValue*> first = find_dependency(dependencies, kind.first);
    if (!first) return std::unexpected(std::move(first.error()));
    MathOutcome<const GeometryValue*> second = find_dependency(dependencies, kind.second);
    if (!second) return std::unexpected(std::move(second.error()));
    return geometry_intersect(**first, **second, kind.branch, budget);
  }

  MathOutcome<GeometryValue> operator()(const cs::Translation& kind) const {
    MathOutcome<const GeometryValue*> value = find_dependency(dependencies, kind.vector);
    if (!value) return std::unexpected(std::move(value.error()));
    const auto* vector = std::get_if<gv::Vector>(*value);
    if (vector == nullptr) return std::unexpected(math_error_with_code("geometry_type", "Choose a vector."));
    // Only the difference of the ends matters, not where the vector is drawn: from (1, 1) to (3,
    // 4) the shift is (2, 3).
    MathOutcome<GeometryPoint> displacement = geometry_point_difference(vector->end, vector->origin, budget);
    if (!displacement) return std::unexpected(std::move(displacement.error()));
    MathOutcome<const GeometryValue*> object = find_dependency(dependencies, kind.object);
    if (!object) return std::unexpected(std::move(object.error()));
    // No radius factor is given, here or for rotation and reflection, because these maps keep
    // lengths. Dilation is the one step that supplies it.
    return geometry_translate_value(**object, *displacement, std::nullopt, budget);
  }

  MathOutcome<GeometryValue> operator()(const cs::Rotation& kind) const {
    MathOutcome<GeometryPoint> centre = point(kind.centre);
    if (!centre) return std::unexpected(std::move(centre.error()));
    MathOutcome<FunctionExpr> angle = evaluate(kind.angle);
    if (!angle) return std::unexpected(std::move(angle.error()));
    // Cosine and sine are evaluated once, before the object is mapped, so every point of the
    // object is turned by the same exact pair.
    MathOutcome<FunctionExpr> c = geometry_evaluate_exact(functions_make_elementary_call("cos", *angle), budget);
    if (!c) return std::unexpected(std::move(c.error()));
    MathOutcome<FunctionExpr> s = geometry_evaluate_exact(functions_make_elementary_call("sin", *angle), budget);
    if (!s) return std::unexpected(std::move(s.error()));
    MathOutcome<const GeometryValue*> object = find_dependency(dependencies, kind.object);
    if (!object) return std::unexpected(std::move(object.error()));
    return geometry_rotate_value(**object, *centre, *c, *s, std::nullopt, budget);
  }

  // The mirror is resolved before the object, so when both are missing the error is the mirror's.
  MathOutcome<GeometryValue> operator()(const cs::Reflection& kind) const {
    MathOutcome<GeometryLineForm> mirror = lookup_line(dependencies, kind.line);
    if (!mirror) return std::unexpected(std::move(mirror.error()));
    MathOutcome<const GeometryValue*> object = find_dependency(dependencies, kind.object);
    if (!object) return std::unexpected(std::move(object.error()));
    return geometry_reflect_value(**object, mirror->origin, mirror->direction, std::nullopt, budget);
  }

  MathOutcome<GeometryValue> operator()(const cs::Dilation& kind) const {
    MathOutcome<GeometryPoint> centre = point(kind.centre);
    if (!centre) return std::unexpected(std::move(centre.error()));
    // The factor's sign is not tested: a negative one is allowed and places the image on the other
    // side of the centre.
    MathOutcome<FunctionExpr> factor = evaluate(kind.factor);
    if (!factor) return std::unexpected(std::move(factor.error()));
    MathOutcome<const GeometryValue*> object = find_dependency(dependencies, kind.object);
    if (!object) return std::unexpected(std::move(object.error()));
    // Radii scale by |k|, so a negative factor keeps a nonnegative radius.
    MathOutcome<FunctionExpr> size = geometry_evaluate_exact(functions_make_elementary_call("abs", *factor), budget);
    if (!size) return std::unexpected(std::move(size.error()));
    return geometry_dilate_value(**object, *centre, *factor, std::move(*size), budget);
  }
};

}  // namespace

// Kept in one place so that each failed lookup in a dependency map gives the same error. The
// recursive walk writes its own message instead, which names the id.
MathError geometry_missing_object_error() {
  return math_error_with_code("missing_dependency", "The defining object is unavailable.");
}

// Fails in two ways: the id is not in the map, or geometry_require_point refuses the value found
// there.
MathOutcome<GeometryPoint> geometry_lookup_point(const GeometryDependencyValues& dependencies, std::string_view id) {
  MathOutcome<const GeometryValue*> value = find_dependency(dependencies, id);
  if (!value) return std::unexpected(std::move(value.error()));
  return geometry_require_point(**value);
}

// Evaluates one object and does not recurse, so `dependencies` must already hold a value for each
// id the object refers to.
MathOutcome<GeometryValue> geometry_evaluate_object(const GeometryObject& object,
                                                    const GeometryDependencyValues& dependencies,
                                                    const FunctionBindings& bindings,
                                                    const GeometryDeclaredFunctions& functions,
                                                    ComputationBudget& budget) {
  // std::visit needs a call operator for every alternative, so a new kind of construction does not
  // compile until it has a step.
  return std::visit(ObjectStep{dependencies, bindings, functions, budget}, object.constructor);
}

// Evaluates depth first. The memo is keyed by id alone, so it belongs to one set of objects,
// bindings and functions; using it again after one of these changes would return old values.
MathOutcome<GeometryValue> geometry_evaluate_with_memo(std::string_view id, std::span<const GeometryObject> objects,
                                                       const FunctionBindings& bindings,
                                                       const GeometryDeclaredFunctions& functions, GeometryMemo& memo,
                                                       ComputationBudget& budget, std::uint32_t depth) {
  // Every call is charged, even one that the memo answers, so a construction whose objects are
  // shared many times still draws on the budget at each visit.
  if (MathOutcome<void> charged = check_computation_budget(budget, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  // An object enters the memo only when it is finished, so objects that depend on each other would
  // recurse without end; this limit, or the budget, stops them. The test comes before the memo
  // lookup, so a remembered object asked for too deep is refused too. A depth equal to the limit
  // still passes.
  if (depth > kGeometryDependencyDepthLimit) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "The construction exceeds its dependency depth."));
  }
  // Returns a copy of the stored outcome, which may be an error: an object whose own step failed
  // fails again without being recomputed.
  if (const auto remembered = memo.find(id); remembered != memo.end()) return remembered->second;
  const GeometryObject* object = nullptr;
  // A linear search that stops at the first match, so with duplicate ids the earlier object is the
  // one used.
  for (const GeometryObject& candidate : objects) {
    if (candidate.id == id) {
      object = &candidate;
      break;
    }
  }
  if (object == nullptr) {
    return std::unexpected(
        math_error_with_code("missing_dependency", "The defining object " + std::string(id) + " is unavailable."));
  }
  GeometryDependencyValues dependencies;
  // An object may name the same id twice, such as a line given one point for both ends. The second
  // round is then answered from the memo and overwrites the entry with an equal value.
  for (std::string_view dependency : geometry_object_dependency_ids(object->constructor)) {
    MathOutcome<GeometryValue> value =
        geometry_evaluate_with_memo(dependency, objects, bindings, functions, memo, budget, depth + 1);
    // The dependency's error is returned as it stands, before this object's step runs, and nothing
    // is stored in the memo under this object's id.
    if (!value) return value;
    dependencies.insert_or_assign(std::string(dependency), std::move(*value));
  }
  MathOutcome<GeometryValue> result = geometry_evaluate_object(*object, dependencies, bindings, functions, budget);
  // Stores success and failure alike. The memo gets a copy, because the result itself is returned
  // on the next line.
  memo.insert_or_assign(object->id, result);
  return result;
}

}  // namespace kelvra::core
