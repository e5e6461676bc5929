/*
 * Checks the JSON of geometric constructions in both directions. Constructors are compared with
 * exact texts, sent through both writers and both readers, and then fed in broken forms to pin the
 * error messages; values, reports and objects follow with the same mix of literals and round
 * trips. The text writer keeps declared order and the value writer sorts, so many samples carry
 * two expected texts. The round trips rely on the equality operators of the geometry types, and
 * each test builds its own samples.
 */
#include "core/wire/geometry_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/testing/record_sweep.h"

namespace kelvra::core::geometry_json_test {
namespace {

using nlohmann::json;

// A whole number becomes a rational with denominator 1, so number(2) is written exactly as the two
// literals below show.
FunctionExpr number(std::int64_t value) { return FunctionExpr{function_expr::Rational{rational_from_integer(value)}}; }
FunctionExpr symbol(const char* id) { return FunctionExpr{function_expr::Symbol{id}}; }

// The expression 2 as the text writer prints it, numerator first; the next constant is the same
// expression with its keys sorted.
const char* const kTwo = R"({"kind":"rational","value":{"numerator":"2","denominator":"1"}})";
const char* const kTwoSorted = R"({"kind":"rational","value":{"denominator":"1","numerator":"2"}})";

// The table spells out the constructors with differing field shapes. Midpoint, line, segment,
// parallel, perpendicular and reflection are left to the round trip test that follows.
TEST(GeometryJson, ConstructorsWriteTagFirstThenTheirFields) {
  struct Case {
    Constructor constructor;
    std::string text;   // the text writer, declared order
    std::string value;  // the value writer, printed sorted
  };
  // The literals are needed as std::string, because the rows join them to raw literals with a plus
  // sign, and two character pointers can't be added.
  const std::string two = kTwo;
  const std::string two_sorted = kTwoSorted;
  // Sorting moves the tag: for a circle, centre comes before kind and radius after it. The branch
  // of the intersection contains quotation marks, so that row also covers escaping in both
  // writers.
  const Case cases[] = {
      {construct::FreePoint{number(2), symbol("p:a")},
       R"({"kind":"freePoint","x":)" + two + R"(,"y":{"kind":"symbol","id":"p:a"}})",
       R"({"kind":"freePoint","x":)" + two_sorted + R"(,"y":{"id":"p:a","kind":"symbol"}})"},
      {construct::Vector{"A", "B"}, R"({"kind":"vector","first":"A","second":"B"})",
       R"({"first":"A","kind":"vector","second":"B"})"},
      {construct::Circle{"O", number(2)}, R"({"kind":"circle","centre":"O","radius":)" + two + "}",
       R"({"centre":"O","kind":"circle","radius":)" + two_sorted + "}"},
      {construct::PointOnCircle{"c", number(2)}, R"({"kind":"pointOnCircle","circle":"c","angle":)" + two + "}",
       R"({"angle":)" + two_sorted + R"(,"circle":"c","kind":"pointOnCircle"})"},
      {construct::PointOnFunction{"f", number(2)}, R"({"kind":"pointOnFunction","function":"f","input":)" + two + "}",
       R"({"function":"f","input":)" + two_sorted + R"(,"kind":"pointOnFunction"})"},
      {construct::FunctionCurve{"f"}, R"({"kind":"functionCurve","function":"f"})",
       R"({"function":"f","kind":"functionCurve"})"},
      {construct::Projection{"P", "l"}, R"({"kind":"projection","point":"P","line":"l"})",
       R"({"kind":"projection","line":"l","point":"P"})"},
      {construct::Intersection{"l", "c", "second \"B\""},
       R"({"kind":"intersection","first":"l","second":"c","branch":"second \"B\""})",
       R"({"branch":"second \"B\"","first":"l","kind":"intersection","second":"c"})"},
      {construct::Translation{"P", "v"}, R"({"kind":"translation","object":"P","vector":"v"})",
       R"({"kind":"translation","object":"P","vector":"v"})"},
      {construct::Rotation{"P", "O", number(2)}, R"({"kind":"rotation","object":"P","centre":"O","angle":)" + two + "}",
       R"({"angle":)" + two_sorted + R"(,"centre":"O","kind":"rotation","object":"P"})"},
      {construct::Dilation{"P", "O", number(2)}, R"({"kind":"dilation","object":"P","centre":"O","factor":)" + two + "}",
       R"({"centre":"O","factor":)" + two_sorted + R"(,"kind":"dilation","object":"P"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(write_json_text(c.constructor).value(), c.text);
    const json value = wire_write_geometry_constructor_value(c.constructor);
    EXPECT_EQ(print_json_value(value), c.value);
    // The value has sorted keys, so this read often meets other fields before kind, as with centre
    // in a circle. It passes only if the tag is found wherever it stands.
    EXPECT_EQ(wire_read_geometry_constructor_value(value).value(), c.constructor);
    EXPECT_EQ(read_json_text<Constructor>(c.text).value(), c.constructor);
  }
}

