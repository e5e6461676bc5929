/*
 * Exercises build_probability_copy on small notebooks made by ProbabilityItemsBuilder, with
 * requests passed through read_item_request. The cases cover a wrapped counting item, an engine
 * copy made twice from one request, and the refusals with their exact code and message.
 */
#include "app/foundation/probability/copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/probability_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;

// A null `mode` or `given` leaves the member out of the request altogether, which is how the tests
// express an absent member.
json copy_request(const std::string& item_id, json mode, json given) {
  json request = {{"item", ProbabilityItemsBuilder::ref(item_id)}};
  if (!mode.is_null()) request["mode"] = std::move(mode);
  if (!given.is_null()) request["given"] = std::move(given);
  return request;
}

TEST(ProbabilityCopy, ACountingItemIsWrappedWithNoLawYet) {
  ProbabilityItemsBuilder notebook;
  // The inputs are listed with n before k, while the bindings expected below start with k, so
  // keeping the order of entry would not satisfy the check.
  notebook.counting_item("c", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", ""}});
  auto copy = build_probability_copy(notebook.workspace(), read_item_request(copy_request("c", nullptr, nullptr)));
  ASSERT_TRUE(copy) << copy.error().message;
  const json& specification = copy->at("specification");
  EXPECT_EQ(specification.at("kind"), "probabilityInvestigation");
  EXPECT_EQ(specification.at("name"), "Choose numbers");
  EXPECT_EQ(specification.at("experiment"), "");
  EXPECT_TRUE(specification.at("law").is_null());
  EXPECT_EQ(specification.at("events"), json::array());
  EXPECT_EQ(specification.at("variables"), json::array());
  EXPECT_EQ(specification.at("space").at("kind"), "counting");
  // The parameters stand both on the outer specification and inside the wrapped one, and the two
  // must agree.
  EXPECT_EQ(specification.at("space").at("specification").at("parameters"), specification.at("parameters"));
  // All four members are expected even when the request gave neither mode nor given: absent ones
  // are null, not left out.
  EXPECT_EQ(copy->at("sourceModel"),
            (json{{"given", nullptr}, {"item", ProbabilityItemsBuilder::ref("c")}, {"mapping", nullptr}, {"mode", nullptr}}));
  // In byte-wise order of the ids; a value that failed binds none.
  EXPECT_EQ(copy->at("bindings"),
            (json{{{"binding", {{"kind", "local"}, {"value", nullptr}}}, {"inputId", "k"}, {"sources", json::array()}},
                  {{"binding", {{"kind", "local"}, {"value", "5"}}}, {"inputId", "n"}, {"sources", json::array()}}}));
}

// The same request is run twice so that what must differ between copies, the identities, can be
// told from what must stay equal, the bound values.
TEST(ProbabilityCopy, AProbabilityItemGivesTheEnginesCopyWithFreshIdentities) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  const json request = copy_request("w", "conditioned", "notC");
  auto first = build_probability_copy(notebook.workspace(), read_item_request(request));
  ASSERT_TRUE(first) << first.error().message;
  auto second = build_probability_copy(notebook.workspace(), read_item_request(request));
  ASSERT_TRUE(second) << second.error().message;
  // Conditioning on "notC" leaves two outcomes in the space.
  EXPECT_EQ(first->at("specification").at("space").at("outcomes").size(), 2u);
  EXPECT_EQ(first->at("sourceModel").at("mode"), "conditioned");
  EXPECT_EQ(first->at("sourceModel").at("given"), "notC");
  EXPECT_EQ(first->at("sourceModel").at("mapping"), first->at("mapping"));
  EXPECT_EQ(first->at("sourceModel").at("item"), ProbabilityItemsBuilder::ref("w"));

  // Bindings are ordered by input id, and the ids are fresh in each copy, so equal values may come
  // in a different order. Sorting the values alone makes two copies comparable.
  const auto masses = [](const json& copy) {
    std::vector<json> bound;
    for (const json& binding : copy.at("bindings")) bound.push_back(binding.at("binding").at("value"));
    std::sort(bound.begin(), bound.end());
    return bound;
  };
  // The whole `values` objects differ because their keys are the fresh input ids, though the bound
  // values match.
  EXPECT_NE(first->at("values"), second->at("values"));
  EXPECT_EQ(masses(*first), masses(*second));
  EXPECT_EQ(first->at("bindings").size(), first->at("values").size());
  EXPECT_TRUE(std::is_sorted(first->at("bindings").begin(), first->at("bindings").end(),
                             [](const json& a, const json& b) { return a.at("inputId") < b.at("inputId"); }));
}

// Each row has one fault, so its refusal points to a single check. The mode rows use the valid
// item "w", while the other rows carry a proper mode and fail on the item itself.
TEST(ProbabilityCopy, RefusesAfterTheSourceIsFoundValid) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  notebook.weighted("plain");
  // Without its meaning the item is still found in the document, so the refusal comes from the
  // probability reader and not from the lookup.
  notebook.edit_item("plain", [](Item& item) { item.meaning.reset(); });
  notebook.numbers().integer("n", {{"x", "2"}});
  const struct {
    const char* label;
    json request;
    std::string refusal;
  } cases[] = {
      {"no mode", copy_request("w", nullptr, "notC"), "invalid_request: Missing mode."},
      {"a mode that is no text", copy_request("w", 3, nullptr), "invalid_request: Missing mode."},
      {"no meaning", copy_request("plain", "grouped", nullptr),
       "invalid_request: Review the meaning of this Probability item."},
      {"an integer item", copy_request("n", "grouped", nullptr),
       "family_unavailable: This probability needs a compatible family reader."},
      {"an item not there", copy_request("x", "grouped", nullptr),
       "stale_item: This item version is absent from the selected document."},
  };
  // EXPECT_EQ lets the loop go on after a failed row, and the label tells which row it was.
  for (const auto& c : cases) {
    EXPECT_EQ(testing::probability_refusal(build_probability_copy(notebook.workspace(), read_item_request(c.request))),
              c.refusal)
        << c.label;
  }
}

}  // namespace
}  // namespace kelvra::app
