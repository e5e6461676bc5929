/*
 * Runs the review, accept, read, undo and remove commands by name through a service on a test
 * store and checks their answers and what the document holds afterwards. ConnectedNotebook reaches
 * its group through the commands themselves, while PairNotebook writes finished rows with fixed
 * ids such as "doc" and "sum-v", which the tests can then name. Where a command must store
 * nothing, the test takes the revision before and after it. Reads of the revision take the store
 * lock for themselves and let it go before the next command runs.
 */
#include "app/service/connected_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "app/store/sql.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/operation_documents.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::connected_commands_test {
namespace {

using nlohmann::json;
using testing::TestService;

// The review and the accept are both expected to answer this same text when no permit is free.
constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

// Gives -1 when the lock or the query fails. The guard lives until the return, so the caller holds
// no lock when it runs its next command.
std::int64_t revision_of(TestService& test, const std::string& notebook) {
  auto guard = lock_notebook_store(*test.service);
  if (!guard) return -1;
  auto value = store_query_value<std::int64_t>(guard->connection(), "SELECT revision FROM notebooks WHERE id=?1",
                                               {notebook});
  return value ? *value : -1;
}

// A notebook on a real store whose draft x + y = a, x − y = 1, a = 3 is
// connected through the service as the window does it: prepared, reviewed
// (a = 3 as a given line) and accepted with the mapping confirmed.
struct ConnectedNotebook {
  TestService test;
  std::string id = test.create_notebook();

  // Changes the notebook as well as building a request: it saves the draft and prepares its items.
  // A test that compares revisions must therefore call it before taking the first one.
  json review_request() {
    EXPECT_TRUE(test.run("save_expression_draft", test.edit(id, {{"expression", "x + y = a\nx - y = 1\na = 3"}})));
    auto prepared = test.run("prepare_math_items", test.edit(id, json::object()));
    EXPECT_TRUE(prepared) << prepared.error().message;
    // The three choices stand in the order of the three draft lines, so the last one, "given",
    // belongs to a = 3. If preparing failed, the batch id is null and the request can still be
    // built.
    return {{"notebookId", id},
            {"batchId", prepared ? (*prepared)["changes"]["mathReviewBatchId"] : json()},
            {"choices", json::array({{{"mode", "acceptMeaning"}}, {{"mode", "acceptMeaning"}}, {{"mode", "given"}}})}};
  }

  // The accept envelope of a review's answer.
  json accept_of(const json& review) {
    // Starts from the proposal the review carried back and adds the document the review was made
    // on, so an accept is tied to that document and not to the one current when it is sent. The
    // notebook id leaves the payload because test.edit is given it separately.
    json payload = review["proposal"];
    payload.erase("notebookId");
    payload["baseDocumentId"] = review["baseDocumentId"];
    payload["mappingConfirmed"] = true;
    return test.edit(id, std::move(payload));
  }

  // Returns null when the review fails. After the accept it reads the group from the stored
  // document and not from the accept's answer, so the reference it gives is the one the document
  // really holds.
  json connect() {
    auto review = test.run("review_algebra_scope", review_request());
    EXPECT_TRUE(review) << review.error().message;
    if (!review) return json();
    auto accepted = test.run("accept_algebra_scope", accept_of(*review));
    EXPECT_TRUE(accepted) << accepted.error().message;
    return group();
  }

  std::string query_text(const char* sql) { return test.query_text(id, sql); }

  std::int64_t revision() { return revision_of(test, id); }

  std::string document_id() {
    return query_text("SELECT document_id FROM math_document_heads WHERE notebook_id=?1");
  }

  // The current document as stored.
  json document() { return test.current_document(id); }

  // The reference of the document's first group: the group's current version.
  json group() {
    // A reference may be stored as a pair or as an object, and both come out as an object: ["s",
    // "g1"] becomes scopeId "s" with versionId "g1". A missing document or an empty group list
    // gives null.
    const json listed = document();
    if (!listed.is_object() || listed["algebraScopes"].empty()) return json();
    const json& first = listed["algebraScopes"][0];
    return first.is_array() ? json{{"scopeId", first[0]}, {"versionId", first[1]}} : first;
  }

  // set_algebra_context giving a the value n in the current document.
  json given_a(const json& scope, std::int64_t n) {
    // A symbol is named by its group's id and its letter, so a in group "s" is "s:a". The base
    // document is read at the time of the call, so the edit must be built after any edit it is
    // meant to follow.
    const json given = {{"symbolId", scope["scopeId"].get<std::string>() + ":a"}, {"value", testing::exact_value(n)}};
    return test.edit(id, {{"baseDocumentId", document_id()}, {"scope", scope}, {"givenValues", json::array({given})}});
  }

