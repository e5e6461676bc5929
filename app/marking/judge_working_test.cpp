/*
 * Runs short workings through judge_working and checks the verdicts line by line. Each test builds
 * its lines, has the fixture run the judging to its end on a test service, and asserts that it
 * succeeded before reading the marking. The table of cases compares verdicts reduced to JSON,
 * while the other tests look at single codes, the witness and the question count.
 */
#include "app/marking/judge_working.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/service_fixture.h"
#include "core/json/codec.h"

namespace kelvra::app::judge_working_test {
namespace {

using nlohmann::json;

std::vector<WrittenLine> lines_of(std::initializer_list<const char*> texts) {
  std::vector<WrittenLine> lines;
  for (const char* text : texts) lines.push_back(WrittenLine{text, std::nullopt, false, false});
  return lines;
}

// The service lives as long as the test, so the cases of a table share it. judge_working takes the
// lines by reference; run returns the finished result, so a temporary list outlives the judging.
struct Judged {
  testing::TestService test;
  Result<JudgedWorking> run(const std::vector<WrittenLine>& lines, std::optional<std::string> answer = std::nullopt,
                            std::vector<std::string> facts = {}, std::vector<PageSentence> sentences = {}) {
    return test.run_time.run(judge_working(core::lookup_notation("pt"), lines, std::move(answer),
                                           std::move(facts), std::move(sentences)));
  }
};

// What matters of a verdict, as a compact object.
json summary(const LineVerdict& verdict) {
  // Optional fields are added when set or true, so an expected object also states what must be
  // absent: a stray "carried" or "returns" fails the comparison.
  json out{{"verdict", verdict.verdict}};
  if (verdict.code) out["code"] = *verdict.code;
  if (verdict.thread) out["thread"] = *verdict.thread;
  if (verdict.against) out["against"] = *verdict.against;
  if (verdict.carried) out["carried"] = true;
  if (verdict.returns) out["returns"] = true;
  if (verdict.case_line) out["case"] = *verdict.case_line;
  if (verdict.problem) out["problem"] = *verdict.problem;
  // Of a slip, just the kind is compared; one that isn't an object adds no key.
  if (const auto* kind = verdict.slip->is_object() ? &(*verdict.slip)["kind"] : nullptr) out["slip"] = *kind;
  return out;
}

TEST(JudgeWorking, JudgesEachLineAgainstTheThreadItContinues) {
  Judged judged;
  const struct {
    const char* name;
    std::vector<WrittenLine> lines;
    std::optional<std::string> answer;
    json expected;
  } cases[] = {
      {"a wrong step, then a line right only as carried on",
       lines_of({"2x + 1 = 5", "2x = 5 + 1", "x = 3"}),
       std::nullopt,
       json::array({{{"verdict", "given"}, {"thread", 0}},
                    {{"verdict", "wrong"}, {"thread", 0}, {"against", 0}, {"slip", "moved-keeps-sign"}},
                    {{"verdict", "ok"}, {"thread", 0}, {"against", 1}, {"carried", true}}})},
      {"a return to the anchor",
       lines_of({"2x + 1 = 5", "2x = 6", "2x = 4"}),
       std::nullopt,
       json::array({{{"verdict", "given"}, {"thread", 0}},
                    {{"verdict", "wrong"}, {"thread", 0}, {"against", 0}, {"slip", "moved-keeps-sign"}},
                    {{"verdict", "ok"}, {"thread", 0}, {"against", 0}, {"returns", true}}})},
      {"the cases of a product",
       lines_of({"(x - 2)*(x - 3) = 0", "x = 2", "x = 3"}),
       std::nullopt,
       json::array({{{"verdict", "given"}, {"thread", 0}},
                    {{"verdict", "ok"}, {"thread", 1}, {"against", 0}, {"case", 0}},
                    {{"verdict", "ok"}, {"thread", 2}, {"against", 0}, {"case", 0}}})},
      // Both roots written as one line: the square's two cases, compared as
      // the set of values they give.
      {"both roots after a square",
       lines_of({"x^2 = 9", "x = ±3"}),
       std::nullopt,
       json::array({{{"verdict", "given"}, {"thread", 0}}, {{"verdict", "ok"}, {"thread", 0}, {"against", 0}}})},
      {"a derivative claim keeping the exponent",
       lines_of({"f(x) = x^3", "f'(x) = 3x^3"}),
       std::nullopt,
       json::array({{{"verdict", "given"}, {"thread", 0}}, {{"verdict", "wrong"}, {"slip", "power-exponent-kept"}}})},
      {"a first line against the answer",
       lines_of({"2x = 6", "x = 3"}),
       std::string("2x + 1 = 5"),
       json::array({{{"verdict", "wrong"}, {"thread", 0}, {"problem", false}},
                    {{"verdict", "ok"}, {"thread", 0}, {"against", 0}, {"carried", true}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = judged.run(c.lines, c.answer);
    // A failed judging ends the whole test, as there is no marking to read; a mismatch below lets
    // the remaining cases run.
    ASSERT_TRUE(result) << result.error().message;
    json found = json::array();
    for (const LineVerdict& verdict : result->marking.lines) found.push_back(summary(verdict));
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(result->marking.marker, kMarkerStamp);
  }
}

TEST(JudgeWorking, AWrongLineCarriesItsWitness) {
  Judged judged;
  auto result = judged.run(lines_of({"2x + 1 = 5", "x = 3"}));
  ASSERT_TRUE(result) << result.error().message;
  const LineVerdict& wrong = result->marking.lines[1];
  // With x = 3, 2x + 1 is 7 and not 5. The assertions stop the test before a missing witness would
  // be dereferenced.
  ASSERT_EQ(wrong.verdict, "wrong");
  ASSERT_TRUE(wrong.witness);
  EXPECT_EQ(wrong.witness->symbol, "x");
  EXPECT_TRUE(wrong.worth->is_object());
  EXPECT_GT(result->marking.questions, 0u);
}

TEST(JudgeWorking, LimitsAndUnreadLines) {
  Judged judged;
  auto empty = judged.run({});
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->marking.lines.empty());
  EXPECT_EQ(empty->marking.questions, 0u);

  std::vector<WrittenLine> lines = lines_of({"2x + 1 = 5", "x = 2"});
  // The reading problem comes back as the line's code, although x = 2 would follow from the line
  // before.
  lines[1].reading_problem = "unreadable";
  // no relation sign, so no thread but the joined one is tried
  lines.push_back(WrittenLine{"x + 1", std::nullopt, true, false});
  auto unread = judged.run(lines);
  ASSERT_TRUE(unread) << unread.error().message;
  EXPECT_EQ(unread->marking.lines[1].code, "unreadable");
  // joined to a line that went into no thread
  EXPECT_EQ(unread->marking.lines[2].code, "premise_unread");
}

TEST(JudgeWorking, ASystemWithoutOneSolutionLeavesTheLaterLinesUnjudged) {
  Judged judged;
  std::vector<WrittenLine> lines = lines_of({"x + y = 2", "x + y = 3", "x = 1"});
  // Joined, the equations form a system without a solution, since x + y can't be both 2 and 3. The
  // unjoined x = 1 must get the same code.
  lines[1].joined = true;
  auto result = judged.run(lines);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->marking.lines[1].code, "system_without_one_solution");
  EXPECT_EQ(result->marking.lines[2].code, "system_without_one_solution");
}

TEST(JudgeWorking, LinesPastTheLimitAreTooLong) {
  Judged judged;
  std::vector<WrittenLine> lines(kMarkerLineLimit + 1, WrittenLine{"x", std::nullopt, false, false});
  lines[0].reading_problem = "unreadable";
  // The loop stops before the last line, at index kMarkerLineLimit. That line has no reading
  // problem, so its code has to come from the limit.
  for (std::size_t k = 1; k < kMarkerLineLimit; ++k) lines[k].reading_problem = "unreadable";
  auto result = judged.run(lines);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->marking.lines.size(), kMarkerLineLimit + 1);
  EXPECT_EQ(result->marking.lines.back().code, "too_long");
  EXPECT_EQ(result->marking.lines.back().verdict, "unjudged");
}

}  // namespace
}  // namespace kelvra::app::judge_working_test
