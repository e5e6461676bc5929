/*
 * Tests the put-in stage at three levels: the matcher and the premise lookup as plain functions,
 * judge_put_in_step run on a WorkingDocument, and whole workings marked through TestService. Calls
 * within one stage test share a context, so premises left by one call are there for the next.
 * Where a check needs the earlier line's item, working.accept takes its text first and the
 * reference is passed on. Lines count from 0, and values are compared as exact text, such as
 * \frac{1}{2}.
 */
#include "app/marking/put_in_step.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"
#include "app/testing/working_document.h"
#include "app/testing/written_line_list.h"

namespace kelvra::app::put_in_step_test {
namespace {

using nlohmann::json;

MarkerPremise premise(const char* letter, const char* value, std::uint64_t first_line, bool usable = true) {
  return MarkerPremise{core::put_in_letter_key(letter), value, json{{"line", first_line - 1}}, first_line, usable};
}

TEST(PutInStep, MatchesAValueNamedForASymbolOrOneCaseOfTwo) {
  const core::PutInKey sine = core::put_in_call_key("sen", "x");
  struct Case {
    const char* earlier;
    const char* next;
    std::optional<TrigCaseStep> step;
  };
  // A step needs a letter or call standing alone, or a line offering two values, then a line that
  // settles on one. Values come back in lowest terms, 2/4 as \frac{1}{2}. The cases without a step
  // are a line that already had one value, another letter, a value that is neither of the two, and
  // a next line that is no number.
  const Case cases[] = {
      {"sen x", "1/2", TrigCaseStep{sine, "\\frac{1}{2}"}},
      {"x", "2/4", TrigCaseStep{core::put_in_letter_key("x"), "\\frac{1}{2}"}},
      {"sen x = ±1/2", "sen x = -1/2", TrigCaseStep{sine, "-\\frac{1}{2}"}},
      // The same line as the checker's expression text writes it.
      {"sen x = 1/2 ∨ sen x = -1/2", "sen x = -1/2", TrigCaseStep{sine, "-\\frac{1}{2}"}},
      {"sen x = 1/2", "sen x = 1/2", std::nullopt},
      {"cos x = ±1/2", "cos y = 1/2", std::nullopt},
      {"sen x = ±1/2", "sen x = 1/3", std::nullopt},
      {"sen x", "x + 1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_trig_case_step(c.earlier, c.next), c.step) << c.earlier << " → " << c.next;
  }
}

TEST(PutInStep, PremisesAreUsableFromTheirFirstLineAndTheLatestForALetterHolds) {
  const std::vector<MarkerPremise> premises{premise("a", "2", 1), premise("b", "3", 3), premise("a", "5", 2)};
  EXPECT_TRUE(collect_lines_up_to(premises, 0).empty());
  const UsablePremises at_two = collect_lines_up_to(premises, 2);
  ASSERT_EQ(at_two.size(), 1u);
  EXPECT_EQ(at_two.at(core::put_in_letter_key("a")).value, "5");
  EXPECT_EQ(collect_lines_up_to(premises, 3).size(), 2u);
}

TEST(PutInStep, AStatedValueBecomesAPremiseOfTheNextLinesOnly) {
  testing::WorkingDocument working;
  const auto lines = testing::written_lines({"sen x", "1/2", "2 sen x"});
  // An empty item reference is enough here: a stated value is recognised from the texts, and the
  // context's question count is still 0 afterwards.
  auto answer = working.run(judge_put_in_step(lines, 0, 1, "1/2", ItemRef{}, working.context));
  ASSERT_TRUE(answer) << answer.error().message;
  const auto* stated = std::get_if<PutInValue>(&*answer);
  ASSERT_NE(stated, nullptr);
  EXPECT_EQ(stated->code, "value_stated");
  const std::vector<PutInEntry> entries{{"\\operatorname{sen} x", "\\frac{1}{2}", json{{"line", 1}}, false}};
  EXPECT_EQ(stated->entries, entries);

  ASSERT_EQ(working.context.premises.size(), 1u);
  const MarkerPremise& added = working.context.premises.front();
  EXPECT_EQ(added.letter, core::put_in_call_key("sen", "x"));
  // The stating line has index 1, so the first line that may use its value is 1 + 1 = 2.
  EXPECT_EQ(added.first_line, 2u);
  EXPECT_FALSE(added.usable);
  EXPECT_TRUE(collect_lines_up_to(working.context.premises, 1).empty());
  EXPECT_EQ(working.context.questions, 0u);

  // One case of a "±" line, which reaches the stage in its written form.
  const auto cases = testing::written_lines({"sen x = ±1/2", "sen x = -1/2"});
  // The context still holds the first premise for sen x, so this one brings the count to 2:
  // stating a value appends, and choosing between premises of one key is left to
  // collect_lines_up_to.
  auto chosen = working.run(judge_put_in_step(cases, 0, 1, "sen x = -1/2", ItemRef{}, working.context));
  ASSERT_TRUE(chosen) << chosen.error().message;
  ASSERT_TRUE(std::holds_alternative<PutInValue>(*chosen));
  EXPECT_EQ(std::get<PutInValue>(*chosen).entries.at(0).value, "-\\frac{1}{2}");
  EXPECT_EQ(working.context.premises.size(), 2u);
}

TEST(PutInStep, PremisesPutIntoTheEarlierLineGiveANewCheck) {
  testing::WorkingDocument working;
  // The usable flag of b is false, yet its value is put in all the same; the flag comes back as
  // the last field of its entry.
  working.context.premises = {premise("a", "2", 1), premise("b", "3", 2, false)};
  const auto lines = testing::written_lines({"a = 2", "b = 3", "a + 2b", "2 + 2·3", "2 + 2·4"});
  const json item = working.accept("a + 2b");
  ASSERT_TRUE(item.is_object());
  const std::vector<PutInEntry> entries{{"a", "2", json{{"line", 0}}, true}, {"b", "3", json{{"line", 1}}, false}};

  struct Case {
    std::uint64_t index;
    const char* outcome;
  };
  for (const Case& c : {Case{3, "established"}, Case{4, "refuted"}}) {
    SCOPED_TRACE(c.index);
    auto answer = working.run(
        judge_put_in_step(lines, 2, c.index, lines[c.index].text, testing::item_ref_of(item), working.context));
    ASSERT_TRUE(answer) << answer.error().message;
    const auto* check = std::get_if<PutInNewCheck>(&*answer);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->outcome, c.outcome);
    EXPECT_EQ(check->record->outcome, c.outcome);
    EXPECT_FALSE(check->item.item_id.empty());
    EXPECT_NE(check->item, testing::item_ref_of(item));
    EXPECT_EQ(check->entries, entries);
  }

  // A stated value is kept as LaTeX and put in as such.
  working.context.premises = {
      MarkerPremise{core::put_in_call_key("sen", "x"), "\\frac{1}{2}", json{{"line", 0}}, 1, false}};
  const auto stated = testing::written_lines({"sen x = 1/2", "4 sen x", "4·1/2"});
  const json sine = working.accept("4 sen x");
  // The call sen x is replaced as a whole, so 4 sen x becomes 4·1/2 = 2, the value of the line
  // below.
  auto answer = working.run(judge_put_in_step(stated, 1, 2, "4·1/2", testing::item_ref_of(sine), working.context));
  ASSERT_TRUE(answer) << answer.error().message;
  const auto* check = std::get_if<PutInNewCheck>(&*answer);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->outcome, "established");
  const std::vector<PutInEntry> sine_entries{{"\\operatorname{sen} x", "\\frac{1}{2}", json{{"line", 0}}, false}};
  EXPECT_EQ(check->entries, sine_entries);
}

TEST(PutInStep, ALetterWithoutPremiseIsNamedWithTheValueTheLinePutsIn) {
  testing::WorkingDocument working;
  struct Case {
    std::vector<WrittenLine> lines;
    std::optional<std::vector<PutInEntry>> entries;  // none: the stage answers nothing
  };
  // Without a premise, the value is found by setting the earlier expression equal to the number
  // below: 2x + 1 = 7 gives x = 3. These entries have a null source, as no line states the value,
  // and true as their last field.
  const Case cases[] = {
      {testing::written_lines({"2x + 1", "7"}), std::vector<PutInEntry>{{"x", "3", nullptr, true}}},
      // No real value of x gives the line: x is named without one.
      {testing::written_lines({"x^2 + 1", "0"}), std::vector<PutInEntry>{{"x", std::nullopt, nullptr, true}}},
      // x cancels: no value put in changes 1, and the line is judged by it.
      {testing::written_lines({"x - x + 1", "2"}), std::nullopt},
      // Two letters gone: both named.
      {testing::written_lines({"x + y", "5"}),
       std::vector<PutInEntry>{{"x", std::nullopt, nullptr, true}, {"y", std::nullopt, nullptr, true}}},
      // Degree three is no put-in the solver reads.
      {testing::written_lines({"x^3 + 1", "9"}), std::nullopt},
      // A relation sign in either line.
      {testing::written_lines({"2x + 1 = 7", "2·3 + 1 = 7"}), std::nullopt},
      {testing::written_lines({"2x + 1", "7 = 7"}), std::nullopt},
      // sen x gone while x is still written.
      {testing::written_lines({"sen x + x", "1/2 + x"}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0].text + " → " + c.lines[1].text);
    // The cases share one context, so it has to stay without a premise for x: a kept x = 3 would
    // be put into x^2 + 1 in the next case.
    const json item = working.accept(c.lines[0].text);
    auto answer =
        working.run(judge_put_in_step(c.lines, 0, 1, c.lines[1].text, testing::item_ref_of(item), working.context));
    ASSERT_TRUE(answer) << answer.error().message;
    if (!c.entries) {
      EXPECT_TRUE(std::holds_alternative<PutInNothing>(*answer));
      continue;
    }
    const auto* value = std::get_if<PutInValue>(&*answer);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->code, "value_put_in");
    EXPECT_EQ(value->entries, *c.entries);
  }
}

