/*
 * These tests run the two loaders of the item review store against a real test notebook and
 * compare what they return with the records each test stored beforehand. The tests that load a
 * review go through one helper, which saves drafts, contexts and items, wraps a payload in request
 * arguments and calls the loader. Without a batch id or page passages a load prepares its batch
 * from the current draft, so the order of draft saves and loads matters inside a test. Refusals
 * are compared by their exact code and message.
 */
#include "app/store/item_review_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/review_batches.h"
#include "app/identity/probability.h"
#include "app/store/drafts.h"
#include "app/store/math_document_store.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::item_review_store_test {
namespace {

using testing::insert_test_item;
using testing::insert_test_row;
using testing::TestNotebook;

// `count` statements, one a line.
std::string statements(int count) {
  // Every line ends in a newline, the last one too, and the count stays exact: the limit test
  // below gets 32 items from 32 lines, so the trailing newline adds none. For a count of 2 the
  // text is x_0=0, newline, x_1=1, newline.
  std::string text;
  for (int i = 0; i < count; ++i) text += "x_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  return text;
}

// Holds one notebook for the length of a test, with shortcuts for storing records in it. Tests
// that take the connection or the notebook id by reference from the fixture depend on this object
// outliving them.
struct ReviewBook {
  nlohmann::json args(nlohmann::json payload) const {
    return {{"notebookId", fixture.notebook_id}, {"payload", std::move(payload)}};
  }

  Result<ItemReviewInput> load(nlohmann::json payload) {
    // The payload always goes under its own key here; a test that wants the arguments themselves
    // to serve as the payload has to call the loader directly.
    return store_load_item_review(fixture.connection(), read_review_load_request(args(std::move(payload))));
  }

  DraftVersion save_draft(const std::string& text) {
    // The counter is raised before it is passed, so the first draft gets 11 and two saves of one
    // book never share a number. The draft saved last is the one a load without other input
    // reviews.
    return store_save_draft_version(fixture.connection(), fixture.notebook_id, text, input_origin::Typed{}, ++ordinal)
        .value();
  }

  void insert_context(const std::string& id, std::string_view kind = "") {
    Context context;
    context.id = id;
    context.notebook_id = fixture.notebook_id;
    context.scope_id = "scope";
    // The kind is added to the JSON after the typed record was written, so the row can carry a
    // kind that the typed record was not given here. Without a kind the record is stored as
    // written.
    nlohmann::json stored = nlohmann::json::parse(wire_write_context_json(context).value());
    if (!kind.empty()) stored["kind"] = kind;
    insert_test_row(fixture.connection(), "math_contexts", id, fixture.notebook_id, stored.dump());
  }

  ItemRef insert_item(const std::string& name, std::optional<nlohmann::json> meaning,
                      std::optional<std::string> context) {
    // An item with a context is stored as two versions: the plain one inserted here, and a copy
    // under a second version id that has the context and a typed source. The reference returned
    // names the copy, so a document built from it lists that version and not the first.
    const ItemRef ref = insert_test_item(fixture.connection(), fixture.notebook_id, name, std::move(meaning));
    if (!context) return ref;
    Item item = store_read_math_item(fixture.connection(), "math_items", fixture.notebook_id, ref.version_id).value();
    item.id = name + "-vc";
    item.context_version_id = std::move(context);
    // The source names a draft that no test saves, which lets the replacement test tell sources
    // carried over from the old item from sources made for the current draft.
    item.sources = {{{"kind", "typed"}, {"draftVersionId", "d-old"}}};
    insert_test_row(fixture.connection(), "math_items", item.id, fixture.notebook_id,
                    wire_write_item_json(item).value());
    return ItemRef{item.item_id, item.id};
  }

  TestNotebook fixture;
  std::int64_t ordinal = 10;
};

void expect_refused(const Result<ItemReviewInput>& loaded, std::string_view code, std::string_view message) {
  // A fatal assertion leaves only this helper, not the calling test. It has to come first because
  // the lines below read the error, which a successful result does not have.
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().code, code);
  EXPECT_EQ(loaded.error().message, message);
}

