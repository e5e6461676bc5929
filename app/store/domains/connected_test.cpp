/*
 * Runs the stored versions of connected algebra groups and systems through a real store: appending
 * them, saving them with an accepted change, refreshing them after the document moved on,
 * answering questions from them and loading them into a state. Each test builds its own notebook,
 * so no rows carry over from one test to another. Most write their rows through
 * ConnectedGroupRows, with the current document last, because it has to name what was written
 * before it. They then call a store operation and read the rows back or compare row counts, so an
 * unwanted write shows up as well as a wrong answer.
 */
#include "app/store/domains/connected.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/connected/reads.h"
#include "app/store/command_applier.h"
#include "app/store/item_review_store.h"
#include "app/store/math_document_store.h"
#include "app/store/guide_store.h"
#include "app/store/view_common.h"
#include "app/store/record_readers.h"
#include "app/store/view_states.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::connected_store_test {
namespace {

using testing::ConnectedGroupRows;
using testing::expect_refused;
using testing::TestNotebook;

// The loaders take the notebook from the state, so its id must be set before a load. Everything
// else starts empty, which lets a test read the counts afterwards as exactly what its loads added.
MathDocumentState empty_state(const TestNotebook& notebook) {
  MathDocumentState state;
  state.notebook_id = notebook.notebook_id;
  return state;
}

// Gives version ids such as "sum-v", not item ids such as "sum", because Item::id names the
// version. They come in load order and duplicates are kept, so a comparison catches a member that
// was loaded twice.
std::vector<std::string> item_ids(const MathDocumentState& state) {
  std::vector<std::string> ids;
  for (const Item& item : state.items) ids.push_back(item.id);
  return ids;
}

// Keeps every field but the title fixed for a given notebook, so two of these scopes differ in
// stored size by their titles alone. No row for the context "c" is needed: saving a group version
// succeeds without one.
Scope scope_with_title(const std::string& notebook_id, std::string title) {
  Scope scope;
  scope.id = "g-size";
  scope.scope_id = "s";
  scope.notebook_id = notebook_id;
  scope.title = std::move(title);
  scope.context_version_id = "c";
  return scope;
}

TEST(ConnectedVersionStore, AVersionIsStoredUpToTwoHundredFiftySixKibibytes) {
  TestNotebook notebook;
  // The size of the record around an empty title. An 'a' needs no JSON escape and adds exactly one
  // byte, so 262144 - bare letters bring the record to 256 * 1024 bytes. If bare were 200, the
  // title would take 261944 letters.
  const std::size_t bare = wire_write_scope_json(scope_with_title(notebook.notebook_id, "")).value().size();
  const Scope largest = scope_with_title(notebook.notebook_id, std::string(262144 - bare, 'a'));
  // Confirms the arithmetic before the limit is tested with it. If the title cost more than its
  // letters, the two saves below would no longer sit on either side of the boundary.
  ASSERT_EQ(wire_write_scope_json(largest).value().size(), 262144u);

  const Scope over = scope_with_title(notebook.notebook_id, std::string(262145 - bare, 'a'));
  expect_refused(store_save_connected_scope(notebook.connection(), notebook.notebook_id, over), "result_limit",
                 "The algebra record exceeds 256 KiB.");
  // The refused save comes first, while the table is still empty, so a count of zero proves that
  // it left nothing behind.
  EXPECT_EQ(testing::table_row_counts(notebook.connection())["algebra_scope_versions"], 0);

  ASSERT_TRUE(store_save_connected_scope(notebook.connection(), notebook.notebook_id, largest));
  // The result is compared with the scope directly. That holds only if the read succeeded and the
  // value is equal, so a failed read fails the check too.
  EXPECT_EQ(store_read_connected_scope(notebook.connection(), "algebra_scope_versions", notebook.notebook_id, "g-size"),
            largest);
  // Versions are appended: the same id again is the store's refusal.
  auto again = store_save_connected_scope(notebook.connection(), notebook.notebook_id, largest);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "storage_error");
}

