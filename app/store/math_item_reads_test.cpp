/*
 * Exercises the four record reads and the evidence test against a notebook fixture filled with
 * small records. Two helpers carry most of the checks: one adds the notebook id and expects an
 * answer, the other sends the arguments untouched and expects a given refusal. The step tests
 * share a notebook in which one item is concluded from another, so that removing the first premise
 * from a later document shows how grounding spreads along the chain. Some tests change the current
 * document or delete its head midway, so the order of their statements matters.
 */
#include "app/store/math_item_reads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::math_item_reads_test {
namespace {

using testing::concluding;
using testing::insert_test_item;
using testing::insert_test_row;
using testing::insert_test_step;
using testing::TestNotebook;

// Takes the arguments by value because it writes the notebook id into them, replacing one already
// there.
nlohmann::json read(TestNotebook& fixture, MathRecordsRead command, nlohmann::json args) {
  args["notebookId"] = fixture.notebook_id;
  auto answer = store_read_math_records(fixture.connection(), command, read_math_records_request(args));
  // A non-fatal check, since the fatal GoogleTest macros cannot be used in a function that returns
  // a value. After a failure the caller receives JSON null.
  EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error().message);
  return answer ? *answer : nlohmann::json();
}

// Adds no notebook id, so callers must supply it themselves unless its absence is what they test.
void expect_refused(TestNotebook& fixture, MathRecordsRead command, const nlohmann::json& args, std::string_view code,
                    std::string_view message) {
  auto answer = store_read_math_records(fixture.connection(), command, read_math_records_request(args));
  // Fatal because the lines below read the error; it leaves only this helper, and the calling test
  // carries on.
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, code);
  EXPECT_EQ(answer.error().message, message);
}

TEST(MathItemListing, PagesOfFiftyUpToTheThirdPage) {
  TestNotebook fixture;
  Document document = testing::test_document(fixture.notebook_id, "doc");
  // 120 items make two full pages and a last one of 20, so the end of the listing falls inside the
  // third page.
  for (int i = 0; i < 120; ++i) {
    document.items.push_back(insert_test_item(fixture.connection(), fixture.notebook_id, "i" + std::to_string(i)));
  }
  // Not the current document: any version of the notebook is listed.
  insert_test_row(fixture.connection(), "math_documents", document.id, fixture.notebook_id,
                  wire_write_document_json(document).value());

  struct Case {
    nlohmann::json cursor;
    std::size_t count;
    std::string first;
    nlohmann::json next;
  };
  // The first three rows walk the pages: from 100 only 20 entries remain and the next start, 150,
  // lies past 120, hence null. The other rows send text, a negative number, a fraction and null,
  // all of which are read as cursor 0 and give the first page, even the text "50".
  const Case cases[] = {
      {0, 50, "i0", 50},     {50, 50, "i50", 100},   {100, 20, "i100", nullptr},
      {"50", 50, "i0", 50},  {-1, 50, "i0", 50},     {2.5, 50, "i0", 50},
      {nullptr, 50, "i0", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor.dump());
    const nlohmann::json page =
        read(fixture, MathRecordsRead::list_items, {{"documentId", "doc"}, {"cursor", c.cursor}});
    EXPECT_EQ(page["documentId"], "doc");
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(page["items"].size(), c.count);
    EXPECT_EQ(page["items"][0]["itemId"], c.first);
    EXPECT_EQ(page["nextCursor"], c.next);
  }
  // Leaves the cursor out altogether, which also starts at the first entry. The comparison covers
  // the whole summary, so adding, dropping or renaming a member fails here.
  const nlohmann::json summary = read(fixture, MathRecordsRead::list_items, {{"documentId", "doc"}})["items"][0];
  EXPECT_EQ(summary, (nlohmann::json{{"itemId", "i0"},
                                     {"versionId", "i0-v"},
                                     {"authoredText", "x = 1"},
                                     {"kind", "text"},
                                     {"functionDomain", nullptr},
                                     {"contextVersionId", nullptr},
                                     {"scopeId", "scope"},
                                     {"family", nullptr}}));

  // The lowest cursor that is refused. The document exists, so it is the cursor that causes the
  // refusal, and both listings share the check.
  nlohmann::json args = {{"notebookId", fixture.notebook_id}, {"documentId", "doc"}, {"cursor", 101}};
  expect_refused(fixture, MathRecordsRead::list_items, args, "invalid_request", "Invalid metadata page.");
  expect_refused(fixture, MathRecordsRead::list_steps, args, "invalid_request", "Invalid metadata page.");
}

