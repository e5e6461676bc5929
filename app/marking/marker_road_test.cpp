#include "app/marking/marker_road.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/marking_json.h"
#include "app/marking/fresh_notebooks.h"
#include "app/marking/judge_working.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marking_memo.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_line_list.h"

namespace kelvra::app::marker_road_test {
namespace {

using nlohmann::json;

// With KELVRA_MARKER_ROADS=both in the environment (the test entry
// marker_both_roads), every marker test judges each of its workings on the
// full road and then on the fast one, and a working whose two markings
// differ fails the test that sent it.
[[maybe_unused]] const bool kRoadsFromEnvironment = [] {
  const char* roads = std::getenv("KELVRA_MARKER_ROADS");
  if (roads != nullptr && std::string_view(roads) == "both") set_marker_road(MarkerRoad::both);
  return true;
}();

// Sets the road for one scope and puts back the one it found.
class RoadFor {
 public:
  explicit RoadFor(MarkerRoad road) : before_(marker_road()) { set_marker_road(road); }
  ~RoadFor() { set_marker_road(before_); }
  RoadFor(const RoadFor&) = delete;
  RoadFor& operator=(const RoadFor&) = delete;

 private:
  MarkerRoad before_;
};

using Texts = std::vector<std::string_view>;

struct Working {
  Texts lines;
  const char* notation;
};

// A working's marking as mark_lines answers it on one road, judged cold.
std::string mark_on(MarkerRoad road, testing::TestService& test, const Working& working) {
  RoadFor on(road);
  return testing::mark_lines_text(test, working.lines, working.notation);
}

// Right and wrong steps, slips, answers in their forms, systems, lost roots,
// checks of a value, points and lines past a wrong one.
const Working kWorkings[] = {
    {{"2x + 1 = 5", "2x = 4", "x = 2"}, "en"},
    {{"2x + 1 = 5", "2x = 5 + 1", "x = 3"}, "en"},
    {{"3(x − 2) = 9", "3x − 2 = 9", "3x = 11", "x = 11/3"}, "en"},
    {{"2(x + 3) = 10", "2x + 6 = 10", "2x = 16", "x = 8", "x = 2"}, "en"},
    {{"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2 or x = 3"}, "en"},
    {{"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2"}, "en"},
    {{"(x + 1)(x − 4) = 0", "x − 4 = 0", "x = 4"}, "en"},
    {{"x² = 9", "x = 3"}, "en"},
    {{"x² = 9", "S = {3}"}, "pt"},
    {{"x² − 9 < 0", "x ∈ ]−3, 3["}, "pt"},
    {{"x² + 1 = 0", "sem solução"}, "pt"},
    {{"x² − 4 = 0", "no solution"}, "en"},
    {{"x + y = 4", "+x − y = 2", "2x = 6", "x = 3 and y = 1"}, "en"},
    {{"x + y = 4", "+x − y = 2", "2x = 6", "x = 3, y = 2"}, "en"},
    {{"√(x + 2) = x", "x + 2 = x²", "x² − x − 2 = 0", "(x − 2)(x + 1) = 0", "x = 2 or x = −1"}, "en"},
    {{"2x + 1 = 7", "x = 3", "2 · 3 + 1 = 7"}, "en"},
    {{"x/2 + 1 = 4", "x/2 = 3", "x = 6"}, "en"},
    {{"5 − 2x > 1", "−2x > −4", "x > 2"}, "en"},
    {{"y = 2x + 1", "(0, 1)", "(1, 3)"}, "en"},
};

TEST(MarkerRoads, WorkingsMarkTheSameOnBothRoads) {
  testing::TestService test;
  for (const Working& working : kWorkings) {
    SCOPED_TRACE(std::string(working.lines.front()) + " … " + std::string(working.lines.back()));
    const std::string full = mark_on(MarkerRoad::full, test, working);
    EXPECT_EQ(full.rfind("failed", 0), std::string::npos) << full;
    EXPECT_EQ(mark_on(MarkerRoad::fast, test, working), full);
  }
}

// An exercise's answer and facts are items of the scratch notebook before
// the first line is judged.
TEST(MarkerRoads, AWorkingAgainstItsAnswerAndFactsMarksTheSameOnBothRoads) {
  testing::TestService test;
  const auto judged = [&test](MarkerRoad road, const Texts& lines, std::string answer, std::vector<std::string> facts) {
    RoadFor on(road);
    auto done = test.run_time.run(judge_working(test.service, core::lookup_notation("en"),
                                                testing::written_lines_of(lines), std::move(answer), std::move(facts)));
    return done ? wire_write_marker_answer_value(done->marking).dump() : "failed " + done.error().code;
  };
  const struct {
    Texts lines;
    const char* answer;
    std::vector<std::string> facts;
  } cases[] = {
      {{"2x + 1 = 5", "2x = 4", "x = 2"}, "x = 2", {}},
      {{"2x + 1 = 5", "2x = 6", "x = 3"}, "x = 2", {}},
      {{"x² = 4", "x = 2"}, "x = 2", {"x > 0"}},
      {{"x + y = 4", "x = 3"}, "x + y = 4 ∧ x − y = 2", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string full = judged(MarkerRoad::full, c.lines, c.answer, c.facts);
    EXPECT_EQ(full.rfind("failed", 0), std::string::npos) << full;
    EXPECT_EQ(judged(MarkerRoad::fast, c.lines, c.answer, c.facts), full);
  }
}

// Groups judged one after another in one scratch store mark as each judged
// alone, on either road.
TEST(MarkerRoads, WorkingsBackToBackMarkAsEachAlone) {
  testing::TestService test;
  const std::vector<std::vector<WrittenLine>> groups{
      testing::written_lines_of(Texts{"2x + 1 = 5", "2x = 5 + 1", "x = 3"}),
      testing::written_lines_of(Texts{"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2"}),
      testing::written_lines_of(Texts{"x + y = 4", "+x − y = 2", "2x = 6", "x = 3 and y = 1"}),
  };
  const core::Notation& notation = core::lookup_notation("en");
  for (const MarkerRoad road : {MarkerRoad::fast, MarkerRoad::full}) {
    RoadFor on(road);
    std::vector<std::string> alone;
    for (const std::vector<WrittenLine>& group : groups) {
      clear_marker_memos();
      auto marked = test.run_time.run(run_marker(test.service, {group}, notation));
      ASSERT_TRUE(marked) << marked.error().message;
      alone.push_back(wire_write_marker_answer_value(marked->front()).dump());
    }
    clear_marker_memos();
    auto together = test.run_time.run(run_marker(test.service, groups, notation));
    ASSERT_TRUE(together) << together.error().message;
    ASSERT_EQ(together->size(), groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k) {
      EXPECT_EQ(wire_write_marker_answer_value((*together)[k]).dump(), alone[k]) << k;
    }
    clear_marker_memos();
  }
}

// The full road creates its notebook every time: it keeps no new notebook
// and takes none kept by the fast road.
TEST(MarkerRoads, TheFullRoadKeepsNoNewNotebook) {
  testing::TestService test;
  const Working short_working{{"x² = 9", "x = 3"}, "en"};
  for (const bool one_kept : {false, true}) {
    SCOPED_TRACE(one_kept ? "one kept by the fast road" : "none kept");
    clear_fresh_notebooks();
    if (one_kept) mark_on(MarkerRoad::fast, test, short_working);
    ASSERT_EQ(fresh_notebooks_kept(), one_kept ? 1u : 0u);
    EXPECT_EQ(mark_on(MarkerRoad::full, test, short_working).rfind("failed", 0), std::string::npos);
    RoadFor on(MarkerRoad::full);
    const std::vector<std::vector<WrittenLine>> groups{testing::written_lines_of(short_working.lines),
                                                       testing::written_lines_of(Texts{"2x + 1 = 5", "2x = 4"})};
    auto together = test.run_time.run(run_marker(test.service, groups, core::lookup_notation("en")));
    ASSERT_TRUE(together) << together.error().message;
    EXPECT_EQ(fresh_notebooks_taken(), 0u);
    EXPECT_EQ(fresh_notebooks_kept(), one_kept ? 1u : 0u);
    clear_marker_memos();
  }
  clear_fresh_notebooks();
}

}  // namespace
}  // namespace kelvra::app::marker_road_test
