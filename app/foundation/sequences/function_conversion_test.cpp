/*
 * Checks which domains and index ranges are accepted, how parameter values are read, and what a
 * converted function item contains. Domain cases run from a table through a helper that reduces a
 * result to its message, while whole conversions run on a small notebook through a helper that
 * fixes an endless index range. Messages are compared as full strings, so a row that breaks two
 * rules also fixes which check speaks first.
 */
#include "app/foundation/sequences/function_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/number_items.h"
#include "core/functions/function_builders.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// The refusal's message, or "" on success.
std::string conversion_outcome(std::string_view domain, std::int64_t first, std::optional<std::int64_t> last) {
  // A new budget for each case, so that what one row spends cannot make a later row fail.
  core::ComputationBudget budget = core::start_computation_budget();
  auto checked = check_sequence_function_conversion(core::testing::fx_read_domain(domain), first, last, budget);
  if (checked) return "";
  // ASSERT_EQ needs a function returning void, so EXPECT_EQ is used; the message is still returned
  // and compared if the code is wrong.
  EXPECT_EQ(checked.error().code, "invalid_request") << domain;
  return checked.error().message;
}

TEST(SequenceFunctionConversion, TheIndexDomainMustLieInTheFunctionsDomain) {
  const std::string outside = "The integer index domain extends outside the function's domain.";
  const std::string excluded = "The function excludes an integer in the chosen sequence domain.";
  // Closed and open bounds differ at the end itself: [1, inf) accepts 1, while (0, inf) refuses 0.
  // With 3 removed, 1 to 2 stops before the gap and 4 onward starts after it, so both pass; 5/2
  // never meets an index. For 1 to 3 the membership test of the last index fails before the
  // excluded points are looked at, hence the "outside" message.
  const struct {
    const char* domain;
    std::int64_t first;
    std::optional<std::int64_t> last;
    std::string expected;
  } cases[] = {
      {"[1, inf)", 1, std::nullopt, ""},
      {"[1, inf)", 0, std::nullopt, outside},
      {"(0, inf)", 0, std::nullopt, outside},
      {"[1, 10]", 1, 10, ""},
      {"[1, 10]", 1, 11, outside},
      // The first index passes before the missing upper end is noticed.
      {"[1, 10]", 1, std::nullopt, "An unbounded sequence needs a function domain unbounded above."},
      {"(0,inf)\\{3}", 1, std::nullopt, excluded},
      {"(0,inf)\\{3}", 4, std::nullopt, ""},
      {"(0,inf)\\{3}", 1, 2, ""},
      {"(0,inf)\\{3}", 1, 3, outside},  // the last index itself is excluded
      {"(0,inf)\\{5/2}", 1, std::nullopt, ""},
      {"(-inf,0)\u222A(0,inf)", 1, std::nullopt, "Sequence conversion needs one interval and finite rational exclusions."},
      {"[sqrt(2), inf)", 2, std::nullopt, "Sequence conversion needs rational interval bounds."},
      {"R\\{pi}", 0, std::nullopt, "Sequence conversion needs rational excluded points."},
      {"R\\{period(0,pi)}", 1, std::nullopt, "Sequence conversion needs one interval and finite rational exclusions."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conversion_outcome(c.domain, c.first, c.last), c.expected)
        << c.domain << " from " << c.first << " to " << (c.last ? std::to_string(*c.last) : "inf");
  }
}

TEST(SequenceFunctionConversion, ParameterValuesAreTypedExactlyOrWrittenAsRationals) {
  const struct {
    json value;
    std::optional<std::string> expected;  // none: no value
  } values[] = {
      {nullptr, std::nullopt},
      {"3/4", "3/4"},
      {"n+1", "1"},  // evaluated at n = 0
      {json{{"numerator", "-2"}, {"denominator", "3"}}, "-2/3"},
  };
  for (const auto& c : values) {
    auto read = read_sequence_parameter_value(c.value);
    ASSERT_TRUE(read) << c.value.dump() << ": " << read.error().message;
    // Presence is compared first and ends the test on a mismatch, so the dereference below is
    // reached only when there is a value.
    ASSERT_EQ(read->has_value(), c.expected.has_value()) << c.value.dump();
    if (c.expected) {
      EXPECT_EQ((*read)->as_mpq().get_str(), *c.expected) << c.value.dump();
    }
  }
  // None of these is null or text, so each goes to the rational reader: a fraction, an integer, an
  // array, and a pair whose denominator is zero. The integer is refused although its value is
  // exact.
  for (const json& refused : {json(0.5), json(2), json::array(), json{{"numerator", "1"}, {"denominator", "0"}}}) {
    auto read = read_sequence_parameter_value(refused);
    ASSERT_FALSE(read) << refused.dump();
    EXPECT_EQ(read.error(), invalid_data_error()) << refused.dump();
  }
  // A text that needs a parameter or an earlier term has no value of its own.
  for (const char* text : {"k + 1", "a_{n-1}", "1/0"}) {
    auto read = read_sequence_parameter_value(json(text));
    EXPECT_FALSE(read) << text;
  }
}

