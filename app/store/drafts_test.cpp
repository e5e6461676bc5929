/*
 * Tests the draft operations twice over: first by calling the store functions on a fixture's
 * connection, then by sending the four commands through the applier. The store tests pass ordinals
 * by hand and compare version rows, the mirrored text and context rows. The command tests go
 * through DraftCommands, which reads the notebook's revision afresh before each command, and they
 * check revision, answer and redo stack together. Each test builds its own notebook, whose first
 * draft and first question are empty, and many of the expected counts include that first version.
 */
#include "app/store/drafts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json/ink_json.h"
#include "app/json/math_document_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/store/command_applier.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app::drafts_test {
namespace {

using testing::TestNotebook;

// Spelled out here instead of being taken from the code under test, so a changed wording shows up
// as a failure.
constexpr std::string_view kDraftConflict =
    "A newer draft is already saved. Keep the current text and refresh its saved version.";
constexpr std::string_view kNotInNotebook = "This record does not belong to the notebook.";

void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

// The query has to give one integer, as COUNT(*) does, or an ordinal selected by id.
std::int64_t count_rows(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  return store_query_value<std::int64_t>(connection, sql, params).value();
}

std::int64_t draft_version_count(TestNotebook& fixture) {
  return count_rows(fixture.connection(), "SELECT COUNT(*) FROM draft_versions WHERE notebook_id=?1",
                    {fixture.notebook_id});
}

// Keeps two cases apart: no value means that the notebook has no mirror row yet, while an empty
// string means that an empty draft was mirrored.
std::optional<std::string> mirrored_text(TestNotebook& fixture) {
  auto row = store_query_row_if_any<std::string>(fixture.connection(),
                                                 "SELECT expression FROM drafts WHERE notebook_id=?1",
                                                 {fixture.notebook_id});
  if (!row.value()) return std::nullopt;
  return std::get<0>(**row);
}

InputOrigin ink_origin(std::string source, std::optional<std::string> candidate, bool corrected) {
  return input_origin::Ink{std::move(source), std::move(candidate), corrected};
}

// The current draft as a connection that has kept nothing reads it.
DraftVersion stored_current_draft(TestNotebook& fixture) {
  // The saving connection may answer from the draft it has kept, so a second connection to the
  // same database file is opened to see what was really written.
  auto connection = store_open_connection(fixture.folder.file(kNotebookDatabaseFileName));
  // The ASSERT macros return without a value and cannot be used in a function that returns one, so
  // a failed open ends the run here.
  if (!connection) std::abort();
  return store_read_current_draft(*connection, fixture.notebook_id).value();
}

// ---------------------------------------------------------------------------
// Store operations

TEST(DraftStoreTest, SaveAppendsOnlyWhenTextOrOriginDiffers) {
  // A new notebook already holds one draft version, empty and typed. The first save below repeats
  // exactly that text and origin.
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const DraftVersion first = store_read_current_draft(connection, fixture.notebook_id).value();
  EXPECT_EQ(mirrored_text(fixture), std::nullopt);  // never switched yet

  // The same text and origin as the first version writes nothing.
  auto same = store_save_draft_version(connection, fixture.notebook_id, "", input_origin::Typed{}, 2);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, first);
  EXPECT_EQ(draft_version_count(fixture), 1);
  EXPECT_EQ(mirrored_text(fixture), std::nullopt);

  auto saved = store_save_draft_version(connection, fixture.notebook_id, "x^2", input_origin::Typed{}, 2);
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->id, first.id);
  EXPECT_EQ(saved->parent_id, first.id);
  EXPECT_EQ(saved->text, "x^2");
  EXPECT_EQ(store_read_current_draft(connection, fixture.notebook_id).value(), *saved);
  EXPECT_EQ(mirrored_text(fixture), "x^2");
  // The ordinal is stored as it was passed in. The store function does not work out the next one
  // itself.
  EXPECT_EQ(count_rows(connection, "SELECT ordinal FROM draft_versions WHERE id=?1", {saved->id}), 2);

  // Same text from ink is another version; the ink origin's members count.
  auto inked = store_save_draft_version(connection, fixture.notebook_id, "x^2", ink_origin("s", std::nullopt, false), 3);
  ASSERT_TRUE(inked.has_value());
  EXPECT_EQ(inked->parent_id, saved->id);
  auto again = store_save_draft_version(connection, fixture.notebook_id, "x^2", ink_origin("s", "c", false), 3);
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->id, inked->id);
  // The four versions are the first one, "x^2" typed, "x^2" from ink without a candidate, and
  // "x^2" from ink with candidate "c".
  EXPECT_EQ(draft_version_count(fixture), 4);

  // What the saving connection goes on to read is what is stored.
  const InputOrigin paged = input_origin::Pages{"c", {{"p", "r", 0, 3}}, true};
  // Each origin differs from the one saved just before it, so every round appends a version even
  // though the text stays the same.
  for (const InputOrigin& origin : {ink_origin("s", "c", true), paged, InputOrigin(input_origin::Typed{})}) {
    ASSERT_TRUE(store_save_draft_version(connection, fixture.notebook_id, "\u00e9 = x", origin, 3));
    // Compares the saving connection's view with that of a fresh one. If a kept draft lost a
    // member of its origin, or differed in its text, the two would not be equal.
    EXPECT_EQ(store_read_current_draft(connection, fixture.notebook_id).value(), stored_current_draft(fixture));
  }

  // A malformed text is mirrored as the version stores it.
  auto malformed = store_save_draft_version(connection, fixture.notebook_id, "x\xff", input_origin::Typed{}, 4);
  ASSERT_TRUE(malformed.has_value());
  // The byte FF cannot occur in UTF-8, so the stored text has the three-byte replacement character
  // in its place. Such a draft is not kept on the connection, and this read therefore shows the
  // stored form.
  const std::string stored = store_read_current_draft(connection, fixture.notebook_id).value().text;
  EXPECT_EQ(stored, "x\xEF\xBF\xBD");
  EXPECT_EQ(mirrored_text(fixture), stored);
}

