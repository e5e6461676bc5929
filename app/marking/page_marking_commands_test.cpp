#include "app/marking/page_marking_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/page_marking_arms.h"
#include "app/commands/service_entry.h"
#include "app/marking/page_lines.h"
#include "app/reading/page_reading.h"
#include "app/testing/page_store_records.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::page_marking_commands_test {
namespace {

using nlohmann::json;

constexpr const char* kLineTexts[] = {"2x + 1 = 5", "2x = 5 + 1", "x = 3"};

// The verdict words of an exercise's lines, with "+carried" on a carried one.
std::vector<std::string> verdicts(const json& exercise) {
  std::vector<std::string> words;
  for (const json& line : exercise["lines"]) {
    words.push_back(line["mark"]["verdict"].get<std::string>() + (line["mark"]["carried"] == true ? "+carried" : ""));
  }
  return words;
}

json answered(const CommandAnswer& answer) {
  EXPECT_TRUE(answer) << (answer ? "" : answer.error().code + ": " + answer.error().message);
  return answer ? *answer : json();
}

ReadLine boxed_line(std::string text, double y, std::string kind = std::string(kReadLineMath)) {
  return ReadLine{std::move(text), false, {}, std::nullopt, ReadBox{0.1, y, 0.5, 0.04}, std::move(kind), {}};
}

TEST(PageMarkingCommands, ReadLinesGroupAtGapsAndTheMarkLimit) {
  WrittenReading reading;
  // Heights of 0.04: a gap above 0.06 starts a group.
  reading.exercises.push_back(ReadExercise{
      "",
      {boxed_line("solve it", 0.0, std::string(kReadLineSentence)), boxed_line("2x = 4", 0.05),
       boxed_line("x = 2", 0.1), boxed_line("then", 0.15, std::string(kReadLineSentence)),
       boxed_line("x + 1 = 3", 0.3)},
      {}});
  reading.exercises.push_back(ReadExercise{"b)", {boxed_line("3x = 9", 0.35, std::string(kReadLinePrinted))}, {}});
  reading.exercises.push_back(ReadExercise{"c)", {boxed_line("y = 1", 0.4), boxed_line("y + 1 = 2", 0.45)}, {}});
  EXPECT_FALSE(is_statement_exercise(reading.exercises[0]));
  EXPECT_TRUE(is_statement_exercise(reading.exercises[1]));

  const std::vector<ReadingGroup> groups = reading_groups(reading);
  ASSERT_EQ(groups.size(), 3u);  // the statement gives none
  EXPECT_EQ(groups[0].exercise, 0u);
  EXPECT_EQ(groups[0].lines.size(), 2u);
  EXPECT_EQ(groups[0].sentences, (std::vector<std::string>{"solve it", "then"}));
  EXPECT_EQ(groups[1].lines.front().text, "x + 1 = 3");
  EXPECT_EQ(groups[2].exercise, 2u);
  EXPECT_EQ(groups[2].sent, 2u);

  // Past the page's mark limit lines are kept but not sent.
  WrittenReading long_page;
  long_page.exercises.emplace_back();
  for (std::size_t k = 0; k < kMarkedLineLimit + 20; ++k) {
    long_page.exercises.back().lines.push_back(ReadLine{"x = 1", false, {}, std::nullopt, std::nullopt, "math", {}});
  }
  const auto long_groups = reading_groups(long_page);
  ASSERT_EQ(long_groups.size(), 1u);
  EXPECT_EQ(long_groups[0].lines.size(), kMarkedLineLimit + 20);
  EXPECT_EQ(long_groups[0].sent, kMarkedLineLimit);
}

TEST(PageMarkingCommands, WritePageJudgesEveryLineAndReplaysItsCommand) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  const json args = test.edit(notebook, {{"lines", {" 2x + 1 = 5", kLineTexts[1], kLineTexts[2]}},
                                         {"practice", {{"slip", "moved-keeps-sign"}, {"exercise", "e1"}}}});
  const json marking = answered(test.run("write_page", args));
  ASSERT_EQ(marking["exercises"].size(), 1u);
  const json& exercise = marking["exercises"][0];
  EXPECT_EQ(verdicts(exercise), (std::vector<std::string>{"given", "wrong", "ok+carried"}));
  EXPECT_EQ(exercise["lines"][1]["mark"]["slip"]["kind"], "moved-keeps-sign");
  EXPECT_EQ(exercise["lines"][0]["text"], "2x + 1 = 5");
  EXPECT_EQ(exercise["lines"][0]["source"], "typed");
  EXPECT_EQ(exercise["lines"][2]["row"], 2);
  EXPECT_EQ(exercise["lines"][2]["joined"], true);
  EXPECT_EQ(exercise["verdict"]["code"], "fault_carried");
  EXPECT_EQ(marking["verdict"]["code"], "fault_carried");
  EXPECT_EQ(marking["verdict"]["line"], 1);
  EXPECT_EQ(marking["rules"], 6);
  EXPECT_EQ(marking["marker"], 22);
  EXPECT_EQ(marking["practice"]["exercise"], "e1");
  EXPECT_EQ(marking["rows"][0], (json{{"text", "2x + 1 = 5"}}));
  EXPECT_TRUE(marking["pageVersionId"].is_null());
  EXPECT_EQ(marking["number"], 1);

