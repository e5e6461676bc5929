/*
 * Exercises saving, reading and checking workspace view states against a notebook database. Store
 * tests loop over a table of workspaces and reach each one's save and read through function
 * pointers, so one body covers them with a new notebook per pass. JSON text becomes a save request
 * through read_investigation_view_save, goes to the save, and the outcome is judged by the
 * refusal, a read back or the raw row. Generations must rise from save to save within a test,
 * because a stale payload succeeds silently and would hide the refusal being tested. The patch
 * check tests at the end call the check functions directly and need no notebook.
 */
#include "app/store/view_investigation.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/store/domains/probability.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::view_investigation_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

using testing::expect_refused;
using testing::parsed;

using SaveView = Result<void> (*)(StoreConnection&, std::string_view, const InvestigationViewSave&);
using ReadView = Result<json> (*)(StoreConnection&, std::string_view);

// What differs between workspaces: the table, the two entry points and the exact wording of each
// refusal. Tests compare the wording literally, so a changed message in the store has to be
// changed here too.
struct Workspace {
  const char* name;
  const char* table;
  SaveView save;
  ReadView read;
  const char* family;
  // Expected for a fractional, negative, textual or absent generation, and for a payload that is
  // not an object.
  const char* generation_refused;
  std::size_t review_draft_max;  // 0: no limit of its own
  const char* review_draft_refused;
  // Expected when the notebook has no current document at all, as opposed to a document that lacks
  // the item.
  const char* no_document;
  // Expected both for an item held only by an earlier document version and for an id that was not
  // inserted.
  const char* not_active;
  const char* wrong_family;
  const char* state_refused;
};

// Row order matters: the patch size test picks rows 0 to 2 by index and the Data test picks row 4.
// Add a new workspace at the end, or adjust those indexes with it.
const Workspace kWorkspaces[] = {
    {"probability", "probability_view_state", &store_save_probability_view, &store_read_probability_view,
     "probability-investigation-v1", "Qualify this view update with its generation.", 131072,
     "Keep the review draft within 128 KiB.", "Choose an accepted probability.", "Choose an active probability.",
     "Choose a Probability item.", "The probability view state exceeds 512 KiB."},
    {"integers", "integer_view_state", &store_save_integer_view, &store_read_integer_view, "integer-investigation-v1",
     "Qualify this view update with its generation.", 32768, "Keep the review draft within 32 KiB.",
     "Choose an accepted integer.", "Choose an active integer.", "Choose a Numbers item.",
     "The integer view state exceeds 512 KiB."},
    {"counting", "counting_view_state", &store_save_counting_view, &store_read_counting_view,
     "counting-investigation-v1", "Qualify this view update with its generation.", 32768,
     "Keep the review draft within 32 KiB.", "Choose an accepted counting.", "Choose an active counting.",
     "Choose a Counting item.", "The counting view state exceeds 512 KiB."},
    {"sequences", "sequence_view_state", &store_save_sequence_view, &store_read_sequence_view, "sequence-v1",
     "Qualify this view update with its generation.", 32768, "Keep the review draft within 32 KiB.",
     "Choose an accepted sequence.", "Choose an active sequence.", "Choose a sequence item.",
     "The sequence view state exceeds 512 KiB."},
    {"data", "data_view_state", &store_save_data_view, &store_read_data_view, "data-investigation-v1",
     "Qualify the saved view with a generation.", 0, "", "Open a document.", "Choose an active Data item.",
     "Choose a Data view.", "Data view state exceeds 512 KiB."},
};

// A notebook whose current document holds item "mine" of the workspace's
// family and item "other" of another family; item "old" exists only in an
// earlier document version.
struct WorkspaceNotebook : TestNotebook {
  // Builds the two versions in order: doc-1 holds only "old", then doc-2 takes over as the current
  // document with "mine" and "other". Swapping the two document inserts would make "old" the
  // active item and turn the not-active cases around.
  explicit WorkspaceNotebook(const Workspace& workspace) {
    auto& db = connection();
    const auto mine = testing::insert_test_item(db, notebook_id, "mine", testing::family_meaning(workspace.family));
    const auto other = testing::insert_test_item(db, notebook_id, "other", testing::family_meaning("logic-v1"));
    const auto old = testing::insert_test_item(db, notebook_id, "old", testing::family_meaning(workspace.family));
    testing::insert_current_document(db, testing::test_document(notebook_id, "doc-1", {old}));
    testing::insert_current_document(db, testing::test_document(notebook_id, "doc-2", {mine, other}));
  }
};

