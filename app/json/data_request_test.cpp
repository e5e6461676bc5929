#include "app/json/data_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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
  EXPECT_EQ(request.patch.text_size, core::print_json_value(request.operation_json["patch"]).size());
  EXPECT_FALSE(request.from_draft);
  EXPECT_EQ(request.header, false);

  EXPECT_FALSE(read_data_request({{"columnMapping", {0, 1}}}).column_mapping);
  // Arguments that are not an object name nothing, not even by position.
  const DataRequest listed = read_data_request(json::array({nullptr, nullptr, nullptr, "run"}));
  EXPECT_FALSE(listed.run_id);
  EXPECT_TRUE(listed.import_id.is_null());
}

}  // namespace
}  // namespace kelvra::app::data_request_test
