/*
 * Exercises saving and reading the math view against a test notebook, then runs the same save
 * through the command layer. The save tests compare stored rows after each patch, including the
 * rows of the other views that a selection resets. The read tests insert documents, steps, runs
 * and view rows directly and check the assembled answer. The last test covers what the direct
 * calls do not: the answer a command returns, and the rollback after a refusal.
 */
#include "app/store/view_math.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app/store/command_applier.h"
#include "app/store/view_investigation.h"
#include "app/store/view_states.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/json/codec_value.h"

namespace kelvra::app::view_math_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

using testing::expect_refused;
using testing::parsed;

// A notebook without a row gives JSON null here, which differs from a stored empty object.
json stored_math_view(StoreConnection& db, std::string_view notebook_id) {
  return testing::stored_view_row(db, "math_view_state", notebook_id).value_or(json());
}

// Items a and b are in the current document; item old only in an earlier one.
struct MathNotebook : TestNotebook {
  MathNotebook() {
    auto& db = connection();
    const auto a = testing::insert_test_item(db, notebook_id, "a");
    const auto b = testing::insert_test_item(db, notebook_id, "b");
    const auto old = testing::insert_test_item(db, notebook_id, "old");
    // The order of these two inserts matters: the later one becomes the current document, which
    // leaves old stored but no longer active.
    testing::insert_current_document(db, testing::test_document(notebook_id, "doc-1", {old}));
    testing::insert_current_document(db, testing::test_document(notebook_id, "doc-2", {a, b}));
  }
};

TEST(MathViewSaveTest, AnItemPatchLeavesTheSelectionAndTheOtherViews) {
  MathNotebook fixture;
  auto& db = fixture.connection();
  // The member other is not among the accepted keys. The comparison below covers the whole row, so
  // it also shows that no selectedItemId was written.
  ASSERT_TRUE(store_save_math_view(db, fixture.notebook_id, parsed(R"({"itemId":"b","lens":"graph","other":1})")));
  EXPECT_EQ(stored_math_view(db, fixture.notebook_id), parsed(R"({"items":{"b":{"lens":"graph"}}})"));
  // These rows are expected to be absent, not merely empty: a patch without selectedItemId must
  // not touch the other views at all.
  EXPECT_FALSE(testing::stored_view_row(db, "logic_view_state", fixture.notebook_id));
  EXPECT_FALSE(testing::stored_view_row(db, "algebra_view_state", fixture.notebook_id));
}

TEST(MathViewSaveTest, SelectingAnItemResetsTheOtherViews) {
  MathNotebook fixture;
  auto& db = fixture.connection();
  // Both rows start with a generation and a selection, so the check after the save can tell
  // clearing the selection from overwriting the whole row.
  for (const char* table : {"algebra_view_state", "geometry_view_state"}) {
    ASSERT_TRUE(store_execute(db, std::string("INSERT INTO ") + table + " VALUES(?1,?2)",
                              {fixture.notebook_id, R"({"generation":4,"selection":{"scopeId":"g"}})"}));
  }
  ASSERT_TRUE(store_save_math_view(db, fixture.notebook_id, parsed(R"({"selectedItemId":"a"})")));
  // The entry for a is empty but present, because addressing an item creates its entry even when
  // no view value is sent.
  EXPECT_EQ(stored_math_view(db, fixture.notebook_id), parsed(R"({"items":{"a":{}},"selectedItemId":"a"})"));
  for (const char* table : {"algebra_view_state", "geometry_view_state"}) {
    EXPECT_EQ(*testing::stored_view_row(db, table, fixture.notebook_id),
              parsed(R"({"generation":4,"selection":null})"));
  }
  // Unlike the other two, the logic selection is not cleared but pointed at the selected item.
  EXPECT_EQ((*testing::stored_view_row(db, "logic_view_state", fixture.notebook_id))["selection"],
            parsed(R"({"kind":"item","itemId":"a"})"));

  // A null selection falls back to the stored one for the check and stores null.
  ASSERT_TRUE(store_save_math_view(db, fixture.notebook_id, parsed(R"({"selectedItemId":null})")));
  EXPECT_TRUE(stored_math_view(db, fixture.notebook_id)["selectedItemId"].is_null());
  // The item stays a because the patch's null is passed over and the id comes from the row the
  // first save wrote. This step therefore depends on the earlier one.
  EXPECT_EQ((*testing::stored_view_row(db, "logic_view_state", fixture.notebook_id))["selection"]["itemId"], "a");
}

