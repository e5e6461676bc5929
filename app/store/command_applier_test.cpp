/*
 * Drives the notebook command applier against a real test store and checks both the answer it
 * gives and what it leaves in the tables. Each test builds its own fixture with one notebook at
 * revision 1, sends argument objects through the same reader the applier's callers use, and then
 * queries the database directly. Commands within a test share that store, so a later expectation
 * relies on the revision and receipts the earlier commands left. Together the tests pin the order
 * of checks: envelope, receipt, revision, then the command's branch.
 */
#include "app/store/command_applier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "app/store/notebook_state.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::command_applier_test {
namespace {

using testing::TestNotebook;

// Builds the arguments of a command on an existing notebook; create_notebook takes flat arguments
// instead. The revision is unsigned so a test can also send a value no signed column can hold. A
// payload given as {} or nullptr arrives as JSON null, not as an empty object.
nlohmann::json envelope(const std::string& command_id, const std::string& notebook_id, std::uint64_t revision,
                        nlohmann::json payload) {
  return {{"commandId", command_id},
          {"notebookId", notebook_id},
          {"expectedRevision", revision},
          {"payload", std::move(payload)}};
}

// Reads the column itself rather than an answer's revision, so a refused or replayed command can
// be shown to have left the row alone. The result is dereferenced unchecked, so the fixture's
// notebook must exist.
std::int64_t stored_revision(TestNotebook& fixture) {
  return *store_query_value<std::int64_t>(fixture.connection(), "SELECT revision FROM notebooks WHERE id=?1",
                                          {fixture.notebook_id});
}

// The statement takes no bound values and must yield a single integer.
std::int64_t count_rows(TestNotebook& fixture, std::string_view sql) {
  return *store_query_value<std::int64_t>(fixture.connection(), sql);
}

TEST(NotebookCommandApplier, CreateAnswersTheOpenedNotebookAndReplaysIt) {
  TestNotebook fixture;
  nlohmann::json args = {{"commandId", "create-1"}, {"title", "  Quadratics \t"}, {"notation", "en-GB"}};
  auto created = apply_notebook_command(fixture.store, "create_notebook", read_received_mutation(args));
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ((*created)["notebook"]["title"], "Quadratics");
  EXPECT_EQ((*created)["notebook"]["revision"], 1);
  EXPECT_EQ((*created)["notebook"]["notation"], "en-GB");
  EXPECT_EQ((*created)["strokes"], nlohmann::json::array());
  EXPECT_EQ((*created)["mathRevision"], nullptr);
  EXPECT_EQ((*created)["draftExpression"], "");
  EXPECT_FALSE(store_in_transaction(fixture.connection()));

  // The receipt answers the second call, so the count stays at two: the fixture's notebook and the
  // one created above.
  auto again = apply_notebook_command(fixture.store, "create_notebook", read_received_mutation(args));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *created);
  EXPECT_EQ(count_rows(fixture, "SELECT COUNT(*) FROM notebooks"), 2);

  // Needs a new command id, because create-1 already has a receipt. An unrecognised notation is
  // not refused but falls back to "pt", and the match is case-sensitive: "EN" does not count as a
  // known value.
  auto unknown_notation =
      apply_notebook_command(fixture.store, "create_notebook",
                             read_received_mutation({{"commandId", "create-2"}, {"title", "B"}, {"notation", "EN"}}));
  ASSERT_TRUE(unknown_notation);
  EXPECT_EQ((*unknown_notation)["notebook"]["notation"], "pt");
}

