/*
 * Holds the JSON form of the expression tree to literal text: what both writers produce, what
 * reading accepts, and the wording of each failure tested. One test sends every variant through a
 * write and a read, by text and by generic value. A table of cases then covers tags, bodies and
 * limits over several ways of reading, called roads and combined as flags. The last tests check
 * the positions answered for tags and for shared body keys, which depend on the declared order of
 * variants and fields.
 */
#include "core/value_json/expr_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/read_cases.h"

namespace kelvra::core::expr_json_test {
namespace {

using test_support::kContentRoad;
using test_support::kEveryRoad;
using test_support::kTextRoad;

// The text form of an integer node, as the text writer writes it.
std::string r(int value) {
  // Numerator and denominator are quoted strings with the sign inside the numerator: r(-3) holds
  // "-3" over "1".
  return R"({"kind":"rational","value":{"numerator":")" + std::to_string(value) + R"(","denominator":"1"}})";
}
// Tag first, as the text writer puts it. The generic value sorts `id` before `kind`, so
// expectations for that form spell the node out instead of using this constant.
const std::string x = R"({"kind":"symbol","id":"s:1"})";

TEST(ExprJson, KeyOrderOfBothWriters) {
  // Each node needs two expected strings, because the writers order keys differently at every
  // depth. The text has kind, which, n, k as declared; the generic value has k, kind, n, which by
  // name.
  test_support::expect_both_writers(
      Expr{expr::Count{"comb", make_integer(5), make_integer(2)}},
      R"({"kind":"count","which":"comb","n":)" + r(5) + R"(,"k":)" + r(2) + "}",
      R"({"k":{"kind":"rational","value":{"denominator":"1","numerator":"2"}},"kind":"count",)"
      R"("n":{"kind":"rational","value":{"denominator":"1","numerator":"5"}},"which":"comb"})");
  // The keys `numerator` and `denominator` occur at two levels here: in the divide they hold child
  // nodes, and inside a rational's value they hold digit strings.
  test_support::expect_both_writers(
      Expr{expr::Divide{make_symbol("s:1"), make_integer(-3)}},
      R"({"kind":"divide","numerator":)" + x + R"(,"denominator":)" + r(-3) + "}",
      R"({"denominator":{"kind":"rational","value":{"denominator":"1","numerator":"-3"}},)"
      R"("kind":"divide","numerator":{"id":"s:1","kind":"symbol"}})");
  // Without a point there is no `at` at all; with one it is sorted first.
  expr::Derivative derivative{make_symbol("s:1"), "s:1", 2, std::nullopt};
  // `order` is a bare JSON number, unlike the digits of a rational, which are strings.
  test_support::expect_both_writers(Expr{derivative}, R"({"kind":"derivative","of":)" + x + R"(,"by":"s:1","order":2})",
                                    R"({"by":"s:1","kind":"derivative","of":{"id":"s:1","kind":"symbol"},"order":2})");
  // A point of zero is still a point: `at` has to be written for it, since only an absent one is
  // left out.
  derivative.at = Box<Expr>(make_integer(0));
  EXPECT_EQ(print_json_value(wire_write_expr_value(Expr{derivative})),
            R"({"at":{"kind":"rational","value":{"denominator":"1","numerator":"0"}},"by":"s:1","kind":"derivative",)"
            R"("of":{"id":"s:1","kind":"symbol"},"order":2})");
}

// Writer and reader share one table, so a misspelled key would survive this round trip unnoticed.
// The tests with literal text are what catch that, for the variants they name.
TEST(ExprJson, EveryVariantRoundTrips) {
  const Expr s = make_symbol("s:1");
  // The outer Add has one child for each of the 19 variants, a nested empty Add among them. Edge
  // values are mixed in, such as −1/2, an exponent of −3 and a root of index 0. That last one has
  // no mathematical sense but must survive, because reading judges the form and not the meaning.
  const Expr tree{expr::Add{{
      make_rational(rational_from_parts("-1", "2").value()),
      s,
      expr::Negate{s},
      expr::Add{},
      expr::Multiply{{s, s}},
      expr::Divide{s, s},
      expr::IntegerPower{s, -3},
      expr::Call{"f:1", s},
      expr::Root{s},
      expr::Common{true, {s, make_integer(4)}},
      expr::Absolute{s},
      expr::Trig{"sen", s},
      expr::Constant{"pi"},
      expr::Real{"ln", s},
      expr::Derivative{s, "s:1", 1, Box<Expr>(s)},
      expr::Derivative{s, "", 3, std::nullopt},
      expr::Power{s, s},
      expr::NthRoot{0, s},
      expr::Factorial{s},
      expr::Count{"arr_rep", s, s},
  }}};
  const auto text = write_json_text(tree);
  ASSERT_TRUE(text);
  auto from_text = read_json_text<Expr>(*text);
  ASSERT_TRUE(from_text) << from_text.error().message;
  EXPECT_EQ(*from_text, tree);
  // In the generic value `kind` is sorted among the other keys, after `base` or `denominator` for
  // example, so this road also shows that reading does not need the tag to come first.
  auto from_value = wire_read_expr_value(wire_write_expr_value(tree));
  ASSERT_TRUE(from_value) << from_value.error().message;
  EXPECT_EQ(*from_value, tree);
}

// Limits are tried on both sides where they matter. An exponent of -2147483648 fits i32 and
// 2147483648 does not; an order of 256 or -1 falls outside u8. An `at` of null reads as absent and
// is not written back, and an extra `latex` key is dropped. In the array form the tag is not
// counted in the reported length: count with two of its three fields fails with length 2, while
// derivative may stop after `order`.
TEST(ExprJson, ReadingTagsAndBodies) {
  // Spelled out in declared order, since the failure message lists the tags that way; a tag added,
  // renamed or moved in the table must be changed here too.
  const std::string all_tags =
      "`rational`, `symbol`, `negate`, `add`, `multiply`, `divide`, `integerPower`, `call`, `root`, `common`, "
      "`absolute`, `trig`, `constant`, `real`, `derivative`, `power`, `nthRoot`, `factorial`, `count`";
  // A row gives the roads to run, the input and the expectation. An expectation that begins with
  // "=" is the text the read tree writes back, so its keys are in declared order whatever the
  // order of the input; anything else is the failure message. The rows with a repeated key leave
  // out the generic value, which keeps one entry per key and cannot show a duplicate.
  test_support::run_wire_cases<Expr>({
      {kEveryRoad, R"({"id":"s:1","kind":"symbol"})", "=" + x},
      {kEveryRoad, R"({"kind":"Rational","value":{"numerator":"1","denominator":"1"}})",
       "unknown variant `Rational`, expected one of " + all_tags},
      // The tag is judged when it is met, before a broken body.
      {kEveryRoad, R"({"value":5,"kind":"nope"})", "unknown variant `nope`, expected one of " + all_tags},
      {kEveryRoad, R"({"id":"s:1"})", "missing field `kind`"},
      {kTextRoad | kContentRoad, R"({"kind":"symbol","kind":"symbol","id":"s:1"})", "duplicate field `kind`"},
      {kEveryRoad, R"({"kind":null,"id":"s:1"})", "invalid type: null, expected variant identifier"},
      {kEveryRoad, R"("s:1")", R"(invalid type: string "s:1", expected internally tagged enum Expr)"},
      {kEveryRoad, R"({"kind":"negate","value":7})", "invalid type: integer `7`, expected internally tagged enum Expr"},
      {kEveryRoad, R"({"kind":"add","terms":[]})", R"(={"kind":"add","terms":[]})"},
      {kEveryRoad, R"({"kind":"integerPower","base":{"kind":"symbol","id":"s:1"},"exponent":-3})",
       R"(={"kind":"integerPower","base":)" + x + R"(,"exponent":-3})"},
      {kEveryRoad, R"({"kind":"integerPower","base":{"kind":"symbol","id":"s:1"},"exponent":-2147483648})",
       R"(={"kind":"integerPower","base":)" + x + R"(,"exponent":-2147483648})"},
      {kEveryRoad, R"({"kind":"integerPower","base":{"kind":"symbol","id":"s:1"},"exponent":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {kEveryRoad, R"({"kind":"derivative","of":{"kind":"symbol","id":"s:1"},"by":"s:1","order":1,"at":null})",
       R"(={"kind":"derivative","of":)" + x + R"(,"by":"s:1","order":1})"},
      {kEveryRoad, R"({"kind":"derivative","of":{"kind":"symbol","id":"s:1"},"by":"","order":256})",
       "invalid value: integer `256`, expected u8"},
      {kEveryRoad, R"({"kind":"derivative","of":{"kind":"symbol","id":"s:1"},"by":"","order":-1})",
       "invalid value: integer `-1`, expected u8"},
      {kEveryRoad, R"({"kind":"derivative","of":{"kind":"symbol","id":"s:1"},"by":"","order":1.5})",
       "invalid type: floating point `1.5`, expected u8"},
      {kEveryRoad, R"({"kind":"derivative","of":{"kind":"symbol","id":"s:1"},"by":"","order":"2"})",
       R"(invalid type: string "2", expected u8)"},
      {kTextRoad | kContentRoad, R"({"kind":"derivative","at":null,"at":null})", "duplicate field `at`"},
      {kEveryRoad, R"({"kind":"nthRoot","index":0,"radicand":{"kind":"symbol","id":"s:1"},"latex":[{"a":1}]})",
       R"(={"kind":"nthRoot","index":0,"radicand":)" + x + "}"},
      {kEveryRoad, R"({"kind":"count","which":"comb","n":{"kind":"symbol","id":"s:1"}})", "missing field `k`"},
      {kEveryRoad, R"({"kind":"count","k":{"kind":"symbol","id":"s:1"}})", "missing field `which`"},
      {kTextRoad | kContentRoad,
       R"({"kind":"count","n":{"kind":"symbol","id":"s:1"},"n":{"kind":"symbol","id":"s:1"}})", "duplicate field `n`"},
      {kEveryRoad, R"({"kind":"common","greatest":"true","of":[]})",
       R"(invalid type: string "true", expected a boolean)"},
      {kEveryRoad, R"({"kind":"common","greatest":true,"of":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"kind":"rational","value":{"numerator":"1","denominator":"0"}})",
       "A rational denominator must be nonzero."},
      // A failure deep inside ends the whole reading.
      {kEveryRoad, R"({"kind":"add","terms":[{"kind":"symbol","id":"s:1"},{"kind":"negate","value":{"id":"s:1"}}]})",
       "missing field `kind`"},
      // The array form: the tag, then the fields in declared order.
      {kEveryRoad, R"(["count","comb",{"kind":"symbol","id":"s:1"},{"kind":"symbol","id":"s:1"}])",
       R"(={"kind":"count","which":"comb","n":)" + x + R"(,"k":)" + x + "}"},
      {kEveryRoad, R"(["count","comb",{"kind":"symbol","id":"s:1"}])",
       "invalid length 2, expected struct variant Expr::Count with 3 elements"},
      {kEveryRoad, R"(["add"])", "invalid length 0, expected struct variant Expr::Add with 1 element"},
      {kEveryRoad, R"(["derivative",{"kind":"symbol","id":"s:1"},"s:1",4])",
       R"(={"kind":"derivative","of":)" + x + R"(,"by":"s:1","order":4})"},
      {kEveryRoad, R"(["symbol","s:1","s:2"])", "invalid length 2, expected 1 element in sequence"},
      {kEveryRoad, "[]", "missing field `kind`"},
  });
}

TEST(ExprJson, VariantNames) {
  EXPECT_EQ(wire_read_expr_variant("rational").value(), 0U);
  // The last of 19 tags, counted from 0.
  EXPECT_EQ(wire_read_expr_variant("count").value(), 18U);
  auto unknown = wire_read_expr_variant("Count");
  ASSERT_FALSE(unknown);
  // Only the two ends of the message are compared: the start shows the rejected name as given, and
  // the finish shows that the list runs through to the last tag.
  EXPECT_TRUE(unknown.error().message.starts_with("unknown variant `Count`, expected one of `rational`, "));
  EXPECT_TRUE(unknown.error().message.ends_with(", `factorial`, `count`"));

  EXPECT_EQ(wire_read_expr_variant_bytes("nthRoot").value(), 16U);
  // The byte 0xFF never occurs in UTF-8, so the message shows U+FFFD in its place. The escape ends
  // before the `o`, which is not a hexadecimal digit.
  EXPECT_TRUE(wire_read_expr_variant_bytes("ro\xFFot").error().message.starts_with("unknown variant `ro\uFFFDot`, "));
  EXPECT_EQ(wire_read_expr_variant_index(18).value(), 18U);
  // 19 is the first position out of range, and the message gives the count as an exclusive bound.
  EXPECT_EQ(wire_read_expr_variant_index(19).error().message,
            "invalid value: integer `19`, expected variant index 0 <= i < 19");
}

TEST(ExprJson, SharedBodyKeyPositions) {
  EXPECT_EQ(wire_read_function_argument_field("function"), 0U);
  EXPECT_EQ(wire_read_function_argument_field("argument"), 1U);
  // A difference in case alone makes the key unknown, which answers 2, one past `argument`, and
  // not an error.
  EXPECT_EQ(wire_read_function_argument_field("Function"), 2U);
  EXPECT_EQ(wire_read_wire_rational_field("numerator"), 0U);
  EXPECT_EQ(wire_read_wire_rational_field("denominator"), 1U);
  // The whole key has to match: a known key with one more letter counts as unknown.
  EXPECT_EQ(wire_read_wire_rational_field("numerators"), 2U);
}

}  // namespace
}  // namespace kelvra::core::expr_json_test
