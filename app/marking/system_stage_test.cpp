#include "app/marking/system_stage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/working_document.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_line_list.h"
#include "core/json/member.h"

namespace kelvra::app::system_stage_test {
namespace {

using nlohmann::json;

// One written line of a mark_lines request.
json written(const char* text, bool joined = false, bool drawn = false) {
  return {{"text", text}, {"joined", joined}, {"drawn", drawn}};
}
json joined(const char* text) { return written(text, true); }
json drawn(const char* text) { return written(text, false, true); }

// What matters of a marked line, as a compact object.
json system_summary(const json& line) {
  json out{{"verdict", line.at("verdict")}};
  for (const char* key : {"thread", "against"}) {
    if (const json& value = core::json_member_or_null(line, key); !value.is_null()) out[key] = value;
  }
  for (const char* key : {"carried", "returns", "system"}) {
    if (core::json_member_or_null(line, key) == true) out[key] = true;
  }
  if (const json& slip = core::json_member_or_null(line, "slip"); slip.is_object()) out["slip"] = slip.at("kind");
  if (core::json_member_or_null(line, "witness").is_object()) out["witness"] = true;
  if (const json& worth = core::json_member_or_null(line, "worth"); worth.is_object()) out["worth"] = worth.at("kind");
  return out;
}

json given_in_system() { return {{"verdict", "given"}, {"thread", 0}, {"system", true}}; }

TEST(SystemStage, JudgesTheLinesAfterTwoJoinedEquationsAgainstTheirSystem) {
  testing::TestService test;
  const struct {
    const char* name;
    json lines;
    json expected;
    std::optional<int> questions;
  } cases[] = {
      {"implied, wrong, carried on from the wrong line, then returning",
       json::array({written("x + y = 5"), joined("x - y = 1"), written("2x = 6"), written("x = 4"), written("y = 1"),
                    written("y = 2")}),
       json::array({given_in_system(), given_in_system(),
                    {{"verdict", "ok"}, {"thread", 0}, {"system", true}},
                    {{"verdict", "wrong"}, {"thread", 0}, {"system", true}, {"witness", true}, {"worth", "solutions"}},
                    // y = 1 follows from x = 4 with x + y = 5
                    {{"verdict", "ok"}, {"thread", 0}, {"against", 3}, {"carried", true}, {"system", true}},
                    {{"verdict", "ok"}, {"thread", 0}, {"returns", true}, {"system", true}}}),
       std::nullopt},
      {"equations restated in another form are given unasked; a slip from the line before",
       json::array({written("x + y = 5"), joined("x - y = 1"), written("x − y = 1"), written("x+y=5"),
                    written("x = 5 + y")}),
       json::array({given_in_system(), given_in_system(), given_in_system(), given_in_system(),
                    {{"verdict", "wrong"},
                     {"thread", 0},
                     {"system", true},
                     {"slip", "moved-keeps-sign"},
                     {"witness", true}}}),
       // the line's implication, and the check of the slip's right line
       2},
      {"drawn lines are graphs of one equation; a line the system does not decide goes on",
       json::array({written("y = 2x + 1"), joined("y = 4 - x"), drawn("y = -x + 4"), drawn("y = 3x"), drawn("y = 4 - x"),
                    written("z = 3")}),
       json::array({given_in_system(), given_in_system(),
                    {{"verdict", "ok"}, {"thread", 0}, {"against", 1}, {"system", true}},
                    // matching neither equation, it is checked against the first
                    {{"verdict", "wrong"}, {"thread", 0}, {"against", 0}, {"system", true}, {"witness", true}},
                    // drawn, so checked as a graph even when it restates an equation
                    {{"verdict", "ok"}, {"thread", 0}, {"against", 1}, {"system", true}},
                    {{"verdict", "given"}, {"thread", 5}}}),
       std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto marked = test.run("mark_lines", {{"lines", row.lines}, {"notation", "en"}});
    ASSERT_TRUE(marked) << marked.error().message;
    json summaries = json::array();
    for (const json& line : (*marked)["lines"]) summaries.push_back(system_summary(line));
    EXPECT_EQ(summaries, row.expected);
    if (row.questions) {
      EXPECT_EQ((*marked)["questions"], *row.questions);
    }
  }
}

// A rational of a witness as the student reads it: 2, or 5/2.
std::string rational_text(const json& value) {
  std::string text = value.at("numerator").get<std::string>();
  const std::string denominator = value.at("denominator").get<std::string>();
  return denominator == "1" ? text : text + "/" + denominator;
}

// A line of a working that writes its system on one line: the verdict, and
// what a wrong line shows (its witness's value, which line holds there, its
// slip) or why a line
// was not judged.
json one_line_summary(const json& line) {
  json out{{"verdict", line.at("verdict")}};
  if (const json& code = core::json_member_or_null(line, "code"); code.is_string()) out["code"] = code;
  for (const char* key : {"carried", "returns"}) {
    if (core::json_member_or_null(line, key) == true) out[key] = true;
  }
  if (const json& slip = core::json_member_or_null(line, "slip"); slip.is_object()) out["slip"] = slip.at("kind");
  if (const json& witness = core::json_member_or_null(line, "witness"); witness.is_object()) {
    // The whole point where the witness lists it, else its one value.
    std::string point;
    for (const json& entry : core::json_member_or_null(witness, "values")) {
      if (!point.empty()) point += ", ";
      point += entry.at("symbol").get<std::string>() + "=" + rational_text(entry.at("value"));
    }
    out["witness"] = point.empty() ? witness.at("symbol").get<std::string>() + "=" + rational_text(witness.at("value"))
                                   : point;
    // Where the line before holds and this one fails, or the other way round.
    out["holds"] = {core::json_member_or_null(witness.at("above"), "holds"),
                    core::json_member_or_null(witness.at("here"), "holds")};
  }
  return out;
}

// A system written on one line, its equations parted as each notation parts
// them, judged line by line by its common solutions; every line is sent
// unjoined.
TEST(SystemStage, JudgesAWorkingThatWritesItsSystemOnOneLine) {
  testing::TestService test;
  const json given = {{"verdict", "given"}};
  const json ok = {{"verdict", "ok"}};
  const struct {
    const char* notation;
    std::vector<const char*> lines;
    json expected;
  } cases[] = {
      {"en", {"2x + y = 5, x − y = 1", "x = 2, y = 1"}, {given, ok}},
      {"en", {"2x + y = 5, x − y = 1", "x = 2 and y = 1"}, {given, ok}},
      {"en", {"2x + y = 5 ∧ x − y = 1", "(2, 1)"}, {given, ok}},
      // Each step keeps the whole system; one equation solved, the other carried.
      {"en", {"2x + y = 5, x − y = 1", "3x = 6, x − y = 1", "x = 2, x − y = 1", "x = 2, y = 1"},
       {given, ok, ok, ok}},
      // The system's own solution shows the wrong pair.
      {"en",
       {"2x + y = 5, x − y = 1", "x = 1, y = 2"},
       {given,
        {{"verdict", "wrong"}, {"slip", "coordinates-swapped"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}}},
      // A substitution slip, then steps right from it, then back to the
      // system's solution.
      {"en",
       {"2x + y = 5, x − y = 1", "y = x − 1, 2x + x + 1 = 5", "y = x − 1, 3x = 4", "x = 2, y = 1"},
       {given,
        {{"verdict", "wrong"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}},
        {{"verdict", "ok"}, {"carried", true}},
        {{"verdict", "ok"}, {"returns", true}}}},
      // A line that holds at the solution but says less is wrong.
      {"en",
       {"2x + y = 5, x − y = 1", "2x + y = 5, 4x + 2y = 10"},
       {given, {{"verdict", "wrong"}, {"witness", "x=5/2, y=0"}, {"holds", {false, true}}}}},
      // A single equation the system implies is right, as after two joined lines.
      {"en", {"2x + y = 5, x − y = 1", "x = 2"}, {given, ok}},
      {"pt", {"2x + y = 5; x − y = 1", "x = 2; y = 1"}, {given, ok}},
      {"pt", {"2x + y = 5; x − y = 1", "x = 2 e y = 1"}, {given, ok}},
      {"pt", {"x + y = 2,5; x − y = 0,5", "x = 1,5; y = 1"}, {given, ok}},
      {"pt",
       {"2x + y = 5 e x − y = 1", "x = 1; y = 2"},
       {given,
        {{"verdict", "wrong"}, {"slip", "coordinates-swapped"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}}},
      // ";" parts a system in English too, where it is no decimal mark.
      {"en", {"2x + y = 5; x − y = 1", "x = 2, y = 1"}, {given, ok}},
      // A term not multiplied, in either equation of the system or in the
      // second one written alone, is named.
      {"en",
       {"3(x + y) = 24 ∧ x − y = 2", "3x + y = 24 ∧ x − y = 2"},
       {given,
        {{"verdict", "wrong"}, {"slip", "term-not-multiplied"}, {"witness", "x=5, y=3"}, {"holds", {true, false}}}}},
      {"en",
       {"x + y = 8 ∧ 3(x − y) = 6", "x + y = 8 ∧ 3x − y = 6"},
       {given,
        {{"verdict", "wrong"}, {"slip", "term-not-multiplied"}, {"witness", "x=5, y=3"}, {"holds", {true, false}}}}},
      {"en",
       {"x + y = 8 ∧ 3(x − y) = 6", "3x − y = 6"},
       {given,
        {{"verdict", "wrong"}, {"slip", "term-not-multiplied"}, {"witness", "x=5, y=3"}, {"holds", {true, nullptr}}}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.notation) + ": " + row.lines.back());
    json lines = json::array();
    for (const char* text : row.lines) lines.push_back(written(text));
    auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", row.notation}});
    ASSERT_TRUE(marked) << marked.error().message;
    json summaries = json::array();
    for (const json& line : (*marked)["lines"]) summaries.push_back(one_line_summary(line));
    EXPECT_EQ(summaries, row.expected);
  }
}

// A wrong line of a system written on one line names the whole point that
// tells it from the system, every letter with its value (the notebook's
// checks give the point as an object, the witness report reads a list): a
// wrong pair, a wrong step that carries one equation, a wrong single
// equation, and a drawn line that is no graph of the system's equations.
TEST(SystemStage, AWrongLineOfASystemShowsEveryValueOfThePoint) {
  testing::TestService test;
  const json given = {{"verdict", "given"}};
  const struct {
    const char* notation;
    json lines;
    json wrong;
  } cases[] = {
      {"en", json::array({written("2x + y = 5, x − y = 1"), written("x = 1, y = 2")}),
       {{"verdict", "wrong"}, {"slip", "coordinates-swapped"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}},
      {"en", json::array({written("2x + y = 5, x − y = 1"), written("x = 1 and y = 2")}),
       {{"verdict", "wrong"}, {"slip", "coordinates-swapped"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}},
      {"en", json::array({written("2x + y = 5, x − y = 1"), written("3x = 7, x − y = 1")}),
       {{"verdict", "wrong"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}},
      // A single equation is weighed at the system's solution: both letters.
      {"en", json::array({written("2x + y = 5, x − y = 1"), written("x = 3")}),
       {{"verdict", "wrong"}, {"witness", "x=2, y=1"}, {"holds", {true, nullptr}}}},
      {"pt", json::array({written("2x + y = 5; x − y = 1"), written("x = 1; y = 2")}),
       {{"verdict", "wrong"}, {"slip", "coordinates-swapped"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}},
      {"pt", json::array({written("2x + y = 5; x − y = 1"), written("x = 1 e y = 2")}),
       {{"verdict", "wrong"}, {"slip", "coordinates-swapped"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}},
      {"pt", json::array({written("2x + y = 5 e x − y = 1"), written("3x = 7; x − y = 1")}),
       {{"verdict", "wrong"}, {"witness", "x=2, y=1"}, {"holds", {true, false}}}},
      {"pt", json::array({written("x + y = 2,5; x − y = 0,5"), written("x = 1; y = 1,5")}),
       {{"verdict", "wrong"}, {"slip", "coordinates-swapped"}, {"witness", "x=3/2, y=1"}, {"holds", {true, false}}}},
      // The graph of an equation, drawn, is weighed at a point of its own.
      {"en", json::array({written("y = 2x + 1"), joined("y = 4 - x"), drawn("y = 3x")}),
       {{"verdict", "wrong"}, {"witness", "x=0, y=0"}, {"holds", {nullptr, nullptr}}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.notation) + ": " + row.lines.back().at("text").get<std::string>());
    auto marked = test.run("mark_lines", {{"lines", row.lines}, {"notation", row.notation}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& lines = (*marked)["lines"];
    EXPECT_EQ(one_line_summary(lines.back()), row.wrong);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(one_line_summary(lines[i]), given) << i;
  }
}

// A step the full document cannot record leaves the line "too_long"
// instead of failing the whole judging.
TEST(SystemStage, AStepPastTheDocumentLimitIsTooLong) {
  testing::WorkingDocument working;
  const json system = working.accept("x + y = 5 ∧ x - y = 1");
  ASSERT_TRUE(system.is_object());
  working.fill_document_to(kMarkerItemLimit);
  JudgingState state(working.context);
  state.lines = testing::written_lines({"x + y = 5", "x - y = 1", "x = 4"});
  state.system_pair.emplace("x + y = 5", "x - y = 1", testing::item_ref_of(system));
  state.system_first_index = 2;
  state.verdicts.resize(3);
  state.index = 2;
  state.expression = "x = 4";
  auto settled = working.run(run_system_stage(state));
  ASSERT_TRUE(settled) << settled.error().message;
  EXPECT_TRUE(*settled);
  EXPECT_EQ(state.verdict().verdict, "unjudged");
  EXPECT_EQ(state.verdict().code, "too_long");
}

}  // namespace
}  // namespace kelvra::app::system_stage_test
