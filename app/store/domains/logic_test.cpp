/*
 * Runs the logic part of the notebook store against a real test notebook: writing a change,
 * recording commands, paging models, and reading proofs, items and question facts. LogicRows seeds
 * a notebook with the chain proof, its context, items, steps and a current document, and tests add
 * further records through it. The read helpers chain argument parsing, the store read and the
 * building of the answer, so an error from any stage reaches the test as it was. Order matters
 * inside the tests, since a later current document or an already used command id changes what the
 * next call answers.
 */
#include "app/store/domains/logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/foundation/logic/reads.h"
#include "app/store/document_change.h"
#include "app/document/limits.h"
#include "app/store/guide_store.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/record_readers.h"
#include "app/store/view_states.h"
#include "app/testing/logic_documents.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/logic/testing/formula_builders.h"

namespace kelvra::app::logic_store_test {
namespace {

using nlohmann::json;
using testing::ChainProof;
using testing::ref_of;
using testing::TestNotebook;

// The same shape is sent as the proofRef argument and expected back in evidence and proof
// contexts, so both sides of those comparisons come from here.
json ref_json(const ProofRef& ref) { return {{"proofId", ref.proof_id}, {"versionId", ref.version_id}}; }

// The reads as their commands answer them: the records the store hands out,
// then the answer built from them.
template <typename Records, typename Answer>
Result<json> answered(Result<Records> records, Answer answer) {
  // A store error is handed on before the answer is built, so the answer function only runs on
  // records that were read.
  if (!records) return std::unexpected(std::move(records.error()));
  return answer(*records);
}
Result<json> list_models(StoreConnection& db, const json& args) {
  return answered(store_list_logic_models(db, read_logic_model_page_request(args)), logic_model_page_value);
}
Result<json> read_proof(StoreConnection& db, const json& args) {
  return answered(store_read_logic_proof_records(db, read_review_load_request(args)), read_logic_proof);
}
Result<json> read_item_workspace(StoreConnection& db, const json& args) {
  return answered(store_read_logic_item_records(db, read_review_load_request(args)),
                  [](const LogicItemRecords& records) -> Result<json> {
                    // Building the workspace can fail after the records were read, so its error is
                    // passed on separately before the result is turned into JSON.
                    auto workspace = read_logic_item_workspace(records);
                    if (!workspace) return std::unexpected(std::move(workspace.error()));
                    return write_logic_item_workspace_value(*workspace);
                  });
}

// A table name cannot be bound as a SQL parameter, so it is joined into the text; callers pass
// fixed names.
std::int64_t count(StoreConnection& connection, const std::string& table) {
  return store_query_value<std::int64_t>(connection, "SELECT count(*) FROM " + table).value();
}

// ASSERT_TRUE leaves only this helper, not the calling test. A failed write is reported with its
// code and message, and the caller carries on.
template <typename T>
void must(const Result<T>& done) {
  ASSERT_TRUE(done) << done.error().code << ": " << done.error().message;
}

// The small chain proof of the logic foundation's tests (A, A → B, B → C ⊢
// B ∧ C in four lines), written into a real notebook as the workspace
// writes it, with the current document listing it.
class LogicRows {
 public:
  // The context and proof inside chain_ get the notebook's id themselves, so chain() returns them
  // as they were stored. Items, steps and the document are patched only in the copies that are
  // written. A test that hands chain().state.document to the store directly therefore sets
  // notebook_id itself.
  explicit LogicRows(TestNotebook& notebook) : notebook_(notebook), chain_(testing::chain_proof()) {
    chain_.context.notebook_id = id();
    chain_.proof.notebook_id = id();
    write_context(chain_.context);
    for (const Item& item : chain_.state.items) write_item(item);
    for (const Step& step : chain_.state.steps) write_step(step);
    write_proof(chain_.proof);
    Document document = *chain_.state.document;
    document.notebook_id = id();
    testing::insert_current_document(connection(), document);
  }

  const std::string& id() const { return notebook_.notebook_id; }
  StoreConnection& connection() { return notebook_.connection(); }
  const ChainProof& chain() const { return chain_; }
  ProofRef proof_ref() const { return ProofRef{chain_.proof.proof_id, chain_.proof.id}; }

