/*
 * Checks the linear form of an angle: reading it from an expression, multiplying, negating and
 * dividing forms, choosing the integer parameter, and the exact remainder the periodic work relies
 * on. Expected forms are built by hand from exact fractions and compared by equality, so a result
 * must agree in all five places at once. A value that has no such form, or an operation that would
 * leave it, is expected as an empty optional. The tests share the small builders at the top and
 * keep no state between them.
 */
#include "core/algebra/angle_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/testing/expr_trees.h"

namespace kelvra::core::angle_forms_test {
namespace {

using test_support::n;
using test_support::product;
using test_support::read_test_expression;
using test_support::read_test_item;
using test_support::sum;

BoundedRational q(std::int64_t numerator, std::int64_t denominator = 1) {
  return rational_fraction(numerator, denominator);
}

// The places are the constant, π, the unknown, the parameter, and the parameter times π, so
// form(0, 1/12, 0, 0, 1) stands for π/12 + kπ. The braces fill the members in declaration order,
// and the arguments share one type, so a changed member order would still compile and alter the
// meaning here.
LinearAngleForm form(BoundedRational c0, BoundedRational c1, BoundedRational c2, BoundedRational c3,
                     BoundedRational c4) {
  return {std::move(c0), std::move(c1), std::move(c2), std::move(c3), std::move(c4)};
}

// π is a constant node, not a symbol with an id, so it can never be taken for the unknown or the
// parameter.
const Expr kPi = expr::Constant{"pi"};

TEST(AngleForms, FormsOfWrittenAngles) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> parameter;
    std::optional<LinearAngleForm> expected;
  };
  const BoundedRational o = rational_zero();
  // Division reaches each term: (π/6 + 2kπ)/2 must give exactly 1/12 in the π place and 1 in the
  // kπ place, the same form as π/12 + kπ.
  const Case cases[] = {
      {"2x + \xCF\x80/3", std::nullopt, form(o, q(1, 3), q(2), o, o)},
      {"x - \xCF\x80", std::nullopt, form(o, q(-1), q(1), o, o)},
      {"x/2", std::nullopt, form(o, o, q(1, 2), o, o)},
      {"30 + 360k", "s:k", form(q(30), o, o, q(360), o)},
      {"15 + 180k", "s:k", form(q(15), o, o, q(180), o)},
      {"\xCF\x80/12 + k\xCF\x80", "s:k", form(o, q(1, 12), o, o, q(1))},
      {"(\xCF\x80/6 + 2k\xCF\x80)/2", "s:k", form(o, q(1, 12), o, o, q(1))},
      {"-(x - 3)", std::nullopt, form(q(3), o, q(-1), o, o)},
      // Without a parameter id, k is just another letter.
      {"30 + 360k", std::nullopt, std::nullopt},
      {"\xCF\x80\xCF\x80", std::nullopt, std::nullopt},
      {"x*k", "s:k", std::nullopt},
      {"x^2", std::nullopt, std::nullopt},
      {"y + 1", std::nullopt, std::nullopt},
      {"x/(x+1)", std::nullopt, std::nullopt},
      {"sen x", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Expr expression = read_test_expression(c.text);
    EXPECT_EQ(angle_form_of(expression, "s:x", c.parameter), c.expected) << c.text;
  }
  // The reader refuses x/0 as text; a built tree can still hold it.
  EXPECT_EQ(angle_form_of(test_support::quotient(make_symbol("s:x"), n(0)), "s:x", std::nullopt), std::nullopt);
}

// Three trees of the one product 2kπ, with factors reordered or nested. Building them directly
// fixes the shape, which a written text would leave to the reader.
TEST(AngleForms, ParameterTimesPiInAnyFactorOrder) {
  const Expr k = make_symbol("s:k");
  const LinearAngleForm two_k_pi = form(rational_zero(), rational_zero(), rational_zero(), rational_zero(), q(2));
  for (const Expr& written : {product({n(2), k, kPi}), product({kPi, k, n(2)}), product({k, product({kPi, n(2)})})}) {
    EXPECT_EQ(angle_form_of(written, "s:x", "s:k"), two_k_pi);
  }
  // A sum holding π times k is not only π: no product.
  EXPECT_EQ(angle_form_of(product({sum({kPi, n(1)}), k}), "s:x", "s:k"), std::nullopt);
}

TEST(AngleForms, ProductNegationAndDivisionOfForms) {
  const BoundedRational o = rational_zero();
  const LinearAngleForm two = form(q(2), o, o, o, o);
  const LinearAngleForm one_plus_three_x = form(q(1), o, q(3), o, o);
  // A constant form scales the other side from either position: 2 · (1 + 3x) = 2 + 6x.
  EXPECT_EQ(angle_form_multiply(two, one_plus_three_x), form(q(2), o, q(6), o, o));
  EXPECT_EQ(angle_form_multiply(one_plus_three_x, two), form(q(2), o, q(6), o, o));
  const LinearAngleForm two_pi = form(o, q(2), o, o, o);
  const LinearAngleForm five_k = form(o, o, o, q(5), o);
  // π times the parameter is the one mixed product with a place of its own: 2π · 5k puts 10 in the
  // fifth place.
  EXPECT_EQ(angle_form_multiply(two_pi, five_k), form(o, o, o, o, q(10)));
  EXPECT_EQ(angle_form_multiply(five_k, two_pi), form(o, o, o, o, q(10)));
  // π · π has no place in the form, and (1 + 3x) · 5k would need one for x · k, so both are
  // refused.
  EXPECT_EQ(angle_form_multiply(two_pi, two_pi), std::nullopt);
  EXPECT_EQ(angle_form_multiply(one_plus_three_x, five_k), std::nullopt);
  EXPECT_EQ(angle_form_multiply(LinearAngleForm{}, two_pi), LinearAngleForm{});

  EXPECT_EQ(periodic_negate_form(form(q(1), o, q(-3), o, q(1, 2))), form(q(-1), o, q(3), o, q(-1, 2)));
  EXPECT_EQ(periodic_divide_form(form(q(1), q(2), o, o, q(4)), q(2)), form(q(1, 2), q(1), o, o, q(2)));
  EXPECT_EQ(periodic_divide_form(two, rational_zero()), std::nullopt);
}

TEST(AngleForms, IntegerParameterAndDefault) {
  EXPECT_EQ(find_integer_parameter(read_test_item("x = \xCF\x80/6 + 2k\xCF\x80")), "s:k");
  EXPECT_EQ(find_integer_parameter(read_test_item("x = 15 + 180n")), "s:n");
  EXPECT_EQ(find_integer_parameter(read_test_item("x = 15 + 180m")), "s:m");
  // Byte order decides between two candidates.
  EXPECT_EQ(find_integer_parameter(read_test_item("x = 180n + 360k")), "s:k");
  // Neither kk, with two letters after the prefix, nor p counts as a parameter, so nothing is
  // found.
  const ScalarItem longer = item::Relation{"eq", make_symbol("s:x"), sum({make_symbol("s:kk"), make_symbol("s:p")})};
  EXPECT_EQ(find_integer_parameter(longer), std::nullopt);

  // The part after the last colon is replaced by k and the prefix is kept; an id without a colon
  // becomes plain k.
  EXPECT_EQ(default_parameter_id("s:x"), "s:k");
  EXPECT_EQ(default_parameter_id("w:put:x"), "w:put:k");
  EXPECT_EQ(default_parameter_id("x"), "k");
}

TEST(AngleForms, RationalModulo) {
  struct Case {
    BoundedRational p;
    BoundedRational q;
    BoundedRational expected;
  };
  // The remainder takes the sign of the modulus: -1/6 mod 2 is 2 - 1/6 = 11/6, and 7/2 mod -3 is
  // 7/2 - 6 = -5/2.
  const Case cases[] = {
      {q(7, 2), q(2), q(3, 2)}, {q(-1, 6), q(2), q(11, 6)},  {q(4), q(2), q(0)},
      {q(-2), q(2), q(0)},      {q(5, 3), q(1, 2), q(1, 6)}, {q(7, 2), q(-3), q(-5, 2)},
  };
  for (const Case& c : cases) {
    auto result = rational_mod(c.p, c.q);
    ASSERT_TRUE(result) << c.p << " mod " << c.q;
    EXPECT_EQ(*result, c.expected) << c.p << " mod " << c.q;
  }
  EXPECT_FALSE(rational_mod(q(1), rational_zero()));

  // Only the remainder must fit: 2^250 modulo 1/2^10 passes through 2^260.
  auto huge = rational_power(q(2), 250);
  auto small = rational_power(q(2), -10);
  ASSERT_TRUE(huge && small);
  EXPECT_EQ(rational_mod(*huge, *small), rational_zero());

  // 1/2^200 modulo 1/3^130: the remainder's denominator needs 2^200·3^130.
  auto tiny_two = rational_power(q(2), -200);
  auto tiny_three = rational_power(q(3), -130);
  ASSERT_TRUE(tiny_two && tiny_three);
  // The two powers share no factor, so the remainder's denominator runs past 400 bits.
  // rational_mod reports the limit as an error, while rational_mod_abs answers with no value.
  auto over = rational_mod(*tiny_two, *tiny_three);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "This operation exceeds the 256-bit exact integer limit.");
  EXPECT_EQ(rational_mod_abs(*tiny_two, *tiny_three), std::nullopt);

