/*
 * Pins the recipe's JSON form in three layers: the writers, the generic record reader, and the
 * stricter reading of a request's recipe. The generic reader accepts a positional array where the
 * request reader refuses one, so the same input can have different expected results in the two
 * tables.
 */
#include "core/data/recipe_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::core::recipe_json_test {
namespace {

using test_support::kEveryRoad;

// The leading "=" marks an expected recipe written back as JSON; an expectation without it is an
// error message.
const std::string kEmpty =
    R"(={"filter":null,"missing":null,"selectedColumns":null,"groupBy":null,"binning":null,"comparison":null})";

// The two expected texts hold the same data in different key orders, first the record's field
// order and then sorted. A new recipe field has to be added to both.
TEST(RecipeJson, WritersKeepEveryKey) {
  data::Recipe recipe;
  recipe.filter = nlohmann::json{{"op", "gt"}, {"column", "c1"}};
  recipe.missing = "excludeWithCounts";
  // Listed c2 before c1 so that a writer that sorted the columns would fail.
  recipe.selected_columns = {"c2", "c1"};
  test_support::expect_both_writers(
      recipe,
      R"({"filter":{"column":"c1","op":"gt"},"missing":"excludeWithCounts","selectedColumns":["c2","c1"],)"
      R"("groupBy":null,"binning":null,"comparison":null})",
      R"({"binning":null,"comparison":null,"filter":{"column":"c1","op":"gt"},"groupBy":null,)"
      R"("missing":"excludeWithCounts","selectedColumns":["c2","c1"]})");
  // The boxed writer must agree with the generic value writer.
  EXPECT_EQ(wire_write_recipe_value(recipe), write_json_value(recipe));
}

// An empty list stays an empty list, unlike null or an absent key, which both read as unset. The
// array case stops after three elements, and the fields it does not reach are left unset.
TEST(RecipeJson, Reading) {
  test_support::run_wire_cases<data::Recipe>({
      {kEveryRoad, "{}", kEmpty},
      {kEveryRoad, R"({"selectedColumns":[]})",
       R"(={"filter":null,"missing":null,"selectedColumns":[],"groupBy":null,"binning":null,"comparison":null})"},
      {kEveryRoad, R"({"missing":null})", kEmpty},
      {kEveryRoad, R"([null,"requireComplete",["c1"]])",
       R"(={"filter":null,"missing":"requireComplete","selectedColumns":["c1"],"groupBy":null,"binning":null,)"
       R"("comparison":null})"},
      {kEveryRoad, R"({"selectedColumns":null})", kEmpty},
      {kEveryRoad, R"({"selectedColumns":"c1"})", R"(invalid type: string "c1", expected a sequence)"},
      {kEveryRoad, R"({"seed":1})",
       "unknown field `seed`, expected one of `filter`, `missing`, `selectedColumns`, `groupBy`, `binning`, "
       "`comparison`"},
      {kEveryRoad, R"("all")", R"(invalid type: string "all", expected struct Recipe)"},
  });
  // The sample fills each of the six keys, with a different JSON type for most, so no field goes
  // into the sweep unset.
  test_support::sweep_json_record<data::Recipe>(
      nlohmann::json{{"filter", {{"a", 1}}}, {"missing", "requireComplete"}, {"selectedColumns", {"c1"}},
                     {"groupBy", "c2"}, {"binning", {1, 2}}, {"comparison", true}});
}

// A request's recipe: absent is empty, anything but an object of the six keys
// is one refusal whatever its shape, and the policy is checked after it.
TEST(DataReadRecipe, RequestRecipes) {
  struct Case {
    std::string_view arguments;
    std::string_view expected;  // "=" and the recipe written back, or the failure's message
  };
  // Arguments that are not an object hold no recipe member, so they give the empty recipe and no
  // error. A null or an array under the key is a given recipe of the wrong shape and is refused.
  const Case cases[] = {
      {R"({})", R"(={"binning":null,"comparison":null,"filter":null,"groupBy":null,"missing":null,)"
                R"("selectedColumns":null})"},
      {R"("not an object")", R"(={"binning":null,"comparison":null,"filter":null,"groupBy":null,"missing":null,)"
                             R"("selectedColumns":null})"},
      {R"({"recipe":{"missing":"excludeWithCounts","selectedColumns":["c2"]}})",
       R"(={"binning":null,"comparison":null,"filter":null,"groupBy":null,"missing":"excludeWithCounts",)"
       R"("selectedColumns":["c2"]})"},
      {R"({"recipe":{"missing":"requireComplete","filter":null}})",
       R"(={"binning":null,"comparison":null,"filter":null,"groupBy":null,"missing":"requireComplete",)"
       R"("selectedColumns":null})"},
      {R"({"recipe":null})", "Supply a supported Data recipe."},
      {R"({"recipe":[]})", "Supply a supported Data recipe."},
      {R"({"recipe":[null,"requireComplete"]})", "Supply a supported Data recipe."},
      {R"({"recipe":"all"})", "Supply a supported Data recipe."},
      {R"({"recipe":3})", "Supply a supported Data recipe."},
      {R"({"recipe":{"sort":"c1"}})", "Supply a supported Data recipe."},
      {R"({"recipe":{"missing":3}})", "Supply a supported Data recipe."},
      // The shape is read before the policy is looked at.
      {R"({"recipe":{"missing":"ExcludeWithCounts","sort":1}})", "Supply a supported Data recipe."},
      {R"({"recipe":{"missing":"ExcludeWithCounts"}})", "Choose a missing-value policy."},
      {R"({"recipe":{"missing":""}})", "Choose a missing-value policy."},
  };
  for (const auto& [arguments, expected] : cases) {
    SCOPED_TRACE(arguments);
    const auto read = data::data_read_recipe(nlohmann::json::parse(arguments));
    // The prefix picks the branch, and the rest of the text is compared with the dump, whose keys
    // are in sorted order.
    if (expected.starts_with("=")) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(wire_write_recipe_value(*read)->dump(), expected.substr(1));
    } else {
      ASSERT_FALSE(read);
      // The whole error is compared, so the code must be `invalid_recipe` for shape and policy
      // failures alike.
      EXPECT_EQ(read.error(), (MathError{"invalid_recipe", std::string(expected)}));
    }
  }
  // Calls the inner reader directly, because `data_read_recipe` replaces this detailed message
  // with its general one.
  EXPECT_EQ(wire_read_recipe_value(nlohmann::json::array()).error().message,
            "invalid type: sequence, expected struct Recipe");
}

}  // namespace
}  // namespace kelvra::core::recipe_json_test
