#include "app/marking/fresh_notebooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/marking_json.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marking_memo.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_line_list.h"

namespace kelvra::app::fresh_notebooks_test {
namespace {

using nlohmann::json;
using Texts = std::vector<std::string_view>;

struct Working {
  Texts lines;
  const char* notation;
};

struct Marker {
  testing::TestService test;

  // The working's answer, judged with no kept marking or prefix (a kept new
  // notebook is taken when there is one).
  std::string mark(const Working& working) { return testing::mark_lines_text(test, working.lines, working.notation); }
  // The same in a notebook created for it.
  std::string cold(const Working& working) {
    clear_fresh_notebooks();
    const std::string answer = mark(working);
    clear_fresh_notebooks();
    return answer;
  }
};

// Every row of every table of the store, in the store's order: two stores
// with the same text hold the same.
std::string store_rows(StoreConnection& connection) {
  auto tables = store_query_rows(connection, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  if (!tables) return "failed: " + tables.error().message;
  std::string out;
  for (const std::vector<SqlValue>& row : tables->rows) {
    auto name = sql_value_to_string(row.at(0));
    if (!name) return "failed: " + name.error().message;
    auto query = store_prepare(connection, "SELECT * FROM \"" + *name + "\"");
    if (!query) return "failed: " + query.error().message;
    out += *name + ":\n";
    auto visited = store_visit_text_rows(*query, {}, [&out](std::span<const std::string_view> columns) {
      for (const std::string_view column : columns) (out += column) += '|';
      out += '\n';
      return true;
    });
    if (!visited) return "failed: " + visited.error().message;
  }
  return out;
}

// Right and wrong steps, a lost root, a system, an answer set, a check with
// a member the notebook refuses, points; short workings (which keep their
// notebooks) and longer ones (which keep a judged prefix).
const Working kWorkings[] = {
    {{"2x + 1 = 5", "2x = 4", "x = 2"}, "en"},
    {{"3(x − 2) = 9", "3x − 2 = 9"}, "en"},
    {{"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2"}, "en"},
    {{"x + y = 4", "+x − y = 2", "2x = 6", "x = 3 and y = 1"}, "en"},
    {{"x² = 9", "S = {3}"}, "pt"},
    {{"2x + 1 = 7", "x = (3) : 2·3 + = 7"}, "pt"},
    {{"y = 2x + 1", "(0, 1)", "(1, 3)"}, "en"},
};

// A working judged in a kept new notebook marks as in one created for it,
// whichever working the notebook was kept by.
TEST(FreshNotebooks, AWorkingInAKeptNotebookMarksAsInANewOne) {
  Marker marker;
  for (const Working& working : kWorkings) {
    SCOPED_TRACE(std::string(working.lines.front()) + " … " + std::string(working.lines.back()));
    const std::string cold = marker.cold(working);
    ASSERT_EQ(cold.rfind("failed", 0), std::string::npos) << cold;
    for (const Working& before : kWorkings) {
      if (std::string_view(before.notation) != working.notation) continue;
      // Two lines at most: a longer working keeps its prefix instead.
      clear_fresh_notebooks();
      marker.mark(Working{Texts(before.lines.begin(), before.lines.begin() + std::min<std::size_t>(before.lines.size(), 2)),
                          before.notation});
      ASSERT_EQ(fresh_notebooks_kept(), 1u);
      EXPECT_EQ(marker.mark(working), cold);
      EXPECT_EQ(fresh_notebooks_taken(), 1u);
    }
  }
  clear_fresh_notebooks();
}

// A notebook answers in the notation it was created in: an approximate
// witness writes the decimal mark of the notebook's notation. So a notebook
// kept by a run in one notation is never taken by a run in another, which
// marks as it would alone.
TEST(FreshNotebooks, ANotebookKeptInOneNotationIsNotTakenInAnother) {
  Marker marker;
  const struct {
    Working working;
    const char* before;  // the notation of the run before it
    const char* approximate;  // a value of the witness, as the run's notation writes it
  } cases[] = {
      {{{"sen(x) + sen(x)", "= sen(2x)"}, "pt"}, "en", "1{,}6829"},
      {{{"sin(x) + sin(x)", "= sin(2x)"}, "en"}, "pt", "1.6829"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.working.notation) + " after " + c.before);
    const std::string cold = marker.cold(c.working);
    ASSERT_NE(cold.find(c.approximate), std::string::npos) << cold;
    marker.mark(Working{{"x = 1"}, c.before});
    ASSERT_EQ(fresh_notebooks_kept(), 1u);
    const std::string after = marker.mark(c.working);
    // The witness first: where the two differ when the notebook was taken.
    EXPECT_EQ(json::parse(after, nullptr, false)["lines"][1]["witness"], json::parse(cold)["lines"][1]["witness"]);
    EXPECT_EQ(after, cold);
    EXPECT_EQ(fresh_notebooks_taken(), 0u);
    // Each run kept its own.
    EXPECT_EQ(fresh_notebooks_kept(), 2u);
    clear_fresh_notebooks();
  }
}

// What a run writes after the creation, a change the notebook refused
// among it, is gone from the store the next run takes: the kept store is
// the same, row for row, after every run that used it. A run that fails
// keeps nothing, and the run after it marks as in a new notebook.
TEST(FreshNotebooks, ARunLeavesNothingOfItsWorkInTheNotebookKept) {
  Marker marker;
  const Working refused{{"2x + 1 = 7", "x = (3) : 2·3 + = 7"}, "pt"};
  const std::string cold = marker.cold(refused);

  marker.mark(Working{{"x = 1"}, "pt"});
  auto kept = take_fresh_notebook(core::lookup_notation("pt"));
  ASSERT_TRUE(kept);
  const std::string created = store_rows(kept->connection);
  ASSERT_EQ(created.rfind("failed", 0), std::string::npos) << created;
  keep_fresh_notebook(std::move(*kept), core::lookup_notation("pt"));
  for (const Working& working : kWorkings) {
    if (std::string_view(working.notation) != "pt") continue;
    marker.mark(working);
    kept = take_fresh_notebook(core::lookup_notation("pt"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(store_rows(kept->connection), created);
    keep_fresh_notebook(std::move(*kept), core::lookup_notation("pt"));
  }

  std::ofstream(marker.test.folder.path() / "marking") << "not a folder";
  EXPECT_EQ(marker.mark(refused).rfind("failed storage_unwritable", 0), 0u);
  EXPECT_EQ(fresh_notebooks_kept(), 0u);
  std::filesystem::remove(marker.test.folder.path() / "marking");
  EXPECT_EQ(marker.mark(refused), cold);
  EXPECT_EQ(fresh_notebooks_kept(), 1u);
  clear_fresh_notebooks();
}

// Workings judged one after another, in one run (each going back to the
// notebook as created) or in runs of their own that take the notebook the
// run before kept, mark as each alone in a new notebook.
TEST(FreshNotebooks, WorkingsBackToBackMarkAsEachAlone) {
  Marker marker;
  const core::Notation& notation = core::lookup_notation("en");
  std::vector<std::vector<WrittenLine>> groups;
  std::vector<std::string> alone;
  for (const Working& working : kWorkings) {
    if (std::string_view(working.notation) != "en") continue;
    groups.push_back(testing::written_lines_of(working.lines));
    clear_fresh_notebooks();
    clear_marker_memos();
    auto marked = marker.test.run_time.run(run_marker(marker.test.service, {groups.back()}, notation));
    ASSERT_TRUE(marked) << marked.error().message;
    alone.push_back(wire_write_marker_answer_value(marked->front()).dump());
  }
  for (const bool from_kept : {false, true}) {
    SCOPED_TRACE(from_kept ? "from a kept notebook" : "from a new notebook");
    clear_fresh_notebooks();
    if (from_kept) marker.mark(Working{{"x = 1"}, "en"});
    clear_marker_memos();
    auto together = marker.test.run_time.run(run_marker(marker.test.service, groups, notation));
    ASSERT_TRUE(together) << together.error().message;
    ASSERT_EQ(together->size(), groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k) {
      EXPECT_EQ(wire_write_marker_answer_value((*together)[k]).dump(), alone[k]) << k;
    }
    EXPECT_EQ(fresh_notebooks_taken(), from_kept ? 1u : 0u);
    EXPECT_EQ(fresh_notebooks_kept(), 1u);
  }
  clear_fresh_notebooks();

  // The short workings keep their notebooks, which the longer ones after
  // them take.
  std::vector<std::string> one_by_one;
  for (const std::vector<WrittenLine>& group : groups) {
    clear_marker_memos();
    auto marked = marker.test.run_time.run(run_marker(marker.test.service, {group}, notation));
    ASSERT_TRUE(marked) << marked.error().message;
    one_by_one.push_back(wire_write_marker_answer_value(marked->front()).dump());
  }
  EXPECT_EQ(one_by_one, alone);
  EXPECT_GE(fresh_notebooks_taken(), 1u);
  clear_marker_memos();
  clear_fresh_notebooks();
}

}  // namespace
}  // namespace kelvra::app::fresh_notebooks_test
