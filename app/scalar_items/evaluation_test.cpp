/*
 * Checks how a scalar item and its context become a prepared evaluation, and which refusal comes
 * back when they cannot. Small helpers build items from text and contexts by hand, with symbols
 * named by scope and letter, as in `s:x`. The tests then go through the plain, shared and
 * constrained preparations and through the meaning readers these rest on. Values are compared
 * exactly, errors by their code and often their message, and shared results by pointer as well,
 * since equal contents alone would not show that one preparation was reused.
 */
#include "app/scalar_items/evaluation.h"

#include <gtest/gtest.h>

#include <string>

#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "app/testing/scalar_items.h"
#include "core/parser/item_reader.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app::scalar_evaluation_test {
namespace {

using nlohmann::json;

// The parts go through decimal text because the rational is built from strings; `value()` unwraps
// the result, so callers must pass parts that form a rational.
core::BoundedRational fraction(std::int64_t numerator, std::int64_t denominator = 1) {
  return core::rational_from_parts(std::to_string(numerator), std::to_string(denominator)).value();
}

// The JSON form that given values and the evaluation argument are stored in, so a context built
// here is read the same way as a recorded one.
json exact(std::int64_t numerator, std::int64_t denominator = 1) {
  return core::wire_write_rational_value(fraction(numerator, denominator));
}

// The item id is derived from the version id: version `f1` belongs to item `item-f1`. Distinct
// version ids therefore give distinct items.
Item scalar_item(const std::string& version_id, std::string_view text) {
  return testing::scalar_item_version("item-" + version_id, version_id, text);
}

// Assumptions and the evaluation argument start unset; a test that needs them assigns them
// afterwards.
Context context_with(std::vector<json> given_values, std::optional<std::string> target = "s:x") {
  Context context;
  context.id = "ctx";
  context.scope_id = "s";
  context.given_values = std::move(given_values);
  context.target_symbol_id = std::move(target);
  return context;
}

// A reference holds the item and version ids but not the scope, so a copy of an item moved to
// another scope has the same reference.
ItemRef ref_of(const Item& item) { return ItemRef{item.item_id, item.id}; }

TEST(ScalarEvaluation, SolvesTheItemWithItsGivenValuesAndArgument) {
  const Item item = scalar_item("f1", "x^2 - a = 0");
  Context context = context_with({json{{"symbolId", "s:a"}, {"value", exact(4)}}});
  context.evaluation_argument = json{{"value", exact(3)}};
  std::uint64_t counter = 0;
  auto evaluation = prepare_scalar_evaluation(item, context, counter);
  ASSERT_TRUE(evaluation) << evaluation.error().message;
  EXPECT_EQ(evaluation->target_symbol_id, "s:x");
  ASSERT_TRUE(evaluation->evaluation);
  EXPECT_EQ(*evaluation->evaluation, fraction(5));  // 3² − 4
  // With a = 4 the equation is x² = 4, so the two solutions are 2 and −2. The argument 3 does not
  // affect them.
  EXPECT_EQ(evaluation->exact_solutions.values.value().size(), 2u);
  EXPECT_GT(counter, 0u);
}

TEST(ScalarEvaluation, GivenValuesReadInOrderTheLaterWins) {
  // Both entries name the same symbol, so the map must end with 2/3 and not with the 1 read before
  // it.
  auto values = read_given_values({json{{"symbolId", "s:a"}, {"value", exact(1)}},
                                   json{{"symbolId", "s:a"}, {"value", exact(2, 3)}}});
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("s:a"), fraction(2, 3));

  struct Case {
    const char* name;
    json entry;
    const char* code;
    const char* message;
  };
  // A symbol id of the wrong type is answered like a missing one. The number 1.5 is refused
  // although it equals 3/2, because a JSON floating-point number is not the exact form.
  const Case cases[] = {
      {"symbol id not text", {{"symbolId", 5}, {"value", exact(1)}}, "invalid_request", "Missing symbolId."},
      {"no value", {{"symbolId", "s:a"}}, "invalid_data", "The notebook command or stored record is invalid."},
      {"value not exact", {{"symbolId", "s:a"}, {"value", 1.5}}, "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good entry stands in front, so the refusal must come from the second one and the value
    // already read must not be returned as a partial result.
    auto refused = read_given_values({json{{"symbolId", "s:b"}, {"value", exact(1)}}, c.entry});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, c.code);
    EXPECT_EQ(refused.error().message, c.message);
  }
}

