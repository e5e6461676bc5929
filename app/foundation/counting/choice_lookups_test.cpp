#include "app/foundation/counting/choice_lookups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelvra::app {
namespace {

using namespace core;

// product "root": part "left" = constrained "pick" over draw "base"; part
// "right" = union "either" of alternatives "two" (multiset "pair" of types
// x, y) and "one" (multiset "pick", repeating an earlier id, of types y, z).
Choice lookup_tree() {
  const SizeRef one = size_ref::Literal{"1"};
  const Predicate any = predicate::Occurrences{"a", "ge", one};
  return choice::Product{
      "root",
      {Part{"left", "Left",
            choice::Constrained{"pick", choice::Draw{"base", "p", one, "ordered", "forbidden", std::nullopt}, any}},
       Part{"right", "Right",
            choice::TaggedUnion{
                "either",
                {Part{"two", "Two", choice::MultisetArrangement{"pair", {Inventory{"x", "X", one}, Inventory{"y", "Y", one}}}},
                 Part{"one", "One", choice::MultisetArrangement{"pick", {Inventory{"y", "Y", one}, Inventory{"z", "Z", one}}}}}}}}};
}

TEST(CountingChoiceLookups, FindsTheFirstChoiceDepthFirst) {
  const Choice tree = lookup_tree();
  const struct {
    const char* id;
    const char* kind;  // what is found, by its own id and variant index; "" none
    std::size_t index;
  } cases[] = {
      {"root", "root", 2},  {"pick", "pick", 4}, {"base", "base", 0}, {"either", "either", 3},
      {"pair", "pair", 1},  {"left", "", 0},     {"two", "", 0},      {"Root", "", 0},
  };
  for (const auto& c : cases) {
    const Choice* found = find_choice_by_id(tree, c.id);
    if (std::string(c.kind).empty()) {
      EXPECT_EQ(found, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.id;
    EXPECT_EQ(counting_choice_id(*found), c.kind);
    EXPECT_EQ(found->index(), c.index) << c.id;
  }
}

TEST(CountingChoiceLookups, CollectsEveryMultisetTypeOnce) {
  std::set<std::string> ids = {"a"};
  counting_collect_multiset_types(lookup_tree(), ids);
  EXPECT_EQ(ids, (std::set<std::string>{"a", "x", "y", "z"}));
  std::set<std::string> none;
  counting_collect_multiset_types(choice::Draw{"d", "p", size_ref::Literal{"2"}, "ordered", "allowed", std::nullopt},
                                  none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace kelvra::app
