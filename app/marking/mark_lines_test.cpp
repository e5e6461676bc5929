#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/commands/service_entry.h"
#include "app/json/marking_json.h"
#include "app/json/written_lines_request.h"
#include "app/marking/judge_working.h"
#include "app/marking/judged_prefixes.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marking_memo.h"
#include "app/marking/page_lines.h"
#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_line_list.h"
#include "core/json/format.h"

namespace kelvra::app::mark_lines_test {
namespace {

using nlohmann::json;

constexpr const char* kLinesRequired = "Supply the lines to mark, each with its text and whether it is joined.";

json line(const char* text) { return {{"text", text}}; }

TEST(MarkLines, RefusesLinesWithoutTheirTexts) {
  testing::TestService test;
  for (const json& args : {json::object(), json{{"lines", "2x = 4"}}, json{{"lines", {line("x = 1"), {{"text", 4}}}}},
                           json{{"lines", {"x = 1"}}}}) {
    SCOPED_TRACE(args.dump());
    testing::expect_command_error(test.run("mark_lines", args), "invalid_request", kLinesRequired);
  }
}

// The lines of an exercise Kelvra set start from its statement: a first line
// that differs from it is judged against it, one that copies it stays given.
TEST(MarkLines, JudgesTheFirstLineAgainstTheExercisesStatement) {
  testing::TestService test;
  const json statement = "2(3x - 1) = 4x + 10";
  auto slipped = test.run("mark_lines", {{"lines", {line("6x − 1 = 4x + 10"), line("2x = 11"), line("x = 11/2")}},
                                         {"notation", "en"}, {"given", statement}});
  ASSERT_TRUE(slipped) << slipped.error().message;
  const json& marks = (*slipped)["lines"];
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0]["verdict"], "wrong");
  EXPECT_EQ(marks[0]["slip"]["kind"], "term-not-multiplied");
  EXPECT_EQ(marks[0]["problem"], false);
  EXPECT_TRUE(marks[0]["against"].is_null());
  for (std::size_t k : {1u, 2u}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(marks[k]["verdict"], "ok");
    EXPECT_EQ(marks[k]["carried"], true);
  }
  EXPECT_EQ(marks[2]["against"], 1);

  auto right = test.run("mark_lines", {{"lines", {line("6x − 2 = 4x + 10"), line("2x = 12")}},
                                       {"notation", "en"}, {"given", statement}});
  ASSERT_TRUE(right) << right.error().message;
  EXPECT_EQ((*right)["lines"][0]["verdict"], "ok");
  EXPECT_EQ((*right)["lines"][1]["verdict"], "ok");
  EXPECT_EQ((*right)["lines"][1]["against"], 0);

  auto copied = test.run("mark_lines", {{"lines", {line("2(3x − 1) = 4x + 10"), line("6x − 1 = 4x + 10")}},
                                        {"notation", "en"}, {"given", statement}});
  ASSERT_TRUE(copied) << copied.error().message;
  EXPECT_EQ((*copied)["lines"][0]["verdict"], "given");
  EXPECT_EQ((*copied)["lines"][1]["verdict"], "wrong");
  EXPECT_EQ((*copied)["lines"][1]["against"], 0);

  // A system's statement is one line; its equations copied one under the
  // other are the statement too.
  auto system = test.run("mark_lines", {{"lines", {line("2(x + y) = 16"), line("x − y = 2")}},
                                        {"notation", "en"}, {"given", "2(x + y) = 16 ∧ x - y = 2"}});
  ASSERT_TRUE(system) << system.error().message;
  ASSERT_EQ((*system)["lines"].size(), 2u);
  EXPECT_EQ((*system)["lines"][0]["verdict"], "given");
}

// The statement a working is judged from is no line of it: every line a
// mark names (the case a line takes, the line it is held against, the line
// that lost a root) is a line as sent, one up from the judging's own.
TEST(MarkLines, MarksAfterAStatementNameTheLinesAsSent) {
  testing::TestService test;
  const json statement = "x² − 5x + 6 = 0";
  auto factored = test.run("mark_lines", {{"lines", {line("(x − 2)(x − 3) = 0"), line("x = 2")}},
                                          {"notation", "en"}, {"given", statement}});
  ASSERT_TRUE(factored) << factored.error().message;
  const json& marks = (*factored)["lines"];
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]["verdict"], "ok");
  EXPECT_EQ(marks[1]["verdict"], "ok");
  EXPECT_EQ(marks[1]["case"], 0) << marks[1].dump();
  EXPECT_EQ(marks[1]["against"], 0);
  EXPECT_EQ(marks[1]["thread"], 1);
  EXPECT_EQ((*factored)["lost"]["line"], 0);

  // The statement copied is the working's first line, and nothing moves.
  auto copied = test.run("mark_lines", {{"lines", {line("x² − 5x + 6 = 0"), line("(x − 2)(x − 3) = 0"), line("x = 2")}},
                                        {"notation", "en"}, {"given", statement}});
  ASSERT_TRUE(copied) << copied.error().message;
  EXPECT_EQ((*copied)["lines"][0]["verdict"], "given");
  EXPECT_EQ((*copied)["lines"][2]["case"], 1);
  EXPECT_EQ((*copied)["lost"]["line"], 1);
}

TEST(MarkLines, AnswersTheGroupsMarkingAndLeavesNothingBehind) {
  testing::TestService test;
  auto empty = test.run("mark_lines", {{"lines", json::array()}, {"notation", 7}});
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(*empty, (json{{"lines", json::array()}, {"marker", 22}, {"questions", 0}}));

  auto marked = test.run("mark_lines", {{"lines", {line("2x + 1 = 5"), line("2x = 5 + 1"), line("x = 3")}},
                                        {"notation", "en"}});
  ASSERT_TRUE(marked) << marked.error().message;
  const json& lines = (*marked)["lines"];
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["verdict"], "given");
  EXPECT_EQ(lines[1]["verdict"], "wrong");
  EXPECT_EQ(lines[1]["slip"]["kind"], "moved-keeps-sign");
  EXPECT_TRUE(lines[1]["witness"].is_object());
  EXPECT_EQ(lines[2]["verdict"], "ok");
  EXPECT_EQ(lines[2]["carried"], true);
  EXPECT_EQ(lines[2]["chain"], json::array());
  EXPECT_EQ((*marked)["marker"], 22);

  EXPECT_TRUE(test.events.empty());
}