// The notebook has no saved view here, so the checked read and the direct read must agree on the
// default state. The refusals then show that the default is given only to a notebook that exists.
TEST(InvestigationViewTest, CheckedProbabilityReadNeedsAnExistingNotebook) {
  TestNotebook fixture;
  auto& db = fixture.connection();
  EXPECT_EQ(ProbabilityStore::read_named_view(db, read_item_version_arguments({{"notebookId", fixture.notebook_id}}))
                .value(),
            store_read_probability_view(db, fixture.notebook_id).value());
  // A notebookId of the wrong type, such as the number 3, is answered like an absent one. A
  // well-formed but unknown id gets a different code, not_found.
  const struct {
    json args;
    std::string_view code;
    std::string_view message;
  } refusals[] = {
      {json::object(), "invalid_request", "Missing notebookId."},
      {{{"notebookId", 3}}, "invalid_request", "Missing notebookId."},
      {{{"notebookId", "nope"}}, "not_found", "This notebook is unavailable."},
  };
  for (const auto& c : refusals) {
    auto read = ProbabilityStore::read_named_view(db, read_item_version_arguments(c.args));
    // Stops the test when a read unexpectedly succeeds, since the next lines use error(), which is
    // only valid on a result without a value.
    ASSERT_FALSE(read.has_value()) << c.args.dump();
    EXPECT_EQ(read.error().code, c.code);
    EXPECT_EQ(read.error().message, c.message);
  }
}

// Walks one notebook through the generation rule: malformed values are refused, while values that
// are merely not newer are accepted and dropped. A caller therefore cannot tell from success alone
// that something was written.
TEST(InvestigationViewTest, GenerationDropsStaleSavesAndMustBeAWholeNumber) {
  for (const auto& workspace : kWorkspaces) {
    SCOPED_TRACE(workspace.name);
    TestNotebook fixture;
    auto& db = fixture.connection();
    EXPECT_EQ(*workspace.read(db, fixture.notebook_id), parsed(R"({"generation":0,"items":{}})"));
    // 2.0 and 1e3 are whole in value but parse as floating-point JSON numbers, so they are refused
    // like -1. The last two payloads cover an object without the member and a payload that is not
    // an object.
    for (const char* payload : {R"({"generation":2.0})", R"({"generation":1e3})", R"({"generation":-1})",
                                R"({"generation":"1"})", R"({})", R"([1])"}) {
      expect_refused(workspace.save(db, fixture.notebook_id, read_investigation_view_save(parsed(payload))),
                     "invalid_request", workspace.generation_refused);
    }
    // A notebook without a row counts as generation 0, so a first save with generation 0 is not
    // newer: it succeeds and leaves no row. The first generation that can be stored is 1.
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id, read_investigation_view_save(parsed(R"({"generation":0})"))));
    EXPECT_FALSE(testing::stored_view_row(db, workspace.table, fixture.notebook_id));
    ASSERT_TRUE(
        workspace.save(db, fixture.notebook_id,
                       read_investigation_view_save(parsed(R"({"generation":7,"reviewDraft":{"b":1,"a":2}})"))));
    // Compares the raw row, not the parsed value, to pin the stored text: compact, members in name
    // order even though the draft arrived as b before a, and an empty items object although the
    // save named no item.
    EXPECT_EQ(testing::stored_view_text(db, workspace.table, fixture.notebook_id),
              R"({"generation":7,"items":{},"reviewDraft":{"a":2,"b":1}})");
    // Equal generation: dropped, even with a patch that would be refused.
    ASSERT_TRUE(workspace.save(
        db, fixture.notebook_id,
        read_investigation_view_save(parsed(R"({"generation":7,"itemId":"none","itemView":{"nonsense":true}})"))));
    EXPECT_EQ((*workspace.read(db, fixture.notebook_id))["generation"], 7);
  }
}

