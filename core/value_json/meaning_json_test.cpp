/*
 * Pins the wire text of meanings and scalar items in both directions. The writer tests give each
 * value two expected texts, one in declared key order and one in sorted order, built from shared
 * literals for the number one. The reading tests hand inputs to a shared case runner, where an
 * expectation starting with `=` holds the text written back and the others hold a failure message.
 * The rest round-trips stored lines and checks tag and key positions.
 */
#include "core/value_json/meaning_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::meaning_json_test {
namespace {

using test_support::kEveryRoad;

// The same rational in two key orders: sorted puts `denominator` first, declared puts `numerator`
// first. `kind` leads in both, since it also sorts before `value`.
const std::string one_sorted = R"({"kind":"rational","value":{"denominator":"1","numerator":"1"}})";
const std::string one_text = R"({"kind":"rational","value":{"numerator":"1","denominator":"1"}})";

// The tag leads in declared order but takes its alphabetical place in sorted order, so in the
// function definition's second text `kind` comes after `argument`, `body` and `function`.
TEST(MeaningJson, KeyOrderOfBothWriters) {
  test_support::expect_both_writers(
      Meaning{item::Relation{"eq", make_symbol("x"), make_integer(1)}},
      R"({"kind":"relation","operator":"eq","left":{"kind":"symbol","id":"x"},"right":)" + one_text + "}",
      R"({"kind":"relation","left":{"id":"x","kind":"symbol"},"operator":"eq","right":)" + one_sorted + "}");
  const Meaning square{item::FunctionDefinition{"f", "x", Expr{expr::IntegerPower{make_symbol("x"), 2}}}};
  test_support::expect_both_writers(
      square,
      R"({"kind":"functionDefinition","function":"f","argument":"x",)"
      R"("body":{"kind":"integerPower","base":{"kind":"symbol","id":"x"},"exponent":2}})",
      R"({"argument":"x","body":{"base":{"id":"x","kind":"symbol"},"exponent":2,"kind":"integerPower"},)"
      R"("function":"f","kind":"functionDefinition"})");
  EXPECT_EQ(wire_write_meaning_value(square), write_json_value(square));
  // `kind`, `symbol` and `value` are already in alphabetical order, so the two texts differ only
  // inside the rational.
  test_support::expect_both_writers(Meaning{item::ScalarDefinition{"a", make_integer(1)}},
                                    R"({"kind":"scalarDefinition","symbol":"a","value":)" + one_text + "}",
                                    R"({"kind":"scalarDefinition","symbol":"a","value":)" + one_sorted + "}");
  test_support::expect_both_writers(Meaning{item::Expression{make_integer(1)}},
                                    R"({"kind":"expression","value":)" + one_text + "}",
                                    R"({"kind":"expression","value":)" + one_sorted + "}");
}

// `joined` belongs to ScalarItem alone, so Meaning refuses it and lists its own four tags. In
// array form the tag comes first and is not counted: `["relation","eq"]` has length 1 against 3
// elements. The unknown `latex` member is dropped, and the text comes back in declared order.
TEST(MeaningJson, Reading) {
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

TEST(ScalarItemJson, KeyOrderOfBothWriters) {
  // Used inside a joined item and again on its own below; in neither place does a relation carry a
  // `kind` tag.
  const ScalarRelation positive{"gt", make_symbol("x"), make_integer(1)};
  test_support::expect_both_writers(
      ScalarItem{item::Joined{"or", {positive, ScalarRelation{"eq", make_symbol("x"), make_integer(1)}}}},
      R"({"kind":"joined","joiner":"or","relations":[{"operator":"gt","left":{"kind":"symbol","id":"x"},"right":)" +
          one_text + R"(},{"operator":"eq","left":{"kind":"symbol","id":"x"},"right":)" + one_text + "}]}",
      R"({"joiner":"or","kind":"joined","relations":[{"left":{"id":"x","kind":"symbol"},"operator":"gt","right":)" +
          one_sorted + R"(},{"left":{"id":"x","kind":"symbol"},"operator":"eq","right":)" + one_sorted + "}]}");
  // An empty list is still written as `[]`; the member is not left out.
  test_support::expect_both_writers(ScalarItem{item::Joined{"and", {}}}, R"({"kind":"joined","joiner":"and","relations":[]})",
                                    R"({"joiner":"and","kind":"joined","relations":[]})");
  test_support::expect_both_writers(
      ScalarItem{item::Relation{"le", make_integer(1), make_symbol("x")}},
      R"({"kind":"relation","operator":"le","left":)" + one_text + R"(,"right":{"kind":"symbol","id":"x"}})",
      R"({"kind":"relation","left":)" + one_sorted + R"(,"operator":"le","right":{"id":"x","kind":"symbol"}})");
  // A printed JSON value has its keys sorted, hence `left` before `operator`.
  EXPECT_EQ(print_json_value(wire_write_related_value(positive)),
            R"({"left":{"id":"x","kind":"symbol"},"operator":"gt","right":)" + one_sorted + "}");
  // This compares values and not text, so the key order of the parsed literal does not matter.
  EXPECT_EQ(wire_write_scalar_item_value(ScalarItem{item::Expression{make_integer(1)}}),
            nlohmann::json::parse(R"({"kind":"expression","value":)" + one_sorted + "}"));
}

TEST(ScalarItemJson, Reading) {
  // One expected result for three spellings of the same relation: tag first, tag last, and array
  // form. The inputs carry `right` with sorted keys, and the output has them in declared order.
  const std::string relation = R"(={"kind":"relation","operator":"eq","left":{"kind":"symbol","id":"x"},"right":)" +
                               one_text + "}";
  // Tags are case-sensitive, so `Relation` is unknown, and an empty array counts as lacking its
  // tag. Elements of `relations` may be arrays too, but they have no tag to leave out of the
  // count: `eq` and one side make length 2 of 3.
  test_support::run_wire_cases<ScalarItem>({
      {kEveryRoad, R"({"kind":"relation","operator":"eq","left":{"kind":"symbol","id":"x"},"right":)" + one_sorted +
                       R"(,"latex":"x=1"})",
       relation},
      {kEveryRoad, R"({"operator":"eq","left":{"kind":"symbol","id":"x"},"right":)" + one_sorted +
                       R"(,"kind":"relation"})",
       relation},
      {kEveryRoad, R"(["relation","eq",{"kind":"symbol","id":"x"},)" + one_sorted + "]", relation},
      {kEveryRoad, R"({"kind":"Relation"})",
       "unknown variant `Relation`, expected one of `expression`, `relation`, `functionDefinition`, `joined`"},
      {kEveryRoad, R"("relation")", R"(invalid type: string "relation", expected internally tagged enum ScalarItem)"},
      {test_support::kTextRoad | test_support::kValueRoad, R"([1,"eq"])",
       "invalid type: integer `1`, expected variant identifier"},
      {kEveryRoad, "[]", "missing field `kind`"},
      {kEveryRoad, R"({"kind":"relation"})", "missing field `operator`"},
      {kEveryRoad, R"({"kind":"joined","joiner":"and","relations":[7]})",
       "invalid type: integer `7`, expected struct Related"},
      {kEveryRoad, R"({"kind":"joined","joiner":"and","relations":[["eq",{"kind":"symbol","id":"x"}]]})",
       "invalid length 2, expected struct Related with 3 elements"},
      {kEveryRoad, R"(["joined","and"])", "invalid length 1, expected struct variant ScalarItem::Joined with 2 elements"},
      {kEveryRoad, R"({"kind":"expression","value":null})", "invalid type: null, expected internally tagged enum Expr"},
  });
}

// A line equals its reprint only if it has sorted keys and no unknown members, since reading drops
// such members and printing sorts. New lines in the stored data must keep to that form.
TEST(ScalarItemJson, StoredPayloadsReadAndWriteBackUnchanged) {
  for (const auto& line : test_support::fixture_lines("stored/scalar_item.jsonl")) {
    SCOPED_TRACE(line);
    auto value = parse_json_value(line);
    // ASSERT leaves the whole test, so the dereferences below are not reached after a failure, and
    // the remaining lines are not tried either.
    ASSERT_TRUE(value) << value.error().message;
    auto read = wire_read_scalar_item_value(*value);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(print_json_value(wire_write_scalar_item_value(*read)), line);
    // Reading straight from text must give the same item as reading through a parsed value.
    EXPECT_EQ(read_json_text<ScalarItem>(line).value(), *read);
  }
}

TEST(ScalarItemJson, TagAndKeyPositions) {
  // Positions count from zero: expression 0, relation 1, functionDefinition 2, joined 3.
  EXPECT_EQ(wire_read_scalar_item_variant("joined").value(), 3U);
  EXPECT_EQ(wire_read_scalar_item_variant("scalarDefinition").error().message,
            "unknown variant `scalarDefinition`, expected one of `expression`, `relation`, `functionDefinition`, "
            "`joined`");
  // A miss gives the number of fields: 3 for the first two matchers, 2 for the last. `Body` misses
  // because of its capital, and `kind` because the tag is no body field.
  const struct {
    std::size_t (*matcher)(std::string_view);
    std::string_view key;
    std::size_t position;
  } cases[] = {
      {wire_read_operator_left_right_field, "operator", 0}, {wire_read_operator_left_right_field, "right", 2},
      {wire_read_operator_left_right_field, "op", 3},       {wire_read_function_argument_body_field, "body", 2},
      {wire_read_function_argument_body_field, "Body", 3},  {wire_read_joiner_relations_field, "relations", 1},
      {wire_read_joiner_relations_field, "kind", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.matcher(c.key), c.position) << c.key;
}

TEST(ScalarItemJson, SweepOfRelated) {
  // The two sides hold different symbols, so left and right can be told apart.
  test_support::sweep_json_record<ScalarRelation>(
      {{"operator", "ne"}, {"left", {{"kind", "symbol"}, {"id", "x"}}}, {"right", {{"kind", "symbol"}, {"id", "y"}}}});
}

}  // namespace
}  // namespace kelvra::core::meaning_json_test