// What accepting x + y = a as the group "s" with a system in x prepares: the
// member, the group's context, one group and one system version, the
// document naming them and what the algebra view selects afterwards.
PreparedDocumentChange accepted_group(const std::string& notebook_id, nlohmann::json selection) {
  // The records refer to each other by these fixed ids: the document names g1 and sys-v, sys-v
  // names g1, and g1 names the context c and the member sum-v. Changing one id means changing it
  // wherever it is named.
  PreparedDocumentChange change;
  Context context;
  context.id = "c";
  context.notebook_id = notebook_id;
  context.scope_id = "s";
  change.contexts = {context};
  Item sum;
  sum.id = "sum-v";
  sum.notebook_id = notebook_id;
  sum.item_id = "sum";
  sum.authored_text = "x + y = a";
  sum.scope_id = "s";
  // The meaning is built from the text assigned above, so the text has to be set first.
  sum.meaning = testing::connected_meaning_of(sum.authored_text, "s", "sum");
  change.items = {sum};
  Scope group;
  group.id = "g1";
  group.scope_id = "s";
  group.notebook_id = notebook_id;
  group.title = "Group";
  group.context_version_id = "c";
  group.members = {ItemRef{"sum", "sum-v"}};
  // A marker that cannot be mistaken for a real time. The save has to replace it, here and in the
  // system below, with the one time of the change.
  group.created_at = "stale";
  change.scopes = {group};
  System system;
  system.id = "sys-v";
  system.system_id = "sys";
  system.notebook_id = notebook_id;
  system.scope = ScopeRef{"s", "g1"};
  // The system's equations, the group's members and the document's items are the same list, so all
  // three name exactly the version sum-v.
  system.equations = group.members;
  system.unknowns = {"s:x"};
  system.created_at = "stale";
  change.systems = {system};
  Document document;
  document.id = "doc";
  document.notebook_id = notebook_id;
  document.items = group.members;
  document.connected_scopes = {ScopeRef{"s", "g1"}};
  document.connected_systems = {SystemRef{"sys", "sys-v"}};
  change.document = document;
  change.connected_selection = std::move(selection);
  return change;
}

// Revision 1 is what a notebook expects before its first command, and the command id is fixed, so
// each envelope is meant for one command on a fresh notebook. The payload stays empty because the
// change itself travels in PreparedInputs.
nlohmann::json accept_envelope(const std::string& notebook_id) {
  return {{"commandId", "c1"},
          {"notebookId", notebook_id},
          {"expectedRevision", 1},
          {"payload", nlohmann::json::object()}};
}

TEST(ConnectedChangeSave, AnAcceptedGroupIsStoredUnderOneTimeWithItsSelection) {
  TestNotebook notebook;
  auto& db = notebook.connection();
  const std::string& id = notebook.notebook_id;
  const nlohmann::json selection = {{"scopeId", "s"}, {"itemId", "sum"}, {"systemId", "sys"}};
  PreparedDocumentChange change = accepted_group(id, selection);
  // Selecting an item clears the algebra selection; the one the change
  // carries is still what the view shows afterwards.
  change.selected_item_id = "sum";
  PreparedInputs inputs;
  inputs.document_change = std::make_shared<const PreparedDocumentChange>(std::move(change));
  auto answer = apply_notebook_command(notebook.store, "accept_algebra_scope",
                                       read_received_mutation(accept_envelope(id)), inputs);
  ASSERT_TRUE(answer) << answer.error().message;

  // The member's time serves as the reference: the group and the system must carry the same one.
  // Comparing the three with each other avoids having to know the clock.
  const std::string created = store_read_math_item(db, "math_items", id, "sum-v").value().created_at;
  EXPECT_NE(created, "stale");
  EXPECT_EQ(store_read_connected_scope(db, "algebra_scope_versions", id, "g1").value().created_at, created);
  EXPECT_EQ(store_read_connected_system(db, "algebra_system_versions", id, "sys-v").value().created_at, created);
  EXPECT_EQ(store_read_connected_view(db, id).value()["selection"], selection);
  // The query has no filter because this notebook has had a single command applied, so the one
  // action row is the one meant.
  EXPECT_EQ(store_query_value<std::string>(db, "SELECT json_extract(data,'$.kind') FROM notebook_actions").value(),
            "accept_algebra_scope");

  // A selection naming no group of the new document refuses the change
  // whole: the command rolls back and nothing of it stays.
  TestNotebook other;
  PreparedInputs refused;
  // The document names only the group of scope "s", so "elsewhere" matches none. The selection is
  // checked after the versions are written and the document's head has moved, so the zero counts
  // below come from the rollback and not from an early refusal.
  refused.document_change = std::make_shared<const PreparedDocumentChange>(
      accepted_group(other.notebook_id, {{"scopeId", "elsewhere"}}));
  auto refusal = apply_notebook_command(other.store, "accept_algebra_scope",
                                        read_received_mutation(accept_envelope(other.notebook_id)), refused);
  ASSERT_FALSE(refusal);
  EXPECT_EQ(refusal.error().message, "Select an active algebra group.");
  EXPECT_EQ(testing::table_row_counts(other.connection())["algebra_scope_versions"], 0);
  EXPECT_EQ(testing::table_row_counts(other.connection())["math_documents"], 0);
}

