/*
 * Runs notebook commands against a fresh fixture notebook and checks the traces they leave: the
 * stored revision, the rows of notebook_actions and the receipts in commands. Small builders make
 * the request envelope and the prepared change; apply_notebook_command or store_apply_command
 * takes both, and the results are read back through SQL or the record readers. The notebook starts
 * at revision 1, so an envelope's expected revision has to follow the commands that succeeded
 * before it. A command id with a receipt replays its answer, while a refused id can be used again.
 */
#include "app/store/domain_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/command_applier.h"
#include "app/store/document_change.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::domain_commands_test {
namespace {

using testing::TestNotebook;

// Commands with a prepared change keep the empty object as payload, since what they commit travels
// beside the envelope; the upload commands pass real fields.
nlohmann::json envelope(const std::string& command_id, const std::string& notebook_id, std::uint64_t revision,
                        nlohmann::json payload = nlohmann::json::object()) {
  // Each inner pair begins with a string, so the JSON library builds an object here, not an array
  // of arrays.
  return {{"commandId", command_id},
          {"notebookId", notebook_id},
          {"expectedRevision", revision},
          {"payload", std::move(payload)}};
}

std::int64_t revision(TestNotebook& fixture) {
  return store_query_value<std::int64_t>(fixture.connection(), "SELECT revision FROM notebooks WHERE id=?1",
                                         {fixture.notebook_id})
      .value();
}

// Rowid order is insertion order, so an expected vector lists the commands as they were committed;
// an empty one means nothing undoable was recorded.
std::vector<std::string> action_kinds(TestNotebook& fixture) {
  auto query = store_prepare(fixture.connection(),
                             "SELECT json_extract(data,'$.kind') FROM notebook_actions WHERE notebook_id=?1 "
                             "ORDER BY rowid");
  return store_query_column<std::string>(query.value(), {fixture.notebook_id}).value();
}

// Counts the whole table without a notebook filter, which works because each test builds its own
// fixture.
std::int64_t receipts(TestNotebook& fixture) {
  return store_query_value<std::int64_t>(fixture.connection(), "SELECT count(*) FROM commands").value();
}

// The version goes into id and the lasting name into item_id, so item "a" at "a-v1" is what
// ItemRef{"a", "a-v1"} points to.
Item item(const std::string& notebook_id, const std::string& item_id, const std::string& version_id) {
  Item item;
  item.id = version_id;
  item.notebook_id = notebook_id;
  item.item_id = item_id;
  item.authored_text = "x";
  item.scope_id = "scope";
  return item;
}

Document document(const std::string& notebook_id, const std::string& id, std::optional<std::string> parent,
                  std::vector<ItemRef> items) {
  Document document;
  document.id = id;
  document.notebook_id = notebook_id;
  document.parent_id = std::move(parent);
  document.items = std::move(items);
  return document;
}

// Takes the change by value, so a test can pass a copy, alter its own change and prepare it again
// without touching the inputs already sent.
PreparedInputs prepared(PreparedDocumentChange change) {
  PreparedInputs inputs;
  inputs.document_change = std::make_shared<const PreparedDocumentChange>(std::move(change));
  return inputs;
}

// Every pass reuses id c1 and revision 1. That works only while a refusal leaves neither a receipt
// nor a raised revision behind.
TEST(MathItemCommands, RefuseEveryKindWithoutAPreparedChange) {
  TestNotebook fixture;
  for (const char* kind : {"prepare_math_items", "accept_math_items", "set_math_context", "remove_math_item",
                           "reorder_math_items", "append_working_step", "remove_working_step",
                           "accept_algebra_scope", "branch_algebra_scope", "set_algebra_context",
                           "accept_algebra_system", "remove_algebra_system", "accept_function_specification",
                           "accept_geometry_construction", "remove_geometry_object", "set_geometry_inputs"}) {
    auto refused =
        apply_notebook_command(fixture.store, kind, read_received_mutation(envelope("c1", fixture.notebook_id, 1)));
    // Stops before error() is read, which is valid only on a failed result.
    ASSERT_FALSE(refused) << kind;
    EXPECT_EQ(refused.error().code, "invalid_request") << kind;
    EXPECT_EQ(refused.error().message, "Prepare the mathematical change first.") << kind;
  }
  EXPECT_EQ(revision(fixture), 1);
  EXPECT_EQ(receipts(fixture), 0);
}

// The change holds a review batch and no document. The commit still counts as a change, taking the
// revision from 1 to 2, but a kind that opens a review batch gets no action kind.
TEST(MathItemCommands, PreparingRaisesTheRevisionWithoutUndoAndNamesTheBatch) {
  TestNotebook fixture;
  PreparedDocumentChange change;
  change.review_batch.emplace();
  change.review_batch->id = "batch-1";
  change.review_batch->notebook_id = fixture.notebook_id;
  auto answer = apply_notebook_command(fixture.store, "prepare_math_items",
                                       read_received_mutation(envelope("c1", fixture.notebook_id, 1)),
                                       prepared(std::move(change)));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["changes"]["mathReviewBatchId"], "batch-1");
  EXPECT_FALSE((*answer)["changes"].contains("mathDocument"));
  EXPECT_EQ(revision(fixture), 2);
  EXPECT_TRUE(action_kinds(fixture).empty());
}