// The refused version does exist, but in another notebook, so the refusal has to come from the
// ownership check and not from a missing row.
TEST(DraftStoreTest, SwitchRefusesAnotherNotebooksVersion) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  const DraftVersion foreign =
      store_save_draft_version(connection, other, "y", input_origin::Typed{}, 2).value();
  const DraftVersion mine = store_read_current_draft(connection, fixture.notebook_id).value();

  auto switched = store_switch_current_draft(connection, fixture.notebook_id, foreign.id);
  ASSERT_FALSE(switched.has_value());
  expect_error(switched.error(), "not_found", kNotInNotebook);
  // The refusal comes before the head is moved, so the notebook still has its own draft.
  EXPECT_EQ(store_read_current_draft(connection, fixture.notebook_id).value(), mine);

  // Switching back to an older version of its own mirrors that text.
  const DraftVersion newer =
      store_save_draft_version(connection, fixture.notebook_id, "z", input_origin::Typed{}, 2).value();
  ASSERT_TRUE(store_switch_current_draft(connection, fixture.notebook_id, mine.id).has_value());
  EXPECT_EQ(store_read_current_draft(connection, fixture.notebook_id)->id, mine.id);
  // The version returned to is the empty first one, so the mirror holds an empty string here and
  // not "z".
  EXPECT_EQ(mirrored_text(fixture), "");
  // Makes sure that the save of "z" really appended a version; otherwise switching back would have
  // proved nothing.
  EXPECT_NE(newer.id, mine.id);
}

// The payloads go through the JSON reader first, which gives no text for a missing or non-text
// member, and the check lets those pass. Only a text that differs from the current id is refused.
TEST(DraftStoreTest, BaseDraftCheck) {
  struct Case {
    const char* name;
    nlohmann::json payload;
    bool passes;
  };
  const Case cases[] = {
      {"absent", nlohmann::json::object(), true},
      {"not an object", nullptr, true},
      {"a number", {{"baseDraftId", 7}}, true},
      {"null", {{"baseDraftId", nullptr}}, true},
      {"the current id", {{"baseDraftId", "current"}}, true},
      {"another id", {{"baseDraftId", "older"}}, false},
      {"differs in case", {{"baseDraftId", "Current"}}, false},
  };
  // The ids are compared exactly, so "Current" does not match "current".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = store_check_base_draft(core::json_optional_text(c.payload, "baseDraftId"), "current");
    EXPECT_EQ(checked.has_value(), c.passes);
    if (!checked) expect_error(checked.error(), "draft_conflict", kDraftConflict);
  }
}

TEST(DraftStoreTest, QuestionDraftKeepsItsContextRow) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const QuestionDraftVersion first = store_read_current_question(connection, fixture.notebook_id).value();
  const QuestionContext current{question_context::Current{}};
  // The notebook holds no such step. The store operation keeps the context it is given; looking
  // the step up is left to the command, which a later test covers.
  const QuestionContext step{question_context::WorkingStep{"step-1"}};
  auto context_rows = [&] {
    return count_rows(connection, "SELECT COUNT(*) FROM question_contexts WHERE notebook_id=?1",
                      {fixture.notebook_id});
  };

  // The first question has no context row and reads as being about the current mathematics, so
  // saving the same empty text with that context writes neither a version nor a row.
  auto same = store_save_question_draft(connection, fixture.notebook_id, "", 2, current);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->id, first.id);
  EXPECT_EQ(context_rows(), 0);

  // A new text about the current mathematics still gets its context row.
  auto asked = store_save_question_draft(connection, fixture.notebook_id, "Why?", 2, current);
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->parent_id, first.id);
  EXPECT_EQ(context_rows(), 1);

  // The text is the same as before and only the context differs, which is enough for a new
  // version.
  auto about_step = store_save_question_draft(connection, fixture.notebook_id, "Why?", 3, step);
  ASSERT_TRUE(about_step.has_value());
  EXPECT_NE(about_step->id, asked->id);
  const QuestionDraftVersion read = store_read_current_question(connection, fixture.notebook_id).value();
  EXPECT_EQ(read.id, about_step->id);
  EXPECT_EQ(read.context, step);
  EXPECT_EQ(read.parent_id, asked->id);

  auto unchanged = store_save_question_draft(connection, fixture.notebook_id, "Why?", 4, step);
  ASSERT_TRUE(unchanged.has_value());
  EXPECT_EQ(unchanged->id, about_step->id);
  // There are two rows, one for each version of "Why?" that was saved. The repeated save added
  // none.
  EXPECT_EQ(context_rows(), 2);
}