// Two groups in the current document "doc": g1 (x + y = a and x - y = 1,
// with a = 3 and the system "sys" of both) and g2 in scope "t" (x = 2, with
// the system "other").
struct TwoGroups {
  // The notebook member is already constructed when this body runs. The order matters to the
  // tests, which find g1 and "sys" at index 0 of the document's lists and g2 and "other" at index
  // 1.
  TwoGroups() {
    ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
    sum = rows.item("sum", "x + y = a");
    difference = rows.item("difference", "x - y = 1");
    const ItemRef lone = rows.item("lone", "x = 2", "t");
    rows.group("g1", rows.context("c1", {testing::given_value("a", 3)}), {sum, difference},
               {ScopeBinding{"s:a", "sum"}});
    rows.group("g2", rows.context("c2", {}, "t"), {lone}, {}, "t");
    rows.system("sys", "sys-v", ScopeRef{"s", "g1"}, {sum, difference}, {"s:x", "s:y"});
    rows.system("other", "other-v", ScopeRef{"t", "g2"}, {lone}, {"t:x"});
    rows.current_document("doc");
  }

  // Reads a fresh copy each time, so a test can edit the document it gets without touching the
  // stored one. Both value() calls throw if the read failed or there is no current document.
  Document document() {
    return store_read_current_document(notebook.connection(), notebook.notebook_id).value().value();
  }
  // Updates the caller's document in place, so a test that needs the earlier state must copy it
  // first. A failed read of the sources aborts, since gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  Result<bool> refresh(Document& document, bool cleared = false) {
    auto current = store_read_current_sources(notebook.connection(), notebook.notebook_id);
    if (!current) std::abort();
    return store_refresh_connected_groups(notebook.connection(), notebook.notebook_id, document, cleared, *current);
  }
  // Reads any version by its id, including ones the document has since replaced, because old
  // versions stay in the table. A missing version throws and so fails the test.
  Scope group(const std::string& version) {
    return store_read_connected_scope(notebook.connection(), "algebra_scope_versions", notebook.notebook_id, version)
        .value();
  }
  System system(const std::string& version) {
    return store_read_connected_system(notebook.connection(), "algebra_system_versions", notebook.notebook_id, version)
        .value();
  }

  TestNotebook notebook;
  ItemRef sum;
  ItemRef difference;
};

TEST(ConnectedGroupRefresh, GroupsWhoseItemsAndSourcesStandAreLeftAlone) {
  TwoGroups book;
  // Taken before the refresh, so that equal counts afterwards show that no version was appended,
  // not even one the document does not name.
  const auto before = testing::table_row_counts(book.notebook.connection());
  Document document = book.document();
  const Document read = document;
  auto refreshed = book.refresh(document);
  ASSERT_TRUE(refreshed) << refreshed.error().message;
  EXPECT_FALSE(*refreshed);
  EXPECT_EQ(document, read);
  EXPECT_EQ(testing::table_row_counts(book.notebook.connection()), before);

  // Nor does the review of the document's sources write a document.
  ASSERT_TRUE(store_review_document_sources(book.notebook.connection(), book.notebook.notebook_id, false));
  EXPECT_EQ(testing::table_row_counts(book.notebook.connection()), before);
}