// Places a draft exactly on the limit and then one byte past it. The limit applies to the
// serialized draft, so the two quotation marks of a JSON string count.
TEST(InvestigationViewTest, ReviewDraftLimitCountsItsJsonText) {
  for (const auto& workspace : kWorkspaces) {
    // The Data row has 0 here, meaning no draft limit of its own; subtracting 2 from that unsigned
    // zero would wrap to a huge length.
    if (workspace.review_draft_max == 0) continue;
    SCOPED_TRACE(workspace.name);
    TestNotebook fixture;
    auto& db = fixture.connection();
    // For probability, 131070 letters plus two quotes make 131072 bytes, exactly the limit. The
    // other limited workspaces get 32766 letters for 32768 bytes.
    json payload = json::object({{"generation", 1}, {"reviewDraft", std::string(workspace.review_draft_max - 2, 'x')}});
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id, read_investigation_view_save(payload)));
    // One letter more gives 131073 or 32769 bytes. The generation has to rise to 2, because a
    // repeat of 1 would be dropped as stale before the limit could refuse it.
    payload = json::object({{"generation", 2}, {"reviewDraft", std::string(workspace.review_draft_max - 1, 'x')}});
    expect_refused(workspace.save(db, fixture.notebook_id, read_investigation_view_save(payload)), "invalid_request",
                   workspace.review_draft_refused);
    // The refused save must leave the earlier state in place, including its generation, so the
    // client may try again with generation 2.
    EXPECT_EQ((*workspace.read(db, fixture.notebook_id))["generation"], 1);
  }
}

// Covers the reasons an item can be turned away, then the merge once an item is accepted. The
// refused attempts and the first accepted save share generation 1, which works only because a
// refusal does not use up the generation.
TEST(InvestigationViewTest, ItemViewMustNameAnActiveItemOfTheWorkspace) {
  for (const auto& workspace : kWorkspaces) {
    SCOPED_TRACE(workspace.name);
    {
      // The inner block ends this notebook's life before the full fixture is built. It has no
      // document, so the item id cannot be looked up and the refusal concerns the document
      // instead.
      TestNotebook bare;
      expect_refused(
          workspace.save(bare.connection(), bare.notebook_id,
                         read_investigation_view_save(parsed(R"({"generation":1,"itemId":"mine","itemView":{}})"))),
          "invalid_request", workspace.no_document);
    }
    WorkspaceNotebook fixture(workspace);
    auto& db = fixture.connection();
    // "old" and "ghost" fail the membership test with one message. "other" is in the current
    // document but belongs to logic-v1, so it passes membership and fails on family.
    const struct {
      const char* item_id;
      const char* refusal;
    } cases[] = {
        {"old", workspace.not_active},
        {"ghost", workspace.not_active},
        {"other", workspace.wrong_family},
    };
    for (const auto& c : cases) {
      json payload = json::object({{"generation", 1}, {"itemId", c.item_id}, {"itemView", json::object()}});
      expect_refused(workspace.save(db, fixture.notebook_id, read_investigation_view_save(payload)), "invalid_request",
                     c.refusal);
    }
    // No row may exist after three refusals, which shows they happen before anything is written.
    EXPECT_FALSE(testing::stored_view_row(db, workspace.table, fixture.notebook_id));

    // Merge: members replace wholesale, others stay, null is kept.
    ASSERT_TRUE(workspace.save(
        db, fixture.notebook_id,
        read_investigation_view_save(
            parsed(R"({"generation":1,"itemId":"mine","itemView":{"lens":"working","compare":true}})"))));
    ASSERT_TRUE(workspace.save(
        db, fixture.notebook_id,
        read_investigation_view_save(
            parsed(R"({"generation":2,"itemId":"mine","itemView":{"selection":null,"compare":false}})"))));
    // The second patch does not mention lens, so "working" survives from the first. compare goes
    // from true to false, and the null selection is stored as a value instead of removing the
    // member.
    EXPECT_EQ((*workspace.read(db, fixture.notebook_id))["items"],
              parsed(R"({"mine":{"compare":false,"lens":"working","selection":null}})"));
  }
}