// Runs at once are ordinary (the live check while a page is marked): each
// waits for its permit and every one ends.
TEST(MarkLines, RunsStartingAsOthersEndAllEnd) {
  testing::TestService test;
  constexpr int kRuns = 500;
  auto nothing = []() -> Task<Result<void>> { co_return Result<void>{}; };
  std::vector<std::future<Result<void>>> runs;
  runs.reserve(kRuns);
  for (int k = 0; k < kRuns; ++k) {
    runs.push_back(
        boost::asio::co_spawn(test.run_time.tasks(), with_marker_frame(test.service, nothing), boost::asio::use_future));
  }
  int failed = 0;
  for (auto& run : runs) {
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    if (!run.get()) ++failed;
  }
  EXPECT_EQ(failed, 0);
}

TEST(MarkLines, WaitsForAComputationPermitInsteadOfRefusing) {
  testing::TestService test;
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  // The lane for short work too: a marking of nothing is short work.
  auto lane = test.service->short_work_permits->try_acquire();
  ASSERT_TRUE(first && second && lane);
  std::future<CommandAnswer> pending = boost::asio::co_spawn(
      test.run_time.tasks(), run_service_command(test.service, "mark_lines", {{"lines", json::array()}}),
      boost::asio::use_future);
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  first.reset();
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(pending.get());
}

// A marking whose caller has gone answers the cancel, whether it was still
// waiting for a permit or about to judge a line, and keeps neither its
// marking nor a prefix: the same lines asked again are judged whole.
TEST(MarkLines, AMarkingWhoseCallerHasGoneAnswersTheCancelAndKeepsNothing) {
  testing::TestService test;
  const json short_lines = {line("2x + 1 = 5"), line("2x = 4"), line("x = 2")};
  const json long_lines = {line("3x - 2 = 7"), line("3x = 9"), line("x = 3"), line("x + 1 = 4")};
  const struct {
    const char* name;
    const json& lines;
    bool waits;  // both computation permits are held while it is stopped
  } cases[] = {{"a short run", short_lines, false},
               {"a long run", long_lines, false},
               {"a long run waiting for a permit", long_lines, true},
               {"a short run waiting for the lane for short work", short_lines, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json args = {{"lines", c.lines}, {"notation", "en"}};
    std::vector<WrittenLine> group;
    for (const json& one : c.lines) group.push_back(*read_written_line_arg(one));
    clear_marker_memos();
    const std::size_t prefixes = judged_prefixes_kept();
    std::optional<Permit> first = test.service->computation_permits->try_acquire();
    std::optional<Permit> second = test.service->computation_permits->try_acquire();
    ASSERT_TRUE(first && second);
    if (!c.waits) {
      first.reset();
      second.reset();
    }
    // A short run waits in the lane for short work while both permits are
    // held, so the lane is held too.
    const bool short_run = &c.lines == &short_lines;
    std::vector<Permit> lane;
    while (c.waits && short_run) {
      auto held = test.service->short_work_permits->try_acquire();
      if (!held) break;
      lane.push_back(std::move(*held));
    }
    AsyncSemaphore& waited_on = short_run ? *test.service->short_work_permits : *test.service->computation_permits;
    const core::CancelFlag stop = core::make_cancel_flag();
    if (!c.waits) stop->store(true);
    std::future<CommandAnswer> pending = boost::asio::co_spawn(
        test.run_time.tasks(), run_service_command(test.service, "mark_lines", args, stop), boost::asio::use_future);
    if (c.waits) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (waited_on.waiting() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(waited_on.waiting(), 1u);
      stop->store(true);
    }
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    testing::expect_command_error(pending.get(), "canceled", "The calculation was canceled.");
    EXPECT_EQ(find_kept_marking(group, core::lookup_notation("en")), nullptr);
    EXPECT_EQ(judged_prefixes_kept(), prefixes);
    first.reset();
    second.reset();
    lane.clear();
    auto whole = test.run("mark_lines", args);
    ASSERT_TRUE(whole) << whole.error().message;
    ASSERT_EQ((*whole)["lines"].size(), c.lines.size());
    EXPECT_EQ((*whole)["lines"].back()["verdict"], "ok");
  }
}

// A short run is judged where its command runs while no other short run
// holds a task thread, and on a lane of its own while one does: both give
// the same marking. A live check carried on from its kept prefix judges one
// line, so it is short work too: it gets through while long work holds both
// computation permits.
TEST(MarkLines, AShortRunIsJudgedAlikeOnEitherThreadAndALiveCheckIsShort) {
  testing::TestService test;
  const json lines = {line("2x + 1 = 5"), line("2x = 5 + 1"), line("x = 3")};
  clear_marker_memos();
  auto here = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
  ASSERT_TRUE(here) << here.error().message;
  {
    auto held = test.service->task_thread_permits->try_acquire();
    ASSERT_TRUE(held);
    clear_marker_memos();
    auto on_lane = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
    ASSERT_TRUE(on_lane) << on_lane.error().message;
    EXPECT_EQ(on_lane->dump(), here->dump());
  }

  json page = json::array();
  for (int k = 1; k <= 3; ++k) {
    page.push_back(line(("2x + 1 = " + std::to_string(2 * k + 1)).c_str()));
    page.push_back(line(("x = " + std::to_string(k)).c_str()));
  }
  clear_marker_memos();
  ASSERT_TRUE(test.run("mark_lines", {{"lines", page}, {"notation", "en"}}));
  page.back() = line("x = 4");
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(first && second);
  const std::size_t carried_before = judged_prefixes_carried_on();
  std::future<CommandAnswer> live = boost::asio::co_spawn(
      test.run_time.tasks(), run_service_command(test.service, "mark_lines", {{"lines", page}, {"notation", "en"}}),
      boost::asio::use_future);
  ASSERT_EQ(live.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  auto marked = live.get();
  ASSERT_TRUE(marked) << marked.error().message;
  // The marks come as the texts the reply sends; they are read as the window reads them.
  const auto read = core::parse_prepared_json_texts(*marked);
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["lines"].back()["verdict"], "wrong");
  EXPECT_EQ(judged_prefixes_carried_on(), carried_before + 1);
}

// A run that fails after it judged part of a working gives its failure, and
// the next run starts from nothing: no permit held, no judged prefix kept,
// and a working marks as it did before.
TEST(MarkLines, ARunThatFailsMidwayLeavesNothingForTheNext) {
  testing::TestService test;
  const json lines = {line("2x + 1 = 5"), line("2x = 5 + 1"), line("x = 3")};
  clear_marker_memos();
  auto before = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
  ASSERT_TRUE(before) << before.error().message;

  clear_marker_memos();
  const std::vector<WrittenLine> begun = testing::written_lines({"2x + 1 = 5", "2x = 4", "x = 2"});
  auto fails = [&begun]() -> Task<Result<void>> {
    auto judged = co_await judge_working(core::lookup_notation("en"), begun);
    if (!judged) co_return std::unexpected(std::move(judged.error()));
    co_return std::unexpected(new_app_error("computation_failed", "midway"));
  };
  auto failed = test.run_time.run(with_marker_frame(test.service, fails));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "midway");
  EXPECT_EQ(judged_prefixes_kept(), 0u);

  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  EXPECT_TRUE(first && second);
  first.reset();
  second.reset();
  clear_marker_memos();
  auto after = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ(after->dump(), before->dump());
}

