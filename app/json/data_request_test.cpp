#include "app/json/data_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "core/data/data_json.h"
#include "core/json/codec.h"
#include "core/json/format.h"

namespace kelvra::app::data_request_test {
namespace {

using nlohmann::json;

// The roads tell apart what a member held: an item given as null makes a
// new item where an absent one falls back to replaceItem, and one that is no
// reference is refused by the item lookup.
TEST(DataRequest, KeepsWhetherAnItemWasGivenAndWhetherItReads) {
  const DataRequest request = read_data_request(
      {{"item", nullptr}, {"replaceItem", {{"itemId", "i"}, {"versionId", "v"}}}, {"contextId", 7}});
  ASSERT_TRUE(request.item);
  EXPECT_TRUE(request.item->null);
  ASSERT_TRUE(request.replace_item && request.replace_item->value);
  EXPECT_EQ(*request.replace_item->value, (ItemRef{"i", "v"}));
  ASSERT_TRUE(request.context_id);
  EXPECT_FALSE(request.context_id->null);
  EXPECT_FALSE(request.context_id->value);

  const DataRequest unreadable = read_data_request({{"item", {"i", "v"}}});
  ASSERT_TRUE(unreadable.item);
  EXPECT_FALSE(unreadable.item->null);
  EXPECT_FALSE(unreadable.item->value);
  EXPECT_FALSE(unreadable.replace_item);
  EXPECT_FALSE(unreadable.context_id);
}

// A specification reads in either form of its record; one that does not
// read is kept for its road to refuse.
TEST(DataRequest, KeepsASpecificationThatDoesNotRead) {
  core::data::DataSpecification specification;
  specification.name = "Pets";
  // The array form: the values of the declared fields, in order.
  const auto declared = nlohmann::ordered_json::parse(core::write_json_text(specification).value());
  json as_array = json::array();
  for (const auto& value : declared) as_array.push_back(json::parse(value.dump()));

  for (const json& given : {core::wire_write_data_specification_value(specification), as_array}) {
    const DataRequest request = read_data_request({{"specification", given}});
    ASSERT_TRUE(request.specification && request.specification->value) << given.dump();
    EXPECT_EQ(*request.specification->value, specification);
  }
  const DataRequest unreadable = read_data_request({{"specification", 7}});
  ASSERT_TRUE(core::json_given_not_null(unreadable.specification));
  EXPECT_FALSE(unreadable.specification->value);
  EXPECT_EQ(require_data_specification(unreadable).error().code, "invalid_data");
}

TEST(DataRequest, ReadsMappingsAndPatchesWithoutRefusing) {
  const DataRequest request = read_data_request(
      {{"columnMapping", {{"a", 0}, {"b", 1.0}, {"c", -1}, {"d", "2"}, {"e", 2}}},
       {"patch", {{"cells", {"no object", {{"columnId", "a"}, {"independent", "true"}}}}, {"removeRowIds", {1, "r"}},
                  {"insertRows", 5}}},
       {"fromDraft", "true"},
       {"header", false}});
  ASSERT_TRUE(request.column_mapping);
  const std::map<std::string, std::optional<std::uint64_t>> positions = {
      {"a", 0}, {"b", std::nullopt}, {"c", std::nullopt}, {"d", std::nullopt}, {"e", 2}};
  EXPECT_EQ(*request.column_mapping, positions);
  ASSERT_EQ(request.patch.cells.size(), 2U);
  EXPECT_FALSE(request.patch.cells[0].column_id);
  EXPECT_EQ(request.patch.cells[1].column_id, "a");
  EXPECT_FALSE(request.patch.cells[1].independent);
  EXPECT_EQ(request.patch.remove_row_ids, (std::vector<std::optional<std::string>>{std::nullopt, "r"}));
  EXPECT_TRUE(request.patch.insert_rows.empty());
  EXPECT_EQ(request.patch.text_size, core::print_json_value((*request.operation_json)["patch"]).size());
  EXPECT_FALSE(request.from_draft);
  EXPECT_EQ(request.header, false);

  EXPECT_FALSE(read_data_request({{"columnMapping", {0, 1}}}).column_mapping);
  // Arguments that are not an object name nothing, not even by position.
  const DataRequest listed = read_data_request(json::array({nullptr, nullptr, nullptr, "run"}));
  EXPECT_FALSE(listed.run_id);
  EXPECT_TRUE(listed.import_id->is_null());
}

// An analysis' members keep what its road tells apart: an offset only as a
// nonnegative integer, a recipe given as null apart from one left out, a
// dataset version given in another form apart from none; the naming is the
// item lookup's own, and the operation's JSON is the arguments as sent.
TEST(DataRequest, ReadsAnAnalysisAsItsRoadsJudgeIt) {
  const json item = {{"itemId", "d"}, {"versionId", "d@1"}};
  const json given = {{"item", item},
                      {"contextVersionId", 4},
                      {"operation", "data_frequency"},
                      {"columnId", "pet"},
                      {"groupColumnId", 1},
                      {"rowId", "r1"},
                      {"offset", 2},
                      {"recipe", nullptr},
                      {"datasetVersionId", 7},
                      {"model", {{"kind", "event"}}},
                      {"count", 3}};
  const DataRequest request = read_data_request(given);
  EXPECT_EQ(request.naming.item, std::optional<ItemRef>(ItemRef{"d", "d@1"}));
  EXPECT_EQ(request.naming.context_version_id, std::optional<std::string>(""));
  EXPECT_EQ(request.operation, "data_frequency");
  EXPECT_EQ(request.column_id, "pet");
  EXPECT_FALSE(request.group_column_id);
  EXPECT_EQ(request.row_id, "r1");
  EXPECT_EQ(request.offset, 2U);
  ASSERT_TRUE(request.recipe);
  EXPECT_TRUE((*request.recipe)->is_null());
  ASSERT_TRUE(request.dataset_version_id);
  EXPECT_FALSE(request.dataset_version_id->value);
  EXPECT_EQ(request.model, (json{{"kind", "event"}}));
  EXPECT_TRUE(request.membership->is_null());
  EXPECT_TRUE(request.claim->is_null());
  EXPECT_EQ(request.operation_json, given);

  for (const json& offset : {json(1.0), json(-1), json("2")}) {
    EXPECT_FALSE(read_data_request({{"offset", offset}}).offset) << offset.dump();
  }
  const DataRequest bare = read_data_request({{"item", item}});
  EXPECT_FALSE(bare.recipe);
  EXPECT_FALSE(bare.dataset_version_id);
  EXPECT_FALSE(bare.naming.context_version_id);
  EXPECT_EQ(require_text_member(bare.column_id, "columnId").error().message, "Missing columnId.");
}

// The empirical model's request is its payload when there is one, and its
// review input is loaded for the three ids given beside it.
TEST(DataRequest, ReadsTheEmpiricalModelRequestFromItsPayload) {
  const json payload = {{"item", {{"itemId", "d"}, {"versionId", "d@1"}}}, {"columnId", "pet"}};
  const EmpiricalProbabilityRequest wrapped =
      read_empirical_probability_request({{"notebookId", "n"}, {"versionId", "d@1"}, {"payload", payload}});
  EXPECT_EQ(wrapped.load.as_received(), (json{{"notebookId", "n"}, {"versionId", "d@1"}}));
  EXPECT_EQ(wrapped.model.operation_json, payload);
  EXPECT_EQ(wrapped.model.column_id, "pet");

  const EmpiricalProbabilityRequest bare = read_empirical_probability_request(payload);
  EXPECT_EQ(bare.load.as_received(), json::object());
  EXPECT_EQ(bare.model.operation_json, payload);
}

}  // namespace
}  // namespace kelvra::app::data_request_test