// Follows one notebook through revisions 1, 2 and 3, a refusal that stays at 3, and a retry that
// reaches 4.
TEST(MathItemCommands, CommittedChangesAreUndoableUnderTheirOwnNameAndStaleOnesLeaveNoTrace) {
  TestNotebook fixture;
  const std::string& id = fixture.notebook_id;

  PreparedDocumentChange accept;
  accept.items = {item(id, "a", "a-v1"), item(id, "b", "b-v1")};
  accept.document = document(id, "doc-1", std::nullopt, {ItemRef{"a", "a-v1"}, ItemRef{"b", "b-v1"}});
  auto accepted = apply_notebook_command(fixture.store, "accept_math_items",
                                         read_received_mutation(envelope("c1", id, 1)), prepared(accept));
  ASSERT_TRUE(accepted) << accepted.error().message;
  EXPECT_TRUE((*accepted)["changes"].contains("mathDocument"));

  // Reordering adds no item versions: doc-2 lists the same two references swapped and names doc-1
  // as both its base and its parent.
  PreparedDocumentChange reorder;
  reorder.base_document_id = "doc-1";
  reorder.document = document(id, "doc-2", "doc-1", {ItemRef{"b", "b-v1"}, ItemRef{"a", "a-v1"}});
  auto reordered = apply_notebook_command(fixture.store, "reorder_math_items",
                                          read_received_mutation(envelope("c2", id, 2)), prepared(reorder));
  ASSERT_TRUE(reordered) << reordered.error().message;
  EXPECT_EQ(action_kinds(fixture), (std::vector<std::string>{"accept_math_items", "reorder_math_items"}));
  EXPECT_EQ(revision(fixture), 3);

  // Prepared against doc-1, which is no longer current.
  PreparedDocumentChange late;
  // The envelope below expects revision 3, which is current, so the refusal can only come from the
  // outdated base document.
  late.base_document_id = "doc-1";
  late.items = {item(id, "c", "c-v1")};
  auto stale = apply_notebook_command(fixture.store, "set_math_context", read_received_mutation(envelope("c3", id, 3)),
                                      prepared(late));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().code, "stale_document");
  EXPECT_EQ(revision(fixture), 3);
  // The two receipts belong to c1 and c2; c3 left none, which is what lets the retry below reuse
  // it.
  EXPECT_EQ(receipts(fixture), 2);

  // The refused command id stays free for the change prepared afresh.
  late.base_document_id = "doc-2";
  auto retried = apply_notebook_command(fixture.store, "set_math_context", read_received_mutation(envelope("c3", id, 3)),
                                        prepared(late));
  ASSERT_TRUE(retried) << retried.error().message;
  EXPECT_EQ(revision(fixture), 4);
}

