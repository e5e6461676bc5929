/*
 * Exercises the change save, the source reference check and the head write against notebooks
 * supplied by TestNotebook, looking at both the returned errors and the stored rows. MathNotebook
 * prepares a draft, an older ink revision and a current one, and builds records that cite them.
 * Changes go through a helper that commits only on success, which lets several refused changes
 * share one notebook. Most rules are laid out as tables of named cases, and the name is printed
 * when a case fails.
 */
#include "app/store/document_change.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::document_change_test {
namespace {

using testing::TestNotebook;

// Returns the first column as a number, so it serves for a plain column such as ordinal as well as
// for count(*). A failing query makes value() throw and cannot pass for a count of zero.
std::int64_t count_rows(StoreConnection& connection, std::string_view sql, const SqlParams& params = {}) {
  return store_query_value<std::int64_t>(connection, sql, params).value();
}

// The outer optional says whether a row exists and the inner one whether it names a document; both
// kinds of nothing collapse to nullopt. Tests that must tell no row from a NULL head count rows
// instead.
std::optional<std::string> head(TestNotebook& fixture) {
  return store_query_row_if_any<std::optional<std::string>>(
             fixture.connection(), "SELECT document_id FROM math_document_heads WHERE notebook_id=?1",
             {fixture.notebook_id})
      .value()
      .transform([](auto row) { return std::get<0>(row); })
      .value_or(std::nullopt);
}

// Runs one save the way the applier does: inside a transaction that only a
// success commits.
Result<void> save(TestNotebook& fixture, const MathDocumentChange& change) {
  auto transaction = store_begin(fixture.connection());
  if (!transaction) std::abort();
  auto saved = store_save_math_change(fixture.connection(), fixture.notebook_id, change);
  // A refused change leaves the transaction uncommitted when it goes out of scope. Trouble with
  // begin or commit aborts the run, because it is a broken setup and not a result under test.
  if (saved && !store_commit(std::move(*transaction))) std::abort();
  return saved;
}

// first_ink has to be read before the new source revision is saved; that save is what turns it
// into the older ink the stale cases depend on.
struct MathNotebook {
  MathNotebook() {
    draft_id = store_read_current_draft(fixture.connection(), fixture.notebook_id).value().id;
    first_ink = store_read_current_source(fixture.connection(), fixture.notebook_id).value().id;
    current_ink = store_save_source_revision(fixture.connection(), fixture.notebook_id, {"s1"}, 2).value().id;
  }

  nlohmann::json typed() const { return {{"kind", "typed"}, {"draftVersionId", draft_id}}; }
  // Names a draft as well as a revision because the ink check looks up both. A case can therefore
  // vary the revision alone and know which lookup refused it.
  nlohmann::json ink(const std::string& revision) const {
    return {{"kind", "ink"}, {"sourceRevisionId", revision}, {"candidateId", nullptr}, {"draftVersionId", draft_id}};
  }

  // The version id is derived from the item id: "a" gives "a-v1". Two calls with the same item id
  // in one notebook therefore clash on insert, which a later test uses on purpose.
  Item item(const std::string& item_id, std::vector<nlohmann::json> sources) const {
    Item item;
    item.id = item_id + "-v1";
    item.notebook_id = fixture.notebook_id;
    item.item_id = item_id;
    item.authored_text = "x+1";
    item.sources = std::move(sources);
    item.scope_id = "scope";
    // Deliberately not a timestamp, so a save that forgot to overwrite it would show up in the
    // comparison with the batch's time.
    item.created_at = "left by the preparation";
    return item;
  }

  // The id is fixed, so a notebook can store one such batch. created_at is left for the save to
  // fill.
  Batch batch(std::vector<nlohmann::json> entries) const {
    Batch batch;
    batch.id = "batch-1";
    batch.notebook_id = fixture.notebook_id;
    batch.items = std::move(entries);
    return batch;
  }