  using Reduced = std::optional<std::pair<BoundedRational, BoundedRational>>;
  // The modulus is made positive first and returned beside the remainder: 7/2 with -3 gives 1/2
  // and 3. A zero modulus is no failure here; the value comes back unreduced.
  EXPECT_EQ(rational_mod_abs(q(7, 2), q(-3)), Reduced({q(1, 2), q(3)}));
  EXPECT_EQ(rational_mod_abs(q(-1, 2), q(3)), Reduced({q(5, 2), q(3)}));
  EXPECT_EQ(rational_mod_abs(q(5), rational_zero()), Reduced({q(5), q(0)}));
}

TEST(AngleForms, SmallRationals) {
  // 3/-6 is stored as -1/2, in lowest terms with the sign on the numerator, so equality can
  // compare values.
  EXPECT_EQ(rational_fraction(3, -6), rational_negate(*rational_divide(rational_one(), q(2))));
  EXPECT_EQ(filter_rational_not_one(std::nullopt), std::nullopt);
  EXPECT_EQ(filter_rational_not_one(rational_one()), std::nullopt);
  // 2/2 reduces to one and is dropped like one itself.
  EXPECT_EQ(filter_rational_not_one(q(2, 2)), std::nullopt);
  EXPECT_EQ(filter_rational_not_one(q(-1)), q(-1));
  EXPECT_EQ(filter_rational_not_one(q(1, 2)), q(1, 2));
}

}  // namespace
}  // namespace kelvra::core::angle_forms_test
