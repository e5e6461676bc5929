/*
 * Checks that data versions and contexts are written and read by their stored rules. Two full
 * samples serve the writer test, the sweeps and the whole-text test, while the reading tests use
 * tables of small inputs. Each table entry names the roads it runs on, the input, and either the
 * text expected back or the failure message. The last test covers what may stand around a stored
 * record.
 */
#include "app/json/data_json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::data_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;

// The row count is the largest 64-bit unsigned value, which a signed integer or a double could not
// hold exactly. The first source lists z before a, to show that keys inside a kept value come out
// sorted.
const DataVersion kVersion{"dv2", "nb", "ds", "dv1", "h", {"c1", "c2"}, 18446744073709551615u,
                           {nlohmann::json{{"z", 1}, {"a", 2}}, "typed"}};
// The inactive value sources mix a number, a text, a null and an empty object, since any JSON
// value is kept whole.
const DataContext kContext{"dc2", "nb", "dc1", "dv2", {nlohmann::json(1), "a", nullptr, nlohmann::json::object()},
                           nlohmann::json{{"id", "finite-data-v1"}, {"version", 1}}};

TEST(DataJson, BothWritersWriteEveryKey) {
  // The first text is the stored form in declared order, starting with id; the second has the same
  // members sorted, starting with chunks.
  core::test_support::expect_both_writers(
      kVersion,
      R"({"id":"dv2","notebookId":"nb","datasetId":"ds","parentId":"dv1","schemaHash":"h","chunks":["c1","c2"],)"
      R"("rowCount":18446744073709551615,"sources":[{"a":2,"z":1},"typed"]})",
      R"({"chunks":["c1","c2"],"datasetId":"ds","id":"dv2","notebookId":"nb","parentId":"dv1",)"
      R"("rowCount":18446744073709551615,"schemaHash":"h","sources":[{"a":2,"z":1},"typed"]})");
  core::test_support::expect_both_writers(
      kContext,
      R"({"id":"dc2","notebookId":"nb","parentId":"dc1","datasetVersionId":"dv2",)"
      R"("inactiveValueSources":[1,"a",null,{}],"profile":{"id":"finite-data-v1","version":1}})",
      R"({"datasetVersionId":"dv2","id":"dc2","inactiveValueSources":[1,"a",null,{}],"notebookId":"nb",)"
      R"("parentId":"dc1","profile":{"id":"finite-data-v1","version":1}})");

  // A first version: no parent, empty lists, never left out.
  const DataVersion first{"dv", "nb", "ds", std::nullopt, "h", {}, 0, {}};
  EXPECT_EQ(wire_write_data_version_json(first).value(),
            R"({"id":"dv","notebookId":"nb","datasetId":"ds","parentId":null,"schemaHash":"h","chunks":[],)"
            R"("rowCount":0,"sources":[]})");
  // The profile is null here as well; the check is that parentId is present as null, since at()
  // would throw if the key were left out.
  EXPECT_TRUE(wire_write_data_context_value(DataContext{"dc", "nb", std::nullopt, "dv", {}, nullptr})
                  .at("parentId")
                  .is_null());
}

TEST(DataJson, DeclaredRulesHoldOnEveryRoad) {
  // The sample comes from the value writer and has its parent set, so the sweep starts from a
  // record with all eight keys filled.
  core::test_support::sweep_json_record<DataVersion>(wire_write_data_version_value(kVersion), {"parentId"});
  core::test_support::sweep_json_record<DataContext>(wire_write_data_context_value(kContext),
                                                     {"parentId", "profile"});
}

TEST(DataJson, VersionReadingOnEveryRoad) {
  // Stops before parentId, so a case that does not add the key tests its absence, while the text
  // written back always has it as null.
  const std::string head = R"("id":"v","notebookId":"nb","datasetId":"ds",)";
  // The leading = marks a text expected to be written back; entries without it expect a failure
  // with that message.
  const std::string written = R"(={"id":"v","notebookId":"nb","datasetId":"ds","parentId":null,)";
  // Where schemaHash and sources are both missing, the message names schemaHash, the earlier one
  // in declared order. The duplicate key case leaves out the road that starts from a json value,
  // because a json object cannot hold the same key twice. In the array form nothing may be
  // dropped: seven values fail even though only the last, sources, is missing.
  core::test_support::run_wire_cases<DataVersion>({
      // Absent and null parents read as none; unknown keys are skipped with
      // their nested values.
      {kEveryRoad, "{" + head + R"("schemaHash":"h","chunks":[],"rowCount":0,"sources":[],"note":{"a":[1]}})",
       written + R"("schemaHash":"h","chunks":[],"rowCount":0,"sources":[]})"},
      {kEveryRoad, "{" + head + R"("parentId":null,"schemaHash":"h","chunks":["c"],"rowCount":3,"sources":[null]})",
       written + R"("schemaHash":"h","chunks":["c"],"rowCount":3,"sources":[null]})"},
      {kEveryRoad, "{" + head + R"("chunks":[],"rowCount":0})", "missing field `schemaHash`"},
      {kEveryRoad, "{" + head + R"("schemaHash":"h","chunks":[],"rowCount":-1,"sources":[]})",
       "invalid value: integer `-1`, expected usize"},
      {kEveryRoad, "{" + head + R"("schemaHash":"h","chunks":[],"rowCount":2.0,"sources":[]})",
       "invalid type: floating point `2.0`, expected usize"},
      {kEveryRoad, "{" + head + R"("schemaHash":"h","chunks":[],"rowCount":"2","sources":[]})",
       "invalid type: string \"2\", expected usize"},
      {kEveryRoad, "{" + head + R"("schemaHash":"h","chunks":[1],"rowCount":0,"sources":[]})",
       "invalid type: integer `1`, expected a string"},
      {kEveryRoad, "{" + head + R"("schemaHash":"h","chunks":[],"rowCount":0,"sources":{}})",
       "invalid type: map, expected a sequence"},
      {kTextRoad | kContentRoad, "{" + head + R"("schemaHash":"h","schemaHash":"g","chunks":[],"rowCount":0,"sources":[]})",
       "duplicate field `schemaHash`"},
      // The array form holds all eight values, parentId's null included.
      {kEveryRoad, R"(["v","nb","ds",null,"h",["c"],1,[{"k":1}]])",
       written + R"("schemaHash":"h","chunks":["c"],"rowCount":1,"sources":[{"k":1}]})"},
      {kEveryRoad, R"(["v","nb","ds",null,"h",["c"],1])",
       "invalid length 7, expected struct DataVersion with 8 elements"},
      {kEveryRoad, R"("v")", "invalid type: string \"v\", expected struct DataVersion"},
  });
  EXPECT_EQ(wire_read_data_version_field("id"), 0u);
  EXPECT_EQ(wire_read_data_version_field("sources"), 7u);
  // Keys match by exact case, so RowCount is unknown and gives the field count, 8, one past the
  // last position.
  EXPECT_EQ(wire_read_data_version_field("RowCount"), 8u);
}