// Appends `count` versions at the given ordinals (one per entry).
void append_versions(TestNotebook& fixture, const std::vector<std::int64_t>& ordinals) {
  // The counter makes the texts v1, v2 and so on. They have to differ, because a save with the
  // same text and origin would append nothing and the row counts would be wrong.
  int n = 0;
  for (const std::int64_t ordinal : ordinals) {
    // A failed ASSERT leaves only this helper and not the calling test, which then goes on with
    // fewer versions.
    ASSERT_TRUE(store_save_draft_version(fixture.connection(), fixture.notebook_id, "v" + std::to_string(++n),
                                         input_origin::Typed{}, ordinal)
                    .has_value());
  }
}

std::vector<std::string> page_texts(const nlohmann::json& page) {
  std::vector<std::string> texts;
  for (const auto& version : page.at("versions")) texts.push_back(version.at("text").get<std::string>());
  return texts;
}

// Takes the two totals on either side of the page size: 100 versions fill one page exactly, and
// 101 leave one version for a second page.
TEST(DraftStoreTest, HistoryPagesHoldAtMostOneHundred) {
  for (const std::size_t total : {std::size_t{100}, std::size_t{101}}) {
    SCOPED_TRACE(total);
    TestNotebook fixture;
    std::vector<std::int64_t> ordinals;
    // For a total of 101 this gives the ordinals 2 to 101, which are 100 appended versions; the
    // notebook's first version makes 101.
    for (std::size_t i = 1; i < total; ++i) ordinals.push_back(static_cast<std::int64_t>(i + 1));
    append_versions(fixture, ordinals);  // plus the first version: `total`

    auto page = store_list_draft_versions(fixture.connection(), fixture.notebook_id, std::nullopt);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->at("hasMore"), total > 100);
    ASSERT_EQ(page->at("versions").size(), 100u);
    // The newest text is v99 for 100 versions and v100 for 101, because the first version is empty
    // and has no number.
    EXPECT_EQ(page->at("versions")[0].at("text"), "v" + std::to_string(total - 1));  // newest first
    // Generic values: keys sorted, every member of the stored record kept.
    EXPECT_EQ(core::print_json_value(page->at("versions")[0]).rfind("{\"id\":", 0), 0u);

    if (total == 101) {
      // The last entry of the full page is v1, at ordinal 2. Only the first version has a lower
      // ordinal, so the next page holds that one alone.
      const std::string last = page->at("versions")[99].at("id").get<std::string>();
      auto rest = store_list_draft_versions(fixture.connection(), fixture.notebook_id, last);
      ASSERT_TRUE(rest.has_value());
      EXPECT_EQ(rest->at("hasMore"), false);
      ASSERT_EQ(rest->at("versions").size(), 1u);
      EXPECT_EQ(rest->at("versions")[0].at("parentId"), nullptr);  // the first version
    }
  }
}

// Shows how the cursor treats versions with equal ordinals, which arise when several saves are
// made under one ordinal.
TEST(DraftStoreTest, HistoryCursorSkipsItsWholeOrdinal) {
  TestNotebook fixture;
  append_versions(fixture, {2, 3, 3, 3, 4});  // v1 at 2; v2, v3, v4 share 3; v5 at 4
  auto all = store_list_draft_versions(fixture.connection(), fixture.notebook_id, std::nullopt).value();
  // Equal ordinals come newest row first.
  EXPECT_EQ(page_texts(all), (std::vector<std::string>{"v5", "v4", "v3", "v2", "v1", ""}));

  // Index 2 in the list is v3, which stands between v4 and v2 and has the ordinal 3 in common with
  // them.
  const std::string v3 = all.at("versions")[2].at("id").get<std::string>();
  auto before = store_list_draft_versions(fixture.connection(), fixture.notebook_id, v3).value();
  // The page continues below ordinal 3, so v2 is left out although it is listed after v3. What
  // remains is v1 and the empty first version.
  EXPECT_EQ(page_texts(before), (std::vector<std::string>{"v1", ""}));
  EXPECT_EQ(before.at("hasMore"), false);
}

// A version of another notebook and an id that does not exist get the same answer, so the reply
// does not tell which of the two it was.
TEST(DraftStoreTest, HistoryCursorOfAnotherNotebookOrNoneIsTheRequestsFault) {
  TestNotebook fixture;
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  const std::string foreign = store_read_current_draft(fixture.connection(), other)->id;
  for (const std::string& cursor : {foreign, std::string("no-such-version")}) {
    auto page = store_list_draft_versions(fixture.connection(), fixture.notebook_id, cursor);
    ASSERT_FALSE(page.has_value());
    expect_error(page.error(), "invalid_request", "The history page is unavailable.");
  }
}

// A math revision row written as the mathematics branches write it.
std::string insert_math_revision(TestNotebook& fixture, std::string expression,
                                 std::optional<std::string> accepted_input, std::int64_t ordinal) {
  MathRevision revision;
  // The id is made from the ordinal, so two revisions in one test need different ordinals.
  revision.id = "math-" + std::to_string(ordinal);
  revision.expression = std::move(expression);
  revision.accepted_input = std::move(accepted_input);
  revision.reason = "accept";
  const std::string text = wire_write_math_revision_json(revision).value();
  EXPECT_TRUE(store_execute(fixture.connection(), "INSERT INTO mathematics VALUES(?1,?2,?3,?4)",
                            {revision.id, fixture.notebook_id, text, ordinal})
                  .has_value());
  return revision.id;
}