// The command hands on the one value the marking is written as: the same
// marks, verdicts and group fields as the marking itself, for a right, a
// wrong and a carried line.
TEST(MarkLines, AnswersTheMarkingAsItIsWritten) {
  testing::TestService test;
  const json lines = {line("2x + 1 = 5"), line("2x = 5 + 1"), line("x = 3")};
  std::vector<WrittenLine> group;
  for (const json& one : lines) group.push_back(*read_written_line_arg(one));
  std::vector<std::vector<WrittenLine>> groups{group};
  auto direct = test.run_time.run(run_marker(test.service, std::move(groups), core::lookup_notation("en")));
  ASSERT_TRUE(direct) << direct.error().message;
  auto answered = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
  ASSERT_TRUE(answered) << answered.error().message;
  json expected = wire_write_marker_answer_value(*direct->front());
  // The count of questions asked depends on what the service still keeps.
  expected.erase("questions");
  json got = *answered;
  got.erase("questions");
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got["lines"].size(), 3u);
}

struct AnswerCase {
  std::vector<const char*> working;
  const char* notation;
  const char* last;
  const char* verdict;
};

// The working, then the answer line.
json lines_of(const AnswerCase& c) {
  json lines = testing::written_lines_of(c.working);
  lines.push_back(line(c.last));
  return lines;
}

