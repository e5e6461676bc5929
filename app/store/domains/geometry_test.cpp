/*
 * Exercises the closure loads and the appending of construction versions against rows written into
 * a test notebook. GeometryRows writes items, constructions and a current document over one shared
 * group, and hands back the references with which the tests build payloads. The closure tests
 * start from a state with nothing but a notebook id, or go through the review loader, and compare
 * the ids in the order the walk added them. The append tests read the stored records and the view
 * back. Refusals are checked by their code and, where it matters, by their message.
 */
#include "app/store/domains/geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/json/geometry_json.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/record_readers.h"
#include "app/store/view_states.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::geometry_store_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupRows;
using testing::expect_refused;
using testing::TestNotebook;

// Both members matter: an item is treated as a function only with this exact family, and that is
// what makes the walk read its group and measurement.
const json kScalarV3 = {{"id", "scalar-v1"}, {"version", 3}};
const json kPlaneV1 = {{"id", "plane-geometry-v1"}, {"version", 1}};
// Names the group that the GeometryRows constructor writes, so a function carrying it loads
// without further setup.
const json kGroupRef = {{"scopeId", "s"}, {"versionId", "g1"}};

json ref_json(const ItemRef& ref) { return {{"itemId", ref.item_id}, {"versionId", ref.version_id}}; }

// Function items, object items and construction versions written as the
// geometry workspace writes them, over the group "s" at version "g1".
class GeometryRows {
 public:
  // Writes the context "c" and the group version "g1" before any item, as the functions and
  // constructions made later all refer to that group. The context reaches a state only through an
  // item that names it.
  explicit GeometryRows(TestNotebook& notebook) : notebook_(notebook), algebra_(notebook.connection(), id()) {
    algebra_.group("g1", algebra_.context("c"), {});
  }

  const std::string& id() const { return notebook_.notebook_id; }
  StoreConnection& connection() { return notebook_.connection(); }

  // A function item; `extra` members stand beside scopeRef in its payload.
  ItemRef function(std::string item_id, json extra = json::object(), std::optional<std::string> context = {}) {
    json payload = {{"scopeRef", kGroupRef}};
    // Members of `extra` replace those of the same name, so a test could also override scopeRef
    // this way.
    payload.update(extra);
    return item(std::move(item_id), json{{"family", kScalarV3}, {"payload", payload}}, "s", std::move(context));
  }

  // The construction id serves as the object's scope id. The plane family is not a function
  // family, so the walk loads such an item without reading a group or a measurement for it.
  ItemRef object(std::string item_id, std::string construction_id) {
    return item(std::move(item_id),
                json{{"family", kPlaneV1}, {"payload", {{"constructor", {{"kind", "freePoint"}}}}}},
                std::move(construction_id));
  }

  ItemRef item(std::string item_id, json meaning, std::string scope_id, std::optional<std::string> context = {}) {
    Item item;
    // The version id is derived from the item id, "P" giving "P-v", and has to be built before the
    // item id is moved away on a later line. Tests rely on this pattern to name versions they have
    // not stored yet.
    item.id = item_id + "-v";
    item.notebook_id = id();
    item.item_id = std::move(item_id);
    item.authored_text = item.item_id;
    item.scope_id = std::move(scope_id);
    item.meaning = std::move(meaning);
    item.context_version_id = std::move(context);
    EXPECT_TRUE(store_insert_record(connection(), "math_items", id(), item.id, item));
    return ItemRef{item.item_id, item.id};
  }

  // Stores the version directly, without the stamping of the append call. The returned reference
  // pairs the ids a payload or document needs to name it.
  ConstructionRef construction(std::string construction_id, std::string version_id, std::vector<ItemRef> members) {
    const Construction version = construction_version(construction_id, version_id, std::move(members));
    EXPECT_TRUE(store_insert_geometry_record_text(connection(), "geometry_constructions", id(), version.id,
                                                  wire_write_construction_json(version).value()));
    return ConstructionRef{version.construction_id, version.id};
  }

  // Builds a version without storing it, which lets the append tests alter the time, title or
  // notebook first.
  Construction construction_version(std::string construction_id, std::string version_id,
                                    std::vector<ItemRef> members) const {
    Construction version;
    version.id = std::move(version_id);
    version.construction_id = std::move(construction_id);
    version.notebook_id = id();
    version.title = "Circle";
    version.scope_ref = ScopeRef{"s", "g1"};
    version.members = std::move(members);
    return version;
  }