TEST(DraftStoreTest, FindsTheDraftAMathRevisionCameFrom) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const InputOrigin ink = ink_origin("src-1", "cand-1", false);
  // Saved with the legacy origin on purpose, because a math revision that has no origin row is
  // searched for under that origin.
  const DraftVersion typed =
      store_save_draft_version(connection, fixture.notebook_id, "x+1", input_origin::LegacyUnattributed{}, 2).value();
  const DraftVersion inked = store_save_draft_version(connection, fixture.notebook_id, "x+2", ink, 3).value();
  // Saved after the revision: too late to be its draft.
  ASSERT_TRUE(store_save_draft_version(connection, fixture.notebook_id, "x+3", input_origin::Typed{}, 9).has_value());

  // No stored origin reads as legacy; the accepted input is the text.
  const std::string legacy = insert_math_revision(fixture, "x + 1", "x+1", 4);
  auto found = store_find_draft_for_math(connection, fixture.notebook_id, legacy);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->revision.id, legacy);
  EXPECT_FALSE(found->new_draft.has_value());
  ASSERT_EQ(found->sources.size(), 1u);
  // A draft with the legacy origin is named as a typed source, with the id of the stored version.
  EXPECT_EQ(found->sources[0], (nlohmann::json{{"kind", "typed"}, {"draftVersionId", typed.id}}));

  // No accepted input is given here, so the expression itself serves as the text to search for.
  const std::string from_ink = insert_math_revision(fixture, "x+2", std::nullopt, 5);
  // With this row the search looks for an ink origin, and the draft has to match it in source,
  // candidate and the corrected mark.
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_input_origins VALUES(?1,?2,?3)",
                            {from_ink, fixture.notebook_id, wire_write_input_origin_json(ink).value()})
                  .has_value());
  found = store_find_draft_for_math(connection, fixture.notebook_id, from_ink);
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(found->new_draft.has_value());
  EXPECT_EQ(found->sources[0], (nlohmann::json{{"kind", "ink"},
                                               {"sourceRevisionId", "src-1"},
                                               {"candidateId", "cand-1"},
                                               {"draftVersionId", inked.id}}));

  // Nothing matches: a new unsaved draft without parent names the sources.
  const std::string later = insert_math_revision(fixture, "x+3", std::nullopt, 6);
  const std::int64_t versions = draft_version_count(fixture);
  found = store_find_draft_for_math(connection, fixture.notebook_id, later);
  ASSERT_TRUE(found.has_value());
  ASSERT_TRUE(found->new_draft.has_value());
  EXPECT_EQ(found->new_draft->parent_id, std::nullopt);
  EXPECT_EQ(found->new_draft->text, "x+3");
  EXPECT_EQ(found->new_draft->origin, InputOrigin{input_origin::LegacyUnattributed{}});
  // The sources already name the id of the unsaved draft, so a caller can store both and have them
  // agree.
  EXPECT_EQ(found->sources[0].at("draftVersionId"), found->new_draft->id);
  // The search itself writes nothing; the version count is the same as before it.
  EXPECT_EQ(draft_version_count(fixture), versions);

  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  // The revision is stored, but it belongs to the first notebook, so a search from the other one
  // is refused.
  auto foreign = store_find_draft_for_math(connection, other, legacy);
  ASSERT_FALSE(foreign.has_value());
  expect_error(foreign.error(), "not_found", kNotInNotebook);
}

// ---------------------------------------------------------------------------
// The four commands, through the applier

// Applies one command against the notebook's current revision.
class DraftCommands {
 public:
  explicit DraftCommands(TestNotebook& fixture) : fixture_(fixture) {}

  // Read from the store at each call, so a command sent after another has raised the revision
  // still carries the expected number.
  std::int64_t revision() {
    return static_cast<std::int64_t>(store_read_notebook(fixture_.connection(), fixture_.notebook_id)->revision);
  }

  Result<nlohmann::json> apply(std::string_view kind, nlohmann::json payload) {
    // The counter gives each command an id of its own, so a repeated payload is applied as a new
    // command. add_candidate draws on the same counter, so the numbers in the ids may have gaps.
    nlohmann::json args = {{"commandId", "cmd-" + std::to_string(++count_)},
                           {"notebookId", fixture_.notebook_id},
                           {"expectedRevision", revision()},
                           {"payload", std::move(payload)}};
    return apply_notebook_command(fixture_.store, kind, read_received_mutation(std::move(args)));
  }

  DraftVersion draft() { return store_read_current_draft(fixture_.connection(), fixture_.notebook_id).value(); }

  // Leaves one undone action on the redo stack.
  void push_redo_frame() {
    const Selection selection = store_read_notebook_selection(fixture_.connection(), fixture_.notebook_id).value();
    // The selections before and after are the same, since these tests look only at whether the
    // redo stack is kept or emptied and do not redo the action. The id is fixed, so a second call
    // in one fixture would insert the same id again.
    NotebookAction action{"undone-action", fixture_.notebook_id, std::nullopt, "clear", selection, selection, false,
                          std::nullopt};
    ASSERT_TRUE(store_execute(fixture_.connection(), "INSERT INTO notebook_actions VALUES(?1,?2,NULL,?3,1)",
                              {action.id, fixture_.notebook_id, wire_write_notebook_action_json(action).value()}));
    const RedoFrame frame{action.id, false, selection.draft_version_id, false, std::nullopt};
    // Writes the stack straight into the notebook's editing head and replaces what was there,
    // without going through an undo command and without raising the revision.
    ASSERT_TRUE(store_execute(fixture_.connection(), "UPDATE editing_heads SET redo=?1 WHERE notebook_id=?2",
                              {wire_write_redo_frame_list_json({frame}).value(), fixture_.notebook_id}));
  }

