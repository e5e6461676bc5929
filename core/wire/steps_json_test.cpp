/*
 * Pins the JSON form of step chains against exact texts. One sample chain, with failed attempts, a
 * filled part and both null and set lines, is written by the text writer and as a generic value,
 * then read back through both routes. Further tests cover members left out when unset, the
 * messages for malformed attempts, and a sweep over each record.
 */
#include "core/wire/steps_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::steps_json_test {
namespace {

using nlohmann::json;

StepChain two_numbers_chain() {
  // The slots are given out of byte order, so the expected `member`, `product`, `sum` shows that
  // writing sorts them.
  StepLink wanted{"wanted", {{"sum", "5"}, {"product", "6"}, {"member", "x^2+5x+6"}}, {}, {}, std::nullopt};
  // The numbers follow x^2+5x+6: 1 and 6 multiply to 6 but add to 7, so that attempt did not work,
  // while 2 and 3 give both 6 and 5.
  StepLink pairs{"pairs", {}, {}, {{"1", "6", false}, {"2", "3", true}}, std::nullopt};
  // The two empty fields have no member in the record, so a value put there would be lost when the
  // chain is written and read back.
  StepPart part{"5x", "2x+3x", {}, "2x+3x", std::nullopt, true};
  StepLink split{"part-with", {{"term", "5x"}}, {part}, {}, "x^2+2x+3x+6=0"};
  return StepChain{"factorised", "two-numbers", {wanted, pairs, split}, 1};
}

TEST(StepsJson, WritersKeepTheirKeyOrder) {
  const StepChain chain = two_numbers_chain();
  EXPECT_EQ(write_json_text(chain).value(),
            R"({"way":"factorised","rule":"two-numbers","links":[)"
            R"({"does":"wanted","values":{"member":"x^2+5x+6","product":"6","sum":"5"},"parts":[],"line":null},)"
            R"({"does":"pairs","values":{},"parts":[],"tried":[["1","6",false],["2","3",true]],"line":null},)"
            R"({"does":"part-with","values":{"term":"5x"},"parts":[{"from":"5x","to":"2x+3x","kept":true,)"
            R"("wrote":"2x+3x"}],"line":"x^2+2x+3x+6=0"}],"failed":1})");
  // The same chain with keys sorted at each level: `failed` moves from last to first and `kept`
  // goes before `to`.
  EXPECT_EQ(print_json_value(wire_write_small_steps_value(chain)),
            R"({"failed":1,"links":[)"
            R"({"does":"wanted","line":null,"parts":[],"values":{"member":"x^2+5x+6","product":"6","sum":"5"}},)"
            R"({"does":"pairs","line":null,"parts":[],"tried":[["1","6",false],["2","3",true]],"values":{}},)"
            R"({"does":"part-with","line":"x^2+2x+3x+6=0","parts":[{"from":"5x","kept":true,"to":"2x+3x",)"
            R"("wrote":"2x+3x"}],"values":{"term":"5x"}}],"rule":"two-numbers","way":"factorised"})");
}

TEST(StepsJson, UnsetPartsAreLeftOut) {
  StepPart part{"a", "b", {}, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(write_json_text(part).value(), R"({"from":"a","to":"b"})");
  // A false `kept` is still a set value, so it is written; only an absent one disappears.
  part.kept = false;
  EXPECT_EQ(write_json_text(part).value(), R"({"from":"a","to":"b","kept":false})");
  // An empty `links` stays as an empty array, unlike an empty `tried`, while the unset `failed` is
  // dropped.
  EXPECT_EQ(print_json_value(write_json_value(StepChain{"w", "r", {}, std::nullopt})),
            R"({"links":[],"rule":"r","way":"w"})");
}

TEST(StepsJson, ReadsBackEqualAndChecksAttempts) {
  const StepChain chain = two_numbers_chain();
  EXPECT_EQ(read_json_text<StepChain>(write_json_text(chain).value()).value(), chain);
  EXPECT_EQ(read_json_value<StepChain>(wire_write_small_steps_value(chain)).value(), chain);

  struct Case {
    const char* text;
    const char* failure;
  };
  // The length cases hold only strings and numbers in valid places up to the third element, so the
  // count alone refuses them. In the last two the count is right and the message names the
  // offending element: 6 is not taken as text, nor 1 as true.
  const Case cases[] = {
      {R"(["1","6"])", "invalid length 2, expected an array of length 3"},
      {R"(["1","6",true,0])", "invalid length 4, expected an array of length 3"},
      {R"({"first":"1"})", "invalid type: map, expected an array of length 3"},
      {R"(["1",6,true])", "invalid type: integer `6`, expected a string"},
      {R"(["1","6",1])", "invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_json_text<StepAttempt>(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.failure);
    // The same input as a generic value must fail with the same words, so callers see one message
    // whichever way the JSON arrives.
    auto from_value = read_json_value<StepAttempt>(json::parse(c.text));
    ASSERT_FALSE(from_value);
    EXPECT_EQ(from_value.error().message, c.failure);
  }
}

TEST(StepsJson, SweepOfTheDeclarations) {
  // Each sample sets all the members its record declares, the optional ones included, and is
  // reused inside the next: the part in the link, the link in the chain.
  const json part{{"from", "a"}, {"to", "b"}, {"kept", true}, {"wrote", "w"}};
  test_support::sweep_json_record<StepPart>(part);
  const json link{{"does", "d"},
                  {"values", {{"k", "v"}}},
                  {"parts", {part}},
                  {"tried", {json::array({"1", "2", true})}},
                  {"line", "l"}};
  test_support::sweep_json_record<StepLink>(link);
  test_support::sweep_json_record<StepChain>(json{{"way", "w"}, {"rule", "r"}, {"links", {link}}, {"failed", 0}});
}

}  // namespace
}  // namespace kelvra::core::steps_json_test
