/*
 * Checks the marking memo twice over: through the "mark_lines" command, where a repeated request
 * must give the same bytes, and directly through its keep and find functions. The direct tests
 * keep a marking under a group of written lines and a notation, then look it up with the same or
 * altered keys. The memo is state shared by the whole process, so the counts and evictions checked
 * here depend on what was kept before and in which order.
 */
#include "app/marking/marking_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/service_fixture.h"

namespace kelvra::app::marking_memo_test {
namespace {

using nlohmann::json;

// Starting from json::array() makes an empty list of texts send "lines" as [], where a default
// json value would send null.
json working(const std::vector<std::string>& texts) {
  json lines = json::array();
  for (const std::string& text : texts) lines.push_back({{"text", text}});
  return {{"lines", lines}, {"notation", "en"}};
}

TEST(MarkingMemo, AGroupJudgedBeforeIsAnsweredAsAColdRun) {
  testing::TestService test;
  const json args = working({"2x + 1 = 5", "2x = 5 + 1", "x = 3"});
  auto cold = test.run("mark_lines", args);
  ASSERT_TRUE(cold) << cold.error().message;
  // The three lines of the working are kept together as one group. The count covers the whole
  // memo, so 1 needs it to hold nothing beforehand.
  EXPECT_EQ(marking_memo_size().groups, 1u);

  auto kept = test.run("mark_lines", args);
  ASSERT_TRUE(kept) << kept.error().message;
  EXPECT_EQ(kept->dump(), cold->dump());
  auto empty = test.run("mark_lines", working({}));
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(*empty, (json{{"lines", json::array()}, {"marker", 22}, {"questions", 0}}));
  // An empty working adds no group, so the count stays at 1.
  EXPECT_EQ(marking_memo_size().groups, 1u);

  // Cleared, the same group is judged anew and answers the same bytes.
  clear_marking_memo();
  auto again = test.run("mark_lines", args);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->dump(), cold->dump());
}

TEST(MarkingMemo, AnyChangeToWhatJudgingReadsIsAnotherGroup) {
  clear_marking_memo();
  const std::vector<WrittenLine> lines = {{"2x = 4", std::nullopt, false, false}, {"x = 2", std::nullopt, false, false}};
  GroupMarking marking;
  marking.marker = kMarkerStamp;
  marking.questions = 3;
  keep_marking(lines, core::lookup_notation("en"), std::make_shared<const GroupMarking>(marking));

  const KeptMarking found = find_kept_marking(lines, core::lookup_notation("en"));
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, marking);
  const auto changed = [&](auto change) {
    std::vector<WrittenLine> other = lines;
    change(other);
    return other;
  };
  // Each entry differs from the kept lines in one thing, except the last, whose texts join to the
  // same "2x = 4x = 2" as "2x = 4" and "x = 2" do.
  const std::vector<std::vector<WrittenLine>> others = {
      changed([](auto& l) { l[0].text = "2x = 5"; }),
      changed([](auto& l) { l[1].joined = true; }),
      changed([](auto& l) { l[1].drawn = true; }),
      changed([](auto& l) { l[0].reading_problem = "drawing_curve_off"; }),
      changed([](auto& l) { l.pop_back(); }),
      changed([](auto& l) { l.push_back(l.back()); }),
      // Texts that would run together without their lengths.
      {{"2x = 4x", std::nullopt, false, false}, {" = 2", std::nullopt, false, false}},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.front().text);
    EXPECT_FALSE(find_kept_marking(other, core::lookup_notation("en")));
  }
  EXPECT_FALSE(find_kept_marking(lines, core::lookup_notation("pt")));
  clear_marking_memo();
}

TEST(MarkingMemo, StaysWithinItsCountAndItsBytes) {
  clear_marking_memo();
  const core::Notation& notation = core::lookup_notation("en");
  GroupMarking marked;
  marked.marker = kMarkerStamp;
  const KeptMarking marking = std::make_shared<const GroupMarking>(marked);
  const auto group = [](std::size_t n) {
    return std::vector<WrittenLine>{{"x = " + std::to_string(n), std::nullopt, false, false}};
  };
  // The loop runs from 0 through kMarkingMemoGroups, one group more than fits, so exactly one must
  // go.
  for (std::size_t n = 0; n <= kMarkingMemoGroups; ++n) keep_marking(group(n), notation, marking);
  EXPECT_EQ(marking_memo_size().groups, kMarkingMemoGroups);
  EXPECT_FALSE(find_kept_marking(group(0), notation));  // kept longest, gone first
  EXPECT_TRUE(find_kept_marking(group(kMarkingMemoGroups), notation));

  // A group asked again is kept longer than one that is not.
  EXPECT_TRUE(find_kept_marking(group(1), notation));
  // With group 0 gone, group 1 was next to go; the lookup just before renewed it, so this
  // insertion drops group 2 instead.
  keep_marking(group(kMarkingMemoGroups + 1), notation, marking);
  EXPECT_TRUE(find_kept_marking(group(1), notation));
  EXPECT_FALSE(find_kept_marking(group(2), notation));

  // A group larger than the whole memo is never kept, and the bytes never
  // pass the bound.
  clear_marking_memo();
  const std::vector<WrittenLine> huge = {{std::string(kMarkingMemoBytes, 'x'), std::nullopt, false, false}};
  keep_marking(huge, notation, marking);
  EXPECT_EQ(marking_memo_size().groups, 0u);
  // Each text is a third of the bound, rounded down, plus one digit. Three of them already exceed
  // the bound, so two groups remain after four insertions. The digit also keeps the groups
  // distinct.
  const std::vector<WrittenLine> big = {{std::string(kMarkingMemoBytes / 3, 'y'), std::nullopt, false, false}};
  for (std::size_t n = 0; n < 4; ++n) {
    std::vector<WrittenLine> one = big;
    one.front().text += std::to_string(n);
    keep_marking(one, notation, marking);
    EXPECT_LE(marking_memo_size().bytes, kMarkingMemoBytes);
  }
  EXPECT_EQ(marking_memo_size().groups, 2u);
  clear_marking_memo();
}

}  // namespace
}  // namespace kelvra::app::marking_memo_test
