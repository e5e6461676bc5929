/*
 * Builds page markings by hand, writes them as generic JSON values and compares the printed text
 * exactly, so a renamed or dropped key shows up. Two tests cover a whole page, one written on the
 * screen and one read from a photograph, and both read the value back to show that nothing is
 * lost. The tables for Referencial and HandStroke pin the accepted forms and the failure messages.
 * The last two tests sweep sample records and rewrite stored markings.
 */
#include "app/json/page_marking_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/json/codec_value.h"
#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::page_marking_json_test {
namespace {

using core::test_support::kEveryRoad;
using core::test_support::kValueRoad;

std::string printed(const nlohmann::json& value) { return core::print_json_value(value); }

// The initializers follow the declared order of Verdict. Checked is 2, which is right 2 plus wrong
// 0. `lost` stays at its default of none, and the expected texts below have no key for it.
Verdict clean_verdict() { return Verdict{"clean", 0, std::nullopt, std::nullopt, 2, 2, 0, 0, std::nullopt}; }

// Tests that need a photographed line start from this one and fill in the optional members, which
// all begin absent here. Only the verdict of the mark is set.
MarkedLine typed_line(std::string text) {
  Mark mark;
  mark.verdict = "ok";
  return MarkedLine{std::move(text), false, "math", "typed", std::nullopt, std::nullopt, {}, std::nullopt,
                    std::nullopt, mark};
}

TEST(PageMarkingJson, ScreenPageCarriesRowsAndNoDrawings) {
  // The mark's text comes from its own writer, so this test fixes where a mark stands, not how it
  // looks. One text serves both lines, because the line's text plays no part in its mark.
  const std::string mark = printed(core::write_json_value(typed_line("").mark));
  // Pairs that begin with a text become object members, while `{-10, 10}` stays a list of numbers.
  // The empty ink needs `array()`, since empty braces would give null.
  const nlohmann::json drawing_row = {
      {"drawing", {{"ink", nlohmann::json::array()}, {"referencial", {{"step", 1}, {"x", {-10, 10}}, {"y", {-5, 5}}}}}}};
  const PageMarking marking{std::nullopt,
                            std::nullopt,
                            6,
                            22,
                            nullptr,
                            {MarkedExercise{"1", {typed_line("x+1=3"), typed_line("x=2")}, {}, {}, clean_verdict(),
                                            std::nullopt}},
                            clean_verdict(),
                            nullptr,
                            nullptr,
                            std::vector<core::JsonBox>{drawing_row},
                            {}};
  const std::string verdict =
      R"({"checked":2,"code":"clean","exercise":0,"firstUnchecked":null,"line":null,"returnsAt":null,"right":2,)"
      R"("unchecked":0,"wrong":0})";
  // No `drawings`, no `statement`, and neither `row` nor `name` on a line;
  // `box` and `confidence` stay as null.
  EXPECT_EQ(printed(wire_write_page_marking_value(marking)),
            R"({"exercises":[{"label":"1","leftOut":[],"lines":[{"box":null,"confidence":null,"from":[],)"
            R"("joined":false,"kind":"math","mark":)" + mark + R"(,"source":"typed","text":"x+1=3"},)"
            R"({"box":null,"confidence":null,"from":[],"joined":false,"kind":"math","mark":)" + mark +
                R"(,"source":"typed","text":"x=2"}],"steps":[],"verdict":)" + verdict +
                R"(}],"extractionId":null,"image":null,"lesson":null,"marker":22,"pageVersionId":null,"practice":null,)"
                R"("rows":[{"drawing":{"ink":[],"referencial":{"step":1,"x":[-10,10],"y":[-5,5]}}}],"rules":6,)"
                R"("verdict":)" + verdict + "}");
  EXPECT_EQ(core::read_json_value<PageMarking>(wire_write_page_marking_value(marking)).value(), marking);
}

TEST(PageMarkingJson, ReadPageCarriesDrawingsOnlyWhenThereAreSome) {
  MarkedLine line = typed_line("2x=4");
  line.source = "photo";
  line.confidence = 0.875;
  line.box = ReadBox{0.1, 0.2, 0.5, 0.05};
  line.from = {SourceSpan{0, 3, 1}};
  line.row = 3;
  line.name = "a.";
  const Verdict faults{"fault_last", 0, 2, std::nullopt, 1, 0, 1, 1, UncheckedLine{1, "unreadable"}};
  PageMarking marking{"pv1",
                      "ex1",
                      5,
                      22,
                      nlohmann::json{{"height", 1200}},
                      {MarkedExercise{"2", {line}, {LeftOutText{"Name:", "heading", {}}}, {ExerciseStep{"a", 0}},
                                      faults, ExerciseStatement{false}}},
                      faults,
                      nlohmann::json::array(),
                      nullptr,
                      std::nullopt,
                      {}};
  nlohmann::json written = wire_write_page_marking_value(marking);
  EXPECT_FALSE(written.contains("rows"));
  EXPECT_FALSE(written.contains("drawings"));
  const nlohmann::json& exercise = written["exercises"][0];
  EXPECT_EQ(printed(exercise["statement"]), R"({"solvable":false})");
  EXPECT_EQ(printed(exercise["steps"]), R"([{"at":0,"label":"a"}])");
  EXPECT_EQ(printed(exercise["leftOut"]), R"([{"from":[],"text":"Name:","why":"heading"}])");
  EXPECT_EQ(printed(exercise["verdict"]),
            R"({"checked":1,"code":"fault_last","exercise":0,"firstUnchecked":{"code":"unreadable","line":1},)"
            R"("line":2,"returnsAt":null,"right":0,"unchecked":1,"wrong":1})");
  // This is a copy, so erasing the mark here leaves `written` whole for the read-back below.
  nlohmann::json line_value = exercise["lines"][0];
  line_value.erase("mark");
  EXPECT_EQ(printed(line_value),
            R"({"box":{"h":0.05,"w":0.5,"x":0.1,"y":0.2},"confidence":0.875,"from":[{"record":0,"row":3,"rows":1}],)"
            R"("joined":false,"kind":"math","name":"a.","row":3,"source":"photo","text":"2x=4"})");
  EXPECT_EQ(core::read_json_value<PageMarking>(written).value(), marking);

  marking.drawings = {ReadBox{0.0, 0.5, 1.0, 0.25}};
  EXPECT_EQ(printed(wire_write_page_marking_value(marking)["drawings"]), R"([{"h":0.25,"w":1.0,"x":0.0,"y":0.5}])");

  // A confidence that is not a number has no JSON form.
  line.confidence = std::numeric_limits<double>::quiet_NaN();
  // The value itself must already be null. A NaN stored as a number would print as null too, so
  // comparing the text would not tell the two apart.
  EXPECT_TRUE(wire_write_marked_line_value(line)["confidence"].is_null());
  EXPECT_EQ(printed(wire_write_unchecked_line_value(UncheckedLine{4, std::nullopt})), R"({"code":null,"line":4})");
  EXPECT_EQ(printed(wire_write_line_check_value(ReadLineCheck{"x", "2", {"a", "b"}})),
            R"({"chain":["a","b"],"symbol":"x","value":"2"})");
}

TEST(PageMarkingJson, Referencial) {
  EXPECT_EQ(printed(wire_write_referencial_value(Referencial{{-10, 10}, {-5, 5}, 1})),
            R"({"step":1,"x":[-10,10],"y":[-5,5]})");
  // An expected text that begins with `=` is the accepted value as written back; otherwise it is
  // the failure message. A reversed range and a step of 0 pass, so the limits of a frame are not
  // checked here. The array form takes x, y and step in that order, and the `unit` key is skipped.
  // A pair must hold two whole numbers: one, three, null or `0.5` is refused rather than filled or
  // rounded.
  core::test_support::run_wire_cases<Referencial>({
      {kEveryRoad, R"({"x":[10,-10],"y":[0,0],"step":0,"unit":"cm"})", R"(={"x":[10,-10],"y":[0,0],"step":0})"},
      {kEveryRoad, R"([[-10,10],[-5,5],2])", R"(={"x":[-10,10],"y":[-5,5],"step":2})"},
      {kEveryRoad, R"({"x":[-10,10],"y":[-5,5]})", "missing field `step`"},
      {kEveryRoad, R"({"x":[-10],"y":[-5,5],"step":1})", "invalid length 1, expected an array of length 2"},
      {kValueRoad, R"({"x":[-10,10,1],"y":[-5,5],"step":1})", "invalid length 3, expected fewer elements in array"},
      {kEveryRoad, R"({"x":null,"y":[-5,5],"step":1})", "invalid type: null, expected an array of length 2"},
      {kEveryRoad, R"({"x":[-10,0.5],"y":[-5,5],"step":1})", "invalid type: floating point `0.5`, expected i64"},
      {kEveryRoad, R"([[-10,10],[-5,5]])", "invalid length 2, expected struct Referencial with 3 elements"},
  });
  EXPECT_EQ(wire_read_referencial_value(nlohmann::json{{"x", {1, 2}}, {"y", {3, 4}}, {"step", 5}}).value(),
            (Referencial{{1, 2}, {3, 4}, 5}));
}

// Whole numbers widen to floating point, so `1` is written back as `1.0`, but a number given as
// text is refused. The array form is x, then y.
TEST(PageMarkingJson, HandStroke) {
  // The form only: the lengths of x and y may differ here.
  core::test_support::run_wire_cases<HandStroke>({
      {kEveryRoad, R"({"x":[],"y":[]})", R"(={"x":[],"y":[]})"},
      {kEveryRoad, R"({"x":[1,2.5],"y":[3,-4],"pressure":[1]})", R"(={"x":[1.0,2.5],"y":[3.0,-4.0]})"},
      {kEveryRoad, R"({"x":[1,2],"y":[3]})", R"(={"x":[1.0,2.0],"y":[3.0]})"},
      {kEveryRoad, R"([[1],[2]])", R"(={"x":[1.0],"y":[2.0]})"},
      {kEveryRoad, R"([[1,"2"],[2,3]])", "invalid type: string \"2\", expected f64"},
      {kEveryRoad, R"({"x":["1"],"y":[1]})", "invalid type: string \"1\", expected f64"},
      {kEveryRoad, R"({"y":[1]})", "missing field `x`"},
  });
}

TEST(PageMarkingJson, Sweeps) {
  using core::test_support::sweep_json_record;
  // Row, name, box and confidence are filled so that their keys hold real values in the sweeps
  // below; row and name would otherwise be left out.
  MarkedLine line = typed_line("x=2");
  line.confidence = 0.5;
  line.box = ReadBox{0.1, 0.2, 0.5, 0.05};
  line.row = 1;
  line.name = "a";
  const Verdict verdict{"faults", 1, 2, 3, 1, 0, 1, 1, UncheckedLine{0, "c"}, nlohmann::json{{"kind", "root-lost"}}};
  const MarkedExercise exercise{"1", {line}, {}, {ExerciseStep{"a", 0}}, verdict, ExerciseStatement{true}};
  sweep_json_record<ExerciseStatement>(wire_write_exercise_statement_value(ExerciseStatement{true}));
  sweep_json_record<ExerciseStep>(wire_write_exercise_step_value(ExerciseStep{"a", 1}));
  sweep_json_record<UncheckedLine>(wire_write_unchecked_line_value(UncheckedLine{0, "c"}));
  sweep_json_record<Verdict>(wire_write_verdict_value(verdict));
  sweep_json_record<MarkedLine>(wire_write_marked_line_value(line));
  sweep_json_record<MarkedExercise>(wire_write_marked_exercise_value(exercise));
  sweep_json_record<Referencial>(wire_write_referencial_value(Referencial{{-1, 1}, {-2, 2}, 1}));
  // The boxes hold different numbers, 1 to 4, so each can be told from the others. Image, practice
  // and lesson are also passed by name, as members carried unchanged.
  sweep_json_record<PageMarking>(
      wire_write_page_marking_value(PageMarking{"pv", "ex", 6, 22, nlohmann::json{{"k", 1}}, {exercise}, verdict,
                                                nlohmann::json{{"k", 2}}, nlohmann::json{{"k", 3}},
                                                std::vector<core::JsonBox>{nlohmann::json{{"k", 4}}},
                                                {ReadBox{0, 0, 1, 1}}}),
      {"image", "practice", "lesson"});
}

TEST(PageMarkingJson, StoredMarkingsStillRead) {
  for (const auto& line : core::test_support::fixture_lines("stored/page_marking.jsonl")) {
    SCOPED_TRACE(line);
    auto read = core::read_json_text<PageMarking>(line);
    // The test ends at the first marking that cannot be read, since `*read` below needs a value.
    ASSERT_TRUE(read) << read.error().message;
    // A line without a chain was stored with a null chain; it is written
    // as an empty list now.
    std::string expected = line;
    // The search goes on from the same position after each replacement. It ends, because the new
    // text does not contain the searched one.
    for (std::size_t at = expected.find("\"chain\":null"); at != std::string::npos;
         at = expected.find("\"chain\":null", at)) {
      // 12 is the length of `"chain":null`: 7 for the quoted name, 1 for the colon and 4 for null.
      expected.replace(at, 12, "\"chain\":[]");
    }
    EXPECT_EQ(printed(wire_write_page_marking_value(*read)), expected);
  }
}

}  // namespace
}  // namespace kelvra::app::page_marking_json_test