  // The same command again answers the marking saved the first time.
  const json again = answered(test.run("write_page", args));
  EXPECT_EQ(again["id"], marking["id"]);
  const json read = answered(test.run("read_page_marking", {{"notebookId", notebook}}));
  EXPECT_EQ(read["id"], marking["id"]);
}

// A page written for a practice exercise is judged from the exercise's
// statement: the slip practised on the first line makes the page wrong, and
// a correction of the page keeps judging it so.
TEST(PageMarkingCommands, APracticePageIsJudgedFromTheExercisesStatement) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  const json practice = {{"slip", "term-not-multiplied"}, {"exercise", "e2"}, {"given", "2(3x - 1) = 4x + 10"}};
  const json marking = answered(test.run(
      "write_page", test.edit(notebook, {{"lines", {"6x − 1 = 4x + 10", "2x = 11", "x = 11/2"}}, {"practice", practice}})));
  const json& exercise = marking["exercises"][0];
  EXPECT_EQ(verdicts(exercise), (std::vector<std::string>{"wrong", "ok+carried", "ok+carried"}));
  EXPECT_EQ(exercise["lines"][0]["mark"]["slip"]["kind"], "term-not-multiplied");
  EXPECT_EQ(exercise["lines"][0]["text"], "6x − 1 = 4x + 10");
  EXPECT_EQ(marking["rows"].size(), 3u);
  EXPECT_EQ(marking["verdict"]["code"], "fault_carried");
  EXPECT_EQ(marking["verdict"]["line"], 0);
  EXPECT_EQ(marking["practice"]["given"], "2(3x - 1) = 4x + 10");

  // Right from the statement: every line is a step checked.
  const std::string right = test.create_notebook();
  const json clean = answered(test.run(
      "write_page", test.edit(right, {{"lines", {"6x − 2 = 4x + 10", "2x = 12", "x = 6"}}, {"practice", practice}})));
  EXPECT_EQ(verdicts(clean["exercises"][0]), (std::vector<std::string>{"ok", "ok", "ok"}));
  EXPECT_EQ(clean["verdict"]["code"], "clean");
  EXPECT_EQ(clean["verdict"]["checked"], 3);

  const json amended = answered(test.run(
      "amend_page_marking", test.edit(notebook, {{"markingId", marking["id"]},
                                                 {"exercise", 0},
                                                 {"change", {{"kind", "replace"}, {"at", 2}, {"text", "x = 6"}}}})));
  EXPECT_EQ(amended["exercises"][0]["lines"][0]["mark"]["verdict"], "wrong");
}

