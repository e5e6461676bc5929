/*
 * Runs the view state saves and reads against a fixture notebook's database and checks both the
 * returned JSON and the row left behind. DocumentNotebook supplies a current document with known
 * ids, while a plain TestNotebook covers the case without one. The math view tests write their
 * rows with SQL, because a save would refuse the outdated selections that the read has to repair.
 * Steps on the same fixture build on each other's rows, so their order matters.
 */
#include "app/store/view_states.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::view_states_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

using testing::expect_refused;
using testing::parsed;

// A notebook whose current document holds construction c (members a, b) and
// algebra group g (members a, b) with system s of the group's current version
// and system old of an earlier version, and proof p.
struct DocumentNotebook : TestNotebook {
  // Works from the bottom up: the items come first because constructions, groups and the proof
  // take their references, and the document comes last because it lists the references of all of
  // these.
  DocumentNotebook() {
    auto& db = connection();
    const auto a = testing::insert_test_item(db, notebook_id, "a");
    const auto b = testing::insert_test_item(db, notebook_id, "b");
    const auto c = testing::insert_test_construction(db, notebook_id, "c", "c-v", {a, b});
    // A construction without members, needed for the case where a repaired selection has no object
    // to fall back to.
    const auto empty = testing::insert_test_construction(db, notebook_id, "empty", "empty-v", {});
    // The reference to this first version is not kept, since the document lists only g-v2. The
    // record exists so that system old has an earlier version to belong to.
    testing::insert_test_group(db, notebook_id, "g", "g-v1", {a});
    const auto g = testing::insert_test_group(db, notebook_id, "g", "g-v2", {a, b});
    const auto s = testing::insert_test_system(db, notebook_id, "s", "s-v", g);
    // The reference is written by hand to tie the system to g-v1. The document lists the system
    // all the same, which makes it current but of the wrong group version.
    const auto old = testing::insert_test_system(db, notebook_id, "old", "old-v", ScopeRef{"g", "g-v1"});
    const auto p = testing::insert_test_proof(db, notebook_id, "p", "p-v", {a, b});
    auto document = testing::test_document(notebook_id, "doc-1", {a, b});
    document.constructions = {c, empty};
    document.connected_scopes = {g};
    document.connected_systems = {s, old};
    document.proofs = {p};
    testing::insert_current_document(db, document);
  }

  // Makes a document without constructions, groups, systems or proofs current.
  void replace_document() {
    testing::insert_current_document(connection(), testing::test_document(notebook_id, "doc-2"));
  }
};

// Geometry and algebra share the generation rule and the drafts; one table
// drives both.
struct SelectionWorkspace {
  // Shown in the trace, so that a failure inside the loop tells which workspace it came from.
  const char* name;
  const char* table;
  // The two workspaces' functions have the same signatures, so one test body can call either
  // through these pointers.
  Result<void> (*save)(StoreConnection&, std::string_view, const json&);
  Result<json> (*read)(StoreConnection&, std::string_view);
  // The refusals differ slightly in wording, so each workspace carries its own.
  const char* too_long;
};

const SelectionWorkspace kSelectionWorkspaces[] = {
    {"geometry", "geometry_view_state", &store_save_geometry_view, &store_read_geometry_view,
     "Keep each view draft within 32 KiB."},
    {"algebra", "algebra_view_state", &store_save_connected_view, &store_read_connected_view,
     "Keep this view draft within 32 KiB."},
};