// A notebook may have a draft before it has any document. The load then succeeds with empty lists,
// and the batch names the draft it came from but no base document.
TEST(ItemReviewLoading, ANotebookWithoutADocument) {
  ReviewBook book;
  const DraftVersion draft = book.save_draft("x=1\ny=2");
  auto loaded = book.load(nlohmann::json::object());
  ASSERT_TRUE(loaded) << loaded.error().message;
  const MathDocumentState& state = loaded->state;
  EXPECT_EQ(loaded->notebook.id, book.fixture.notebook_id);
  EXPECT_EQ(state.notebook_id, book.fixture.notebook_id);
  EXPECT_FALSE(state.document);
  EXPECT_TRUE(state.items.empty() && state.contexts.empty() && state.steps.empty());
  EXPECT_EQ(state.current_draft, draft);
  EXPECT_EQ(state.notation, "pt");
  EXPECT_FALSE(state.current_revision);
  // The ink is compared with a separate read of the store, so the test does not depend on what a
  // new notebook's ink record contains.
  EXPECT_EQ(loaded->ink_source,
            store_read_current_source(book.fixture.connection(), book.fixture.notebook_id).value());
  ASSERT_TRUE(state.batch);
  EXPECT_FALSE(state.batch->base_document_id);
  EXPECT_EQ(state.batch->draft_version_id, draft.id);
  ASSERT_EQ(state.batch->items.size(), 2U);
  EXPECT_EQ(state.batch->items[1]["text"], "y=2");
  // The whole array is compared, so a second source or an additional key in the one source would
  // fail the test.
  EXPECT_EQ(state.batch->items[1]["sources"],
            nlohmann::json::parse(R"([{"kind":"typed","draftVersionId":")" + draft.id + R"("}])"));

  const ItemRef loose = insert_test_item(book.fixture.connection(), book.fixture.notebook_id, "loose");
  // The item is stored and its version id is right, yet it is refused: an item counts as current
  // because the document lists it, and this notebook has no document.
  expect_refused(book.load({{"replaceItem", {{"itemId", "loose"}, {"versionId", loose.version_id}}}}), "stale_item",
                 "Choose a current item to review.");
  // An unknown notebook and a missing notebook id are different failures: the first is looked up
  // and not found, the second is refused as a malformed request.
  expect_refused(store_load_item_review(book.fixture.connection(), read_review_load_request({{"notebookId", "nope"}})),
                 "not_found", "This notebook is unavailable.");
  expect_refused(store_load_item_review(book.fixture.connection(), read_review_load_request(nlohmann::json::object())),
                 "invalid_request", "Missing notebookId.");
}

// Covers how items, contexts and steps of a current document are sorted into the loaded state, and
// then how a single proposed item is turned into the new version of a listed one.
TEST(ItemReviewLoading, DocumentRecordsAndReplacements) {
  ReviewBook book;
  auto& db = book.fixture.connection();
  book.insert_context("ctx-scalar");
  book.insert_context("ctx-logic", "logic");
  // This id gets a row in the scalar context table here and another in the probability table
  // further down. Only the second may be loaded, so the count of one scalar context below also
  // proves that this row was passed over.
  book.insert_context("ctx-probability");
  const ItemRef scalar = book.insert_item("scalar", std::nullopt, "ctx-scalar");
  const ItemRef logic = book.insert_item("logic", std::nullopt, "ctx-logic");
  const ItemRef probability =
      book.insert_item("probability", testing::family_meaning(kProbabilityFamilyId), "ctx-probability");
  // This item has no context and keeps its first version; the later check for a replacement
  // without a previous context needs such an item.
  const ItemRef plain = insert_test_item(db, book.fixture.notebook_id, "plain");
  Document document = testing::test_document(book.fixture.notebook_id, "doc", {scalar, logic, probability, plain});
  // The step is listed by id here, and its record is inserted on the next line with the same id;
  // the expected count of one step needs both.
  document.working_step_ids = {"step"};
  testing::insert_test_step(db, book.fixture.notebook_id, "step", {plain}, testing::concluding(scalar));
  testing::insert_current_document(db, document);
  // The probability item's own context is its domain's record.
  ProbabilityContext probability_context;
  probability_context.id = "ctx-probability";
  probability_context.notebook_id = book.fixture.notebook_id;
  probability_context.scope_id = "scope";
  insert_test_row(db, "probability_contexts", probability_context.id, book.fixture.notebook_id,
                  wire_write_probability_context_json(probability_context).value());

  book.save_draft("y=3");
  auto loaded = book.load(nlohmann::json::object());
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->state.document, document);
  ASSERT_EQ(loaded->state.items.size(), 4U);
  // Loaded items keep the order of the document's list, so index 2 is the probability item.
  EXPECT_EQ(loaded->state.items[2].id, probability.version_id);
  ASSERT_EQ(loaded->state.contexts.size(), 1U);  // neither the logic nor the probability context
  EXPECT_EQ(loaded->state.contexts[0].id, "ctx-scalar");
  ASSERT_EQ(loaded->state.probability_contexts.size(), 1U);
  EXPECT_EQ(loaded->state.probability_contexts[0], probability_context);
  ASSERT_EQ(loaded->state.steps.size(), 1U);
  EXPECT_EQ(loaded->state.batch->base_document_id, "doc");

  // The only proposed item becomes the new version of the replaced one.
  const nlohmann::json replace = {{"itemId", "scalar"}, {"versionId", scalar.version_id}};
  loaded = book.load({{"replaceItem", replace}});
  ASSERT_TRUE(loaded) << loaded.error().message;
  // This reference points into the loaded result, so it may be used only until that result is
  // assigned again a few lines down.
  const nlohmann::json& proposed = loaded->state.batch->items.at(0);
  EXPECT_EQ(proposed["text"], "y=3");
  EXPECT_EQ(proposed["replaceItem"], replace);
  EXPECT_EQ(proposed["scopeId"], "scope");
  // The text comes from the current draft, while scope, sources and previous context come from the
  // replaced version. That is why the old draft id appears here although the statement was just
  // typed.
  EXPECT_EQ(proposed["sources"], nlohmann::json::parse(R"([{"kind":"typed","draftVersionId":"d-old"}])"));
  EXPECT_EQ(proposed["previousContext"]["id"], "ctx-scalar");
  loaded = book.load({{"replaceItem", {{"itemId", "plain"}, {"versionId", plain.version_id}}}});
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->state.batch->items.at(0).contains("previousContext"));
  // A domain review handles its own replacement.
  loaded = book.load({{"replaceItem", {{"itemId", "plain"}, {"versionId", plain.version_id}}}, {"specification", nullptr}});
  ASSERT_TRUE(loaded) << loaded.error().message;
  // The payload's specification is null, and its mere presence is enough for the loader to leave
  // the proposed item unmarked.
  EXPECT_FALSE(loaded->state.batch->items.at(0).contains("replaceItem"));

  // The first two cases name a current item and fail on the number of statements, two and none.
  // The others keep a draft with one statement, so the reference alone causes the refusal. Item id
  // and version id must both match the same listed item; a right version under another item's id
  // is stale.
  const struct {
    const char* name;
    nlohmann::json replace;
    std::string draft;
    std::string_view code;
    std::string_view message;
  } refusals[] = {
      {"two statements", replace, "y=3\nz=4", "invalid_request", "Review one replacement item at a time."},
      {"no statement", replace, "", "invalid_request", "Review one replacement item at a time."},
      {"other item id", {{"itemId", "plain"}, {"versionId", scalar.version_id}}, "y=3", "stale_item",
       "Choose a current item to review."},
      {"item id as a number", {{"itemId", 7}, {"versionId", scalar.version_id}}, "y=3", "stale_item",
       "Choose a current item to review."},
      {"no version", {{"itemId", "scalar"}}, "y=3", "invalid_request", "Missing versionId."},
      {"older version", {{"itemId", "scalar"}, {"versionId", "scalar-v"}}, "y=3", "stale_item",
       "Choose a current item to review."},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    // The draft must be saved before the load, because the load takes whatever draft is current at
    // that moment.
    book.save_draft(c.draft);
    expect_refused(book.load({{"replaceItem", c.replace}}), c.code, c.message);
  }
}

