/*
 * Runs function requests through the review and checks what accepting would store: the new item
 * version, its sources, the next document and the display. Each test builds its own
 * GeometryReviews, whose state holds the document and the batch that its reviews are made against.
 * review_function only answers, while the accept calls move that state on, so a later request sees
 * the accepted versions. Ids are made during the review, so expected values are built from the
 * returned item.
 */
#include "app/foundation/geometry/function_review.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/foundation/item_refs.h"
#include "app/testing/geometry_reviews.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/read_values.h"
#include "core/json/codec_value.h"

namespace kelvra::app::function_review_test {
namespace {

using nlohmann::json;
using testing::free_point_object;
using testing::GeometryReviews;
using testing::must;

// The body goes in under `expression`, so a test of pieces must erase that key first. Passing
// nullptr leaves the key present with a null value, which is not the same as leaving it out.
json specification(json body, json domain = "R") {
  return {{"name", "f"}, {"argument", "x"}, {"expression", std::move(body)}, {"domain", std::move(domain)},
          {"codomain", "R"}};
}

// The reference names this exact version, so it turns stale once a later version of the same item
// is accepted.
json ref_of(const Item& item) { return core::write_json_value(item_ref_of_version(item)); }

// ASSERT_FALSE returns from this helper alone, before error() is read on a result that holds a
// value. The calling test goes on with its next check.
void expect_error(const Result<ReviewedFunctionSpecification>& reviewed, const std::string& code,
                  const std::string& message) {
  ASSERT_FALSE(reviewed) << "the review passed";
  EXPECT_EQ(reviewed.error().code, code);
  EXPECT_EQ(reviewed.error().message, message);
}

// On [0, inf) the square starts at 0 and grows without bound, so x^2 - 1 starts at -1, which is
// reached at x = 0: the range is closed at -1 and open above.
TEST(FunctionReview, SquareMinusOneOnTheHalfLineHasTheRangeFromMinusOne) {
  GeometryReviews reviews;
  const ReviewedFunctionSpecification reviewed =
      must(reviews.review_function(reviews.request({{"specification", specification("x^2 - 1", "[0, inf)")}})));

  EXPECT_EQ((*reviewed.review)["analysis"]["range"],
            core::wire_write_real_domain_value(core::testing::fx_read_domain("[-1, inf)")));
  // The count is asserted rather than expected because front() on an empty list would be
  // undefined.
  ASSERT_EQ(reviewed.edit.items.size(), 1u);
  const Item& item = reviewed.edit.items.front();
  // The item id cannot be known ahead, so just its length is checked here and the expectations
  // below are built from it.
  EXPECT_EQ(item.item_id.size(), 36u);
  EXPECT_FALSE(item.parent_version_id);
  EXPECT_EQ(item.scope_id, "S");
  EXPECT_EQ(item.context_version_id, "S-context");
  EXPECT_EQ(item.authored_text, (*reviewed.review)["notation"]);
  const json& payload = (*item.meaning)->at("payload");
  EXPECT_EQ((*item.meaning)->at("family"), json({{"id", "scalar-v1"}, {"version", 3}}));
  // The stored input id carries the item id, which keeps this x apart from an x of the shared
  // group or of another function.
  EXPECT_EQ(payload["argument"], item.item_id + ":argument:x");
  EXPECT_EQ(payload["measurement"], nullptr);
  EXPECT_EQ(payload["scopeRef"], json({{"scopeId", "S"}, {"versionId", "S@1"}}));
  // The payload is the specification with two more keys. With those taken away it must equal what
  // the review displays, so the stored and the shown function cannot drift apart.
  json specification_only = payload;
  specification_only.erase("measurement");
  specification_only.erase("scopeRef");
  EXPECT_EQ(specification_only, (*reviewed.review)["specification"]);

  EXPECT_EQ(reviewed.edit.selected_item_id, item.item_id);
  // The inner braces stand for one empty source list, belonging to the one new item; this is not
  // an empty list of lists.
  EXPECT_EQ(reviewed.edit.accepted_source_lists, (std::vector<std::vector<json>>{{}}));
  ASSERT_TRUE(reviewed.edit.document);
  EXPECT_EQ(reviewed.edit.document->items, (std::vector<ItemRef>{item_ref_of_version(item)}));
}

TEST(FunctionReview, AReplacedFunctionKeepsItsItemAndInput) {
  GeometryReviews reviews;
  // A member accepted before the function shows that the replacement takes over the old version's
  // place in the document instead of adding a third entry.
  reviews.group.member("plain", "a := 2");
  const Item first = reviews.accept_function(reviews.request({{"specification", specification("x")}}));
  const ReviewedFunctionSpecification replaced = must(reviews.review_function(
      reviews.request({{"replaceItem", ref_of(first)}, {"specification", specification("2*x")}})));
  const Item& second = replaced.edit.items.front();
  // The item id stays and the version changes. Since the input id is built from the item id,
  // references to the input survive the edit.
  EXPECT_EQ(second.item_id, first.item_id);
  EXPECT_EQ(second.parent_version_id, first.id);
  EXPECT_EQ((*second.meaning)->at("payload").at("argument"), first.item_id + ":argument:x");
  EXPECT_EQ(replaced.edit.document->items, (std::vector<ItemRef>{{"plain", "plain@1"}, item_ref_of_version(second)}));

  // This reference is to the current version of plain, so the refusal is about what the item is:
  // it holds a scalar definition and no function specification.
  expect_error(reviews.review_function(reviews.request(
                   {{"replaceItem", json{{"itemId", "plain"}, {"versionId", "plain@1"}}}, {"specification", specification("x")}})),
               "invalid_request", "Create a function specification from this item before editing it.");
  // Until this call the first version was still the current one. Accepting the second makes the
  // same reference stale.
  reviews.accept(replaced.edit);
  expect_error(reviews.review_function(reviews.request({{"replaceItem", ref_of(first)}, {"specification", specification("x")}})),
               "stale_item", "Review the current item.");
}

TEST(FunctionReview, NameInputAndBody) {
  GeometryReviews reviews;
  const auto review = [&](json spec) { return reviews.review_function(reviews.request({{"specification", std::move(spec)}})); };
  json nameless = specification("x");
  nameless.erase("name");
  expect_error(review(nameless), "invalid_request", "Missing name.");
  json numbered = specification("x");
  numbered["argument"] = "2";
  expect_error(review(numbered), "invalid_request", "Choose a valid input identifier.");
  // The unbound symbols are listed in sorted order, p before q, although the body names q first.
  // The bound input x is not among them.
  expect_error(review(specification("q + p*x")), "unbound_symbols", "Review shared bindings for p, q.");

  // The input's display name and its whole text both name the input.
  const json symbol_x = {{"kind", "symbol"}, {"id", "x"}};
  // With the argument "u:x", the symbols x and u:x must both become the one input. The stored id
  // then ends in the display name x, without the u prefix.
  const json symbol_ux = {{"kind", "symbol"}, {"id", "u:x"}};
  json prefixed = specification({{"kind", "add"}, {"left", symbol_x}, {"right", symbol_ux}});
  prefixed["argument"] = "u:x";
  const Item item = must(review(prefixed)).edit.items.front();
  const std::string input = item.item_id + ":argument:x";
  EXPECT_EQ((*item.meaning)->at("payload").at("argument"), input);
  const core::FunctionExpr body =
      core::wire_read_function_expr((*item.meaning)->at("payload").at("body")).value();
  // If either spelling were left as it was, a second free symbol would show up in this set.
  EXPECT_EQ(core::functions_free_symbols(body), (std::set<std::string, std::less<>>{input}));

  // `expression` wins over `body`, `pieces` that is no array is passed over,
  // and neither body is invalid_data.
  json both = specification("x");
  // The two bodies differ on purpose: y is a symbol this test never binds, whereas x is the input,
  // so reading `body` would give another function.
  both["body"] = "y";
  both["pieces"] = "none";
  EXPECT_TRUE(review(both));
  // Erasing the key matters here, because a null `expression` would still count as a present one.
  json neither = specification("x");
  neither.erase("expression");
  expect_error(review(neither), "invalid_data", "The notebook command or stored record is invalid.");
}

TEST(FunctionReview, PiecesUpToSixteen) {
  GeometryReviews reviews;
  // Gives [0, 1), [1, 2) and so on up to [count - 1, count). The half-open ends let neighbours
  // meet without sharing a point, so together they cover [0, count).
  const auto pieces = [](int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
      list.push_back({{"domain", "[" + std::to_string(i) + ", " + std::to_string(i + 1) + ")"}, {"expression", "x"}});
    }
    return list;
  };
  // The domain [0, 16) is exactly what sixteen pieces cover, and `expression` is erased so that
  // the pieces are the only body.
  json sixteen = specification(nullptr, "[0, 16)");
  sixteen.erase("expression");
  sixteen["pieces"] = pieces(16);
  const Item item = must(reviews.review_function(reviews.request({{"specification", sixteen}}))).edit.items.front();
  EXPECT_EQ((*item.meaning)->at("payload").at("body").at("kind"), "piecewise");
  // The seventeenth piece, [16, 17), also lies outside the domain, yet the expected answer is
  // about the count.
  sixteen["pieces"] = pieces(17);
  expect_error(reviews.review_function(reviews.request({{"specification", sixteen}})), "invalid_request",
               "Use at most sixteen interval pieces.");
}

TEST(FunctionReview, AMeasuredFunctionStandsOnItsDrivingParameter) {
  GeometryReviews reviews;
  // A is the point (t, k*t) and B is the origin. With t = 1 and k = 2, A stands at (1, 2).
  const Construction construction = reviews.accept_construction(reviews.request(
      {{"parameters", {{{"name", "t"}, {"domain", "R"}}, {{"name", "k"}, {"domain", "R"}}}},
       {"currentValues", {{"t", "1"}, {"k", "2"}}},
       {"objects", {free_point_object("A", "t", "k*t"), free_point_object("B", "0", "0")}}}));
  const std::string t = construction.construction_id + ":parameter:t";
  const std::string k = construction.construction_id + ":parameter:k";
  const json construction_ref = wire_write_construction_ref_value({construction.construction_id, construction.id});
  const json a = core::write_json_value(construction.members[0]);
  const json b = core::write_json_value(construction.members[1]);
  // The specification has a null expression because the body is worked out from the measured
  // point.
  const auto review = [&](json measurement) {
    return reviews.review_function(reviews.request(
        {{"measurement", std::move(measurement)}, {"specification", specification(nullptr)}}));
  };
  // Leaves `secondObjectRef` out, which a distance needs and a coordinate does not; the distance
  // test adds it by hand.
  const auto measurement = [&](json object, std::string selector, std::string parameter) {
    return json{{"constructionRef", construction_ref},
                {"objectRef", std::move(object)},
                {"selector", std::move(selector)},
                {"parameterId", std::move(parameter)}};
  };

  const ReviewedFunctionSpecification measured = must(review(measurement(a, "y", t)));
  const Item& item = measured.edit.items.front();
  const std::string input = item.item_id + ":argument:x";
  const core::FunctionExpr body = core::wire_read_function_expr((*item.meaning)->at("payload").at("body")).value();
  // The y of A is k*t. The driving parameter t turns into the input, so the body is k times the
  // input, and k stays free as a parameter of the construction.
  EXPECT_EQ(core::functions_free_symbols(body), (std::set<std::string, std::less<>>{input, k}));
  json stored = measurement(a, "y", t);
  stored["secondObjectRef"] = nullptr;  // every key of a measurement is written
  EXPECT_EQ((*item.meaning)->at("payload").at("measurement"), stored);
  EXPECT_EQ((*measured.review)["measurement"], stored);

  expect_error(review(measurement(a, "distance", t)), "invalid_request", "Choose a second point.");
  expect_error(review(measurement(a, "y", construction.construction_id + ":parameter:z")), "invalid_request",
               "Choose the construction's driving parameter.");
  expect_error(review(measurement({{"itemId", "A"}, {"versionId", "older"}}, "y", t)), "invalid_request",
               "Choose measured points in this construction.");
  // This value cannot be read as a measurement at all, so it is invalid_data, whereas the readable
  // but unsuitable ones above are invalid_request.
  expect_error(review(json{{"selector", 3}}), "invalid_data", "The notebook command or stored record is invalid.");

  // The same selector that was refused above passes once B is named as the second point.
  json distance = measurement(a, "distance", t);
  distance["secondObjectRef"] = b;
  EXPECT_TRUE(review(distance));
}

TEST(FunctionReview, FromTheDraftTheBatchGivesTheSourcesAndTheDocumentsBatch) {
  GeometryReviews reviews;
  // An earlier batch id in the document lets the test tell the three outcomes apart: cleared,
  // replaced by the current batch, or kept.
  reviews.state().document->review_batch_id = "old-batch";
  const json from_draft = reviews.request({{"fromDraft", true}, {"specification", specification("x")}});
  const ReviewedFunctionSpecification without = must(reviews.review_function(from_draft));
  // A request from the draft with no current batch clears the old id rather than keeping it, since
  // the new function did not come from that batch.
  EXPECT_FALSE(without.edit.document->review_batch_id);
  EXPECT_FALSE(without.edit.review_batch);
  EXPECT_TRUE(without.edit.items.front().sources.empty());

  Batch batch;
  batch.id = "batch-1";
  batch.notebook_id = "nb";
  batch.items = {json{{"draftVersionId", "draft-1"}, {"kind", "typed"}}};
  reviews.state().batch = batch;
  const ReviewedFunctionSpecification with = must(reviews.review_function(from_draft));
  EXPECT_EQ(with.edit.document->review_batch_id, "batch-1");
  EXPECT_EQ(with.edit.review_batch, batch);
  // The batch's items become the sources of the new version, and the same list is recorded as the
  // accepted sources.
  EXPECT_EQ(with.edit.items.front().sources, batch.items);
  EXPECT_EQ(with.edit.accepted_source_lists, (std::vector<std::vector<json>>{batch.items}));

  json not_from_draft = from_draft;
  // The text "true" is not the JSON value true, so the request counts as not from the draft: the
  // old batch id stays and no sources are taken, although the state now holds a batch.
  not_from_draft["fromDraft"] = "true";
  const ReviewedFunctionSpecification plain = must(reviews.review_function(not_from_draft));
  EXPECT_EQ(plain.edit.document->review_batch_id, "old-batch");
  EXPECT_TRUE(plain.edit.items.front().sources.empty());
}

}  // namespace
}  // namespace kelvra::app::function_review_test
