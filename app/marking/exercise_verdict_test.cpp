#include "app/marking/exercise_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::app::exercise_verdict_test {
namespace {

// One letter a line: g given, o ok, p ok against the problem, w wrong,
// u unjudged, c ok carried from a mistake, r ok returning to the working,
// s ok against the unjudged line just above it, n ok put into the first line
// with no other solution looked for.
std::vector<LineVerdict> marks(std::string_view letters) {
  std::vector<LineVerdict> made;
  for (const char letter : letters) {
    LineVerdict mark;
    switch (letter) {
      case 'g': mark.verdict = "given"; break;
      case 'o': mark.verdict = "ok"; break;
      case 'p': mark.verdict = "ok"; mark.problem = true; break;
      case 'w': mark.verdict = "wrong"; break;
      case 'c': mark.verdict = "ok"; mark.carried = true; break;
      case 'r': mark.verdict = "ok"; mark.returns = true; break;
      case 's': mark.verdict = "ok"; mark.against = made.size() - 1; mark.rests_on = made.size() - 1; break;
      case 'n': mark.verdict = "ok"; mark.against = 0; mark.unsought = true; break;
      default: mark = verdict_with_code("too_long"); break;
    }
    made.push_back(mark);
  }
  return made;
}

TEST(ExerciseVerdict, OneRowPerCode) {
  const struct {
    std::string_view lines;
    std::string_view code;
  } cases[] = {
      {"", "empty"},
      {"gu", "none_checked"},
      {"g", "none_checked"},
      {"goo", "clean"},
      {"gpu", "answer_holds"},
      {"gou", "result_holds"},
      {"goug", "clean_in_part"},
      {"gus", "answer_unchecked"},
      {"gusu", "answer_unchecked"},
      {"gun", "answer_unsought"},
      {"gn", "answer_unsought"},
      {"gwcr", "fault_returned"},
      {"gwc", "fault_carried"},
      {"gow", "fault_last"},
      {"gowu", "fault_last"},  // nothing judged after it
      {"gwo", "faults"},
      {"gwow", "faults"},
  };
  for (const auto& [lines, code] : cases) {
    EXPECT_EQ(exercise_verdict(marks(lines), 0).code, code) << lines;
  }
}

// A right working that left a root behind names it; a wrong line still
// speaks first.
TEST(ExerciseVerdict, ALostRootIsNamedUnlessALineIsWrong) {
  const nlohmann::json lost{{"kind", "root-lost"}, {"line", 1}, {"values", {{"lost", "3"}}}};
  const Verdict named = exercise_verdict(marks("goo"), 0, lost);
  EXPECT_EQ(named.code, "root_lost");
  EXPECT_EQ(named.line, 1u);
  EXPECT_EQ(named.lost, lost);
  EXPECT_EQ(named.right, 2u);
  EXPECT_EQ(exercise_verdict(marks("gou"), 0, lost).code, "root_lost");
  EXPECT_EQ(exercise_verdict(marks("gwc"), 0, lost).code, "fault_carried");
  EXPECT_FALSE(exercise_verdict(marks("gwc"), 0, lost).lost);

  // The page speaks of the exercise that lost a root before a clean one.
  std::vector<MarkedExercise> exercises(2);
  exercises[0].lines.resize(1);
  exercises[0].verdict = exercise_verdict(marks("goo"), 0);
  exercises[1].lines.resize(1);
  exercises[1].verdict = exercise_verdict(marks("goo"), 1, lost);
  EXPECT_EQ(page_verdict(exercises).exercise, 1u);
}

TEST(ExerciseVerdict, CountsAndPositions) {
  const Verdict verdict = exercise_verdict(marks("gowuwcr"), 3);
  EXPECT_EQ(verdict.exercise, 3u);
  EXPECT_EQ(verdict.right, 3u);  // a carried and a returning line are right too
  EXPECT_EQ(verdict.wrong, 2u);
  EXPECT_EQ(verdict.unchecked, 1u);
  EXPECT_EQ(verdict.checked, 5u);
  EXPECT_EQ(verdict.line, 2u);
  EXPECT_EQ(verdict.first_unchecked, (UncheckedLine{3, "too_long"}));
  EXPECT_EQ(verdict.returns_at, std::nullopt);  // only named for a single fault

  const Verdict returned = exercise_verdict(marks("gwocr"), 0);
  EXPECT_EQ(returned.code, "fault_returned");
  EXPECT_EQ(returned.line, 1u);
  EXPECT_EQ(returned.returns_at, 4u);
  EXPECT_EQ(returned.first_unchecked, std::nullopt);
}

MarkedExercise exercise(std::string_view lines, std::uint64_t index, bool statement = false) {
  MarkedExercise made;
  for (const LineVerdict& mark : marks(lines)) {
    MarkedLine line;
    line.mark = mark;
    made.lines.push_back(line);
  }
  std::vector<LineVerdict> judged = marks(lines);
  made.verdict = exercise_verdict(judged, index);
  if (statement) made.statement = ExerciseStatement{true};
  return made;
}

TEST(ExerciseVerdict, PageSpeaksOfTheFirstFaultElseTheFirstWorking) {
  EXPECT_EQ(page_verdict({}).code, "empty");
  EXPECT_EQ(page_verdict({exercise("go", 0), exercise("gw", 1), exercise("gww", 2)}).exercise, 1u);
  // A statement and an exercise without lines are passed over.
  EXPECT_EQ(page_verdict({exercise("u", 0, true), exercise("", 1), exercise("go", 2)}).exercise, 2u);
  EXPECT_EQ(page_verdict({exercise("u", 0, true), exercise("", 1)}).exercise, 0u);
}

}  // namespace
}  // namespace kelvra::app::exercise_verdict_test