// Only items of g1 change in these cases. The group g2 and its system must therefore keep their
// versions while g1 and "sys" each gain one, which shows that a change stays within the groups it
// concerns.
TEST(ConnectedGroupRefresh, ANewerOrRemovedMemberGivesTheGroupAndItsSystemsNewVersions) {
  struct Case {
    const char* what;
    std::vector<ItemRef> items;           // the revised document's items
    std::vector<ItemRef> members;         // of the new group version
    std::vector<ItemRef> equations;       // of the new version of "sys"
  };
  // No row is written for sum-v2. The refresh matches members to the document's references by item
  // id, so "sum" moves from sum-v to sum-v2 without the new version being stored.
  const ItemRef newer_sum{"sum", "sum-v2"};
  const ItemRef lone{"lone", "lone-v"};
  const Case cases[] = {
      {"a newer version of a member", {newer_sum, {"difference", "difference-v"}, lone},
       {newer_sum, {"difference", "difference-v"}}, {newer_sum, {"difference", "difference-v"}}},
      // An equation whose item left the document stays in the system.
      {"a member no longer in the document", {{"sum", "sum-v"}, lone}, {{"sum", "sum-v"}},
       {{"sum", "sum-v"}, {"difference", "difference-v"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh notebook for each case, because a refresh appends rows and the next case has to
    // start from g1 and sys-v again.
    TwoGroups book;
    Document document = book.document();
    // Changes the items in this copy only. "lone" stays in both lists at its old version, which is
    // what keeps g2 current.
    document.items = c.items;
    auto refreshed = book.refresh(document);
    ASSERT_TRUE(refreshed) << refreshed.error().message;
    EXPECT_TRUE(*refreshed);

    ASSERT_EQ(document.connected_scopes.size(), 2u);
    EXPECT_EQ(document.connected_scopes[1], (ScopeRef{"t", "g2"}));
    const Scope old_group = book.group("g1");
    const Scope group = book.group(document.connected_scopes[0].version_id);
    EXPECT_EQ(group.parent_id, "g1");
    EXPECT_EQ(group.members, c.members);
    // The given value a = 3 still cites a current source, so the new group version shares the old
    // context and no context version is added.
    EXPECT_EQ(group.context_version_id, "c1");
    EXPECT_EQ(group.title, old_group.title);
    EXPECT_EQ(group.bindings, old_group.bindings);
    // A refreshed version takes over the time of the version it replaces, whereas an accepted
    // change stamps its versions with its own time.
    EXPECT_EQ(group.created_at, old_group.created_at);

    ASSERT_EQ(document.connected_systems.size(), 2u);
    EXPECT_EQ(document.connected_systems[1], (SystemRef{"other", "other-v"}));
    const System system = book.system(document.connected_systems[0].version_id);
    EXPECT_EQ(system.system_id, "sys");
    EXPECT_EQ(system.parent_id, "sys-v");
    // The system must follow its group: group.id is the version just written, not g1, so system
    // and document agree on the current group.
    EXPECT_EQ(system.scope, (ScopeRef{"s", group.id}));
    EXPECT_EQ(system.equations, c.equations);
    EXPECT_EQ(system.unknowns, book.system("sys-v").unknowns);
  }
}

// The three given values cover the three outcomes: a = 3 cites a current source and stays, x = 1
// cites a page that is not there and goes, and y = 2 has no "sources" at all and stays.
TEST(ConnectedGroupRefresh, AGivenValueOnARemovedSourceLeavesWithANewContext) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  nlohmann::json removed = testing::given_value("x", 1);
  // No page version "gone" exists in this notebook, so it cannot be among the current sources.
  removed["sources"] = {{{"kind", "page"}, {"pageVersionId", "gone"}}};
  nlohmann::json untyped = testing::given_value("y", 2);
  untyped.erase("sources");
  rows.group("g1", rows.context("c1", {testing::given_value("a", 3), removed, untyped}), {sum});
  rows.current_document("doc");

  Document document = store_read_current_document(notebook.connection(), notebook.notebook_id).value().value();
  auto current = store_read_current_sources(notebook.connection(), notebook.notebook_id);
  ASSERT_TRUE(current);
  auto refreshed =
      store_refresh_connected_groups(notebook.connection(), notebook.notebook_id, document, false, *current);
  ASSERT_TRUE(refreshed) << refreshed.error().message;
  EXPECT_TRUE(*refreshed);
  const Scope group = store_read_connected_scope(notebook.connection(), "algebra_scope_versions",
                                               notebook.notebook_id, document.connected_scopes[0].version_id)
                          .value();
  // The member is unchanged, so the dropped given value alone was enough to give the group a new
  // version.
  EXPECT_EQ(group.members, std::vector<ItemRef>{sum});
  const Context context =
      store_read_math_context(notebook.connection(), "math_contexts", notebook.notebook_id, group.context_version_id)
          .value();
  EXPECT_EQ(context.parent_id, "c1");
  EXPECT_EQ(context.scope_id, "s");
  // The values that remain keep their order and content. The one without "sources" is carried over
  // as it was, without an empty list being added.
  EXPECT_EQ(context.given_values, (std::vector<nlohmann::json>{testing::given_value("a", 3), untyped}));
}

TEST(ConnectedGroupRefresh, ClearingTheThoughtEmptiesTheGroupsOnce) {
  TwoGroups book;
  const auto before = testing::table_row_counts(book.notebook.connection());
  Document document = book.document();
  // The first call answers true because the lists had entries to remove. The second, on the same
  // document, answers false because they are already empty, so a caller can use the answer to
  // decide whether anything changed.
  EXPECT_TRUE(book.refresh(document, true).value());
  EXPECT_TRUE(document.connected_scopes.empty());
  EXPECT_TRUE(document.connected_systems.empty());
  EXPECT_FALSE(book.refresh(document, true).value());
  EXPECT_EQ(testing::table_row_counts(book.notebook.connection()), before);

  // Through the review of the sources: the new document holds no group.
  ASSERT_TRUE(store_review_document_sources(book.notebook.connection(), book.notebook.notebook_id, true));
  const Document cleared = book.document();
  EXPECT_EQ(cleared.parent_id, "doc");
  EXPECT_TRUE(cleared.items.empty());
  EXPECT_TRUE(cleared.connected_scopes.empty());
  EXPECT_TRUE(cleared.connected_systems.empty());
}

// The facts of a question as the tutor is told them: read from the store,
// then built from the records.
Result<nlohmann::json> connected_facts(StoreConnection& connection, const std::string& notebook_id,
                                     const nlohmann::json& payload) {
  // The same payload is read twice, once as the request for the stored records and once as the
  // group request the facts are built for. An error from either step is passed on unchanged, so a
  // test can check its code and sentence.
  auto records = store_read_connected_question(connection, notebook_id, read_review_load_payload(payload));
  if (!records) return std::unexpected(std::move(records.error()));
  auto facts = connected_question_facts(*records, read_connected_group_request(payload));
  if (!facts) return std::unexpected(std::move(facts.error()));
  return wire_write_connected_question_facts_value(*facts);
}

// Keeps the order of the closure, because that order is part of what the tests check.
std::vector<std::string> closure_ids(const nlohmann::json& facts) {
  std::vector<std::string> ids;
  for (const nlohmann::json& reference : facts["inputs"]["closure"]) ids.push_back(reference["itemId"]);
  return ids;
}

TEST(ConnectedQuestionFacts, TheClosureIsTakenLastInFirstOut) {
  TestNotebook notebook;
  auto& db = notebook.connection();
  ConnectedGroupRows rows(db, notebook.notebook_id);
  const ItemRef a = rows.item("A", "x + y = a");
  const ItemRef b = rows.item("B", "x = 1");
  const ItemRef c = rows.item("C", "y = 2");
  const ItemRef d = rows.item("D", "a := 3");
  // C uses y, yet this value must not count as used: its symbolId is the number 7 and not a
  // symbol's text, so it matches no letter.
  nlohmann::json unused = testing::given_value("y", 2);
  unused["symbolId"] = 7;
  Context context;
  context.id = "c";
  context.notebook_id = notebook.notebook_id;
  context.scope_id = "s";
  // The context is built by hand because it needs assumptions as well as given values. These put B
  // and C on the work list next to the item asked about.
  context.assumptions = {b, c};
  context.given_values = {testing::given_value("x", 1), unused, testing::given_value("q", 5)};
  ASSERT_TRUE(store_insert_record(db, "math_contexts", notebook.notebook_id, context.id, context));
  // The binding says that the letter a is defined by D. It is the only thing that brings D into
  // the closure, since D is neither asked about nor assumed.
  const ScopeRef group = rows.group("g1", "c", {a, b, c, d}, {ScopeBinding{"s:a", "D"}});

  // The question names A; the assumptions B and C come after it on the
  // work list, so C is taken first and D, which A uses, last.
  auto answer = store_resolve_guide_step(db, notebook.notebook_id, question_context::ConnectedItem{a, group});
  ASSERT_TRUE(answer) << answer.error().message;
  ASSERT_TRUE(answer->has_value());
  const nlohmann::json& facts = (**answer)["facts"];
  // The work list starts as A, B, C and is taken from its end: C, then B, then A. Taking A adds D
  // through the bound letter a, and D is taken last.
  EXPECT_EQ(closure_ids(facts), (std::vector<std::string>{"C", "B", "A", "D"}));
  ASSERT_EQ(facts["closure"].size(), 4u);
  EXPECT_EQ(facts["closure"][3]["authoredText"], "a := 3");
  // x is used by A and B, so its value is listed. The value for q is left out because no equation
  // of the closure contains q.
  EXPECT_EQ(facts["inputs"]["usedGivens"], nlohmann::json::array({testing::given_value("x", 1)}));
  EXPECT_EQ(facts["inputs"]["contextVersionId"], "c");
  EXPECT_EQ(facts["scope"]["id"], "g1");
  EXPECT_EQ(facts["requested"]["item"]["itemId"], "A");
}

TEST(ConnectedQuestionFacts, AtMostOneHundredItemsAreTold) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  std::vector<ItemRef> equations;
  // The loop includes 100, so it makes 101 items, e0 to e100.
  for (int i = 0; i <= 100; ++i) equations.push_back(rows.item("e" + std::to_string(i), "x = " + std::to_string(i)));
  const std::string context = rows.context("c");
  // Leaves out e100, which gives exactly one hundred equations. Neither group has bindings,
  // assumptions or definitions, so each closure is just the system's own equations and the two
  // systems fall on either side of the limit.
  const std::vector<ItemRef> hundred(equations.begin(), equations.end() - 1);
  rows.system("hundred", "hundred-v", rows.group("g100", context, hundred), hundred, {"s:x"});
  rows.system("more", "more-v", rows.group("g101", context, equations), equations, {"s:x"});

  auto facts = connected_facts(notebook.connection(), notebook.notebook_id,
                             {{"system", {{"systemId", "hundred"}, {"versionId", "hundred-v"}}}});
  ASSERT_TRUE(facts) << facts.error().message;
  EXPECT_EQ((*facts)["closure"].size(), 100u);
  auto over = connected_facts(notebook.connection(), notebook.notebook_id,
                            {{"system", {{"systemId", "more"}, {"versionId", "more-v"}}}});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "invalid_request");
  EXPECT_EQ(over.error().message, "The context exceeds one hundred mathematical items.");
}

