#include "app/store/item_grounding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/store/math_document_store.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::item_grounding_test {
namespace {

using testing::concluding;
using testing::insert_test_item;
using testing::insert_test_row;
using testing::insert_test_step;
using testing::TestNotebook;

// a: concluded by nothing.          b: from a.
// c: from itself.                   d, e: from each other.
// f: from a, then from d.           g: waits for a source review.
// h: from a and g.
struct GroundingNotebook {
  GroundingNotebook() {
    auto& db = fixture.connection();
    const std::string& id = fixture.notebook_id;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "h"}) refs[name] = insert_test_item(db, id, name);
    Item flagged;
    flagged.id = "g-v";
    flagged.notebook_id = id;
    flagged.item_id = "g";
    flagged.scope_id = "scope";
    flagged.interpretation_diagnostic = new_app_error(kSourceReviewRequiredCode, kSourceReviewRequiredMessage);
    insert_test_row(db, "math_items", flagged.id, id, wire_write_item_json(flagged).value());
    refs["g"] = ItemRef{"g", "g-v"};

    insert_test_step(db, id, "s-b", {refs["a"]}, concluding(refs["b"]));
    insert_test_step(db, id, "s-c", {refs["a"], refs["c"]}, concluding(refs["c"]));
    insert_test_step(db, id, "s-d", {refs["e"]}, concluding(refs["d"]));
    insert_test_step(db, id, "s-e", {refs["d"]}, concluding(refs["e"]));
    insert_test_step(db, id, "s-f1", {refs["a"]}, concluding(refs["f"]));
    insert_test_step(db, id, "s-f2", {refs["d"]}, concluding(refs["f"]));
    insert_test_step(db, id, "s-h", {refs["a"], refs["g"]}, concluding(refs["h"]));
    insert_test_step(db, id, "s-value", {refs["c"]}, nlohmann::json{{"value", 3}});

    document = testing::test_document(id, "doc");
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) document.items.push_back(refs[name]);
    document.working_step_ids = {"s-b", "s-c", "s-d", "s-e", "s-f1", "s-f2", "s-h", "s-value"};
  }

  TestNotebook fixture;
  std::map<std::string, ItemRef> refs;
  Document document;
};

TEST(ItemGroundingTest, CirclesAndReviewsGroundNothingThatRestsOnThem) {
  GroundingNotebook book;
  struct Case {
    ItemRef ref;
    bool grounded;
  };
  const std::vector<Case> cases = {
      {book.refs["a"], true},          {book.refs["b"], true},  {book.refs["c"], false},
      {book.refs["d"], false},         {book.refs["e"], false}, {book.refs["f"], false},
      {book.refs["g"], false},         {book.refs["h"], false},
      {ItemRef{"a", "a-old"}, false},  // not the listed version
      {ItemRef{"b", "a-v"}, false},    // the version under another item id
  };
  // Each question alone, then all of them through one grounding in both
  // orders: what was decided along one path holds on every other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref.version_id);
    EXPECT_EQ(store_item_ref_is_grounded(book.fixture.connection(), book.fixture.notebook_id, book.document, c.ref)
                  .value(),
              c.grounded);
  }
  for (const bool reversed : {false, true}) {
    ItemGrounding shared(book.fixture.connection(), book.fixture.notebook_id, book.document);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[reversed ? cases.size() - 1 - i : i];
      SCOPED_TRACE(c.ref.version_id + (reversed ? " reversed" : ""));
      EXPECT_EQ(shared.is_grounded(c.ref).value(), c.grounded);
    }
  }
}

TEST(ItemGroundingTest, LongChainsAreWalkedAndAMissingStepIsReported) {
  TestNotebook fixture;
  auto& db = fixture.connection();
  const std::string& id = fixture.notebook_id;
  Document document = testing::test_document(id, "doc");
  constexpr int kLength = 300;
  for (int i = 0; i < kLength; ++i) {
    document.items.push_back(insert_test_item(db, id, "i" + std::to_string(i)));
    if (i == 0) continue;
    const std::string step_id = "s" + std::to_string(i);
    insert_test_step(db, id, step_id, {document.items[i - 1]}, concluding(document.items[i]));
    document.working_step_ids.push_back(step_id);
  }
  ItemGrounding grounding(db, id, document);
  EXPECT_TRUE(grounding.is_grounded(document.items.back()).value());
  EXPECT_TRUE(grounding.is_grounded(document.items[kLength / 2]).value());

  document.working_step_ids.push_back("gone");
  auto missing = store_item_ref_is_grounded(db, id, document, document.items.back());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "not_found");
}

}  // namespace
}  // namespace kelvra::app::item_grounding_test