TEST(MathItemCommands, AStoreApplyCommandSavesTheAcceptedChangeWhole) {
  TestNotebook fixture;
  auto& db = fixture.connection();
  const std::string& id = fixture.notebook_id;
  const DraftVersion draft = store_read_current_draft(db, id).value();
  const nlohmann::json typed = {{"kind", "typed"}, {"draftVersionId", draft.id}};

  auto accept = std::make_shared<PreparedDocumentChange>();
  // The same typed source appears here and in the item's own sources, built from one value so the
  // two cannot differ.
  accept->accepted_source_lists = {{typed}};
  Context context;
  context.id = "ctx-1";
  context.notebook_id = id;
  context.scope_id = "scope";
  accept->contexts = {context};
  accept->items = {item(id, "a", "a-v1")};
  accept->items[0].sources = {typed};
  // Names the context saved by this same change; the reads below check both ends of that link.
  accept->items[0].context_version_id = "ctx-1";
  accept->document = document(id, "doc-1", std::nullopt, {ItemRef{"a", "a-v1"}});
  accept->selected_item_id = "a";
  auto answer =
      store_apply_command(fixture.store, "accept_math_items", read_received_mutation(envelope("c1", id, 1)), accept);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["kind"], "notebookMutation");
  EXPECT_FALSE((*answer)["changes"]["mathDocument"].is_null());

  EXPECT_EQ(store_read_current_document(db, id).value(), accept->document);
  EXPECT_EQ(store_read_math_item(db, "math_items", id, "a-v1").value().context_version_id, "ctx-1");
  EXPECT_EQ(store_read_math_context(db, "math_contexts", id, "ctx-1").value().scope_id, "scope");
  EXPECT_EQ(action_kinds(fixture), std::vector<std::string>{"accept_math_items"});
  EXPECT_EQ(revision(fixture), 2);
  // The receipt answers a repeat without saving again.
  auto repeated =
      store_apply_command(fixture.store, "accept_math_items", read_received_mutation(envelope("c1", id, 1)), accept);
  // The repeat still expects revision 1 although the notebook is at 2, so its success rests on the
  // receipt of c1, not on a matching revision.
  ASSERT_TRUE(repeated) << repeated.error().message;
  EXPECT_EQ(revision(fixture), 2);
}

// Staging returns an outcome with nothing marked as changed, so all the envelopes here can expect
// revision 1.
TEST(DataUploadCommands, StageWithoutRaisingTheRevisionAndReplayTheirReceipt) {
  TestNotebook fixture;
  const std::string& id = fixture.notebook_id;
  auto begun =
      apply_notebook_command(fixture.store, "begin_data_import",
                             read_received_mutation(envelope("c1", id, 1, {{"importId", "imp"}, {"byteLength", 2}})));
  ASSERT_TRUE(begun) << begun.error().message;
  // Two bytes at offset 0 fill the declared byteLength of 2, leaving the hash as the reason for
  // finish to refuse. The envelope is kept so the replay sends exactly the same request.
  const auto chunk_args = envelope("c2", id, 1, {{"importId", "imp"}, {"offset", 0}, {"bytes", {1, 2}}});
  auto written = apply_notebook_command(fixture.store, "write_data_import_chunk", read_received_mutation(chunk_args));
  ASSERT_TRUE(written) << written.error().message;
  // Present although no document changed, because the upload kinds carry the reports_math_view
  // trait.
  EXPECT_TRUE((*written)["changes"].contains("mathDocument"));
  EXPECT_EQ(revision(fixture), 1);
  EXPECT_TRUE(action_kinds(fixture).empty());

  auto replayed = apply_notebook_command(fixture.store, "write_data_import_chunk", read_received_mutation(chunk_args));
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *written);

  // A SHA-256 digest takes 64 hexadecimal digits, so "0" can never match.
  auto refused =
      apply_notebook_command(fixture.store, "finish_data_import",
                             read_received_mutation(envelope("c3", id, 1, {{"importId", "imp"}, {"sha256", "0"}})));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The uploaded original hash differs.");
  EXPECT_EQ(receipts(fixture), 2);
}

}  // namespace
}  // namespace kelvra::app::domain_commands_test
