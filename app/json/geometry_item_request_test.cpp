#include "app/json/geometry_item_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::geometry_item_request_test {
namespace {

using nlohmann::json;

// A function's loader that found the version a proposal names by its
// versionId hands the proposal and the store's load on naming it by
// {"item": reference} in place of the ids: both read as if the proposal had
// been sent so, under a payload or as the arguments themselves.
TEST(GeometryItemRequest, NamingTheFoundVersionInItsPlaceReadsAsIfItWereSent) {
  const ItemRef found{"i1", "v2"};
  const json proposal = {{"versionId", "v2"}, {"itemId", "i1"}, {"values", {{"a", 1}}}};
  json sent = proposal;
  sent.erase("versionId");
  sent.erase("itemId");
  sent["item"] = {{"itemId", "i1"}, {"versionId", "v2"}};
  auto in_notebook = [](json body) {
    body["notebookId"] = "n";
    return body;
  };
  const json cases[][2] = {
      {json{{"notebookId", "n"}, {"payload", proposal}}, json{{"notebookId", "n"}, {"payload", sent}}},
      {in_notebook(proposal), in_notebook(sent)},
  };
  for (const auto& [arguments, expected_arguments] : cases) {
    SCOPED_TRACE(arguments.dump());
    GeometryReviewRequest named = read_geometry_review_request(arguments);
    named.proposal.name_item_in_place_of_version(found);
    named.load.name_item_in_place_of_version(found);
    const GeometryReviewRequest expected = read_geometry_review_request(expected_arguments);
    EXPECT_EQ(named.proposal.as_received(), expected.proposal.as_received());
    EXPECT_EQ(named.proposal.item, expected.proposal.item);
    EXPECT_EQ(named.proposal.item_naming.item, expected.proposal.item_naming.item);
    EXPECT_EQ(named.load.ids.version_id, expected.load.ids.version_id);
    EXPECT_EQ(named.load.ids.item_id.has_value(), expected.load.ids.item_id.has_value());
    EXPECT_EQ(named.load.payload.named.version_id, expected.load.payload.named.version_id);
    EXPECT_EQ(named.load.payload.named.item_id.has_value(), expected.load.payload.named.item_id.has_value());
    EXPECT_EQ(named.load.payload.item, expected.load.payload.item);
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_item_request_test
