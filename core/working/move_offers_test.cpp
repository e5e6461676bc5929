#include "core/working/move_offers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvra::core::move_offers_test {
namespace {

TEST(MoveOffers, OffersTheMovesThatFitTheLine) {
  struct Case {
    std::string_view line;
    std::vector<WorkingOffer> offers;
  } const cases[] = {
      {"2x+3=7",
       {{"numbers-right", true, {{"adds", "false"}, {"by", "3"}}},
        {"keep-sign", false, {{"signed", "3"}, {"term", "3"}}},
        {"divide-one", false, {{"by", "2"}, {"term", "2x"}}}}},
      // Taking -3 across adds 3 to both sides.
      {"2x-3=7",
       {{"numbers-right", true, {{"adds", "true"}, {"by", "3"}}},
        {"keep-sign", false, {{"signed", "-3"}, {"term", "3"}}},
        {"divide-one", false, {{"by", "2"}, {"term", "2x"}}}}},
      {"2x=x+5", {{"x-left", true, {{"by", "x"}, {"takes", "true"}}}, {"x-keep-sign", false, {{"term", "x"}}}}},
      // Every offer at once, in its fixed order; the x-term on the right
      // leads with a minus, so moving it adds it to both sides.
      {"3x+1=-2x",
       {{"numbers-right", true, {{"adds", "false"}, {"by", "1"}}},
        {"x-left", true, {{"by", "2x"}, {"takes", "false"}}},
        {"keep-sign", false, {{"signed", "1"}, {"term", "1"}}},
        {"x-keep-sign", false, {{"term", "2x"}}},
        {"divide-one", false, {{"by", "3"}, {"term", "3x"}}}}},
      {"-2x+5=1",
       {{"numbers-right", true, {{"adds", "false"}, {"by", "5"}}},
        {"keep-sign", false, {{"signed", "5"}, {"term", "5"}}},
        {"divide-one", false, {{"by", "-2"}, {"term", "-2x"}}}}},
      // The coefficient of a quotient is written as an exact number.
      {"x/2+1=3",
       {{"numbers-right", true, {{"adds", "false"}, {"by", "1"}}},
        {"keep-sign", false, {{"signed", "1"}, {"term", "1"}}},
        {"divide-one", false, {{"by", "\\frac{1}{2}"}, {"term", "\\frac{x}{2}"}}}}},
      // Coefficient 1 or -1 leaves nothing to divide.
      {"x+3=7",
       {{"numbers-right", true, {{"adds", "false"}, {"by", "3"}}},
        {"keep-sign", false, {{"signed", "3"}, {"term", "3"}}}}},
      {"-x+3=7",
       {{"numbers-right", true, {{"adds", "false"}, {"by", "3"}}},
        {"keep-sign", false, {{"signed", "3"}, {"term", "3"}}}}},
      // Two numbers on the left, and three terms: nothing to offer.
      {"x+1+2=7", {}},
      // The second left term is a power of x, and no number stands on the left.
      {"2x+x^2=4", {}},
      // No x on the left.
      {"3=7", {}},
      {"5=2x", {}},
      {"2x+=", {}},
      {"y+1=2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(offer_working_moves(c.line), c.offers);
  }
}

TEST(MoveOffers, DivideOneNeedsTwoLeftTermsAndOneRightTerm) {
  struct Case {
    std::string_view line;
    std::vector<std::string> ids;
  } const cases[] = {
      {"2x+3=7+1", {"numbers-right", "keep-sign"}},
      {"3+2x=7", {"numbers-right", "keep-sign"}},
      {"2x^2+3=7", {"numbers-right", "keep-sign"}},
      {"0x+3=7", {"numbers-right", "keep-sign"}},
      {"2x+1/x=7", {"divide-one"}},
      {"2x=7", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> ids;
    for (const WorkingOffer& offer : offer_working_moves(c.line)) ids.push_back(offer.id);
    EXPECT_EQ(ids, c.ids);
  }
}

}  // namespace
}  // namespace kelvra::core::move_offers_test