// The statement of an exercise is not one of the student's lines: a full
// page written for it is judged to its last line, when written and when
// amended.
TEST(PageMarkingCommands, AFullPageWrittenForAnExerciseIsJudgedToItsLastLine) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  // Each line another equation of the one root, each a step from the one before.
  json lines = json::array({"x + 1 = 2"});
  for (std::size_t k = 1; lines.size() < kPageLineLimit; ++k) {
    lines.push_back(std::to_string(k) + "x = " + std::to_string(k));
  }
  const json practice = {{"exercise", "e3"}, {"given", "2x + 2 = 4"}};
  const auto last_mark = [](const json& marking) {
    const json& written = marking["exercises"][0]["lines"];
    EXPECT_EQ(written.size(), kPageLineLimit);
    return written.back()["mark"];
  };
  const json marking =
      answered(test.run("write_page", test.edit(notebook, {{"lines", lines}, {"practice", practice}})));
  EXPECT_EQ(last_mark(marking)["verdict"], "ok") << last_mark(marking).dump();

  const json amended = answered(test.run(
      "amend_page_marking", test.edit(notebook, {{"markingId", marking["id"]},
                                                 {"exercise", 0},
                                                 {"change", {{"kind", "replace"}, {"at", 1}, {"text", "x = 1"}}}})));
  EXPECT_EQ(amended["exercises"][0]["lines"][1]["text"], "x = 1");
  EXPECT_EQ(last_mark(amended)["verdict"], "ok") << last_mark(amended).dump();
}

// A page whose working took one case of a product and stopped says which
// root it lost; with both cases it has no mistakes.
TEST(PageMarkingCommands, AWrittenPageNamesTheRootItsWorkingLost) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  const json lost = answered(
      test.run("write_page", test.edit(notebook, {{"lines", {"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2"}}})));
  ASSERT_EQ(lost["exercises"].size(), 1u);
  EXPECT_EQ(verdicts(lost["exercises"][0]), (std::vector<std::string>{"given", "ok", "ok"}));
  const json& verdict = lost["verdict"];
  EXPECT_EQ(verdict["code"], "root_lost");
  EXPECT_EQ(verdict["line"], 1);
  EXPECT_EQ(verdict["lost"]["values"]["lost"], "3");
  EXPECT_EQ(verdict["lost"]["right"], "x=2 ∨ x=3");
  EXPECT_EQ(lost["exercises"][0]["verdict"], verdict);
  const json listed = answered(test.run("list_page_markings", {{"notebookId", notebook}}));
  EXPECT_NE(listed.dump().find("root_lost"), std::string::npos);

  const std::string other = test.create_notebook();
  const json both = answered(test.run(
      "write_page", test.edit(other, {{"lines", {"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2", "x = 3"}}})));
  EXPECT_EQ(both["verdict"]["code"], "clean");
  EXPECT_FALSE(both["verdict"].contains("lost"));
}