// Checks the bound on the complete state, which a save can exceed even when its own draft is
// small.
TEST(InvestigationViewTest, WholeStateIsHeldTo512KiB) {
  for (const auto& workspace : kWorkspaces) {
    SCOPED_TRACE(workspace.name);
    TestNotebook fixture;
    auto& db = fixture.connection();
    // A stored state just under the limit; a small review draft pushes it over.
    json state = json::object({{"generation", 1}, {"items", json::object()}, {"padding", std::string(524200, 'x')}});
    // Written with plain SQL because a save request has no member that could carry the padding.
    ASSERT_TRUE(store_execute(db, std::string("INSERT INTO ") + workspace.table + " VALUES(?1,?2)",
                              {fixture.notebook_id, core::print_json_value(state)}));
    // The draft "ok" adds 19 bytes with its member name and comma, giving 524259, which still
    // fits. It also shows that the unknown padding member is carried over by a save.
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id,
                               read_investigation_view_save(parsed(R"({"generation":2,"reviewDraft":"ok"})"))));
    // This draft replaces "ok" and adds 117 bytes to the original 524240, giving 524357, which is
    // over the limit. The draft is far below its own limit, so only the whole-state bound can
    // refuse it.
    json payload = json::object({{"generation", 3}, {"reviewDraft", std::string(100, 'y')}});
    expect_refused(workspace.save(db, fixture.notebook_id, read_investigation_view_save(payload)), "invalid_request",
                   workspace.state_refused);
    EXPECT_EQ((*workspace.read(db, fixture.notebook_id))["generation"], 2);
  }
}

// Separates two limits that share the same number: one on the text of a single draft field, one on
// the serialized patch around it. The text alone stays within the first while the patch crosses
// the second.
TEST(InvestigationViewTest, ItemViewPatchSizeLimits) {
  // The sequences and data rows are left out, as they do not use these messages. The reference
  // member is sound because kWorkspaces lives for the whole program.
  const struct {
    const Workspace& workspace;
    std::size_t max;
    const char* refusal;
  } cases[] = {
      {kWorkspaces[0], 131072, "Keep each probability view draft within 128 KiB."},
      {kWorkspaces[1], 32768, "Keep each integer view draft within 32 KiB."},
      {kWorkspaces[2], 32768, "Keep each counting view draft within 32 KiB."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workspace.name);
    WorkspaceNotebook fixture(c.workspace);
    auto& db = fixture.connection();
    // {"valueDraft":{"a":"..."}} is 23 bytes besides the text.
    json patch = json::object({{"valueDraft", json::object({{"a", std::string(c.max - 23, 'x')}})}});
    json payload = json::object({{"generation", 1}, {"itemId", "mine"}, {"itemView", patch}});
    ASSERT_TRUE(c.workspace.save(db, fixture.notebook_id, read_investigation_view_save(payload)));
    // One byte more passes the per-draft text bound but not the patch bound.
    patch["valueDraft"]["a"] = std::string(c.max - 22, 'x');
    // The text is now 22 bytes short of the limit, so the 23 bytes around it make the patch one
    // byte too large. Generation 2 keeps the save from being dropped as stale.
    payload = json::object({{"generation", 2}, {"itemId", "mine"}, {"itemView", patch}});
    expect_refused(c.workspace.save(db, fixture.notebook_id, read_investigation_view_save(payload)), "invalid_request",
                   c.refusal);
  }
}

// An item view without an item id is refused even when the view is empty, so the presence of the
// member decides, not its content.
TEST(InvestigationViewTest, ItemIdIsRequiredBesideAnItemView) {
  for (const auto& workspace : kWorkspaces) {
    // Data treats the same payload differently: it ignores the item view and applies the rest, as
    // the Data test below shows.
    if (std::string_view(workspace.name) == "data") continue;
    SCOPED_TRACE(workspace.name);
    WorkspaceNotebook fixture(workspace);
    expect_refused(workspace.save(fixture.connection(), fixture.notebook_id,
                                  read_investigation_view_save(parsed(R"({"generation":1,"itemView":{}})"))),
                   "invalid_request", "Missing itemId.");
  }
}

