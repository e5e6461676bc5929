#include "core/probability/outcome_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::core::outcome_ids_test {
namespace {

using nlohmann::json;

TEST(OutcomesIncludeValueId, MatchesOnlyATextIdOfTheSameBytes) {
  const std::vector<Member> outcomes = {{"H", "Heads"}, {"T", "Tails"}, {"1", "One"}};
  struct Case {
    json value;
    bool expected;
  };
  const Case cases[] = {
      {{{"kind", "atom"}, {"id", "H"}}, true},
      // Found anywhere in the list; only "id" is read.
      {{{"id", "T"}, {"label", "Tails"}}, true},
      // No case folding, no trimming, no prefix.
      {{{"kind", "atom"}, {"id", "h"}}, false},
      {{{"kind", "atom"}, {"id", "H "}}, false},
      {{{"kind", "atom"}, {"id", std::string("H\0", 2)}}, false},
      {{{"kind", "atom"}, {"id", ""}}, false},
      // Not a text: never an id, however it prints.
      {{{"kind", "atom"}, {"id", 1}}, false},
      {{{"kind", "atom"}, {"id", json::array({"H"})}}, false},
      {{{"kind", "atom"}, {"id", nullptr}}, false},
      // No "id" at all, or no object.
      {{{"kind", "atom"}, {"label", "H"}}, false},
      {json("H"), false},
      {json::array({"id", "H"}), false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(outcomes_include_value_id(outcomes, row.value), row.expected) << print_json_value(row.value);
  }
  EXPECT_FALSE(outcomes_include_value_id({}, {{"kind", "atom"}, {"id", "H"}}));
}

}  // namespace
}  // namespace kelvra::core::outcome_ids_test
