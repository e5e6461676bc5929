/*
 * Tests the finders on small hand-made JSON values and one document. Results are compared by
 * address, which shows that a finder points into the array it was given and which of several equal
 * entries it chose. Most inputs are near misses that differ from a match in one respect.
 */
#include "app/guides/guide_finders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::guide_finders_test {
namespace {

using nlohmann::json;

TEST(GuideFinders, TheJsonFindersTakeTheFirstElementEqualAsAJsonValue) {
  const json cases = json::array({{{"id", "current"}, {"label", "Now"}},
                                  {{"id", 7}, {"label", "Seven"}},
                                  {{"id", "b"}, {"label", "First b"}},
                                  {{"id", "b"}, {"label", "Second b"}},
                                  {{"label", "No id"}}});
  // Two entries have this id; index 2 and not 3 shows that the earlier one wins.
  EXPECT_EQ(guide_find_case_by_id(cases, "b"), &cases[2]);
  // A number finds the same number, as JSON values compare.
  EXPECT_EQ(guide_find_case_by_id(cases, 7), &cases[1]);
  // The library compares an integer and a floating-point number by value, so 7.0 finds 7, while
  // the text on the next line differs in kind and finds nothing.
  EXPECT_EQ(guide_find_case_by_id(cases, 7.0), &cases[1]);
  EXPECT_EQ(guide_find_case_by_id(cases, "7"), nullptr);
  // An absent member counts as null on both sides.
  EXPECT_EQ(guide_find_case_by_id(cases, json()), &cases[4]);
  // The step finder can run on the case array because it too looks only at the id member.
  EXPECT_EQ(guide_find_step_by_id(cases, "current"), &cases[0]);
  // The last value is itself the text being searched for, and still must not match because it is
  // no array.
  for (const json& none : {json(), json::array(), json::object(), json("b")}) {
    EXPECT_EQ(guide_find_case_by_id(none, "b"), nullptr) << none.dump();
  }
}

TEST(GuideFinders, APassedCardIsFoundOnlyUnderExactlyThatStatus) {
  const json chosen = {{"id", "c2"}, {"label", "Recipe c2"}};
  // In turn: a capital letter, a trailing space, the right status under another label, and the
  // right label with another status.
  const json cards = json::array({{{"label", "Recipe c2"}, {"status", "Passed"}},
                                  {{"label", "Recipe c2"}, {"status", "passed "}},
                                  {{"label", "Recipe c3"}, {"status", "passed"}},
                                  {{"label", "Recipe c2"}, {"status", "refuted"}}});
  EXPECT_EQ(guide_find_passed_case_by_label(cards, chosen), nullptr);
  json with_passed = cards;
  with_passed.push_back({{"label", "Recipe c2"}, {"status", "passed"}});
  // The added card is the fifth, and its address belongs to the extended copy, not to the original
  // array.
  EXPECT_EQ(guide_find_passed_case_by_label(with_passed, chosen), &with_passed[4]);
  EXPECT_EQ(guide_find_passed_case_by_label(json(), chosen), nullptr);
}

TEST(GuideFinders, TheDocumentTestsNeedTheOpenDocumentByName) {
  Document document;
  document.id = "doc-2";
  document.items = {ItemRef{"d", "d@1"}};
  const std::optional<Document> open = document;
  const json named = {{"documentId", "doc-2"}};
  EXPECT_TRUE(guide_document_differs(std::nullopt, named));
  EXPECT_FALSE(guide_document_differs(open, named));
  // Another id, a number instead of a text, an object without the member, and a null value all
  // count as a different document.
  for (const json& other : {json{{"documentId", "doc-1"}}, json{{"documentId", 2}}, json::object(), json()}) {
    EXPECT_TRUE(guide_document_differs(open, other)) << other.dump();
    EXPECT_FALSE(guide_document_holds_item(open, other, ItemRef{"d", "d@1"})) << other.dump();
  }
  EXPECT_TRUE(guide_document_holds_item(open, named, ItemRef{"d", "d@1"}));
  // Changing either part of the reference alone is enough to miss, as this line and the next show.
  EXPECT_FALSE(guide_document_holds_item(open, named, ItemRef{"d", "d@2"}));
  EXPECT_FALSE(guide_document_holds_item(open, named, ItemRef{"e", "d@1"}));
  EXPECT_FALSE(guide_document_holds_item(std::nullopt, named, ItemRef{"d", "d@1"}));
}

}  // namespace
}  // namespace kelvra::app::guide_finders_test