// Takes every constructor through both roads. The expressions are different numbers, and the two
// ids within a sample differ, so exchanged fields would make the comparison fail.
TEST(GeometryJson, EveryConstructorReadsBack) {
  const Constructor all[] = {
      construct::FreePoint{number(1), number(2)}, construct::Vector{"a", "b"},
      construct::Midpoint{"a", "b"},              construct::Line{"a", "b"},
      construct::Segment{"a", "b"},               construct::Circle{"a", number(3)},
      construct::PointOnCircle{"a", number(4)},   construct::PointOnFunction{"f", number(5)},
      construct::FunctionCurve{"f"},              construct::Parallel{"l", "P"},
      construct::Perpendicular{"l", "P"},         construct::Projection{"P", "l"},
      construct::Intersection{"a", "b", "first"}, construct::Translation{"P", "v"},
      construct::Rotation{"P", "O", number(6)},   construct::Reflection{"P", "l"},
      construct::Dilation{"P", "O", number(7)},
  };
  for (std::size_t i = 0; i < std::size(all); ++i) {
    SCOPED_TRACE(i);
    // Ties the order of this list to the order of the variant's alternatives: an alternative
    // inserted or moved in the middle shifts the indices after it. A new one at the end needs its
    // own row here.
    EXPECT_EQ(all[i].index(), i);
    EXPECT_EQ(read_json_text<Constructor>(write_json_text(all[i]).value()).value(), all[i]);
    EXPECT_EQ(wire_read_geometry_constructor_value(wire_write_geometry_constructor_value(all[i])).value(), all[i]);
  }
}

