/*
 * Runs the geometry commands by name on a test notebook and judges them by the error returned, the
 * notebook's revision and the stored rows. The revision is the common measure: reviews and refused
 * commands must leave it as it was, while an accepted command raises it by one. The last test
 * writes a document with broken group links straight into the store, then checks that accepting a
 * construction is refused.
 */
#include "app/service/geometry_commands.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/testing/connected_group_rows.h"
#include "app/testing/geometry_notebook.h"
#include "app/testing/linked_domain_book.h"

namespace kelvra::app::geometry_commands_test {
namespace {

using nlohmann::json;
using testing::circle_and_line_proposal;
using testing::GeometryNotebook;
using testing::x_squared_minus_one_proposal;

// Reviews and accepts share this sentence, so one constant serves the four refusals below.
constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

TEST(GeometryCommands, ReviewsAndEditsAreRefusedAtOnceWhileEveryPermitIsHeld) {
  GeometryNotebook notebook;
  const std::int64_t revision = notebook.revision();
  // Both permits stay in these locals until the test returns, so none of the four commands can get
  // one.
  auto held = notebook.test.service->computation_permits->try_acquire();
  auto other = notebook.test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  testing::expect_command_error(
      notebook.test.run("review_geometry_construction", notebook.review_request(circle_and_line_proposal())),
      "computation_busy", kBusy);
  testing::expect_command_error(
      notebook.test.run("review_function_specification", notebook.review_request(x_squared_minus_one_proposal())),
      "computation_busy", kBusy);
  testing::expect_command_error(
      notebook.test.run("accept_geometry_construction", notebook.edit(circle_and_line_proposal())), "computation_busy",
      kBusy);
  testing::expect_command_error(
      notebook.test.run("accept_function_specification", notebook.edit(x_squared_minus_one_proposal())),
      "computation_busy", kBusy);
  // The two accepts were refused before they stored anything.
  EXPECT_EQ(notebook.revision(), revision);
}

TEST(GeometryCommands, AReviewStoresNothingAndAnAcceptAppliesOncePerCommand) {
  GeometryNotebook notebook;
  const std::int64_t revision = notebook.revision();
  auto review =
      notebook.test.run("review_function_specification", notebook.review_request(x_squared_minus_one_proposal()));
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ((*review)["specification"]["name"], "f");
  auto again =
      notebook.test.run("review_function_specification", notebook.review_request(x_squared_minus_one_proposal()));
  ASSERT_TRUE(again) << again.error().message;
  // A second review of the same proposal gives the same analysis, so the first left nothing behind
  // that changes it.
  EXPECT_EQ((*again)["analysis"], (*review)["analysis"]);
  EXPECT_EQ(notebook.revision(), revision);
  // Nothing has been accepted yet, so the notebook has no document at all, not one with an empty
  // item list.
  EXPECT_TRUE(notebook.document().is_null());

  // Built once and kept, so that the replay further down sends exactly the same command.
  const json accept = notebook.edit(x_squared_minus_one_proposal());
  auto receipt = notebook.test.run("accept_function_specification", accept);
  ASSERT_TRUE(receipt) << receipt.error().message;
  EXPECT_EQ(notebook.revision(), revision + 1);
  ASSERT_EQ(notebook.document()["items"].size(), 1u);

  // The same command again answers its receipt without a second item.
  auto replayed = notebook.test.run("accept_function_specification", accept);
  ASSERT_TRUE(replayed) << replayed.error().message;
  // The whole receipt is compared; with the unchanged revision this shows a replayed answer and
  // not a second accept with a similar result.
  EXPECT_EQ(*replayed, *receipt);
  EXPECT_EQ(notebook.revision(), revision + 1);
  EXPECT_EQ(notebook.document()["items"].size(), 1u);

  // A text is not true.
  json unconfirmed = x_squared_minus_one_proposal();
  // The string "true" replaces the boolean, and the confirmation must not accept it as one.
  unconfirmed["mappingConfirmed"] = "true";
  testing::expect_command_error(
      notebook.test.run("accept_function_specification", notebook.edit(unconfirmed, false)), "invalid_request",
      "Confirm the reviewed symbols and object bindings.");
  EXPECT_EQ(notebook.revision(), revision + 1);
}

// An accepted construction stores its version, one item per object and the
// geometry view's selection; moving B to (1, 0) and removing P store new
// versions, each listed by the document.
TEST(GeometryCommands, AConstructionIsStoredMovedAndTrimmed) {
  GeometryNotebook notebook;
  auto accepted = notebook.test.run("accept_geometry_construction", notebook.edit(circle_and_line_proposal()));
  ASSERT_TRUE(accepted) << accepted.error().message;
  const json first = notebook.construction_ref();
  ASSERT_TRUE(first.is_object()) << notebook.document().dump();
  EXPECT_EQ(notebook.count("SELECT COUNT(*) FROM geometry_constructions WHERE notebook_id=?1"), 1);
  EXPECT_EQ(notebook.document()["items"].size(), 5u);
  const std::string view = notebook.query_text("SELECT data FROM geometry_view_state WHERE notebook_id=?1");
  ASSERT_FALSE(view.empty());
  // The stored selection points at the construction just accepted.
  EXPECT_EQ(json::parse(view)["selection"]["constructionId"], first["constructionId"]);

  // The key names the object and its coordinate. Only y is sent, so B's x has to be carried over
  // from the version named by constructionRef.
  auto moved = notebook.test.run(
      "set_geometry_inputs",
      notebook.edit({{"constructionRef", first}, {"values", {{"@object:B:y", "0"}}}}, false));
  ASSERT_TRUE(moved) << moved.error().message;
  const json second = notebook.construction_ref();
  EXPECT_EQ(second["constructionId"], first["constructionId"]);
  // A move keeps the identity of the construction and gives it a new version, so a reference taken
  // earlier no longer names the current one.
  EXPECT_NE(second["versionId"], first["versionId"]);
  // Sends the reference alone, without a proposal, so the objects in the answer come from the
  // stored version.
  auto review = notebook.test.run("review_geometry_construction",
                                  notebook.review_request({{"constructionRef", second}}));
  ASSERT_TRUE(review) << review.error().message;
  // Stays null if no object is called B; the check of kind below then fails without a crash.
  json moved_b;
  for (const json& object : (*review)["objects"]) {
    if (object["id"] == "B") moved_b = object["constructor"]["y"];
  }
  EXPECT_EQ(moved_b["kind"], "rational") << moved_b.dump();
  // Searches the compact dump for the numerator as a string: "0" in quotes matches, a bare number
  // 0 would not. This is the "0" sent by the move, now held as an exact rational.
  EXPECT_EQ(moved_b.dump().find("\"numerator\":\"0\"") != std::string::npos, true) << moved_b.dump();

  // The old version is stale for a second move.
  testing::expect_command_error(
      notebook.test.run("set_geometry_inputs",
                        notebook.edit({{"constructionRef", first}, {"values", {{"@object:B:x", "2"}}}}, false)),
      "stale_construction", "The construction changed. Review its current inputs.");

  // Uses the second reference because the first was just refused as stale.
  auto removed = notebook.test.run(
      "remove_geometry_object", notebook.edit({{"constructionRef", second}, {"removeObjectId", "P"}}, false));
  ASSERT_TRUE(removed) << removed.error().message;
  // One less than the five items counted after the accept, since P is gone from the list.
  EXPECT_EQ(notebook.document()["items"].size(), 4u);
  // One row each for the accept, the move and the removal. Earlier versions are kept, and the
  // refused move added no row.
  EXPECT_EQ(notebook.count("SELECT COUNT(*) FROM geometry_constructions WHERE notebook_id=?1"), 3);
}

}  // namespace
}  // namespace kelvra::app::geometry_commands_test

