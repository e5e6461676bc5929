/*
 * Checks item references first, then the core's symbol substitution. The reference tests use one
 * fixed item whose item id and version id differ, so mixing them up shows. The substitution test
 * builds small trees with the `refs_` helpers, replaces `s:x` in each and compares the result with
 * a tree written out by hand.
 */
#include "app/foundation/item_refs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/expr.h"
#include "core/rewrite.h"
#include "core/value_json/expr_json.h"

namespace kelvra::app::item_refs_test {
namespace {

using nlohmann::json;

// The two ids are fixed, and the tests below spell them out; a null `meaning` leaves that field
// unset.
Item ref_item(json meaning) {
  Item item;
  item.id = "version-1";
  item.item_id = "item-1";
  if (!meaning.is_null()) item.meaning = std::move(meaning);
  return item;
}

TEST(ItemRefOfVersion, NamesTheVersionNotTheItem) {
  const Item item = ref_item(nullptr);
  EXPECT_EQ(item_ref_of_version(item), (ItemRef{"item-1", "version-1"}));
}

TEST(RefsContain, MatchesTheVersionIdNotTheItemId) {
  const Item item = ref_item(json());
  // The match stands second, so a search that looked at the first entry alone would fail here.
  EXPECT_TRUE(refs_contain(item, {ItemRef{"other", "v"}, ItemRef{"item-1", "version-1"}}));
  // The first pair has the right item id but repeats it as the version id; the second has both ids
  // swapped. Neither may match.
  EXPECT_FALSE(refs_contain(item, {ItemRef{"item-1", "item-1"}, ItemRef{"version-1", "item-1"}}));
  EXPECT_FALSE(refs_contain(item, {}));
}

// Replacing one symbol throughout a tree is the core's expr_substitute_symbol;
// these pin the contract the item commands rely on.
core::Expr refs_x() { return core::make_symbol("s:x"); }
core::Expr refs_y() { return core::make_symbol("s:y"); }
core::Expr refs_n(std::int64_t value) { return core::make_integer(value); }
// The inner braces are the operand list, the outer ones the node that holds it.
core::Expr refs_add(core::Expr a, core::Expr b) { return core::expr::Add{{std::move(a), std::move(b)}}; }
core::Expr refs_mul(core::Expr a, core::Expr b) { return core::expr::Multiply{{std::move(a), std::move(b)}}; }

TEST(SubstituteSymbol, ReplacesEveryLeafOfThatNameOnce) {
  // Used both as the replacement and inside the expected tree, where x*x+2 becomes (y+1)*(y+1)+2.
  const core::Expr y_plus_1 = refs_add(refs_y(), refs_n(1));
  struct Case {
    const char* name;
    core::Expr input;
    core::Expr replacement;
    core::Expr expected;
  };
  // In the third row the replacement itself contains x: x*x becomes (x+1)*(x+1), and the x that
  // came in with it stays. A substitution that went over its own output again would keep growing
  // the tree.
  const std::vector<Case> cases = {
      {"x by y+1 in x*x+2", refs_add(refs_mul(refs_x(), refs_x()), refs_n(2)), y_plus_1,
       refs_add(refs_mul(y_plus_1, y_plus_1), refs_n(2))},
      {"no x: an equal copy", refs_add(refs_y(), core::expr::Constant{"pi"}), y_plus_1,
       refs_add(refs_y(), core::expr::Constant{"pi"})},
      {"x by x+1, not repeated", refs_mul(refs_x(), refs_x()), refs_add(refs_x(), refs_n(1)),
       refs_mul(refs_add(refs_x(), refs_n(1)), refs_add(refs_x(), refs_n(1)))},
      {"names compared whole", refs_add(core::make_symbol("s:X"), core::make_symbol("s:xx")), refs_y(),
       refs_add(core::make_symbol("s:X"), core::make_symbol("s:xx"))},
      // Node data stays: a call's name, exponents, indices, flags, a
      // derivative's variable and order; its optional point is substituted.
      {"call named like the symbol", core::expr::Call{"s:x", refs_x()}, refs_y(), core::expr::Call{"s:x", refs_y()}},
      {"exponent, index, trig name",
       core::expr::Common{true, {core::expr::IntegerPower{refs_x(), 3}, core::expr::NthRoot{5, refs_x()},
                                 core::expr::Trig{"cos", refs_x()}}},
       refs_n(4),
       core::expr::Common{true, {core::expr::IntegerPower{refs_n(4), 3}, core::expr::NthRoot{5, refs_n(4)},
                                 core::expr::Trig{"cos", refs_n(4)}}}},
      {"derivative by x at x", core::expr::Derivative{refs_x(), "s:x", 2, core::Box<core::Expr>(refs_x())}, refs_y(),
       core::expr::Derivative{refs_y(), "s:x", 2, core::Box<core::Expr>(refs_y())}},
      {"two-child nodes", core::expr::Count{"comb", refs_x(), core::expr::Divide{refs_n(1), refs_x()}}, refs_y(),
       core::expr::Count{"comb", refs_y(), core::expr::Divide{refs_n(1), refs_y()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied before the call, so the last check can show that the substitution left its input as
    // it was.
    const core::Expr input_before = c.input;
    const core::Expr result = core::expr_substitute_symbol(c.input, "s:x", c.replacement);
    EXPECT_EQ(core::wire_write_expr_value(result), core::wire_write_expr_value(c.expected));
    EXPECT_TRUE(c.input == input_before);
  }
}

}  // namespace
}  // namespace kelvra::app::item_refs_test
