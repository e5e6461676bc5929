/*
 * Runs the condition decider over tables of relations, contexts and expected results, and the side
 * evaluator over single expressions. Small builders turn integers into bounded rationals,
 * expressions and Relation items, so a row reads almost like the condition it names. The tables
 * keep apart three results that are easy to confuse: a decided true or false, an undecided outcome
 * that is still a success, and an error. The counter is an in-out argument, so table rows start it
 * at zero, while the charging test sets it by hand to probe the limit.
 */
#include "core/conditions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvra::core::conditions_test {
namespace {

BoundedRational q(long numerator, long denominator = 1) {
  // mpq_class does not reduce a fraction built from two integers, so callers here pass lowest
  // terms. The 4/2 row is therefore a Divide of two whole numbers.
  MathOutcome<BoundedRational> value = rational_check_bound(mpq_class(numerator, denominator));
  EXPECT_TRUE(value.has_value());
  // EXPECT rather than ASSERT, which needs a function returning void; the fallback keeps an empty
  // outcome from being dereferenced after the failure is recorded.
  return value ? *value : BoundedRational();
}

Expr r(long numerator, long denominator = 1) { return make_rational(q(numerator, denominator)); }
// The id must equal the key used in the contexts below, or every row with a value for x would come
// out undecided.
Expr x() { return make_symbol("s:x"); }

// The operator is taken as plain text and not checked, which lets rows pass an unknown one such as
// "approx".
ScalarItem relation(const char* op, Expr left, Expr right) {
  return item::Relation{op, std::move(left), std::move(right)};
}

constexpr auto kTrue = ConditionOutcome::kTrue;
constexpr auto kFalse = ConditionOutcome::kFalse;
constexpr auto kUndecided = ConditionOutcome::kUndecided;

TEST(ScalarDecideConditionTest, DecidesExactlyUnderTheContext) {
  const ScalarContext three{{"s:x", q(3)}};
  const ScalarContext zero{{"s:x", q(0)}};
  const ScalarContext none;
  const struct {
    const char* what;
    ScalarItem condition;
    // A pointer, so rows share the three contexts above, which must outlive the table.
    const ScalarContext* context;
    ConditionOutcome expected;
  } cases[] = {
      {"x > 0, x = 3", relation("gt", x(), r(0)), &three, kTrue},
      {"x > 0, x = 0", relation("gt", x(), r(0)), &zero, kFalse},
      {"x > 0, no x", relation("gt", x(), r(0)), &none, kUndecided},
      {"x >= x, no x", relation("ge", x(), x()), &none, kUndecided},
      {"1/2 < 2/3", relation("lt", r(1, 2), r(2, 3)), &none, kTrue},
      {"2 = 4/2", relation("eq", r(2), expr::Divide{r(4), r(2)}), &none, kTrue},
      {"x != 0, x = 0", relation("ne", x(), r(0)), &zero, kFalse},
      {"x != 0, x = 3", relation("ne", x(), r(0)), &three, kTrue},
      {"|x| > 0, x = 0", relation("gt", expr::Absolute{x()}, r(0)), &zero, kFalse},
      {"x <= 3, x = 3", relation("le", x(), r(3)), &three, kTrue},
      {"x < 3, x = 3", relation("lt", x(), r(3)), &three, kFalse},
      {"x >= 4, x = 3", relation("ge", x(), r(4)), &three, kFalse},
      {"sen 20 > 0", relation("gt", expr::Trig{"sen", r(20)}, r(0)), &none, kUndecided},
      {"sen 30 = 1/2", relation("eq", expr::Trig{"sen", r(30)}, r(1, 2)), &none, kTrue},
      // An unknown operator is only looked at once both sides have values.
      {"x ?? 0, no x", relation("approx", x(), r(0)), &none, kUndecided},
  };
  for (const auto& c : cases) {
    std::uint64_t counter = 0;
    MathOutcome<ConditionOutcome> decided = scalar_decide_condition(c.condition, *c.context, counter);
    // Undecided is a value and passes this assertion; only an error stops the test here, before
    // the outcome is dereferenced.
    ASSERT_TRUE(decided.has_value()) << c.what << ": " << decided.error();
    EXPECT_EQ(*decided, c.expected) << c.what;
  }
}

// Code and message are both compared, so rewording a message in the implementation breaks these
// rows.
TEST(ScalarDecideConditionTest, Failures) {
  const MathError kNotRelation{"invalid_condition", "An assumption must be a scalar relation."};
  const MathError kUnknownRelation{"invalid_condition", "Unknown scalar relation."};
  const ScalarContext none;
  const struct {
    const char* what;
    ScalarItem condition;
    MathError expected;
  } cases[] = {
      {"expression", item::Expression{r(1)}, kNotRelation},
      {"definition", item::FunctionDefinition{"s:f", "s:x", x()}, kNotRelation},
      {"joined", item::Joined{"and", {ScalarRelation{"gt", r(1), r(0)}}}, kNotRelation},
      {"unknown operator", relation("approx", r(1), r(0)), kUnknownRelation},
      {"pi > 3", relation("gt", expr::Constant{"pi"}, r(3)),
       MathError{"real_value",
                 "This line is worth a real number, compared to within 10⁻⁹ of its size."}},
      // The right side is evaluated even when the left is undecided.
      {"x > 1/0", relation("gt", x(), expr::Divide{r(1), r(0)}),
       MathError{"invalid_expression", "Division by zero is undefined."}},
  };
  for (const auto& c : cases) {
    std::uint64_t counter = 0;
    // All rows run without values, which is what leaves the left side of x > 1/0 undecided.
    MathOutcome<ConditionOutcome> decided = scalar_decide_condition(c.condition, none, counter);
    ASSERT_FALSE(decided.has_value()) << c.what;
    EXPECT_EQ(decided.error(), c.expected) << c.what;
  }
}

TEST(ScalarDecideConditionTest, ChargesTheComparisonToTheCounter) {
  const ScalarContext none;
  const ScalarItem condition = relation("eq", r(1), r(1));
  // Two visits and the comparison.
  std::uint64_t counter = 0;
  ASSERT_TRUE(scalar_decide_condition(condition, none, counter).has_value());
  EXPECT_EQ(counter, 3u);
  // Room for the visits but not the comparison.
  counter = kExpansionLimit - 2;
  // The two visits bring the counter from limit - 2 up to the limit, so the comparison has no step
  // left. The refusal leaves the counter at the limit, not past it.
  MathOutcome<ConditionOutcome> decided = scalar_decide_condition(condition, none, counter);
  ASSERT_FALSE(decided.has_value());
  EXPECT_EQ(decided.error().code, "computation_limit");
  EXPECT_EQ(counter, kExpansionLimit);
  // An undecided outcome charges no comparison.
  counter = kExpansionLimit - 2;
  // The budget that was just too small for 1 = 1 is enough here, since x has no value and the
  // comparison is not reached.
  decided = scalar_decide_condition(relation("eq", x(), r(1)), none, counter);
  ASSERT_TRUE(decided.has_value());
  EXPECT_EQ(*decided, kUndecided);
}

// A side may be a count past the 256-bit bound; only the difference the
// comparison takes, like any arithmetic on the count, is bounded.
TEST(ScalarDecideConditionTest, CountsPastTheBound) {
  const auto fact = [](long n) { return Expr(expr::Factorial{r(n)}); };
  // 100! has 158 digits and 2^256 has 78, so 100! - 5 is refused, while 100!/98! = 100 · 99 = 9900
  // is small again and 100! - 100! is 0.
  const MathError kOverBound{"invalid_expression",
                             "This operation exceeds the 256-bit exact integer limit."};
  const ScalarContext none;
  const struct {
    const char* what;
    ScalarItem condition;
    // A whole outcome, so values and refusals fit in one table and are compared without
    // unwrapping.
    MathOutcome<ConditionOutcome> expected;
  } cases[] = {
      {"100!/98! = 9900", relation("eq", expr::Divide{fact(100), fact(98)}, r(9900)), kTrue},
      {"100! = 100!", relation("eq", fact(100), fact(100)), kTrue},
      {"100! > x, no x", relation("gt", fact(100), x()), kUndecided},
      {"100! > 5", relation("gt", fact(100), r(5)), std::unexpected(kOverBound)},
      {"100! + 1 > 0", relation("gt", expr::Add{{fact(100), r(1)}}, r(0)),
       std::unexpected(kOverBound)},
  };
  for (const auto& c : cases) {
    std::uint64_t counter = 0;
    EXPECT_EQ(scalar_decide_condition(c.condition, none, counter), c.expected) << c.what;
  }
  // A side value on its own is bounded.
  std::uint64_t counter = 0;
  // Unlike in 100! = 100! above, the result here must fit a BoundedRational, so the raw count is
  // refused.
  EXPECT_EQ(scalar_condition_side_value(none, fact(100), counter).error(), kOverBound);
}

TEST(ScalarConditionSideValueTest, ValueUndecidedOrError) {
  // With x = -2, x + 2 gives 0 and -x gives 2.
  const ScalarContext with_x{{"s:x", q(-2)}};
  std::uint64_t counter = 0;
  EXPECT_EQ(scalar_condition_side_value(with_x, expr::Add{{x(), r(2)}}, counter),
            ConditionSideValue{q(0)});
  EXPECT_EQ(scalar_condition_side_value(with_x, expr::Negate{x()}, counter), ConditionSideValue{q(2)});
  EXPECT_EQ(scalar_condition_side_value({}, x(), counter), ConditionSideValue{UndecidedSide{}});
  EXPECT_EQ(scalar_condition_side_value({}, expr::Derivative{x(), "s:x", 1, std::nullopt}, counter),
            ConditionSideValue{UndecidedSide{}});
  // No symbol lacks a value here, so the refusal stays an error instead of turning into an
  // undecided side.
  EXPECT_EQ(scalar_condition_side_value({}, expr::Root{r(2)}, counter).error().code,
            "root_unavailable");
}

}  // namespace
}  // namespace kelvra::core::conditions_test