// A statement is prepared once however it is asked for: by a text, by its
// reading or by its meaning value. The one preparation is handed out each
// time, and each time the run is charged what preparing it cost; statements
// that differ only deep inside, or a context that differs, are prepared apart.
TEST(ScalarEvaluation, AStatementIsPreparedOnceByTextReadingOrMeaning) {
  // The item's own statement differs from the one asked about. A result for `x = 1` would show
  // that the item's meaning had been used in place of the given statement.
  const Item item = scalar_item("f1", "x = 1");
  const Context context = context_with({});
  const std::string text = "2x + 1 = 90917";
  auto reading = core::read_scalar_item(text, "s");
  ASSERT_TRUE(reading);

  // Each way of asking gets its own counter starting at zero, so the charges can be compared
  // directly: a reused evaluation must cost the run as much as the first.
  std::uint64_t by_text = 0;
  auto first = share_text_evaluation(item, text, reading->item, context, by_text);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_GT(by_text, 0u);
  std::uint64_t by_meaning = 0;
  auto second = share_scalar_evaluation(item, scalar_context_meaning_value(reading->item), context, by_meaning);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(first->get(), second->get());
  EXPECT_EQ(by_meaning, by_text);
  std::uint64_t by_reading = 0;
  auto third = share_scalar_evaluation(item, reading->item, context, by_reading);
  ASSERT_TRUE(third);
  EXPECT_EQ(first->get(), third->get());
  EXPECT_EQ(by_reading, by_text);

  // The first text has another solution, 45459 in place of 45458. The second has the same solution
  // and differs just by a term that vanishes, so it must be told apart by its written form, not by
  // its result.
  for (const std::string other : {"2x + 1 = 90919", "2x + 1 = 90917 + 0x"}) {
    auto other_reading = core::read_scalar_item(other, "s");
    ASSERT_TRUE(other_reading);
    std::uint64_t counter = 0;
    auto evaluation = share_text_evaluation(item, other, other_reading->item, context, counter);
    ASSERT_TRUE(evaluation) << other;
    EXPECT_NE(evaluation->get(), first->get()) << other;
    EXPECT_NE((*evaluation)->notation, (*first)->notation) << other;
  }
  std::uint64_t counter = 0;
  auto with_value = share_text_evaluation(item, text, reading->item,
                                          context_with({json{{"symbolId", "s:a"}, {"value", exact(1)}}}), counter);
  ASSERT_TRUE(with_value);
  EXPECT_NE(with_value->get(), first->get());
  // The symbol a does not occur in the statement, so its value changes nothing in the contents.
  // The evaluation is equal, yet it is a separate object because the context is part of what it is
  // kept by.
  EXPECT_EQ(**with_value, **first);
}

TEST(ScalarEvaluation, RefusalsComeInTheirOrder) {
  const Item item = scalar_item("f1", "x + a = 1");
  const Item assumption = scalar_item("p1", "x > 0");
  std::uint64_t counter = 0;

  // The plain preparation refuses assumptions before it reads a bad value.
  Context assumed = context_with({json{{"symbolId", 5}}});
  // Two refusals are now possible, the assumption and the symbol id 5, and the assumption must
  // win.
  assumed.assumptions = {ref_of(assumption)};
  auto refused = prepare_scalar_evaluation(item, assumed, counter);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "constraint_unavailable");
  EXPECT_EQ(refused.error().message,
            "Constraint-aware solving requires a later profile; the assumptions remain attached.");

  // A stored source_review_required diagnostic comes first, all of it.
  Item unreviewed = item;
  unreviewed.interpretation_diagnostic = new_app_error("source_review_required", "Review the source first.");
  // Setting a further field lets the whole-error comparison below catch a refusal rebuilt from the
  // code and message alone.
  unreviewed.interpretation_diagnostic->until = 42;
  refused = prepare_scalar_evaluation(unreviewed, assumed, counter);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), *unreviewed.interpretation_diagnostic);

  // An argument that is not exact.
  Context bad_argument = context_with({});
  // The text "3" is not the stored form of a rational, even though it spells a whole number.
  bad_argument.evaluation_argument = json{{"value", "3"}};
  refused = prepare_scalar_evaluation(item, bad_argument, counter);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_data");
}

TEST(ScalarEvaluation, MeaningsOfOtherFamiliesAreNotRead) {
  Item item = scalar_item("f1", "x = 1");
  struct Case {
    const char* name;
    std::optional<json> meaning;
    const char* code;
  };
  // The family is matched strictly, so the floating-point 1.0 does not pass for the integer 1. The
  // case with the extra family key has no payload either, which shows that the family is judged
  // before the payload is looked for.
  const Case cases[] = {
      {"no meaning", std::nullopt, "interpretation_needed"},
      {"another version", json{{"family", {{"id", "scalar-v1"}, {"version", 2}}}, {"payload", json::object()}},
       "family_unavailable"},
      {"an extra family key", json{{"family", {{"id", "scalar-v1"}, {"version", 1}, {"x", 1}}}}, "family_unavailable"},
      {"version 1.0", json{{"family", {{"id", "scalar-v1"}, {"version", 1.0}}}, {"payload", json::object()}},
       "family_unavailable"},
      {"unreadable payload", json{{"family", {{"id", "scalar-v1"}, {"version", 1}}}, {"payload", 3}}, "invalid_data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    item.meaning = c.meaning;
    auto read = read_scalar_item_meaning(item);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, c.code);
  }
}