// An expression whose letters cancel is one number: the line under it is
// judged against that number, on both roads, and the witness shows it. A
// letter that stays is still put in.
TEST(PutInStep, ALineUnderLettersThatCancelIsJudgedByTheValueLeft) {
  testing::TestService test;
  const struct {
    const char* notation;
    std::vector<const char*> working;
    const char* verdict;  // of the second line
    const char* left;     // the value above, shown by a wrong line's witness
  } cases[] = {
      {"en", {"t^2 + 3 − t·t", "= 4"}, "wrong", "3"},
      {"en", {"t^2 + 3 − t·t", "= 3"}, "ok", nullptr},
      {"fr", {"(a + 2)^2 − a^2 − 4a", "= 5"}, "wrong", "4"},
      {"fr", {"(a + 2)^2 − a^2 − 4a", "= 4"}, "ok", nullptr},
      // Two letters that cancel.
      {"pt", {"3p + q − 3p − q + 2", "= 1"}, "wrong", "2"},
  };
  for (const auto& c : cases) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined: " : "apart: ") + testing::working_trace(c.working));
      const json marks = testing::mark_on_road(test, c.working, c.notation, joined);
      ASSERT_EQ(marks.size(), c.working.size());
      const json& below = marks[1];
      EXPECT_EQ(below["verdict"], c.verdict) << below.dump();
      EXPECT_FALSE(below.contains("putIn")) << below.dump();
      // Cases with an ok verdict leave this null and skip the witness. In the first case t^2 and
      // t·t cancel and leave 3, which the witness writes as a fraction of two strings, 3 over 1.
      if (c.left != nullptr) {
        EXPECT_EQ(below["witness"]["above"]["residual"], (json{{"denominator", "1"}, {"numerator", c.left}}))
            << below.dump();
      }
    }
  }

  auto kept = test.run("mark_lines", {{"lines", {{{"text", "2y + 1"}}, {{"text", "= 7"}}}}, {"notation", "en"}});
  ASSERT_TRUE(kept) << kept.error().message;
  EXPECT_EQ((*kept)["lines"][1]["code"], "value_put_in");
  EXPECT_EQ((*kept)["lines"][1]["putIn"][0]["value"], "3");
}

}  // namespace
}  // namespace kelvra::app::put_in_step_test