// A written page of a logarithm or a square root is judged against its
// first line where the values can be put in it; where they cannot, the
// answer holds only against the line before. Either way a page with a line
// left unweighed does not say it has no mistakes.
TEST(PageMarkingCommands, AWrittenPageHoldsItsAnswerAgainstTheFirstLine) {
  testing::TestService test;
  const struct {
    std::vector<const char*> lines;
    std::vector<std::string> verdicts;
    std::uint64_t against;  // of the last line
    const char* page;
  } cases[] = {
      {{"ln(x) + ln(x − 2) = ln(8)", "x(x − 2) = 8", "(x − 4)(x + 2) = 0", "x = 4 ou x = −2"},
       {"given", "unjudged", "ok", "wrong"},
       0,
       "fault_last"},
      {{"√(x + 30) = x", "x + 30 = x²", "x = 6 ou x = −5", "x = 6"}, {"given", "unjudged", "ok", "ok"}, 0, "result_holds"},
      // e^100 has no value the check can weigh: the answer is judged against
      // the line before it only, which was not checked against the problem.
      {{"e^(x^2) = e^100", "x^2 = 100", "x = 10 ou x = −10"}, {"given", "unjudged", "ok"}, 1, "answer_unchecked"},
      {{"y^(2/3) ≥ 9", "y^2 ≥ 729", "y ≤ −27 ou y ≥ 27"}, {"given", "unjudged", "ok"}, 1, "answer_unchecked"},
      // Put into the problem, and no other solution looked for.
      {{"w^3 + 2^w = 12", "w = 2"}, {"given", "ok"}, 0, "answer_unsought"},
      // An equation of logarithms or powers is judged by the equation it
      // reduces to, past the reduced line: a root lost there is wrong.
      {{"ln(t^2) = ln(49)", "t^2 = 49", "t = 7"}, {"given", "unjudged", "wrong"}, 0, "fault_last"},
      {{"log(w^2) = 4", "w^2 = 10000", "w = 100"}, {"given", "unjudged", "wrong"}, 0, "fault_last"},
      {{"e^(k^2 − 4) = e^(3k)", "k^2 − 4 = 3k", "k = 4 ou k = −1"}, {"given", "unjudged", "ok"}, 0, "result_holds"},
      {{"ln(u^2) = ln(64)", "u^2 = 64", "(u − 8)(u + 8) = 0", "u = 8"}, {"given", "unjudged", "ok", "ok"}, 2, "root_lost"},
      // Below a first line the marker cannot read, no answer is right.
      {{"log_{1/3}(y + 2) > −2", "y + 2 < 9", "y < 7"}, {"unjudged", "unjudged", "ok"}, 1, "answer_unchecked"},
      // The answer that puts back the domain the line below dropped is not
      // wrong, and not shown right.
      {{"log_{1/4}(x − 1) > −1", "x − 1 < 4", "1 < x < 5"}, {"unjudged", "unjudged", "ok"}, 1, "answer_unchecked"},
      {{"log_{1/2}(w^2 − 9) ≥ −4", "w^2 − 9 ≤ 16", "−5 ≤ w < −3 ou 3 < w ≤ 5"},
       {"unjudged", "unjudged", "ok"},
       1,
       "answer_unchecked"},
      {{"log_{1/4}(x − 1) > −1", "x − 1 < 4", "0 < x < 6"}, {"unjudged", "unjudged", "wrong"}, 1, "fault_last"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front());
    const std::string notebook = test.create_notebook();
    const json marking = answered(test.run("write_page", test.edit(notebook, {{"lines", c.lines}})));
    ASSERT_EQ(marking["exercises"].size(), 1u);
    EXPECT_EQ(verdicts(marking["exercises"][0]), c.verdicts);
    EXPECT_EQ(marking["exercises"][0]["lines"].back()["mark"]["against"], c.against);
    EXPECT_EQ(marking["verdict"]["code"], c.page) << marking["verdict"].dump();
  }
}

// Conditions after the first relation of a written page bound its letter,
// after an inequality and each of several: the page is clean only when the
// answer is the one they leave.
TEST(PageMarkingCommands, AWrittenPageHoldsItsAnswerToTheConditionsAfterItsFirstLine) {
  testing::TestService test;
  const struct {
    std::vector<const char*> lines;
    const char* last;  // the last line's verdict
    const char* page;
  } cases[] = {
      {{"t² > 25, t > 0", "t > 5"}, "ok", "clean"},
      {{"t² > 25, t > 0", "t < −5 ou t > 0"}, "wrong", "fault_last"},
      {{"t² − 25 > 0, t < 0", "t < −5"}, "ok", "clean"},
      {{"w² = 49, w > 0, w < 5", "sem solução"}, "ok", "clean"},
      {{"w² = 49, w > 0, w < 5", "w = 7"}, "wrong", "fault_last"},
      {{"w² = 49; w > 0 e w < 10", "w = 7"}, "ok", "clean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lines.front()) + " | " + c.lines.back());
    const std::string notebook = test.create_notebook();
    const json marking = answered(test.run("write_page", test.edit(notebook, {{"lines", c.lines}})));
    ASSERT_EQ(marking["exercises"].size(), 1u);
    EXPECT_EQ(marking["exercises"][0]["lines"].back()["mark"]["verdict"], c.last) << marking.dump();
    EXPECT_EQ(marking["verdict"]["code"], c.page) << marking["verdict"].dump();
  }
}

TEST(PageMarkingCommands, WritePageRefusesWhatAPageCannotHold) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  json lines = json::array();
  for (std::size_t k = 0; k <= kPageLineLimit; ++k) lines.push_back("x = 1");
  json bad_drawing;
  bad_drawing["drawing"]["referencial"] = {{"x", {0, 10}}, {"y", {0, 10}}, {"step", 3}};
  bad_drawing["drawing"]["ink"] = {{"strokes", json::array()}, {"width", 10}, {"height", 10}};
  const struct {
    json payload;
    const char* message;
  } cases[] = {
      {{{"lines", lines}}, "A page holds at most 100 lines."},
      {{{"lines", {"x = 1", "  "}}}, "Supply the lines of the page."},
      // Each length bound refuses with its own sentence, one past it.
      {{{"lines", {std::string(kWrittenLineCharacterLimit + 1, '1')}}}, "A line holds at most 240 characters."},
      {{{"lines", json::array({{{"read", std::string(kRowReadingCharacterLimit + 1, '1')},
                                  {"ink", {{"strokes", {"1 1 2 2"}}, {"width", 5}, {"height", 5}}}}})}},
       "A line read from the pen holds at most 1,024 characters."},
      {{{"lines", json::array({bad_drawing})}}, "A drawing names its referencial and the ink drawn on it."},
  };
  for (const auto& [payload, message] : cases) {
    testing::expect_command_error(test.run("write_page", test.edit(notebook, payload)), "invalid_request", message);
  }
  lines.erase(lines.begin());
  lines.back() = std::string(kWrittenLineCharacterLimit, '1');
  EXPECT_TRUE(test.run("write_page", test.edit(notebook, {{"lines", lines}})));
}

