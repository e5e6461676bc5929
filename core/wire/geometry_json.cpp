/*
 * Ties the members of the geometry types to their JSON keys, one table per type, which the generic
 * codec uses for reading and for writing. Constructors and computed values are families told apart
 * by their kind; objects, points and reports are plain records that nest them, so a report leads
 * to a value, the value to points and the points to expression trees. The codec finds a table by
 * overload on JsonType, and the wire functions at the end merely start it with the right type.
 * Each table is a local static, built on the first call and then shared unchanged.
 */
#include "core/wire/geometry_json.h"

#include "core/json/codec_value.h"

namespace kelvra::core {

namespace {

// A constructor body skips keys its variant does not name, so a front end
// that sends extra keys is not refused.
constexpr JsonUnknownKeys kBodyKeys = JsonUnknownKeys::Skip;

}  // namespace

// The first text of a variant is its tag on the wire, the second the name that error messages
// show, as in Constructor::Circle. The using directive stays inside the function because construct
// and geometry_value both have a Vector, Line, Segment, Circle and FunctionCurve.
const JsonTaggedFamily<Constructor>& json_tagged(JsonType<Constructor>) {
  using namespace construct;
  // The variants stand in the order of Constructor's alternatives, and the unknown tag message
  // lists them in that order. The fields of a variant are ordered too: the text writer follows
  // them, and the array form is read by position, so ["midpoint","A","B"] sets first to A and
  // second to B. Note that parallel takes the line before the point and projection the point
  // before the line. Both are id strings, so exchanging two fields would still read old arrays,
  // but with the roles reversed.
  static const JsonTaggedFamily<Constructor> family(
      "Constructor",
      {json_variant("freePoint", "FreePoint", kBodyKeys,
                    {json_field<&FreePoint::x>("x"), json_field<&FreePoint::y>("y")}),
       json_variant("vector", "Vector", kBodyKeys,
                    {json_field<&Vector::first>("first"), json_field<&Vector::second>("second")}),
       json_variant("midpoint", "Midpoint", kBodyKeys,
                    {json_field<&Midpoint::first>("first"), json_field<&Midpoint::second>("second")}),
       json_variant("line", "Line", kBodyKeys,
                    {json_field<&Line::first>("first"), json_field<&Line::second>("second")}),
       json_variant("segment", "Segment", kBodyKeys,
                    {json_field<&Segment::first>("first"), json_field<&Segment::second>("second")}),
       json_variant("circle", "Circle", kBodyKeys,
                    {json_field<&Circle::centre>("centre"), json_field<&Circle::radius>("radius")}),
       json_variant("pointOnCircle", "PointOnCircle", kBodyKeys,
                    {json_field<&PointOnCircle::circle>("circle"), json_field<&PointOnCircle::angle>("angle")}),
       json_variant("pointOnFunction", "PointOnFunction", kBodyKeys,
                    {json_field<&PointOnFunction::function>("function"),
                     json_field<&PointOnFunction::input>("input")}),
       json_variant("functionCurve", "FunctionCurve", kBodyKeys,
                    {json_field<&FunctionCurve::function>("function")}),
       json_variant("parallel", "Parallel", kBodyKeys,
                    {json_field<&Parallel::line>("line"), json_field<&Parallel::point>("point")}),
       json_variant("perpendicular", "Perpendicular", kBodyKeys,
                    {json_field<&Perpendicular::line>("line"), json_field<&Perpendicular::point>("point")}),
       json_variant("projection", "Projection", kBodyKeys,
                    {json_field<&Projection::point>("point"), json_field<&Projection::line>("line")}),
       json_variant("intersection", "Intersection", kBodyKeys,
                    {json_field<&Intersection::first>("first"), json_field<&Intersection::second>("second"),
                     json_field<&Intersection::branch>("branch")}),
       json_variant("translation", "Translation", kBodyKeys,
                    {json_field<&Translation::object>("object"), json_field<&Translation::vector>("vector")}),
       json_variant("rotation", "Rotation", kBodyKeys,
                    {json_field<&Rotation::object>("object"), json_field<&Rotation::centre>("centre"),
                     json_field<&Rotation::angle>("angle")}),
       json_variant("reflection", "Reflection", kBodyKeys,
                    {json_field<&Reflection::object>("object"), json_field<&Reflection::line>("line")}),
       json_variant("dilation", "Dilation", kBodyKeys,
                    {json_field<&Dilation::object>("object"), json_field<&Dilation::centre>("centre"),
                     json_field<&Dilation::factor>("factor")})});
  return family;
}

// The constructor is nested under its own key and keeps its kind inside, so the tag never mixes
// with the id and label of the object.
const JsonRecord<GeometryObject>& json_record(JsonType<GeometryObject>) {
  static const JsonRecord<GeometryObject> record(
      "GeometryObject", JsonUnknownKeys::Skip,
      {json_field<&GeometryObject::id>("id"), json_field<&GeometryObject::label>("label"),
       json_field<&GeometryObject::constructor>("constructor")});
  return record;
}

// Both coordinates are expression trees, not JSON numbers: a coordinate of 2 is written as a
// rational with numerator "2" and denominator "1".
const JsonRecord<GeometryPoint>& json_record(JsonType<GeometryPoint>) {
  static const JsonRecord<GeometryPoint> record(
      "GeometryPoint", JsonUnknownKeys::Skip,
      {json_field<&GeometryPoint::x>("x"), json_field<&GeometryPoint::y>("y")});
  return record;
}

// Several tags are the same as in the constructor family, but the fields differ: a line here is an
// origin and a direction given as points, while a constructed line names two objects. The two
// families can't read each other's lines.
const JsonTaggedFamily<GeometryValue>& json_tagged(JsonType<GeometryValue>) {
  using namespace geometry_value;
  // The last two entries have no fields, so they are written as the kind alone. Nothing in such an
  // entry names a C++ type; keep its place in the list when editing.
  static const JsonTaggedFamily<GeometryValue> family(
      "GeometryValue",
      {json_variant("point", "Point", JsonUnknownKeys::Skip, {json_field<&Point::point>("point")}),
       json_variant("vector", "Vector", JsonUnknownKeys::Skip,
                    {json_field<&Vector::origin>("origin"), json_field<&Vector::end>("end")}),
       json_variant("line", "Line", JsonUnknownKeys::Skip,
                    {json_field<&Line::origin>("origin"), json_field<&Line::direction>("direction")}),
       json_variant("segment", "Segment", JsonUnknownKeys::Skip,
                    {json_field<&Segment::start>("start"), json_field<&Segment::end>("end")}),
       json_variant("circle", "Circle", JsonUnknownKeys::Skip,
                    {json_field<&Circle::centre>("centre"), json_field<&Circle::radius>("radius"),
                     json_field<&Circle::degenerate>("degenerate")}),
       json_variant("functionCurve", "FunctionCurve", JsonUnknownKeys::Skip,
                    {json_field<&FunctionCurve::function>("function")}),
       json_unit_variant("coincidentSet", "CoincidentSet"), json_unit_variant("emptySet", "EmptySet")});
  return family;
}

// Value and diagnostic are independent: a report may carry both, one or neither, and the table
// doesn't tie either of them to the status.
const JsonRecord<GeometryObjectReport>& json_record(JsonType<GeometryObjectReport>) {
  static const JsonRecord<GeometryObjectReport> record(
      "GeometryObjectReport", JsonUnknownKeys::Skip,
      {json_field<&GeometryObjectReport::id>("id"), json_field<&GeometryObjectReport::label>("label"),
       json_field<&GeometryObjectReport::status>("status"), json_field<&GeometryObjectReport::value>("value"),
       json_field<&GeometryObjectReport::diagnostic>("diagnostic"),
       json_field<&GeometryObjectReport::dependencies>("dependencies")});
  return record;
}

// The result is plain JSON with sorted keys. A caller that needs the declared order, with the tag
// first, has to use write_json_text instead.
nlohmann::json wire_write_geometry_constructor_value(const Constructor& constructor) {
  return write_json_value(constructor);
}

nlohmann::json wire_write_geometry_object_value(const GeometryObject& object) {
  return write_json_value(object);
}

nlohmann::json wire_write_geometry_value_value(const GeometryValue& value) { return write_json_value(value); }

nlohmann::json wire_write_geometry_object_report_value(const GeometryObjectReport& report) {
  return write_json_value(report);
}

// A missing or unknown kind, an absent field or a wrong type comes back as an error in the result.
// Only the shape is read: references such as "A" are taken as strings, so whether such an object
// exists is for the caller to settle.
JsonResult<Constructor> wire_read_geometry_constructor_value(const nlohmann::json& value) {
  return read_json_value<Constructor>(value);
}

}  // namespace kelvra::core
