#include "core/json/testing/read_cases.h"

namespace kelvra::core::test_support {

void run_wire_cases_with(WireRoundTrip round_trip, std::initializer_list<WireCase> cases) {
  for (const auto& c : cases) {
    for (const WireRoad road : {kTextRoad, kValueRoad, kContentRoad}) {
      if ((c.roads & road) == 0) continue;
      SCOPED_TRACE(c.input + (road == kTextRoad ? " (text)" : road == kValueRoad ? " (value)" : " (content)"));
      EXPECT_EQ(round_trip(c.input, road), c.expected);
    }
  }
}

}  // namespace kelvra::core::test_support