// Covers where Data departs from the other workspaces: a missing item id is tolerated, the
// messages differ and large tables are turned away. It runs on one notebook, so the generations in
// its steps depend on each other.
TEST(DataViewTest, MembersAreCheckedWhileMergingAndThePayloadIsBounded) {
  const Workspace& data = kWorkspaces[4];
  WorkspaceNotebook fixture(data);
  auto& db = fixture.connection();
  // No itemId: the patch is ignored, generation and review draft applied.
  ASSERT_TRUE(store_save_data_view(
      db, fixture.notebook_id,
      read_investigation_view_save(parsed(R"({"generation":1,"reviewDraft":1,"itemView":{"x":1}})"))));
  // The item view left no trace in items, yet the generation moved to 1. A later save must
  // therefore use at least 2.
  EXPECT_EQ(*store_read_data_view(db, fixture.notebook_id), parsed(R"({"generation":1,"items":{},"reviewDraft":1})"));

  expect_refused(
      store_save_data_view(db, fixture.notebook_id,
                           read_investigation_view_save(parsed(R"({"generation":2,"itemId":"mine","itemView":[]})"))),
      "invalid_request", "Supply a view patch.");
  // lens comes before window in name order, so the refusal can arrive after a member has already
  // been merged. The check on the stored generation below confirms that such a partial merge is
  // not written.
  expect_refused(store_save_data_view(db, fixture.notebook_id,
                                      read_investigation_view_save(parsed(
                                          R"({"generation":2,"itemId":"mine","itemView":{"lens":"t","window":1}})"))),
                 "invalid_request", "Unknown Data view field.");
  EXPECT_EQ((*store_read_data_view(db, fixture.notebook_id))["generation"], 1);

  json payload = parsed(R"({"generation":2,"itemId":"mine"})");
  // The text alone is 262144 bytes, exactly 256 KiB, so the member name, quotes and braces push
  // the item view over.
  payload["itemView"] = json::object({{"editDraft", std::string(262144, 'x')}});
  expect_refused(store_save_data_view(db, fixture.notebook_id, read_investigation_view_save(payload)),
                 "invalid_request", "Keep view drafts within 256 KiB; use an import for larger tables.");

  ASSERT_TRUE(store_save_data_view(
      db, fixture.notebook_id,
      read_investigation_view_save(
          parsed(R"({"generation":2,"itemId":"mine","itemView":{"sort":[1],"groupColumnId":"c"}})"))));
  // Generation 2 is accepted here although two refused saves and one oversized one used it before,
  // since none of them changed the stored state.
  EXPECT_EQ((*store_read_data_view(db, fixture.notebook_id))["items"]["mine"], parsed(R"({"groupColumnId":"c","sort":[1]})"));
}

// Pruning takes place on a save that names no item, so it does not depend on an item view being
// sent. It also has to come before the size check, or leftovers could block further saves.
TEST(InvestigationViewTest, SavesDropTheViewsOfItemsNoLongerInTheDocument) {
  for (const auto& workspace : kWorkspaces) {
    SCOPED_TRACE(workspace.name);
    WorkspaceNotebook fixture(workspace);
    auto& db = fixture.connection();
    // Views of "old" (an earlier document's item) and "ghost" (never held)
    // are left from before; "other" is in the document under another family.
    json state = parsed(R"({"generation":1,"items":{"ghost":{"lens":"a"},"mine":{"lens":"b"},"old":{},"other":{"x":1}}})");
    // The seeded state comes to 524304 bytes, 16 over the limit of 524288, so it could not have
    // been put there by a save.
    state["items"]["old"]["padding"] = std::string(524200, 'x');
    ASSERT_TRUE(store_execute(db, std::string("INSERT INTO ") + workspace.table + " VALUES(?1,?2)",
                              {fixture.notebook_id, core::print_json_value(state)}));
    // Kept, the padding would put this save over the whole-state bound.
    ASSERT_TRUE(workspace.save(db, fixture.notebook_id,
                               read_investigation_view_save(parsed(R"({"generation":2,"reviewDraft":"ok"})"))));
    // "other" stays although its family does not fit the workspace: pruning asks only whether the
    // current document holds the item, while the family is checked when a view is saved for it.
    EXPECT_EQ(*workspace.read(db, fixture.notebook_id),
              parsed(R"({"generation":2,"items":{"mine":{"lens":"b"},"other":{"x":1}},"reviewDraft":"ok"})"));
  }
  // Without a current document no item's view is kept.
  TestNotebook bare;
  ASSERT_TRUE(store_execute(bare.connection(), "INSERT INTO probability_view_state VALUES(?1,?2)",
                            {bare.notebook_id, R"({"generation":1,"items":{"gone":{}}})"}));
  ASSERT_TRUE(store_save_probability_view(bare.connection(), bare.notebook_id,
                                          read_investigation_view_save(parsed(R"({"generation":2})"))));
  EXPECT_EQ(*store_read_probability_view(bare.connection(), bare.notebook_id), parsed(R"({"generation":2,"items":{}})"));
}