TEST(GeometryConnectedViewTest, GenerationOrdersPatchesAndDraftsAreBounded) {
  for (const auto& workspace : kSelectionWorkspaces) {
    SCOPED_TRACE(workspace.name);
    // A new notebook for each workspace, so neither starts with rows from the other's run.
    TestNotebook fixture;
    auto& db = fixture.connection();
    EXPECT_EQ(*workspace.read(db, fixture.notebook_id), parsed(R"({"generation":0,"selection":null})"));

    // 0 is not newer than the default 0, so the patch is dropped: the save reports success, but no
    // row appears.
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id, parsed(R"({"generation":0})")));
    EXPECT_FALSE(testing::stored_view_row(db, workspace.table, fixture.notebook_id));

    // "window" is not a known member and must not reach the row. The null selection comes from the
    // default state, which the first write stores along with the generation.
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id, parsed(R"({"generation":5,"window":1})")));
    EXPECT_EQ(testing::stored_view_text(db, workspace.table, fixture.notebook_id),
              R"({"generation":5,"selection":null})");

    // Stale: dropped before the selection or the drafts are looked at.
    json stale = parsed(R"({"generation":5,"selection":{"constructionId":"x","scopeId":"x"}})");
    // Both the selection and this 40,000 character text would be refused if they were examined, so
    // success shows that the generation is weighed first. The selection carries both id names to
    // suit either workspace.
    stale["lens"] = std::string(40000, 'x');
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id, stale));

    // No whole generation: applied without an order check, generation kept.
    for (const char* patch : {R"({"lens":"a"})", R"({"generation":-1,"lens":"b"})", R"({"generation":2.5,"lens":"c"})"}) {
      ASSERT_TRUE(workspace.save(db, fixture.notebook_id, parsed(patch))) << patch;
    }
    // The last of the three patches wins with "c", although its generation of 2.5 is not usable,
    // and the stored 5 is untouched.
    EXPECT_EQ(*testing::stored_view_row(db, workspace.table, fixture.notebook_id),
              parsed(R"({"generation":5,"lens":"c","selection":null})"));

    // 32,768 bytes of JSON text pass (a text of 32,766 characters and its quotes).
    json fits = json::object({{"scrollTop", std::string(32766, 'x')}});
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id, fits));
    // "lens" comes before "scrollTop" in both member lists, so "d" is already merged in memory
    // when the text, now 32,769 bytes with its quotes, is refused.
    json too_long = json::object({{"scrollTop", std::string(32767, 'x')}, {"lens", "d"}});
    expect_refused(workspace.save(db, fixture.notebook_id, too_long), "invalid_request", workspace.too_long);
    // Still "c" from the earlier patches, which shows that the partly merged state was not
    // written.
    EXPECT_EQ((*testing::stored_view_row(db, workspace.table, fixture.notebook_id))["lens"], "c");
  }
}

