/*
 * Checks how an edit starts and how a request's construction is found, against one small state
 * with a document and two loaded versions of a construction. The tables cover the base document
 * compared as JSON, the listed version required, and the arguments standing in for a missing
 * constructionRef. Cases without a document reset it on a fresh copy of that state, so the loaded
 * constructions stay in place.
 */
#include "app/foundation/geometry/document_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/must.h"

namespace kelvra::app::geometry_document_edit_test {
namespace {

using nlohmann::json;

// The versions differ in `id` alone and share the construction id K, so a test can tell them apart
// only by version.
Construction construction_version(std::string id) {
  Construction construction;
  construction.id = std::move(id);
  construction.construction_id = "K";
  construction.notebook_id = "nb";
  construction.title = "Triangle";
  construction.scope_ref = ScopeRef{"S", "S@1"};
  return construction;
}

// Construction K in two loaded versions, of which the document lists K@2.
MathDocumentState state_with_document() {
  // The order of the loaded versions matters: K@2 stands at index 1, where a later test expects
  // the pointer it gets back to lead.
  MathDocumentState state;
  state.notebook_id = "nb";
  Document document;
  document.id = "document-1";
  document.notebook_id = "nb";
  document.items = {ItemRef{"f", "f@1"}};
  document.constructions = {ConstructionRef{"K", "K@2"}};
  state.document = document;
  state.constructions = {construction_version("K@1"), construction_version("K@2")};
  return state;
}

TEST(GeometryDocumentEdit, BaseDocumentIsComparedAsJsonWhenGiven) {
  struct Case {
    const char* name;
    bool has_document;
    json payload;
    bool stale;
  };
  const Case cases[] = {
      {"no key, nothing compared", true, json::object(), false},
      {"the current id", true, {{"baseDocumentId", "document-1"}}, false},
      {"another id", true, {{"baseDocumentId", "document-0"}}, true},
      {"null against a document", true, {{"baseDocumentId", nullptr}}, true},
      {"null without a document", false, {{"baseDocumentId", nullptr}}, false},
      {"an id without a document", false, {{"baseDocumentId", "document-1"}}, true},
      {"the id as a number", true, {{"baseDocumentId", 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MathDocumentState state = state_with_document();
    // Only the document goes; null then matches as the base, and "document-1" becomes stale
    // although it was the id a moment before.
    if (!c.has_document) state.document.reset();
    auto started = begin_geometry_document_edit(state, read_geometry_item_request(c.payload));
    if (c.stale) {
      ASSERT_FALSE(started);
      EXPECT_EQ(started.error(), new_app_error("stale_document", "The document changed. Review the current version."));
      continue;
    }
    ASSERT_TRUE(started) << started.error().message;
    // The store refuses an edit whose base is not the head it finds.
    const std::optional<std::string> base =
        c.has_document ? std::optional<std::string>("document-1") : std::nullopt;
    EXPECT_EQ(started->edit.base_document_id, base);
    // The base and the parent are the same id: the store compares the first with its head, and the
    // second links the new version to the old one.
    EXPECT_EQ(started->next_document.parent_id, base);
    EXPECT_FALSE(started->next_document.id.empty());
    EXPECT_NE(started->next_document.id, "document-1");
    EXPECT_EQ(started->next_document.notebook_id, "nb");
    // Without a document the next one is freshly seeded, so there are no earlier items to compare
    // it with.
    if (c.has_document) {
      EXPECT_EQ(started->next_document.items, state.document->items);
    }
    // The next document travels beside the edit, not in it, until the caller has filled it and
    // puts it there.
    EXPECT_FALSE(started->edit.document);
  }
}

TEST(GeometryDocumentEdit, ConstructionMustBeTheVersionTheDocumentLists) {
  struct Case {
    const char* name;
    json reference;
    bool has_document;
    // Empty when the construction must be found, else the whole error expected, message included.
    std::optional<AppError> error;
  };
  const AppError stale = new_app_error("stale_construction", "The construction changed. Review its current inputs.");
  // The cases follow the order of the checks. K@3 fails in the lookup and answers invalid_request,
  // while K@1 passes the lookup and fails against the document's list, which has K only as K@2.
  const Case cases[] = {
      {"listed", {{"constructionId", "K"}, {"versionId", "K@2"}}, true, std::nullopt},
      {"loaded, listed under another version", {{"constructionId", "K"}, {"versionId", "K@1"}}, true, stale},
      {"no document", {{"constructionId", "K"}, {"versionId", "K@2"}}, false, stale},
      {"not loaded",
       {{"constructionId", "K"}, {"versionId", "K@3"}},
       true,
       invalid_request_error("Choose a recorded construction version.")},
      {"not a reference", json(5), true, invalid_data_error()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MathDocumentState state = state_with_document();
    if (!c.has_document) state.document.reset();
    auto found =
        require_current_construction(state, read_geometry_item_request(json{{"constructionRef", c.reference}}));
    if (c.error) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error(), *c.error);
      continue;
    }
    ASSERT_TRUE(found) << found.error().message;
    // Compares addresses, not contents: the answer points into the state's own constructions, so
    // it must not be used after the state is gone or its list has changed.
    EXPECT_EQ(*found, &state.constructions[1]);
  }
}

// Without a `constructionRef` the arguments themselves name the construction,
// as they read once the loader has named what they named.
TEST(GeometryDocumentEdit, ArgumentsWithoutAReferenceNameTheConstructionThemselves) {
  json deep = json::array();
  // Each round wraps the value in one more array, so the 200 rounds around the first empty array
  // give 201 levels.
  for (int depth = 0; depth < 200; ++depth) deep = json::array({deep});
  const json named = {{"constructionId", "K"}, {"versionId", "K@1"}, {"notebookId", "nb"}};
  GeometryItemRequest renamed = read_geometry_item_request(named);
  // Starts from the same arguments that find K@1 in the first case. Once an item has taken the
  // version's place they no longer name a construction, and the lookup must fail.
  renamed.name_item_in_place_of_version(ItemRef{"f", "f@1"});
  struct Case {
    const char* name;
    GeometryItemRequest request;
    // The version id expected, or empty when the request must fail with invalid_data.
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"by its members", read_geometry_item_request(named), "K@1"},
      {"by position", read_geometry_item_request(json::array({"K", "K@2"})), "K@2"},
      {"an empty request", GeometryItemRequest(), std::nullopt},
      {"nested past the limit", read_geometry_item_request(json{{"constructionId", "K"}, {"versionId", "K@1"},
                                                                {"values", deep}}),
       std::nullopt},
      {"its versionId named an item", renamed, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MathDocumentState state = state_with_document();
    // This lookup does not ask what the document lists, so K@1 is found here although the document
    // lists K@2; require_current_construction would call it stale.
    auto found = find_requested_construction(state, c.request);
    if (!c.found) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error(), invalid_data_error());
      continue;
    }
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ((*found)->id, *c.found);
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_document_edit_test