  void current_document(std::vector<ItemRef> items, std::vector<ConstructionRef> constructions) {
    Document document = testing::test_document(id(), "doc", std::move(items));
    document.constructions = std::move(constructions);
    // The document lists the shared group too, matching the scope reference of the functions and
    // constructions placed in it.
    document.connected_scopes = {ScopeRef{"s", "g1"}};
    testing::insert_current_document(connection(), std::move(document));
  }

  // There is no document in this state, so resolving references against it loads what the payload
  // names and nothing else.
  MathDocumentState state() const {
    MathDocumentState state;
    state.notebook_id = id();
    return state;
  }

 private:
  // The order of these two members matters: the constructor's initializer for `algebra_` calls
  // id(), which reads `notebook_`, so `notebook_` must be declared, and thereby initialized,
  // first.
  TestNotebook& notebook_;
  ConnectedGroupRows algebra_;
};

std::vector<std::string> item_ids(const MathDocumentState& state) {
  std::vector<std::string> ids;
  for (const Item& item : state.items) ids.push_back(item.id);
  return ids;
}

TEST(GeometryClosure, PayloadReferencesAreReadByTheirType) {
  TestNotebook notebook;
  GeometryRows rows(notebook);
  const ItemRef point = rows.object("P", "c");
  rows.construction("c", "w", {point});
  // A function whose payload lacks scopeRef. Loading it fails at the group, which the case naming
  // it expects as invalid_data.
  const ItemRef bare = rows.item("bare", json{{"family", kScalarV3}, {"payload", json::object()}}, "s");

  struct Case {
    json payload;
    std::size_t constructions;
    const char* refusal;  // a code, or nullptr when the load succeeds
  };
  // A reference reads as an object or as an array of exactly its two ids: ["c", "w"] loads the
  // construction, while one or three elements are refused. Null is skipped for a top-level
  // constructionRef but refused inside a measurement.
  const Case cases[] = {
      {{{"constructionRef", nullptr}}, 0, nullptr},
      {{{"measurement", json::object()}}, 0, nullptr},
      {{{"measurement", {{"constructionRef", nullptr}}}}, 0, "invalid_data"},
      {{{"constructionRef", json::array({"c", "w"})}}, 1, nullptr},
      {{{"measurement", {{"constructionRef", {{"constructionId", "c"}, {"versionId", "w"}}}}}}, 1, nullptr},
      {{{"constructionRef", json::array({"c"})}}, 0, "invalid_data"},
      {{{"constructionRef", json::array({"c", "w", "x"})}}, 0, "invalid_data"},
      {{{"item", ref_json(bare)}}, 0, "invalid_data"},  // a function item without its group
      {{{"scopeRef", "g1"}}, 0, "invalid_data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    // Each case gets its own state, since a construction left over from an earlier case would
    // count as loaded and hide what this one does.
    MathDocumentState state = rows.state();
    auto resolved = store_resolve_construction_refs(rows.connection(), state, read_review_load_payload(c.payload));
    if (c.refusal != nullptr) {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error().code, c.refusal);
      continue;
    }
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(state.constructions.size(), c.constructions);
    // Loading the one construction must also bring its member P and its group.
    if (c.constructions == 1) {
      EXPECT_EQ(item_ids(state), std::vector<std::string>{"P-v"});
      EXPECT_EQ(state.scopes.size(), 1u);
    }
  }
}