TEST(NotebookCommandApplier, CreateRefusesBadTitlesAndLeavesNothing) {
  TestNotebook fixture;
  // Titles are trimmed before they are measured, and U+3000, the ideographic space, is trimmed
  // too, so the first three all end up empty. The last is one character over the limit.
  for (const std::string& title : {std::string(""), std::string("   "), std::string("\u3000"),
                                  std::string(201, 'a')}) {
    auto refused = apply_notebook_command(fixture.store, "create_notebook",
                                          read_received_mutation({{"commandId", "c"}, {"title", title}}));
    ASSERT_FALSE(refused) << title;
    EXPECT_EQ(refused.error().message, "Use a notebook name between 1 and 200 characters.");
  }
  auto missing = apply_notebook_command(fixture.store, "create_notebook", read_received_mutation({{"commandId", "c"}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Missing title.");
  EXPECT_EQ(count_rows(fixture, "SELECT COUNT(*) FROM notebooks"), 1);
  EXPECT_EQ(count_rows(fixture, "SELECT COUNT(*) FROM commands"), 0);

  // The limit counts characters, not bytes: 200 of these letters take 400 bytes in UTF-8 and still
  // pass. Reusing the id "c" also shows that the refusals above stored no receipt for it.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  EXPECT_TRUE(apply_notebook_command(fixture.store, "create_notebook",
                                     read_received_mutation({{"commandId", "c"}, {"title", accented}})));
}

TEST(NotebookCommandApplier, RenameRaisesTheRevisionOnceAndReplays) {
  TestNotebook fixture;
  auto args = envelope("rename-1", fixture.notebook_id, 1, {{"title", "Cubics"}});
  auto renamed = apply_notebook_command(fixture.store, "rename_notebook", read_received_mutation(args));
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ((*renamed)["kind"], "notebookMutation");
  EXPECT_EQ((*renamed)["baseRevision"], 1);
  EXPECT_EQ((*renamed)["commandId"], "rename-1");
  EXPECT_EQ((*renamed)["version"], 1);
  EXPECT_EQ((*renamed)["notebook"]["title"], "Cubics");
  EXPECT_EQ((*renamed)["notebook"]["revision"], 2);
  EXPECT_TRUE((*renamed)["changes"].contains("editing"));
  EXPECT_EQ(stored_revision(fixture), 2);

  // The arguments still expect revision 1 while the store is at 2. This succeeds only because the
  // receipt is looked up before the revision is compared; the other order would answer a retry
  // with revision_conflict.
  auto replayed = apply_notebook_command(fixture.store, "rename_notebook", read_received_mutation(args));
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *renamed);
  EXPECT_EQ(stored_revision(fixture), 2);

  auto conflict =
      apply_notebook_command(fixture.store, "rename_notebook",
                             read_received_mutation(envelope("rename-1", fixture.notebook_id, 1, {{"title", "Other"}})));
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().code, "command_conflict");

  // The same title (spaces aside) is no change: no revision, no editing.
  auto same = apply_notebook_command(
      fixture.store, "rename_notebook",
      read_received_mutation(envelope("rename-2", fixture.notebook_id, 2, {{"title", " Cubics "}})));
  ASSERT_TRUE(same);
  EXPECT_EQ((*same)["notebook"]["revision"], 2);
  EXPECT_FALSE((*same)["changes"].contains("editing"));
  // The rename that changed nothing still stored its receipt, so rename-1 and rename-2 make two;
  // the refused conflict added none.
  EXPECT_EQ(count_rows(fixture, "SELECT COUNT(*) FROM commands"), 2);
}

