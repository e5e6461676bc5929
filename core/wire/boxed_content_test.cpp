/*
 * Checks that each boxed reader yields a node holding the value read, and that an error from the
 * family's reader arrives with its wording intact.
 */
#include "core/wire/boxed_content.h"

#include <gtest/gtest.h>

namespace kelvra::core::boxed_content_test {
namespace {

TEST(BoxedContent, OperandsReadIntoTheirOwnNodeOrFailUnchanged) {
  const JsonDocument rational = parse_json_document(R"({"kind":"rational","value":["6","4"]})");
  auto expr = wire_read_boxed_expr_content(rational.root);
  ASSERT_TRUE(expr) << expr.error().message;
  // The first star opens the result and the second the box. The input 6/4 compares equal to a
  // rational made from 3 and 2.
  EXPECT_EQ(**expr, Expr(expr::Rational{rational_from_parts("3", "2").value()}));
  auto function = wire_read_boxed_function_expr_content(rational.root);
  ASSERT_TRUE(function) << function.error().message;

  // The tag may also come as the first element of an array, here with no body after it.
  const JsonDocument truth = parse_json_document(R"(["truth"])");
  EXPECT_TRUE(wire_read_boxed_formula_content(truth.root));

  const JsonDocument untagged = parse_json_document(R"({"value":["1","1"]})");
  EXPECT_EQ(wire_read_boxed_expr_content(untagged.root).error().message, "missing field `kind`");
  EXPECT_EQ(wire_read_boxed_formula_content(untagged.root).error().message, "missing field `kind`");
  EXPECT_EQ(wire_read_boxed_function_expr_content(untagged.root).error().message, "missing field `kind`");

  // The tag is given as a number here: 1 selects the multiset arrangement.
  const JsonDocument base = parse_json_document(R"({"kind":1,"id":"m","types":[]})");
  const auto boxed = wire_read_boxed_counting_choice_content(base.root);
  ASSERT_TRUE(boxed);
  EXPECT_EQ(**boxed, Choice(choice::MultisetArrangement{"m", {}}));
  EXPECT_EQ(wire_read_boxed_counting_choice_content(untagged.root).error().message, "missing field `kind`");
}

}  // namespace
}  // namespace kelvra::core::boxed_content_test