  // Uses a fixed id as well. The two arguments are the places where a context can carry sources,
  // so each can be given good or bad ones separately.
  Context context(std::vector<nlohmann::json> given_values, std::optional<nlohmann::json> argument) const {
    Context context;
    context.id = "context-1";
    context.notebook_id = fixture.notebook_id;
    context.scope_id = "scope";
    context.given_values = std::move(given_values);
    context.evaluation_argument = std::move(argument);
    return context;
  }

  Document document(const std::string& id, std::optional<std::string> parent, std::vector<ItemRef> items) const {
    Document document;
    document.id = id;
    document.notebook_id = fixture.notebook_id;
    document.parent_id = std::move(parent);
    document.items = std::move(items);
    return document;
  }

  // Saves a first document holding one item, so later changes have a head.
  void save_first_document() {
    // Sets no base document, so it works only while the notebook has no head; afterwards the head
    // is doc-1 and a-v1 is stored. A failed assertion here returns from this method only, and the
    // calling test goes on.
    MathDocumentChange change;
    change.items = {item("a", {typed()})};
    change.document = document("doc-1", std::nullopt, {ItemRef{"a", "a-v1"}});
    ASSERT_TRUE(save(fixture, change));
  }

  TestNotebook fixture;
  std::string draft_id;
  std::string first_ink;
  std::string current_ink;
};

TEST(MathChangeSave, StoresEveryRecordInOrderUnderOneTimestamp) {
  MathNotebook book;
  auto& connection = book.fixture.connection();
  const std::string& notebook_id = book.fixture.notebook_id;

  MathDocumentChange change;
  DraftVersion draft;
  draft.id = "draft-2";
  draft.notebook_id = notebook_id;
  draft.text = "x+1";
  change.draft_versions = {draft};
  // Accepted sources cite the current ink, while the context and the item below cite the older
  // one. The save succeeds only if the two groups are held to different rules.
  change.accepted_source_lists = {{book.typed(), book.ink(book.current_ink)}};
  // The second entry has an empty source list, which is valid; leaving the member out would be
  // refused.
  change.review_batch = book.batch({{{"sources", {book.typed()}}}, {{"sources", nlohmann::json::array()}}});
  change.review_batch->draft_version_id = "draft-2";
  // Placeholder values here and in the evidence's createdAt must both be gone after the save.
  change.review_batch->created_at = "stale";
  const Context context =
      book.context({{{"symbolId", "x"}, {"sources", {book.ink(book.first_ink)}}}}, std::nullopt);
  change.contexts = {context};
  change.items = {book.item("a", {book.ink(book.first_ink)})};
  change.evidence = {{{"id", "evidence-1"}, {"createdAt", "replaced"}, {"kind", "check"}}};
  Step step;
  step.id = "step-1";
  step.notebook_id = notebook_id;
  step.premises = {ItemRef{"a", "a-v1"}};
  step.context_version_id = "context-1";
  step.relation = "equal";
  change.steps = {step};
  change.document = book.document("doc-1", std::nullopt, {ItemRef{"a", "a-v1"}});
  change.document->working_step_ids = {"step-1"};
  change.selected_item_id = "a";

  auto saved = save(book.fixture, change);
  ASSERT_TRUE(saved) << saved.error().message;

  EXPECT_EQ(head(book.fixture), "doc-1");
  // The ordinal is the notebook's revision plus one, so 2 means the draft was inserted at revision
  // 1.
  EXPECT_EQ(count_rows(connection, "SELECT ordinal FROM draft_versions WHERE id='draft-2' AND parent_id IS NULL"), 2);
  // Storing draft-2 does not make it current: the draft the fixture started with still is.
  EXPECT_EQ(store_read_current_draft(connection, notebook_id).value().id, book.draft_id);
  const auto batch = store_read_review_batch(connection, notebook_id, "batch-1").value();
  const auto item = store_read_math_item(connection, "math_items", notebook_id, "a-v1").value();
  const auto evidence = store_read_record_json(connection, "math_evidence", notebook_id, "evidence-1").value();
  // The batch's time serves as the yardstick. It must differ from the placeholder, and the item
  // and evidence must then equal it exactly, which shows one shared timestamp without knowing its
  // value.
  EXPECT_NE(batch.created_at, "stale");
  EXPECT_EQ(item.created_at, batch.created_at);
  EXPECT_EQ(evidence["createdAt"], batch.created_at);
  EXPECT_EQ(evidence["kind"], "check");
  // Contexts and steps get nothing added by the save, so the whole record read back must equal the
  // one sent.
  EXPECT_EQ(store_read_math_context(connection, "math_contexts", notebook_id, "context-1").value(), context);
  EXPECT_EQ(store_read_working_step(connection, "math_steps", notebook_id, "step-1").value(), step);
  auto view = store_query_value<std::string>(connection, "SELECT data FROM math_view_state WHERE notebook_id=?1",
                                             {notebook_id});
  ASSERT_TRUE(view);
  EXPECT_EQ(nlohmann::json::parse(*view)["selectedItemId"], "a");
}

TEST(MathChangeSave, RefusesAChangeMadeAgainstAnotherDocument) {
  struct Case {
    const char* name;
    bool with_head;
    std::optional<std::string> base;
    bool stale;
  };
  // Head and base are compared as optionals: absent on both sides counts as equal, absent on one
  // side as stale. The fourth case also shows that a change without a document may be saved on top
  // of an existing head.
  const Case cases[] = {
      {"document created since", false, "doc-1", true},
      {"no base with a head", true, std::nullopt, true},
      {"other base", true, "doc-0", true},
      {"same base, no new document", true, "doc-1", false},
      {"neither head nor base", false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own notebook, because a head or a b-v1 row left by one would alter the
    // outcome of the next.
    MathNotebook book;
    if (c.with_head) book.save_first_document();
    const auto before = head(book.fixture);
    MathDocumentChange change;
    change.base_document_id = c.base;
    // An item without sources passes the source check, leaving the head comparison as the only
    // thing that can refuse the change.
    change.items = {book.item("b", {})};
    auto saved = save(book.fixture, change);
    if (c.stale) {
      ASSERT_FALSE(saved) << c.name;
      EXPECT_EQ(saved.error().code, "stale_document") << c.name;
      EXPECT_EQ(saved.error().message, "The document changed during preparation.") << c.name;
      EXPECT_EQ(count_rows(book.fixture.connection(), "SELECT count(*) FROM math_items WHERE id='b-v1'"), 0);
    } else {
      EXPECT_TRUE(saved) << c.name;
    }
    // Holds for accepted changes too, as none of them carries a new document.
    EXPECT_EQ(head(book.fixture), before) << c.name;
  }
}

TEST(MathChangeSave, AcceptedSourcesAndBatchesMustBeCurrentWhileItemsMayCiteOlderInk) {
  MathNotebook book;
  const auto old_ink = book.ink(book.first_ink);
  struct Case {
    const char* name;
    MathDocumentChange change;
    // No code means the change must be saved.
    std::optional<std::string> code;
    std::string message;
  };
  std::vector<Case> cases;
  {
    // The one change that succeeds; it leaves a-v1 in the notebook that all later cases share.
    MathDocumentChange change;
    change.items = {book.item("a", {old_ink})};
    change.contexts = {book.context({{{"sources", {old_ink}}}}, nlohmann::json{{"sources", {old_ink}}})};
    cases.push_back({"items and contexts cite older ink", std::move(change), std::nullopt, ""});
  }
  {
    MathDocumentChange change;
    change.accepted_source_lists = {{old_ink}};
    cases.push_back({"accepted list on older ink", std::move(change), "stale_source",
                     "Review the current ink before accepting."});
  }
  {
    MathDocumentChange change;
    change.review_batch = book.batch({{{"sources", {old_ink}}}});
    cases.push_back({"batch on older ink", std::move(change), "stale_source",
                     "Review the current ink before accepting."});
  }
  {
    MathDocumentChange change;
    change.review_batch = book.batch({{{"text", "x"}}});
    cases.push_back({"batch entry without sources", std::move(change), "invalid_data",
                     "The notebook command or stored record is invalid."});
  }
  {
    MathDocumentChange change;
    change.contexts = {book.context({}, nlohmann::json{{"sources", "typed"}})};
    cases.push_back({"evaluation argument sources not a list", std::move(change), "invalid_data",
                     "The notebook command or stored record is invalid."});
  }
  {
    // A missing id is reported by the field reader as invalid_request, unlike a missing source
    // list, which counts as an unreadable record.
    MathDocumentChange change;
    change.evidence = {{{"kind", "check"}}};
    cases.push_back({"evidence without id", std::move(change), "invalid_request", "Missing id."});
  }
  {
    MathDocumentChange change;
    // This a-v1 is already stored by the first case, yet the context's error is expected: contexts
    // are written before items, so the save stops before the duplicate insert. Moving items ahead
    // of contexts would turn this into a storage error. The counting case below depends on the
    // same order.
    change.items = {book.item("a", {})};
    change.probability_contexts.push_back(
        ProbabilityContext{std::nullopt, "p1", "nb", "sc", std::nullopt, nullptr, std::nullopt, {}});
    cases.push_back({"a probability context of another notebook", std::move(change), "invalid_request",
                     "The probability context belongs to another notebook."});
  }
  {
    MathDocumentChange change;
    change.items = {book.item("a", {})};
    change.counting_contexts.push_back(CountingContext{std::nullopt, "k1", "nb", "sc", std::nullopt, nullptr,
                                                       std::nullopt, {}});
    cases.push_back({"a counting context of another notebook", std::move(change), "invalid_request",
                     "The counting context belongs to another notebook."});
  }
  for (const Case& c : cases) {
    auto saved = save(book.fixture, c.change);
    if (!c.code) {
      EXPECT_TRUE(saved) << c.name << ": " << saved.error().message;
      continue;
    }
    ASSERT_FALSE(saved) << c.name;
    EXPECT_EQ(saved.error().code, *c.code) << c.name;
    EXPECT_EQ(saved.error().message, c.message) << c.name;
  }
  // Only the first change was kept; every refused one rolled back whole.
  EXPECT_EQ(count_rows(book.fixture.connection(), "SELECT count(*) FROM math_items"), 1);
  // Batch entries are checked before the batch row is inserted, and the refused changes are not
  // committed, so none may remain.
  EXPECT_EQ(count_rows(book.fixture.connection(), "SELECT count(*) FROM math_review_batches"), 0);
}

TEST(MathChangeSave, AChangeWithoutSelectionLeavesTheViewAndAUsedIdIsRefused) {
  MathNotebook book;
  book.save_first_document();
  // The first document is saved without a selected item, so no view row is created.
  EXPECT_EQ(count_rows(book.fixture.connection(), "SELECT count(*) FROM math_view_state"), 0);

  MathDocumentChange again;
  // Must name the present head; otherwise the save would end with stale_document and never reach
  // the duplicate id.
  again.base_document_id = "doc-1";
  again.items = {book.item("a", {})};  // a-v1 is stored already
  auto saved = save(book.fixture, again);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, "storage_error");
  // The refused item had no sources, so finding the typed reference shows that the first row was
  // not overwritten.
  EXPECT_EQ(store_read_math_item(book.fixture.connection(), "math_items", book.fixture.notebook_id, "a-v1")
                .value()
                .sources,
            std::vector<nlohmann::json>{book.typed()});
}

TEST(SourceReferenceCheck, RefusesWhatTheNotebookDoesNotHold) {
  MathNotebook book;
  // Lives in the same store, so its draft does exist. Only the notebook scope of the lookup can
  // refuse it.
  const std::string other_notebook = testing::add_test_notebook(book.fixture.store);
  const std::string other_draft =
      store_read_current_draft(book.fixture.connection(), other_notebook).value().id;
  struct Case {
    const char* name;
    std::vector<nlohmann::json> references;
    bool require_current;
    std::string code;  // empty: passes
    std::string message;
  };
  // Twenty and twenty-one copies of one valid reference mark both sides of the limit. In the case
  // that asks for current ink, a valid typed reference comes first, which shows that checking goes
  // on past the first entry.
  const std::vector<Case> cases = {
      {"twenty", std::vector<nlohmann::json>(20, book.typed()), true, "", ""},
      {"twenty-one", std::vector<nlohmann::json>(21, book.typed()), false, "invalid_request",
       "Use at most twenty source references."},
      {"kind a number", {{{"kind", 5}}}, false, "invalid_request", "Unknown source reference."},
      {"kind missing", {nlohmann::json::object()}, false, "invalid_request", "Unknown source reference."},
      {"unknown kind", {{{"kind", "voice"}}}, false, "invalid_request", "Unknown source reference."},
      {"not an object", {nlohmann::json("typed")}, false, "invalid_request", "Unknown source reference."},
      {"typed without draft", {{{"kind", "typed"}}}, false, "invalid_request", "Missing draftVersionId."},
      {"ink without revision", {{{"kind", "ink"}, {"draftVersionId", book.draft_id}}}, false, "invalid_request",
       "Missing sourceRevisionId."},
      {"draft of another notebook", {{{"kind", "typed"}, {"draftVersionId", other_draft}}}, false, "not_found",
       "This record does not belong to the notebook."},
      {"unknown ink revision", {book.ink("no-such-revision")}, false, "not_found",
       "This record does not belong to the notebook."},
      {"older ink, currency not asked", {book.ink(book.first_ink)}, false, "", ""},
      {"older ink, current asked", {book.typed(), book.ink(book.first_ink)}, true, "stale_source",
       "Review the current ink before accepting."},
      {"current ink", {book.ink(book.current_ink)}, true, "", ""},
      {"page passage unreadable", {{{"kind", "page"}, {"pageVersionId", 3}}}, false, "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    // The check only reads, so it is called without a transaction and the cases cannot affect one
    // another.
    auto checked =
        store_check_source_refs(book.fixture.connection(), book.fixture.notebook_id, c.references, c.require_current);
    if (c.code.empty()) {
      EXPECT_TRUE(checked) << c.name << ": " << checked.error().message;
      continue;
    }
    ASSERT_FALSE(checked) << c.name;
    EXPECT_EQ(checked.error().code, c.code) << c.name;
    EXPECT_EQ(checked.error().message, c.message) << c.name;
  }
}

TEST(DocumentHead, MovesOnlyToADocumentOfTheNotebook) {
  MathNotebook book;
  book.save_first_document();
  auto& connection = book.fixture.connection();
  const std::string other_notebook = testing::add_test_notebook(book.fixture.store);

  // doc-1 exists, but in the first notebook, so moving the other notebook's head to it must fail
  // as not_found.
  auto foreign = store_write_document_head(connection, other_notebook, "doc-1");
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().code, "not_found");
  // Counts rows because head() would give the same answer for no row and for a row holding NULL.
  EXPECT_EQ(count_rows(connection, "SELECT count(*) FROM math_document_heads WHERE notebook_id=?1", {other_notebook}),
            0);

  // Clearing a head that was never set inserts a row whose document is NULL. The later call on the
  // first notebook takes the other path and updates the row that held doc-1.
  ASSERT_TRUE(store_write_document_head(connection, other_notebook, std::nullopt));
  EXPECT_EQ(count_rows(connection,
                       "SELECT count(*) FROM math_document_heads WHERE notebook_id=?1 AND document_id IS NULL",
                       {other_notebook}),
            1);
  ASSERT_TRUE(store_write_document_head(connection, book.fixture.notebook_id, std::nullopt));
  EXPECT_EQ(head(book.fixture), std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::document_change_test