TEST(MathViewSaveTest, NothingAddressedWritesTheStateBackUnchanged) {
  TestNotebook fixture;  // not even a document
  auto& db = fixture.connection();
  // There is no item to hold the lens, so it is dropped, yet the save succeeds and creates a row.
  ASSERT_TRUE(store_save_math_view(db, fixture.notebook_id, parsed(R"({"lens":"graph"})")));
  EXPECT_EQ(testing::stored_view_text(db, "math_view_state", fixture.notebook_id), "{}");
  // With no earlier selection to fall back on, nothing is addressed. The null is not written to
  // the state, but the logic view is still reset, with a null item id.
  ASSERT_TRUE(store_save_math_view(db, fixture.notebook_id, parsed(R"({"selectedItemId":null})")));
  EXPECT_EQ(testing::stored_view_text(db, "math_view_state", fixture.notebook_id), "{}");
  EXPECT_EQ((*testing::stored_view_row(db, "logic_view_state", fixture.notebook_id))["selection"],
            parsed(R"({"kind":"item","itemId":null})"));
  // The same notebook refuses once a patch names an item, since only an addressed item needs a
  // document to be checked against.
  expect_refused(store_save_math_view(db, fixture.notebook_id, parsed(R"({"itemId":"a"})")), "invalid_request",
                 "Open a mathematical document first.");
}

TEST(MathViewSaveTest, ItemViewValuesAreChecked) {
  MathNotebook fixture;
  auto& db = fixture.connection();
  std::string two_byte_1024;
  // This makes 1024 characters in 2048 bytes, so the case that uses it fails if the limit is ever
  // counted in bytes.
  for (int i = 0; i < 1024; ++i) two_byte_1024 += "\xC3\xA9";
  // Cases sit on both sides of a limit where there is one: scroll position 10000000 is stored and
  // 10000000.5 refused, 1024 characters are stored and 1025 refused.
  const struct {
    json value;
    const char* key;
    const char* refusal;  // nullptr: stored
  } cases[] = {
      {json("difference"), "lens", nullptr},
      {json("Graph"), "lens", "Choose an item view."},
      {json(10000000), "scrollTop", nullptr},
      {json(-0.0), "scrollTop", nullptr},
      {json(10000000.5), "scrollTop", "Invalid scroll position."},
      {json(-1), "scrollTop", "Invalid scroll position."},
      {json("10"), "scrollTop", "Invalid scroll position."},
      {json(two_byte_1024), "workingDraft", nullptr},
      {json(std::string(1025, 'x')), "workingDraft", "A working draft holds at most 1024 characters."},
      {json("equivalent"), "workingRelation", nullptr},
      {json("equals"), "workingRelation", "Choose a working relationship."},
      {json(""), "workingRule", nullptr},
      {json(nullptr), "workingRule", "Choose a working rule."},
      {json(std::string(1024, 'x')), "workingTerm", nullptr},
      {json(7), "workingTerm", "A rule argument holds at most 1024 characters."},
  };
  // The cases share one notebook, so accepted values pile up in the entry of item a. Each check
  // therefore looks at its own key and not the whole entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    json patch = json::object({{"itemId", "a"}, {c.key, c.value}});
    auto saved = store_save_math_view(db, fixture.notebook_id, patch);
    if (c.refusal) {
      expect_refused(saved, "invalid_request", c.refusal);
    } else {
      ASSERT_TRUE(saved);
      EXPECT_EQ(stored_math_view(db, fixture.notebook_id)["items"]["a"][c.key], c.value);
    }
  }
  // The version of old is stored, but membership in the current document is what decides.
  expect_refused(store_save_math_view(db, fixture.notebook_id, parsed(R"({"itemId":"old","lens":"graph"})")),
                 "invalid_request", "Select an active mathematical item.");
}

