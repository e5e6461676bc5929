/*
 * Checks how a request's givens change the context of group S. The review edits the context in
 * place, so each case starts from a newly built one holding the scalar a with the value 2 and the
 * bound symbol t. Refusals are compared as whole errors; successes are judged by the symbols,
 * given values and version left behind.
 */
#include "app/foundation/geometry/given_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"

namespace kelvra::app::geometry_given_values_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// This is the wrapped form in which given values leave the review. rational_value alone gives the
// bare form that older entries hold.
json rational_expr(std::int64_t numerator, std::int64_t denominator = 1) {
  return json{{"kind", "rational"}, {"value", ConnectedGroupBuilder::rational_value(numerator, denominator)}};
}

// Group S whose context knows the scalar a (given 2) and the bound t.
Context group_context() {
  // The order matters to the tests: a and t take the first two places, so a newly declared symbol
  // starts at index 2.
  ConnectedGroupBuilder builder;
  builder.symbols({"a"}).symbols({"t"}, "bound").given("a", 2);
  return builder.context();
}

// The caller keeps the context to inspect what the review did to it, while each call gets a budget
// of its own.
Result<bool> review(const json& givens, Context& context) {
  core::ComputationBudget budget = core::start_computation_budget();
  return review_shared_given_values(read_geometry_item_request(json{{"givenValues", givens}}), context, budget);
}

// A given with no value declares its symbol when the name is new, and takes the value away when
// the symbol exists.
json named(std::string name) { return json{{"name", std::move(name)}}; }