// The notebook must already hold a function item "fn". No last index is given, so its domain has
// to be unbounded above for the conversion to succeed.
Result<ConvertedFunction> convert(NumberItemsBuilder& notebook, std::string_view index = "n",
                                  std::int64_t first = 1) {
  core::ComputationBudget budget = core::start_computation_budget();
  return convert_sequence_function_item(notebook.workspace(), notebook.item("fn"), index, first, std::nullopt, budget);
}

TEST(SequenceFunctionConversion, TheFunctionBecomesARuleInTheIndexWithItsGroupsValues) {
  NumberItemsBuilder notebook;
  notebook.function("fn", "k*x + b + z", "[1, inf)");  // k := 9, b := 5/2, z has no value
  auto converted = convert(notebook);
  ASSERT_TRUE(converted) << converted.error().message;
  // Joined in the container's own order, which puts b before k although k comes first in the body.
  // The missing z shows that a parameter without a value is left out and not refused.
  std::string values;
  for (const auto& [name, value] : converted->source_values) values += name + "=" + value.as_mpq().get_str() + " ";
  EXPECT_EQ(values, "b=5/2 k=9 ");

  // The body still contains z, so the test supplies 1 for it, in a copy that leaves the converted
  // values as they were.
  core::ParameterValues with_z = converted->source_values;
  with_z.emplace("z", core::rational_from_integer(1));
  core::ComputationBudget budget = core::start_computation_budget();
  core::SequenceMeter meter(budget);
  // Index 2 takes the place of x. The values are found only if the body and the map use the same
  // short names, so this also tests the renaming.
  auto term = core::sequences_evaluate_expression(converted->body, 2, with_z, {}, meter);
  ASSERT_TRUE(term) << term.error().message;
  EXPECT_EQ(term->as_mpq().get_str(), "43/2");  // 9·2 + 5/2 + 1

  const json& conversion = converted->conversion;
  EXPECT_EQ(conversion["function"], (json{{"itemId", "fn"}, {"versionId", "fn@1"}}));
  EXPECT_EQ(conversion["indexDomain"], (json{{"first", 1}, {"last", nullptr}}));
  EXPECT_EQ(conversion["outcome"], "established");
  EXPECT_EQ(conversion["scope"], (json{{"scopeId", "S"}, {"versionId", "S@1"}}));
  // The text form of a UUID has 32 hexadecimal digits and four hyphens, 36 characters in all.
  EXPECT_EQ(conversion["domainCheckEvidenceId"].get<std::string>().size(), 36U);
  // Converting the same function again must give another id, even though the inputs are unchanged.
  EXPECT_NE(conversion["domainCheckEvidenceId"], (*convert(notebook)->conversion)["domainCheckEvidenceId"]);
}

TEST(SequenceFunctionConversion, ParametersNeedExactValuesAndNamesOfTheirOwn) {
  const std::string clash = "Give each function parameter a name apart from the index and the others.";
  NumberItemsBuilder notebook;
  notebook.function("fn", "k*x", "[1, inf)");
  // With k as the index, x would be renamed to k and k*x would turn into k*k, so the name is
  // refused.
  auto index_named_k = convert(notebook, "k");
  ASSERT_FALSE(index_named_k);
  EXPECT_EQ(index_named_k.error(), invalid_request_error(clash));

  // The group's k and a symbol k of no group share the display name k.
  NumberItemsBuilder shared_name;
  // The body is put together from symbol ids, because in the displayed "k + k" the two symbols
  // look alike.
  core::FunctionSpec spec = testing::function_spec_of("fn", "fn:argument:x", "x", "[1, inf)");
  spec.body = core::functions_make_add(core::functions_make_symbol("S:k"), core::functions_make_symbol("k"));
  shared_name.workspace().document->items.push_back(ItemRef{"fn", "fn@1"});
  shared_name.workspace().items.push_back(testing::GeometryDocumentBuilder().function_item("fn", "k + k", spec));
  auto two_ks = convert(shared_name);
  ASSERT_FALSE(two_ks);
  EXPECT_EQ(two_ks.error(), invalid_request_error(clash));

  NumberItemsBuilder measured;
  // q has a value in the group, but not an exact rational one. Having no value would have been
  // accepted, as z is above.
  measured.function("fn", "q*x", "[1, inf)");
  auto inexact = convert(measured);
  ASSERT_FALSE(inexact);
  EXPECT_EQ(inexact.error(), invalid_request_error("This conversion requires exact rational parameters."));

  NumberItemsBuilder outside;
  outside.function("fn", "x", "[1, inf)");
  // The body has no parameter at all, so the refusal can come only from the domain check: index 0
  // lies below the lower bound 1.
  auto from_zero = convert(outside, "n", 0);
  ASSERT_FALSE(from_zero);
  EXPECT_EQ(from_zero.error().message, "The integer index domain extends outside the function's domain.");
}

}  // namespace
}  // namespace kelvra::app