TEST(MathViewSaveTest, WorkingPremiseMustNameAVersionOfItsItem) {
  MathNotebook fixture;
  auto& db = fixture.connection();
  // The premise names old, which is outside the current document. It is accepted because only the
  // version and its item are checked, not whether that item is active.
  ASSERT_TRUE(store_save_math_view(db, fixture.notebook_id,
                                   parsed(R"({"itemId":"a","workingPremise":{"itemId":"old","versionId":"old-v"}})")));
  EXPECT_EQ(stored_math_view(db, fixture.notebook_id)["items"]["a"]["workingPremise"],
            parsed(R"({"itemId":"old","versionId":"old-v"})"));
  // The version exists but was stored under old, so the claim that it belongs to b is refused.
  expect_refused(store_save_math_view(db, fixture.notebook_id,
                                      parsed(R"({"itemId":"a","workingPremise":{"itemId":"b","versionId":"old-v"}})")),
                 "invalid_request", "This premise belongs to another item.");
  // Here no such version is stored, so the refusal comes from the item lookup and is passed on
  // unchanged.
  expect_refused(store_save_math_view(db, fixture.notebook_id,
                                      parsed(R"({"itemId":"a","workingPremise":{"itemId":"b","versionId":"none"}})")),
                 "not_found", "This record does not belong to the notebook.");
  // A bare string does not read as an item reference, which is reported as invalid data before any
  // lookup.
  expect_refused(store_save_math_view(db, fixture.notebook_id, parsed(R"({"itemId":"a","workingPremise":"b"})")),
                 "invalid_data", "The notebook command or stored record is invalid.");
}

TEST(MathViewReadTest, NoDocumentAnswersNone) {
  TestNotebook fixture;
  // The two assertions separate the layers of the result: the call succeeds, and the optional
  // inside it is empty.
  auto view = store_read_math_view(fixture.connection(), fixture.notebook_id);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->has_value());
}

TEST(MathViewReadTest, FirstPageLeavesOutTheConclusionsOfProofLines) {
  // The counts lie on either side of the page size of 50, where the cursor changes from null to a
  // value.
  for (const std::size_t count : {50U, 51U}) {
    SCOPED_TRACE(count);
    TestNotebook fixture;
    auto& db = fixture.connection();
    std::vector<ItemRef> items;
    for (std::size_t i = 0; i < count; ++i) {
      items.push_back(testing::insert_test_item(db, fixture.notebook_id, "i" + std::to_string(i)));
    }
    // A proof line's conclusion is shown by its proof; a scalar working
    // step's conclusion stays in the list.
    const auto insert_step = [&](const std::string& id, const ItemRef& concluded, std::optional<json> logic) {
      Step step;
      step.id = id;
      step.notebook_id = fixture.notebook_id;
      // The conclusion has the ref shape in which the view looks for the item id to leave out.
      step.conclusion = json::object({{"ref", core::write_json_value(concluded)}});
      step.context_version_id = "context";
      step.relation = "implies";
      step.logic = std::move(logic);
      testing::insert_test_row(db, "math_steps", id, fixture.notebook_id,
                               testing::written_or_abort(wire_write_step_json(step)));
    };
    // Having logic evidence is enough, even with empty lists inside it: i0 must leave the
    // summaries, while i1 from the step below stays.
    insert_step("proof-line", items[0], json{{"citations", json::array()}, {"subproofs", json::array()}});
    insert_step("scalar-step", items[1], std::nullopt);
    auto document = testing::test_document(fixture.notebook_id, "doc", items);
    // No step is inserted under the id unreadable, so its read fails. It comes first to show that
    // the steps after it are still taken into account.
    document.working_step_ids = {"unreadable", "proof-line", "scalar-step"};
    testing::insert_current_document(db, document);

    auto view = store_read_math_view(db, fixture.notebook_id);
    ASSERT_TRUE(view && view->has_value()) << (view ? "" : view.error().message);
    const auto& v = **view;
    // The total still includes i0, although it has no summary.
    EXPECT_EQ(v["itemCount"], count);
    EXPECT_EQ(v["nextItemCursor"], count == 51 ? json(50) : json());
    // One item is hidden in both runs: 50 - 1 gives 49, and 51 - 1 gives 50, which just fills the
    // page.
    EXPECT_EQ(v["items"].size(), count == 51 ? 50U : 49U);
    EXPECT_EQ(v["items"][0]["itemId"], "i1");
    // With nothing stored, the selection falls to the document's first item, even though the proof
    // shows that one and the list starts at i1.
    EXPECT_EQ(v["selectedItemId"], "i0");
    EXPECT_EQ(v["viewState"], json::object());
    EXPECT_TRUE(v["itemView"].is_null());
    EXPECT_EQ(v["document"]["id"], "doc");
  }
}

