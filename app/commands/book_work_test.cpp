/*
 * Runs book_work through a TestService and compares its JSON replies and errors with expected
 * ones; only the gate book_keep_checked_steps is called directly, with verdicts made up for it.
 * The cases go from argument errors and engine refusals to plain readings and then to the
 * operations whose new lines the marker judges. Most tests list the data folder before and after
 * their commands, to hold book_work to leaving the notebook store alone.
 */
#include "app/commands/book_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/service_fixture.h"

namespace kelvra::app::book_work_test {
namespace {

using nlohmann::json;
using testing::TestService;
constexpr auto expect_error = testing::expect_command_error;

// The command keeps its own sentences in an unnamed namespace, out of reach here, so a sentence
// that changes there has to change here as well.
constexpr const char* kOpRequired =
    "Name what to do with the working: annotate, broken, full, numbers, vary, like, offers, attempt, next or weigh.";
constexpr const char* kLinesRequired = "Supply the lines of the working.";
constexpr const char* kLineNotText = "Each line is a text.";
constexpr const char* kLineRequired = "Supply the line.";

// The value 2^64 - 1, past which a seed would wrap to 0.
constexpr std::uint64_t kLastSeed = std::numeric_limits<std::uint64_t>::max();

// A working the engine reads move by move: the constant to the right,
// collect, divide by the coefficient.
json school_working() { return json{"2x+3=7", "2x=7-3", "2x=4", "x=2"}; }

CommandAnswer book(TestService& test, json args) { return test.run("book_work", std::move(args)); }

// For commands that must succeed, a refusal word included, since {"refused": word} is a successful
// reply. A failed command is recorded and gives a JSON null, so the caller's next check fails too.
// The arguments are copied into the call because the failure message still prints them.
json reply_of(TestService& test, json args) {
  auto answer = book(test, args);
  // The streamed text is evaluated only when the expectation fails, so error() is not touched on
  // an answer that holds a value.
  EXPECT_TRUE(answer) << args.dump() << ": " << answer.error().message;
  return answer ? *answer : json();
}

json refused(const char* word) { return json{{"refused", word}}; }

// at() throws on an absent member, so every step has to carry authors, with an explicit null for a
// step laid in between.
std::vector<json> authors_of(const json& steps) {
  std::vector<json> authors;
  for (const json& step : steps) authors.push_back(step.at("authors"));
  return authors;
}

// Book work reads and writes nothing of the notebook store: the data folder
// holds the same files after its operations as before them.
std::vector<std::filesystem::path> data_files(const TestService& test) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(test.folder.path())) {
    // Only paths are gathered, so equal lists mean that nothing was created, removed or renamed.
    files.push_back(entry.path());
  }
  // A directory iterator promises no order, so two listings can be compared only once sorted.
  std::ranges::sort(files);
  return files;
}

// The reading order is op, then the lines, then the texts of the operation, and the first failure
// decides the sentence. "Full" and "fulls" show that the name must match whole and by case. The
// weigh case with an empty array gets past the lines and fails at the missing first, so having no
// lines is not an argument error.
TEST(BookWorkArguments, MissingOrMalformedArgumentsFailInReadingOrder) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  struct Case {
    json args;
    const char* message;
  };
  const Case cases[] = {
      {json::object(), kOpRequired},
      {json::array({"annotate"}), kOpRequired},
      {{{"op", "Full"}, {"lines", {"x=1"}}}, kOpRequired},
      {{{"op", "fulls"}, {"lines", {"x=1"}}}, kOpRequired},
      {{{"op", 3}}, kOpRequired},
      {{{"op", "annotate"}}, kLinesRequired},
      {{{"op", "full"}, {"lines", "x=1"}}, kLinesRequired},
      // The lines are read before the first line of weigh.
      {{{"op", "weigh"}, {"first", 2}}, kLinesRequired},
      {{{"op", "like"}, {"lines", {"2x=4", 3}}}, kLineNotText},
      {{{"op", "vary"}, {"lines", {nullptr}}, {"value", 5}}, kLineNotText},
      {{{"op", "numbers"}, {"line", 3}}, kLineRequired},
      {{{"op", "offers"}}, kLineRequired},
      {{{"op", "next"}, {"lines", {"x=1"}}}, kLineRequired},
      {{{"op", "broken"}, {"above", "x=1"}}, kLineRequired},
      {{{"op", "broken"}, {"below", "x=1"}}, kLineRequired},
      {{{"op", "weigh"}, {"lines", json::array()}}, kLineRequired},
      {{{"op", "attempt"}, {"lines", {"x=1"}}, {"at", 0}}, kLineRequired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    expect_error(book(test, c.args), "invalid_request", c.message);
  }
  EXPECT_EQ(data_files(test), files);
}