// A damaged row must not lock the student out of the notebook, so both the read and the next save
// treat it as if no row were there.
TEST(InvestigationViewTest, AnUnreadableStoredStateReadsAsTheDefault) {
  for (const auto& workspace : kWorkspaces) {
    SCOPED_TRACE(workspace.name);
    WorkspaceNotebook fixture(workspace);
    auto& db = fixture.connection();
    // The text is not parseable JSON, and the direct insert bypasses the serialization a save
    // would do.
    ASSERT_TRUE(store_execute(db, std::string("INSERT INTO ") + workspace.table + " VALUES(?1,?2)",
                              {fixture.notebook_id, "{not json"}));
    EXPECT_EQ(*workspace.read(db, fixture.notebook_id), parsed(R"({"generation":0,"items":{}})"));
    // The next save replaces the row instead of failing on it.
    ASSERT_TRUE(
        workspace.save(db, fixture.notebook_id,
                       read_investigation_view_save(parsed(R"({"generation":1,"itemId":"mine","itemView":{}})"))));
    // Generation 1 is accepted because the damaged row counts as generation 0. The raw text shows
    // that the row was overwritten and that an empty item view still creates an entry for its
    // item.
    EXPECT_EQ(testing::stored_view_text(db, workspace.table, fixture.notebook_id),
              R"({"generation":1,"items":{"mine":{}}})");
  }
}

// One patch and its expected outcome. With a null code the message is not looked at, so passing
// rows give null for both.
struct PatchCase {
  const char* patch;
  const char* code;  // nullptr: the patch passes
  const char* message;
};

// Runs a check function over patches written as JSON text. The text is also the trace label, so a
// failure names the patch that caused it.
void run_patch_cases(Result<void> (*check)(const json&), std::initializer_list<PatchCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    auto result = check(parsed(c.patch));
    if (!c.code) {
      EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
    } else {
      expect_refused(result, c.code, c.message);
    }
  }
}

constexpr const char* kInvalid = "invalid_request";
// Marks a value whose form cannot be read, such as an unknown selection kind, and comes with one
// general message. kInvalid marks a readable value that breaks a rule and has a message of its
// own.
constexpr const char* kInvalidData = "invalid_data";
constexpr const char* kInvalidDataMessage = "The notebook command or stored record is invalid.";

TEST(InvestigationPatchCheckTest, ProbabilityMembersAndRules) {
  run_patch_cases(
      &store_check_probability_view_patch,
      {
          {R"({})", nullptr, nullptr},
          {R"([])", kInvalid, "Supply a Probability view patch."},
          {R"("lens")", kInvalid, "Supply a Probability view patch."},
          {R"({"outcomeMode":"tree"})", kInvalid, "Unknown Probability view field."},
          {R"({"lens":"distribution","spaceMode":"mass","comparisonView":"reasoning"})", nullptr, nullptr},
          {R"({"lens":"euclid"})", kInvalid, "Choose a Probability view."},
          {R"({"spaceMode":"pie"})", kInvalid, "Choose an outcome view."},
          {R"({"comparisonView":"euclid"})", kInvalid, "Compare with Reasoning or Working."},
          // Members are visited in name order: calculations before lens.
          {R"({"lens":"bad","calculations":[1]})", kInvalid, "Retain at most four calculation requests."},
          {R"({"runId":null})", kInvalid, "Use a bounded selection."},
          {R"({"path":null,"given":"g","trialRecipe":{"a":1}})", nullptr, nullptr},
          {R"({"path":true})", kInvalid, "Supply a typed view selection."},
          {R"({"given":3})", kInvalid, "Supply a typed view selection."},
          {R"({"selection":null})", nullptr, nullptr},
          {R"({"selection":{"kind":"trial","runId":"r"}})", nullptr, nullptr},
          {R"({"selection":{"kind":"mystery"}})", kInvalidData, kInvalidDataMessage},
          {R"({"scrollTop":0,"compare":false})", nullptr, nullptr},
          {R"({"scrollTop":12.5})", nullptr, nullptr},
          {R"({"scrollTop":-0.0})", nullptr, nullptr},
          {R"({"scrollTop":-0.5})", kInvalid, "Choose a valid scroll offset."},
          {R"({"scrollTop":"1"})", kInvalid, "Choose a valid scroll offset."},
          {R"({"compare":1})", kInvalid, "Choose a comparison state."},
          {R"({"calculations":[]})", nullptr, nullptr},
          {R"({"calculations":[{},{},{},{}]})", nullptr, nullptr},
          {R"({"calculations":[{},{},{},{},{}]})", kInvalid, "Retain at most four calculation requests."},
          {R"({"inputs":{"x":"i1"}})", nullptr, nullptr},
          {R"({"inputs":["i1"]})", kInvalid, "Supply selected input IDs."},
          {R"({"inputs":{"x":1}})", kInvalid, "Use bounded input IDs."},
          {R"({"claimDraft":"text"})", kInvalid, "Keep draft fields in an object."},
          {R"({"valueDraft":{"a":1}})", kInvalid, "Keep bounded draft strings."},
      });
}