  std::size_t redo_size() {
    return store_read_editing_head(fixture_.connection(), fixture_.notebook_id)->redo.size();
  }

  // A candidate of the current ink source.
  std::string add_candidate(std::string latex, std::optional<std::string> source = std::nullopt) {
    // Unless a source is given, the candidate belongs to the ink source that is current at the
    // time of the call. A source saved afterwards makes it stale.
    if (!source) source = store_read_current_source(fixture_.connection(), fixture_.notebook_id)->id;
    const Candidate candidate{"cand-" + std::to_string(++count_), *source, std::move(latex), "valid", std::nullopt};
    EXPECT_TRUE(store_execute(fixture_.connection(), "INSERT INTO candidates VALUES(?1,?2,?3,?4,1)",
                              {candidate.id, fixture_.notebook_id, *source,
                               wire_write_candidate_json(candidate).value()}));
    return candidate.id;
  }

 private:
  TestNotebook& fixture_;
  int count_ = 0;
};

// Follows one text through three saves: the first appends a version, the second changes nothing,
// and the third changes only the redo stack.
TEST(DraftCommandsTest, SaveRaisesTheRevisionOnlyForANewVersion) {
  TestNotebook fixture;
  DraftCommands commands(fixture);
  const std::int64_t start = commands.revision();

  auto saved = commands.apply("save_expression_draft", {{"expression", "x^2+1"}});
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  EXPECT_EQ(commands.revision(), start + 1);
  EXPECT_EQ(saved->at("changes").at("draft").at("text"), "x^2+1");
  EXPECT_TRUE(saved->at("changes").contains("editing"));
  const DraftVersion draft = commands.draft();
  // The version is stored under the revision that the command leads to, not under the one it
  // started from.
  EXPECT_EQ(count_rows(fixture.connection(), "SELECT ordinal FROM draft_versions WHERE id=?1", {draft.id}),
            start + 1);
  // Saving a draft raises the revision but records no action of its own.
  EXPECT_EQ(count_rows(fixture.connection(), "SELECT COUNT(*) FROM notebook_actions", {}), 0);

  // Unchanged: no version, no revision, the draft still answered.
  auto same = commands.apply("save_expression_draft", {{"expression", "x^2+1"}, {"baseDraftId", draft.id}});
  ASSERT_TRUE(same.has_value()) << same.error().message;
  EXPECT_EQ(commands.revision(), start + 1);
  // The answer still carries the draft although nothing was saved, so the client can learn its id
  // either way.
  EXPECT_EQ(same->at("changes").at("draft").at("id"), draft.id);
  EXPECT_FALSE(same->at("changes").contains("editing"));

  // With something to redo, the same save empties the redo stack and counts.
  commands.push_redo_frame();
  auto cut = commands.apply("save_expression_draft", {{"expression", "x^2+1"}});
  ASSERT_TRUE(cut.has_value()) << cut.error().message;
  // The text is unchanged, so this second step of the revision comes from the emptied redo stack
  // alone.
  EXPECT_EQ(commands.revision(), start + 2);
  EXPECT_EQ(commands.redo_size(), 0u);
  EXPECT_EQ(commands.draft().id, draft.id);
}

