/*
 * Pins the JSON form of a data recipe: exact texts from both writers, then a table of reads where
 * `=` marks the text written back and anything else is a failure message.
 */
#include "core/wire/recipe_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/record_sweep.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::core::recipe_json_test {
namespace {

using test_support::kEveryRoad;

const std::string kEmpty =
    R"(={"filter":null,"missing":null,"selectedColumns":[],"groupBy":null,"binning":null,"comparison":null})";

TEST(RecipeJson, WritersKeepEveryKey) {
  data::Recipe recipe;
  // Given with `op` first but written with `column` first even in the declared-order text, because
  // the filter is a nlohmann::json object, which sorts its keys.
  recipe.filter = nlohmann::json{{"op", "gt"}, {"column", "c1"}};
  recipe.missing = "excludeWithCounts";
  recipe.selected_columns = {"c2", "c1"};
  test_support::expect_both_writers(
      recipe,
      R"({"filter":{"column":"c1","op":"gt"},"missing":"excludeWithCounts","selectedColumns":["c2","c1"],)"
      R"("groupBy":null,"binning":null,"comparison":null})",
      R"({"binning":null,"comparison":null,"filter":{"column":"c1","op":"gt"},"groupBy":null,)"
      R"("missing":"excludeWithCounts","selectedColumns":["c2","c1"]})");
  EXPECT_EQ(wire_write_recipe_value(recipe), write_json_value(recipe));
}

// An array may stop at any of the tested lengths, zero or three of six, and the rest reads as
// absent. Null means absent for `missing`, but not for `selectedColumns`, which is a list.
TEST(RecipeJson, Reading) {
  test_support::run_wire_cases<data::Recipe>({
      {kEveryRoad, "{}", kEmpty},
      {kEveryRoad, "[]", kEmpty},
      {kEveryRoad, R"({"missing":null})", kEmpty},
      {kEveryRoad, R"([null,"requireComplete",["c1"]])",
       R"(={"filter":null,"missing":"requireComplete","selectedColumns":["c1"],"groupBy":null,"binning":null,)"
       R"("comparison":null})"},
      {kEveryRoad, R"({"selectedColumns":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"seed":1})",
       "unknown field `seed`, expected one of `filter`, `missing`, `selectedColumns`, `groupBy`, `binning`, "
       "`comparison`"},
      {kEveryRoad, R"("all")", R"(invalid type: string "all", expected struct Recipe)"},
  });
  // Fills all six keys, so no optional is null in the swept JSON.
  test_support::sweep_json_record<data::Recipe>(
      nlohmann::json{{"filter", {{"a", 1}}}, {"missing", "requireComplete"}, {"selectedColumns", {"c1"}},
                     {"groupBy", "c2"}, {"binning", {1, 2}}, {"comparison", true}});
}

}  // namespace
}  // namespace kelvra::core::recipe_json_test