  // The writers take their record by value, so setting the notebook id leaves the caller's record
  // untouched and it can be varied and written again under another id.
  void write_context(LogicContext context) {
    context.notebook_id = id();
    must(store_insert_logic_record_text(connection(), "math_contexts", id(), context.id,
                                        wire_write_logic_context_json(context).value()));
  }
  void write_item(Item item) {
    item.notebook_id = id();
    must(store_insert_record(connection(), "math_items", id(), item.id, item));
  }
  void write_step(Step step) {
    step.notebook_id = id();
    must(store_insert_record(connection(), "math_steps", id(), step.id, step));
  }
  void write_proof(Proof proof) {
    proof.notebook_id = id();
    must(store_insert_logic_record_text(connection(), "logic_proof_versions", id(), proof.id,
                                        wire_write_proof_json(proof).value()));
  }
  // Makes the given document the current one for the reads that follow. Callers give it an id of
  // its own, such as doc@2 after the seeded document.
  void current_document(Document document) {
    document.notebook_id = id();
    testing::insert_current_document(connection(), std::move(document));
  }

  json args(json more = json::object()) const {
    json given = {{"notebookId", id()}};
    // Merged last, so a notebookId in `more` replaces the fixture's own.
    given.update(more);
    return given;
  }

 private:
  TestNotebook& notebook_;
  ChainProof chain_;
};

// Padding goes into the interpretation as plain x characters, which need no JSON escape, so one
// more character is exactly one more byte. The notebookId here is a fixed text; the store calls
// take the notebook's id as an argument of their own.
json model_record(std::string id, std::string model_id, json context, std::size_t padding = 0) {
  return {{"contextVersionId", std::move(context)},
          {"id", std::move(id)},
          {"interpretation", {{"domain", std::string(padding, 'x')}}},
          {"modelId", std::move(model_id)},
          {"notebookId", "n"},
          {"parentVersionId", nullptr}};
}

// A model record whose compact text is exactly `bytes` long.
json model_of_size(std::string id, std::size_t bytes) {
  // The record is first written without padding to learn its base size, then made again with the
  // difference. If the base were 150 bytes, a target of 262,144 would need 261,994 characters. The
  // target must not be below the base, because the subtraction is unsigned.
  json model = model_record(id, "m-" + id, "ctx");
  const std::size_t base = core::write_json_text(model).value().size();
  return model_record(id, "m-" + id, "ctx", bytes - base);
}

TEST(LogicChangesWrite, ModelsComeBeforeTheProofsThatCiteThemAndEachRecordIsCapped) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  StoreConnection& db = rows.connection();
  // This model is stored before any case runs, so a proof citing it fails because the context is
  // ctx-2 and not because the model is absent.
  must(store_insert_capped_record(db, "logic_models", rows.id(), "other-ctx",
                                  model_record("other-ctx", "m-other", "ctx-2")));

  Proof cites_own = rows.chain().proof;
  cites_own.id = "proof@2";
  // Version "new" is not stored yet when the first case starts. That case passes only if the
  // change's models are inserted before its proofs are checked.
  cites_own.models = {json{{"modelId", "m-new"}, {"versionId", "new"}}};
  Proof cites_other = cites_own;
  cites_other.id = "proof@3";
  cites_other.models = {json{{"modelId", "m-other"}, {"versionId", "other-ctx"}}};
  Proof cites_wrong_identity = cites_own;
  cites_wrong_identity.id = "proof@4";
  // The first case has committed version "new" under m-new by the time this one is tried, so only
  // the pairing with m-other is wrong. Moving the cases around would change what this one tests.
  cites_wrong_identity.models = {json{{"modelId", "m-other"}, {"versionId", "new"}}};