// A line the marker cannot judge never costs the page: a sum past the
// reader's node bound is unjudged with its reason and the page is kept with
// every line, while a sum inside the bound is judged however long it is.
TEST(PageMarkingCommands, APageWithALineTooLongToJudgeIsKept) {
  const struct {
    int ones;
    const char* verdict;
    const char* code;
  } cases[] = {
      {63, "wrong", nullptr},
      {65, "unjudged", "syntax_limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ones);
    testing::TestService test;
    const std::string notebook = test.create_notebook();
    std::string sum = "= 1";
    for (int k = 1; k < c.ones; ++k) sum += "+1";
    const json marking = answered(test.run("write_page", test.edit(notebook, {{"lines", {"1", sum, "x = 2"}}})));
    const json& lines = marking["exercises"][0]["lines"];
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["text"], sum);
    EXPECT_EQ(lines[1]["mark"]["verdict"], c.verdict) << lines[1]["mark"].dump();
    EXPECT_EQ(lines[1]["mark"]["code"], c.code == nullptr ? json(nullptr) : json(c.code));
    const json read = answered(test.run("read_page_marking", {{"notebookId", notebook}}));
    EXPECT_EQ(read["id"], marking["id"]);
  }
}

// A page whose marking fails is kept with every line the student wrote,
// each unjudged for the failure's reason.
TEST(PageMarkingCommands, APageWhoseMarkingFailsIsKeptUnjudged) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  test.service->computation_permits->close();
  const json marking = answered(test.run("write_page", test.edit(notebook, {{"lines", {"2x = 4", "x = 2"}}})));
  const json& lines = marking["exercises"][0]["lines"];
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k]["text"], k == 0 ? "2x = 4" : "x = 2");
    EXPECT_EQ(lines[k]["mark"]["verdict"], "unjudged") << lines[k].dump();
    EXPECT_EQ(lines[k]["mark"]["code"], "computation_unavailable");
  }
  const json read = answered(test.run("read_page_marking", {{"notebookId", notebook}}));
  EXPECT_EQ(read["id"], marking["id"]);
}

TEST(PageMarkingCommands, AWrittenPageWithADrawing) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  // A 60 by 60 canvas over -3..3: ten units a step, y upward on the grid.
  // The first stroke is a dot at (1, 1), the second the line y = x.
  const json drawing = {{"referencial", {{"x", {-3, 3}}, {"y", {-3, 3}}, {"step", 1}}},
                        {"ink", {{"strokes", {"40 20 41 21", "0 60 20 40 40 20 60 0"}}, {"width", 60}, {"height", 60}}}};
  const json row = {{"read", "y = x"}, {"ink", {{"strokes", {"1 1 2 2"}}, {"width", 5}, {"height", 5}}},
                    {"confidence", 0.75}, {"corrected", true}};
  const json marking = answered(test.run(
      "write_page", test.edit(notebook, {{"lines", {"y = x", {{"drawing", drawing}}, row}},
                                         {"practice", {{"points", {"A = (1; 1)"}}}}})));
  const json& lines = marking["exercises"][0]["lines"];
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1]["text"], "A(1;1)");
  EXPECT_EQ(lines[1]["name"], "A");
  EXPECT_EQ(lines[1]["kind"], "drawn");
  EXPECT_EQ(lines[1]["row"], 1);
  EXPECT_EQ(lines[2]["text"], "y=x");
  EXPECT_EQ(lines[2]["row"], 1);
  EXPECT_EQ(lines[3]["source"], "correction");
  EXPECT_EQ(lines[3]["confidence"], 0.75);
  EXPECT_EQ(lines[3]["row"], 2);
  EXPECT_EQ(marking["rows"][1]["drawing"], drawing);
  EXPECT_EQ(marking["rows"][2]["ink"], row["ink"]);
  EXPECT_EQ(marking["rows"][2]["corrected"], true);

  // A point exercise names its point as the exercise's line.
  const std::string practice_notebook = test.create_notebook();
  const json practised = answered(test.run(
      "write_page", test.edit(practice_notebook, {{"lines", {{{"drawing", drawing}}}}, {"practice", {{"point", "A(1;1)"}}}})));
  EXPECT_EQ(practised["exercises"][0]["lines"][0]["name"], "A");
}