TEST(GeometryClosure, TheReviewLoaderBringsTheDocumentsConstructionsAndFunctions) {
  TestNotebook notebook;
  GeometryRows rows(notebook);
  const ItemRef point = rows.object("P", "c");
  // Measured in the construction it belongs to: the second visit of the
  // construction ends at once.
  const ItemRef measured = rows.function(
      "m", {{"measurement", {{"constructionRef", {{"constructionId", "c"}, {"versionId", "w"}}},
                             {"objectRef", ref_json(point)}, {"selector", "x"}, {"parameterId", "c:parameter:t"}}}});
  // The function m was stored naming this construction before it existed. The link is resolved on
  // loading, so the two can be written in either order.
  const ConstructionRef circle = rows.construction("c", "w", {point, measured});
  const ItemRef linked = rows.function("g", json::object(), "c");
  const ItemRef f = rows.function("f", {{"functionRef", ref_json(linked)}});
  // Only f and the construction are listed. P and m have to arrive as members, and g through f's
  // functionRef.
  rows.current_document({f}, {circle});

  auto review = store_load_item_review(rows.connection(), read_review_load_request({{"notebookId", rows.id()}}));
  ASSERT_TRUE(review) << review.error().message;
  const MathDocumentState& state = review->state;
  ASSERT_EQ(state.constructions.size(), 1u);
  EXPECT_EQ(state.constructions[0].id, "w");
  // The order follows the load: f is listed from the document, then the construction brings its
  // members P and m, and following f last brings g.
  EXPECT_EQ(item_ids(state), (std::vector<std::string>{"f-v", "P-v", "m-v", "g-v"}));
  // The linked function brings its scalar context.
  ASSERT_EQ(state.contexts.size(), 1u);
  EXPECT_EQ(state.contexts[0].id, "c");

  // A computation may name the item by its version alone.
  auto by_version = store_load_geometry_item_review(
      rows.connection(), read_review_load_request({{"notebookId", rows.id()}, {"payload", {{"versionId", "g-v"}}}}));
  ASSERT_TRUE(by_version) << by_version.error().message;
  // The version g-v belongs to the item g, so naming f beside it is refused, whereas the version
  // alone was accepted above.
  auto wrong = store_load_geometry_item_review(
      rows.connection(), read_review_load_request({{"notebookId", rows.id()}, {"versionId", "g-v"}, {"itemId", "f"}}));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message, "The item identity differs from its version.");
}

TEST(GeometryClosure, LinkedFunctionsAreFollowedSixtyFiveDeepAndOnceEach) {
  TestNotebook notebook;
  GeometryRows rows(notebook);
  // f65 names nothing; f64 names f65; ... f0 names f1. From f0 the last one
  // is at depth 65, from f1 at depth 64.
  ItemRef next = rows.function("f65");
  // Counts down so that each function can name the one stored just before it; the loop ends with
  // f0 at the head of a chain of 66.
  for (int i = 64; i >= 0; --i) next = rows.function("f" + std::to_string(i), {{"functionRef", ref_json(next)}});

  MathDocumentState accepted = rows.state();
  ASSERT_TRUE(store_resolve_construction_refs(rows.connection(), accepted,
                                              read_review_load_payload({{"item", ref_json(ItemRef{"f1", "f1-v"})}})));
  // The functions f1 to f65 stand at depths 0 to 64, which makes 65 items with the last exactly at
  // the limit.
  EXPECT_EQ(accepted.items.size(), 65u);
  MathDocumentState refused = rows.state();
  expect_refused(store_resolve_construction_refs(rows.connection(), refused,
                                                 read_review_load_payload({{"item", ref_json(ItemRef{"f0", "f0-v"})}})),
                 "invalid_request", "The captured dependency closure is too deep.");

  // Two functions naming each other are loaded, not followed round until
  // the depth runs out.
  const ItemRef a{"a", "a-v"};
  // The reference to a is written by hand, so b can name it before it is stored.
  const ItemRef b = rows.function("b", {{"functionRef", ref_json(a)}});
  rows.function("a", {{"functionRef", ref_json(b)}});
  MathDocumentState cycle = rows.state();
  ASSERT_TRUE(
      store_resolve_construction_refs(rows.connection(), cycle, read_review_load_payload({{"item", ref_json(a)}})));
  // The walk visits a at depth 0 and b at depth 1, then meets a again at depth 2 and stops.
  EXPECT_EQ(item_ids(cycle), (std::vector<std::string>{"a-v", "b-v"}));
}