  struct Case {
    const char* name;
    MathDocumentChange change;
    const char* code;  // nullptr: written
    const char* message;
  };
  std::vector<Case> cases;
  {
    MathDocumentChange change;
    change.logic_models = {model_record("new", "m-new", "ctx")};
    change.proof_versions = {cites_own};
    cases.push_back({"a model of the same change", std::move(change), nullptr, ""});
  }
  {
    MathDocumentChange change;
    change.proof_versions = {cites_other};
    cases.push_back({"a model of another context", std::move(change), "invalid_request",
                     "Use a model of this proof's exact signature."});
  }
  {
    MathDocumentChange change;
    change.proof_versions = {cites_wrong_identity};
    cases.push_back({"a model version of another model", std::move(change), "invalid_request",
                     "Use a model of this proof's exact signature."});
  }
  {
    MathDocumentChange change;
    // The cap is inclusive: a record of exactly kRecordMaxBytes is written, and one byte more is
    // refused.
    change.logic_models = {model_of_size("at-cap", kRecordMaxBytes)};
    cases.push_back({"262,144 bytes", std::move(change), nullptr, ""});
  }
  {
    MathDocumentChange change;
    change.logic_models = {model_of_size("over-cap", kRecordMaxBytes + 1)};
    cases.push_back({"262,145 bytes", std::move(change), "result_limit", "This logic record exceeds 256 KiB."});
  }
  {
    MathDocumentChange change;
    change.logic_models = {json{{"modelId", "m"}}};
    cases.push_back({"a model without id", std::move(change), "invalid_request", "Missing id."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted afresh for each case, because the cases that succeed leave their rows behind for the
    // later ones.
    const auto before = count(db, "logic_models") + count(db, "logic_proof_versions");
    // Each case has a transaction of its own, committed only where the write should succeed. In a
    // refused case the transaction goes out of scope without a commit before the next one begins.
    auto transaction = store_begin(db);
    ASSERT_TRUE(transaction);
    auto written = store_write_logic_changes(db, rows.id(), c.change);
    if (c.code == nullptr) {
      ASSERT_TRUE(written) << written.error().message;
      ASSERT_TRUE(store_commit(std::move(*transaction)));
      // One model and one proof make 2 for the first case; the case at the cap adds 1.
      const auto added = static_cast<std::int64_t>(c.change.logic_models.size() + c.change.proof_versions.size());
      EXPECT_EQ(count(db, "logic_models") + count(db, "logic_proof_versions"), before + added);
      continue;
    }
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, c.code);
    EXPECT_EQ(written.error().message, c.message);
  }
  // The proof committed by the first case is still there after the refused ones.
  EXPECT_TRUE(store_read_logic_proof(db, rows.id(), "proof@2"));
}

TEST(LogicChangesWrite, TheMathChangeWritesTheLogicPartAfterTheNewDocument) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  StoreConnection& db = rows.connection();
  Proof next = rows.chain().proof;
  next.id = "proof@2";
  next.parent_version_id = rows.chain().proof.id;
  LogicContext context = rows.chain().context;
  // The proof version cites a context that arrives in the same change, so document, context and
  // proof all have to be written together for the references to hold.
  context.id = "ctx-2";
  next.context_version_id = context.id;

  MathDocumentChange change;
  // Names the document the change starts from. The second change below names doc@2, which the
  // first commit made current.
  change.base_document_id = "doc@1";
  change.document = *rows.chain().state.document;
  change.document->id = "doc@2";
  change.document->notebook_id = rows.id();
  change.document->proofs = {ProofRef{next.proof_id, next.id}};
  change.logic_contexts = {context};
  change.proof_versions = {next};
  // The selection names a proof the old document lists too, so only the new
  // document's being current first makes it pass.
  change.selected_proof_id = next.proof_id;

  auto transaction = store_begin(db);
  ASSERT_TRUE(transaction);
  auto saved = store_save_math_change(db, rows.id(), change);
  ASSERT_TRUE(saved) << saved.error().message;
  ASSERT_TRUE(store_commit(std::move(*transaction)));
  EXPECT_EQ(store_read_logic_proof(db, rows.id(), "proof@2").value(), next);
  EXPECT_EQ(store_read_logic_context(db, rows.id(), "ctx-2").value().signature, context.signature);
  // The view keeps the selected proof by its proof id alone, without a version.
  EXPECT_EQ(store_read_logic_view(db, rows.id()).value()["selection"],
            (json{{"kind", "proof"}, {"proofId", "proof"}}));

  // A selection of a proof the new document does not list rolls all back.
  MathDocumentChange stray;
  stray.base_document_id = "doc@2";
  stray.document = *change.document;
  stray.document->id = "doc@3";
  // The proof's versions are still in the store. The refusal comes from the new document's empty
  // list, not from a missing record.
  stray.document->proofs.clear();
  stray.selected_proof_id = "proof";
  auto again = store_begin(db);
  ASSERT_TRUE(again);
  auto refused = store_save_math_change(db, rows.id(), stray);
  testing::expect_refused(refused, "invalid_request", "Select an active proof.");
}

// The outer outcome says only that the check ran. What it found is inside `result`, which is why
// the recorded check below shows "countermodel" and not "checked".
json check_answer(json result) {
  return {{"outcome", "checked"},
          {"result", std::move(result)},
          {"diagnostic", nullptr},
          {"contextVersionId", "ctx"},
          {"dependencyVersions", json::array({"a@1"})}};
}

TEST(LogicCommandRecord, ACheckIsRecordedOnceAndReplayed) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  StoreConnection& db = rows.connection();
  const json args = rows.args({{"commandId", "check-1"}, {"proofRef", ref_json(rows.proof_ref())}});
  const json found = {{"domain", json::array({0, 1})}};