// Pins which inputs are refused and with what words. Tags are case sensitive, and the tag is
// judged before the fields: the row with Circle also lacks its radius, yet the message is about
// the variant.
TEST(GeometryJson, ConstructorReadingFailures) {
  struct Case {
    json input;
    const char* expected;  // empty: reads
  };
  // In the array form the tag isn't counted: ["circle","O"] has length 1 where 2 are expected, and
  // ["functionCurve"] has length 0 where 1 is expected. Array elements can't be left out, while an
  // object may carry an extra key such as colour and still read.
  const Case cases[] = {
      {json{{"first", "A"}, {"second", "B"}}, "missing field `kind`"},
      {json("freePoint"), R"(invalid type: string "freePoint", expected internally tagged enum Constructor)"},
      {json{{"kind", "Circle"}, {"centre", "O"}},
       "unknown variant `Circle`, expected one of `freePoint`, `vector`, `midpoint`, `line`, `segment`, `circle`, "
       "`pointOnCircle`, `pointOnFunction`, `functionCurve`, `parallel`, `perpendicular`, `projection`, "
       "`intersection`, `translation`, `rotation`, `reflection`, `dilation`"},
      {json::array({"midpoint", "A", "B"}), ""},
      {json::array({"circle", "O"}), "invalid length 1, expected struct variant Constructor::Circle with 2 elements"},
      {json::array({"functionCurve"}),
       "invalid length 0, expected struct variant Constructor::FunctionCurve with 1 element"},
      {json::array({"intersection", "a", "b"}),
       "invalid length 2, expected struct variant Constructor::Intersection with 3 elements"},
      {json{{"kind", "midpoint"}, {"first", "A"}, {"second", "B"}, {"colour", "red"}}, ""},
      {json{{"kind", "rotation"}, {"object", "P"}, {"centre", "O"}}, "missing field `angle`"},
      {json{{"kind", "segment"}, {"first", "A"}, {"second", 2}}, "invalid type: integer `2`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(print_json_value(c.input));
    auto read = wire_read_geometry_constructor_value(c.input);
    if (*c.expected == '\0') {
      EXPECT_TRUE(read) << read.error().message;
    } else {
      // The error may be looked at only after a failed read, so an unexpected success ends the
      // test here and the remaining rows don't run.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.expected);
    }
  }
  // The table only showed that this array reads; here its elements are also checked to land in
  // first and second, in that order.
  EXPECT_EQ(wire_read_geometry_constructor_value(json::array({"midpoint", "A", "B"})).value(),
            Constructor(construct::Midpoint{"A", "B"}));
}

TEST(GeometryJson, ObjectsAndStates) {
  // Despite its name the point is (0, 2). The two coordinates differ, so the circle text below
  // would show x and y exchanged.
  const GeometryPoint origin{number(0), number(2)};
  EXPECT_EQ(print_json_value(wire_write_geometry_value_value(geometry_value::CoincidentSet{})),
            R"({"kind":"coincidentSet"})");
  EXPECT_EQ(write_json_text(GeometryValue{geometry_value::EmptySet{}}).value(), R"({"kind":"emptySet"})");
  EXPECT_EQ(write_json_text(GeometryValue{geometry_value::Circle{origin, number(2), true}}).value(),
            R"({"kind":"circle","centre":{"x":{"kind":"rational","value":{"numerator":"0","denominator":"1"}},)"
            R"("y":)" + std::string(kTwo) + R"(},"radius":)" + kTwo + R"(,"degenerate":true})");

  // The barest report: no value, no diagnostic and no dependencies. Both writers must still give
  // all six keys, with null for the two optional members and an empty list for the last.
  GeometryObjectReport bare{"P", "P", "undefined", std::nullopt, std::nullopt, {}};
  EXPECT_EQ(print_json_value(wire_write_geometry_object_report_value(bare)),
            R"({"dependencies":[],"diagnostic":null,"id":"P","label":"P","status":"undefined","value":null})");
  EXPECT_EQ(write_json_text(bare).value(),
            R"({"id":"P","label":"P","status":"undefined","value":null,"diagnostic":null,"dependencies":[]})");

  // Value and diagnostic are both filled, the counterpart to the report above, so the optional
  // members are also tested with content.
  GeometryObjectReport full{"M", "M", "exact", GeometryValue{geometry_value::Segment{origin, origin}},
                           MathError{"degenerate", "The points coincide."}, {"A", "B"}};
  // Only the beginning is compared. It fixes the order of the first keys and the nesting of the
  // value; the two round trips below compare the whole report.
  EXPECT_TRUE(write_json_text(full).value().starts_with(
      R"({"id":"M","label":"M","status":"exact","value":{"kind":"segment","start":{"x":)"));
  const json value = wire_write_geometry_object_report_value(full);
  // Indexing a const json requires that the key exists. That holds because the report writes
  // diagnostic even when it is empty.
  EXPECT_EQ(print_json_value(value["diagnostic"]), R"({"code":"degenerate","message":"The points coincide."})");
  EXPECT_EQ(read_json_value<GeometryObjectReport>(value).value(), full);
  EXPECT_EQ(read_json_text<GeometryObjectReport>(write_json_text(full).value()).value(), full);

  // One sample for each kind of value. Vector, line and segment hold the same two points here, so
  // only the tag can bring each back as its own type.
  const GeometryValue objects[] = {
      geometry_value::Point{origin},         geometry_value::Vector{origin, origin},
      geometry_value::Line{origin, origin},  geometry_value::Segment{origin, origin},
      geometry_value::Circle{origin, number(1), false}, geometry_value::FunctionCurve{"f"},
      geometry_value::CoincidentSet{},       geometry_value::EmptySet{},
  };
  for (const auto& object : objects) {
    EXPECT_EQ(read_json_value<GeometryValue>(wire_write_geometry_value_value(object)).value(), object);
  }

  // The label differs from the id, so exchanging the two keys would change the text and be
  // noticed.
  const GeometryObject member{"M", "midpoint of AB", construct::Midpoint{"A", "B"}};
  EXPECT_EQ(print_json_value(wire_write_geometry_object_value(member)),
            R"({"constructor":{"first":"A","kind":"midpoint","second":"B"},"id":"M","label":"midpoint of AB"})");
  EXPECT_EQ(read_json_text<GeometryObject>(write_json_text(member).value()).value(), member);
}

// The samples are written by hand as JSON instead of coming from the writers, so the sweep starts
// from input that doesn't depend on them.
TEST(GeometryJson, SweepOfTheDeclarations) {
  const json two = json::parse(kTwo);
  const json point{{"x", two}, {"y", two}};
  test_support::sweep_json_record<GeometryPoint>(point);
  test_support::sweep_json_record<GeometryObject>(
      json{{"id", "M"}, {"label", "M"}, {"constructor", {{"kind", "midpoint"}, {"first", "A"}, {"second", "B"}}}});
  // The two members that may be null are given real content and the dependencies one entry, so
  // each key of the record has something to read.
  test_support::sweep_json_record<GeometryObjectReport>(json{{"id", "P"},
                                                            {"label", "P"},
                                                            {"status", "exact"},
                                                            {"value", {{"kind", "point"}, {"point", point}}},
                                                            {"diagnostic", {{"code", "c"}, {"message", "m"}}},
                                                            {"dependencies", {"A"}}});
}

}  // namespace
}  // namespace kelvra::core::geometry_json_test