TEST(GeometryClosure, OnlyScalarItemsBringAScalarContext) {
  TestNotebook notebook;
  GeometryRows rows(notebook);
  // Has a null payload as well as a family with its own context, so the search for a linked
  // function must also pass over a payload that is not an object.
  const ItemRef chance = rows.item(
      "chance", json{{"family", {{"id", "probability-investigation-v1"}, {"version", 1}}}, {"payload", nullptr}}, "s",
      "c");
  const ItemRef f = rows.function("f", json::object(), "c");
  MathDocumentState state = rows.state();
  // `item` is followed before `sourceItem`, which gives the order of the ids expected below.
  ASSERT_TRUE(store_resolve_construction_refs(
      rows.connection(), state, read_review_load_payload({{"item", ref_json(chance)}, {"sourceItem", ref_json(f)}})));
  EXPECT_EQ(item_ids(state), (std::vector<std::string>{"chance-v", "f-v"}));
  EXPECT_EQ(state.contexts.size(), 1u);

  // Stored under another identity than its reference says.
  rows.construction("c", "w", {});
  MathDocumentState other = rows.state();
  // The row is found by its version "w", but it belongs to "c" and not "d". The refusal comes
  // before anything is added to the state.
  expect_refused(store_load_construction_closure(rows.connection(), other, ConstructionRef{"d", "w"}, 0),
                 "invalid_request", "The construction identity differs from its version.");
  // The failed load above left the state without the construction, which this check needs: had it
  // been held, the walk would have returned success before testing the depth.
  expect_refused(store_load_construction_closure(rows.connection(), other, ConstructionRef{"c", "w"}, 65),
                 "invalid_request", "The construction closure is too deep.");
}

TEST(GeometryAppend, VersionsShareOneTimeAndAreBoundedWhole) {
  TestNotebook notebook;
  GeometryRows rows(notebook);
  const ItemRef point = rows.object("P", "c");
  // The document names version w2 before it is stored. It is in place because a selection saved
  // later in the test is checked against the current document.
  rows.current_document({point}, {ConstructionRef{"c", "w2"}});

  MathDocumentChange change;
  change.constructions = {rows.construction_version("c", "w1", {point}), rows.construction_version("c", "w2", {point})};
  // A time already in the version must give way to the one passed for the whole change.
  change.constructions[0].created_at = "stale";
  ASSERT_TRUE(store_append_geometry_constructions(rows.connection(), rows.id(), change, "2026-01-01T00:00:00.000Z"));
  for (const char* version : {"w1", "w2"}) {
    auto stored = store_read_geometry_construction(rows.connection(), "geometry_constructions", rows.id(), version);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->created_at, "2026-01-01T00:00:00.000Z");
  }
  // No selection in the change leaves the view as it was.
  EXPECT_EQ(store_read_geometry_view(rows.connection(), rows.id()).value()["selection"], nullptr);

  // 256 KiB exactly is stored; one byte more is refused and writes nothing.
  const std::string stamp = "2026-01-01T00:00:00.000Z";
  Construction sized = rows.construction_version("c", "w3", {point});
  // The time is set beforehand to the value the append will stamp, so the text measured here has
  // the same length as the text that is stored.
  sized.created_at = stamp;
  sized.title.clear();
  const std::size_t bare = wire_write_construction_json(sized).value().size();
  // With the title empty, `bare` is the size of everything else. Each "a" adds one byte without
  // escaping, so the padding brings the text to 256 * 1024 = 262144 bytes.
  sized.title = std::string(262144 - bare, 'a');
  ASSERT_EQ(wire_write_construction_json(sized).value().size(), 262144u);
  MathDocumentChange largest;
  largest.constructions = {sized};
  largest.geometry_selection = json{{"constructionId", "c"}, {"objectId", "P"}};
  ASSERT_TRUE(store_append_geometry_constructions(rows.connection(), rows.id(), largest, stamp));
  EXPECT_EQ(store_read_geometry_view(rows.connection(), rows.id()).value()["selection"],
            (json{{"constructionId", "c"}, {"objectId", "P"}}));

  MathDocumentChange over;
  over.constructions = {sized};
  over.constructions[0].id = "w4";
  // The id "w4" is as long as "w3", so the one added letter alone takes the text to 262145 bytes.
  over.constructions[0].title += "a";
  expect_refused(store_append_geometry_constructions(rows.connection(), rows.id(), over, stamp), "invalid_request",
                 "Keep a construction record within 256 KiB.");
  EXPECT_FALSE(store_read_geometry_construction(rows.connection(), "geometry_constructions", rows.id(), "w4"));

  // A version that names another notebook is not written into this one.
  MathDocumentChange foreign;
  foreign.constructions = {rows.construction_version("c", "w5", {point})};
  // Everything else in this version is valid, so the refusal can come only from comparing its
  // notebook with the one being written to.
  foreign.constructions[0].notebook_id = "another";
  auto refused = store_append_geometry_constructions(rows.connection(), rows.id(), foreign, stamp);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_data");
}

}  // namespace
}  // namespace kelvra::app::geometry_store_test
