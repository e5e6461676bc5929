/*
 * Checks the Meaning codec in both directions. The first test compares the text writer, which
 * keeps declared key order, with the value writer, whose keys come out sorted. The second feeds
 * JSON to the reader and expects either the value written back or an exact error message, so
 * renaming or reordering variants in the table shows up here.
 */
#include "core/wire/meaning_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/read_cases.h"

namespace kelvra::core {
namespace {

using test_support::kEveryRoad;

// The integer 1 as both writers give it: a rational whose parts are strings. Sorting puts
// denominator before numerator, while the text form keeps the declared order, so expectations that
// embed an integer need the matching constant.
const std::string one_sorted = R"({"kind":"rational","value":{"denominator":"1","numerator":"1"}})";
const std::string one_text = R"({"kind":"rational","value":{"numerator":"1","denominator":"1"}})";

TEST(MeaningJson, KeyOrderOfBothWriters) {
  test_support::expect_both_writers(
      Meaning{item::Relation{"eq", make_symbol("x"), make_integer(1)}},
      R"({"kind":"relation","operator":"eq","left":{"kind":"symbol","id":"x"},"right":)" + one_text + "}",
      R"({"kind":"relation","left":{"id":"x","kind":"symbol"},"operator":"eq","right":)" + one_sorted + "}");
  // The exponent is a bare number in the JSON, unlike an integer expression, which becomes a
  // rational object.
  const Meaning square{item::FunctionDefinition{"f", "x", Expr{expr::IntegerPower{make_symbol("x"), 2}}}};
  test_support::expect_both_writers(
      square,
      R"({"kind":"functionDefinition","function":"f","argument":"x",)"
      R"("body":{"kind":"integerPower","base":{"kind":"symbol","id":"x"},"exponent":2}})",
      R"({"argument":"x","body":{"base":{"id":"x","kind":"symbol"},"exponent":2,"kind":"integerPower"},)"
      R"("function":"f","kind":"functionDefinition"})");
  EXPECT_EQ(wire_write_meaning_value(square), write_json_value(square));
  test_support::expect_both_writers(Meaning{item::ScalarDefinition{"a", make_integer(1)}},
                                    R"({"kind":"scalarDefinition","symbol":"a","value":)" + one_text + "}",
                                    R"({"kind":"scalarDefinition","symbol":"a","value":)" + one_sorted + "}");
  test_support::expect_both_writers(Meaning{item::Expression{make_integer(1)}},
                                    R"({"kind":"expression","value":)" + one_text + "}",
                                    R"({"kind":"expression","value":)" + one_sorted + "}");
}

TEST(MeaningJson, Reading) {
  // An expected string that starts with an equals sign holds the JSON of the value read; the
  // others are error messages. In the first case the keys arrive in another order with kind near
  // the end, and come back in declared order without latex. Array lengths are counted after the
  // tag: ["relation","eq"] leaves one element where a relation needs three.
  test_support::run_wire_cases<Meaning>({
      {kEveryRoad, R"({"right":{"kind":"symbol","id":"y"},"left":{"kind":"symbol","id":"x"},"operator":"lt",)"
                   R"("kind":"relation","latex":"x<y"})",
       R"(={"kind":"relation","operator":"lt","left":{"kind":"symbol","id":"x"},"right":{"kind":"symbol","id":"y"}})"},
      {kEveryRoad, R"({"kind":"joined","joiner":"and"})",
       "unknown variant `joined`, expected one of `expression`, `relation`, `functionDefinition`, `scalarDefinition`"},
      {kEveryRoad, R"(["relation","eq"])",
       "invalid length 1, expected struct variant Meaning::Relation with 3 elements"},
      {kEveryRoad, R"(["scalarDefinition","a"])",
       "invalid length 1, expected struct variant Meaning::ScalarDefinition with 2 elements"},
      {kEveryRoad, R"({"kind":"functionDefinition","function":"f","body":{"kind":"symbol","id":"x"}})",
       "missing field `argument`"},
      {kEveryRoad, "1", "invalid type: integer `1`, expected internally tagged enum Meaning"},
  });
}

}  // namespace
}  // namespace kelvra::core