  auto answer =
      store_record_logic_command(db, "check_logic_proof", read_logic_operation_request(args),
                                 check_answer({{"model", found}, {"outcome", "countermodel"}, {"goalStepId", "s4"}}));
  ASSERT_TRUE(answer) << answer.error().message;
  // The model found by the check is stored once and referred to from four places: the answer, its
  // result, the evidence's result and the check's result. They must all name the same version, or
  // following the evidence would lead to a different model.
  const json& model_ref = (*answer)["modelRef"];
  EXPECT_EQ((*answer)["result"]["modelRef"], model_ref);
  EXPECT_EQ((*answer)["notebookId"], rows.id());
  const json& evidence = (*answer)["evidence"];
  EXPECT_EQ(evidence["result"]["modelRef"], model_ref);
  // The evidence records the proof reference of the request as its input, and names the operation
  // check_proof rather than the command check_logic_proof.
  EXPECT_EQ(evidence["inputVersions"], ref_json(rows.proof_ref()));
  EXPECT_EQ(evidence["operation"], (json{{"id", "check_proof"}, {"version", 1}}));
  const json& check = (*answer)["check"];
  EXPECT_EQ(check["evidenceIds"], json::array({evidence["id"]}));
  EXPECT_EQ(check["outcome"], "countermodel");
  EXPECT_EQ(check["goalStepId"], "s4");
  EXPECT_EQ(check["result"]["modelRef"], model_ref);
  const json stored_model =
      store_read_record_json(db, "logic_models", rows.id(), model_ref["versionId"].get<std::string>()).value();
  // What the result called `model` becomes the stored record's interpretation, unchanged.
  EXPECT_EQ(stored_model["interpretation"], found);
  EXPECT_EQ(stored_model["contextVersionId"], "ctx");
  // The latest check is looked up by proof reference and equals the check inside the answer.
  EXPECT_EQ(store_read_latest_logic_check(db, rows.id(), rows.proof_ref()).value(), std::optional<json>(check));

  // The same command again answers the first answer and writes nothing.
  auto replayed = store_record_logic_command(db, "check_logic_proof", read_logic_operation_request(args),
                                             check_answer({{"outcome", "other"}}));
  // The second call brings the result "other", so equality with the first answer shows that the
  // recorded answer is used and the new result ignored.
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *answer);
  // One model, one piece of evidence and one check, all from the first call.
  EXPECT_EQ(count(db, "logic_models") + count(db, "math_evidence") + count(db, "logic_checks"), 3);
  json changed = args;
  // The command id is already tied to other arguments, so this is a conflict and not a replay. It
  // is reported as such even though no proof@9 was written.
  changed["proofRef"]["versionId"] = "proof@9";
  auto conflict =
      store_record_logic_command(db, "check_logic_proof", read_logic_operation_request(changed), check_answer(json::object()));
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().code, "command_conflict");
}

TEST(LogicCommandRecord, CanceledChecksAndSavedModelsAreRecordedAndAFailureLeavesNothing) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  StoreConnection& db = rows.connection();
  const json ref = ref_json(rows.proof_ref());

  auto canceled = store_record_logic_command(
      db, "check_logic_proof", read_logic_operation_request(rows.args({{"commandId", "c-1"}, {"proofRef", ref}})),
      {{"outcome", "canceled"}, {"result", {{"outcome", "canceled"}}}, {"diagnostic", {{"code", "canceled"}}}});
  ASSERT_TRUE(canceled) << canceled.error().message;
  // A canceled check is still recorded and becomes the proof's latest one. Its result has no goal
  // step, which is stored as null, and no model, so the answer has no modelRef key at all.
  EXPECT_EQ((*canceled)["check"]["outcome"], "canceled");
  EXPECT_EQ((*canceled)["check"]["goalStepId"], json());
  EXPECT_FALSE(canceled->contains("modelRef"));
  EXPECT_EQ(store_read_latest_logic_check(db, rows.id(), rows.proof_ref()).value(),
            std::optional<json>((*canceled)["check"]));

  // save_logic_model answers the model it stored; absent members are null.
  auto saved =
      store_record_logic_command(db, "save_logic_model", read_logic_operation_request(rows.args({{"commandId", "s-1"}})),
                                 {{"outcome", "evaluated"}, {"result", json::object()}});
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ((*saved)["contextVersionId"], json());
  EXPECT_EQ((*saved)["interpretation"], json());
  EXPECT_EQ((*saved)["parentVersionId"], json());
  // A model and its version have separate ids. The version's `id` is the key used to read the
  // record back just below.
  EXPECT_NE((*saved)["modelId"], (*saved)["id"]);
  EXPECT_EQ(store_read_record_json(db, "logic_models", rows.id(), (*saved)["id"].get<std::string>()).value(), *saved);

  // The found model fits, but the evidence that repeats the result does not:
  // the model already inserted goes too, and no receipt is kept.
  const auto before = testing::table_row_counts(db);
  // The rows text alone is kRecordMaxBytes long, so evidence that holds it together with its keys
  // must pass the cap. The model holds only a domain of one element and stays far below it.
  auto failed = store_record_logic_command(
      db, "check_logic_proof", read_logic_operation_request(rows.args({{"commandId", "c-2"}, {"proofRef", ref}})),
      check_answer({{"model", {{"domain", json::array({0})}}}, {"rows", std::string(kRecordMaxBytes, 'r')}}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "result_limit");
  EXPECT_EQ(testing::table_row_counts(db), before);
  // The same id and arguments are accepted again after the failure, and this time the small result
  // is written.
  auto retried = store_record_logic_command(db, "check_logic_proof",
                                            read_logic_operation_request(rows.args({{"commandId", "c-2"}, {"proofRef", ref}})),
                                            check_answer({{"outcome", "valid"}}));
  EXPECT_TRUE(retried) << retried.error().message;
}