TEST(GeometryViewTest, SelectionMustNameAnObjectOfACurrentConstruction) {
  {
    // Without a current document the refusal concerns the document, before the construction id is
    // considered.
    TestNotebook fixture;
    expect_refused(store_save_geometry_view(fixture.connection(), fixture.notebook_id,
                                            parsed(R"({"selection":{"constructionId":"c"}})")),
                   "invalid_request", "Open a mathematical document.");
  }
  DocumentNotebook fixture;
  auto& db = fixture.connection();
  // A null refusal marks a selection that must be accepted and read back exactly as sent. The
  // accepted cases cover an extra member, which is kept, and an objectId that is not text, which
  // is not compared with the members.
  const struct {
    const char* selection;
    const char* refusal;
  } cases[] = {
      {R"({"constructionId":"gone"})", "Choose an active construction."},
      {R"({"constructionId":7})", "Choose an active construction."},
      {R"("c")", "Choose an active construction."},
      {R"({"constructionId":"c","objectId":"z"})", "Select an object in this construction."},
      {R"({"constructionId":"c","objectId":"b","extra":[1]})", nullptr},
      {R"({"constructionId":"c","objectId":5})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    json patch = json::object({{"selection", parsed(c.selection)}});
    auto saved = store_save_geometry_view(db, fixture.notebook_id, patch);
    if (c.refusal) {
      expect_refused(saved, "invalid_request", c.refusal);
    } else {
      ASSERT_TRUE(saved);
      EXPECT_EQ((*store_read_geometry_view(db, fixture.notebook_id))["selection"], patch["selection"]);
    }
  }
  // A too-long draft refuses the whole patch, valid selection included.
  json patch = parsed(R"({"selection":null})");
  // The null selection in this patch would be accepted by itself; only the long "compare" text
  // makes the save fail.
  patch["compare"] = std::string(40000, 'x');
  expect_refused(store_save_geometry_view(db, fixture.notebook_id, patch), "invalid_request",
                 "Keep each view draft within 32 KiB.");
  // The selection from the last accepted case is still stored, so the null from the refused patch
  // did not get through.
  EXPECT_FALSE((*store_read_geometry_view(db, fixture.notebook_id))["selection"].is_null());
}

TEST(GeometryViewTest, MathViewRepairsTheSelectionInTheAnswerOnly) {
  DocumentNotebook fixture;
  auto& db = fixture.connection();
  // Built by hand with the ids and versions the fixture inserted; the view reads just the versions
  // it is given.
  const std::vector<ConstructionRef> constructions = {{"c", "c-v"}, {"empty", "empty-v"}};
  // The stored selection goes into the row and the shown one is expected in the answer. The cases
  // cover a missing object, which becomes the first member a; a valid b, which stays; an unknown
  // z, which becomes a; and a construction without members, where the object becomes null.
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {R"({"constructionId":"c"})", R"({"constructionId":"c","objectId":"a"})"},
      {R"({"constructionId":"c","objectId":"b"})", R"({"constructionId":"c","objectId":"b"})"},
      {R"({"constructionId":"c","objectId":"z"})", R"({"constructionId":"c","objectId":"a"})"},
      {R"({"constructionId":"empty","objectId":"a"})", R"({"constructionId":"empty","objectId":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Replaces the row for each case and goes around the save, which would refuse an unknown
    // object such as z.
    ASSERT_TRUE(store_execute(db, "INSERT OR REPLACE INTO geometry_view_state VALUES(?1,?2)",
                              {fixture.notebook_id, std::string(R"({"generation":1,"selection":)") + c.stored + "}"}));
    auto view = store_read_geometry_math_view(db, fixture.notebook_id, constructions);
    ASSERT_TRUE(view);
    EXPECT_EQ((*view)["viewState"]["selection"], parsed(c.shown));
  }
  // The summaries do not depend on the selection, so the row left by the last case does not affect
  // this comparison.
  auto view = store_read_geometry_math_view(db, fixture.notebook_id, constructions);
  ASSERT_TRUE(view);
  EXPECT_EQ((*view)["constructions"][0],
            parsed(R"({"branchOf":null,"currentValues":{},"members":[{"itemId":"a","versionId":"a-v"},)"
                   R"({"itemId":"b","versionId":"b-v"}],"parameters":[],"ref":{"constructionId":"c","versionId":"c-v"},)"
                   R"("scopeRef":{"scopeId":"scope","versionId":"scope-v"},"title":"Triangle"})"));

  // A construction that left the document: null in the answer, kept in the row.
  auto without = store_read_geometry_math_view(db, fixture.notebook_id, {});
  ASSERT_TRUE(without);
  EXPECT_EQ((*without)["constructions"], json::array());
  EXPECT_TRUE((*without)["viewState"]["selection"].is_null());
  EXPECT_FALSE((*testing::stored_view_row(db, "geometry_view_state", fixture.notebook_id))["selection"].is_null());

  // A version that does not exist fails the whole view with the store's own error; the
  // construction is not left out of the list.
  auto missing = store_read_geometry_math_view(db, fixture.notebook_id, {{"c", "nowhere"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "not_found");
}

TEST(ConnectedViewTest, SelectionMustNameACurrentGroupMemberAndSystem) {
  {
    // As for geometry, the missing document is reported before the group is looked for, but with
    // this workspace's wording.
    TestNotebook fixture;
    expect_refused(store_save_connected_view(fixture.connection(), fixture.notebook_id,
                                           parsed(R"({"selection":{"scopeId":"g"}})")),
                   "invalid_request", "Open a document first.");
  }
  DocumentNotebook fixture;
  auto& db = fixture.connection();
  // The refusals follow the order of the checks: group, then item, then system. System old is
  // listed in the document but was built on g-v1, while the document has g at g-v2, so it gets a
  // refusal of its own.
  const struct {
    const char* selection;
    const char* refusal;
  } cases[] = {
      {R"({"scopeId":"other"})", "Select an active algebra group."},
      {R"([1])", "Select an active algebra group."},
      {R"({"scopeId":"g","itemId":"z"})", "Select an item in this group."},
      {R"({"scopeId":"g","systemId":"nope"})", "Select an active system."},
      {R"({"scopeId":"g","systemId":"old"})", "The system belongs to another group."},
      {R"({"scopeId":"g","itemId":"b","systemId":"s"})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    json patch = json::object({{"selection", parsed(c.selection)}});
    auto saved = store_save_connected_view(db, fixture.notebook_id, patch);
    if (c.refusal) {
      expect_refused(saved, "invalid_request", c.refusal);
    } else {
      ASSERT_TRUE(saved);
      // The selection is compared whole, so all three ids must have been stored as sent.
      EXPECT_EQ((*store_read_connected_view(db, fixture.notebook_id))["selection"], patch["selection"]);
    }
  }
}

TEST(ConnectedViewTest, MathViewRepairsTheSelectionInTheAnswerOnly) {
  DocumentNotebook fixture;
  auto& db = fixture.connection();
  // Reads back the fixture's document, which lists group g at g-v2 and both systems.
  auto document = store_read_math_document(db, "math_documents", fixture.notebook_id, "doc-1");
  ASSERT_TRUE(document);
  // A group selected alone stays without an item. An unknown item becomes the first member a. A
  // missing system is set to null and takes the item back to a even though b is still a member. An
  // unknown group clears the whole selection.
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {R"({"scopeId":"g"})", R"({"scopeId":"g"})"},
      {R"({"scopeId":"g","itemId":"z"})", R"({"scopeId":"g","itemId":"a"})"},
      {R"({"scopeId":"g","itemId":"b","systemId":"s"})", R"({"scopeId":"g","itemId":"b","systemId":"s"})"},
      {R"({"scopeId":"g","itemId":"b","systemId":"gone"})", R"({"scopeId":"g","itemId":"a","systemId":null})"},
      {R"({"scopeId":"other"})", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written with SQL because a save would refuse the outdated ids in these cases.
    ASSERT_TRUE(store_execute(db, "INSERT OR REPLACE INTO algebra_view_state VALUES(?1,?2)",
                              {fixture.notebook_id, std::string(R"({"generation":1,"selection":)") + c.stored + "}"}));
    auto view = store_read_connected_math_view(db, fixture.notebook_id, *document);
    ASSERT_TRUE(view);
    EXPECT_EQ((*view)["viewState"]["selection"], parsed(c.shown));
    // Counts s and old: a system of an earlier group version is still listed, though it could not
    // be selected together with the current group.
    EXPECT_EQ((*view)["systems"].size(), 2U);
    EXPECT_EQ((*view)["groups"][0],
              parsed(R"({"branchOf":null,"contextVersionId":"context-v","members":[{"itemId":"a","versionId":"a-v"},)"
                     R"({"itemId":"b","versionId":"b-v"}],"ref":{"scopeId":"g","versionId":"g-v2"},"title":"Group"})"));
  }
  // This document is not inserted anywhere, which shows that the lists are built from the argument
  // and not from the notebook's current document.
  auto empty =
      store_read_connected_math_view(db, fixture.notebook_id, testing::test_document(fixture.notebook_id, "d"));
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)["groups"], json::array());
  EXPECT_EQ((*empty)["systems"], json::array());
  EXPECT_TRUE((*empty)["viewState"]["selection"].is_null());
}

TEST(LogicViewTest, SaveChecksGenerationSelectionAndProofViews) {
  // A notebook without a document, to show which logic patches can be saved before any argument
  // exists.
  TestNotebook bare;
  auto& bare_db = bare.connection();
  EXPECT_EQ(*store_read_logic_view(bare_db, bare.notebook_id), parsed(R"({"generation":0})"));
  // Not newer than the default 0, so it is dropped with success and no row is made.
  ASSERT_TRUE(store_save_logic_view(bare_db, bare.notebook_id, parsed(R"({"generation":0})")));
  EXPECT_FALSE(testing::stored_view_row(bare_db, "logic_view_state", bare.notebook_id));
  // An item selection needs no document, and without a generation the patch is applied while the
  // default 0 is kept.
  ASSERT_TRUE(store_save_logic_view(bare_db, bare.notebook_id, parsed(R"({"selection":{"kind":"item","itemId":null}})")));
  EXPECT_EQ(testing::stored_view_text(bare_db, "logic_view_state", bare.notebook_id),
            R"({"generation":0,"selection":{"itemId":null,"kind":"item"}})");
  // Naming a proof is what brings in the document, and this notebook has none.
  expect_refused(store_save_logic_view(bare_db, bare.notebook_id, parsed(R"({"proofId":"p"})")), "invalid_request",
                 "Open an argument first.");

  DocumentNotebook fixture;
  auto& db = fixture.connection();
  // Stores generation 3, which the later patch with the same number is measured against.
  ASSERT_TRUE(store_save_logic_view(db, fixture.notebook_id, parsed(R"({"generation":3})")));
  // Covers each check in turn. The number cases show that 2.0 and the text "9" are refused
  // outright and not treated as absent. None of these refusals may change the row, because the
  // step after the loop relies on generation 3 still being stored.
  const struct {
    const char* patch;
    const char* refusal;
  } refused[] = {
      {R"({"generation":2.0})", "Use a view generation number."},
      {R"({"generation":-4})", "Use a view generation number."},
      {R"({"generation":"9"})", "Use a view generation number."},
      {R"({"selection":null})", "Choose an item or proof selection."},
      {R"({"selection":{"kind":"model"}})", "Choose an item or proof selection."},
      {R"({"selection":{"kind":"proof","proofId":"q"}})", "Select an active proof."},
      {R"({"proofId":"bad id"})", "The record identifier is invalid."},
      {R"({"proofId":"q"})", "This proof is no longer active."},
      {R"({"proofId":"p","lens":"Working"})", "Choose a logic view."},
  };
  for (const auto& c : refused) {
    expect_refused(store_save_logic_view(db, fixture.notebook_id, parsed(c.patch)), "invalid_request", c.refusal);
  }
  // Equal generation: dropped even though its selection would be refused.
  ASSERT_TRUE(store_save_logic_view(db, fixture.notebook_id, parsed(R"({"generation":3,"selection":null})")));

  // A proofId that is no text skips the per-proof members without error.
  ASSERT_TRUE(store_save_logic_view(db, fixture.notebook_id, parsed(R"({"proofId":4,"lens":"nonsense"})")));

  // One patch with a newer generation, a proof selection and the settings of the same proof, so
  // every part of the save runs together. "other" is not a known member and must be left out.
  json patch = parsed(R"({"generation":4,"selection":{"kind":"proof","proofId":"p"},"proofId":"p","lens":"working",)"
                      R"("expandedBlocks":["b1"],"blockId":null,"other":1})");
  patch["draft"] = std::string(16382, 'x');  // 16,384 bytes with its quotes
  ASSERT_TRUE(store_save_logic_view(db, fixture.notebook_id, patch));
  auto stored = *testing::stored_view_row(db, "logic_view_state", fixture.notebook_id);
  EXPECT_EQ(stored["generation"], 4);
  EXPECT_FALSE(stored.contains("other"));
  // The proof settings land under "proofs" and the proof's id, not at the top level beside the
  // selection.
  EXPECT_EQ(stored["proofs"]["p"]["expandedBlocks"], parsed(R"(["b1"])"));
  EXPECT_TRUE(stored["proofs"]["p"]["blockId"].is_null());

  // One character more than the draft saved before: 16,383 and two quotes make 16,385 bytes, one
  // over the limit. No generation is needed for the patch to be considered.
  patch = json::object({{"proofId", "p"}, {"draft", std::string(16383, 'x')}});
  expect_refused(store_save_logic_view(db, fixture.notebook_id, patch), "invalid_request",
                 "The unfinished input exceeds its 16 KiB allowance.");
}

TEST(LogicViewTest, MathViewSummarisesProofsAndHidesAProofSelectionThatLeft) {
  DocumentNotebook fixture;
  auto& db = fixture.connection();
  // The proof is in the current document at this point, so the save accepts it; the views below
  // differ only in the list of proofs they are given.
  ASSERT_TRUE(store_save_logic_view(db, fixture.notebook_id, parsed(R"({"selection":{"kind":"proof","proofId":"p"}})")));
  auto view = store_read_logic_math_view(db, fixture.notebook_id, {{"p", "p-v"}});
  ASSERT_TRUE(view);
  // The count of 2 comes from the premises a and b that the fixture gave the proof, for which no
  // goal is set.
  EXPECT_EQ((*view)["proofs"], parsed(R"([{"contextVersionId":"logic-context-v","hasGoal":false,"premiseCount":2,)"
                                      R"("proofId":"p","title":"Argument","versionId":"p-v"}])"));
  EXPECT_EQ((*view)["viewState"]["selection"]["proofId"], "p");

  // An empty list stands in for a document the proof has left, so the selection is hidden in the
  // answer.
  auto without = store_read_logic_math_view(db, fixture.notebook_id, {});
  ASSERT_TRUE(without);
  EXPECT_TRUE((*without)["viewState"]["selection"].is_null());
  // The row still names p, so the selection would show again if the proof came back into the list.
  EXPECT_EQ((*testing::stored_view_row(db, "logic_view_state", fixture.notebook_id))["selection"]["proofId"], "p");
}

TEST(ViewStatesTest, StoredTextThatIsNotJsonIsInvalidData) {
  TestNotebook fixture;
  auto& db = fixture.connection();
  for (const char* table : {"geometry_view_state", "algebra_view_state", "logic_view_state"}) {
    // The table name is joined into the text because SQL parameters can stand for values but not
    // for table names.
    ASSERT_TRUE(store_execute(db, std::string("INSERT INTO ") + table + " VALUES(?1,'{broken')", {fixture.notebook_id}));
  }
  // The patch is empty, so the refusal can only come from reading the stored text, which each save
  // does before anything else.
  expect_refused(store_save_geometry_view(db, fixture.notebook_id, json::object()), "invalid_data",
                 "The notebook command or stored record is invalid.");
  expect_refused(store_save_connected_view(db, fixture.notebook_id, json::object()), "invalid_data",
                 "The notebook command or stored record is invalid.");
  expect_refused(store_save_logic_view(db, fixture.notebook_id, json::object()), "invalid_data",
                 "The notebook command or stored record is invalid.");
}

TEST(ViewStatesTest, AStoredStateThatIsNoObjectIsMergedAsTheDefault) {
  TestNotebook fixture;
  auto& db = fixture.connection();
  // This text and the one below are valid JSON, an array and a string, so the read succeeds and
  // the save has to deal with their type.
  ASSERT_TRUE(store_execute(db, "INSERT INTO geometry_view_state VALUES(?1,'[1,2]')", {fixture.notebook_id}));
  ASSERT_TRUE(store_execute(db, "INSERT INTO logic_view_state VALUES(?1,'\"x\"')", {fixture.notebook_id}));
  // Generation 1 is accepted because the default 0 takes the place of the unusable state.
  ASSERT_TRUE(store_save_geometry_view(db, fixture.notebook_id, parsed(R"({"generation":1})")));
  EXPECT_EQ(testing::stored_view_text(db, "geometry_view_state", fixture.notebook_id),
            R"({"generation":1,"selection":null})");
  ASSERT_TRUE(store_save_logic_view(db, fixture.notebook_id, parsed(R"({"generation":1})")));
  // Holds only the generation, since the logic default, unlike the geometry one, has no
  // "selection" member.
  EXPECT_EQ(testing::stored_view_text(db, "logic_view_state", fixture.notebook_id), R"({"generation":1})");
}

}  // namespace
}  // namespace kelvra::app::view_states_test
