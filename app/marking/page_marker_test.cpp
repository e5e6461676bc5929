/*
 * Runs the page marker against a test service and checks how groups become exercises, which lines
 * the expected answer and the sentences reach, what a failure answers and that runs at the same
 * time all finish. Markings are flattened to JSON by exercises_of and verdicts_of, so a whole page
 * compares as one value. Most tests run a task to its end on the test's own run time; the last one
 * spawns three and waits for them with a time limit.
 */
#include "app/marking/page_marker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/commands/service_entry.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_line_list.h"

namespace kelvra::app::page_marker_test {
namespace {

using nlohmann::json;
using Groups = std::vector<std::vector<WrittenLine>>;
using testing::written_lines;

// The verdict words of a marking, with a line's code or slip where it has one.
json verdicts_of(const GroupMarking& marking) {
  json out = json::array();
  for (const LineVerdict& verdict : marking.lines) {
    std::string word = verdict.verdict;
    if (verdict.code) word += " " + *verdict.code;
    // `problem` has three states: absent adds nothing, true adds " problem" and false adds "
    // not-the-problem". An "ok" line whose problem is true reads "ok problem".
    if (verdict.problem) word += *verdict.problem ? " problem" : " not-the-problem";
    out.push_back(word);
  }
  return out;
}

// [groups, verdicts] per exercise.
json exercises_of(const std::vector<ExerciseMarking>& exercises) {
  json out = json::array();
  for (const ExerciseMarking& exercise : exercises) {
    // Checked in the helper so that every exercise compared through it has the stamp, the one made
    // from an empty group included.
    EXPECT_EQ(exercise.marking.marker, kMarkerStamp);
    out.push_back(json::array({exercise.groups, verdicts_of(exercise.marking)}));
  }
  return out;
}

TEST(PageMarker, SortsTheGroupsIntoExercises) {
  testing::TestService test;
  // A default json is null, which the comparison loop takes as a sign to leave that exercise's
  // verdicts out.
  const json any;  // verdicts not compared
  const struct {
    const char* name;
    Groups groups;
    std::optional<std::string> answer;
    json expected;  // [groups, verdicts] per exercise
  } cases[] = {
      // The answer makes the first line a claim to check rather than given.
      {"one group, judged with the answer",
       {written_lines({"2x = 6", "x = 3"})},
       "2x + 1 = 5",
       json::array({json::array({{0}, {"wrong not-the-problem", "ok"}})})},
      {"a group that continues, judged with the answer as a whole",
       {written_lines({"2x + 1 = 5", "2x = 4"}), written_lines({"x = 2"})},
       "2x + 1 = 5",
       json::array({json::array({{0, 1}, {"ok problem", "ok", "ok"}})})},
      {"a group that does not continue starts an exercise without the answer",
       {written_lines({"2x + 1 = 5", "2x = 4"}), written_lines({"x = 3", "x = 3"})},
       "2x + 1 = 5",
       json::array({json::array({{0}, {"ok problem", "ok"}}), json::array({{1}, {"given", "ok"}})})},
      // Re-judged as it grows, the second exercise still goes without it.
      {"a later exercise that a following group joins is judged without the answer",
       {written_lines({"2x + 1 = 5", "2x = 4"}), written_lines({"3x = 9"}), written_lines({"x = 3"})},
       "2x + 1 = 5",
       json::array({json::array({{0}, {"ok problem", "ok"}}), json::array({{1, 2}, {"given", "ok"}})})},
      // The check line's own verdict belongs to the check-line stage.
      {"a check line joins a working with a relation",
       {written_lines({"2x + 1 = 5", "x = 2"}), written_lines({"x = (2) : 2·2 + 1 = 5"})},
       std::nullopt,
       json::array({json::array({{0, 1}, any})})},
      {"a check line under a working without one starts an exercise",
       {written_lines({"2x + 3x", "5x"}), written_lines({"x = (2) : 2·2 + 1 = 5"})},
       std::nullopt,
       json::array({json::array({{0}, {"given", "given"}}), json::array({{1}, any})})},
      {"an empty group is an exercise of its own and is never joined",
       {written_lines({"2x = 4"}), {}, written_lines({"x = 2"})},
       std::nullopt,
       json::array({json::array({{0}, {"given"}}), json::array({{1}, json::array()}),
                    json::array({{2}, {"given"}})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty list is the facts, so the verdicts come from the lines and the answer alone.
    auto marked =
        test.run_time.run(mark_page_task(test.service, c.groups, {}, core::lookup_notation("pt"), c.answer));
    ASSERT_TRUE(marked) << marked.error().message;
    json found = exercises_of(*marked);
    // The loop below reads the expected list by the found one's index, so a difference in length
    // has to stop the case here.
    ASSERT_EQ(found.size(), c.expected.size()) << found.dump();
    for (std::size_t k = 0; k < found.size(); ++k) {
      // Blanks the found verdicts as well, so the groups are still compared while the verdicts
      // match null with null.
      if (c.expected[k][1].is_null()) found[k][1] = nullptr;
    }
    EXPECT_EQ(found, c.expected);
  }
}

// 2a + 1 worked out with a = 2 needs the value; the sentence that gives it
// comes with the second group and holds from that group's first line on.
TEST(PageMarker, SentencesHoldFromTheFirstLineOfTheirGroup) {
  testing::TestService test;
  // "2·2 + 1" stands in both groups on purpose: the same step is unjudged in the first, where the
  // value of a is not known, and "ok" in the second.
  std::vector<WrittenLine> first = written_lines({"2a + 1", "2·2 + 1", "2a + 1"});
  first[1].joined = true;
  // "1 + 2a" is "2a + 1" in another order, so it is "ok" against the last line above and the group
  // joins the exercise.
  std::vector<WrittenLine> second = written_lines({"1 + 2a", "2·2 + 1"});
  second[0].joined = true;
  second[1].joined = true;
  // The first group has no sentences. The second's takes position 3, the number of lines before
  // it, so it does not reach back to index 1.
  const std::vector<std::vector<std::string>> sentences{{}, {"a = 2"}};
  auto marked = test.run_time.run(run_page_marker(test.service, {first, second}, {}, sentences,
                                                  core::lookup_notation("pt"), std::nullopt));
  ASSERT_TRUE(marked) << marked.error().message;
  EXPECT_EQ(exercises_of(*marked),
            json::array({json::array({{0, 1}, {"given", "unjudged value_put_in", "given", "ok", "ok"}})}));
  // Index 4 is the last line of the second group. Its one value put in must name the statement as
  // its source, which shows that the sentence was used.
  const LineVerdict& put_in = marked->front().marking.lines[4];
  ASSERT_TRUE(put_in.put_in && put_in.put_in->size() == 1);
  EXPECT_EQ(put_in.put_in->front().from, (json{{"statement", true}}));
}

// A service closing its permits leaves the page unmarked, with the reason.
TEST(PageMarker, AFailureAnswersTheError) {
  testing::TestService test;
  // Closed before the page starts, so the run finds no permit to wait for and must answer the
  // error.
  test.service->computation_permits->close();
  auto marked = test.run_time.run(
      mark_page_task(test.service, {written_lines({"2x = 4"})}, {}, core::lookup_notation("pt"), std::nullopt));
  ASSERT_FALSE(marked);
  EXPECT_EQ(marked.error().code, "computation_unavailable");
}

// Each page holds one of the two permits to its end; the third run waits
// for one of them and nothing waits for ever.
TEST(PageMarker, TwoPagesAndMarkLinesRunAtOnce) {
  testing::TestService test;
  // The tasks keep a reference to the notation, so it is held outside them for as long as they
  // run.
  const core::Notation& notation = core::lookup_notation("pt");
  const Groups page{written_lines({"2x + 1 = 5", "2x = 4"}), written_lines({"x = 2"})};
  // Spawning with a future starts the page without waiting, which lets the three runs overlap;
  // running them one by one would not show a wait between them.
  auto first = boost::asio::co_spawn(test.run_time.tasks(), mark_page_task(test.service, page, {}, notation, std::nullopt),
                                     boost::asio::use_future);
  auto second = boost::asio::co_spawn(test.run_time.tasks(),
                                      mark_page_task(test.service, page, {}, notation, std::string("2x + 1 = 5")),
                                      boost::asio::use_future);
  // The third run is an ordinary command, so the page marker is also shown to share the permits
  // with other work.
  const json lines{{"lines", json::array({{{"text", "2x + 1 = 5"}}, {{"text", "2x = 4"}}})}};
  auto third = boost::asio::co_spawn(test.run_time.tasks(), run_service_command(test.service, "mark_lines", lines),
                                     boost::asio::use_future);
  // A limit on the wait turns a run that never ends into a failed assertion instead of a blocked
  // test.
  constexpr auto kPatience = std::chrono::seconds(120);
  ASSERT_EQ(first.wait_for(kPatience), std::future_status::ready);
  ASSERT_EQ(second.wait_for(kPatience), std::future_status::ready);
  ASSERT_EQ(third.wait_for(kPatience), std::future_status::ready);
  // The futures are ready by now, so these calls do not block.
  auto first_page = first.get();
  auto second_page = second.get();
  auto marked_lines = third.get();
  ASSERT_TRUE(first_page) << first_page.error().code << ": " << first_page.error().message;
  ASSERT_TRUE(second_page) << second_page.error().code << ": " << second_page.error().message;
  ASSERT_TRUE(marked_lines) << marked_lines.error().code << ": " << marked_lines.error().message;
  // The two pages have the same lines and differ only in the answer: without it the first line is
  // "given", with it the line is checked and found "ok problem".
  EXPECT_EQ(exercises_of(*first_page), json::array({json::array({{0, 1}, {"given", "ok", "ok"}})}));
  EXPECT_EQ(exercises_of(*second_page), json::array({json::array({{0, 1}, {"ok problem", "ok", "ok"}})}));
  EXPECT_EQ((*marked_lines)["lines"].size(), 2u);
}

}  // namespace
}  // namespace kelvra::app::page_marker_test