// The context and interpretation come from the request here, not from the answer passed along.
// Each call needs a command id of its own, because a repeated one would replay the earlier model
// instead of adding a row.
json saved_model(LogicRows& rows, const std::string& command_id) {
  auto saved = store_record_logic_command(
      rows.connection(), "save_logic_model",
      read_logic_operation_request(
          rows.args({{"commandId", command_id}, {"contextVersionId", "ctx"}, {"interpretation", {{"domain", {0}}}}})),
      {{"outcome", "evaluated"}});
  EXPECT_TRUE(saved) << saved.error().message;
  return *saved;
}

std::vector<json> model_ids(const json& page) {
  std::vector<json> ids;
  for (const json& item : page["items"]) ids.push_back(item["id"]);
  return ids;
}

TEST(LogicModelList, PagesByRowidSoAModelSavedBetweenPagesRepeatsNothing) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  StoreConnection& db = rows.connection();
  std::vector<json> saved;  // oldest first
  // One more than a page of 50: the first page holds saved[50] down to saved[1], and saved[0] is
  // left for the second.
  for (int i = 0; i < 51; ++i) saved.push_back(saved_model(rows, "m-" + std::to_string(i))["id"]);

  auto first = list_models(db, rows.args());
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_EQ((*first)["items"].size(), 50U);
  EXPECT_EQ((*first)["items"][0]["id"], saved[50]);
  // The list leaves the interpretation out; reading a single model by its version, as done further
  // down, includes it.
  EXPECT_FALSE((*first)["items"][0].contains("interpretation"));
  EXPECT_EQ((*first)["items"][0]["contextVersionId"], "ctx");
  ASSERT_TRUE((*first)["nextCursor"].is_number_integer());

  // This model is newer than everything on the first page, so it does not shift the rows below the
  // cursor. Skipping 50 rows instead would show saved[1] a second time.
  saved_model(rows, "late");
  auto second = list_models(db, rows.args({{"cursor", (*first)["nextCursor"]}}));
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(model_ids(*second), std::vector<json>{saved[0]});
  // A null cursor marks the last page.
  EXPECT_EQ((*second)["nextCursor"], json());

  // Anything but a positive integer starts from the newest model.
  for (const json& cursor : {json(-1), json(0), json(2.5), json("10"), json()}) {
    SCOPED_TRACE(cursor.dump());
    auto page = list_models(db, rows.args({{"cursor", cursor}}));
    ASSERT_TRUE(page);
    EXPECT_EQ(model_ids(*page).size(), 50U);
    // With "late" there are now 52 models. The newest page is "late" followed by saved[50] down to
    // saved[2], so its second entry cannot be the oldest model.
    EXPECT_NE(model_ids(*page)[1], saved[0]);
  }
  // This cursor is larger than a signed 64-bit rowid can be. It still gives a full page rather
  // than an error or an empty list.
  auto huge = list_models(db, rows.args({{"cursor", std::numeric_limits<std::uint64_t>::max()}}));
  ASSERT_TRUE(huge);
  EXPECT_EQ((*huge)["items"].size(), 50U);

  auto one = store_read_logic_model(db, read_item_version_arguments(rows.args({{"versionId", saved[3]}})));
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)["interpretation"], (json{{"domain", {0}}}));
  // An unknown notebook is an error, not an empty page.
  auto elsewhere = list_models(db, json{{"notebookId", "nowhere"}});
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().message, "This notebook is unavailable.");
}