TEST(ConnectedQuestionFacts, ABrokenBindingOrAForeignItemFailsOnlyWhereItIsUsed) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef difference = rows.item("difference", "x - y = 1");
  // "gone" is no member of the group, yet the group can be stored and read. The binding matters
  // only once a question reaches an equation that contains a.
  rows.group("g1", rows.context("c"), {sum, difference}, {ScopeBinding{"s:a", "gone"}});
  const nlohmann::json group = {{"scopeId", "s"}, {"versionId", "g1"}};

  struct Case {
    const char* what;
    nlohmann::json payload;
    const char* code;  // nullptr: answered
    const char* message;
  };
  // In the third case both "sum" and "difference-v" exist in the group, but not as one reference.
  // The item id and the version must match the same member together.
  const Case cases[] = {
      {"a member using no bound letter",
       {{"scope", group}, {"item", {{"itemId", "difference"}, {"versionId", "difference-v"}}}}, nullptr, ""},
      {"a member using the letter whose definition left",
       {{"scope", group}, {"item", {{"itemId", "sum"}, {"versionId", "sum-v"}}}}, "missing_dependency",
       "A selected definition was removed."},
      {"a member's item in another version",
       {{"scope", group}, {"item", {{"itemId", "sum"}, {"versionId", "difference-v"}}}}, "invalid_request",
       "Choose an item from this exact group."},
      {"neither a group nor a system", {{"item", {{"itemId", "sum"}, {"versionId", "sum-v"}}}}, "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto facts = connected_facts(notebook.connection(), notebook.notebook_id, c.payload);
    if (c.code == nullptr) {
      ASSERT_TRUE(facts) << facts.error().message;
      // x - y = 1 contains no bound letter, so the closure holds just the item asked about and the
      // broken binding is never followed.
      EXPECT_EQ(closure_ids(*facts), std::vector<std::string>{"difference"});
      continue;
    }
    ASSERT_FALSE(facts);
    EXPECT_EQ(facts.error().code, c.code);
    EXPECT_EQ(facts.error().message, c.message);
  }
}

