/*
 * Checks the pickers on hand-written JSON, with no store or service behind them. The first test
 * covers the two key lists and misshapen local values, the second the rules for a single reading
 * and then for a whole readings object.
 */
#include "app/service/copy_pickers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::copy_pickers_test {
namespace {

TEST(CopyPickers, ValuesAreThoseOfTheirListCopiedWhole) {
  const nlohmann::json local = {
      {"values",
       {{"kelvra-paths", {{"a", {1, 2}}}},
        {"kelvra-lessons-seen", nullptr},
        {"kelvra-voz", "on"},
        {"kelvra-appearance", 3},
        {"kelvra-other", "never"}}},
      {"fresh", false},
      {"moved", false}};
  // The dumped text lists keys in sorted order, so "kelvra-lessons-seen" comes before
  // "kelvra-paths" although the input has them the other way round. The stored null stays, while
  // "kelvra-practice-pages", which the input lacks, is left out.
  EXPECT_EQ(pick_copy_learning(local).dump(), R"({"kelvra-lessons-seen":null,"kelvra-paths":{"a":[1,2]}})");
  EXPECT_EQ(pick_copy_settings(local).dump(), R"({"kelvra-appearance":3,"kelvra-voz":"on"})");
  // Three shapes without a usable object: no "values" member, an array in its place, and a null.
  for (const nlohmann::json& empty : {nlohmann::json::object(), nlohmann::json{{"values", {1, 2}}},
                                      nlohmann::json{{"values", nullptr}}}) {
    EXPECT_EQ(pick_copy_learning(empty), nlohmann::json::object());
  }
  EXPECT_FALSE(pick_local_value(local, "kelvra-practice-pages").has_value());
  EXPECT_EQ(pick_local_value(local, "kelvra-lessons-seen"), (std::pair{std::string("kelvra-lessons-seen"),
                                                                        nlohmann::json(nullptr)}));
}

TEST(CopyPickers, ACopiedReadingComesInOnlyForAnEnteredNotebookAndANewNumber) {
  const ReadingsMap known = {{4, "old"}};
  const std::set<std::string> entered = {"nb-1", "nb-2"};
  struct Case {
    std::string_view name;
    nlohmann::json value;
    std::optional<Reading> expected;
  };
  // The accepted rows cover signs, leading zeros and both ends of the range; the two numbers just
  // past those ends are refused.
  const Case cases[] = {
      {"7", "nb-1", Reading{7, "nb-1"}},
      {"007", "nb-2", Reading{7, "nb-2"}},
      {"+7", "nb-1", Reading{7, "nb-1"}},
      {"-0", "nb-1", Reading{0, "nb-1"}},
      {"-9223372036854775808", "nb-1", Reading{INT64_MIN, "nb-1"}},
      {"9223372036854775807", "nb-1", Reading{INT64_MAX, "nb-1"}},
      {"9223372036854775808", "nb-1", std::nullopt},
      {"-9223372036854775809", "nb-1", std::nullopt},
      {"", "nb-1", std::nullopt},
      {"-", "nb-1", std::nullopt},
      {"+-7", "nb-1", std::nullopt},
      {" 7", "nb-1", std::nullopt},
      {"7.0", "nb-1", std::nullopt},
      {"7_0", "nb-1", std::nullopt},
      {"\xd9\xa7", "nb-1", std::nullopt},  // an Arabic-Indic digit
      {"8", 8, std::nullopt},
      {"8", nullptr, std::nullopt},
      {"4", "nb-1", std::nullopt},  // known, whatever its notebook
      {"9", "nb-3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pick_copied_reading(known, entered, c.name, c.value), c.expected);
  }
  // With no notebook entered, even a well-formed new number is refused.
  EXPECT_FALSE(pick_copied_reading(known, {}, "7", "nb-1").has_value());

  // Members are walked in text order, where "20" sorts before "3", so reading 20 is expected
  // first. "4" drops out as known and "x" as no number.
  const nlohmann::json copied = {{"20", "nb-2"}, {"3", "nb-1"}, {"4", "nb-1"}, {"x", "nb-1"}};
  EXPECT_EQ(pick_copied_readings(known, entered, copied), (std::vector<Reading>{{20, "nb-2"}, {3, "nb-1"}}));
  EXPECT_TRUE(pick_copied_readings(known, entered, nlohmann::json::array({"3", "nb-1"})).empty());
}

}  // namespace
}  // namespace kelvra::app::copy_pickers_test