// The last line of a worked exercise, in the forms students write it, judged
// as a whole answer: the set of values it gives against the line it follows.
TEST(MarkLines, JudgesTheAnswerFormsOfTheLastLine) {
  testing::TestService test;
  const std::vector<const char*> quadratic{"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0"};
  const std::vector<const char*> square{"x² = 9"};
  const std::vector<const char*> inside{"x² − 9 < 0"};
  const std::vector<const char*> no_root{"x² + 1 = 0"};
  const std::vector<const char*> system{"x + y = 4", "+x − y = 2", "2x = 6"};
  // Its set is [−4, 1[ ∪ [3, +∞[; 1 is excluded.
  const std::vector<const char*> sign_chart{"(x + 4)(x − 3)/(x − 1) ≥ 0"};
  const std::vector<const char*> half_chart{"(2x + 5)(x − 3)/(x − 1) ≥ 0"};
  const AnswerCase cases[] = {
      {quadratic, "en", "x = 2 or x = 3", "ok"},
      {quadratic, "pt", "x = 2 ou x = 3", "ok"},
      {quadratic, "en", "x = 2 \\lor x = 3", "ok"},
      {quadratic, "en", "x = 2, x = 3", "ok"},
      {quadratic, "en", "x ∈ {2, 3}", "ok"},
      {quadratic, "pt", "S = {2; 3}", "ok"},
      {quadratic, "en", "x = 2 or x = 4", "wrong"},
      {quadratic, "en", "x = 2 or x = 3 or x = 5", "wrong"},
      // A set claims every solution: one value is not one case.
      {quadratic, "en", "S = {2}", "wrong"},
      {square, "en", "x = ±3", "ok"},
      {square, "en", "x = 3 ∨ x = −3", "ok"},
      {square, "pt", "S = {3}", "wrong"},
      {inside, "en", "−3 < x < 3", "ok"},
      {inside, "pt", "x ∈ ]−3, 3[", "ok"},
      {inside, "en", "x ∈ (−3, 3)", "ok"},
      {inside, "en", "x < −3 or x > 3", "wrong"},
      {sign_chart, "en", "−4 ≤ x < 1 or x ≥ 3", "ok"},
      {sign_chart, "fr", "−4 ≤ x < 1 ou x ≥ 3", "ok"},
      {sign_chart, "pt", "x ∈ [−4, 1[ ∪ [3, +∞[", "ok"},
      {sign_chart, "en", "x ∈ [−4, 1) ∪ [3, ∞)", "ok"},
      {sign_chart, "en", "−4 ≤ x ≤ 1 or x ≥ 3", "wrong"},
      {sign_chart, "en", "−4 < x < 1 or x ≥ 3", "wrong"},
      {sign_chart, "pt", "x ≤ −4 ou 1 < x ≤ 3", "wrong"},
      {sign_chart, "en", "x ∈ [−4, 1] ∪ [3, +∞)", "wrong"},
      {half_chart, "en", "−2.5 ≤ x < 1 or x ≥ 3", "ok"},
      {half_chart, "pt", "−2,5 ≤ x < 1 ou x ≥ 3", "ok"},
      {half_chart, "pt", "−2,5 < x < 1 ou x ≥ 3", "wrong"},
      {no_root, "en", "S = ∅", "ok"},
      {no_root, "en", "no solution", "ok"},
      {no_root, "pt", "sem solução", "ok"},
      {no_root, "en", "x = 1 or x = −1", "wrong"},
      {{"x² − 4 = 0"}, "en", "no solution", "wrong"},
      {system, "en", "x = 3 and y = 1", "ok"},
      {system, "pt", "x = 3 e y = 1", "ok"},
      {system, "en", "(3, 1)", "ok"},
      {system, "en", "x = 3, y = 2", "wrong"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + c.last);
    auto marked = test.run("mark_lines", {{"lines", lines_of(c)}, {"notation", c.notation}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& last = (*marked)["lines"].back();
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_FALSE(marked->contains("lost"));
    if (std::string_view(c.verdict) == "wrong") {
      EXPECT_TRUE(last["witness"].is_object()) << last.dump();
    }
  }
}

// A condition written after the working's equation (a half-line, a chain,
// "≠", an interval, ℕ, ℤ, ℝ⁺, after a comma, a semicolon or the notation's
// words) restricts its letter: every later line is judged within it, an
// answer that keeps a value the condition leaves out is wrong with that
// slip, one that drops it is right, and one outside the equation's
// solutions is wrong with its witness.
TEST(MarkLines, AConditionAfterTheEquationRestrictsItsLetter) {
  testing::TestService test;
  struct ConditionCase {
    const char* notation;
    std::vector<const char*> working;
    const char* last;
    const char* verdict;
    const char* excluded;  // the value an "excluded-kept" slip names; null: no such slip
    const char* witness;   // the witness's value of a wrong answer, as numerator or numerator/denominator
  };
  const std::vector<const char*> negative{"y² = 49, y < 0"};
  const std::vector<const char*> positive{"5t + 22 = 7, t > 0", "5t = −15"};
  const std::vector<const char*> chain{"a² = 64 ; 0 < a < 10"};
  const std::vector<const char*> not_zero{"z² = 4z, z ≠ 0"};
  const std::vector<const char*> cleared{"3/(z + 1) = 2, z ≠ −1", "3 = 2(z + 1)"};
  const std::vector<const char*> open_interval{"w² = 2,25; w ∈ ]0; +∞["};
  const std::vector<const char*> closed_interval{"w^2 = 9, w ∈ [−5, 0]"};
  const std::vector<const char*> naturals{"n² − 4n = 0, n ∈ ℕ", "n(n − 4) = 0"};
  const std::vector<const char*> integers{"2m² = 5m, m ∈ \\mathbb{Z}"};
  const ConditionCase cases[] = {
      {"en", negative, "y = −7", "ok", nullptr, nullptr},
      {"en", negative, "y = 7", "wrong", "7", "7"},
      {"en", negative, "y = 7 or y = −7", "wrong", "7", "7"},
      {"en", negative, "y = −8", "wrong", nullptr, "-8"},
      {"en", {"y² = 49 and y < 0", "y = ±7"}, "y = −7", "ok", nullptr, nullptr},
      {"en", {"k² = 1 with k > 0"}, "k = −1", "wrong", "-1", "-1"},
      {"pt", {"k² = 1 com k > 0"}, "k = 1", "ok", nullptr, nullptr},
      {"pt", positive, "t = −3", "wrong", "-3", "-3"},
      {"pt", positive, "sem solução", "ok", nullptr, nullptr},
      {"fr", chain, "a = 8", "ok", nullptr, nullptr},
      {"fr", chain, "a = −8", "wrong", "-8", "-8"},
      {"fr", chain, "a = ±8", "wrong", "-8", "-8"},
      {"fr", chain, "a = 6", "wrong", nullptr, "6"},
      {"en", not_zero, "z = 4", "ok", nullptr, nullptr},
      {"en", not_zero, "z = 0 or z = 4", "wrong", "0", "0"},
      {"en", cleared, "z = 1/2", "ok", nullptr, nullptr},
      {"en", cleared, "z = 2", "wrong", nullptr, "2"},
      {"pt", open_interval, "w = 1,5", "ok", nullptr, nullptr},
      {"pt", open_interval, "w = −1,5", "wrong", "-3/2", "-3/2"},
      {"pt", open_interval, "w = 2,5", "wrong", nullptr, "5/2"},
      {"en", closed_interval, "w = −3", "ok", nullptr, nullptr},
      {"en", closed_interval, "w = 3 or w = −3", "wrong", "3", "3"},
      // ℕ starts at 1 in Portuguese, at 0 in French.
      {"pt", naturals, "n = 4", "ok", nullptr, nullptr},
      {"pt", naturals, "n = 0 ou n = 4", "wrong", "0", "0"},
      {"fr", naturals, "n = 0 ou n = 4", "ok", nullptr, nullptr},
      // After the product n = 4 is one of its cases, and the group names the root it lost.
      {"fr", {"n² − 4n = 0, n ∈ ℕ"}, "n = 4", "wrong", nullptr, "0"},
      {"fr", naturals, "n = 5", "wrong", nullptr, "5"},
      {"en", integers, "m = 0", "ok", nullptr, nullptr},
      {"en", integers, "m = 0 or m = 5/2", "wrong", "5/2", "5/2"},
      // ℝ⁺ holds 0 in French only; ℝ+* and ℝ⁺₀ say so outright.
      {"fr", {"u² = 0,25 et u ∈ ℝ+"}, "u = 0,5", "ok", nullptr, nullptr},
      {"fr", {"u² = 0,25 et u ∈ ℝ+"}, "u = −0,5", "wrong", "-1/2", "-1/2"},
      {"fr", {"u² = 0 et u ∈ ℝ+"}, "u = 0", "ok", nullptr, nullptr},
      {"fr", {"u² = 0 et u ∈ ℝ+*"}, "pas de solution", "ok", nullptr, nullptr},
      {"pt", {"u² = 0, u ∈ ℝ⁺"}, "u = 0", "wrong", "0", "0"},
      {"en", {"u^2 = 0, u ∈ ℝ⁺₀"}, "u = 0", "ok", nullptr, nullptr},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + c.working.front() + " | " + c.last);
    json lines = testing::written_lines_of(c.working);
    lines.push_back(line(c.last));
    auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", c.notation}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& marks = (*marked)["lines"];
    EXPECT_EQ(marks.front()["verdict"], "given") << marks.front().dump();
    // Every line between is judged within the condition, and right.
    for (std::size_t k = 1; k + 1 < marks.size(); ++k) {
      EXPECT_EQ(marks[k]["verdict"], "ok") << k << ": " << marks[k].dump();
    }
    const json& last = marks.back();
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_FALSE(marked->contains("lost")) << marked->dump();
    if (c.excluded != nullptr) {
      // The condition the slip names is shown below, for a few workings.
      json slip = last["slip"];
      EXPECT_TRUE(slip["values"]["condition"].is_string()) << last.dump();
      slip["values"].erase("condition");
      EXPECT_EQ(slip, (json{{"kind", "excluded-kept"},
                            {"values", {{"excluded", c.excluded}, {"letter", std::string(1, c.last[0])},
                                        {"why", "condition"}}}}));
    } else if (std::string_view(c.verdict) == "wrong") {
      EXPECT_TRUE(last["slip"].is_null() || last["slip"]["kind"] != "excluded-kept") << last.dump();
    }
    if (c.witness != nullptr) {
      ASSERT_TRUE(last["witness"].is_object()) << last.dump();
      const json& value = last["witness"]["value"];
      const std::string written = value["denominator"] == "1"
                                      ? value["numerator"].get<std::string>()
                                      : value["numerator"].get<std::string>() + "/" +
                                            value["denominator"].get<std::string>();
      EXPECT_EQ(written, c.witness) << last.dump();
    }
  }
}

// A condition written in LaTeX, its interval's ends at \infty, its sign a
// command (\geq, \neq) or its set \mathbb{R}_+^*, restricts its letter as
// the same condition in signs does, the lines apart or joined: an answer
// that keeps a value it leaves out is wrong with that slip, and a working
// that keeps the one value inside loses no root.
TEST(MarkLines, AConditionWrittenInLatexRestrictsItsLetter) {
  testing::TestService test;
  const struct {
    const char* notation;
    std::vector<const char*> working;
    const char* verdict;
    const char* excluded;  // the value an "excluded-kept" slip names; null: none
  } cases[] = {
      {"en", {"x^2 = 9, x \\in ]0, +\\infty[", "x = 3"}, "ok", nullptr},
      {"en", {"x^2 = 9, x \\in ]0, +\\infty[", "x = 3 or x = −3"}, "wrong", "-3"},
      {"en", {"t^2 = 16, t \\in ]-\\infty, 0[", "t = −4"}, "ok", nullptr},
      {"en", {"t^2 = 16, t \\in ]-\\infty, 0[", "t = 4 or t = −4"}, "wrong", "4"},
      {"en", {"w^2 = 4 for w \\in (0, \\infty)", "w = 2 or w = −2"}, "wrong", "-2"},
      {"en", {"w^2 = \\frac{9}{4}, w \\in ]-\\infty, 0[", "w = −3/2"}, "ok", nullptr},
      {"en", {"w^2 = \\frac{9}{4}, w \\in ]-\\infty, 0[", "w = 3/2 or w = −3/2"}, "wrong", "3/2"},
      {"en", {"\\frac{1}{w} = 2, w \\in ]0, +\\infty[", "w = 1/2"}, "ok", nullptr},
      {"pt", {"y^2 = 2,25; y \\in [0; +\\infty[", "y = 1,5"}, "ok", nullptr},
      {"pt", {"y^2 = 2,25; y \\in [0; +\\infty[", "y = ±1,5"}, "wrong", "-3/2"},
      {"fr", {"w^2 = 4 et w \\in ]-\\infty ; 0[", "w = 2 ou w = −2"}, "wrong", "2"},
      {"en", {"a^2 = 25, a \\geq 0", "a = 5 or a = −5"}, "wrong", "-5"},
      {"en", {"z^2 = 3z, z \\neq 0", "z = 3"}, "ok", nullptr},
      {"en", {"z^2 = 3z, z \\neq 0", "z = 0 or z = 3"}, "wrong", "0"},
      {"fr", {"w^2 = 4, w \\in \\mathbb{R}_+^*", "w = 2 ou w = −2"}, "wrong", "-2"},
      // ℕ* starts at 1 where ℕ starts at 0.
      {"fr", {"n^2 = n, n \\in \\mathbb{N}^*", "n = 1"}, "ok", nullptr},
      {"fr", {"n^2 = n, n \\in \\mathbb{N}^*", "n = 0 ou n = 1"}, "wrong", "0"},
      {"en", {"w^2 = 4, w \\in ]0, +\\infty[", "w^2 − 4 = 0", "(w − 2)(w + 2) = 0", "w = 2"}, "ok", nullptr},
  };
  for (const auto& c : cases) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(c.notation) + (joined ? " joined: " : ": ") + testing::working_trace(c.working));
      const json lines = testing::working_lines(c.working, joined);
      auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", c.notation}});
      ASSERT_TRUE(marked) << marked.error().message;
      const json& marks = (*marked)["lines"];
      EXPECT_EQ(marks.front()["verdict"], "given") << marks.front().dump();
      for (std::size_t k = 1; k + 1 < marks.size(); ++k) EXPECT_EQ(marks[k]["verdict"], "ok") << marks[k].dump();
      const json& last = marks.back();
      EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
      EXPECT_EQ(last["against"], marks.size() - 2) << last.dump();
      EXPECT_FALSE(marked->contains("lost")) << marked->dump();
      if (c.excluded != nullptr) {
        EXPECT_EQ(last["slip"]["kind"], "excluded-kept") << last.dump();
        EXPECT_EQ(last["slip"]["values"]["excluded"], c.excluded) << last.dump();
        EXPECT_EQ(last["slip"]["values"]["why"], "condition") << last.dump();
      }
    }
  }
}

