#include "app/store/item_grounding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The answers for a document version are kept with the connection: a later
// grounding of the same version shares what the first one read and decided
// (its steps are the very same), while a new version, a document handed in
// under the same id with other lists, or a row of the read tables changed in
// place is decided afresh.
TEST(ItemGroundingTest, AnswersAreKeptForTheDocumentVersionOnly) {
  GroundingNotebook book;
  auto& db = book.fixture.connection();
  const std::string& id = book.fixture.notebook_id;
  const ItemRef& b = book.refs["b"];  // rests on a

  ItemGrounding first(db, id, book.document);
  ASSERT_TRUE(first.is_grounded(b).value());
  const auto* kept_steps = first.steps().value();

  ItemGrounding again(db, id, book.document);
  EXPECT_EQ(again.steps().value(), kept_steps);
  EXPECT_TRUE(again.is_grounded(b).value());
  EXPECT_FALSE(again.is_grounded(book.refs["c"]).value());

  // The next version no longer lists a, so b no longer stands on it.
  Document next = book.document;
  next.id = "doc-2";
  next.parent_id = book.document.id;
  next.items.erase(next.items.begin());
  ItemGrounding of_next(db, id, next);
  EXPECT_FALSE(of_next.is_grounded(b).value());
  EXPECT_NE(of_next.steps().value(), kept_steps);

  ItemGrounding of_first_again(db, id, book.document);
  EXPECT_EQ(of_first_again.steps().value(), kept_steps);
  EXPECT_TRUE(of_first_again.is_grounded(b).value());

  Document same_id_other_lists = next;
  same_id_other_lists.id = book.document.id;
  ItemGrounding of_other_lists(db, id, same_id_other_lists);
  EXPECT_FALSE(of_other_lists.is_grounded(b).value());
  EXPECT_NE(of_other_lists.steps().value(), kept_steps);

  ItemGrounding refilled(db, id, book.document);
  ASSERT_TRUE(refilled.is_grounded(b).value());
  const auto* refilled_steps = refilled.steps().value();
  ASSERT_TRUE(store_execute(db, "UPDATE math_items SET data=data WHERE id=?1", {b.version_id}));
  ItemGrounding after_change(db, id, book.document);
  EXPECT_NE(after_change.steps().value(), refilled_steps);
  EXPECT_TRUE(after_change.is_grounded(b).value());
}

}  // namespace
}  // namespace kelvra::app::item_grounding_test
