/*
 * Checks how members turn into geometry objects, which items are refused as members, how the owner
 * of an item version is found, and what the nominal copies change and leave alone. The documents
 * come from a builder, and several tests alter an item or a state afterwards to reach one
 * particular condition.
 */
#include "app/function_items/object_items.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/testing/geometry_documents.h"

namespace kelvra::app {
namespace {

using core::testing::fx_read;
using testing::free_point;
using testing::GeometryDocumentBuilder;

// A segment names its end points by id and holds no expression, so the nominal copy must return it
// unchanged.
const core::Constructor kSegment = core::construct::Segment{"A", "B"};

TEST(ConstructionMembers, ObjectsReadFromTheirItems) {
  GeometryDocumentBuilder builder;
  builder.construction("C").object("A", "A", free_point("0", "1")).object("B", "B", free_point("2", "3"));
  // Without a text label the authored text names the object.
  Item segment = builder.object_item("s", "segment AB", kSegment);
  (**segment.meaning)["payload"]["label"] = 7;
  // The item was built with another text, so finding AB in the result shows that the authored text
  // was used and not the numeric label.
  segment.authored_text = "AB";
  builder.object(std::move(segment));

  auto objects = geometry_members_from_items(builder.state(), builder.construction_version("C"));
  ASSERT_TRUE(objects) << objects.error().message;
  const std::vector<core::GeometryObject> expected{
      {"A", "A", free_point("0", "1")}, {"B", "B", free_point("2", "3")}, {"s", "AB", kSegment}};
  EXPECT_EQ(*objects, expected);
}

// Items of the wrong family or scope are refused as invalid_request before their constructor is
// looked at; a missing or unknown constructor gives invalid_data. A version other than the one
// referred to fails earlier still, in the item lookup, and its stale_item code passes through
// unchanged.
TEST(ConstructionMembers, AMemberOfAnotherKindOrPlaceIsRefused) {
  struct Case {
    const char* name;
    void (*change)(Item&);
    const char* code;
  };
  const Case cases[] = {
      {"family version 2", [](Item& item) { (**item.meaning)["family"]["version"] = 2; }, "invalid_request"},
      {"no meaning", [](Item& item) { item.meaning.reset(); }, "invalid_request"},
      // The group's scope is not the construction's.
      {"scope of the group", [](Item& item) { item.scope_id = "S"; }, "invalid_request"},
      {"no constructor", [](Item& item) { (**item.meaning)["payload"].erase("constructor"); }, "invalid_data"},
      {"unknown constructor", [](Item& item) { (**item.meaning)["payload"]["constructor"]["kind"] = "spiral"; },
       "invalid_data"},
      {"other version", [](Item& item) { item.id = "A@2"; }, "stale_item"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh document, so one change cannot affect the next.
    GeometryDocumentBuilder builder;
    builder.construction("C");
    Item item = builder.object_item("A", "A", free_point("0", "0"));
    c.change(item);
    // The changed item goes straight into the state's items. That is enough, because the reader
    // looks up the reference it is given and does not consult the construction's member list.
    builder.state().items.push_back(std::move(item));
    auto read = read_construction_member_object(builder.state(), builder.construction_version("C"),
                                                GeometryDocumentBuilder::ref("A"));
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().code, c.code) << c.name;
    if (read.error().code == "invalid_request") {
      EXPECT_EQ(read.error().message, "The construction contains an invalid member.") << c.name;
    }
  }
}

TEST(ConstructionMembers, TheOwnerHoldsTheExactVersion) {
  GeometryDocumentBuilder builder;
  // C holds no members, so the search has to go past it to reach D.
  builder.construction("C").construction("D").object("A", "A", free_point("0", "0"), "D");
  const Item& item = builder.state().items.back();
  EXPECT_EQ(find_member_owner(builder.state().constructions, item), &builder.construction_version("D"));
  Item other = item;
  // The item id still matches, so only the version comparison can rule out D.
  other.id = "A@2";
  EXPECT_EQ(find_member_owner(builder.state().constructions, other), nullptr);
}

TEST(NominalCopies, MeasuredValuesBecomeTheirNominalValues) {
  const std::vector<core::GeometryObject> objects{
      {"A", "A", free_point("approx(3/2, 1/10)", "approx(1, 1/100) + x")},
      {"r", "r", core::construct::Rotation{"A", "A", fx_read("approx(1/2, 1/10)")}},
      {"s", "s", kSegment}};
  // The measured parts become exact numbers while the symbol stays: approx(1, 1/100) + x turns
  // into 1 + x.
  const std::vector<core::GeometryObject> expected{
      {"A", "A", core::construct::FreePoint{core::functions_make_small_rational(3, 2), fx_read("1 + x")}},
      {"r", "r", core::construct::Rotation{"A", "A", core::functions_make_small_rational(1, 2)}},
      {"s", "s", kSegment}};
  EXPECT_EQ(nominal_copies(objects), expected);

  const core::FunctionBindings values{{"S:a", fx_read("approx(2, 1/10)")}};
  EXPECT_EQ(nominal_copies(values), (core::FunctionBindings{{"S:a", fx_read("2")}}));

  DeclaredFunctions functions{{"f", testing::function_spec_of("f", "x", "approx(2, 1/10) * x")}};
  const DeclaredFunctions copies = nominal_copies(functions);
  // The copy has already been taken, so giving the original the expected body lets one comparison
  // cover the body and the fields that must stay the same.
  functions["f"].body = fx_read("2 * x");
  EXPECT_EQ(copies, functions);
}

}  // namespace
}  // namespace kelvra::app