TEST(LogicModelList, AnUnreadableModelFailsOnlyThePageThatShowsIt) {
  // With a limit of 1 the second text lies past the page and is not parsed, so its bad content
  // does no harm.
  EXPECT_TRUE(strip_logic_model_interpretation({R"({"id":"a","interpretation":1})", "not json"}, 1));
  // Only the interpretation is removed; other members, nested ones included, stay as they were.
  const auto stripped = strip_logic_model_interpretation({R"({"id":"a","interpretation":1,"x":[2]})"}, 1).value();
  EXPECT_EQ(stripped, std::vector<json>{(json{{"id", "a"}, {"x", {2}}})});
  // "[1]" is valid JSON but no object, and is refused with the same error as text that does not
  // parse.
  for (const char* text : {"not json", "[1]"}) {
    auto refused = strip_logic_model_interpretation({text}, 50);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), invalid_data_error());
  }
}

TEST(LogicProofRead, DependenciesAreCurrentOnlyWhileTheCurrentDocumentListsTheVersion) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  StoreConnection& db = rows.connection();
  const json args = rows.args({{"proofRef", ref_json(rows.proof_ref())}});

  auto read = read_proof(db, args);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["dependenciesCurrent"], true);
  EXPECT_EQ((*read)["context"]["id"], "ctx");
  EXPECT_EQ((*read)["steps"].size(), 4U);
  EXPECT_EQ((*read)["items"].size(), 8U);  // premises, goal and the four conclusions
  // Nothing has been recorded for this proof yet, so the check is null and the view state is just
  // generation 0.
  EXPECT_EQ((*read)["check"], json());
  EXPECT_EQ((*read)["viewState"], (json{{"generation", 0}}));
  EXPECT_TRUE((*read)["definitions"].is_object());

  // A newer version replaces it in the document: the old one is still read,
  // but it no longer stands on current dependencies.
  Proof next = rows.chain().proof;
  next.id = "proof@2";
  rows.write_proof(next);
  Document document = *rows.chain().state.document;
  document.id = "doc@2";
  document.proofs = {ProofRef{next.proof_id, next.id}};
  rows.current_document(document);
  // The arguments still name the first version. Its records are unchanged, and only the document's
  // list of proofs has moved on.
  auto stale = read_proof(db, args);
  ASSERT_TRUE(stale) << stale.error().message;
  EXPECT_EQ((*stale)["dependenciesCurrent"], false);

  // A premise the current document no longer grounds.
  document.id = "doc@3";
  document.items.erase(document.items.begin());
  rows.current_document(document);
  // Reads proof@2, which this document does list, so the missing premise alone makes the
  // dependencies out of date.
  auto ungrounded = read_proof(db, rows.args({{"proofRef", ref_json(ProofRef{"proof", "proof@2"})}}));
  ASSERT_TRUE(ungrounded) << ungrounded.error().message;
  EXPECT_EQ((*ungrounded)["dependenciesCurrent"], false);

  struct Refusal {
    json proof_ref;
    const char* code;
    const char* message;
  };
  // A null reference is malformed input and gives invalid_data. A well-formed one that pairs an
  // existing version with the wrong proof id gives invalid_request.
  for (const Refusal& r : {Refusal{json(), "invalid_data", "The notebook command or stored record is invalid."},
                           Refusal{{{"proofId", "other"}, {"versionId", "proof@1"}}, "invalid_request",
                                   "The proof identity does not match its version."}}) {
    auto refused = read_proof(db, rows.args({{"proofRef", r.proof_ref}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, r.code);
    EXPECT_EQ(refused.error().message, r.message);
  }
  // The payload names another proof than the request's proofRef.
  auto unavailable = read_proof(db, rows.args({{"proofRef", {{"proofId", "proof"}, {"versionId", "proof@9"}}},
                                               {"payload", {{"proofRef", ref_json(rows.proof_ref())}}}}));
  ASSERT_FALSE(unavailable);
  EXPECT_EQ(unavailable.error().message, "This proof is unavailable.");
}

TEST(LogicProofCollect, RecordsThatDoNotBelongTogetherAreRefused) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  // A copy of a real step that differs only in its id and in the proof its logic names, so
  // ownership is the only thing wrong with it.
  Step foreign = rows.chain().state.steps[0];
  foreign.id = "foreign";
  foreign.logic = json{{"proofId", "another"}};
  rows.write_step(foreign);
  Proof borrows_line = rows.chain().proof;
  borrows_line.id = "borrows";
  borrows_line.root.entries.push_back(ProofEntry{std::string("foreign")});
  Proof misnames_item = rows.chain().proof;
  misnames_item.id = "misnames";
  // The version id is left as it was, so the item can be found and the refusal comes from
  // comparing its identity.
  misnames_item.premises[0].item_id = "someone-else";

  for (const auto& [proof, message] : {std::pair{borrows_line, "This line belongs to another proof."},
                                       std::pair{misnames_item, "This formula reference names another item."}}) {
    // A new state for each proof, so that records gathered before one refusal are not carried into
    // the next.
    MathDocumentState state;
    state.notebook_id = rows.id();
    auto refused = store_collect_logic_proof(rows.connection(), state, proof);
    testing::expect_refused(refused, "invalid_request", message);
  }

  // Collected twice, every record is held once.
  MathDocumentState state;
  state.notebook_id = rows.id();
  must(store_collect_logic_proof(rows.connection(), state, rows.chain().proof));
  // The second proof differs only in its id and is passed in without being written to the store.
  // Context, lines and items are shared and stay at 1, 4 and 8, while the list of proof versions
  // grows to 2.
  Proof again = rows.chain().proof;
  again.id = "proof@again";
  must(store_collect_logic_proof(rows.connection(), state, again));
  EXPECT_EQ(state.logic_contexts.size(), 1U);
  EXPECT_EQ(state.steps.size(), 4U);
  EXPECT_EQ(state.items.size(), 8U);
  EXPECT_EQ(state.proof_versions.size(), 2U);
}