TEST(DataJson, ContextReadingOnEveryRoad) {
  // Like the version's head, this leaves parentId to the cases; the one that gives it the number 7
  // is refused, since a parent is a text or null.
  const std::string head = R"("id":"c","notebookId":"nb",)";
  const std::string written = R"(={"id":"c","notebookId":"nb","parentId":null,"datasetVersionId":"v",)";
  // Null is treated by field: it is kept as a profile but refused as the list of inactive value
  // sources, which must be a sequence even when empty. With datasetVersionId and profile both
  // missing, the message names datasetVersionId, which is declared first.
  core::test_support::run_wire_cases<DataContext>({
      // A kind of any value is skipped; a null profile is kept.
      {kEveryRoad, "{" + head + R"("kind":{"x":[]},"datasetVersionId":"v","inactiveValueSources":[],"profile":null})",
       written + R"("inactiveValueSources":[],"profile":null})"},
      {kEveryRoad, "{" + head + R"("datasetVersionId":"v","inactiveValueSources":[]})", "missing field `profile`"},
      {kEveryRoad, "{" + head + R"("inactiveValueSources":[]})", "missing field `datasetVersionId`"},
      {kEveryRoad, "{" + head + R"("parentId":7,"datasetVersionId":"v","inactiveValueSources":[],"profile":1})",
       "invalid type: integer `7`, expected a string"},
      {kEveryRoad, "{" + head + R"("datasetVersionId":"v","inactiveValueSources":null,"profile":1})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad, R"(["c","nb","p","v",[2],"finite-data-v1"])",
       R"(={"id":"c","notebookId":"nb","parentId":"p","datasetVersionId":"v","inactiveValueSources":[2],)"
       R"("profile":"finite-data-v1"})"},
      {kEveryRoad, R"(["c","nb",null,"v",[]])", "invalid length 5, expected struct DataContext with 6 elements"},
      {kEveryRoad, R"(true)", "invalid type: boolean `true`, expected struct DataContext"},
  });
}

TEST(DataJson, WholeTextParsingRefusesTrailingCharacters) {
  const std::string version = wire_write_data_version_json(kVersion).value();
  const std::string context = wire_write_data_context_json(kContext).value();
  // Space, tab, line feed and carriage return are the four characters JSON counts as white space,
  // and all of them appear around this record.
  EXPECT_EQ(wire_parse_data_version(" \t\n" + version + " \r\n\t").value(), kVersion);
  EXPECT_EQ(wire_parse_data_context(context + "\n").value(), kContext);
  // A form feed is not JSON white space, so it is refused like any other character. The null
  // character needs the count constructor, because a string built from the literal "\0" would be
  // empty and the text would then parse.
  for (const std::string& tail : {std::string("x"), std::string("{}"), std::string("]"), std::string("\f"),
                                  std::string(1, '\0')}) {
    auto refused = wire_parse_data_version(version + tail);
    ASSERT_FALSE(refused) << tail;
    EXPECT_TRUE(refused.error().message.starts_with("trailing characters")) << refused.error().message;
    // The space before the tail shows that skipping white space does not end the check: what
    // follows it is still refused.
    EXPECT_FALSE(wire_parse_data_context(context + " " + tail)) << tail;
  }
  // A text with no record in it fails as an early end of input, whether it is empty or only white
  // space, and not as trailing characters.
  for (const char* empty : {"", "  \n"}) {
    EXPECT_TRUE(wire_parse_data_context(empty).error().message.starts_with("EOF while parsing a value")) << empty;
  }
  // The stored text is written back byte for byte.
  EXPECT_EQ(wire_write_data_version_json(wire_parse_data_version(version).value()).value(), version);
}

}  // namespace
}  // namespace kelvra::app::data_json_test
