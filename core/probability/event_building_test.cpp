/*
 * Compares built events with expected ones by structural equality, so the order of terms counts as
 * well as their content. The intersection is tried with the whole space on either side, on both
 * and on neither; the prefix event with no terms, with one of each kind, and with tags and
 * positions together.
 */
#include "core/probability/event_building.h"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::core::probability_event_building_test {
namespace {

using nlohmann::json;

// The ids need no declaration, since building an event never resolves a reference.
const EventExpr kOdd = event_expr::Ref{"odd"};
const EventExpr kHigh = event_expr::Ref{"high"};

TEST(ProbabilityEventIntersection, DropsTheWholeSpaceAndKeepsTheOrder) {
  EXPECT_TRUE((probability_event_intersection(kOdd, event_expr::Whole{}) == kOdd));
  EXPECT_TRUE((probability_event_intersection(event_expr::Whole{}, kHigh) == kHigh));
  EXPECT_TRUE((probability_event_intersection(event_expr::Whole{}, event_expr::Whole{}) == EventExpr{event_expr::Whole{}}));
  // The extra parentheses matter here: the preprocessor does not group by braces, so the comma in
  // `{{kOdd, kHigh}}` would otherwise split the macro's argument.
  EXPECT_TRUE((probability_event_intersection(kOdd, kHigh) == EventExpr{event_expr::All{{kOdd, kHigh}}}));
  // The empty event is not simplified away: only the whole space is neutral.
  EXPECT_TRUE((probability_event_intersection(event_expr::Empty{}, kHigh) ==
              EventExpr{event_expr::All{{event_expr::Empty{}, kHigh}}}));
}

TEST(ProbabilityPrefixEvent, TagsEveryAlternativeThenFixesThePositions) {
  EXPECT_TRUE((probability_prefix_event({}, {}) == EventExpr{event_expr::Whole{}}));

  const std::vector<PathStep> part_only = {path_step::ProductPart{"first"}};
  const json a = {{"memberId", "a"}, {"poolId", "p"}};
  EXPECT_TRUE((probability_prefix_event(part_only, {a}) ==
              EventExpr{event_expr::Primitive{part_only, predicate::PositionIs{0, a}}}));
  // A path without members still says which alternatives it takes.
  const std::vector<PathStep> one_alternative = {path_step::Alternative{"left"}};
  EXPECT_TRUE((probability_prefix_event(one_alternative, {}) == EventExpr{event_expr::TagIs{{}, "left"}}));

  const std::vector<PathStep> path = {path_step::Alternative{"coins"}, path_step::ProductPart{"toss"},
                                      path_step::Alternative{"twice"}};
  const json b = {{"memberId", "b"}, {"poolId", "p"}};
  std::vector<JsonBox> prefix(9, a);
  // Eight equal members and a different last one: pairing position 8 with any other member would
  // change the event.
  prefix.back() = b;
  // Only the two alternatives give tags. The product part "toss" gives none of its own, but it
  // must appear in the path of the tag after it.
  std::vector<EventExpr> expected = {
      event_expr::TagIs{{}, "coins"},
      event_expr::TagIs{{path_step::Alternative{"coins"}, path_step::ProductPart{"toss"}}, "twice"},
  };
  for (std::uint32_t position = 0; position < 9; ++position) {
    expected.push_back(event_expr::Primitive{path, predicate::PositionIs{position, prefix[position]}});
  }
  // Eleven terms: the built event is never held to a specification's term limit.
  EXPECT_TRUE((probability_prefix_event(path, prefix) == EventExpr{event_expr::All{expected}}));
}

}  // namespace
}  // namespace kelvra::core::probability_event_building_test
