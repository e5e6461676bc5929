#include "core/json/member.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/json/format.h"

namespace kelvra::core::member_test {
namespace {

// A constant value read at a key it does not have: the library only asserts
// there, so a test that reads an answer's member unchecked would abort the
// whole binary (or, with assertions off, read past the object's end).
TEST(JsonConstantRead, AKeyThatIsNotThereIsAFailureNeverAnAbort) {
  const nlohmann::json answer = {{"ok", false}, {"code", "computation_limit"}};
  EXPECT_EQ(answer["code"], "computation_limit");
  EXPECT_THROW(static_cast<void>(answer["value"]), std::logic_error);
  EXPECT_THROW(static_cast<void>(answer[nlohmann::json::json_pointer("/value")]), std::exception);
}

TEST(JsonAsUnsigned, TakesOnlyNonNegativeWholeNumbers) {
  EXPECT_EQ(json_as_unsigned(12), 12u);
  EXPECT_EQ(json_as_unsigned(0), 0u);
  EXPECT_EQ(json_as_unsigned(18446744073709551615ull), 18446744073709551615ull);
  for (const auto& value : {nlohmann::json(-1), nlohmann::json(1.5), nlohmann::json("3"), nlohmann::json(nullptr)}) {
    EXPECT_FALSE(json_as_unsigned(value)) << print_json_value(value);
  }
}

TEST(JsonAsSigned, TakesWholeNumbersWithinSigned64Bits) {
  EXPECT_EQ(json_as_signed(-9223372036854775807LL - 1), -9223372036854775807LL - 1);
  EXPECT_EQ(json_as_signed(9223372036854775807ull), 9223372036854775807LL);
  EXPECT_EQ(json_as_signed(-3), -3);
  for (const auto& value : {nlohmann::json(9223372036854775808ull), nlohmann::json(2.0), nlohmann::json("3"),
                            nlohmann::json(nullptr)}) {
    EXPECT_FALSE(json_as_signed(value)) << print_json_value(value);
  }
}

TEST(JsonAsText, TakesOnlyStrings) {
  const nlohmann::json text = "x > 0";
  ASSERT_NE(json_as_text(text), nullptr);
  EXPECT_EQ(json_as_text(text), &text.get_ref<const std::string&>());
  for (const auto& value : {nlohmann::json(3), nlohmann::json::array({"x"}), nlohmann::json({{"x", "y"}}),
                            nlohmann::json(nullptr)}) {
    EXPECT_EQ(json_as_text(value), nullptr) << print_json_value(value);
  }
}

TEST(JsonObjectSize, CountsOnlyAnObjectsMembers) {
  EXPECT_EQ(json_object_size(nlohmann::json({{"poolId", "p"}, {"memberId", "a"}})), 2u);
  EXPECT_EQ(json_object_size(nlohmann::json::object()), 0u);
  // An array, a text and null have sizes of their own, but no members.
  for (const auto& value : {nlohmann::json::array({"x", "y"}), nlohmann::json("xy"), nlohmann::json(nullptr)}) {
    EXPECT_FALSE(json_object_size(value)) << print_json_value(value);
  }
}

TEST(JsonRemoveMember, TakesOutOnlyAnObjectsMember) {
  nlohmann::json object = {{"diagnostic", {{"code", "c"}}}, {"outcome", "refuted"}};
  json_remove_member(object, "diagnostic");
  EXPECT_EQ(object, nlohmann::json({{"outcome", "refuted"}}));
  json_remove_member(object, "diagnostic");
  EXPECT_EQ(object, nlohmann::json({{"outcome", "refuted"}}));
  // The library's own erase throws on these; the member lookups leave them be.
  for (const auto& kept :
       {nlohmann::json::array({"diagnostic"}), nlohmann::json("diagnostic"), nlohmann::json(nullptr)}) {
    nlohmann::json value = kept;
    json_remove_member(value, "diagnostic");
    EXPECT_EQ(value, kept) << print_json_value(kept);
  }
}

TEST(JsonArraySize, CountsOnlyAnArraysItems) {
  const nlohmann::json array = nlohmann::json::array({"x", 2, nullptr});
  EXPECT_EQ(json_array_size(array), 3u);
  // The item itself, not a copy of it.
  for (std::size_t index = 0; index < array.size(); ++index) EXPECT_EQ(&json_array_item(array, index), &array[index]);
  EXPECT_EQ(json_array_size(nlohmann::json::array()), 0u);
  // An object and a text have sizes of their own, but no items.
  for (const auto& value : {nlohmann::json({{"x", 1}}), nlohmann::json("xy"), nlohmann::json(nullptr)}) {
    EXPECT_FALSE(json_array_size(value)) << print_json_value(value);
  }
}

TEST(JsonAsBoolean, TakesOnlyBooleans) {
  EXPECT_EQ(json_as_boolean(true), true);
  EXPECT_EQ(json_as_boolean(false), false);
  // Values a loose reading would take for true or false.
  for (const auto& value : {nlohmann::json(1), nlohmann::json(0), nlohmann::json("true"), nlohmann::json(nullptr),
                            nlohmann::json::array({true})}) {
    EXPECT_FALSE(json_as_boolean(value)) << print_json_value(value);
  }
}

TEST(JsonStrictlyEqual, KeepsNumberKindsApartAtEveryDepth) {
  struct Case {
    const char* left;
    const char* right;
    bool equal;
  };
  const Case cases[] = {
      {R"({"id":"scalar-v1","version":2})", R"({"version":2,"id":"scalar-v1"})", true},
      {"1", "1.0", false},
      {"1", R"("1")", false},
      {"-1", "-1", true},
      {"1.5", "1.5", true},
      {R"({"id":"a","version":2})", R"({"id":"a","version":2.0})", false},
      {R"({"id":"a","version":2})", R"({"id":"a","version":2,"extra":null})", false},
      {R"({"id":"a","version":2})", R"({"id":"a","wersion":2})", false},
      {"[1,[2]]", "[1,[2.0]]", false},
      {"[1,2]", "[2,1]", false},
      {"null", "false", false},
  };
  for (const Case& test : cases) {
    const auto left = nlohmann::json::parse(test.left);
    const auto right = nlohmann::json::parse(test.right);
    EXPECT_EQ(json_strictly_equal(left, right), test.equal) << test.left << " vs " << test.right;
    EXPECT_EQ(json_strictly_equal(right, left), test.equal) << test.right << " vs " << test.left;
  }
  // A whole number built in code is signed, one read from text unsigned.
  EXPECT_TRUE(json_strictly_equal(nlohmann::json(2), nlohmann::json::parse("2")));
}

}  // namespace
}  // namespace kelvra::core::member_test
