/*
 * Runs whole construction reviews through the GeometryReviews fixture and compares the proposed
 * edit, the JSON answer or the exact error. Small builders write the request objects, and `exact`
 * gives expected numbers in the same JSON form the review writes. Tests that need an earlier
 * version accept one into the fixture first, then review again with its reference. A review that
 * is not accepted leaves the fixture's state alone, so several reviews in one test can start from
 * the same stored version.
 */
#include "app/foundation/geometry/construction_review.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/geometry_reviews.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app::construction_review_test {
namespace {

using nlohmann::json;
using testing::free_point_object;
using testing::geometry_object;
using testing::GeometryReviews;
using testing::must;

// Evaluates the text exactly under a budget of its own and writes the result as the review would,
// so expected values are compared as exact expressions and not as rounded decimals.
json exact(std::string_view text) {
  core::ComputationBudget budget = core::start_computation_budget();
  return core::wire_write_function_expr_value(
      core::functions_evaluate_exact(core::testing::fx_read(text), {}, budget).value());
}

// The radius is taken as JSON, so a test can pass plain text such as "2", which the review has to
// parse.
json circle(const std::string& id, const std::string& centre, json radius) {
  return geometry_object(id, {{"kind", "circle"}, {"centre", centre}, {"radius", std::move(radius)}});
}

json curve(const std::string& id, const std::string& function) {
  return geometry_object(id, {{"kind", "functionCurve"}, {"function", function}});
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

json parameter(const std::string& name, json domain = "R") { return {{"name", name}, {"domain", std::move(domain)}}; }

// The assertion comes first because a passed review has no error to read. It leaves this helper
// alone, so the calling test goes on to its next check.
void expect_error(const Result<ReviewedConstruction>& reviewed, const std::string& code, const std::string& message) {
  ASSERT_FALSE(reviewed) << "the review passed";
  EXPECT_EQ(reviewed.error().code, code);
  EXPECT_EQ(reviewed.error().message, message);
}

// A(0, 0), B(1, 1), the circle about A of radius 2, the line AB and the
// intersection with the larger line parameter.
json circle_and_line() {
  // The order matters to the test below: the circle is at index 2 and P at index 4 in the items,
  // members and evaluation.
  return json::array({free_point_object("A", "0", "0"), free_point_object("B", "1", "1"), circle("c", "A", "2"),
                      geometry_object("l", {{"kind", "line"}, {"first", "A"}, {"second", "B"}}),
                      geometry_object("P", {{"kind", "intersection"}, {"first", "l"}, {"second", "c"}, {"branch", "upper"}})});
}

// A first review with no stored construction, followed through each part of the result:
// evaluation, construction, items, next document, selection and answer.
TEST(ConstructionReview, TheUpperIntersectionOfLineAndCircleIsExactlyRootTwoTwice) {
  GeometryReviews reviews;
  const ReviewedConstruction reviewed =
      must(reviews.review_construction(reviews.request({{"title", "  Circle and line \t"}, {"objects", circle_and_line()}})));

  const json& evaluation = (*reviewed.review)["evaluation"];
  // Asserted, not just expected, because the lines below index into the array.
  ASSERT_EQ(evaluation.size(), 5u);
  EXPECT_EQ(evaluation[4]["id"], "P");
  EXPECT_EQ(evaluation[4]["status"], "defined");
  // The line AB is y = x and the circle is x² + y² = 4, so 2x² = 4 and x = ±sqrt(2). The parameter
  // grows from A towards B, which makes the upper branch the positive root.
  EXPECT_EQ(evaluation[4]["value"], json({{"kind", "point"}, {"point", {{"x", exact("sqrt(2)")}, {"y", exact("sqrt(2)")}}}}));

  // One item per object, owned by the construction and listed in order.
  ASSERT_EQ(reviewed.edit.constructions.size(), 1u);
  const Construction& construction = reviewed.edit.constructions.front();
  // The request's title has blanks and a tab around it; the stored one is trimmed.
  EXPECT_EQ(construction.title, "Circle and line");
  EXPECT_FALSE(construction.parent_version_id);
  // No given value is declared, so the group keeps its version S@1 and the construction refers to
  // that one.
  EXPECT_EQ(construction.scope_ref, (ScopeRef{"S", "S@1"}));
  ASSERT_EQ(reviewed.edit.items.size(), 5u);
  ASSERT_EQ(construction.members.size(), 5u);
  const Item& circle_item = reviewed.edit.items[2];
  EXPECT_EQ(construction.members[2], (ItemRef{"c", circle_item.id}));
  EXPECT_EQ(circle_item.scope_id, construction.construction_id);
  EXPECT_EQ(circle_item.authored_text, "c");
  EXPECT_EQ(circle_item.context_version_id, "S-context");
  // The radius sent as the text "2" is stored in its exact expression form. A circle stands on no
  // function, so its functionRef is null.
  EXPECT_EQ(circle_item.meaning,
            json({{"family", {{"id", "plane-geometry-v1"}, {"version", 1}}},
                  {"payload",
                   {{"constructionId", construction.construction_id},
                    {"constructor", {{"kind", "circle"}, {"centre", "A"}, {"radius", exact("2")}}},
                    {"functionRef", nullptr},
                    {"kind", "geometryObject"},
                    {"label", "c"}}}}));

  // The next document lists the objects and the construction, and the view
  // selects the first object.
  ASSERT_TRUE(reviewed.edit.document);
  EXPECT_EQ(reviewed.edit.document->parent_id, "document-1");
  EXPECT_EQ(reviewed.edit.document->constructions,
            (std::vector<ConstructionRef>{{construction.construction_id, construction.id}}));
  // The document listed no items before, so its list is now exactly the construction's members, in
  // the same order.
  EXPECT_EQ(reviewed.edit.document->items, construction.members);
  EXPECT_EQ(reviewed.edit.geometry_selection, json({{"constructionId", construction.construction_id}, {"objectId", "A"}}));
  EXPECT_EQ(reviewed.edit.base_document_id, "document-1");
  // The answer shows the same construction version that the edit would store.
  EXPECT_EQ((*reviewed.review)["construction"], wire_write_construction_value(construction));
  EXPECT_EQ((*reviewed.review)["objects"][0],
            json({{"id", "A"}, {"label", "A"}, {"constructor", {{"kind", "freePoint"}, {"x", exact("0")}, {"y", exact("0")}}}}));
}

// Checks values on both sides of the limits for constructions, title length and parameters.
TEST(ConstructionReview, CountsAndLengthsStopAtTheirLimits) {
  const std::string title120(120, 'T');
  // Builds parameters named p0, p1 and so on; distinct names keep the count as the sole reason for
  // a refusal.
  const auto parameters = [](int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(parameter("p" + std::to_string(i)));
    return list;
  };
  struct Case {
    const char* what;
    int constructions;  // already listed by the document
    json keys;
    const char* message;  // none when accepted
  };
  // The long title holds 60 one-byte and 60 two-byte letters, 180 bytes in all, and passes because
  // characters are counted after the blanks are trimmed. The title of blanks includes a no-break
  // space, which the trimming must remove as well.
  const std::vector<Case> cases = {
      {"a seventh construction beside six", 7, json::object(), nullptr},
      {"a ninth construction", 8, json::object(), "Use at most eight constructions."},
      {"a title of 120 characters, half of them two bytes long, in blanks", 0,
       {{"title", " \t" + std::string(60, 'T') + repeated("é", 60) + " "}}, nullptr},
      {"a title of 121 characters", 0, {{"title", title120 + "T"}}, "Give the construction a title of 1–120 characters."},
      {"a title of blanks", 0, {{"title", " \u00a0\t"}}, "Give the construction a title of 1–120 characters."},
      {"eight parameters", 0, {{"parameters", parameters(8)}}, nullptr},
      {"nine parameters", 0, {{"parameters", parameters(9)}}, "Use at most eight construction parameters."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A fresh fixture for each case keeps the references added for one from counting in the next.
    GeometryReviews reviews;
    for (int i = 0; i < test.constructions; ++i) {
      // The limit counts the references in the document's list, so these need no construction
      // records behind them.
      reviews.state().document->constructions.push_back(ConstructionRef{"k" + std::to_string(i), "k-v"});
    }
    const auto reviewed = reviews.review_construction(reviews.request(test.keys));
    if (test.message == nullptr) {
      // The streamed message is evaluated when the expectation fails, so a passed review is not
      // asked for its error.
      EXPECT_TRUE(reviewed) << reviewed.error().message;
    } else {
      expect_error(reviewed, "invalid_request", test.message);
    }
  }
}

// Sends five keys with the wrong JSON type in one request. None may cause an error or change the
// stored construction's content.
TEST(ConstructionReview, KeysOfAnotherTypeCountAsAbsent) {
  GeometryReviews reviews;
  // The stored version gives each ignored key something to fall back on: a title other than the
  // default and one object.
  const Construction stored = reviews.accept_construction(
      reviews.request({{"title", "Kept"}, {"objects", json::array({free_point_object("A", "1", "2")})}}));
  const ReviewedConstruction reviewed = must(reviews.review_construction(
      reviews.request({{"constructionRef", wire_write_construction_ref_value({stored.construction_id, stored.id})},
                       {"title", 7},
                       {"objects", "none"},
                       {"parameters", {{"name", "a"}}},
                       {"currentValues", json::array()},
                       {"removeObjectId", json::array({"A"})}})));
  const Construction& next = reviewed.edit.constructions.front();
  EXPECT_EQ(next.title, "Kept");
  EXPECT_EQ(next.parent_version_id, stored.id);
  EXPECT_TRUE(next.parameters.empty());
  // Object A is still there: the text under `objects` did not replace the list, and the array
  // under `removeObjectId` did not remove it.
  ASSERT_EQ(reviewed.edit.items.size(), 1u);
  // An unchanged object still gets a new item version, whose parent is the stored one.
  EXPECT_EQ(reviewed.edit.items.front().parent_version_id, stored.members.front().version_id);
}

// One request declares b and uses it as a coordinate, which works because given values are settled
// before the objects are read.
TEST(ConstructionReview, AGivenDeclaredOnTheSpotValuesTheObjectsAndVersionsTheGroup) {
  GeometryReviews reviews;
  const ReviewedConstruction reviewed = must(reviews.review_construction(
      reviews.request({{"givenValues", {{{"name", "b"}, {"value", "3/4"}}}},
                       {"objects", {free_point_object("A", "b", "0")}}})));
  ASSERT_EQ(reviewed.edit.scopes.size(), 1u);
  ASSERT_EQ(reviewed.edit.contexts.size(), 1u);
  const Scope& group = reviewed.edit.scopes.front();
  // Declaring b makes a new version of the group, with the fixture's S@1 as its parent.
  EXPECT_EQ(group.parent_id, "S@1");
  EXPECT_EQ(group.context_version_id, reviewed.edit.contexts.front().id);
  // The construction and its item must point at the new group and context versions, not at those
  // the review began with.
  EXPECT_EQ(reviewed.edit.constructions.front().scope_ref, (ScopeRef{"S", group.id}));
  EXPECT_EQ(reviewed.edit.items.front().context_version_id, group.context_version_id);
  EXPECT_EQ((*reviewed.review)["symbols"], json::array({{{"id", "S:b"}, {"name", "b"}, {"role", "scalar"}}}));
  // The coordinate was written as the name b; its evaluated value is b's given value.
  EXPECT_EQ((*reviewed.review)["evaluation"][0]["value"]["point"]["x"], exact("3/4"));
}

// The reference matches the stored record, and the record's notebook alone is altered, so the
// notebook comparison is what refuses it.
TEST(ConstructionReview, AConstructionOfAnotherNotebookIsRefused) {
  GeometryReviews reviews;
  const Construction stored = reviews.accept_construction(reviews.request());
  reviews.state().constructions.back().notebook_id = "another";
  expect_error(reviews.review_construction(reviews.request(
                   {{"constructionRef", wire_write_construction_ref_value({stored.construction_id, stored.id})}})),
               "invalid_data", "The notebook command or stored record is invalid.");
}

TEST(ConstructionReview, ParametersAndCurrentValues) {
  GeometryReviews reviews;
  // Puts s into the shared group, both to clash with a parameter of that name and to serve as a
  // coordinate below.
  reviews.group.symbols({"s"});
  const auto review = [&](json keys) { return reviews.review_construction(reviews.request(std::move(keys))); };

  expect_error(review({{"parameters", {parameter("s")}}}), "invalid_request",
               "A construction parameter needs a name distinct from the shared symbols.");
  expect_error(review({{"parameters", {parameter("a")}}, {"currentValues", {{"b", "1"}}}}), "invalid_request",
               "Set a declared construction parameter.");
  // 2 lies outside [0, 1]. The parameter itself is declared correctly; the value is what gets
  // refused.
  expect_error(review({{"parameters", {parameter("a", "[0, 1]")}}, {"currentValues", {{"a", "2"}}}}), "outside_domain",
               "The construction input is outside its admitted domain.");
  // The id does not begin with this construction's own id, so it fails even though no other
  // parameter uses it.
  expect_error(review({{"parameters", {{{"name", "a"}, {"id", "elsewhere:parameter:a"}, {"domain", "R"}}}}}),
               "invalid_request", "Each construction parameter needs a distinct local identity.");

  // a+1 binds a to the parameter's id; the value set by name is stored under
  // that id, and the parameter without a value gets a null entry.
  const ReviewedConstruction reviewed = must(review({{"parameters", {parameter("a"), parameter("b")}},
                                                     {"currentValues", {{"a", "3/2"}}},
                                                     {"objects", {free_point_object("A", "a+1", "s")}}}));
  const Construction& construction = reviewed.edit.constructions.front();
  const std::string a = construction.construction_id + ":parameter:a";
  const std::string b = construction.construction_id + ":parameter:b";
  ASSERT_EQ(construction.current_values.size(), 2u);
  EXPECT_EQ(core::wire_write_function_expr_value(construction.current_values.at(a).value()), exact("3/2"));
  EXPECT_FALSE(construction.current_values.at(b));
  // The objects in the answer keep their expressions unevaluated: a+1 remains a sum, with a
  // written as its parameter id, though a has the value 3/2.
  const json x = (*reviewed.review)["objects"][0]["constructor"]["x"];
  EXPECT_EQ(x, json({{"kind", "add"},
                     {"left", {{"kind", "symbol"}, {"id", a}}},
                     {"right", exact("1")}}));

  // This request names no stored construction, so it starts a new one without parameters. The name
  // a then belongs to nothing, and the review ends at the symbol check.
  expect_error(review({{"objects", {free_point_object("A", "a+1", "0")}}}), "unbound_symbols",
               "Declare every shared symbol or driving parameter before accepting.");

  // Without `parameters` a later review keeps them; a null value clears one
  // and entries of removed parameters go.
  reviews.accept(reviewed.edit);
  const json ref = wire_write_construction_ref_value({construction.construction_id, construction.id});
  // Here the value is addressed by the parameter's id, where the review above used its name.
  // Object A still depends on a, yet the review passes: a parameter without a value is not an
  // invalid object.
  const Construction cleared = must(review({{"constructionRef", ref}, {"currentValues", {{a, nullptr}}}})).edit.constructions.front();
  EXPECT_EQ(cleared.parameters.size(), 2u);
  EXPECT_FALSE(cleared.current_values.at(a));
  // Starts again from the accepted version, since the cleared one was never accepted. The empty
  // object list is needed because the stored A uses a, and keeping A while dropping a would fail
  // as an unbound symbol.
  const Construction fewer =
      must(review({{"constructionRef", ref}, {"parameters", {parameter("b")}}, {"objects", json::array()}})).edit.constructions.front();
  EXPECT_EQ(fewer.current_values.size(), 1u);
  EXPECT_TRUE(fewer.current_values.contains(b));
}

// Covers what a curve may stand on, how many curves fit, and which object ids are already taken.
TEST(ConstructionReview, FunctionReferencesAndOwnership) {
  GeometryReviews reviews;
  // An ordinary group item, used twice below: as something that is not a function, and as an id
  // that already has an owner.
  reviews.group.member("plain", "a := 2");
  const Item f = reviews.accept_function(reviews.request({{"specification",
                                                            {{"name", "f"}, {"argument", "x"}, {"expression", "x^2"},
                                                             {"domain", "R"}, {"codomain", "R"}}}}));
  const auto review = [&](json objects) {
    return reviews.review_construction(reviews.request({{"objects", std::move(objects)}}));
  };
  expect_error(review({curve("g", "nowhere")}), "invalid_request", "Choose an active function specification.");
  expect_error(review({curve("g", "plain")}), "invalid_request", "Choose an explicit real function specification.");
  // The object is valid in itself, but its id already belongs to the group's item.
  expect_error(review({free_point_object("plain", "0", "0")}), "invalid_request",
               "An object already belongs to another construction or item.");
  // Five curves on one valid function, so the number of curves is the sole reason for the refusal;
  // the next review shows that four pass.
  expect_error(review({curve("g1", f.item_id), curve("g2", f.item_id), curve("g3", f.item_id), curve("g4", f.item_id),
                       curve("g5", f.item_id)}),
               "plot_limit", "Show at most four function curves.");

  const ReviewedConstruction four = must(
      review({curve("g1", f.item_id), curve("g2", f.item_id), curve("g3", f.item_id), curve("g4", f.item_id)}));
  // The reference carries the function's version as well as its item id.
  EXPECT_EQ((*four.edit.items.front().meaning)->at("payload").at("functionRef"),
            json({{"itemId", f.item_id}, {"versionId", f.id}}));

  // An object of one construction cannot join another.
  reviews.accept(four.edit);
  // The request starts a new construction, while g1 now belongs to the accepted one. Changing its
  // kind from a curve to a point does not free the id.
  expect_error(review({free_point_object("g1", "0", "0")}), "invalid_request",
               "An object already belongs to another construction or item.");
}

// Reviews the same stored version twice, once dropping one object and once dropping them all.
TEST(ConstructionReview, RemovingAnObjectDropsItsMemberAndItsReference) {
  GeometryReviews reviews;
  const Construction stored = reviews.accept_construction(
      reviews.request({{"objects", {free_point_object("A", "0", "0"), free_point_object("B", "1", "0")}}}));
  const json ref = wire_write_construction_ref_value({stored.construction_id, stored.id});

  const ReviewedConstruction removed =
      must(reviews.review_construction(reviews.request({{"constructionRef", ref}, {"removeObjectId", "A"}})));
  const Construction& next = removed.edit.constructions.front();
  ASSERT_EQ(next.members.size(), 1u);
  EXPECT_EQ(next.members.front().item_id, "B");
  // Both old references leave the document and B's new version alone comes back, so nothing of A
  // stays listed.
  EXPECT_EQ(removed.edit.document->items, next.members);
  // A was the first object; with it gone, the selection falls to B.
  EXPECT_EQ((*removed.edit.geometry_selection)->at("objectId"), "B");

  // Begins from the stored version with A and B, because the removal above was not accepted. An
  // empty list means no objects, unlike a missing list, which would keep them.
  const ReviewedConstruction emptied =
      must(reviews.review_construction(reviews.request({{"constructionRef", ref}, {"objects", json::array()}})));
  EXPECT_TRUE(emptied.edit.constructions.front().members.empty());
  EXPECT_TRUE(emptied.edit.document->items.empty());
  // With no first object to select, the selection still names the construction and gives null for
  // the object.
  EXPECT_EQ((*emptied.edit.geometry_selection)->at("objectId"), nullptr);
  EXPECT_EQ((*emptied.review)["evaluation"], json::array());
}

// Separates an object that is wrong in itself, which ends the review, from one that merely has no
// value at present, which is reported.
TEST(ConstructionReview, AnInvalidObjectEndsTheReviewAndOthersAreReported) {
  GeometryReviews reviews;
  expect_error(reviews.review_construction(
                   reviews.request({{"objects", {free_point_object("A", "0", "0"), circle("c", "A", "-1")}}})),
               "invalid_geometry", "A circle's radius must be nonnegative.");

  // Circles of radius 1 and 2 about the same centre never meet, so P at index 3 has no point to
  // be. That is a reported status and not an error.
  const ReviewedConstruction reviewed = must(reviews.review_construction(reviews.request(
      {{"objects", {free_point_object("A", "0", "0"), circle("c", "A", "1"), circle("d", "A", "2"),
                    geometry_object("P", {{"kind", "intersection"}, {"first", "c"}, {"second", "d"}, {"branch", "left"}})}}})));
  EXPECT_EQ((*reviewed.review)["evaluation"][3]["status"], "absent");
}

// Leaves out one required part at a time, then gives a constructor kind that cannot be decoded.
TEST(ConstructionReview, ObjectsNeedTheirIdsLabelsAndAReadableConstructor) {
  GeometryReviews reviews;
  const auto review = [&](json object) {
    return reviews.review_construction(reviews.request({{"objects", json::array({std::move(object)})}}));
  };
  // The coordinates are readable, so the review gets past the expressions and stops at the missing
  // id.
  expect_error(review({{"label", "A"}, {"constructor", {{"kind", "freePoint"}, {"x", "0"}, {"y", "0"}}}}),
               "invalid_request", "Missing id.");
  expect_error(review({{"id", "A"}, {"constructor", {{"kind", "freePoint"}, {"x", "0"}, {"y", "0"}}}}),
               "invalid_request", "Missing label.");
  // With id and label present, the missing constructor reaches the decoder as null and gets the
  // general data error instead of a message naming a field.
  expect_error(review({{"id", "A"}, {"label", "A"}}), "invalid_data",
               "The notebook command or stored record is invalid.");
  expect_error(review(geometry_object("A", {{"kind", "spiral"}})), "invalid_data",
               "The notebook command or stored record is invalid.");
}

}  // namespace
}  // namespace kelvra::app::construction_review_test