// Tries each bound at its last allowed size and one past it. The sizes are bytes, not characters,
// which the two-byte letters make visible.
TEST(InvestigationPatchCheckTest, ByteBoundsOfIdentifiersPrefixesAndDrafts) {
  const struct {
    Result<void> (*check)(const json&);
    std::size_t draft_max;
  } workspaces[] = {
      {&store_check_probability_view_patch, 131072},
      {&store_check_integer_view_patch, 32768},
      {&store_check_counting_view_patch, 32768},
  };
  for (const auto& w : workspaces) {
    // A text of the full draft size passes here although the patch around it is then larger than
    // the limit. These functions judge the text only; the patch size is enforced by the save.
    EXPECT_TRUE(w.check(json::object({{"operationDraft", {{"a", std::string(w.draft_max, 'x')}}}})));
    expect_refused(w.check(json::object({{"operationDraft", {{"a", std::string(w.draft_max + 1, 'x')}}}})), kInvalid,
                   "Keep bounded draft strings.");
    // 64 two-byte letters are 128 bytes; one more letter is over.
    std::string id;
    for (int i = 0; i < 64; ++i) id += "\xC3\xA9";
    EXPECT_TRUE(w.check(json::object({{"inputs", {{"x", id}}}})));
    expect_refused(w.check(json::object({{"inputs", {{"x", id + "a"}}}})), kInvalid, "Use bounded input IDs.");
  }
  // The prefix bound counts entries, not bytes: 128 numbers pass and 129 are refused.
  EXPECT_TRUE(store_check_counting_view_patch(json::object({{"prefix", json(std::vector<int>(128, 1))}})));
  expect_refused(store_check_counting_view_patch(json::object({{"prefix", json(std::vector<int>(129, 1))}})), kInvalid,
                 "Choose a bounded prefix.");
  // nodeId follows the same 128-byte bound as the input ids but is refused with the selection
  // message.
  EXPECT_TRUE(store_check_probability_view_patch(json::object({{"nodeId", std::string(128, 'n')}})));
  expect_refused(store_check_probability_view_patch(json::object({{"nodeId", std::string(129, 'n')}})), kInvalid,
                 "Use a bounded selection.");
}

// The workspaces share member names but not their allowed values, so a patch for one can fail in
// another. Numbers has no spaceMode or nodeId and compares with Euclid; Counting has outcomeMode
// in place of spaceMode and compares with Reasoning.
TEST(InvestigationPatchCheckTest, IntegerAndCountingDifferences) {
  run_patch_cases(&store_check_integer_view_patch,
                  {
                      {R"(5)", kInvalid, "Supply a Numbers view patch."},
                      {R"({"spaceMode":"tree"})", kInvalid, "Unknown Numbers view field."},
                      {R"({"nodeId":"n"})", kInvalid, "Unknown Numbers view field."},
                      {R"({"lens":"remainders","comparisonView":"euclid"})", nullptr, nullptr},
                      {R"({"lens":"model"})", kInvalid, "Choose a Numbers view."},
                      {R"({"comparisonView":"reasoning"})", kInvalid, "Compare with Euclid or Working."},
                      {R"({"selection":{"kind":"input","inputId":"i"}})", nullptr, nullptr},
                      {R"({"selection":{"kind":"trial","runId":"r"}})", kInvalidData, kInvalidDataMessage},
                  });
  // outcomeMode accepts "tree" here but not "mass", which Probability accepts for its spaceMode. A
  // JSON null as the whole patch is refused like any other value that is not an object.
  run_patch_cases(&store_check_counting_view_patch,
                  {
                      {R"(null)", kInvalid, "Supply a Counting view patch."},
                      {R"({"spaceMode":"tree"})", kInvalid, "Unknown Counting view field."},
                      {R"({"outcomeMode":"tree","lens":"outcomes","groupRank":"2"})", nullptr, nullptr},
                      {R"({"outcomeMode":"mass"})", kInvalid, "Choose an outcome view."},
                      {R"({"lens":"space"})", kInvalid, "Choose a Counting view."},
                      {R"({"comparisonView":"euclid"})", kInvalid, "Compare with Reasoning or Working."},
                      {R"({"selection":{"kind":"parameter","parameterId":"p"}})", nullptr, nullptr},
                  });
}

