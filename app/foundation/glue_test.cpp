#include "app/foundation/glue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/expr.h"
#include "core/rewrite.h"
#include "core/value_json/expr_json.h"

namespace kelvra::app::glue_test {
namespace {

using nlohmann::json;

Item glue_item(json meaning) {
  Item item;
  item.id = "version-1";
  item.item_id = "item-1";
  if (!meaning.is_null()) item.meaning = std::move(meaning);
  return item;
}

json glue_meaning(json family_id) {
  return {{"family", {{"id", std::move(family_id)}, {"version", 7}}}, {"payload", json::object()}};
}

TEST(ItemRefOfVersion, NamesTheVersionNotTheItem) {
  const Item item = glue_item(nullptr);
  EXPECT_EQ(item_ref_of_version(item), (ItemRef{"item-1", "version-1"}));
}

TEST(RefsContain, MatchesTheVersionIdNotTheItemId) {
  const Item item = glue_item(json());
  EXPECT_TRUE(refs_contain(item, {ItemRef{"other", "v"}, ItemRef{"item-1", "version-1"}}));
  EXPECT_FALSE(refs_contain(item, {ItemRef{"item-1", "item-1"}, ItemRef{"version-1", "item-1"}}));
  EXPECT_FALSE(refs_contain(item, {}));
}

TEST(FamilyItemTests, ReadOnlyTheFamilyIdOfAFoundItem) {
  struct Case {
    const char* name;
    json meaning;  // null: the item has none
    bool integer;
    bool sequence;
  };
  const Case cases[] = {
      {"integer family, any version", glue_meaning("integer-investigation-v1"), true, false},
      {"sequence family", glue_meaning("sequence-v1"), false, true},
      {"family without version", {{"family", {{"id", "sequence-v1"}}}}, false, true},
      {"other letter case", glue_meaning("Integer-investigation-v1"), false, false},
      {"trailing space", glue_meaning("sequence-v1 "), false, false},
      {"other family", glue_meaning("scalar-v1"), false, false},
      {"id not text", glue_meaning(1), false, false},
      {"no family", {{"payload", json::object()}}, false, false},
      {"family not an object", {{"family", "sequence-v1"}}, false, false},
      {"meaning not an object", json::array({"sequence-v1"}), false, false},
      {"no meaning", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = glue_item(c.meaning);
    EXPECT_EQ(is_integer_family_item(&item), c.integer);
    EXPECT_EQ(is_sequence_family_item(&item), c.sequence);
  }
  // A failed lookup is no.
  const Result<const Item*> stale = std::unexpected(new_app_error("stale_item", "gone"));
  EXPECT_FALSE(is_integer_family_item(stale));
  EXPECT_FALSE(is_sequence_family_item(stale));
}

// Replacing one symbol throughout a tree is the core's expr_substitute_symbol;
// these pin the contract the item commands rely on.
core::Expr glue_x() { return core::make_symbol("s:x"); }
core::Expr glue_y() { return core::make_symbol("s:y"); }
core::Expr glue_n(std::int64_t value) { return core::make_integer(value); }
core::Expr glue_add(core::Expr a, core::Expr b) { return core::expr::Add{{std::move(a), std::move(b)}}; }
core::Expr glue_mul(core::Expr a, core::Expr b) { return core::expr::Multiply{{std::move(a), std::move(b)}}; }

TEST(SubstituteSymbol, ReplacesEveryLeafOfThatNameOnce) {
  const core::Expr y_plus_1 = glue_add(glue_y(), glue_n(1));
  struct Case {
    const char* name;
    core::Expr input;
    core::Expr replacement;
    core::Expr expected;
  };
  const std::vector<Case> cases = {
      {"x by y+1 in x*x+2", glue_add(glue_mul(glue_x(), glue_x()), glue_n(2)), y_plus_1,
       glue_add(glue_mul(y_plus_1, y_plus_1), glue_n(2))},
      {"no x: an equal copy", glue_add(glue_y(), core::expr::Constant{"pi"}), y_plus_1,
       glue_add(glue_y(), core::expr::Constant{"pi"})},
      {"x by x+1, not repeated", glue_mul(glue_x(), glue_x()), glue_add(glue_x(), glue_n(1)),
       glue_mul(glue_add(glue_x(), glue_n(1)), glue_add(glue_x(), glue_n(1)))},
      {"names compared whole", glue_add(core::make_symbol("s:X"), core::make_symbol("s:xx")), glue_y(),
       glue_add(core::make_symbol("s:X"), core::make_symbol("s:xx"))},
      // Node data stays: a call's name, exponents, indices, flags, a
      // derivative's variable and order; its optional point is substituted.
      {"call named like the symbol", core::expr::Call{"s:x", glue_x()}, glue_y(), core::expr::Call{"s:x", glue_y()}},
      {"exponent, index, trig name",
       core::expr::Common{true, {core::expr::IntegerPower{glue_x(), 3}, core::expr::NthRoot{5, glue_x()},
                                 core::expr::Trig{"cos", glue_x()}}},
       glue_n(4),
       core::expr::Common{true, {core::expr::IntegerPower{glue_n(4), 3}, core::expr::NthRoot{5, glue_n(4)},
                                 core::expr::Trig{"cos", glue_n(4)}}}},
      {"derivative by x at x", core::expr::Derivative{glue_x(), "s:x", 2, core::Box<core::Expr>(glue_x())}, glue_y(),
       core::expr::Derivative{glue_y(), "s:x", 2, core::Box<core::Expr>(glue_y())}},
      {"two-child nodes", core::expr::Count{"comb", glue_x(), core::expr::Divide{glue_n(1), glue_x()}}, glue_y(),
       core::expr::Count{"comb", glue_y(), core::expr::Divide{glue_n(1), glue_y()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::Expr input_before = c.input;
    const core::Expr result = core::expr_substitute_symbol(c.input, "s:x", c.replacement);
    EXPECT_EQ(core::wire_write_expr_value(result), core::wire_write_expr_value(c.expected));
    EXPECT_TRUE(c.input == input_before);
  }
}

}  // namespace
}  // namespace kelvra::app::glue_test