TEST(MathViewReadTest, SelectionDomainViewsAndRunTargets) {
  MathNotebook fixture;
  auto& db = fixture.connection();
  // The stored selection names old, which the current document lacks, while the only stored entry
  // belongs to a. That makes the fallback visible in both selectedItemId and itemView.
  ASSERT_TRUE(store_execute(db, "INSERT INTO math_view_state VALUES(?1,?2)",
                            {fixture.notebook_id, R"({"selectedItemId":"old","items":{"a":{"lens":"forms"}}})"}));
  // Three selections cover the ways through the run lookup: a trial whose run is stored, a trial
  // whose run is not, and a selection that is not a trial.
  ASSERT_TRUE(store_execute(
      db, "INSERT INTO probability_view_state VALUES(?1,?2)",
      {fixture.notebook_id,
       R"({"generation":1,"items":{"a":{"selection":{"kind":"trial","runId":"r1"}},)"
       R"("b":{"selection":{"kind":"trial","runId":"never"}},"c":{"selection":{"kind":"input","inputId":"x"}}}})"}));
  // The run has no contextId, so the expected target below carries it as null.
  ASSERT_TRUE(store_execute(db, "INSERT INTO probability_runs VALUES('r1',?1,'r1',?2)",
                            {fixture.notebook_id, R"({"itemRef":{"itemId":"a","versionId":"a-v"},"status":"done"})"}));

  auto view = store_read_math_view(db, fixture.notebook_id);
  ASSERT_TRUE(view && view->has_value()) << (view ? "" : view.error().message);
  const auto& v = **view;
  // The stale stored selection shows as the first item; the row is unchanged.
  EXPECT_EQ(v["selectedItemId"], "a");
  // The entry follows the item shown as selected, not the stale id in the row.
  EXPECT_EQ(v["itemView"], parsed(R"({"lens":"forms"})"));
  EXPECT_EQ(stored_math_view(db, fixture.notebook_id)["selectedItemId"], "old");
  // The run never and the input selection are absent, and neither makes the read fail.
  EXPECT_EQ(v["probability"]["runTargets"],
            parsed(R"({"r1":{"contextId":null,"itemRef":{"itemId":"a","versionId":"a-v"}}})"));
  // No rows were inserted for these views, so the values from here on are the defaults a notebook
  // starts with.
  EXPECT_EQ(v["data"], parsed(R"({"generation":0,"items":{}})"));
  EXPECT_EQ(v["geometry"], parsed(R"({"constructions":[],"viewState":{"generation":0,"selection":null}})"));
  EXPECT_EQ(v["connected"], parsed(R"({"groups":[],"systems":[],"viewState":{"generation":0,"selection":null}})"));
  EXPECT_EQ(v["logic"], parsed(R"({"proofs":[],"viewState":{"generation":0}})"));
  for (const char* key : {"counting", "integers", "sequences"}) EXPECT_EQ(v[key]["generation"], 0) << key;
}