// Each bound is tried on both sides: 100 lines and 1,024 characters are answered, 101 and 1,025
// are refused. The long line also stands once as a second line, once as below and once as first,
// since each text is checked on its own.
TEST(BookWorkArguments, LinesPastTheBoundsOfAMarkedPageAreRefusedWithItsSentences) {
  TestService test;
  constexpr const char* kTooMany = "A page holds at most 100 lines.";
  constexpr const char* kTooLong = "A line to mark holds at most 1,024 characters.";
  // Every line made here is a valid short one, so only the count can bring a refusal.
  const auto lines = [](std::size_t count) {
    json texts = json::array();
    for (std::size_t i = 0; i < count; ++i) texts.push_back("x=1");
    return texts;
  };
  // Counted in characters: "é" is two bytes and one character.
  const auto line = [](std::size_t characters) { return "x=" + std::string(characters - 3, '1') + "é"; };
  struct Case {
    json args;
    const char* refusal;  // none: answered
  };
  // line(1'024) is "x=", 1,021 ones and "é", which makes 1,024 characters in 1,025 bytes. A bound
  // counted in bytes would refuse this case, which must be answered.
  const Case cases[] = {
      {{{"op", "annotate"}, {"lines", lines(100)}}, nullptr},
      {{{"op", "annotate"}, {"lines", lines(101)}}, kTooMany},
      {{{"op", "annotate"}, {"lines", lines(5'000)}}, kTooMany},
      {{{"op", "numbers"}, {"line", line(1'024)}}, nullptr},
      {{{"op", "numbers"}, {"line", line(1'025)}}, kTooLong},
      {{{"op", "numbers"}, {"line", line(1'000'000)}}, kTooLong},
      {{{"op", "annotate"}, {"lines", {"x=1", line(1'025)}}}, kTooLong},
      {{{"op", "broken"}, {"above", "x=1"}, {"below", line(1'025)}}, kTooLong},
      {{{"op", "weigh"}, {"lines", {"x=1"}}, {"first", line(1'025)}}, kTooLong},
  };
  for (const Case& c : cases) {
    // The trace is cut because the longest arguments run to a million characters.
    SCOPED_TRACE(c.args.dump().substr(0, 60));
    // A case without a refusal asks only for success; its reply is not compared.
    if (c.refusal == nullptr) {
      EXPECT_TRUE(book(test, c.args));
    } else {
      expect_error(book(test, c.args), "invalid_request", c.refusal);
    }
  }
}

// The engine's refusal words are answered before the refused working would go to the marker, so
// none of these cases expects "unchecked".
TEST(BookWorkRefusals, EachWordWithoutAMarkerRun) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  // The first line has the single solution 4. With its number at position 0, the 2, changed to 1
  // it becomes x+3=x+7, which no x solves. The "at" given as the text "2" must also change that
  // first number and not the 7 at position 2.
  const json no_single = {"2x+3=x+7", "2x-x+3=7", "x+3=7", "x=7-3", "x=4"};
  struct Case {
    json args;
    json reply;
  };
  const Case cases[] = {
      // No first line to begin from.
      {{{"op", "full"}, {"lines", json::array()}}, refused("unread")},
      {{{"op", "vary"}, {"lines", json::array()}, {"value", 5}}, refused("unread")},
      {{{"op", "like"}, {"lines", json::array()}}, refused("unread")},
      {{{"op", "vary"}, {"lines", {"2x+3=7", "x="}}, {"value", 5}}, refused("unread")},
      {{{"op", "vary"}, {"lines", {"2x+3=7", "x=100"}}, {"value", 5}}, refused("no-recipe")},
      {{{"op", "attempt"}, {"lines", {"2x+3=7"}}, {"move", "Keep-sign"}}, refused("no-recipe")},
      // The changed first line, as the varied exercise would start, comes
      // with the refusal; "at" that is no whole number counts as 0.
      {{{"op", "vary"}, {"lines", no_single}, {"value", 1}},
       {{"line", "x+3=x+7"}, {"refused", "no-single-solution"}}},
      {{{"op", "vary"}, {"lines", no_single}, {"at", -1}, {"value", 1}},
       {{"line", "x+3=x+7"}, {"refused", "no-single-solution"}}},
      {{{"op", "vary"}, {"lines", no_single}, {"at", 1.5}, {"value", 1}},
       {{"line", "x+3=x+7"}, {"refused", "no-single-solution"}}},
      {{{"op", "vary"}, {"lines", no_single}, {"at", "2"}, {"value", 1}},
       {{"line", "x+3=x+7"}, {"refused", "no-single-solution"}}},
      {{{"op", "like"}, {"lines", {"x=x"}}}, refused("none-found")},
      {{{"op", "vary"}, {"lines", school_working()}, {"at", 3}, {"value", 5}}, refused("no-number")},
      {{{"op", "attempt"}, {"lines", school_working()}, {"at", 4}, {"move", "numbers-right"}}, refused("no-number")},
  };
  // The move "Keep-sign" is refused above, while "keep-sign" on the same line is answered in the
  // attempt test, so case counts in move names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // The whole reply is compared, so a "line" member beside any refusal other than
    // "no-single-solution" would fail the case.
    EXPECT_EQ(reply_of(test, c.args), c.reply);
  }
  // A value is a whole number from 1 to 999; anything else is no number.
  for (const json& value : {json(), json(0), json(1000), json(-1), json(5.5), json("5")}) {
    SCOPED_TRACE(value.dump());
    // Position 1 is the 3 of 2x+3=7, a number that exists, so the refusal can come only from the
    // value.
    json args = {{"op", "vary"}, {"lines", school_working()}, {"at", 1}};
    // The null entry stands for leaving the member out, not for sending a null.
    if (!value.is_null()) args["value"] = value;
    EXPECT_EQ(reply_of(test, args), refused("no-number"));
  }
  EXPECT_EQ(data_files(test), files);
}

TEST(BookWorkReplies, OperationsWithoutAMarkerCheck) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  struct Case {
    json args;
    json reply;
  };
  // These are the moves the annotate cases expect: 2x+1=5 to 2x=5-1 takes 1 from both sides, and
  // 2x=6 to x=3 divides both by 2. The moves array has one entry per line, null for the first
  // line, for the unfinished "x=" and for the line right after it.
  const json subtract = {{"does", "subtract"}, {"axioms", {2}}, {"by", "1"}, {"by_latex", "1"}};
  const json divide = {{"does", "divide"}, {"axioms", {4}}, {"by", "2"}, {"by_latex", "2"}};
  // In the numbers cases of_x depends only on the character right after the number: in 2(x+1) the
  // 2 is followed by "(" and gives true, the 1 by ")" and gives false. That line has no "=", so
  // the line's length stands in for its position and both numbers are on the left.
  const Case cases[] = {
      {{{"op", "numbers"}, {"line", "3x+2=11"}},
       {{"numbers",
         {{{"at", 0}, {"value", "3"}, {"side", "left"}, {"of_x", true}},
          {{"at", 1}, {"value", "2"}, {"side", "left"}, {"of_x", false}},
          {{"at", 2}, {"value", "11"}, {"side", "right"}, {"of_x", false}}}}}},
      {{{"op", "numbers"}, {"line", "2(x+1)"}},
       {{"numbers",
         {{{"at", 0}, {"value", "2"}, {"side", "left"}, {"of_x", true}},
          {{"at", 1}, {"value", "1"}, {"side", "left"}, {"of_x", false}}}}}},
      {{{"op", "annotate"}, {"lines", {"2x+1=5", "2x=5-1", "x=", "x=2"}}},
       {{"moves", {nullptr, subtract, nullptr, nullptr}}}},
      {{{"op", "annotate"}, {"lines", {"2x=6", "x=3"}}}, {{"moves", {nullptr, divide}}}},
      {{{"op", "annotate"}, {"lines", json::array()}}, {{"moves", json::array()}}},
      {{{"op", "broken"}, {"above", "2x+1=5"}, {"below", "2x=5"}},
       {{"broken",
         {{"left", {{"does", "subtract"}, {"by", "1"}, {"by_latex", "1"}, {"gone", "1"}}},
          {"right", {{"does", "none"}}},
          {"axiom", 2}}}}},
      {{{"op", "broken"}, {"above", "2x=6"}, {"below", "x=3"}}, {{"broken", nullptr}}},
      {{{"op", "broken"}, {"above", "2x=6"}, {"below", "x="}}, {{"broken", nullptr}}},
      {{{"op", "offers"}, {"line", "2x+3=7"}},
       {{"offers",
         {{{"id", "numbers-right"}, {"right", true}, {"values", {{"adds", "false"}, {"by", "3"}}}},
          {{"id", "keep-sign"}, {"right", false}, {"values", {{"signed", "3"}, {"term", "3"}}}},
          {{"id", "divide-one"}, {"right", false}, {"values", {{"by", "2"}, {"term", "2x"}}}}}}}},
      {{{"op", "offers"}, {"line", "x="}}, {{"offers", json::array()}}},
      {{{"op", "weigh"}, {"lines", {"2x+1=5", "2x=4", "x=3"}}, {"first", "2x+1=5"}},
       {{"lines",
         {{{"left", "5"}, {"right", "5"}, {"level", true}},
          {{"left", "4"}, {"right", "4"}, {"level", true}},
          {{"left", "2"}, {"right", "3"}, {"level", false}}}},
        {"x", "2"}}},
      {{{"op", "weigh"}, {"lines", {"x+1=x+2"}}, {"first", "x+1=x+2"}}, {{"lines", nullptr}}},
  };
  // The weigh case puts the solution of first into every line: 2x+1=5 gives x=2, so 2x=4 weighs 4
  // against 4 and is level, while x=3 weighs 2 against 3 and is not. When first has no single
  // solution, as with x+1=x+2, lines is null and there is no x member.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(reply_of(test, c.args), c.reply);
  }
  EXPECT_EQ(data_files(test), files);
}

TEST(BookWorkGate, GivenLinesStayAndLaidInStepsNeedAnOk) {
  // Builds a step from the two things the gate looks at or the test reads back: its text, and
  // authors, which is empty for a step laid in between.
  const auto step = [](const char* text, std::optional<std::uint64_t> authors) {
    return core::FullWorkingStep{text, text, std::nullopt, authors};
  };
  // The first step has authors 0. The gate asks whether authors holds a value, not whether it is
  // non-zero, so the first given line counts as given.
  const std::vector<core::FullWorkingStep> steps = {
      step("given", 0),   step("ok", std::nullopt),          step("wrong", std::nullopt), step("wrong given", 1),
      step("unjudged", std::nullopt), step("unmarked given", 2), step("unmarked", std::nullopt)};
  // Five verdicts for seven steps: the last two steps have none, which must count as not accepted
  // rather than be read past the end.
  const std::vector<std::string> verdicts = {"given", "ok", "wrong", "wrong", "unjudged"};
  std::vector<std::string> kept;
  for (const auto& s : book_keep_checked_steps(steps, verdicts)) kept.push_back(s.text);
  // Only "ok" passes by its verdict. "given", "wrong given" and "unmarked given" stay because they
  // have authors; "wrong", "unjudged" and "unmarked" have neither and go.
  EXPECT_EQ(kept, (std::vector<std::string>{"given", "ok", "wrong given", "unmarked given"}));
  // The loop runs over the steps, so verdicts left over add nothing.
  EXPECT_TRUE(book_keep_checked_steps({}, verdicts).empty());
}

TEST(BookWorkMarked, FullLaysInAcceptedStepsAndKeepsWrongGivenLines) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  // A transposing step is split; the marker accepts the line laid in.
  const json split = reply_of(test, {{"op", "full"}, {"lines", {"2x+3=x+7", "2x-x=7-3"}}});
  // The test has to stop here when the member is absent, because operator[] on a const json is
  // undefined for a missing key.
  ASSERT_TRUE(split.contains("steps")) << split.dump();
  // authors holds the position of the given line, 0 and 1 here, and the null between them is the
  // step laid in.
  EXPECT_EQ(authors_of(split["steps"]), (std::vector<json>{0, nullptr, 1}));
  EXPECT_TRUE(split["steps"][1].contains("moved")) << split.dump();
  EXPECT_FALSE(split["steps"][0].contains("moved"));

  // A given line stays even when the marker finds it wrong.
  const json wrong = reply_of(test, {{"op", "full"}, {"lines", {"2x+3=7", "x=100"}}});
  // x=100 does not follow from 2x+3=7, where x is 2. It stays because it was given, and no step is
  // laid in before it.
  EXPECT_EQ(authors_of(wrong.at("steps")), (std::vector<json>{0, 1}));

  EXPECT_EQ(data_files(test), files);
}

TEST(BookWorkMarked, AttemptAnswersOnlyWhenTheVerdictsAgreeWithTheMove) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  // With no "at" the command uses 0.
  const json right = reply_of(test, {{"op", "attempt"}, {"lines", {"2x+3=7"}}, {"move", "numbers-right"}});
  ASSERT_TRUE(right.contains("attempt")) << right.dump();
  EXPECT_EQ(right["attempt"]["right"], true);
  EXPECT_FALSE(right["attempt"].contains("broken"));
  const json& verdicts = right["verdicts"];
  // The reply pairs verdicts and lines by position, the statement included, so both arrays must
  // have the same length.
  ASSERT_EQ(verdicts.size(), right["attempt"]["lines"].size());
  EXPECT_EQ(verdicts[0], "given");
  // Starts at 1 because the statement's verdict is "given", not "ok".
  for (std::size_t i = 1; i < verdicts.size(); ++i) EXPECT_EQ(verdicts[i], "ok") << i;

  // A tempting wrong move: the marker must reject the line it made.
  const json wrong = reply_of(test, {{"op", "attempt"}, {"lines", {"2x+3=7"}}, {"move", "keep-sign"}});
  ASSERT_TRUE(wrong.contains("attempt")) << wrong.dump();
  // Carrying the 3 across with its sign kept amounts to 2x=10, while the given line has x=2. The
  // reply is still a full attempt: a wrong move is shown as long as the marker calls the first
  // line it made "wrong".
  EXPECT_EQ(wrong["attempt"]["right"], false);
  EXPECT_EQ(wrong["attempt"]["broken"]["axiom"], 1);
  EXPECT_EQ(wrong["verdicts"][1], "wrong");
  EXPECT_EQ(wrong["attempt"]["check"]["holds"], false);

  // Moving a 0 without changing its sign is no mistake: the marker accepts
  // the line, so the wrong move is not shown as one.
  EXPECT_EQ(reply_of(test, {{"op", "attempt"}, {"lines", {"2x+0=7"}}, {"move", "keep-sign"}}), refused("unchecked"));
  EXPECT_EQ(data_files(test), files);
}

TEST(BookWorkMarked, NextIsShownOnlyWhenTheMarkerAcceptsIt) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  const json next = reply_of(test, {{"op", "next"}, {"line", "2x+1=5"}});
  ASSERT_TRUE(next["next"].is_object()) << next.dump();
  EXPECT_TRUE(next["next"]["text"].is_string());
  EXPECT_TRUE(next["next"]["latex"].is_string());
  EXPECT_EQ(next["next"]["moved"]["does"], "subtract");
  // Null is a successful reply with no refusal word. It is the same whether the engine has no next
  // line or the marker does not accept the one proposed.
  for (const char* line : {"x=3", "x="}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(reply_of(test, {{"op", "next"}, {"line", line}}), (json{{"next", nullptr}}));
  }
  EXPECT_EQ(data_files(test), files);
}

TEST(BookWorkMarked, VaryAnswersTheCheckedWorking) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  // 1 and 999 are the ends of the range and both accepted.
  for (const int value : {1, 999}) {
    SCOPED_TRACE(value);
    // Position 1 is the 3 of 2x+3=7. The value 999 gives 2x+999=7 with x=-496, so a negative
    // solution is no reason to refuse.
    const json varied = reply_of(test, {{"op", "vary"}, {"lines", school_working()}, {"at", 1}, {"value", value}});
    ASSERT_TRUE(varied.contains("worked")) << varied.dump();
    EXPECT_EQ(varied["worked"]["lines"].size(), 4u);
    EXPECT_EQ(varied["worked"]["check"]["holds"], true);
  }
  // With the value 1 the exercise is 2x+1=7, so x is 3; the reply carries it as text.
  EXPECT_EQ(reply_of(test, {{"op", "vary"}, {"lines", school_working()}, {"at", 1}, {"value", 1}})["worked"]["check"]
                ["value"],
            "3");
  EXPECT_EQ(data_files(test), files);
}

TEST(BookWorkMarked, LikeReportsTheSeedThatPassed) {
  TestService test;
  const std::vector<std::filesystem::path> files = data_files(test);
  const json first = reply_of(test, {{"op", "like"}, {"lines", school_working()}});
  ASSERT_TRUE(first.contains("worked")) << first.dump();
  const std::uint64_t seed = first["seed"].get<std::uint64_t>();
  EXPECT_GE(seed, 1u);
  // With no seed given the tries begin at 1, and twelve of them end at 12.
  EXPECT_LE(seed, 12u);
  EXPECT_EQ(first["worked"]["lines"].size(), 4u);
  EXPECT_EQ(first["worked"]["check"]["holds"], true);
  // A seed that is no whole number counts as 1; the same seed gives the
  // same exercise.
  EXPECT_EQ(reply_of(test, {{"op", "like"}, {"lines", school_working()}, {"seed", "9"}}), first);
  // Equality covers the reported seed as well as the working, so the search must begin at the same
  // seed and stop at the same one each time.
  EXPECT_EQ(reply_of(test, {{"op", "like"}, {"lines", school_working()}, {"seed", 1}}), first);
  // The thirteenth value below the last is still tried: twelve seeds end
  // exactly at the top without wrapping.
  const json top = reply_of(test, {{"op", "like"}, {"lines", school_working()}, {"seed", kLastSeed - 12}});
  ASSERT_TRUE(top.contains("seed")) << top.dump();
  // A seed that had wrapped would come back as a small number and fail this lower bound.
  EXPECT_GE(top["seed"].get<std::uint64_t>(), kLastSeed - 12);
  // The seeds near the top are tried too, up to the last value itself.
  for (const std::uint64_t seed : {kLastSeed - 11, kLastSeed - 4, kLastSeed}) {
    // The tries shrink with the room left: from kLastSeed - 11 there are still twelve, ending on
    // kLastSeed itself, from kLastSeed - 4 there are five, and from kLastSeed just one.
    SCOPED_TRACE(seed);
    const json near_top = reply_of(test, {{"op", "like"}, {"lines", school_working()}, {"seed", seed}});
    // If none of the tries passed the marker, the reply would be "unchecked" without a seed. For
    // kLastSeed the single try therefore has to pass.
    ASSERT_TRUE(near_top.contains("seed")) << near_top.dump();
    EXPECT_GE(near_top["seed"].get<std::uint64_t>(), seed);
    EXPECT_EQ(near_top["worked"]["check"]["holds"], true);
  }
  EXPECT_EQ(data_files(test), files);
}

}  // namespace
}  // namespace kelvra::app::book_work_test