TEST(ScalarEvaluation, WhetherAMeaningIsAnEquationIsToldWithoutReadingItsSides) {
  for (const auto& [text, equation] : std::vector<std::pair<std::string, bool>>{
           {"2x + 1 = 5", true}, {"x < 3", false}, {"x + 1", false}}) {
    auto is_equation = scalar_meaning_is_equation(scalar_item("i1", text));
    ASSERT_TRUE(is_equation) << text;
    EXPECT_EQ(*is_equation, equation) << text;
  }
  Item unread = scalar_item("i1", "x = 1");
  unread.meaning.reset();
  EXPECT_EQ(scalar_meaning_is_equation(unread).error().code, "interpretation_needed");
  // The payload has the shape of an equation, but under another family that shape means nothing,
  // so the family must decide first.
  unread.meaning = json{{"family", {{"id", "other"}, {"version", 1}}}, {"payload", {{"kind", "relation"}, {"operator", "eq"}}}};
  EXPECT_EQ(scalar_meaning_is_equation(unread).error().code, "family_unavailable");
}

TEST(ScalarEvaluation, AssumptionsAreCheckedUnderTheGivenValuesAndNotSolvedWith) {
  const Item item = scalar_item("f1", "y = x + 1");
  const Item positive = scalar_item("p1", "x > 0");
  const Item positive_y = scalar_item("p2", "y > 0");
  const Item expression = scalar_item("e1", "x + 1");
  Item other_scope = positive;
  other_scope.scope_id = "t";
  // The last entry has the ids of `positive` but lies in scope `t`.
  const std::vector<Item> items = {item, positive, positive_y, expression, other_scope};

  // An empty `in` stands for the full list above, so a case names its own items just when it needs
  // fewer.
  const auto prepare = [&](std::int64_t x, std::vector<ItemRef> assumptions, const std::vector<Item>& in = {}) {
    Context context = context_with({json{{"symbolId", "s:x"}, {"value", exact(x)}}}, "s:y");
    context.assumptions = std::move(assumptions);
    std::uint64_t counter = 0;
    return prepare_constrained_scalar_evaluation(item, context, StateItems(in.empty() ? items : in), counter);
  };

  auto held = prepare(2, {ref_of(positive)});
  ASSERT_TRUE(held) << held.error().message;
  std::uint64_t counter = 0;
  auto plain = prepare_scalar_evaluation(item, context_with({json{{"symbolId", "s:x"}, {"value", exact(2)}}}, "s:y"),
                                         counter);
  ASSERT_TRUE(plain);
  // The assumption 2 > 0 holds, and the result must equal the one prepared without it: a checked
  // assumption leaves no trace in the evaluation.
  EXPECT_EQ(*held, *plain);

  struct Case {
    const char* name;
    std::int64_t x;
    std::vector<ItemRef> assumptions;
    std::vector<Item> items;
    const char* code;
    const char* message;
  };
  // With x = −2 the assumption x > 0 is false. For y > 0 no value of y is given, and although the
  // equation yields y = 3 for x = 2, that solution is not used to decide it. In the last case the
  // false assumption stands before the undecided one, so its error is the answer.
  const Case cases[] = {
      {"false", -2, {ref_of(positive)}, {}, "inconsistent_context",
       "A supplied assumption is false under the recorded values."},
      {"undecided", 2, {ref_of(positive_y)}, {}, "constraint_unavailable",
       "Constraint-aware solving is unavailable for this symbolic assumption."},
      {"another scope's version", 2, {ref_of(positive)}, {item, other_scope}, "constraint_unavailable",
       "The recorded assumption is unavailable."},
      {"not a relation", 2, {ref_of(expression)}, {}, "invalid_condition", "An assumption must be a scalar relation."},
      {"the first failing one decides", -2, {ref_of(positive), ref_of(positive_y)}, {}, "inconsistent_context",
       "A supplied assumption is false under the recorded values."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = prepare(c.x, c.assumptions, c.items);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, c.code);
    EXPECT_EQ(refused.error().message, c.message);
  }
}

}  // namespace
}  // namespace kelvra::app::scalar_evaluation_test