// The cases evidence of a right answer, and no slip made up for a line that
// says there is no solution.
// A value a condition leaves out names that condition as it was read, so
// that the explanation can show it failing at the value: where the answer
// keeps it, and where a step brought it in.
TEST(MarkLines, AValueAConditionLeavesOutNamesTheCondition) {
  testing::TestService test;
  struct NamedCase {
    const char* notation;
    std::vector<const char*> working;
    const char* condition;
  };
  const NamedCase cases[] = {
      {"en", {"4x + 1 = 13, x < 0", "x = 3"}, "x < 0"},
      {"en", {"a² = 64 ; 0 < a < 10", "a = 8 or a = −8"}, "0 < a ∧ a < 10"},
      {"pt", {"n² − 4n = 0, n ∈ ℕ", "n(n − 4) = 0", "n = 0 ou n = 4"}, "n ≥ 1 ∧ n ∈ ℤ"},
  };
  for (const NamedCase& c : cases) {
    SCOPED_TRACE(c.working.front());
    auto marked = test.run("mark_lines", {{"lines", testing::written_lines_of(c.working)}, {"notation", c.notation}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& last = (*marked)["lines"].back();
    EXPECT_EQ(last["slip"]["values"]["condition"], c.condition) << last.dump();
  }
}

TEST(MarkLines, ARightAnswerShowsItsCasesAndNoSolutionNoSlip) {
  testing::TestService test;
  auto cases = test.run("mark_lines", {{"lines", {line("(x − 2)(x − 3) = 0"), line("x = 2 or x = 3")}},
                                       {"notation", "en"}});
  ASSERT_TRUE(cases) << cases.error().message;
  const json& steps = (*cases)["lines"][1]["steps"];
  EXPECT_EQ(steps["rule"], "zero-product");
  EXPECT_EQ(steps["links"][1]["line"], "x = 2 ∨ x = 3");
  EXPECT_EQ((*cases)["lines"][1]["reading"], "x = 2 ∨ x = 3");

  auto none = test.run("mark_lines", {{"lines", {line("x² − 4 = 0"), line("no solution")}}, {"notation", "en"}});
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ((*none)["lines"][1]["verdict"], "wrong");
  EXPECT_TRUE((*none)["lines"][1]["slip"].is_null());
  EXPECT_TRUE((*none)["lines"][1]["reading"].is_null());
}

// A working that takes one case of a product and stops there keeps every
// line right, and the group names the root it lost.
TEST(MarkLines, NamesTheRootACaseLeftOpenLost) {
  testing::TestService test;
  const auto mark = [&test](std::vector<const char*> texts) {
    json lines = json::array();
    for (const char* text : texts) lines.push_back(line(text));
    auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
    EXPECT_TRUE(marked) << marked.error().message;
    return marked ? *marked : json();
  };
  const json lost = mark({"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2"});
  EXPECT_EQ(lost["lines"][2]["verdict"], "ok");
  EXPECT_EQ(lost["lines"][2]["case"], 1);
  EXPECT_EQ(lost["lost"], (json{{"kind", "root-lost"},
                                {"line", 1},
                                {"right", "x=2 ∨ x=3"},
                                {"symbol", "x"},
                                {"values",
                                 {{"equation", "(x − 2)(x − 3) = 0"},
                                  {"kept", "2"},
                                  {"lost", "3"},
                                  {"place", "(x − 2)(x − 3) = 0"}}}}));
  // The case taken through its own equation loses the other root too.
  EXPECT_EQ(mark({"(x + 1)(x − 4) = 0", "x − 4 = 0", "x = 4"})["lost"]["values"]["lost"], "-1");

  // Both cases, the whole answer after a case and a factor without a real
  // root lose nothing.
  for (const std::vector<const char*>& whole :
       {std::vector<const char*>{"(x − 2)(x − 3) = 0", "x = 2", "x = 3"},
        std::vector<const char*>{"(x − 2)(x − 3) = 0", "x = 2", "S = {2, 3}"},
        std::vector<const char*>{"(x − 2)(x² + 1) = 0", "x = 2"}}) {
    SCOPED_TRACE(whole.back());
    const json marked = mark(whole);
    EXPECT_FALSE(marked.contains("lost")) << marked.dump();
    EXPECT_EQ(marked["lines"].back()["verdict"], "ok");
  }
}

// Squaring both sides of √(x + 2) = x is a step the checker leaves unweighed,
// and it brings in −1, which solves the lines after it but not the problem:
// an answer is held against the first line, and no root counts as lost.
TEST(MarkLines, AnAnswerAfterSquaringIsHeldAgainstTheProblem) {
  testing::TestService test;
  const char* working[] = {"√(x + 2) = x", "x + 2 = x²", "x² − x − 2 = 0", "(x − 2)(x + 1) = 0"};
  const struct {
    const char* last;
    const char* verdict;
  } cases[] = {{"x = 2", "ok"}, {"S = {2}", "ok"}, {"x = 2 or x = −1", "wrong"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    json lines = json::array();
    for (const char* text : working) lines.push_back(line(text));
    lines.push_back(line(c.last));
    auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
    ASSERT_TRUE(marked) << marked.error().message;
    EXPECT_EQ((*marked)["lines"][1]["verdict"], "unjudged");
    const json& last = (*marked)["lines"][4];
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_FALSE(marked->contains("lost"));
    if (std::string_view(c.verdict) == "wrong") {
      EXPECT_EQ(last["against"], 0);
      EXPECT_EQ(last["witness"]["symbol"], "x") << last["witness"].dump();
    }
  }
}

// A line left unjudged because the exact arithmetic could not weigh its
// comparison keeps its code and says what could not be weighed and on which
// line, so the note can tell Kelvra's limit from the student's slip; a right
// and a wrong step after the same line read alike, in every notation.
TEST(MarkLines, AnUnweighedLineNamesWhatCouldNotBeWeighedAndWhere) {
  testing::TestService test;
  const struct {
    std::vector<std::string_view> working;
    std::size_t at;
    const char* code;
    const char* what;
    std::size_t line;
  } cases[] = {
      {{"log(2x − 2) = log 8", "2x − 2 = 8", "x = 5"}, 1, "real_value", "logarithm", 0},
      {{"ln(3x) = ln(12)", "3x = 12"}, 1, "real_value", "logarithm", 0},
      {{"√(x + 1) = 3", "x + 1 = 9", "x = 8"}, 1, "root_unavailable", "root", 0},
      {{"√(x + 1) = 3", "x + 1 = 6", "x = 5"}, 1, "root_unavailable", "root", 0},
      {{"e^(2x) = 5", "2x = ln 5"}, 1, "real_value", "power", 0},
  };
  for (const char* notation : {"en", "pt", "fr"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(notation) + ": " + std::string(c.working[c.at]));
      const json marked = testing::mark_texts(test, c.working, notation);
      const json& mark = marked["lines"][c.at];
      EXPECT_EQ(mark["verdict"], "unjudged") << mark.dump();
      EXPECT_EQ(mark["code"], c.code);
      EXPECT_EQ(mark["unweighed"], (json{{"line", c.line}, {"what", c.what}}));
    }
  }
  // A line judged, or left unjudged for another reason, says nothing of it.
  const json judged = testing::mark_texts(test, {"2x + 1 = 7", "2x = 6"}, "en");
  EXPECT_FALSE(judged["lines"][1].contains("unweighed"));
}

// Lines left unweighed one after another each name the line they were
// compared with, which holds what could not be weighed: not the first line
// of the working, nor the first of the run, on either road.
TEST(MarkLines, UnweighedLinesInARowEachNameTheLineAboveThem) {
  testing::TestService test;
  const struct {
    std::vector<const char*> working;
    const char* what;
  } cases[] = {
      {{"ln(3x) = ln(12)", "ln(3) + ln(x) = ln(12)", "ln(x) = ln(12) − ln(3)", "ln(x) = ln(4)"}, "logarithm"},
      {{"log(2x − 2) = log 8", "log(2x − 2) − log(8) = 0", "2x − 2 = 8"}, "logarithm"},
      {{"√(x + 1) = 3", "√(x + 1) − 3 = 0", "x + 1 = 9"}, "root"},
  };
  for (const auto& c : cases) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined: " : "") + testing::working_trace(c.working));
      const json lines = testing::working_lines(c.working, joined);
      auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
      ASSERT_TRUE(marked) << marked.error().message;
      const json& marks = (*marked)["lines"];
      ASSERT_EQ(marks.size(), c.working.size());
      for (std::size_t k = 1; k < marks.size(); ++k) {
        EXPECT_EQ(marks[k]["verdict"], "unjudged") << k << ": " << marks[k].dump();
        EXPECT_EQ(marks[k]["unweighed"], (json{{"line", k - 1}, {"what", c.what}})) << k << ": " << marks[k].dump();
      }
    }
  }
}

