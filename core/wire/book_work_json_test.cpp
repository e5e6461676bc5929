/*
 * Pins the JSON forms of the book-work records: exact text, exact printed values, reads that give
 * back an equal record, and the wording of some errors. One fully filled attempt serves both the
 * key-order and the read-back tests, since it nests lines, a move, a check and a broken step. The
 * last test passes a sample object of each record type to a common sweep helper.
 */
#include "core/wire/book_work_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::book_work_json_test {
namespace {

using nlohmann::json;

// Fills both optional parts of an attempt and mixes present with absent options below them: the
// first line has no move, the second has one, and the right side of the broken step has `gone` but
// no amount. One value thus covers written and left-out keys alike.
AttemptResult full_attempt() {
  WorkingMove move{"combined", {3, 1}, "2", "2"};
  WorkedLine line{"x+3=5", "x+3=5", move};
  SolutionCheck check{"2", "2", "5", "5", "5", "5", true};
  BrokenStep broken{BookSideMove{"add", "3", "3", std::nullopt}, BookSideMove{"none", std::nullopt, std::nullopt, "x"},
                    1};
  return AttemptResult{false, {WorkedLine{"x+1=3", "x+1=3", std::nullopt}, line}, check, broken};
}

TEST(BookWorkJson, WritersKeepTheirKeyOrder) {
  const AttemptResult attempt = full_attempt();
  // The text writer follows the field tables, so `right` comes first, `broken` last, and `does`
  // precedes `by`.
  EXPECT_EQ(write_json_text(attempt).value(),
            R"({"right":false,"lines":[{"text":"x+1=3","latex":"x+1=3"},{"text":"x+3=5","latex":"x+3=5","moved":)"
            R"({"does":"combined","axioms":[3,1],"by":"2","by_latex":"2"}}],)"
            R"("check":{"value":"2","value_latex":"2","left":"5","left_is":"5","right":"5","right_is":"5",)"
            R"("holds":true},"broken":{"left":{"does":"add","by":"3","by_latex":"3"},)"
            R"("right":{"does":"none","gone":"x"},"axiom":1}})");
  // The same attempt as a generic value has its keys sorted at every depth, so `broken` now leads
  // and `axiom` precedes `left`. Lists are not sorted: `x+1=3` stays the first line and the axioms
  // stay 3, 1.
  EXPECT_EQ(print_json_value(write_json_value(attempt)),
            R"({"broken":{"axiom":1,"left":{"by":"3","by_latex":"3","does":"add"},)"
            R"("right":{"does":"none","gone":"x"}},"check":{"holds":true,"left":"5","left_is":"5","right":"5",)"
            R"("right_is":"5","value":"2","value_latex":"2"},"lines":[{"latex":"x+1=3","text":"x+1=3"},)"
            R"({"latex":"x+3=5","moved":{"axioms":[3,1],"by":"2","by_latex":"2","does":"combined"},"text":"x+3=5"}],)"
            R"("right":false})");
}

TEST(BookWorkJson, AbsentPartsAndOrderedMaps) {
  // A step laid in between keeps a null author; a move without an amount
  // writes neither amount key.
  EXPECT_EQ(print_json_value(write_json_value(FullWorkingStep{"x=2", "x=2", std::nullopt, std::nullopt})),
            R"({"authors":null,"latex":"x=2","text":"x=2"})");
  // An `authors` of 0 is a present value and is written as 0, not null.
  EXPECT_EQ(write_json_text(FullWorkingStep{"x=2", "x=2", WorkingMove{"swap", {}, std::nullopt, std::nullopt}, 0})
                .value(),
            R"({"text":"x=2","latex":"x=2","moved":{"does":"swap","axioms":[]},"authors":0})");
  // A default-built record keeps its `lines` key with an empty list, while the absent `check`
  // leaves no trace.
  EXPECT_EQ(write_json_text(WorkedLines{}).value(), R"({"lines":[]})");

  // Map entries go out in byte order of their keys in both writers.
  WorkingOffer offer{"o1", true, {{"b", "2"}, {"B", "1"}, {"a", "3"}}};
  // Upper-case letters have the lower byte values, so B (66) goes before a (97) and b (98),
  // whatever order the entries were given in.
  EXPECT_EQ(write_json_text(offer).value(), R"({"id":"o1","right":true,"values":{"B":"1","a":"3","b":"2"}})");
  EXPECT_EQ(print_json_value(write_json_value(offer)), R"({"id":"o1","right":true,"values":{"B":"1","a":"3","b":"2"}})");

  const RefusalReason refusals[] = {RefusalReason::Unread, RefusalReason::NoRecipe, RefusalReason::NoSingleSolution,
                                    RefusalReason::NoneFound, RefusalReason::NoNumber};
  const char* names[] = {"unread", "no-recipe", "no-single-solution", "none-found", "no-number"};
  // The two arrays run in parallel: one index gives a reason and the name it must be written as
  // and read from, so two swapped names in the table would fail here.
  for (std::size_t i = 0; i < std::size(refusals); ++i) {
    EXPECT_EQ(write_json_value(refusals[i]), names[i]);
    EXPECT_EQ(read_json_value<RefusalReason>(json(names[i])).value(), refusals[i]);
  }
  EXPECT_EQ(read_json_value<RefusalReason>(json("unchecked")).error().message,
            "unknown variant `unchecked`, expected one of `unread`, `no-recipe`, `no-single-solution`, "
            "`none-found`, `no-number`");
}

TEST(BookWorkJson, RecordsReadBackEqual) {
  const AttemptResult attempt = full_attempt();
  // Both roads are tried on the whole attempt, because text and generic values have separate
  // readers and writers.
  EXPECT_EQ(read_json_text<AttemptResult>(write_json_text(attempt).value()).value(), attempt);
  EXPECT_EQ(read_json_value<AttemptResult>(write_json_value(attempt)).value(), attempt);
  const WorkedLines worked{attempt.lines, attempt.check};
  EXPECT_EQ(read_json_value<WorkedLines>(write_json_value(worked)).value(), worked);
  // With `moved` absent its key is never written, so the reader has to turn a missing key back
  // into an empty optional for the two steps to compare equal.
  const FullWorkingStep step{"a", "b", std::nullopt, 7};
  EXPECT_EQ(read_json_value<FullWorkingStep>(write_json_value(step)).value(), step);
  const WeighedLine weight{"2x", "4", true};
  EXPECT_EQ(read_json_value<WeighedLine>(write_json_value(weight)).value(), weight);
  // The axioms are bytes.
  EXPECT_EQ(read_json_text<BrokenStep>(R"({"left":{"does":"a"},"right":{"does":"b"},"axiom":256})").error().message,
            "invalid value: integer `256`, expected u8");
  // Axioms are numbers on the wire, so a label such as `A1` is refused, not converted.
  EXPECT_FALSE(read_json_text<WorkingMove>(R"({"does":"add","axioms":["A1"]})").has_value());
}

TEST(BookWorkJson, SweepOfTheDeclarations) {
  using test_support::sweep_json_record;
  // The samples fill in the optional keys too, so each object has a value for every key its table
  // declares. Small samples are built first and nested into the larger ones.
  const json move{{"does", "add"}, {"axioms", {1}}, {"by", "1"}, {"by_latex", "1"}};
  const json line{{"text", "t"}, {"latex", "l"}, {"moved", move}};
  const json side{{"does", "d"}, {"by", "b"}, {"by_latex", "b"}, {"gone", "g"}};
  const json check{{"value", "v"}, {"value_latex", "v"}, {"left", "l"},  {"left_is", "l"},
                   {"right", "r"}, {"right_is", "r"},    {"holds", false}};
  const json broken{{"left", side}, {"right", side}, {"axiom", 3}};
  sweep_json_record<WorkingMove>(move);
  sweep_json_record<WorkedLine>(line);
  sweep_json_record<FullWorkingStep>(json{{"text", "t"}, {"latex", "l"}, {"moved", move}, {"authors", 2}});
  sweep_json_record<BookSideMove>(side);
  sweep_json_record<BrokenStep>(broken);
  sweep_json_record<SolutionCheck>(check);
  sweep_json_record<WorkedLines>(json{{"lines", {line}}, {"check", check}});
  sweep_json_record<AttemptResult>(json{{"right", true}, {"lines", {line}}, {"check", check}, {"broken", broken}});
  // In nlohmann's brace lists, a list made only of pairs led by strings becomes an object, so
  // `values` is `{"k":"v"}` here.
  sweep_json_record<WorkingOffer>(json{{"id", "i"}, {"right", true}, {"values", {{"k", "v"}}}});
  sweep_json_record<WeighedLine>(json{{"left", "l"}, {"right", "r"}, {"level", true}});
}

}  // namespace
}  // namespace kelvra::core::book_work_json_test
