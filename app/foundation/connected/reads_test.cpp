/*
 * Builds a small notebook in the test database and checks what the reads answer about its groups,
 * systems and items. Requests take the two steps of a real read: the store hands out the records a
 * request names, then the answer is built from those records and written as JSON for the
 * assertions. A refusal from either step comes back as the same kind of error, so a test need not
 * know which one refused. The tests construct their own ReadBook, so no rows carry over between
 * them.
 */
#include "app/foundation/connected/reads.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/group_links/references.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/connected.h"
#include "app/store/record_readers.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/member.h"

namespace kelvra::app::connected_reads_test {
namespace {

using testing::ConnectedGroupRows;
using testing::TestNotebook;

// The pair system of the runner's tests, with an older group version g0 of
// the same group and an item version no group holds.
struct ReadBook {
  ReadBook() {
    solve = testing::write_pair_system(notebook.connection(), notebook.notebook_id);
    ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
    const ItemRef sum{"sum", "sum-v"};
    // g0 holds the sum alone, so a member count or an item lookup tells it apart from g1, which
    // holds two members.
    rows.group("g0", "c", {sum});
    rows.item("loose", "x = 4");
    // Copying the stored record and changing just its id gives a second version, sum-old, of the
    // same item. The system below lists it as an equation although g1 does not hold it.
    Item older = store_read_math_item(notebook.connection(), "math_items", notebook.notebook_id, "sum-v").value();
    older.id = "sum-old";
    must_insert(older);
    rows.system("stale", "stale-v", ScopeRef{"s", "g1"}, {ItemRef{"sum", "sum-old"}, sum}, {"s:x"});
  }
  // A separate void function because ASSERT_TRUE returns from the function it stands in, which a
  // constructor does not permit. A failed insert is reported, but the constructor goes on.
  void must_insert(const Item& item) {
    ASSERT_TRUE(store_insert_record(notebook.connection(), "math_items", notebook.notebook_id, item.id, item));
  }
  nlohmann::json args(nlohmann::json members) const {
    members["notebookId"] = notebook.notebook_id;
    return members;
  }
  // `members` holds the request's own fields; the notebook id is added here, so the tests leave it
  // out.
  Result<nlohmann::json> read(std::string_view name, nlohmann::json members) {
    const nlohmann::json arguments = args(std::move(members));
    auto records = store_read_connected_records(notebook.connection(), name, read_review_load_request(arguments),
                                                read_connected_operation_request(arguments));
    // A refusal by the store ends the read here, before any answer is built.
    if (!records) return std::unexpected(std::move(records.error()));
    auto read = answer_connected_read(name, records->state, records->request);
    if (!read) return std::unexpected(std::move(read.error()));
    return wire_write_connected_group_read_value(*read);
  }

  TestNotebook notebook;
  nlohmann::json solve;
};

// The default nlohmann::json object keeps its keys in sorted order, so the walk yields them sorted
// without a sort.
std::vector<std::string> sorted_keys(const nlohmann::json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(ConnectedReads, AGroupReadSaysWhetherItIsTheDocumentsVersion) {
  ReadBook book;
  auto current = book.read("read_algebra_scope", {{"scope", book.solve["scope"]}});
  ASSERT_TRUE(current) << current.error().message;
  // The whole key list is compared, so a field too many fails the test as well as a missing one.
  EXPECT_EQ(sorted_keys(*current),
            (std::vector<std::string>{"context", "dependenciesCurrent", "graph", "members", "scope"}));
  EXPECT_EQ((*current)["dependenciesCurrent"], true);
  EXPECT_EQ((*current)["members"].size(), 2u);
  EXPECT_EQ((*current)["context"]["id"], "c");

  // The same scope id with the older version id: the group is still answered in full, and
  // dependenciesCurrent alone tells that the document has moved on.
  auto older = book.read("read_algebra_scope", {{"scope", {{"scopeId", "s"}, {"versionId", "g0"}}}});
  ASSERT_TRUE(older) << older.error().message;
  EXPECT_EQ((*older)["scope"]["id"], "g0");
  EXPECT_EQ((*older)["dependenciesCurrent"], false);
}

TEST(ConnectedReads, ASystemReadAnswersNullForAnEquationNoLongerAMember) {
  ReadBook book;
  auto read = book.read("read_algebra_system", {{"system", {{"systemId", "stale"}, {"versionId", "stale-v"}}}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(sorted_keys(*read),
            (std::vector<std::string>{"context", "dependenciesCurrent", "equations", "scope", "system"}));
  ASSERT_EQ((*read)["equations"].size(), 2u);
  // The answer keeps the order and length of the system's equation list: sum-old, which g1 lacks,
  // leaves null in place 0, and sum-v stays in place 1.
  EXPECT_TRUE((*read)["equations"][0].is_null());
  EXPECT_EQ((*read)["equations"][1]["id"], "sum-v");
  EXPECT_EQ((*read)["system"]["id"], "stale-v");
}

TEST(ConnectedReads, AnItemReadFindsTheGroupHoldingItsVersion) {
  ReadBook book;
  // The request gives no group. g0 lacks the difference, so g1 has to be found from the item's
  // version alone.
  auto read = book.read("read_math_item", {{"versionId", "difference-v"}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(sorted_keys(*read), (std::vector<std::string>{"capability", "context", "dependenciesCurrent", "graph",
                                                          "item", "members", "scope"}));
  EXPECT_EQ((*read)["item"]["id"], "difference-v");
  EXPECT_EQ((*read)["scope"]["id"], "g1");
  EXPECT_EQ((*read)["capability"]["profile"], (nlohmann::json{{"id", "connected-algebra-v1"}, {"version", 1}}));
  // Without this check a missing list on both sides would pass below, as null equals null.
  EXPECT_TRUE((*read)["capability"]["operations"].is_array());
  EXPECT_EQ((*read)["capability"]["operations"].dump(),
            core::json_member_or_null(*load_connected_profile(), "operations").dump());

  struct Case {
    const char* what;
    nlohmann::json members;
    const char* message;
  };
  // A null item id is not the same as an absent one: the read above left it out and succeeded,
  // while null is compared with the version's item and refused.
  const Case refusals[] = {
      {"a null item id", {{"versionId", "difference-v"}, {"itemId", nullptr}},
       "The item identity differs from its version."},
      {"another item's id", {{"versionId", "difference-v"}, {"itemId", "sum"}},
       "The item identity differs from its version."},
      {"a version no group holds", {{"versionId", "loose-v"}}, "Supply the historical group version for this item."},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    auto refused = book.read("read_math_item", c.members);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, c.message);
  }
}

}  // namespace
}  // namespace kelvra::app::connected_reads_test