// Item "p" is a premise, "q" is concluded from it by step "s1", "r" rests
// on "q" through "s2"; "s3" concludes a value from nothing.
struct StepNotebook {
  // The items go in first because the steps need the references returned for them. The evidence
  // row "e1" belongs to none of the three steps; a test attaches it to a step of its own.
  StepNotebook() {
    auto& db = fixture.connection();
    const std::string& id = fixture.notebook_id;
    p = insert_test_item(db, id, "p");
    q = insert_test_item(db, id, "q", std::nullopt, "x = 2");
    r = insert_test_item(db, id, "r");
    insert_test_step(db, id, "s1", {p}, concluding(q));
    insert_test_step(db, id, "s2", {q}, concluding(r));
    insert_test_step(db, id, "s3", {}, nlohmann::json{{"value", "x = 3"}});
    insert_test_row(db, "math_evidence", "e1", id, R"({"id":"e1","kind":"check"})");
    document = testing::test_document(id, "doc-1", {p, q, r});
    document.working_step_ids = {"s1", "s2", "s3"};
    // Makes "doc-1" the current document, which the single reads depend on.
    testing::insert_current_document(db, document);
  }

  TestNotebook fixture;
  ItemRef p, q, r;
  Document document;
};

TEST(WorkingStepListing, SummarisesConclusionsAndTestsPremisesAgainstTheListedVersion) {
  StepNotebook book;
  const nlohmann::json page = read(book.fixture, MathRecordsRead::list_steps, {{"documentId", "doc-1"}});
  EXPECT_EQ(page["nextCursor"], nullptr);
  ASSERT_EQ(page["items"].size(), 3U);
  // "s1" concludes an item, so its conclusion carries that item's text and reference and not the
  // whole record.
  EXPECT_EQ(page["items"][0], (nlohmann::json{{"id", "s1"},
                                              {"relation", "implies"},
                                              {"premises", {{{"itemId", "p"}, {"versionId", "p-v"}}}},
                                              {"conclusion",
                                               {{"authoredText", "x = 2"},
                                                {"ref", {{"itemId", "q"}, {"versionId", "q-v"}}}}},
                                              {"premisesCurrent", true}}));
  // A plain value comes through unwrapped, and having no premises counts as current.
  EXPECT_EQ(page["items"][2]["conclusion"], "x = 3");
  EXPECT_EQ(page["items"][2]["premisesCurrent"], true);

  // A later version without "p": the earlier version still grounds its
  // steps, the later one grounds neither "q" nor what rests on it.
  Document later = testing::test_document(book.fixture.notebook_id, "doc-2", {book.q, book.r});
  later.working_step_ids = book.document.working_step_ids;
  // Moves the current document to "doc-2"; "doc-1" remains readable by its id, and its steps must
  // still be judged by its own items.
  testing::insert_current_document(book.fixture.connection(), later);
  const nlohmann::json earlier_page = read(book.fixture, MathRecordsRead::list_steps, {{"documentId", "doc-1"}});
  const nlohmann::json later_page = read(book.fixture, MathRecordsRead::list_steps, {{"documentId", "doc-2"}});
  // Leaves out "s3", which has no premises and so would be current in both versions. "s2" is the
  // telling case: its premise "q" is still listed in "doc-2", but "q" is concluded from "p", which
  // is not.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(earlier_page["items"][i]["premisesCurrent"], true) << i;
    EXPECT_EQ(later_page["items"][i]["premisesCurrent"], false) << i;
  }
}