// Questions asked of an unchanged store share one loaded state; a new
// document version or notation is loaded afresh.
TEST(ItemReviewLoading, OperationStateFollowsTheDocumentAndTheNotation) {
  ReviewBook book;
  auto& db = book.fixture.connection();
  const nlohmann::json args = {{"notebookId", book.fixture.notebook_id}};
  // A failed load is reported here with its message and answered as a null pointer, so callers
  // assert the pointer before they read through it.
  const auto load = [&] {
    auto state = store_load_operation_state(db, read_item_version_arguments(args));
    EXPECT_TRUE(state) << state.error().message;
    return state ? *state : nullptr;
  };
  const ItemRef first = insert_test_item(db, book.fixture.notebook_id, "first");
  testing::insert_current_document(db, testing::test_document(book.fixture.notebook_id, "doc-1", {first}));
  const auto opened = load();
  ASSERT_TRUE(opened);
  // This compares pointers, not contents: the second load must answer the very same object, which
  // shows that nothing was loaded anew.
  EXPECT_EQ(load(), opened);
  EXPECT_EQ(opened->document->id, "doc-1");
  EXPECT_EQ(opened->notation, "pt");

  const ItemRef second = insert_test_item(db, book.fixture.notebook_id, "second");
  // The new document lists the first item again, so two items are expected after the reload and
  // not only the added one.
  testing::insert_current_document(db, testing::test_document(book.fixture.notebook_id, "doc-2", {first, second}));
  const auto grown = load();
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->document->id, "doc-2");
  EXPECT_EQ(grown->items.size(), 2U);

  // The notation is changed directly in the notebook row while the document stays doc-2. A state
  // shared by document version alone would still answer the old notation here.
  ASSERT_TRUE(store_execute(db, "UPDATE notebooks SET notation='en' WHERE id=?1", {book.fixture.notebook_id}));
  const auto renotated = load();
  ASSERT_TRUE(renotated);
  EXPECT_EQ(renotated->notation, "en");
  EXPECT_EQ(renotated->document->id, "doc-2");

  // A state already loaded for one notebook must not answer for another: an unknown id still
  // fails.
  auto missing = store_load_operation_state(db, read_item_version_arguments({{"notebookId", "nope"}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "not_found");
}

// Follows the three origins of a batch in turn, a stored batch, page passages and the draft, and
// then checks the limit of 32 items from both sides.
TEST(ItemReviewLoading, BatchesByIdFromPassagesAndWithinTheLimit) {
  ReviewBook book;
  auto& db = book.fixture.connection();
  const std::string& id = book.fixture.notebook_id;

  Batch stored;
  stored.id = "batch-1";
  stored.notebook_id = id;
  stored.items = {{{"text", "x=1"}}};
  stored.created_at = "2024-01-01T00:00:00.000Z";
  insert_test_row(db, "math_review_batches", stored.id, id, wire_write_batch_json(stored).value());
  // The arguments themselves are the payload when they have none.
  auto by_id = store_load_item_review(db, read_review_load_request({{"notebookId", id}, {"batchId", "batch-1"}}));
  ASSERT_TRUE(by_id) << by_id.error().message;
  EXPECT_EQ(by_id->state.batch, stored);
  // An id that names no stored batch is refused; the loader does not fall back to the draft in
  // that case.
  expect_refused(book.load({{"batchId", "batch-2"}}), "not_found", "This record does not belong to the notebook.");

  const auto page = testing::add_test_page(db, id);
  // The page is put into the notebook's collection before its passages are used, since passages
  // must lie on active pages.
  ASSERT_TRUE(store_save_page_collection(db, id, {PageEntry{page.page_id, page.version.id, 0}}, 2).value());
  // The offsets used below follow from this text: the inline formula takes positions 0 to 5, the
  // word between with its spaces 5 to 10, and the display block runs from 10 to the end. The block
  // holds 11 statements, which with the inline one gives 12 items.
  const std::string reading_text = "$a=1$ and $$" + statements(11) + "$$";
  const PageReading reading = store_save_page_reading(db, id, page.version.id, reading_text, std::nullopt, false, 3)
                                  .value();
  const PagePassage first{page.version.id, reading.id, 0, 5};
  const PagePassage block{page.version.id, reading.id, 10, reading_text.size()};
  const auto passages = [](std::vector<PagePassage> list) {
    nlohmann::json value = nlohmann::json::array();
    for (const PagePassage& passage : list) value.push_back(wire_write_page_passage_value(passage));
    return value;
  };

  auto from_pages = book.load({{"passages", passages({first, block})}});
  ASSERT_TRUE(from_pages) << from_pages.error().message;
  const Batch& batch = *from_pages->state.batch;
  EXPECT_FALSE(batch.draft_version_id);
  ASSERT_EQ(batch.items.size(), 12U);
  EXPECT_EQ(batch.items[0]["text"], "a=1");
  EXPECT_EQ(batch.items[0]["sources"], nlohmann::json::array({{{"kind", "page"},
                                                               {"pageVersionId", page.version.id},
                                                               {"readingVersionId", reading.id},
                                                               {"start", 0},
                                                               {"end", 5}}}));
  // Items from one block share its passage as their source, so the last of the 11 still starts at
  // 10 and not at its own line.
  EXPECT_EQ(batch.items[11]["sources"][0]["start"], 10);

  // Passages given as an object are no passages: the draft is reviewed.
  book.save_draft("q=1");
  auto not_passages = book.load({{"passages", {{"pageVersionId", page.version.id}}}});
  ASSERT_TRUE(not_passages);
  EXPECT_EQ(not_passages->state.batch->items.at(0)["text"], "q=1");

  // The same block three times gives 3 × 11 = 33 items, one over the limit. Repeated passages are
  // therefore counted each time and not merged.
  expect_refused(book.load({{"passages", passages({block, block, block})}}), "review_limit",
                 "Select at most 32 items per review. The complete reading stays saved.");
  // An array with a malformed passage is an error, unlike the object above, which was ignored in
  // favour of the draft.
  expect_refused(book.load({{"passages", nlohmann::json::array({{{"pageVersionId", 1}}})}}), "invalid_data",
                 "The notebook command or stored record is invalid.");
  // A draft with 33 statements is refused and one with 32 is accepted in full, which fixes the
  // limit as inclusive. The message differs from the one for passages.
  book.save_draft(statements(33));
  expect_refused(book.load(nlohmann::json::object()), "review_limit",
                 "Select at most 32 mathematical items for one review; the complete reading stays saved.");
  book.save_draft(statements(32));
  auto at_limit = book.load(nlohmann::json::object());
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->state.batch->items.size(), kMaxReviewStatements);
}

}  // namespace
}  // namespace kelvra::app::item_review_store_test