// A trigonometric working is answered in the unit of its answer: the
// solution an answer in degrees lost is written in degrees, one in radians
// in radians (the family it kept a value of apart from the one it lost
// whole), and a wrong angle is told by the value it gives.
TEST(MarkLines, AnglesAreAnsweredInTheStudentsUnits) {
  testing::TestService test;
  const struct {
    const char* answer;
    const char* notation;
    const char* whole;  // null: no lost solution
    const char* lost;
    const char* among;
    json angle;  // null: no value told
  } cases[] = {
      {"x = 60°", "en", "x=60°+k·360°∨x=300°+k·360°", "x=300°+k·360°", "x=60°+k·360°", nullptr},
      {"x = 60°", "pt", "x=60°+k·360°∨x=300°+k·360°", "x=300°+k·360°", "x=60°+k·360°", nullptr},
      {"x = π/3", "en", "x=π/3+2kπ∨x=5π/3+2kπ", "x=5π/3+2kπ", "x=π/3+2kπ", nullptr},
      {"x = π/3", "fr", "x=π/3+2kπ∨x=5π/3+2kπ", "x=5π/3+2kπ", "x=π/3+2kπ", nullptr},
      {"x = π/4", "en", nullptr, nullptr, nullptr, {{"call", "cos(π/4)"}, {"value", "√2/2"}, {"wanted", "1/2"}}},
      {"x = 45°", "pt", nullptr, nullptr, nullptr, {{"call", "cos(45°)"}, {"value", "√2/2"}, {"wanted", "1/2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + c.answer);
    const json marked = testing::mark_texts(test, {"6cos(x) = 3", "cos(x) = 1/2", c.answer}, c.notation);
    const json& mark = marked["lines"][2];
    EXPECT_EQ(mark["verdict"], "wrong") << mark.dump();
    if (c.whole != nullptr) {
      EXPECT_EQ(mark["slip"]["kind"], "solution-lost");
      EXPECT_EQ(mark["slip"]["values"]["lost"], c.lost);
      EXPECT_EQ(mark["slip"]["values"]["among"], c.among);
      EXPECT_EQ(mark["slip"]["right"], c.whole);
      EXPECT_FALSE(mark.contains("angle"));
    } else {
      EXPECT_TRUE(mark["slip"].is_null()) << mark["slip"].dump();
      EXPECT_EQ(mark["angle"], c.angle);
    }
  }
}

// The first lines a page can keep are judged and every later one is
// answered unjudged with its reason, with or without a statement to judge
// them from: a working is never refused for its last lines. Only past the
// bound of a request's lines, or a line's length bound, is the request
// refused before any line is read, with a sentence that names the bound.
TEST(MarkLines, JudgesThePagesLinesAndAnswersTheRestUnjudged) {
  testing::TestService test;
  const auto lines_of_one = [](std::size_t count) {
    json lines = json::array();
    for (std::size_t k = 0; k < count; ++k) lines.push_back(line("x = 1"));
    return lines;
  };
  const std::string longest(kRowReadingCharacterLimit, '1');
  const struct {
    json lines;
    const char* given;    // null: no statement
    const char* refusal;  // null: marked
  } cases[] = {
      {lines_of_one(kMarkedLineLimit), nullptr, nullptr},
      {lines_of_one(kMarkedLineLimit + 1), nullptr, nullptr},
      {lines_of_one(kMarkedLineLimit + 1), "x + 1 = 2", nullptr},
      {lines_of_one(kLinesToMarkLimit), nullptr, nullptr},
      {lines_of_one(kLinesToMarkLimit + 1), nullptr, "A request to mark holds at most 1,000 lines."},
      {json::array({{{"text", "x = " + longest.substr(4)}}}), nullptr, nullptr},
      {json::array({{{"text", "x = " + longest.substr(3)}}}), nullptr,
       "A line to mark holds at most 1,024 characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines.size()) + (c.given != nullptr ? " from a statement" : ""));
    json args = {{"lines", c.lines}, {"notation", "en"}};
    if (c.given != nullptr) args["given"] = c.given;
    auto marked = test.run("mark_lines", args);
    if (c.refusal != nullptr) {
      testing::expect_command_error(marked, "invalid_request", c.refusal);
      continue;
    }
    ASSERT_TRUE(marked) << marked.error().message;
    const json& marks = (*marked)["lines"];
    ASSERT_EQ(marks.size(), c.lines.size());
    for (std::size_t k = 0; k < marks.size(); ++k) {
      const bool unsent = k >= kMarkedLineLimit;
      EXPECT_EQ(marks[k]["code"] == "too_long", unsent) << k << ": " << marks[k].dump();
      if (unsent) {
        EXPECT_EQ(marks[k]["verdict"], "unjudged") << k;
      }
    }
  }
}

// The statement of an exercise is not one of the student's lines: a full
// page written for it is judged to its last line, as the same page alone.
TEST(MarkLines, AFullPageWrittenForAnExerciseIsJudgedToItsLastLine) {
  testing::TestService test;
  // Each line another equation of the one root, so each is an item of its own.
  json full = json::array({line("x + 1 = 2")});
  for (std::size_t k = 1; full.size() < kPageLineLimit; ++k) {
    full.push_back({{"text", std::to_string(k) + "x = " + std::to_string(k)}, {"joined", true}});
  }
  auto alone = test.run("mark_lines", {{"lines", full}, {"notation", "en"}});
  auto given = test.run("mark_lines", {{"lines", full}, {"notation", "en"}, {"given", "2x + 2 = 4"}});
  ASSERT_TRUE(alone) << alone.error().message;
  ASSERT_TRUE(given) << given.error().message;
  ASSERT_EQ((*given)["lines"].size(), kPageLineLimit);
  const json& last = (*given)["lines"].back();
  EXPECT_EQ(last["verdict"], "ok") << last.dump();
  EXPECT_EQ(last["verdict"], (*alone)["lines"].back()["verdict"]);
}

// A sum written out is read and judged up to the reader's node bound
// whatever its length, at every length on each side of that bound; a line
// past it is unjudged with its reason, and the lines around it are judged.
TEST(MarkLines, ALongSumIsJudgedToTheNodeBoundAndTheRestJudged) {
  testing::TestService test;
  for (std::size_t operands = 60; operands <= 66; ++operands) {
    SCOPED_TRACE(operands);
    std::string sum = "1";
    for (std::size_t k = 1; k < operands; ++k) sum += "+0";
    auto marked = test.run("mark_lines", {{"lines", {line("x = 1"), {{"text", "x = " + sum}, {"joined", true}},
                                                     {{"text", "x = 1"}, {"joined", true}}}},
                                          {"notation", "en"}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& deep = (*marked)["lines"][1];
    // x and the operands with their signs: 2·operands nodes of at most 128.
    if (operands <= 64) {
      EXPECT_EQ(deep["verdict"], "ok") << deep.dump();
    } else {
      EXPECT_EQ(deep["verdict"], "unjudged") << deep.dump();
      EXPECT_EQ(deep["code"], "syntax_limit") << deep.dump();
    }
    EXPECT_EQ((*marked)["lines"][2]["verdict"], "ok") << (*marked)["lines"][2].dump();
  }
}

// A flat sum is no nesting: 1 | = 1 + 1 + … is judged (wrong, with its
// value) at every length the reader reads; what nests past the reader's
// levels, a sum inside a product inside a sum at each bracket, is unjudged.
TEST(MarkLines, AFlatSumIsJudgedAndOnlyNestingIsRefused) {
  testing::TestService test;
  const auto ones = [](int count) {
    std::string text = "= 1";
    for (int k = 1; k < count; ++k) text += "+1";
    return text;
  };
  const auto nested = [](int brackets, std::string_view inner) {
    std::string text(inner);
    for (int k = 0; k < brackets; ++k) text = "1 + 2(" + text + ")";
    return "y = " + text;
  };
  const struct {
    std::string first;
    std::string then;
    const char* verdict;
    const char* code;
  } cases[] = {
      {"1", ones(48), "wrong", nullptr},
      {"1", ones(49), "wrong", nullptr},
      {"1", ones(63), "wrong", nullptr},
      {"1", ones(64), "wrong", nullptr},
      {"y = 1", nested(23, "-1"), "wrong", nullptr},  // 48 levels
      {"y = 1", nested(24, "1"), "unjudged", "syntax_limit"},  // 49 levels
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.then);
    auto marked = test.run("mark_lines", {{"lines", {{{"text", c.first}}, {{"text", c.then}, {"joined", true}}}},
                                          {"notation", "en"}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& last = (*marked)["lines"][1];
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    if (c.code != nullptr) {
      EXPECT_EQ(last["code"], c.code) << last.dump();
    }
  }
}

// A working marked on both roads, lines apart and joined: each marking's
// lines handed to `check`, with whether they were joined.
template <class Check>
void check_both_roads(testing::TestService& test, const char* notation, const std::vector<const char*>& working,
                      const Check& check) {
  SCOPED_TRACE(std::string(notation) + ": " + testing::working_trace(working));
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "joined" : "apart");
    const json marked = testing::mark_working_on_road(test, working, notation, joined);
    check(marked["lines"], joined);
  }
}

// Below a first line the marker cannot read (a logarithm of a base below
// 1), the next line is only where the checking starts: an answer right
// against it, on either road, rests on an unchecked line and is not shown
// plainly right, whether it is the answer or not (−2 < y < 7 is).
TEST(MarkLines, AnAnswerBelowAnUnreadFirstLineRestsOnIt) {
  testing::TestService test;
  const struct {
    const char* notation;
    std::vector<const char*> working;
  } cases[] = {
      {"en", {"log_{1/3}(y + 2) > −2", "y + 2 < 9", "y < 7"}},
      {"pt", {"log_{1/2}(t + 3) < −2", "t + 3 > 4", "t > 1"}},
      {"fr", {"log_{1/3}(2y − 1) = −2", "2y − 1 = 9", "2y = 10", "y = 5"}},
  };
  for (const auto& c : cases) {
    check_both_roads(test, c.notation, c.working, [](const json& lines, bool joined) {
      // The base is still refused, as it was.
      EXPECT_EQ(lines[0]["verdict"], "unjudged");
      EXPECT_EQ(lines[0]["code"], "interpretation_needed");
      EXPECT_EQ(lines[1]["verdict"], joined ? "unjudged" : "given") << lines[1].dump();
      const json& last = lines.back();
      EXPECT_EQ(last["verdict"], "ok") << last.dump();
      ASSERT_TRUE(last.contains("restsOn")) << last.dump();
      // Apart, the unread first line; joined, the line below it, whose
      // premise went unread.
      EXPECT_EQ(last["restsOn"], joined ? 1 : 0);
      EXPECT_EQ(lines[last["restsOn"].get<std::size_t>()]["verdict"], "unjudged");
    });
  }
  // A first line that is read keeps its road: the answer rests on nothing.
  const json read = testing::mark_working(test, {"log_3(y + 2) > 2", "y + 2 > 9", "y > 7"}, "en");
  EXPECT_EQ(read["lines"].back()["verdict"], "ok") << read.dump();
  EXPECT_FALSE(read["lines"].back().contains("restsOn")) << read.dump();
}

// The line below an unread first line may have dropped that line's domain:
// a line that only leaves out values of it (1 < x < 5 under x − 1 < 4,
// where the logarithm needs x − 1 > 0) is not wrong, whatever it leaves out,
// since where the unread line has a value cannot be told, and its answer
// rests on the unread line. A line that keeps a value the line above lacks
// is wrong, with that value as its witness, on either road.
TEST(MarkLines, ALineBelowAnUnreadFirstLineIsWrongOnlyForAValueItKeeps) {
  testing::TestService test;
  const struct {
    const char* notation;
    std::vector<const char*> working;
    const char* last;  // the last line's verdict
  } cases[] = {
      {"en", {"log_{1/4}(x − 1) > −1", "x − 1 < 4", "1 < x < 5"}, "ok"},
      {"en", {"log_{1/5}(a) ≥ −1", "a ≤ 5", "0 < a ≤ 5"}, "ok"},
      {"pt", {"log_{3/2}(2t + 1) < 2", "2t + 1 < 9/4", "−1/2 < t < 5/8"}, "ok"},
      {"en", {"log_{1/4}(x − 1) > −1", "x − 1 < 4", "x < 5", "1 < x < 5"}, "ok"},
      {"en", {"log_{1/2}(y^2 − 9) ≥ −4", "y^2 − 9 ≤ 16", "−5 ≤ y < −3 or 3 < y ≤ 5"}, "ok"},
      // Values lost where the unread line may have one cannot be told from
      // a domain put back.
      {"en", {"log_{1/4}(x − 1) > −1", "x − 1 < 4", "2 < x < 5"}, "ok"},
      {"en", {"log_{1/4}(x − 1) > −1", "x − 1 < 4", "0 < x < 6"}, "wrong"},
      {"en", {"log_{1/4}(x − 1) > −1", "x − 1 < 4", "x < 6"}, "wrong"},
      {"pt", {"log_{1/5}(a) ≥ −1", "a ≤ 5", "0 < a ≤ 7"}, "wrong"},
      {"en", {"log_{1/2}(y^2 − 9) ≥ −4", "y^2 − 9 ≤ 16", "−5 ≤ y < −3 or 3 < y ≤ 6"}, "wrong"},
  };
  for (const auto& c : cases) {
    check_both_roads(test, c.notation, c.working, [&c](const json& lines, bool) {
      EXPECT_EQ(lines[0]["code"], "interpretation_needed");
      const json& last = lines.back();
      EXPECT_EQ(last["verdict"], c.last) << last.dump();
      if (std::string_view(c.last) == "ok") {
        ASSERT_TRUE(last.contains("restsOn")) << last.dump();
        EXPECT_EQ(lines[last["restsOn"].get<std::size_t>()]["verdict"], "unjudged");
      } else {
        // The witness is a value the line keeps and the line above lacks.
        EXPECT_EQ(last["witness"]["here"]["holds"], true) << last.dump();
        EXPECT_EQ(last["witness"]["above"]["holds"], false) << last.dump();
      }
    });
  }
}

}  // namespace
}  // namespace kelvra::app::mark_lines_test