// Applies each intent to the same recognised ink draft and the same text, so a difference in the
// resulting origin can come only from the intent.
TEST(DraftCommandsTest, IntentsShapeTheOrigin) {
  TestNotebook fixture;
  DraftCommands commands(fixture);
  const std::string source = store_read_current_source(fixture.connection(), fixture.notebook_id)->id;
  const std::string candidate = commands.add_candidate("x+1");
  const InputOrigin recognised = ink_origin(source, candidate, false);
  struct Case {
    const char* name;
    nlohmann::json payload;  // expression "x+1" added
    InputOrigin origin;
  };
  const Case cases[] = {
      {"absent intent marks ink corrected", nlohmann::json::object(), ink_origin(source, candidate, true)},
      {"user-edit", {{"intent", "user-edit"}}, ink_origin(source, candidate, true)},
      {"a number reads as user-edit", {{"intent", 3}}, ink_origin(source, candidate, true)},
      {"detach", {{"intent", "detach"}}, input_origin::Typed{}},
      {"adopt, same text", {{"intent", "adopt-candidate"}, {"candidateId", candidate}}, recognised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start each case from the recognised, uncorrected ink draft.
    ASSERT_TRUE(store_save_draft_version(fixture.connection(), fixture.notebook_id, "x+1", recognised, 1));
    nlohmann::json payload = c.payload;
    payload["expression"] = "x+1";
    auto applied = commands.apply("save_expression_draft", payload);
    ASSERT_TRUE(applied.has_value()) << applied.error().message;
    EXPECT_EQ(commands.draft().origin, c.origin);
  }

  // Adopting with other text is corrected, and never empties the redo stack.
  commands.push_redo_frame();
  // The candidate reads "x+1" and the text is "x+2", so the adopted origin is marked as corrected.
  auto adopted =
      commands.apply("save_expression_draft", {{"expression", "x+2"}, {"intent", "adopt-candidate"}, {"candidateId", candidate}});
  ASSERT_TRUE(adopted.has_value()) << adopted.error().message;
  EXPECT_EQ(commands.draft().origin, ink_origin(source, candidate, true));
  // An ordinary edit would have emptied the stack. Adoption keeps it, so the one frame pushed
  // above is still there.
  EXPECT_EQ(commands.redo_size(), 1u);
}

// Runs all the refusals against one notebook and compares its state only at the end, so a single
// case that wrote something would be noticed.
TEST(DraftCommandsTest, RefusalsLeaveTheNotebookAsItWas) {
  TestNotebook fixture;
  DraftCommands commands(fixture);
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  const std::string foreign_draft = store_read_current_draft(fixture.connection(), other)->id;
  // Made while the first ink source is current. The next line saves another source, and that turns
  // this candidate into one of earlier writing.
  const std::string stale = commands.add_candidate("y");
  ASSERT_TRUE(store_save_source_revision(fixture.connection(), fixture.notebook_id, {"s1"}, 1));
  // Inserted by hand, because add_candidate works on the fixture's own notebook and this candidate
  // has to belong to the other one.
  const std::string foreign_candidate = [&] {
    const std::string source = store_read_current_source(fixture.connection(), other)->id;
    const Candidate candidate{"foreign-cand", source, "z", "valid", std::nullopt};
    EXPECT_TRUE(store_execute(fixture.connection(), "INSERT INTO candidates VALUES(?1,?2,?3,?4,1)",
                              {candidate.id, other, source, wire_write_candidate_json(candidate).value()}));
    return candidate.id;
  }();
  const std::string at_limit(1024, 'x');
  // Holds 4,096 bytes but 1,024 characters, so a limit that counted bytes would refuse it.
  std::string astral;  // 1,024 characters of four bytes each
  for (int i = 0; i < 1024; ++i) astral += "\xF0\x9D\x91\xA5";

  struct Case {
    const char* name;
    const char* kind;
    nlohmann::json payload;
    std::string_view code;
    std::string_view message;
  };
  // Each payload is valid up to the one point it tests, because the checks run in a fixed order
  // and the first failure is the one reported. The length cases, for example, name no base draft
  // and give no intent.
  const Case cases[] = {
      {"no expression", "save_expression_draft", nlohmann::json::object(), "invalid_request", "Missing expression."},
      {"expression not text", "save_expression_draft", {{"expression", 5}}, "invalid_request", "Missing expression."},
      {"stale base", "save_expression_draft", {{"expression", "x"}, {"baseDraftId", "older"}}, "draft_conflict",
       kDraftConflict},
      {"1,025 characters", "save_expression_draft", {{"expression", at_limit + "y"}}, "invalid_request",
       "Keep this expression within 1024 characters."},
      {"1,025 astral characters", "save_expression_draft", {{"expression", astral + "y"}}, "invalid_request",
       "Keep this expression within 1024 characters."},
      {"intent in capitals", "save_expression_draft", {{"expression", "x"}, {"intent", "Detach"}}, "invalid_request",
       "Choose a supported draft edit intent."},
      {"adopt without candidate", "save_expression_draft", {{"expression", "x"}, {"intent", "adopt-candidate"}},
       "invalid_request", "Missing candidateId."},
      {"candidate of earlier writing", "save_expression_draft",
       {{"expression", "x"}, {"intent", "adopt-candidate"}, {"candidateId", stale}}, "stale_candidate",
       "This interpretation belongs to earlier writing."},
      {"candidate of another notebook", "save_expression_draft",
       {{"expression", "x"}, {"intent", "adopt-candidate"}, {"candidateId", foreign_candidate}}, "not_found",
       kNotInNotebook},
      {"origin of another notebook", "save_expression_draft",
       {{"expression", "x"}, {"originDraftVersionId", foreign_draft}}, "not_found", kNotInNotebook},
      {"recover without id", "recover_draft", nlohmann::json::object(), "invalid_request", "Missing draftVersionId."},
      {"recover another notebook's", "recover_draft", {{"draftVersionId", foreign_draft}}, "not_found",
       kNotInNotebook},
      {"question too long", "save_question_draft", {{"text", std::string(6001, 'q')}}, "invalid_request",
       "Keep the question within 6000 characters."},
      {"question without text", "save_question_draft", {{"context", {{"kind", "current"}}}}, "invalid_request",
       "Missing text."},
      {"unreadable context", "save_question_draft", {{"text", "q"}, {"context", {{"kind", "nowhere"}}}},
       "invalid_data", "The notebook command or stored record is invalid."},
      {"stale question base", "save_question_draft", {{"text", "q"}, {"baseDraftId", "older"}}, "draft_conflict",
       kDraftConflict},
  };
  const std::int64_t revision = commands.revision();
  const DraftVersion draft = commands.draft();
  const std::int64_t versions = draft_version_count(fixture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto applied = commands.apply(c.kind, c.payload);
    ASSERT_FALSE(applied.has_value());
    expect_error(applied.error(), c.code, c.message);
  }
  EXPECT_EQ(commands.revision(), revision);
  EXPECT_EQ(commands.draft(), draft);
  EXPECT_EQ(draft_version_count(fixture), versions);
  // A refused command is not recorded either, so the commands table has no row for this notebook.
  EXPECT_EQ(count_rows(fixture.connection(), "SELECT COUNT(*) FROM commands WHERE notebook_id=?1",
                       {fixture.notebook_id}),
            0);

  // The limits themselves are accepted; characters are counted, not bytes.
  for (const std::string& text : {at_limit, astral}) {
    // The base draft id is a number here and not a text, so the check is skipped and the length
    // alone decides.
    auto applied = commands.apply("save_expression_draft", {{"expression", text}, {"baseDraftId", 12}});
    ASSERT_TRUE(applied.has_value()) << applied.error().message;
  }
  // One character fewer than in the refused case above, which puts the accepted question exactly
  // at its limit.
  auto question = commands.apply("save_question_draft", {{"text", std::string(6000, 'q')}});
  ASSERT_TRUE(question.has_value()) << question.error().message;
}

TEST(DraftCommandsTest, RecoverAndOriginOfAnEarlierVersion) {
  TestNotebook fixture;
  DraftCommands commands(fixture);
  const InputOrigin ink = ink_origin("src-1", std::nullopt, false);
  const DraftVersion inked =
      store_save_draft_version(fixture.connection(), fixture.notebook_id, "2x", ink, 1).value();
  // Detaching leaves a typed draft as the current one. An ink origin that shows up later must
  // therefore come from the older version.
  ASSERT_TRUE(commands.apply("save_expression_draft", {{"expression", "3y"}, {"intent", "detach"}}));

  // Brings back both the text and the origin of the older version, as a new version and not by
  // moving the head back.
  auto recovered = commands.apply("recover_draft", {{"draftVersionId", inked.id}});
  ASSERT_TRUE(recovered.has_value()) << recovered.error().message;
  const DraftVersion now = commands.draft();
  EXPECT_EQ(now.text, "2x");
  EXPECT_EQ(now.origin, ink_origin("src-1", std::nullopt, true));  // recovering is an edit
  EXPECT_EQ(recovered->at("changes").at("draft").at("id"), now.id);
  EXPECT_EQ(mirrored_text(fixture), "2x");

  // The text stays "2x", so the new version here differs from the last one by its origin alone.
  auto detached = commands.apply("recover_draft", {{"draftVersionId", inked.id}, {"intent", "detach"}});
  ASSERT_TRUE(detached.has_value());
  EXPECT_EQ(commands.draft().origin, InputOrigin{input_origin::Typed{}});

  // A typed save can take the origin of an earlier version.
  auto borrowed = commands.apply("save_expression_draft", {{"expression", "2x+1"}, {"originDraftVersionId", inked.id}});
  // The current draft is typed at this point, so the ink origin can only have come from the
  // version named in the payload. It is marked as corrected, since no intent means an ordinary
  // edit.
  ASSERT_TRUE(borrowed.has_value());
  EXPECT_EQ(commands.draft().origin, ink_origin("src-1", std::nullopt, true));
}

TEST(DraftCommandsTest, QuestionDraftSavesItsContext) {
  TestNotebook fixture;
  DraftCommands commands(fixture);
  const std::int64_t start = commands.revision();
  const QuestionContext reading{question_context::WorkingStep{"step-1"}};
  // The question must name a step the notebook holds.
  auto unknown =
      commands.apply("save_question_draft", {{"text", "Why?"}, {"context", {{"kind", "workingStep"}, {"stepId", "step-1"}}}});
  // The refusal comes while the context is being resolved, before any version is written.
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, "not_found");
  Step step;
  step.id = "step-1";
  step.notebook_id = fixture.notebook_id;
  step.conclusion = "x";
  step.context_version_id = "ctx-1";
  step.relation = "equivalent";
  // The step names this context, so the context row is put in before the step.
  ASSERT_TRUE(store_execute(fixture.connection(), "INSERT INTO math_contexts VALUES('ctx-1',?1,'{}')",
                            {fixture.notebook_id})
                  .has_value());
  ASSERT_TRUE(store_execute(fixture.connection(), "INSERT INTO math_steps VALUES('step-1',?1,?2)",
                            {fixture.notebook_id, wire_write_step_json(step).value()})
                  .has_value());

  auto asked =
      commands.apply("save_question_draft", {{"text", "Why?"}, {"context", {{"kind", "workingStep"}, {"stepId", "step-1"}}}});
  ASSERT_TRUE(asked.has_value()) << asked.error().message;
  // Counted from the start of the test, this also shows that the refused attempt above did not
  // raise the revision.
  EXPECT_EQ(commands.revision(), start + 1);
  EXPECT_EQ(asked->at("changes").at("questionDraft").at("text"), "Why?");
  const QuestionDraftVersion question = store_read_current_question(fixture.connection(), fixture.notebook_id).value();
  EXPECT_EQ(question.context, reading);

  // Without a context the current one is kept; the same text writes nothing.
  auto same = commands.apply("save_question_draft", {{"text", "Why?"}, {"baseDraftId", question.id}});
  ASSERT_TRUE(same.has_value()) << same.error().message;
  EXPECT_EQ(commands.revision(), start + 1);
  EXPECT_EQ(same->at("changes").at("questionDraft").at("id"), question.id);

  // The redo stack is not the question draft's business.
  commands.push_redo_frame();
  auto edited = commands.apply("save_question_draft", {{"text", "Why not?"}});
  ASSERT_TRUE(edited.has_value()) << edited.error().message;
  // Saving a new question text leaves the frame on the stack, where an expression edit would have
  // removed it.
  EXPECT_EQ(commands.redo_size(), 1u);
  EXPECT_EQ(store_read_current_question(fixture.connection(), fixture.notebook_id)->context, reading);

  // A guide step must name a guide of the notebook.
  auto guide = commands.apply("save_question_draft",
                              {{"text", "q"}, {"context", {{"kind", "guideStep"}, {"guideId", "g"}, {"stepId", "s"}}}});
  // Only the refusal is checked here, not its code, as the notebook has no guide "g".
  ASSERT_FALSE(guide.has_value());
}

