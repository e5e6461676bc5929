/*
 * Runs the graph judge on small workings held in memory, and once through the "mark_lines" service
 * call. The fixture sets up two points already marked and a third line to judge, with no threads,
 * so that the judge can only use the points or an answer passed in. The tests then read the third
 * mark: its verdict, the line it was held against, its thread and whether a mistake was carried
 * on.
 */
#include "app/marking/graph_judge.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/testing/service_fixture.h"
#include "app/testing/working_document.h"
#include "app/testing/written_line_list.h"

namespace kelvra::app::graph_judge_test {
namespace {

using nlohmann::json;

// Two point lines A and B, judged before, then the line under test.
struct ThroughCase {
  testing::WorkingDocument working;
  std::vector<WrittenLine> lines;
  std::vector<LineVerdict> marks;
  std::vector<std::size_t> point_lines{0, 1};
  // Left empty, so no function line can be found and the judge falls through to the given answer
  // or the points.
  std::vector<WorkingThread> threads;
  std::vector<std::size_t> recent;

  explicit ThroughCase(const char* line) : lines(testing::written_lines({"A = (0; 2)", "B = (1; 3)", line})) {
    marks.resize(3);
    marks[0].verdict = "given";
    marks[0].thread = 0;
    marks[1].verdict = "given";
    marks[1].thread = 1;
  }

  Result<bool> judge(const json& given = nullptr) {
    // Kept in a named local because the request stores only a pointer to it, which must stay valid
    // until the run ends.
    const ItemRef function = testing::item_ref_of(given);
    const GraphLineRequest request{.context = working.context,
                                   .lines = lines,
                                   .marks = marks,
                                   .conclusion = lines[2].text,
                                   .point_lines = point_lines,
                                   .threads = threads,
                                   .recent_threads = recent,
                                   .line_index = 2,
                                   .given_function = given.is_null() ? nullptr : &function};
    return working.run(judge_graph_line(request));
  }
};

TEST(GraphJudge, JudgesTheLineThroughTheTwoLatestPoints) {
  ThroughCase right("y = x + 2");
  ASSERT_EQ(right.judge(), true);
  EXPECT_EQ(right.marks[2].verdict, "ok");
  EXPECT_EQ(right.marks[2].against, 1u);
  EXPECT_EQ(right.marks[2].thread, 1u);
  EXPECT_FALSE(right.marks[2].carried);
  EXPECT_FALSE(right.marks[2].problem);

  // The first point already refutes the line: the second is not asked.
  ThroughCase missed("y = x + 3");
  ASSERT_EQ(missed.judge(), true);
  EXPECT_EQ(missed.marks[2].verdict, "wrong");
  EXPECT_EQ(missed.marks[2].against, 0u);
  EXPECT_EQ(missed.marks[2].thread, 0u);
  EXPECT_TRUE(missed.marks[2].witness);
  // The slip is present but null, as the judge looks for slips only when comparing graphs.
  EXPECT_TRUE(missed.marks[2].slip->is_null());
  EXPECT_EQ(missed.working.context.questions, 1u);

  ThroughCase second("y = 2x + 2");
  ASSERT_EQ(second.judge(), true);
  EXPECT_EQ(second.marks[2].verdict, "wrong");
  EXPECT_EQ(second.marks[2].against, 1u);

  // Right through a point that was itself wrong: carried on from it.
  ThroughCase carried("y = x + 2");
  carried.marks[0].verdict = "wrong";
  ASSERT_EQ(carried.judge(), true);
  EXPECT_EQ(carried.marks[2].verdict, "ok");
  EXPECT_TRUE(carried.marks[2].carried);
  // The thread follows the wrong point A, not B, which gives the thread when nothing is carried.
  EXPECT_EQ(carried.marks[2].thread, 0u);

  ThroughCase one_point("y = x + 2");
  one_point.point_lines = {1};
  ASSERT_EQ(one_point.judge(), false);
  // An undecided line must leave its mark exactly as it was, so that another stage can still judge
  // it.
  EXPECT_EQ(one_point.marks[2], LineVerdict{});
}

TEST(GraphJudge, JudgesTheLineAsTheGraphOfTheAnswer) {
  // No function line in the working: the answer's function is the premise,
  // and the line says whether it states the exercise's function.
  ThroughCase same("y = (x - 1)(x - 2)");
  const json given = same.working.accept("y = x^2 - 3x + 2");
  ASSERT_EQ(same.judge(given), true);
  EXPECT_EQ(same.marks[2].verdict, "ok");
  EXPECT_EQ(same.marks[2].problem, true);
  EXPECT_FALSE(same.marks[2].against);
  // No earlier line serves as premise, so the line opens a thread at its own index, 2.
  EXPECT_EQ(same.marks[2].thread, 2u);

  ThroughCase other("y = x^2 + 1");
  const json function = other.working.accept("y = x^2 - 3x + 2");
  ASSERT_EQ(other.judge(function), true);
  EXPECT_EQ(other.marks[2].verdict, "wrong");
  // False, not empty: the line was compared with the exercise's function and differs, for example
  // 1 against 2 at x = 0.
  EXPECT_EQ(other.marks[2].problem, false);
  EXPECT_TRUE(other.marks[2].witness);
}

// The step of a decided line would pass the document's item limit:
// the line is too long, and the judging goes on.
TEST(GraphJudge, AStepPastTheDocumentLimitIsTooLong) {
  ThroughCase full("y = (x - 1)(x - 2)");
  const json given = full.working.accept("y = x^2 - 3x + 2");
  // Filled only after the answer is accepted: the premise has to be in the document already, so
  // that recording the step is what meets the limit.
  full.working.fill_document_to(kMarkerItemLimit);
  auto judged = full.judge(given);
  // The full document shows up in the mark and not as an error of the call.
  ASSERT_TRUE(judged) << judged.error().message;
  EXPECT_TRUE(*judged);
  EXPECT_EQ(full.marks[2].verdict, "unjudged");
  EXPECT_EQ(full.marks[2].code, "too_long");
}

TEST(GraphJudge, JudgesADrawnLineAsTheGraphOfTheFunctionLine) {
  testing::TestService test;
  const json function{{"text", "y = x² − 3x + 2"}};
  const auto drawn = [](const char* text) { return json{{"text", text}, {"drawn", true}}; };
  for (const auto& [text, verdict] : {std::pair{"y = (x − 1)(x − 2)", "ok"}, std::pair{"y = (x − 1)(x + 2)", "wrong"}}) {
    auto marked = test.run("mark_lines", {{"lines", {function, drawn(text)}}, {"notation", "pt"}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& line = (*marked)["lines"][1];
    EXPECT_EQ(line["verdict"], verdict) << text;
    EXPECT_EQ(line["against"], 0) << text;
    EXPECT_EQ(line["thread"], 0) << text;
    // The premise is a line of the working, not the answer, so nothing is said about the
    // exercise's function.
    EXPECT_FALSE(line.contains("problem")) << text;
    EXPECT_EQ(line["witness"].is_object(), std::string(verdict) == "wrong") << text;
  }
}

}  // namespace
}  // namespace kelvra::app::graph_judge_test