// A photographed page with a finished reading of the three lines and a
// diagram; answers the mark_page payload.
json photographed_page(testing::TestService& test, const std::string& notebook) {
  auto guard = lock_notebook_store(*test.service);
  if (!guard) std::abort();
  StoreConnection& connection = guard->connection();
  const testing::TestPage page = testing::add_test_page(connection, notebook);
  const ImageAsset preview = testing::add_test_image(connection, notebook);  // 40 by 30
  json elements = json::array();
  for (int k = 0; k < 3; ++k) {
    const int top = 2 + 5 * k;
    elements.push_back({{"type", "math"},
                        {"text", std::string("\\(") + kLineTexts[k] + "\\)"},
                        {"cnt", {{4, top}, {30, top}, {30, top + 3}, {4, top + 3}}},
                        {"confidence", 0.9}});
  }
  elements.push_back({{"type", "diagram"}, {"cnt", {{4, 20}, {20, 20}, {20, 28}, {4, 28}}}});
  const std::string attempt =
      testing::add_test_extraction_attempt(connection, notebook, page.version.id, "complete");
  const json data = {{"assetId", preview.id}, {"lines", elements}};
  if (!store_execute(connection, "UPDATE page_extraction_attempts SET data=?1 WHERE id=?2", {data.dump(), attempt})) {
    std::abort();
  }
  return {{"pageVersionId", page.version.id}, {"extractionId", attempt}, {"lesson", {{"theme", "equations"}}}};
}

TEST(PageMarkingCommands, MarkPageJudgesTheReadingOfAPhotographedPage) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  const json payload = photographed_page(test, notebook);
  const json marking = answered(test.run("mark_page", test.edit(notebook, payload)));
  ASSERT_EQ(marking["exercises"].size(), 1u);
  const json& exercise = marking["exercises"][0];
  EXPECT_EQ(verdicts(exercise), (std::vector<std::string>{"given", "wrong", "ok+carried", "unjudged"}));
  EXPECT_EQ(exercise["lines"][1]["mark"]["slip"]["kind"], "moved-keeps-sign");
  EXPECT_EQ(exercise["lines"][0]["source"], "reading");
  EXPECT_EQ(exercise["lines"][0]["box"]["y"], 2.0 / 30.0);
  EXPECT_EQ(exercise["lines"][3]["text"], "o desenho");
  EXPECT_EQ(exercise["lines"][3]["mark"]["code"], "drawing_photo");
  EXPECT_EQ(marking["verdict"]["code"], "fault_carried");
  EXPECT_EQ(marking["verdict"]["unchecked"], 1);
  EXPECT_EQ(marking["pageVersionId"], payload["pageVersionId"]);
  EXPECT_EQ(marking["extractionId"], payload["extractionId"]);
  EXPECT_EQ(marking["image"]["width"], 40);
  EXPECT_EQ(marking["drawings"].size(), 1u);
  EXPECT_EQ(marking["lesson"]["theme"], "equations");
  EXPECT_FALSE(marking.contains("rows"));
}

