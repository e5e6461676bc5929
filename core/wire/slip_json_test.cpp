#include "core/wire/slip_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::slip_json_test {
namespace {

struct SlipJsonCase {
  Slip code;
  std::vector<SlipSlot> slots;
  std::optional<std::string> right;
  std::string_view written;  // by both writers: the declared order is the sorted one
};

TEST(SlipJson, ObjectOfCodeSlotsAndRightText) {
  const SlipJsonCase cases[] = {
      // Two slots with the same text both appear, keyed by name.
      {Slip::MovedKeepsSign,
       {{"term", "3"}, {"place", "3"}},
       "2x-x=5-3",
       R"({"kind":"moved-keeps-sign","right":"2x-x=5-3","values":{"place":"3","term":"3"}})"},
      // Of two slots with one name the later text is kept.
      {Slip::OneMember,
       {{"place", "first"}, {"k", "3"}, {"place", "12"}},
       std::nullopt,
       R"({"kind":"one-member","right":null,"values":{"k":"3","place":"12"}})"},
      // No slots still give an object.
      {Slip::AngleSwapped, {}, "x=1\u2228x=-1", R"({"kind":"angle-swapped","right":"x=1∨x=-1","values":{}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const SlipJson slip = make_slip_json(c.code, c.slots, c.right);
    const nlohmann::json value = wire_write_slip_value(c.code, c.slots, c.right);
    EXPECT_EQ(value, write_json_value(slip));
    EXPECT_EQ(value.at("kind"), std::string(slip_code(c.code)));
    EXPECT_EQ(json_object_from_pairs(c.slots), value.at("values"));
    test_support::expect_both_writers(slip, c.written, c.written);
  }
}

TEST(SlipJson, ReadsOnlyCatalogueCodes) {
  test_support::sweep_json_record<SlipJson>(
      nlohmann::json{{"kind", "root-lost"}, {"right", "x=3"}, {"values", {{"kept", "3"}}}});
  const auto refused = read_json_text<SlipJson>(R"({"kind":"Root-lost","right":null,"values":{}})");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with("unknown variant `Root-lost`, expected one of `minus-square`, "))
      << refused.error().message;
}

}  // namespace
}  // namespace kelvra::core::slip_json_test