TEST(LogicItemWorkspaceRead, AProofRefShowsTheItemInsideItsProof) {
  TestNotebook notebook;
  LogicRows rows(notebook);
  StoreConnection& db = rows.connection();
  const Item& line_two = rows.chain().l2;

  auto plain = read_item_workspace(db, rows.args({{"versionId", line_two.id}}));
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ((*plain)["item"]["id"], line_two.id);
  EXPECT_EQ((*plain)["context"]["id"], "ctx");
  EXPECT_EQ((*plain)["assumptions"], json::array());
  EXPECT_EQ((*plain)["dependenciesCurrent"], true);
  // Without a proofRef the capability has no proofContext key, and the item is shown on its own
  // with no assumptions.
  EXPECT_FALSE((*plain)["capability"].contains("proofContext"));

  auto in_proof = read_item_workspace(
      db, rows.args({{"versionId", line_two.id}, {"proofRef", ref_json(rows.proof_ref())}}));
  ASSERT_TRUE(in_proof) << in_proof.error().message;
  const json& proof_context = (*in_proof)["capability"]["proofContext"];
  EXPECT_EQ(proof_context["proofRef"], ref_json(rows.proof_ref()));
  // The scope is the block that holds the line, and line two stands directly in the root.
  EXPECT_EQ(proof_context["scope"]["id"], "root");
  // Taken as a copy so the key can be removed. What remains must equal the plain capability: a
  // proof adds its context and changes nothing else.
  json capability = (*in_proof)["capability"];
  capability.erase("proofContext");
  EXPECT_EQ(capability, (*plain)["capability"]);

  // An item of the notebook that the proof does not use.
  Item outside = rows.chain().a;
  // The content is that of premise A, but under a new version id. The proof refers to the earlier
  // version, so equal content does not bring this one inside.
  outside.id = "a@2";
  rows.write_item(outside);
  auto refused = read_item_workspace(
      db, rows.args({{"versionId", "a@2"}, {"proofRef", ref_json(rows.proof_ref())}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "This item is outside the requested proof.");
  // An explicit null is not the same as leaving proofRef out: leaving it out gives the plain
  // reading, null is refused as invalid data.
  auto null_ref = read_item_workspace(db, rows.args({{"versionId", line_two.id}, {"proofRef", nullptr}}));
  ASSERT_FALSE(null_ref);
  EXPECT_EQ(null_ref.error(), invalid_data_error());

  EXPECT_EQ(store_is_logic_item(db, read_item_version_arguments(rows.args({{"versionId", line_two.id}}))), true);
  Item plain_item = outside;
  plain_item.id = "plain@1";
  // Having a family with an id and a version is not enough to be a logic item; the id "Logic-v1"
  // is not accepted as one.
  plain_item.meaning = json{{"family", {{"id", "Logic-v1"}, {"version", 1}}}};
  rows.write_item(plain_item);
  EXPECT_EQ(store_is_logic_item(db, read_item_version_arguments(rows.args({{"versionId", "plain@1"}}))), false);
}

// The facts of a question as the tutor is told them: read from the store,
// then built from the records.
Result<json> logic_facts(StoreConnection& connection, const std::string& notebook_id, const ProofRef& proof,
                         const std::optional<std::string>& step_id) {
  // Without a step id the question is about the whole proof, and both `step` and `conclusion` are
  // null in the facts.
  auto records = store_read_logic_question(connection, notebook_id, proof, step_id);
  if (!records) return std::unexpected(std::move(records.error()));
  return logic_question_facts(*records);
}

TEST(LogicQuestionFacts, AnOpenAssumptionIsEveryEnclosingBlocksOutermostFirst) {
  using namespace core::logic::testing;
  TestNotebook notebook;
  LogicRows rows(notebook);
  const ChainProof& chain = rows.chain();
  // root (no assumption) > B assumes A > C assumes A → B > the line s9.
  Step line = testing::logic_line("s9", "nested", ref_of(chain.l2), "implies_elim",
                                  {testing::assumption_citation("B"), testing::assumption_citation("C")});
  (**line.logic)["blockId"] = "C";
  // The line's own blockId says C, which agrees with its place in the tree built below. It cites
  // the assumptions of both enclosing blocks.
  rows.write_step(line);
  // A line directly in the root, used below for the case with no open assumption.
  Step top = testing::logic_line("s0", "nested", ref_of(chain.l1), "premise", json::array());
  rows.write_step(top);
  ProofBlock inner{.id = "C", .kind = core::logic::BlockKind::Assumption, .assumption = ref_of(chain.ab),
                   .parameter = std::nullopt, .entries = {ProofEntry{std::string("s9")}}};
  ProofBlock outer{.id = "B", .kind = core::logic::BlockKind::Assumption, .assumption = ref_of(chain.a),
                   .parameter = std::nullopt, .entries = {ProofEntry{std::move(inner)}}};
  Proof nested = chain.proof;
  nested.id = "nested@1";
  nested.proof_id = "nested";
  nested.root.entries = {ProofEntry{std::string("s0")}, ProofEntry{outer}};
  // The goal step copied from the chain proof would name a line that this tree does not hold. The
  // goal formula itself is kept and is expected in the facts.
  nested.goal_step_id.reset();
  rows.write_proof(nested);
  const ProofRef ref{"nested", "nested@1"};

  auto facts = logic_facts(rows.connection(), rows.id(), ref, std::string("s9"));
  ASSERT_TRUE(facts) << facts.error().message;
  ASSERT_EQ((*facts)["openAssumptions"].size(), 2U);
  // B encloses C, so B's assumption A comes first and C's A → B second.
  EXPECT_EQ((*facts)["openAssumptions"][0]["id"], chain.a.id);
  EXPECT_EQ((*facts)["openAssumptions"][1]["id"], chain.ab.id);
  EXPECT_EQ((*facts)["conclusion"]["id"], chain.l2.id);
  EXPECT_EQ((*facts)["step"]["id"], "s9");
  // These are the three premises of the proof itself, A, A → B and B → C, not the lines that s9
  // cites.
  EXPECT_EQ((*facts)["premises"].size(), 3U);
  EXPECT_EQ((*facts)["goal"]["id"], chain.goal.id);

  // A question about the line is told the same facts.
  auto question = store_resolve_guide_step(rows.connection(), rows.id(), question_context::LogicStep{ref, "s9"});
  // The outer result tells of a failure, the optional inside it of a step that was not found. Both
  // are checked before the value is read.
  ASSERT_TRUE(question && *question) << (question ? "none" : question.error().message);
  EXPECT_EQ((**question)["facts"], *facts);

  auto at_root = logic_facts(rows.connection(), rows.id(), ref, std::string("s0"));
  ASSERT_TRUE(at_root) << at_root.error().message;
  EXPECT_EQ((*at_root)["openAssumptions"], json::array());
  auto whole = logic_facts(rows.connection(), rows.id(), ref, std::nullopt);
  ASSERT_TRUE(whole);
  EXPECT_EQ((*whole)["step"], json());
  EXPECT_EQ((*whole)["conclusion"], json());

  // The named block's own assumption counts as open, but nothing deeper does: B gives 1, leaving
  // out the one of C.
  auto to_b = store_collect_open_assumptions(rows.connection(), rows.id(), nested.root, "B").value();
  ASSERT_TRUE(to_b);
  EXPECT_EQ(to_b->size(), 1U);
  // An unknown block is a successful call with an empty optional. That differs from a block found
  // with no open assumptions.
  EXPECT_FALSE(store_collect_open_assumptions(rows.connection(), rows.id(), nested.root, "nowhere").value());

  // Line s1 exists in this notebook, but it belongs to the chain proof and is not in the tree of
  // nested@1.
  auto other_line = logic_facts(rows.connection(), rows.id(), ref, std::string("s1"));
  ASSERT_FALSE(other_line);
  EXPECT_EQ(other_line.error().message, "This line does not belong to the captured proof version.");
  // The version exists too, but under the proof id "nested", so the pair is refused rather than
  // read by version alone.
  auto other_proof = logic_facts(rows.connection(), rows.id(), ProofRef{"proof", "nested@1"}, std::nullopt);
  ASSERT_FALSE(other_proof);
  EXPECT_EQ(other_proof.error().message, "This proof identity differs from its version.");
}

}  // namespace
}  // namespace kelvra::app::logic_store_test