TEST(ConnectedItemFamily, OnlyTheExactConnectedFamilyIsOne) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  rows.item("sum", "x + y = a");
  const nlohmann::json family = {{"id", "scalar-v1"}, {"version", 2}};
  struct Case {
    const char* version;
    std::optional<nlohmann::json> family;  // none: no meaning at all
    bool connected;
  };
  // The family must match exactly, so an extra member such as "note" rules it out. The 2.0 row
  // matters because nlohmann's == treats 2 and 2.0 as equal: a plain comparison of the two objects
  // would accept it.
  const Case cases[] = {
      {"exact", family, true},
      {"noted", nlohmann::json{{"id", "scalar-v1"}, {"version", 2}, {"note", "x"}}, false},
      {"geometry", nlohmann::json{{"id", "scalar-v1"}, {"version", 3}}, false},
      {"written-as-real", nlohmann::json{{"id", "scalar-v1"}, {"version", 2.0}}, false},
      {"uninterpreted", std::nullopt, false},
  };
  // A stored item serves as the template. Each case changes only its version id and meaning, so
  // the answers can differ only because of the family.
  Item item = store_read_math_item(notebook.connection(), "math_items", notebook.notebook_id, "sum-v").value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    item.id = c.version;
    item.meaning = c.family ? std::optional<nlohmann::json>(nlohmann::json{{"family", *c.family}, {"payload", nullptr}})
                            : std::nullopt;
    ASSERT_TRUE(store_insert_record(notebook.connection(), "math_items", notebook.notebook_id, item.id, item));
    auto answer = store_is_connected_algebra_item(
        notebook.connection(),
        read_item_version_arguments({{"notebookId", notebook.notebook_id}, {"versionId", c.version}}));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, c.connected);
  }
  // Uses the version "exact", which the loop stored and found to be connected, so the null itemId
  // is the only possible cause of the refusal. A null is compared like any other value, while an
  // absent itemId is not checked.
  auto refused = store_is_connected_algebra_item(
      notebook.connection(),
      read_item_version_arguments({{"notebookId", notebook.notebook_id}, {"versionId", "exact"}, {"itemId", nullptr}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The item identity differs from its version.");
}

TEST(ConnectedGroupLoading, AGroupAndItsMembersAreLoadedOnce) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef difference = rows.item("difference", "x - y = 1");
  const std::string context = rows.context("c", {testing::given_value("a", 3)});
  const ScopeRef first = rows.group("g1", context, {sum, difference});
  // Shares both its context and its member with g1, so loading it after g1 may add the group and
  // nothing else.
  const ScopeRef second = rows.group("g2", context, {difference});

  MathDocumentState state = empty_state(notebook);
  ASSERT_TRUE(store_load_connected_group(notebook.connection(), state, first));
  ASSERT_TRUE(store_load_connected_group(notebook.connection(), state, second));
  EXPECT_EQ(item_ids(state), (std::vector<std::string>{"sum-v", "difference-v"}));
  ASSERT_EQ(state.contexts.size(), 1u);
  EXPECT_EQ(state.contexts[0].given_values, std::vector<nlohmann::json>{testing::given_value("a", 3)});
  ASSERT_EQ(state.scopes.size(), 2u);

  // A group already in the state is not read again: with its row gone the
  // load still succeeds and adds nothing.
  ASSERT_TRUE(store_execute(notebook.connection(), "DELETE FROM algebra_scope_versions WHERE id='g1'"));
  ASSERT_TRUE(store_load_connected_group(notebook.connection(), state, first));
  EXPECT_EQ(state.scopes.size(), 2u);
  // g9 is not in the state, so the store is asked and finds no row. This contrasts with g1 above,
  // whose row is missing too but which was already loaded.
  expect_refused(store_load_connected_group(notebook.connection(), state, ScopeRef{"s", "g9"}), "not_found",
                 "This record does not belong to the notebook.");
}

TEST(ConnectedGroupLoading, AVersionMustMatchWhatNamesIt) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef elsewhere = rows.item("elsewhere", "x = 2", "t");
  const std::string context = rows.context("c");
  const std::string other_context = rows.context("c-other", {}, "t");
  // The row helper stores these groups without checking them, so each of the three after g-ok
  // carries one mismatch that only the loader can notice: a context of scope t, a member of scope
  // t, and a member whose item id does not belong to its version.
  rows.group("g-ok", context, {sum});
  rows.group("g-context", other_context, {sum});
  rows.group("g-scope", context, {elsewhere});
  rows.group("g-ids", context, {ItemRef{"difference", "sum-v"}});
  const ScopeRef ok{"s", "g-ok"};
  rows.system("sys", "sys-v", ok, {sum}, {"s:x"});

  struct Case {
    const char* what;
    ScopeRef group;
    const char* message;
  };
  const Case cases[] = {
      {"another group's id", {"t", "g-ok"}, "The group identity differs from its version."},
      {"a context of another group", {"s", "g-context"}, "The context belongs to another group."},
      {"a member of another scope", {"s", "g-scope"}, "The group contains an invalid member."},
      {"a member named by another item id", {"s", "g-ids"}, "The group contains an invalid member."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new state for each case: a failed load may leave a state partly filled, and records
    // already in it would not be read again.
    MathDocumentState state = empty_state(notebook);
    expect_refused(store_load_connected_group(notebook.connection(), state, c.group), "invalid_request", c.message);
  }
  MathDocumentState state = empty_state(notebook);
  expect_refused(store_load_connected_system(notebook.connection(), state, SystemRef{"other", "sys-v"}),
                 "invalid_request", "The system identity differs from its version.");

  // A version of another notebook is not this notebook's.
  const std::string stranger = testing::add_test_notebook(notebook.store);
  // The same connection and a valid reference, but a state of the other notebook. The lookup goes
  // by the state's notebook, so the row is not found although it exists in the store.
  MathDocumentState foreign;
  foreign.notebook_id = stranger;
  expect_refused(store_load_connected_group(notebook.connection(), foreign, ok), "not_found",
                 "This record does not belong to the notebook.");
}

TEST(ConnectedReferenceResolution, PayloadReferencesAreReadByTheirType) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ScopeRef group = rows.group("g1", rows.context("c"), {sum});
  rows.system("sys", "sys-v", group, {sum}, {"s:x"});
  const nlohmann::json scope_ref = {{"scopeId", "s"}, {"versionId", "g1"}};
  const nlohmann::json system_ref = {{"systemId", "sys"}, {"versionId", "sys-v"}};

  struct Case {
    nlohmann::json payload;
    std::size_t groups;
    std::size_t systems;
    const char* refusal;  // nullptr: resolved
  };
  // A scope that is no object, such as "g1" or an array, is ignored, but an object without
  // versionId is refused. A system is skipped only when absent or null, so the text "sys-v" is
  // refused. A system also brings its group, hence one group for the system alone and still one
  // when the scope names that same group.
  const Case cases[] = {
      {nlohmann::json::object(), 0, 0, nullptr},
      {{{"scope", "g1"}}, 0, 0, nullptr},
      {{{"scope", nlohmann::json::array({"s", "g1"})}}, 0, 0, nullptr},
      {{{"scope", scope_ref}}, 1, 0, nullptr},
      {{{"scope", nullptr}, {"system", nullptr}}, 0, 0, nullptr},
      {{{"system", system_ref}}, 1, 1, nullptr},
      {{{"scope", scope_ref}, {"system", system_ref}}, 1, 1, nullptr},
      {{{"system", "sys-v"}}, 0, 0, "invalid_data"},
      {{{"scope", {{"scopeId", "s"}}}}, 0, 0, "invalid_data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    // This state has no current document, so whatever is loaded comes from the payload.
    MathDocumentState state = empty_state(notebook);
    auto resolved = store_resolve_connected_refs(notebook.connection(), state, read_review_load_payload(c.payload));
    if (c.refusal != nullptr) {
      expect_refused(resolved, c.refusal, "The notebook command or stored record is invalid.");
      continue;
    }
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(state.scopes.size(), c.groups);
    EXPECT_EQ(state.systems.size(), c.systems);
  }
}

TEST(ConnectedReferenceResolution, TheReviewLoaderBringsTheDocumentsGroupsAndSystems) {
  TestNotebook notebook;
  ConnectedGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef difference = rows.item("difference", "x - y = 1");
  const ItemRef given = rows.item("given", "a = 3");
  const ScopeRef first = rows.group("g1", rows.context("c1", {testing::given_value("a", 3)}), {sum, difference});
  // "given" comes first in this group, but "sum" was already loaded with g1. The items therefore
  // end up as sum-v, difference-v, given-v, with "sum" in its earlier place.
  rows.group("g2", rows.context("c2"), {given, sum});
  rows.system("sys", "sys-v", first, {sum, difference}, {"s:x", "s:y"});
  rows.current_document("doc");

  // The request names only the notebook, so the groups, the system, their contexts and their
  // members are all found through the current document.
  auto review =
      store_load_item_review(notebook.connection(), read_review_load_request({{"notebookId", notebook.notebook_id}}));
  ASSERT_TRUE(review) << review.error().message;
  const MathDocumentState& state = review->state;
  ASSERT_EQ(state.scopes.size(), 2u);
  EXPECT_EQ(state.scopes[0].id, "g1");
  EXPECT_EQ(state.scopes[1].id, "g2");
  ASSERT_EQ(state.systems.size(), 1u);
  EXPECT_EQ(state.systems[0].scope, first);
  EXPECT_EQ(item_ids(state), (std::vector<std::string>{"sum-v", "difference-v", "given-v"}));
  std::vector<std::string> contexts;
  for (const Context& context : state.contexts) contexts.push_back(context.id);
  EXPECT_EQ(contexts, (std::vector<std::string>{"c1", "c2"}));

  // A group the document names but the store no longer holds fails the review.
  ASSERT_TRUE(store_execute(notebook.connection(), "DELETE FROM algebra_scope_versions WHERE id='g2'"));
  auto broken =
      store_load_item_review(notebook.connection(), read_review_load_request({{"notebookId", notebook.notebook_id}}));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, "not_found");
}

}  // namespace
}  // namespace kelvra::app::connected_store_test
