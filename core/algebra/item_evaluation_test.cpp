/*
 * Reads items from text, evaluates them at a chosen x and checks both the full record and the yes
 * or no answer. The second test compares the strict operator check with the lenient one.
 */
#include "core/algebra/item_evaluation.h"

#include <gtest/gtest.h>

#include "core/parser/item_reader.h"

namespace kelvra::core::item_evaluation_test {
namespace {

// A text that cannot be read is reported as a failure, and a default item is returned so that the
// test goes on without touching an empty reading.
ScalarItem item_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text;
  return reading ? reading->item : ScalarItem();
}

// The id has to agree with the "s" handed to the reader in item_of; otherwise x would stay
// unbound.
SymbolValues at(std::int64_t x) { return SymbolValues{{"s:x", make_integer(x)}}; }

TEST(ItemEvaluation, RelationsExpressionsAndJoins) {
  auto budget = start_computation_budget();
  const ScalarItem equation = item_of("x + 1 = 3");
  auto evaluated = evaluate_item_at(equation, at(2), budget);
  ASSERT_TRUE(evaluated);
  EXPECT_EQ(evaluated->left, rational_from_integer(3));
  EXPECT_EQ(evaluated->value, rational_zero());
  EXPECT_TRUE(evaluated->decided);
  // This asks whether the optional is absent, not whether the verdict is false. The inequality
  // below compares with false, which needs a verdict to be present.
  EXPECT_FALSE(evaluated->holds);
  EXPECT_TRUE(evaluated->relations.empty());
  EXPECT_TRUE(item_holds_at(equation, at(2), budget).value());
  // At x = 1 the difference is 2 − 3 = −1, so the equation does not hold.
  EXPECT_FALSE(item_holds_at(equation, at(1), budget).value());

  auto less = evaluate_item_at(item_of("x < 3"), at(5), budget);
  ASSERT_TRUE(less);
  ASSERT_EQ(less->relations.size(), 1u);
  EXPECT_EQ(less->value, rational_from_integer(2));
  EXPECT_EQ(less->holds, false);

  // Undefined at the value: no error, only no value.
  auto undefined = evaluate_item_at(item_of("1/x = 2"), at(0), budget);
  ASSERT_TRUE(undefined);
  EXPECT_FALSE(undefined->left);
  EXPECT_FALSE(undefined->decided);
  EXPECT_FALSE(item_holds_at(item_of("1/x = 2"), at(0), budget).value());

  // At x = 2 the first relation holds and the second does not, so the two joiners must give
  // opposite answers.
  EXPECT_FALSE(item_holds_at(item_of("x \\ge 0 \xE2\x88\xA7 x \\le 1"), at(2), budget).value());
  EXPECT_TRUE(item_holds_at(item_of("x \\ge 0 \xE2\x88\xA8 x \\le 1"), at(2), budget).value());
  // Built directly rather than read, to pin the answer for a list without relations.
  EXPECT_TRUE(item_holds_at(ScalarItem(item::Joined{"and", {}}), {}, budget).value());
  EXPECT_FALSE(item_holds_at(ScalarItem(item::Joined{"or", {}}), {}, budget).value());

  auto free = evaluate_item_at(item_of("x + y"), at(1), budget);
  ASSERT_TRUE(free);
  EXPECT_TRUE(free->decided);
  EXPECT_FALSE(free->value);
  auto surd = evaluate_item_at(item_of("\\sqrt{2} \\cdot x"), at(1), budget);
  ASSERT_TRUE(surd);
  EXPECT_FALSE(surd->value);
  EXPECT_TRUE(surd->value_latex);
  EXPECT_FALSE(evaluate_item_at(item_of("f(x) = x"), at(1), budget)->decided);
  // An unknown operator is judged as "ge", so sign 0 passes and sign −1 does not.
  EXPECT_TRUE(relation_holds_for_sign(0, "unknown"));
  EXPECT_FALSE(relation_holds_for_sign(-1, "unknown"));
}

// The strict reading agrees with the lenient one on the six operators and
// refuses every other text, a prefix of a valid one included.
TEST(ItemEvaluation, StrictSignReading) {
  for (std::string_view op : {"eq", "ne", "lt", "le", "gt", "ge"}) {
    for (int sign : {-1, 0, 1}) {
      EXPECT_EQ(sign_satisfies_relation(sign, op).value(), relation_holds_for_sign(sign, op)) << op << sign;
    }
  }
  const MathError refused{"relation_required", "Choose an equality or order relation."};
  for (std::string_view op : {"", "g", "gte", "GE"}) {
    auto reading = sign_satisfies_relation(0, op);
    ASSERT_FALSE(reading) << op;
    EXPECT_EQ(reading.error(), refused);
  }
}

}  // namespace
}  // namespace kelvra::core::item_evaluation_test
