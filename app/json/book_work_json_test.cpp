#include "app/json/book_work_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app::book_work_json_test {
namespace {

using nlohmann::json;

WorkAttempt full_attempt() {
  WorkMove move{"add", {"A1", "A2"}, "3", "3"};
  WorkLine line{"x+3=5", "x+3=5", std::vector<WorkMove>{move}};
  WorkCheck check{"2", "2", "5", "5", "5", "5", true};
  WorkBreak broken{WorkSide{"add", "3", "3", std::nullopt}, WorkSide{"keep", std::nullopt, std::nullopt, "x"}, 255};
  return WorkAttempt{false, {line, WorkLine{"x=2", "x=2", std::nullopt}}, check, broken};
}

TEST(BookWorkJson, WritersKeepTheirKeyOrder) {
  const WorkAttempt attempt = full_attempt();
  EXPECT_EQ(core::write_json_text(attempt).value(),
            R"({"right":false,"lines":[{"text":"x+3=5","latex":"x+3=5","moved":[)"
            R"({"does":"add","axioms":["A1","A2"],"by":"3","by_latex":"3"}]},{"text":"x=2","latex":"x=2"}],)"
            R"("check":{"value":"2","value_latex":"2","left":"5","left_is":"5","right":"5","right_is":"5",)"
            R"("holds":true},"broken":{"left":{"does":"add","by":"3","by_latex":"3"},)"
            R"("right":{"does":"keep","gone":"x"},"axiom":255}})");
  EXPECT_EQ(core::print_json_value(core::write_json_value(attempt)),
            R"({"broken":{"axiom":255,"left":{"by":"3","by_latex":"3","does":"add"},)"
            R"("right":{"does":"keep","gone":"x"}},"check":{"holds":true,"left":"5","left_is":"5","right":"5",)"
            R"("right_is":"5","value":"2","value_latex":"2"},"lines":[{"latex":"x+3=5","moved":[)"
            R"({"axioms":["A1","A2"],"by":"3","by_latex":"3","does":"add"}],"text":"x+3=5"},)"
            R"({"latex":"x=2","text":"x=2"}],"right":false})");
}

TEST(BookWorkJson, AbsentPartsAndOrderedMaps) {
  // A change without moves and without an author's line keeps a null author.
  EXPECT_EQ(core::print_json_value(core::write_json_value(Change{"x=2", "x=2", std::nullopt, std::nullopt})),
            R"({"authors":null,"latex":"x=2","text":"x=2"})");
  EXPECT_EQ(core::write_json_text(Change{"x=2", "x=2", std::vector<WorkMove>{}, 0}).value(),
            R"({"text":"x=2","latex":"x=2","moved":[],"authors":0})");
  EXPECT_EQ(core::write_json_text(WorkedLines{}).value(), R"({"lines":[]})");

  // Map entries go out in byte order of their keys in both writers.
  WorkOffer offer{"o1", true, {{"b", "2"}, {"B", "1"}, {"a", "3"}}};
  EXPECT_EQ(core::write_json_text(offer).value(), R"({"id":"o1","right":true,"values":{"B":"1","a":"3","b":"2"}})");
  EXPECT_EQ(core::print_json_value(core::write_json_value(offer)),
            R"({"id":"o1","right":true,"values":{"B":"1","a":"3","b":"2"}})");

  const WorkRefusal refusals[] = {WorkRefusal::Unread, WorkRefusal::NoRecipe, WorkRefusal::NoSingleSolution,
                                  WorkRefusal::NoneFound, WorkRefusal::NoNumber};
  const char* names[] = {"unread", "no-recipe", "no-single-solution", "none-found", "no-number"};
  for (std::size_t i = 0; i < std::size(refusals); ++i) {
    EXPECT_EQ(core::write_json_value(refusals[i]), names[i]);
    EXPECT_EQ(core::read_json_value<WorkRefusal>(json(names[i])).value(), refusals[i]);
  }
  EXPECT_EQ(core::read_json_value<WorkRefusal>(json("unchecked")).error().message,
            "unknown variant `unchecked`, expected one of `unread`, `no-recipe`, `no-single-solution`, "
            "`none-found`, `no-number`");
}

TEST(BookWorkJson, RecordsReadBackEqual) {
  const WorkAttempt attempt = full_attempt();
  EXPECT_EQ(core::read_json_text<WorkAttempt>(core::write_json_text(attempt).value()).value(), attempt);
  EXPECT_EQ(core::read_json_value<WorkAttempt>(core::write_json_value(attempt)).value(), attempt);
  const WorkedLines worked{attempt.lines, attempt.check};
  EXPECT_EQ(core::read_json_value<WorkedLines>(core::write_json_value(worked)).value(), worked);
  const Change change{"a", "b", std::nullopt, 7};
  EXPECT_EQ(core::read_json_value<Change>(core::write_json_value(change)).value(), change);
  const WorkOffer offer{"o", false, {{"x", "1"}}};
  EXPECT_EQ(core::read_json_text<WorkOffer>(core::write_json_text(offer).value()).value(), offer);
  const WorkWeight weight{"2x", "4", true};
  EXPECT_EQ(core::read_json_value<WorkWeight>(core::write_json_value(weight)).value(), weight);
  // The axiom is a byte.
  EXPECT_EQ(core::read_json_text<WorkBreak>(R"({"left":{"does":"a"},"right":{"does":"b"},"axiom":256})")
                .error()
                .message,
            "invalid value: integer `256`, expected u8");
}

TEST(BookWorkJson, SweepOfTheDeclarations) {
  using core::test_support::sweep_json_record;
  const json move{{"does", "add"}, {"axioms", {"A"}}, {"by", "1"}, {"by_latex", "1"}};
  const json line{{"text", "t"}, {"latex", "l"}, {"moved", {move}}};
  const json side{{"does", "d"}, {"by", "b"}, {"by_latex", "b"}, {"gone", "g"}};
  const json check{{"value", "v"}, {"value_latex", "v"}, {"left", "l"},  {"left_is", "l"},
                   {"right", "r"}, {"right_is", "r"},    {"holds", false}};
  const json broken{{"left", side}, {"right", side}, {"axiom", 3}};
  sweep_json_record<WorkMove>(move);
  sweep_json_record<WorkLine>(line);
  sweep_json_record<Change>(json{{"text", "t"}, {"latex", "l"}, {"moved", {move}}, {"authors", 2}});
  sweep_json_record<WorkSide>(side);
  sweep_json_record<WorkBreak>(broken);
  sweep_json_record<WorkCheck>(check);
  sweep_json_record<WorkedLines>(json{{"lines", {line}}, {"check", check}});
  sweep_json_record<WorkAttempt>(json{{"right", true}, {"lines", {line}}, {"check", check}, {"broken", broken}});
  sweep_json_record<WorkOffer>(json{{"id", "i"}, {"right", true}, {"values", {{"k", "v"}}}});
  sweep_json_record<WorkWeight>(json{{"left", "l"}, {"right", "r"}, {"level", true}});
}

}  // namespace
}  // namespace kelvra::app::book_work_json_test