TEST(PageMarkingCommands, APrintedExerciseIsAStatementAndThePageSpeaksOfTheWorking) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  json payload = photographed_page(test, notebook);
  {
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    const json elements = {
        {{"type", "text"}, {"text", "1. \\(3x = 6\\)"}, {"is_printed", true}},
        {{"type", "text"}, {"text", "2. \\(x + 1 = 3\\)"}},
        {{"type", "math"}, {"text", "x = 2"}},
    };
    ASSERT_TRUE(store_execute(guard->connection(),
                              "UPDATE page_extraction_attempts SET data=json_set(data,'$.lines',json(?1)) WHERE id=?2",
                              {elements.dump(), payload["extractionId"].get<std::string>()}));
  }
  const json marking = answered(test.run("mark_page", test.edit(notebook, payload)));
  ASSERT_EQ(marking["exercises"].size(), 2u) << marking["exercises"].dump();
  const json& statement = marking["exercises"][0];
  EXPECT_EQ(statement["label"], "1.");
  EXPECT_EQ(statement["statement"], (json{{"solvable", true}}));
  EXPECT_EQ(verdicts(statement), (std::vector<std::string>{"unjudged"}));
  EXPECT_EQ(statement["verdict"]["code"], "none_checked");
  EXPECT_EQ(marking["exercises"][1]["label"], "2.");
  EXPECT_EQ(verdicts(marking["exercises"][1]), (std::vector<std::string>{"given", "ok"}));
  EXPECT_EQ(marking["verdict"]["code"], "clean");
  EXPECT_EQ(marking["verdict"]["exercise"], 1);
}

// A photograph taken for an exercise is judged from its statement too: a
// first line that copies it stays given, another is a step from it.
TEST(PageMarkingCommands, APhotographedPracticePageIsJudgedFromTheStatement) {
  testing::TestService test;
  for (const auto& [given, first] : {std::pair{"2x + 1 = 5", "given"}, std::pair{"2x + 3 = 7", "ok"}}) {
    SCOPED_TRACE(given);
    const std::string notebook = test.create_notebook();
    json payload = photographed_page(test, notebook);
    payload["practice"] = {{"slip", "moved-keeps-sign"}, {"exercise", "e1"}, {"given", given}};
    const json marking = answered(test.run("mark_page", test.edit(notebook, payload)));
    ASSERT_FALSE(marking["exercises"].empty());
    const json& lines = marking["exercises"][0]["lines"];
    ASSERT_EQ(lines.size(), 4u);  // the drawing read as a line too
    EXPECT_EQ(lines[0]["mark"]["verdict"], first);
    EXPECT_EQ(lines[1]["mark"]["verdict"], "wrong");
    EXPECT_EQ(lines[1]["mark"]["against"], 0);
  }
}

TEST(PageMarkingCommands, AmendingReJudgesTheExercise) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  const json first = answered(test.run("mark_page", test.edit(notebook, photographed_page(test, notebook))));
  const auto amend = [&](const json& marking, json change, std::uint64_t exercise = 0) {
    return test.run("amend_page_marking",
                    test.edit(notebook, {{"markingId", marking["id"]}, {"exercise", exercise}, {"change", change}}));
  };

  // The wrong step corrected: now the last line is the only fault.
  const json replaced = answered(amend(first, {{"kind", "replace"}, {"at", 1}, {"text", " 2x = 5 - 1 "}}));
  const json& lines = replaced["exercises"][0]["lines"];
  EXPECT_EQ(verdicts(replaced["exercises"][0]), (std::vector<std::string>{"given", "ok", "wrong", "unjudged"}));
  EXPECT_EQ(lines[1]["text"], "2x = 5 - 1");
  EXPECT_EQ(lines[1]["source"], "correction");
  EXPECT_EQ(lines[1]["box"], first["exercises"][0]["lines"][1]["box"]);
  EXPECT_EQ(replaced["verdict"]["code"], "fault_last");
  EXPECT_EQ(replaced["parentId"], first["id"]);
  EXPECT_EQ(replaced["number"], 2);

  // A line added after the last.
  const json appended = answered(amend(replaced, {{"kind", "append"}, {"at", 4}, {"text", "x = 2"}}));
  const json& added = appended["exercises"][0]["lines"][4];
  EXPECT_EQ(added["text"], "x = 2");
  EXPECT_EQ(added["source"], "correction");
  EXPECT_TRUE(added["box"].is_null());
  EXPECT_EQ(appended["exercises"][0]["lines"].size(), 5u);
  EXPECT_EQ(appended["verdict"]["wrong"], 1);

  const struct {
    json change;
    std::uint64_t exercise;
    const char* message;
  } refused[] = {
      {{{"kind", "replace"}, {"at", 5}, {"text", "x = 1"}}, 0, "The page amending request is malformed."},
      {{{"kind", "append"}, {"at", 2}, {"text", "x = 1"}}, 0, "The page amending request is malformed."},
      {{{"kind", "insert"}, {"at", 0}, {"text", "x = 1"}}, 0, "The page amending request is malformed."},
      {{{"kind", "replace"}, {"at", 0}, {"text", "x = 1"}}, 1, "The page amending request is malformed."},
      {{{"kind", "replace"}, {"at", 0}, {"text", "  "}}, 0, "Write the line: an empty line is not kept."},
      {{{"kind", "replace"}, {"at", 0}, {"text", std::string(241, '1')}}, 0, "A line holds at most 240 characters."},
  };
  for (const auto& [change, exercise, message] : refused) {
    testing::expect_command_error(amend(appended, change, exercise), "invalid_request", message);
  }
  testing::expect_command_error(amend(replaced, {{"kind", "replace"}, {"at", 0}, {"text", "x = 1"}}),
                                "stale_marking", "This marking is not the latest of its page. Open the page again.");
}