TEST(GeometryGivenValues, RefusalsNameWhatIsWrong) {
  // The seventeen names are distinct and well formed, so their number is the one thing wrong with
  // the request.
  json seventeen = json::array();
  for (int i = 0; i < 17; ++i) seventeen.push_back(named("g" + std::to_string(i)));
  struct Case {
    const char* name;
    json givens;
    const char* message;
  };
  // Each case aims at one rule. The name t is found in the group but is bound, so its role is
  // refused; 33 bytes is one over the limit; S:a and a are spelled differently but resolve to the
  // same symbol.
  const Case cases[] = {
      {"seventeen givens", seventeen, "Use at most sixteen shared givens."},
      {"no name", json::array({json{{"value", "1"}}}), "Name the shared given."},
      {"a name that is no text", json::array({json{{"name", 5}}}), "Name the shared given."},
      {"not an object", json::array({"a"}), "Name the shared given."},
      {"a symbol that is not scalar", json::array({named("t")}), "Give a value to a scalar symbol."},
      {"33 bytes", json::array({named(std::string(33, 'b'))}), "Choose an identifier for this given."},
      {"a blank", json::array({named("b c")}), "Choose an identifier for this given."},
      {"a hyphen", json::array({named("b-c")}), "Choose an identifier for this given."},
      {"empty", json::array({named("")}), "Choose an identifier for this given."},
      {"an empty display name after the scope", json::array({json{{"symbolId", "S:"}}}),
       "Choose an identifier for this given."},
      {"by id and by name", json::array({json{{"symbolId", "S:a"}}, named("a")}), "Supply each given once."},
      {"a new name twice", json::array({named("b"), named("b")}), "Supply each given once."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused review may already have changed the context, so it cannot be shared between cases.
    Context context = group_context();
    auto reviewed = review(c.givens, context);
    ASSERT_FALSE(reviewed);
    EXPECT_EQ(reviewed.error(), invalid_request_error(c.message));
  }
}

TEST(GeometryGivenValues, WithoutAnArrayNothingIsTouched) {
  // The three requests have no key, a null and an object in place of the array. The helper above
  // always wraps its argument under `givenValues`, so the review is called directly here.
  for (const json& request : {json::object(), json{{"givenValues", nullptr}}, json{{"givenValues", {{"a", 1}}}}}) {
    Context context = group_context();
    core::ComputationBudget budget = core::start_computation_budget();
    auto reviewed = review_shared_given_values(read_geometry_item_request(request), context, budget);
    ASSERT_TRUE(reviewed);
    EXPECT_FALSE(*reviewed);
    // Comparing whole contexts also shows that the version was not raised.
    EXPECT_EQ(context, group_context());
  }
}

TEST(GeometryGivenValues, SixteenNewNamesOfUpTo32BytesAreDeclaredScalars) {
  json givens = json::array();
  // Fifteen short names and one of 32 bytes meet both limits exactly: sixteen givens, and the
  // longest name allowed.
  for (int i = 0; i < 15; ++i) givens.push_back(named("g" + std::to_string(i)));
  const std::string longest(32, 'z');
  givens.push_back(named(longest));
  Context context = group_context();
  auto reviewed = review(givens, context);
  ASSERT_TRUE(reviewed) << reviewed.error().message;
  EXPECT_TRUE(*reviewed);
  // The two symbols of the group stay and one is added for each given, in request order.
  ASSERT_EQ(context.symbols.size(), 2u + 16u);
  EXPECT_EQ(context.symbols[2], (ContextSymbol{"S:g0", "g0", "scalar"}));
  EXPECT_EQ(context.symbols.back(), (ContextSymbol{"S:" + longest, longest, "scalar"}));
  EXPECT_EQ(context.version, 2u);
}

TEST(GeometryGivenValues, AValueIsReadExactlyAndReplacesTheSymbolsEarlierOne) {
  Context context = group_context();
  const json sources = json::array({json{{"kind", "ink"}}});
  // The sum 1/2 + 1/3 must be stored as the single rational 5/6. It replaces a's earlier value 2,
  // while b is unknown to the group and is declared.
  auto reviewed = review(json::array({json{{"symbolId", "S:a"}, {"value", "1/2 + 1/3"}, {"sources", sources}},
                                      json{{"name", "b"}, {"value", "3/4"}}}),
                         context);
  ASSERT_TRUE(reviewed) << reviewed.error().message;
  EXPECT_EQ(context.symbols.back(), (ContextSymbol{"S:b", "b", "scalar"}));
  // New entries are appended in request order, and b, which came without sources, gets an empty
  // list.
  EXPECT_EQ(context.given_values,
            (std::vector<json>{{{"symbolId", "S:a"}, {"value", rational_expr(5, 6)}, {"sources", sources}},
                               {{"symbolId", "S:b"}, {"value", rational_expr(3, 4)}, {"sources", json::array()}}}));
}

TEST(GeometryGivenValues, GivenValuesLeaveInExpressionFormAndWithoutEmptyEntries) {
  struct Case {
    const char* name;
    json givens;
  };
  // A null value takes a's value away and keeps a; an empty list only
  // brings the older entries into shape.
  const Case cases[] = {
      {"null value", json::array({json{{"name", "a"}, {"value", nullptr}}})},
      {"no value", json::array({named("a")})},
      {"empty list", json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context context = group_context();
    // An older entry holding a bare rational, and one without a value,
    // which would read as a null rational and break the whole group.
    context.given_values.push_back(testing::connected_given_value("S:c", ConnectedGroupBuilder::rational_value(1, 3)));
    // This entry lacks the value key and the next one holds a null; both must be dropped.
    context.given_values.push_back(json{{"symbolId", "S:d"}, {"sources", json::array()}});
    context.given_values.push_back(json{{"symbolId", "S:e"}, {"value", nullptr}});
    auto reviewed = review(c.givens, context);
    ASSERT_TRUE(reviewed) << reviewed.error().message;
    EXPECT_TRUE(*reviewed);
    EXPECT_EQ(context.version, 2u);
    // The entries for S:c, S:d and S:e are given values alone and declare nothing, so a and t
    // remain the only symbols.
    EXPECT_EQ(context.symbols.size(), 2u);
    std::vector<json> expected;
    // Only the empty request leaves a unnamed, so only there does its earlier value 2 survive.
    if (c.givens.empty()) {
      expected.push_back({{"symbolId", "S:a"}, {"value", rational_expr(2)}, {"sources", json::array()}});
    }
    expected.push_back({{"symbolId", "S:c"}, {"value", rational_expr(1, 3)}, {"sources", json::array()}});
    EXPECT_EQ(context.given_values, expected);
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_given_values_test