TEST(NotebookCommandApplier, RefusesStaleAndImpossibleRevisions) {
  TestNotebook fixture;
  // This is 2^63. The cast comes before the addition because adding 1 to the signed maximum would
  // overflow.
  const std::uint64_t above_signed = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  // The stored revision is 1, so these are one behind, one ahead, and a value that would turn
  // negative if it were narrowed to a signed integer before the comparison.
  for (std::uint64_t expected : {std::uint64_t{0}, std::uint64_t{2}, above_signed}) {
    auto refused =
        apply_notebook_command(fixture.store, "rename_notebook",
                               read_received_mutation(envelope("r", fixture.notebook_id, expected, {{"title", "X"}})));
    ASSERT_FALSE(refused) << expected;
    EXPECT_EQ(refused.error().code, "revision_conflict");
    EXPECT_EQ(refused.error().message, "The notebook changed. Reload its saved state before applying this edit.");
  }
  // An unknown kind still meets the revision check first.
  auto stale_unknown = apply_notebook_command(fixture.store, "list_notebooks",
                                              read_received_mutation(envelope("r", fixture.notebook_id, 5, nullptr)));
  ASSERT_FALSE(stale_unknown);
  EXPECT_EQ(stale_unknown.error().code, "revision_conflict");

  // The expected revision below equals this one, so the command passes the revision check and is
  // stopped only where the revision would have to rise past the signed maximum.
  ASSERT_TRUE(store_execute(fixture.connection(), "UPDATE notebooks SET revision=9223372036854775807"));
  auto limit = apply_notebook_command(
      fixture.store, "rename_notebook",
      read_received_mutation(
          envelope("r", fixture.notebook_id, std::numeric_limits<std::int64_t>::max(), {{"title", "X"}})));
  ASSERT_FALSE(limit);
  EXPECT_EQ(limit.error().message, "Notebook revision limit reached.");
  EXPECT_EQ(stored_revision(fixture), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(count_rows(fixture, "SELECT COUNT(*) FROM commands"), 0);
}

TEST(NotebookCommandApplier, RefusesBadEnvelopesAndUnknownKinds) {
  TestNotebook fixture;
  struct Case {
    const char* command;
    nlohmann::json args;
    const char* code;
    const char* message;
  };
  // Most rows get past the checks that the rows before them fail. "missing" is a well-formed id
  // with no notebook, "Rename_notebook" shows that kinds match by exact case, and
  // finish_page_import is a known kind whose own branch refuses the null payload.
  const Case cases[] = {
      {"rename_notebook", {{"notebookId", fixture.notebook_id}}, "invalid_request", "Missing commandId."},
      {"rename_notebook", envelope(std::string(129, 'a'), fixture.notebook_id, 1, {}), "invalid_request",
       "The record identifier is invalid."},
      {"rename_notebook", envelope("a b", fixture.notebook_id, 1, {}), "invalid_request",
       "The record identifier is invalid."},
      {"rename_notebook", envelope("c", "no.tebook", 1, {}), "invalid_request", "The record identifier is invalid."},
      {"rename_notebook", envelope("c", "missing", 1, {}), "not_found", "This notebook is unavailable."},
      {"rename_notebook", {{"commandId", "c"}, {"notebookId", fixture.notebook_id}}, "invalid_data",
       "The notebook command or stored record is invalid."},
      {"list_notebooks", envelope("c", fixture.notebook_id, 1, nullptr), "unknown_command",
       "This notebook command is unavailable."},
      {"Rename_notebook", envelope("c", fixture.notebook_id, 1, {{"title", "X"}}), "unknown_command",
       "This notebook command is unavailable."},
      {"finish_page_import", envelope("c", fixture.notebook_id, 1, nullptr), "invalid_request",
       "Missing importId."},
  };
  // All cases share one fixture, so a refusal that raised the revision would make later cases fail
  // with revision_conflict instead of their own code.
  for (const auto& c : cases) {
    auto refused = apply_notebook_command(fixture.store, c.command, read_received_mutation(c.args));
    ASSERT_FALSE(refused) << c.args.dump();
    EXPECT_EQ(refused.error().code, c.code) << c.args.dump();
    EXPECT_EQ(refused.error().message, c.message) << c.args.dump();
    EXPECT_FALSE(store_in_transaction(fixture.connection()));
  }
  EXPECT_EQ(stored_revision(fixture), 1);
  EXPECT_EQ(count_rows(fixture, "SELECT COUNT(*) FROM commands"), 0);
}

// The applier starts each command from the selection the last one left
// when nothing has changed since; after every kind of command, and after
// another connection moves a head, that selection is what a fresh reading
// of the store finds.
TEST(NotebookCommandApplier, StartsFromTheSelectionAFreshReadingFinds) {
  TestNotebook fixture;
  // A second connection to the same file has no selection left over from the applier's commands,
  // so its reading serves as the reference.
  auto reader = store_open_connection(fixture.store.path);
  ASSERT_TRUE(reader);
  // A failed ASSERT inside the lambda returns from the lambda only; the test carries on with the
  // next step.
  const auto expect_fresh = [&](std::string_view step) {
    SCOPED_TRACE(step);
    auto kept = store_read_notebook_selection(fixture.connection(), fixture.notebook_id);
    auto fresh = store_read_notebook_selection(*reader, fixture.notebook_id);
    ASSERT_TRUE(kept && fresh);
    EXPECT_EQ(*kept, *fresh);
  };
  struct Step {
    const char* command;
    nlohmann::json payload;
  };
  // The second undo leaves an undone edit behind, so the rename and the last save run with a redo
  // still pending, a different starting point from the first two saves.
  const Step steps[] = {
      {"save_expression_draft", {{"expression", "x + 1"}}},
      {"save_expression_draft", {{"expression", "x + 2"}}},
      {"undo_edit", nlohmann::json::object()},
      {"redo_edit", nlohmann::json::object()},
      {"undo_edit", nlohmann::json::object()},
      {"rename_notebook", {{"title", "Renamed"}}},
      {"save_expression_draft", {{"expression", "x + 3"}}},
  };
  int index = 0;
  for (const Step& step : steps) {
    // Read anew for each step, so the expected revision is right whatever the previous command did
    // to it.
    const std::int64_t revision = stored_revision(fixture);
    auto applied =
        apply_notebook_command(fixture.store, step.command,
                               read_received_mutation(envelope("step-" + std::to_string(index++), fixture.notebook_id,
                                                              static_cast<std::uint64_t>(revision), step.payload)));
    ASSERT_TRUE(applied) << step.command << ": " << applied.error().message;
    expect_fresh(step.command);
  }

  // Another connection takes the draft back to its first version.
  const std::string first_draft = *store_query_value<std::string>(
      *reader, "SELECT id FROM draft_versions WHERE notebook_id=?1 ORDER BY ordinal LIMIT 1", {fixture.notebook_id});
  // This goes around the applier and does not set the notebook's revision, so an unchanged
  // revision alone cannot prove that a kept selection is still current.
  ASSERT_TRUE(store_execute(*reader, "UPDATE current_drafts SET draft_id=?1 WHERE notebook_id=?2",
                            {first_draft, fixture.notebook_id}));
  expect_fresh("a head moved elsewhere");
}

}  // namespace
}  // namespace kelvra::app::command_applier_test