TEST(DraftCommandsTest, ClearThoughtEmptiesTheThoughtAsOneUndoableAction) {
  TestNotebook fixture;
  DraftCommands commands(fixture);
  const std::int64_t start = commands.revision();

  // Nothing to clear: no action, no revision.
  auto idle = commands.apply("clear_thought", nlohmann::json::object());
  ASSERT_TRUE(idle.has_value()) << idle.error().message;
  EXPECT_EQ(commands.revision(), start);
  // The command names its action kind even when idle, but with no change to report no action is
  // recorded.
  EXPECT_EQ(count_rows(fixture.connection(), "SELECT COUNT(*) FROM notebook_actions", {}), 0);

  ASSERT_TRUE(commands.apply("save_expression_draft", {{"expression", "x^2"}}));
  // Calls the store directly, which changes the ink source without raising the revision. That is
  // why the count below expects two steps and not three.
  ASSERT_TRUE(store_save_source_revision(fixture.connection(), fixture.notebook_id, {"s1"}, 2));
  const Selection before = store_read_notebook_selection(fixture.connection(), fixture.notebook_id).value();

  // The payload is null instead of an object, which is accepted because the command reads nothing
  // from it.
  auto cleared = commands.apply("clear_thought", nullptr);
  ASSERT_TRUE(cleared.has_value()) << cleared.error().message;
  // One step is for the expression save and one for the clearing.
  EXPECT_EQ(commands.revision(), start + 2);
  const DraftVersion draft = commands.draft();
  EXPECT_EQ(draft.text, "");
  EXPECT_EQ(draft.origin, InputOrigin{input_origin::Typed{}});
  EXPECT_TRUE(store_read_current_source(fixture.connection(), fixture.notebook_id)->active_stroke_ids.empty());
  const nlohmann::json& changes = cleared->at("changes");
  EXPECT_TRUE(changes.contains("draft"));
  EXPECT_TRUE(changes.contains("source"));
  EXPECT_EQ(changes.at("editing").at("undo").at("kind"), "clear");

  const auto action_id = store_read_editing_head(fixture.connection(), fixture.notebook_id)->head_action_id;
  ASSERT_TRUE(action_id.has_value());
  const NotebookAction action = store_read_notebook_action(fixture.connection(), fixture.notebook_id, *action_id).value();
  // The action keeps the selection from just before the clearing, with the draft "x^2" and the ink
  // source, so that an undo has a state to return to.
  EXPECT_EQ(action.before, before);
  EXPECT_TRUE(action.draft_changed);
}