// The sequence check works in two stages: the whole patch is read into typed members first, and
// values are compared with their ranges only if that succeeds. Unlike the other checks, member
// order therefore does not decide which refusal is given.
TEST(InvestigationPatchCheckTest, SequencePatchReadsFirstThenChecksRanges) {
  // Range faults share this one message, whichever member caused them.
  constexpr const char* kRange = "Choose a valid sequence view and plot bounds.";
  // Plot bounds come as two pairs, each with its first number below its second: 1,1 is refused as
  // empty and 2,-2 as reversed. Three numbers instead of four is a form fault, not a range fault.
  // A null lens counts as unset, but an unknown member is refused even when it is null.
  run_patch_cases(&store_check_sequence_view_patch,
                  {
                      {R"({})", nullptr, nullptr},
                      {R"({"lens":null})", nullptr, nullptr},
                      {R"({"lens":"Plot"})", kInvalid, kRange},
                      {R"({"lens":3})", kInvalidData, kInvalidDataMessage},
                      {R"({"comparisonView":"sums"})", kInvalid, kRange},
                      {R"({"comparisonView":"plot","lens":"connections"})", nullptr, nullptr},
                      {R"({"bounds":[0,1,0,1]})", nullptr, nullptr},
                      {R"({"bounds":[1,1,0,1]})", kInvalid, kRange},
                      {R"({"bounds":[0,1,2,-2]})", kInvalid, kRange},
                      {R"({"bounds":[0,1,0]})", kInvalidData, kInvalidDataMessage},
                      {R"({"bounds":[0,1,0,"1"]})", kInvalidData, kInvalidDataMessage},
                      {R"({"comparisonItems":["a","b","c"]})", nullptr, nullptr},
                      {R"({"comparisonItems":["a","b","c","d"]})", kInvalid, kRange},
                      {R"({"comparisonItems":[1]})", kInvalidData, kInvalidDataMessage},
                      {R"({"scrollTop":0})", nullptr, nullptr},
                      {R"({"scrollTop":-0.0})", nullptr, nullptr},
                      {R"({"scrollTop":-0.5})", kInvalid, kRange},
                      {R"({"window":{"from":"1"}})", nullptr, nullptr},
                      {R"({"window":{"from":1}})", kInvalidData, kInvalidDataMessage},
                      {R"({"window":{"start":"1"}})", kInvalidData, kInvalidDataMessage},
                      {R"({"formulaDraft":{"claim":"a","candidate":"b","scope":"c","from":"1","count":"2"}})", nullptr,
                       nullptr},
                      {R"({"parameterDraft":{"anything":"x"}})", nullptr, nullptr},
                      {R"({"parameterDraft":{"anything":1}})", kInvalidData, kInvalidDataMessage},
                      {R"({"selection":{"kind":"range","from":1,"count":2}})", nullptr, nullptr},
                      {R"({"selection":{"kind":"sum"}})", kInvalidData, kInvalidDataMessage},
                      {R"({"colour":"red"})", kInvalidData, kInvalidDataMessage},
                      {R"({"colour":null})", kInvalidData, kInvalidDataMessage},
                      // A form fault anywhere wins over a range fault.
                      {R"({"lens":"Plot","stems":"yes"})", kInvalidData, kInvalidDataMessage},
                      {R"([])", kInvalidData, kInvalidDataMessage},
                  });
}

}  // namespace
}  // namespace kelvra::app::view_investigation_test
