/*
 * Runs tables of wire and name-matching cases and compares each answer, as one string, with the
 * expected one.
 */
#include "core/json/testing/read_cases.h"

namespace kelvra::core::test_support {

void run_wire_cases_with(WireRoundTrip round_trip, std::initializer_list<WireCase> cases) {
  for (const auto& c : cases) {
    for (const WireRoad road : {kTextRoad, kValueRoad, kContentRoad}) {
      // `roads` is a bit mask: 3 runs the text road (1) and the value road (2) and skips the
      // content road (4).
      if ((c.roads & road) == 0) continue;
      SCOPED_TRACE(c.input + (road == kTextRoad ? " (text)" : road == kValueRoad ? " (value)" : " (content)"));
      EXPECT_EQ(round_trip(c.input, road), c.expected);
    }
  }
}

void expect_name_matches(std::initializer_list<NameMatchCase> cases) {
  for (const NameMatchCase& c : cases) {
    const auto read = c.matcher(c.name);
    const std::string answer = read ? "=" + std::to_string(*read) : read.error().message;
    EXPECT_EQ(answer, c.expected) << c.name;
  }
}

}  // namespace kelvra::core::test_support