// Covers the second comparison in clear_thought: ink, pages, draft and mathematics are empty from
// the start, so the first comparison finds no change.
TEST(DraftCommandsTest, ClearThoughtCountsADocumentRefreshAsAChange) {
  TestNotebook fixture;
  DraftCommands commands(fixture);
  auto& connection = fixture.connection();
  // An empty thought whose document still lists an item of vanished ink.
  Item item;
  item.id = "item-v1";
  item.notebook_id = fixture.notebook_id;
  item.item_id = "item";
  // No source with the id "gone" is stored, so the item refers to writing that the notebook does
  // not have.
  item.sources = {{{"kind", "ink"}, {"sourceRevisionId", "gone"}}};
  Document document;
  document.id = "doc-1";
  document.notebook_id = fixture.notebook_id;
  document.items = {ItemRef{item.item_id, item.id}};
  // The three rows are linked: the head names the document, and the document lists the item
  // version. They go in from the item upwards.
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_items VALUES(?1,?2,?3)",
                            {item.id, fixture.notebook_id, wire_write_item_json(item).value()}));
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_documents VALUES(?1,?2,?3)",
                            {document.id, fixture.notebook_id, wire_write_document_json(document).value()}));
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_document_heads VALUES(?1,?2)",
                            {fixture.notebook_id, document.id}));
  const std::int64_t start = commands.revision();

  auto cleared = commands.apply("clear_thought", nlohmann::json::object());
  ASSERT_TRUE(cleared.has_value()) << cleared.error().message;
  const Selection after = store_read_notebook_selection(connection, fixture.notebook_id).value();
  // The review replaced the prepared document by another one, although nothing else in the
  // notebook moved.
  EXPECT_NE(after.document_revision_id, document.id);
  // The replaced document alone raises the revision by one, and the next line shows that it can be
  // undone as a clearing.
  EXPECT_EQ(commands.revision(), start + 1);
  EXPECT_EQ(cleared->at("changes").at("editing").at("undo").at("kind"), "clear");
  EXPECT_TRUE(cleared->at("changes").contains("mathDocument"));
}

}  // namespace
}  // namespace kelvra::app::drafts_test
