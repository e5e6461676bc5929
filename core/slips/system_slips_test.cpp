#include "core/slips/system_slips.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>
#include <vector>

#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::system_slips_test {
namespace {

using test_support::ExpectedLineSlip;

constexpr Slip kSign = Slip::SubstitutionSign;
constexpr Slip kAlike = Slip::MembersNotAlike;

struct Case {
  std::string_view text;
  std::vector<ExpectedLineSlip> findings;
};

// The relations of a line joined by "and", as the line checker hands them.
std::vector<ScalarRelation> joined_relations(std::string_view text) {
  const ScalarItem line = test_support::read_test_item(text);
  const auto* joined = std::get_if<item::Joined>(&line);
  EXPECT_NE(joined, nullptr) << text;
  return joined != nullptr ? joined->relations : std::vector<ScalarRelation>{};
}

std::vector<SlipSlot> sign_slots(std::string_view letter, std::string_view value, std::string_view wrong,
                                 std::string_view right, std::string_view place) {
  return {{"letter", std::string(letter)},
          {"value", std::string(value)},
          {"wrong", std::string(wrong)},
          {"right", std::string(right)},
          {"place", std::string(place)}};
}

std::vector<SlipSlot> alike_slots(std::string_view op, std::string_view first, std::string_view kept,
                                  std::string_view sum, std::string_view total) {
  return {{"op", std::string(op)},
          {"first", std::string(first)},
          {"kept", std::string(kept)},
          {"sum", std::string(sum)},
          {"total", std::string(total)}};
}

TEST(SystemSlips, SubstitutionSignFromTheFirstEquationIntoTheSecond) {
  const Case cases[] = {
      // A coefficient −1 gives x = −5 + 2y.
      {"-x + 2y = 5 \xE2\x88\xA7 4y - x = 7",
       {{kSign, "4y+5+2y=7", "4y-(-5+2y)=7", {}, sign_slots("x", "-5+2y", "5+2y", "-(-5+2y)", "4y-x=7")},
        {kSign, "4y-2y-5=7", "4y-(2y-5)=7", {}, sign_slots("x", "2y-5", "-2y-5", "-(2y-5)", "4y-x=7")}}},
      // −x on both sides: by order of the value's terms, then left side first.
      {"x + 2y = 5 \xE2\x88\xA7 4y - x = 7 - x",
       {{kSign, "4y-5-2y=7-x", "4y-(5-2y)=7-x", {}, sign_slots("x", "5-2y", "-5-2y", "-(5-2y)", "4y-x=7-x")},
        {kSign, "4y-x=7-5-2y", "4y-x=7-(5-2y)", {}, sign_slots("x", "5-2y", "-5-2y", "-(5-2y)", "4y-x=7-x")},
        {kSign, "4y+2y+5=7-x", "4y-(-2y+5)=7-x", {}, sign_slots("x", "-2y+5", "2y+5", "-(-2y+5)", "4y-x=7-x")},
        {kSign, "4y-x=7+2y+5", "4y-x=7-(-2y+5)", {}, sign_slots("x", "-2y+5", "2y+5", "-(-2y+5)", "4y-x=7-x")}}},
      {"x + 2y = 0 \xE2\x88\xA7 4y - x = 7", {}},  // no constant
      {"x = 5 \xE2\x88\xA7 4y - x = 7", {}},       // no other letter
      {"2x + 2y = 5 \xE2\x88\xA7 4y - x = 7", {}},  // x not given directly
      {"x + 2y = 5 \xE2\x88\xA7 4y - 2x = 7", {}},  // −2x is not −x
      {"x + 2y = 5 \xE2\x88\xA7 4y + x = 7", {}},
      {"x^2 + 2y = 5 \xE2\x88\xA7 4y - x = 7", {}},
  };
  for (const auto& [text, expected] : cases) {
    const std::vector<ScalarRelation> relations = joined_relations(text);
    ASSERT_EQ(relations.size(), 2U) << text;
    std::vector<LineSlipCandidate> found;
    detect_substitution_sign_slips(relations[0], relations[1], "s:x", "s:y", found);
    test_support::expect_line_slips(found, expected, text);
  }
}

TEST(SystemSlips, SubstitutionSignThenMembersNotAlike) {
  const Case cases[] = {
      // x = 5 − 2y put in place of −x, both orders of the value's terms; the
      // second equation gives no letter directly. Adding removes x.
      {"x + 2y = 5 \xE2\x88\xA7 4y - x = 7",
       {{kSign, "4y-5-2y=7", "4y-(5-2y)=7", {}, sign_slots("x", "5-2y", "-5-2y", "-(5-2y)", "4y-x=7")},
        {kSign, "4y+2y+5=7", "4y-(-2y+5)=7", {}, sign_slots("x", "-2y+5", "2y+5", "-(-2y+5)", "4y-x=7")},
        {kAlike, "6y=5", "6y=12", {}, alike_slots("add", "6y", "5", "5+7", "12")},
        {kAlike, "6y=7", "6y=12", {}, alike_slots("add", "6y", "7", "5+7", "12")}}},
      {"x + y = 5 \xE2\x88\xA7 x - y = 1",
       {{kSign, "x-5-x=1", "x-(5-x)=1", {}, sign_slots("y", "5-x", "-5-x", "-(5-x)", "x-y=1")},
        {kSign, "x+x+5=1", "x-(-x+5)=1", {}, sign_slots("y", "-x+5", "x+5", "-(-x+5)", "x-y=1")},
        {kAlike, "2x=5", "2x=6", {}, alike_slots("add", "2x", "5", "5+1", "6")},
        {kAlike, "2x=1", "2x=6", {}, alike_slots("add", "2x", "1", "5+1", "6")},
        {kAlike, "2y=5", "2y=4", {}, alike_slots("subtract", "2y", "5", "5-1", "4")},
        {kAlike, "2y=-1", "2y=4", {}, alike_slots("subtract", "2y", "-1", "5-1", "4")}}},
      // A letter on the right of the source is moved over (y = 5 − x), and
      // y = −1 + x from the second replaces −y on the right of the first.
      // Members-not-alike needs constants on the right.
      {"x = 5 - y \xE2\x88\xA7 x - y = 1",
       {{kSign, "x-5-x=1", "x-(5-x)=1", {}, sign_slots("y", "5-x", "-5-x", "-(5-x)", "x-y=1")},
        {kSign, "x+x+5=1", "x-(-x+5)=1", {}, sign_slots("y", "-x+5", "x+5", "-(-x+5)", "x-y=1")},
        {kSign, "x=5+1+x", "x=5-(-1+x)", {}, sign_slots("y", "-1+x", "1+x", "-(-1+x)", "x=5-y")},
        {kSign, "x=5-x-1", "x=5-(x-1)", {}, sign_slots("y", "x-1", "-x-1", "-(x-1)", "x=5-y")}}},
      // Adding removes no letter; subtracting keeps −2y.
      {"2x + y = 7 \xE2\x88\xA7 2x + 3y = 5",
       {{kAlike, "-2y=7", "-2y=2", {}, alike_slots("subtract", "-2y", "7", "7-5", "2")},
        {kAlike, "-2y=-5", "-2y=2", {}, alike_slots("subtract", "-2y", "-5", "7-5", "2")}}},
      // A kept number equal to the total is no slip.
      {"x + y = 5 \xE2\x88\xA7 x - y = 0",
       {{kSign, "x-5-x=0", "x-(5-x)=0", {}, sign_slots("y", "5-x", "-5-x", "-(5-x)", "x-y=0")},
        {kSign, "x+x+5=0", "x-(-x+5)=0", {}, sign_slots("y", "-x+5", "x+5", "-(-x+5)", "x-y=0")},
        {kAlike, "2x=0", "2x=5", {}, alike_slots("add", "2x", "0", "5+0", "5")},
        {kAlike, "2y=0", "2y=5", {}, alike_slots("subtract", "2y", "0", "5+0", "5")}}},
      // A constant on the left: only the substitution.
      {"x + y + 1 = 5 \xE2\x88\xA7 x - y = 1",
       {{kSign, "x-4-x=1", "x-(4-x)=1", {}, sign_slots("y", "4-x", "-4-x", "-(4-x)", "x-y=1")},
        {kSign, "x+x+4=1", "x-(-x+4)=1", {}, sign_slots("y", "-x+4", "x+4", "-(-x+4)", "x-y=1")}}},
      {"x + y = 5 \xE2\x88\xA7 x + y = 3", {}},  // subtracting removes both letters
      {"x + y = 5 \xE2\x88\xA7 x - t = 1", {}},  // a third letter
      {"x + y = 5 \xE2\x88\xA7 x - y < 1", {}},
      {"x + y = 5 \xE2\x88\xA7 x - y = 1 \xE2\x88\xA7 x = 3", {}},
  };
  for (const auto& [text, expected] : cases) {
    test_support::expect_line_slips(detect_system_slips(joined_relations(text)), expected, text);
  }
}

}  // namespace
}  // namespace kelvra::core::system_slips_test
