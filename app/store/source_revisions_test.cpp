#include "app/store/source_revisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/notebook_export.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::source_revisions_test {
namespace {

using testing::TestNotebook;

constexpr std::string_view kInvalidData = "The notebook command or stored record is invalid.";

struct SourceFixture {
  TestNotebook fixture;
  std::int64_t ordinal = 10;

  StoreConnection& connection() { return fixture.connection(); }
  const std::string& notebook() const { return fixture.notebook_id; }

  void insert_row(const std::string& id, const std::string& data) {
    ASSERT_TRUE(store_execute(connection(), "INSERT INTO sources VALUES(?1,?2,?3,?4)", {id, notebook(), data, ++ordinal})
                    .has_value());
  }
  void make_current(const std::string& id) {
    ASSERT_TRUE(
        store_execute(connection(), "UPDATE notebooks SET current_source_id=?1 WHERE id=?2", {id, notebook()})
            .has_value());
  }
  // A script drops every value the connection keeps from earlier reads.
  void forget_kept() { ASSERT_TRUE(store_execute_batch(connection(), "SELECT 1;").has_value()); }
  std::string current_id() { return store_read_current_source(connection(), notebook()).value().id; }
  std::string row_text(const std::string& id) {
    return store_query_value<std::string>(connection(), "SELECT data FROM sources WHERE id=?1", {id}).value();
  }
  // The change from the current list, saved as the window's edits are.
  std::string save(std::vector<std::string> added, std::vector<std::string> removed) {
    std::vector<std::string> next;
    const SourceRevision current = store_read_current_source(connection(), notebook()).value();
    for (const std::string& id : current.active_stroke_ids) {
      if (std::find(removed.begin(), removed.end(), id) == removed.end()) next.push_back(id);
    }
    next.insert(next.end(), added.begin(), added.end());
    auto saved = store_save_source_change(connection(), notebook(), next, SourceListChange{added, removed}, ++ordinal);
    EXPECT_TRUE(saved.has_value());
    return saved ? (*saved)->revision.id : std::string();
  }
};

// A store written before revisions were kept as changes: every row holds its
// whole list. It still opens and reads, a change is written on top of it,
// and pointing the notebook back at the old rows (as undo does) reads them
// as they were.
TEST(SourceRevisionsTest, WholeListRowsOfOlderStoresReadAndTakeChanges) {
  SourceFixture s;
  const std::string first = s.current_id();
  const std::string old_one = R"({"id":"old-1","parentId":")" + first + R"(","activeStrokeIds":["a","b","c"]})";
  const std::string old_two = R"({"id":"old-2","parentId":"old-1","activeStrokeIds":["c","a"]})";
  s.insert_row("old-1", old_one);
  s.insert_row("old-2", old_two);
  s.make_current("old-2");
  EXPECT_EQ(store_read_current_source(s.connection(), s.notebook()).value().active_stroke_ids,
            (std::vector<std::string>{"c", "a"}));

  const std::string drawn = s.save({"d"}, {});
  EXPECT_EQ(s.row_text(drawn), R"({"id":")" + drawn + R"(","parentId":"old-2","addedStrokeIds":["d"],)"
                                                      R"("removedStrokeIds":[]})");
  const std::string erased = s.save({}, {"c"});

  s.forget_kept();
  auto read = [&](const std::string& id) {
    return store_read_source_revision(s.connection(), "sources", s.notebook(), id).value().active_stroke_ids;
  };
  EXPECT_EQ(read("old-1"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(read(drawn), (std::vector<std::string>{"c", "a", "d"}));
  EXPECT_EQ(read(erased), (std::vector<std::string>{"a", "d"}));
  const SourceRevision parent = store_read_source_revision(s.connection(), "sources", s.notebook(), erased).value();
  EXPECT_EQ(parent.parent_id, drawn);

  s.make_current("old-1");
  EXPECT_EQ(store_read_current_source(s.connection(), s.notebook()).value().active_stroke_ids,
            (std::vector<std::string>{"a", "b", "c"}));

  // The export writes every revision whole: the old rows as they always
  // were, the changes as the lists they lead to.
  const nlohmann::json exported = store_read_notebook_export(s.connection(), s.notebook()).value()["sourceRevisions"];
  ASSERT_EQ(exported.size(), 5u);
  EXPECT_EQ(exported[1], nlohmann::json::parse(old_one));
  EXPECT_EQ(exported[1].dump(), R"({"activeStrokeIds":["a","b","c"],"id":"old-1","parentId":")" + first + R"("})");
  EXPECT_EQ(exported[4], (nlohmann::json{{"activeStrokeIds", {"a", "d"}}, {"id", erased}, {"parentId", drawn}}));
}

// A long page: the stored rows grow with the strokes, a whole list is
// written again before the walk back grows long, and every revision reads
// back exactly with nothing kept from earlier reads.
TEST(SourceRevisionsTest, ALongPageStoresLinearlyAndEveryRevisionReadsBack) {
  SourceFixture s;
  constexpr int kStrokes = 700;
  std::vector<std::string> model;
  std::vector<std::pair<std::string, std::vector<std::string>>> made;
  for (int i = 0; i < kStrokes; ++i) {
    const std::string id = "stroke-" + std::to_string(i);
    model.push_back(id);
    made.emplace_back(s.save({id}, {}), model);
    if (i % 50 == 49) {
      // Erase two strokes from the middle of the page now and then.
      std::vector<std::string> removed{model[model.size() / 3], model[model.size() / 2]};
      std::erase_if(model, [&](const std::string& kept) { return kept == removed[0] || kept == removed[1]; });
      made.emplace_back(s.save({}, removed), model);
    }
  }

  const auto bytes = store_query_value<std::int64_t>(s.connection(), "SELECT SUM(length(data)) FROM sources").value();
  // A whole list per revision would be about 6 MB here.
  EXPECT_LT(bytes, 300'000);

  s.forget_kept();
  for (const auto& [id, list] : made) {
    auto resolved = store_resolve_source(s.connection(), s.notebook(), id);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
    EXPECT_EQ((*resolved)->revision.active_stroke_ids, list);
    EXPECT_LE((*resolved)->changes_since_whole_list, kSourceChangeChainFloor);
  }
}

TEST(SourceRevisionsTest, RowsThatHoldNeitherFormOrLoopAreInvalid) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> rows;  // the first is read
  };
  const Case cases[] = {
      {"neither form", {{"bad", R"({"id":"bad","parentId":null})"}}},
      {"both forms", {{"bad", R"({"id":"bad","parentId":"x","activeStrokeIds":[],"addedStrokeIds":[]})"}}},
      {"a change without a parent", {{"bad", R"({"id":"bad","parentId":null,"addedStrokeIds":["a"]})"}}},
      {"a loop",
       {{"one", R"({"id":"one","parentId":"two","addedStrokeIds":["a"],"removedStrokeIds":[]})"},
        {"two", R"({"id":"two","parentId":"one","addedStrokeIds":["b"],"removedStrokeIds":[]})"}}},
  };
  for (const Case& c : cases) {
    SourceFixture s;
    for (const auto& [id, data] : c.rows) s.insert_row(id, data);
    auto read = store_read_source_revision(s.connection(), "sources", s.notebook(), c.rows[0].first);
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error().code, "invalid_data") << c.name;
    EXPECT_EQ(read.error().message, kInvalidData) << c.name;
  }
}

}  // namespace
}  // namespace kelvra::app::source_revisions_test