namespace kelvra::app::geometry_commands_test {
namespace {

// The document lists items of other domains whose contexts link a group it
// no longer lists (version "gone-v", still stored): accepting a
// construction would leave them without their group.
TEST(GeometryCommands, ACommandLeavingALinkedGroupOutIsRefusedInTheItemsDomain) {
  struct Case {
    // Indexes into the table of linked domains; the cases pair 0 with the sequence, 1 with the
    // integer, 2 with counting and 3 with probability.
    std::vector<std::size_t> domains;  // of testing::kLinkedDomains
    std::string sentence;
  };
  // The last case adds the items in reverse, probability first, and still expects the sequence's
  // sentence: the order of the checks decides, not the order of the items in the document.
  const Case cases[] = {
      {{0}, "The sequence's shared group was removed. Review its bindings."},
      {{1}, "The integer's shared group was removed. Review its bindings."},
      {{2}, "The counting's shared group was removed. Review its bindings."},
      {{3}, "The probability's shared group was removed. Review its bindings."},
      {{3, 2, 1, 0}, "The sequence's shared group was removed. Review its bindings."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    // A fresh notebook for each case, so that items of an earlier case cannot cause the refusal.
    GeometryNotebook notebook;
    {
      // The guard holds the store's lock. The enclosing block ends before the command is run,
      // because the command needs the store itself.
      auto guard = lock_notebook_store(*notebook.test.service);
      ASSERT_TRUE(guard);
      StoreConnection& connection = guard->connection();
      testing::ConnectedGroupRows rows(connection, notebook.id);
      // Writes the group's rows without adding the group to the document. That is the state under
      // test: the link can be followed, but the document does not list its target.
      const ScopeRef gone = rows.group("gone-v", rows.context("gone-context"), {rows.item("m", "a=3")});
      Document document = testing::test_document(notebook.id, "document");
      for (const std::size_t index : c.domains) {
        const testing::LinkedDomain& domain = testing::kLinkedDomains[index];
        const std::string name(domain.name);
        // The context is written before the item, which refers to it by the same name with
        // "-context" added.
        testing::write_linked_context(connection, notebook.id, domain, name + "-context", gone,
                                      {{"kind", "typed"}, {"draftVersionId", "d"}});
        document.items.push_back(testing::write_linked_item(connection, notebook.id, domain, name, name + "-context"));
      }
      // Comes after the loop because the document is moved away here and must already hold the
      // items of the case.
      testing::insert_current_document(connection, std::move(document));
    }
    // Read after the setup, so the comparison below covers the refused command alone.
    const std::int64_t revision = notebook.revision();
    testing::expect_command_error(
        notebook.test.run("accept_geometry_construction", notebook.edit(circle_and_line_proposal())),
        "missing_dependency", c.sentence);
    EXPECT_EQ(notebook.revision(), revision);
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_commands_test