TEST(MathViewReadTest, ItemSummaryFields) {
  Item item;
  item.id = "v";
  item.item_id = "i";
  item.scope_id = "s";
  // The text is 170 two-byte characters, 340 bytes in all. The summary keeps 160 characters, which
  // is why 320 bytes are expected.
  for (int i = 0; i < 170; ++i) item.authored_text += "\xC3\xA9";
  EXPECT_EQ(math_item_summary(item),
            json::object({{"itemId", "i"},
                          {"versionId", "v"},
                          {"authoredText", item.authored_text.substr(0, 320)},
                          {"kind", "text"},
                          {"functionDomain", nullptr},
                          {"contextVersionId", nullptr},
                          {"scopeId", "s"},
                          {"family", nullptr}}));
  // The first two cases carry the same domain and differ in kind, which shows that the kind
  // decides whether it is reported. The last has a numeric kind and falls back to "text".
  const struct {
    const char* meaning;
    json kind;
    json domain;
    json family;
  } cases[] = {
      {R"({"family":{"id":"scalar-v1","version":3},"payload":{"kind":"functionSpec","domain":[0,1]}})",
       "functionSpec", parsed("[0,1]"), parsed(R"({"id":"scalar-v1","version":3})")},
      {R"({"payload":{"kind":"relation","domain":[0,1]}})", "relation", json(), json()},
      {R"({"payload":{"kind":""}})", "", json(), json()},
      {R"({"payload":{"kind":4}})", "text", json(), json()},
  };
  // One item is reused and its meaning replaced each time, so no case inherits a payload or family
  // from the one before.
  for (const auto& c : cases) {
    item.meaning = parsed(c.meaning);
    const auto summary = math_item_summary(item);
    EXPECT_EQ(summary["kind"], c.kind) << c.meaning;
    EXPECT_EQ(summary["functionDomain"], c.domain) << c.meaning;
    EXPECT_EQ(summary["family"], c.family) << c.meaning;
  }
}

TEST(MathViewCommandTest, ViewCommandsAnswerTheMathViewAndRollBackARefusal) {
  MathNotebook fixture;
  // The expected revision is 1 unless given. The second command passes 2, because the first has
  // been applied by then.
  auto envelope = [&](const char* command_id, json payload, int revision = 1) {
    return json::object({{"commandId", command_id},
                         {"notebookId", fixture.notebook_id},
                         {"expectedRevision", revision},
                         {"payload", std::move(payload)}});
  };
  auto selected = apply_notebook_command(
      fixture.store, "set_math_view", read_received_mutation(envelope("view-1", parsed(R"({"selectedItemId":"b"})"))));
  ASSERT_TRUE(selected) << selected.error().message;
  // The command's answer carries the assembled view, so the new selection can be read from it
  // without a second read.
  EXPECT_EQ((*selected)["changes"]["mathDocument"]["selectedItemId"], "b");
  EXPECT_EQ((*selected)["changes"]["mathDocument"]["logic"]["viewState"]["selection"]["itemId"], "b");

  // A refusal after the other views were reset leaves nothing behind.
  auto refused = apply_notebook_command(
      fixture.store, "set_math_view",
      read_received_mutation(envelope("view-2", parsed(R"({"selectedItemId":"a","lens":"pie"})"), 2)));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Choose an item view.");
  // Finding b here shows that the logic row written during the refused command was undone as well.
  EXPECT_EQ((*testing::stored_view_row(fixture.connection(), "logic_view_state", fixture.notebook_id))["selection"]["itemId"],
            "b");
}

}  // namespace
}  // namespace kelvra::app::view_math_test
