/*
 * Pins the edge cases of the shared item helpers and of the core's symbol substitution. Items and
 * meanings come from glue_item and glue_meaning, and expressions from the short glue_ builders.
 * Most tests run a table of named cases that differ from an accepted input in one detail, such as
 * letter case, number type or a missing member.
 */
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

// A null meaning leaves the item's optional meaning unset, which is how the table below builds its
// "no meaning" row. The two ids differ so that a helper that swaps them is caught.
Item glue_item(json meaning) {
  Item item;
  item.id = "version-1";
  item.item_id = "item-1";
  if (!meaning.is_null()) item.meaning = std::move(meaning);
  return item;
}

// The family version is 7 so that a test which passes cannot owe it to a particular version
// number.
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
  // Both references hold the right texts in the wrong places: the first repeats the item id as the
  // version, the second swaps the two. A comparison of one id alone, or of the ids in either
  // order, would accept one of them.
  EXPECT_FALSE(refs_contain(item, {ItemRef{"item-1", "item-1"}, ItemRef{"version-1", "item-1"}}));
  EXPECT_FALSE(refs_contain(item, {}));
}

TEST(FamilyItemTests, ReadOnlyTheFamilyIdOfAFoundItem) {
  struct Case {
    const char* name;
    json meaning;  // null: the item has none
    bool sequence;
  };
  // The id has to match whole and in the same letter case, so "Sequence-v1" and a trailing space
  // are no. The rows with a wrong shape, such as a family that is plain text or a meaning that is
  // an array, must answer no without throwing.
  const Case cases[] = {
      {"integer family", glue_meaning("integer-investigation-v1"), false},
      {"sequence family, any version", glue_meaning("sequence-v1"), true},
      {"family without version", {{"family", {{"id", "sequence-v1"}}}}, true},
      {"other letter case", glue_meaning("Sequence-v1"), false},
      {"trailing space", glue_meaning("sequence-v1 "), false},
      {"other family", glue_meaning("scalar-v1"), false},
      {"id not text", glue_meaning(1), false},
      {"no family", {{"payload", json::object()}}, false},
      {"family not an object", {{"family", "sequence-v1"}}, false},
      {"meaning not an object", json::array({"sequence-v1"}), false},
      {"no meaning", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = glue_item(c.meaning);
    // The pointer converts to a successful lookup; the failed kind is tested after the loop.
    EXPECT_EQ(is_sequence_family_item(&item), c.sequence);
  }
  // A failed lookup is no.
  const Result<const Item*> stale = std::unexpected(new_app_error("stale_item", "gone"));
  EXPECT_FALSE(is_sequence_family_item(stale));
}

TEST(FamilyVersionIsTwo, OnlyTheJsonInteger) {
  const struct {
    json version;  // null: the family has no version
    // 2U is stored as an unsigned number but still counts as a JSON integer, while 2.0 is stored
    // as a float and does not, although it equals 2.
    bool two;
  } cases[] = {{2, true}, {2U, true}, {2.0, false}, {"2", false}, {1, false}, {nullptr, false}};
  for (const auto& c : cases) {
    json family = {{"id", "scalar-v1"}};
    // A null row leaves the member out, so it tests a missing version and not an explicit null.
    if (!c.version.is_null()) family["version"] = c.version;
    EXPECT_EQ(json_family_version_is_two(json{{"family", family}}), c.two) << c.version;
  }
  // Here the version is 2 but sits beside the family's place and not inside it, so it does not
  // count.
  EXPECT_FALSE(json_family_version_is_two(json{{"version", 2}}));
  EXPECT_FALSE(json_family_version_is_two(json("scalar-v1")));
}

TEST(ReadScopeRefValue, ReadsTheReferenceOrRefusesAsInvalidData) {
  auto read = read_scope_ref_value(json{{"scopeId", "s"}, {"versionId", "v"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (ScopeRef{"s", "v"}));
  // A missing id, a value that is not an object and an id that is a number all end in the same
  // error, so callers need not tell them apart.
  for (const json& bad : {json{{"scopeId", "s"}}, json("s"), json{{"scopeId", "s"}, {"versionId", 3}}}) {
    auto refused = read_scope_ref_value(bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error(), invalid_data_error());
  }
}

TEST(FindBindingById, TheFirstWithThatIdentity) {
  struct GlueBinding {
    std::string parameter_id;
    int order;
  };
  // "n" occurs twice, and `order` tells which one was found: 0 is the first, 2 would be the last.
  // The lookup of "N" shows that letter case counts.
  const std::vector<GlueBinding> bindings = {{"n", 0}, {"k", 1}, {"n", 2}};
  const GlueBinding* found = find_binding_by_id("n", bindings, &GlueBinding::parameter_id);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->order, 0);
  EXPECT_EQ(find_binding_by_id("N", bindings, &GlueBinding::parameter_id), nullptr);
}

// Replacing one symbol throughout a tree is the core's expr_substitute_symbol;
// these pin the contract the item commands rely on.
core::Expr glue_x() { return core::make_symbol("s:x"); }
core::Expr glue_y() { return core::make_symbol("s:y"); }
core::Expr glue_n(std::int64_t value) { return core::make_integer(value); }
core::Expr glue_add(core::Expr a, core::Expr b) { return core::expr::Add{{std::move(a), std::move(b)}}; }
core::Expr glue_mul(core::Expr a, core::Expr b) { return core::expr::Multiply{{std::move(a), std::move(b)}}; }

// "Once" means that the inserted replacement is not searched again: with x replaced by x+1, x*x
// becomes (x+1)*(x+1) and stops there, although x still occurs in the result.
TEST(SubstituteSymbol, ReplacesEveryLeafOfThatNameOnce) {
  const core::Expr y_plus_1 = glue_add(glue_y(), glue_n(1));
  struct Case {
    const char* name;
    core::Expr input;
    core::Expr replacement;
    core::Expr expected;
  };
  // In the first row x*x+2 becomes (y+1)*(y+1)+2, with both leaves replaced. "s:X" and "s:xx" stay
  // because they differ from "s:x" in letter case or length.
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
    // Kept for the last check, which shows that the substitution builds a new tree and leaves its
    // input as it was.
    const core::Expr input_before = c.input;
    const core::Expr result = core::expr_substitute_symbol(c.input, "s:x", c.replacement);
    EXPECT_EQ(core::wire_write_expr_value(result), core::wire_write_expr_value(c.expected));
    EXPECT_TRUE(c.input == input_before);
  }
}

}  // namespace
}  // namespace kelvra::app::glue_test