TEST(MathRecordReads, ItemAndStepAnswers) {
  StepNotebook book;
  auto& db = book.fixture.connection();
  const std::string& id = book.fixture.notebook_id;
  Context context;
  context.id = "ctx-v";
  context.notebook_id = id;
  context.scope_id = "scope";
  context.assumptions = {book.p};
  insert_test_row(db, "math_contexts", context.id, id, wire_write_context_json(context).value());
  // A second version of item "r" that has a context and is stored without being added to any
  // document. The item id is unchanged; only the version differs.
  Item with_context = store_read_math_item(db, "math_items", id, "r-v").value();
  with_context.id = "r-v2";
  with_context.context_version_id = "ctx-v";
  insert_test_row(db, "math_items", with_context.id, id, wire_write_item_json(with_context).value());

  const nlohmann::json item = read(book.fixture, MathRecordsRead::read_item, {{"versionId", "r-v"}});
  EXPECT_EQ(item["item"]["id"], "r-v");
  EXPECT_EQ(item["context"], nullptr);
  EXPECT_EQ(item["assumptions"], nlohmann::json::array());
  EXPECT_EQ(item["dependenciesCurrent"], true);
  const nlohmann::json unlisted = read(book.fixture, MathRecordsRead::read_item, {{"versionId", "r-v2"}});
  EXPECT_EQ(unlisted["context"]["id"], "ctx-v");
  ASSERT_EQ(unlisted["assumptions"].size(), 1U);
  EXPECT_EQ(unlisted["assumptions"][0]["id"], "p-v");
  // The document lists "r-v", not "r-v2", so this version does not stand although another version
  // of the same item does.
  EXPECT_EQ(unlisted["dependenciesCurrent"], false);

  // A copy of "s1" under a new id, keeping its premise "p" and its conclusion "q". It is in no
  // document's step list, which a read by step id does not require.
  Step step = store_read_working_step(db, "math_steps", id, "s1").value();
  step.id = "s-evidence";
  step.evidence_ids = {"e1"};
  insert_test_row(db, "math_steps", step.id, id, wire_write_step_json(step).value());
  const nlohmann::json read_step = read(book.fixture, MathRecordsRead::read_step, {{"stepId", "s-evidence"}});
  EXPECT_EQ(read_step["step"]["id"], "s-evidence");
  EXPECT_EQ(read_step["evidence"], nlohmann::json::parse(R"([{"id":"e1","kind":"check"}])"));
  EXPECT_EQ(read_step["conclusion"]["authoredText"], "x = 2");  // the whole item
  EXPECT_EQ(read_step["conclusion"]["createdAt"], "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(read_step["premisesCurrent"], true);

  // Algebra evidence made against a scope the document no longer holds
  // outweighs grounded premises.
  step.id = "s-algebra";
  step.evidence_ids = {};
  // The premise "p" is still grounded here, so only the scope can turn the answer false. There is
  // no family, so the single-scope comparison applies.
  step.algebra = nlohmann::json{{"scope", {{"scopeId", "g"}, {"versionId", "g-v1"}}}};
  insert_test_row(db, "math_steps", step.id, id, wire_write_step_json(step).value());
  EXPECT_EQ(read(book.fixture, MathRecordsRead::read_step, {{"stepId", "s-algebra"}})["premisesCurrent"], false);

  // Without a current document: no item stands, a step without premises does.
  ASSERT_TRUE(store_execute(db, "DELETE FROM math_document_heads WHERE notebook_id=?1", {id}));
  EXPECT_EQ(read(book.fixture, MathRecordsRead::read_item, {{"versionId", "p-v"}})["dependenciesCurrent"], false);
  EXPECT_EQ(read(book.fixture, MathRecordsRead::read_step, {{"stepId", "s1"}})["premisesCurrent"], false);
  EXPECT_EQ(read(book.fixture, MathRecordsRead::read_step, {{"stepId", "s3"}})["premisesCurrent"], true);

  // Each of these requests lacks one id. This first one has a version but no notebook, and the
  // notebook is what gets reported.
  const nlohmann::json no_notebook = {{"versionId", "p-v"}};
  expect_refused(book.fixture, MathRecordsRead::read_item, no_notebook, "invalid_request", "Missing notebookId.");
  expect_refused(book.fixture, MathRecordsRead::read_item, {{"notebookId", id}}, "invalid_request",
                 "Missing versionId.");
  expect_refused(book.fixture, MathRecordsRead::read_step, {{"notebookId", id}}, "invalid_request", "Missing stepId.");
  expect_refused(book.fixture, MathRecordsRead::list_items, {{"notebookId", id}}, "invalid_request",
                 "Missing documentId.");
  // An id that matches no record is reported as not found, unlike an absent id, which makes the
  // request itself invalid.
  expect_refused(book.fixture, MathRecordsRead::read_item, {{"notebookId", id}, {"versionId", "nope"}}, "not_found",
                 "This record does not belong to the notebook.");
}

TEST(MathRecordReads, AnItemIdBesideTheVersionMustNameItsItem) {
  StepNotebook book;
  auto& db = book.fixture.connection();
  // An item of the data family, whose mismatch is worded differently. It is not added to the
  // document, as reading a version does not need that.
  const ItemRef data = insert_test_item(db, book.fixture.notebook_id, "d", testing::family_meaning("data-investigation-v1"));
  struct Case {
    const char* name;
    std::string version_id;
    std::optional<nlohmann::json> item_id;
    const char* refusal;  // null: the item is read
  };
  // In the `item_id` column `std::nullopt` leaves the member out of the request, while `nullptr`
  // becomes a JSON null that is sent. The first is accepted and the second refused, as is the
  // number 7, since neither names an item.
  const Case cases[] = {
      {"no itemId", "p-v", std::nullopt, nullptr},
      {"its own item", "p-v", "p", nullptr},
      {"another item", "p-v", "q", "The item identity differs from its version."},
      {"null", "p-v", nullptr, "The item identity differs from its version."},
      {"not text", "p-v", 7, "The item identity differs from its version."},
      {"a data item's own item", data.version_id, "d", nullptr},
      {"a data item under another item", data.version_id, "p", "Item and version do not match."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json args = {{"notebookId", book.fixture.notebook_id}, {"versionId", c.version_id}};
    // Tests whether the optional is filled, not what it holds, so a JSON null is still written.
    if (c.item_id) args["itemId"] = *c.item_id;
    if (c.refusal == nullptr) {
      EXPECT_EQ(read(book.fixture, MathRecordsRead::read_item, args)["item"]["id"], c.version_id);
    } else {
      expect_refused(book.fixture, MathRecordsRead::read_item, args, "invalid_request", c.refusal);
    }
  }
}

TEST(ConnectedEvidence, FunctionsGeometryInputsMustAllStillBeListed) {
  Document document = testing::test_document("n", "doc", {ItemRef{"a", "a-v"}});
  document.constructions = {ConstructionRef{"c", "c-v"}};
  document.connected_scopes = {ScopeRef{"g", "g-v"}};
  // Only the items vary between cases. The construction matches the document and the empty scope
  // list asks for nothing, so the items alone decide the result.
  const auto evidence = [](nlohmann::json items) {
    return nlohmann::json{{"family", "functions-geometry"},
                          {"inputs",
                           {{"items", std::move(items)},
                            {"constructions", {{{"id", "c-v"}, {"constructionId", "c"}}}},
                            {"scopes", nlohmann::json::array()}}}};
  };
  EXPECT_TRUE(connected_evidence_is_current(document, evidence({{{"id", "a-v"}, {"itemId", "a"}}})));
  // The item is listed, but under version "a-v", so evidence naming "a-old" no longer holds.
  EXPECT_FALSE(connected_evidence_is_current(document, evidence({{{"id", "a-old"}, {"itemId", "a"}}})));
  // A null in place of the array matches nothing, whereas an empty array would pass.
  EXPECT_FALSE(connected_evidence_is_current(document, evidence(nullptr)));
  // The inputs ask for no items, yet without a document the answer is false before they are looked
  // at.
  EXPECT_FALSE(connected_evidence_is_current(std::nullopt, evidence(nlohmann::json::array())));
  // Without a family the scope alone is compared; its members are given here in the opposite order
  // to show that order does not count.
  EXPECT_TRUE(connected_evidence_is_current(document, {{"scope", {{"versionId", "g-v"}, {"scopeId", "g"}}}}));
}

}  // namespace
}  // namespace kelvra::app::math_item_reads_test