TEST(PageMarkingCommands, ChooseLinesAnswersTheLinesUnderTheStrokes) {
  json elements = json::array();
  for (int k = 0; k < 3; ++k) {
    const int top = 10 + 30 * k;
    elements.push_back({{"type", "math"}, {"text", kLineTexts[k]}, {"cnt", {{10, top}, {90, top}, {90, top + 20}}}});
  }
  const json reading = {{"lines", elements}, {"width", 100}, {"height", 100}};
  const json all = answered(choose_lines({{"reading", reading}}));
  ASSERT_EQ(all["exercises"].size(), 1u);
  EXPECT_EQ(all["exercises"][0]["lines"].size(), 3u);
  EXPECT_EQ(all["rules"], 6);

  // A stroke through the middle line only (page fractions).
  const json chosen = answered(choose_lines({{"reading", reading}, {"strokes", {"0.05 0.5 0.5 0.5"}}}));
  ASSERT_EQ(chosen["exercises"].size(), 1u);
  ASSERT_EQ(chosen["exercises"][0]["lines"].size(), 1u);
  EXPECT_EQ(chosen["exercises"][0]["lines"][0]["text"], kLineTexts[1]);
  EXPECT_EQ(answered(choose_lines({{"reading", reading}, {"strokes", {"0.99 0.99"}}}))["exercises"], json::array());

  testing::TestService test;
  testing::expect_command_error(test.run("choose_lines", {{"strokes", {"0.5 0.5"}}}), "invalid_request",
                                "Supply the reading to choose from.");
  EXPECT_TRUE(test.run("choose_lines", {{"reading", reading}}));
}

TEST(PageMarkingCommands, TwoPagesAndMarkedLinesAtOnceAllEnd) {
  testing::TestService test;
  const std::string written = test.create_notebook("Written");
  const std::string photographed = test.create_notebook("Photographed");
  const json lines = {kLineTexts[0], kLineTexts[1], kLineTexts[2]};
  const json mark_args = test.edit(photographed, photographed_page(test, photographed));
  const auto spawn = [&](std::string name, json args) {
    return boost::asio::co_spawn(test.run_time.tasks(), run_service_command(test.service, std::move(name), std::move(args)),
                                 boost::asio::use_future);
  };
  std::vector<std::future<CommandAnswer>> running;
  running.push_back(spawn("write_page", test.edit(written, {{"lines", lines}})));
  running.push_back(spawn("mark_page", mark_args));
  running.push_back(spawn("mark_lines", {{"lines", {{{"text", kLineTexts[0]}}, {{"text", kLineTexts[1]}}}}}));
  for (auto& answer : running) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const CommandAnswer done = answer.get();
    EXPECT_TRUE(done) << (done ? "" : done.error().message);
  }
}

}  // namespace
}  // namespace kelvra::app::page_marking_commands_test