  // remove_math_item of the item, naming no group; the group's commands
  // hold every edit to the document it was prepared on.
  json removal(const json& item) { return test.edit(id, {{"baseDocumentId", document_id()}, {"item", item}}); }

  // A failed read is recorded as a test failure and gives null, so the caller goes on with an
  // empty value instead of throwing on a missing answer.
  json read_group(const json& scope) {
    auto read = test.run("read_algebra_scope", {{"notebookId", id}, {"scope", scope}});
    EXPECT_TRUE(read) << read.error().message;
    return read ? *read : json();
  }

  // The member whose text is `text`, as an ItemRef.
  json member(const json& scope, std::string_view text) {
    // Compares the authored text exactly and returns the first match. The member's own `id` is its
    // version, so it becomes `versionId` in the reference. When nothing matches, the test is
    // marked as failed and null is returned.
    const json members = read_group(scope)["members"];
    for (const json& item : members) {
      if (item["authoredText"] == text) return {{"itemId", item["itemId"]}, {"versionId", item["id"]}};
    }
    ADD_FAILURE() << "no member " << text;
    return json();
  }
};

// x + y = a, x − y = 1 with a = 3 written as the group "s" (version "g1")
// with the system "sys" of x and y in the current document "doc".
struct PairNotebook {
  TestService test;
  std::string id = test.create_notebook();
  // Members are initialised in the order they are declared, so `test` and `id` must stay above
  // this one. The guard ends with the lambda, which frees the store before the first command. If
  // the lock cannot be taken, `solve` is null.
  json solve = [this] {
    auto guard = lock_notebook_store(*test.service);
    return guard ? testing::write_pair_system(guard->connection(), id) : json();
  }();
};

// The group can be named by its own reference or through one of its systems, and both must give
// equal answers. The two refusals at the end differ: a group read that names neither is an invalid
// request, while a system read given only a scope is invalid data.
TEST(ConnectedCommands, ReadsAnswerTheGroupAndASystemUnderTheStoreLock) {
  PairNotebook notebook;
  TestService& test = notebook.test;
  const json group = notebook.solve["scope"];
  auto read = test.run("read_algebra_scope", {{"notebookId", notebook.id}, {"scope", group}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["members"].size(), 2u);
  EXPECT_TRUE((*read)["dependenciesCurrent"]);
  EXPECT_TRUE(read->contains("graph"));

  // Named through its system, the group reads the same.
  auto through_system = test.run("read_algebra_scope", {{"notebookId", notebook.id}, {"system", notebook.solve["system"]}});
  ASSERT_TRUE(through_system) << through_system.error().message;
  EXPECT_EQ(*through_system, *read);

  auto system = test.run("read_algebra_system", {{"notebookId", notebook.id}, {"system", notebook.solve["system"]}});
  ASSERT_TRUE(system) << system.error().message;
  EXPECT_EQ((*system)["equations"].size(), 2u);
  EXPECT_EQ((*system)["scope"], (*read)["scope"]);

  // A member's own read is its group's.
  auto item = test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", "sum-v"}});
  ASSERT_TRUE(item) << item.error().message;
  EXPECT_EQ((*item)["scope"], (*read)["scope"]);
  EXPECT_EQ((*item)["item"]["id"], "sum-v");
  EXPECT_EQ((*item)["capability"]["status"], "ready");

  testing::expect_command_error(test.run("read_algebra_scope", {{"notebookId", notebook.id}}), "invalid_request",
                                "Choose the exact algebra group version.");
  testing::expect_command_error(test.run("read_algebra_system", {{"notebookId", notebook.id}, {"scope", group}}),
                                "invalid_data", "The notebook command or stored record is invalid.");
}

// The proposal must come back exactly as sent, with the plain name "x", while the reviewed system
// names the same unknown "s:x", qualified by its group. The equal revisions show that the review
// left the notebook as it was.
TEST(ConnectedCommands, ASystemReviewAnswersItsProposalAndStoresNothing) {
  PairNotebook notebook;
  const std::int64_t revision = revision_of(notebook.test, notebook.id);
  const json request = {{"notebookId", notebook.id},
                        {"scope", notebook.solve["scope"]},
                        {"equations", json::array({{{"itemId", "sum"}, {"versionId", "sum-v"}}})},
                        {"unknowns", json::array({"x"})}};
  auto review = notebook.test.run("review_algebra_system", request);
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ((*review)["proposal"], request);
  EXPECT_EQ((*review)["baseDocumentId"], "doc");
  EXPECT_EQ((*review)["system"]["unknowns"], json::array({"s:x"}));
  EXPECT_EQ(revision_of(notebook.test, notebook.id), revision);
}

TEST(ConnectedCommands, ReviewsAndEditsAreRefusedAtOnceWhileEveryPermitIsHeld) {
  ConnectedNotebook notebook;
  // Built before the permits are taken, so that the commands which set up the draft do not run
  // against an exhausted pool.
  const json request = notebook.review_request();
  const std::int64_t revision = notebook.revision();
  auto held = notebook.test.service->computation_permits->try_acquire();
  auto other = notebook.test.service->computation_permits->try_acquire();
  // Both permits must really be held here, or a refusal below would prove nothing. They stay held
  // until the test returns.
  ASSERT_TRUE(held && other);
  testing::expect_command_error(notebook.test.run("review_algebra_scope", request), "computation_busy", kBusy);
  // The refused review gives no proposal to accept, so the payload is made from the request itself
  // with a null base document. The accept is expected to stop at the missing permit, as the review
  // did.
  json accept = request;
  accept.erase("notebookId");
  accept["baseDocumentId"] = nullptr;
  accept["mappingConfirmed"] = true;
  testing::expect_command_error(notebook.test.run("accept_algebra_scope", notebook.test.edit(notebook.id, accept)),
                                "computation_busy", kBusy);
  EXPECT_EQ(notebook.revision(), revision);
}

TEST(ConnectedCommands, ARepeatedAcceptAnswersItsReceiptWithoutComputing) {
  ConnectedNotebook notebook;
  auto review = notebook.test.run("review_algebra_scope", notebook.review_request());
  ASSERT_TRUE(review) << review.error().message;
  // The envelope is built once and sent twice, since the repeat has to be the same edit. Building
  // it again would ask test.edit for a second envelope.
  const json accept = notebook.accept_of(*review);
  auto first = notebook.test.run("accept_algebra_scope", accept);
  ASSERT_TRUE(first) << first.error().message;
  const std::int64_t revision = notebook.revision();

  // With every permit held nothing can compute: the stored receipt answers.
  auto held = notebook.test.service->computation_permits->try_acquire();
  auto other = notebook.test.service->computation_permits->try_acquire();
  auto again = notebook.test.run("accept_algebra_scope", accept);
  ASSERT_TRUE(again) << again.error().message;
  // Both the equal answer and the unchanged revision are needed: the first shows that the receipt
  // came back, the second that the edit was not applied again.
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(notebook.revision(), revision);
}

TEST(ConnectedCommands, AnAcceptAfterAnotherEditIsStaleAndStoresNothing) {
  ConnectedNotebook notebook;
  const json scope = notebook.connect();
  const json sum = notebook.member(scope, "x + y = a");
  const json difference = notebook.member(scope, "x - y = 1");
  // Kept without a notebook id so that it can serve twice: the review gets the id as a field of
  // the request, and the accept gets it through test.edit.
  const json proposal = {{"scope", scope}, {"equations", {sum, difference}}, {"unknowns", {"x", "y"}}};
  json system_review = proposal;
  system_review["notebookId"] = notebook.id;
  auto review = notebook.test.run("review_algebra_system", system_review);
  ASSERT_TRUE(review) << review.error().message;

  // Another edit makes a new document meanwhile.
  auto context = notebook.test.run("set_algebra_context", notebook.given_a(scope, 5));
  ASSERT_TRUE(context) << context.error().message;
  const std::string document = notebook.document_id();
  const std::int64_t revision = notebook.revision();

  json stale = proposal;
  // The base is the document the review saw, not the current one, which the context change has
  // replaced by now. This mismatch is what the accept has to refuse.
  stale["baseDocumentId"] = (*review)["baseDocumentId"];
  testing::expect_command_error(notebook.test.run("accept_algebra_system", notebook.test.edit(notebook.id, stale)),
                                "stale_document", "The document changed. Reopen this review.");
  EXPECT_EQ(notebook.document_id(), document);
  EXPECT_EQ(notebook.revision(), revision);
  EXPECT_TRUE(notebook.document()["algebraSystems"].empty());
}

// Makes three edits and notes the document id before each, so that every undo can be checked
// against the exact document it should return to.
TEST(ConnectedCommands, UndoTakesBackAnAcceptABranchAndAContextChange) {
  ConnectedNotebook notebook;
  const std::string before = notebook.document_id();
  const json scope = notebook.connect();
  const std::string connected = notebook.document_id();
  ASSERT_NE(connected, before);

  auto context = notebook.test.run("set_algebra_context", notebook.given_a(scope, 5));
  ASSERT_TRUE(context) << context.error().message;
  const std::string changed = notebook.document_id();
  const json changed_group = notebook.group();
  // A context change gives the group a new version, so the branch below must name `changed_group`.
  // The older `scope` is no longer the version the document holds.
  EXPECT_NE(changed_group, scope);

  auto branch = notebook.test.run(
      "branch_algebra_scope",
      notebook.test.edit(notebook.id, {{"baseDocumentId", changed}, {"scope", changed_group}, {"title", "Case a = 5"}}));
  ASSERT_TRUE(branch) << branch.error().message;
  EXPECT_EQ(notebook.document()["algebraScopes"].size(), 2u);

  // Undo goes from the newest edit back: first the branch goes, then the context change, then the
  // accept. The ids must be the earlier ones themselves, not new documents with the same content.
  const std::string undone[] = {changed, connected, before};
  for (const std::string& expected : undone) {
    ASSERT_TRUE(notebook.test.run("undo_edit", notebook.test.edit(notebook.id, json::object())));
    EXPECT_EQ(notebook.document_id(), expected);
  }
  // The base group reads as it was before the context changed.
  EXPECT_FALSE(notebook.read_group(changed_group)["dependenciesCurrent"]);
}

// Takes the same removal through both outcomes: refused while a system uses the equation, then
// accepted once that system is gone.
TEST(ConnectedCommands, AMemberLeavesThroughItsGroupUnlessTheGroupStillUsesIt) {
  ConnectedNotebook notebook;
  const json scope = notebook.connect();
  const json sum = notebook.member(scope, "x + y = a");
  const json difference = notebook.member(scope, "x - y = 1");
  auto system = notebook.test.run(
      "accept_algebra_system",
      notebook.test.edit(notebook.id, {{"baseDocumentId", notebook.document_id()},
                                       {"scope", scope},
                                       {"equations", json::array({sum})},
                                       {"unknowns", json::array({"x"})}}));
  ASSERT_TRUE(system) << system.error().message;
  const json systems = notebook.document()["algebraSystems"];
  ASSERT_EQ(systems.size(), 1u);
  // Handles both stored forms of a reference, the pair and the object, as `group()` does for
  // groups, so the commands below get an object either way.
  const json system_ref =
      systems[0].is_array() ? json{{"systemId", systems[0][0]}, {"versionId", systems[0][1]}} : systems[0];
  auto read = notebook.test.run("read_algebra_system", {{"notebookId", notebook.id}, {"system", system_ref}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["equations"].size(), 1u);
  EXPECT_EQ((*read)["equations"][0]["id"], sum["versionId"]);

  // The equation of a current system stays until the system goes.
  const std::int64_t revision = notebook.revision();
  testing::expect_command_error(
      notebook.test.run("remove_math_item", notebook.removal(sum)), "invalid_request",
      "This item is an assumption or an equation of the group. Remove it there first.");
  EXPECT_EQ(notebook.revision(), revision);

  auto dropped = notebook.test.run(
      "remove_algebra_system",
      notebook.test.edit(notebook.id, {{"baseDocumentId", notebook.document_id()}, {"system", system_ref}}));
  ASSERT_TRUE(dropped) << dropped.error().message;
  EXPECT_TRUE(notebook.document()["algebraSystems"].empty());

  // Now a plain remove_math_item, naming no group, takes it out of the group.
  auto removed = notebook.test.run("remove_math_item", notebook.removal(sum));
  ASSERT_TRUE(removed) << removed.error().message;
  const json group = notebook.group();
  // Losing a member gives the group a new version, so its members must be read through the new
  // reference. The old one would still name the version with both equations.
  EXPECT_NE(group, scope);
  const json members = notebook.read_group(group)["members"];
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]["itemId"], difference["itemId"]);
  const json items = notebook.document()["items"];
  for (const json& item : items) EXPECT_NE(item.dump(), sum.dump());
}

}  // namespace
}  // namespace kelvra::app::connected_commands_test
