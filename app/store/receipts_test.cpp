/*
 * Checks how the answer to a command is stored as a compact receipt and rebuilt when the same
 * command is sent again. The plain tests work without a database: they cover the id and field
 * checks, the payload hash and the replacement of bulky records by references. The
 * ReceiptStoreTest tests open a real store in a temporary folder, insert records and receipts, and
 * then replay commands against them. A replay finds the receipt by command id, compares the
 * payload hash and reads the referenced records from their tables, so those records have to be
 * inserted first.
 */
#include "app/store/receipts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/store/notebook_store.h"
#include "app/testing/temp_folder.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/testing/record_sweep.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app::receipts_test {
namespace {

using testing::TempFolder;

constexpr std::string_view kInvalidId = "The record identifier is invalid.";
constexpr std::string_view kConflict = "This command identity has already been used for different content.";
constexpr std::string_view kNotInNotebook = "This record does not belong to the notebook.";

// Both the code and the exact wording are pinned, so rewording a message in the store code fails
// the tests that use this helper.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

TEST(RecordIdTest, AcceptsOnlyShortAsciiKeys) {
  struct Case {
    std::string id;
    bool valid;
  };
  // The limit is 128 bytes: 128 letters pass and 129 fail. The id with \xC3\xA9 is only five bytes
  // long, so its non-ASCII bytes are what refuse it. The last case passes its length, 3, because a
  // std::string built from the bare literal would stop at the NUL and become the valid id "a".
  const Case cases[] = {
      {"a", true},
      {std::string(128, 'z'), true},
      {"Az09-_", true},
      {std::string(129, 'z'), false},
      {"", false},
      {"caf\xC3\xA9", false},
      {"a b", false},
      {"a.b", false},
      {"a/b", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    const auto result = validate_record_id(c.id);
    EXPECT_EQ(result.has_value(), c.valid) << c.id;
    // All refusals share one code and one message, so a caller cannot tell a long id from one with
    // a forbidden character.
    if (!result) expect_error(result.error(), "invalid_request", kInvalidId);
  }
}

TEST(RequireTextFieldTest, AnswersTextOrMissing) {
  // Comparing the result with plain text holds only when it carries a value, so this line checks
  // success and content at once.
  EXPECT_EQ(require_text_field(nlohmann::json{{"commandId", "c1"}}, "commandId"), "c1");
  // The field has to be text inside an object. A number, null, a nested object and an absent
  // member are all reported as missing. The last two values are not objects at all; they hold the
  // field's name as a value, which must not be taken for a key.
  const nlohmann::json refused[] = {
      nlohmann::json::object(),
      {{"commandId", 7}},
      {{"commandId", nullptr}},
      {{"commandId", {{"id", "c1"}}}},
      {{"other", "c1"}},
      nlohmann::json("commandId"),
      nlohmann::json::array({"commandId"}),
  };
  for (const auto& value : refused) {
    const auto result = require_text_field(value, "commandId");
    ASSERT_FALSE(result) << core::print_json_value(value);
    expect_error(result.error(), "invalid_request", "Missing commandId.");
  }
  // A second field name shows that the message is built from the argument and is not fixed to
  // commandId.
  expect_error(require_text_field(nlohmann::json::object(), "title").error(), "invalid_request", "Missing title.");
}

// The command name and its arguments are hashed together as one compact object with sorted keys.
// The digests are fixed values, so a change in key order, spacing or number text shows up here.
// Such a change would also matter to stored receipts: a resent command would no longer match the
// hash kept with its first answer.
TEST(PayloadHashTest, HashesSortedCompactText) {
  // The SHA-256 of the 55 bytes {"args":{"commandId":"c1"},"command":"rename_notebook"}.
  EXPECT_EQ(hash_command_payload("rename_notebook", read_received_command({{"commandId", "c1"}})),
            "dcd9df8a16d3255c12998092cbd0d28aa09ce2f2d1882993b0485f30a8ddb9cf");
  // Of {"args":{"a":{"c":3,"d":[2,1.5]},"b":"é"},"command":"x"}, whatever
  // order the members arrived in.
  const auto reordered = nlohmann::json::parse(R"({"b":"é","a":{"d":[2,1.5],"c":3}})");
  // The arguments arrive with b before a and d before c, yet the hash is that of the sorted text,
  // so sorting reaches nested objects. Array elements keep their places: [2,1.5] is not reordered.
  EXPECT_EQ(hash_command_payload("x", read_received_command(reordered)),
            "bf2d81fdebd1305dc85f022797b0600856525d8a974b053ec536f8421b2ad8a4");

  // The two argument sets differ only in the revision, 3 against 4. That is enough to make them
  // different content for the same command id.
  const auto base = nlohmann::json::parse(R"({"commandId":"c1","expectedRevision":3})");
  const auto changed = nlohmann::json::parse(R"({"commandId":"c1","expectedRevision":4})");
  EXPECT_NE(hash_command_payload("rename_notebook", read_received_command(base)),
            hash_command_payload("rename_notebook", read_received_command(changed)));
  // Equal arguments under another command name must hash apart as well, which is why the name is
  // part of the hashed object.
  EXPECT_NE(hash_command_payload("rename_notebook", read_received_command(base)),
            hash_command_payload("set_math_view", read_received_command(base)));
}

TEST(PayloadHashTest, TooDeepArgsAreInvalidData) {
  nlohmann::json deep = 1;
  // Each round wraps the previous value in one more array, so the number 1 ends up 130 arrays
  // deep. Calling array() states the wrapping outright; a json initialised from braces around a
  // single json may copy it instead, depending on the compiler.
  for (int i = 0; i < 130; ++i) deep = nlohmann::json::array({std::move(deep)});
  const auto result = hash_command_payload("x", read_received_command(deep));
  ASSERT_FALSE(result);
  expect_error(result.error(), "invalid_data", "The notebook command or stored record is invalid.");
}

// A record that cannot be referred to does not stop the receipt, except for the strokes of a
// source. In the second case the preview is the text "x", which has no id, and original and
// thumbnail are absent; all three become {"_assetId":null}. The absent review likewise becomes a
// null reference, and a null result gives _hasResult false.
TEST(WriteCommandReceiptTest, ReplacesBulkyRecordsByReferences) {
  struct Case {
    // Parsed before use, so the spacing and member order of this text do not matter.
    const char* answer;
    // Compared as exact text with sorted keys. The underscore sorts before the lower-case letters,
    // so the added members stand first in their objects.
    const char* receipt;
  };
  // In the first case the asset {"id":"a1","bytes":9} shrinks to {"_assetId":"a1"}. The added
  // strokes become ["k1",null]: the second has no id, but the list still has one place per stroke.
  // The source revision leaves only its id, so activeStrokeIds is dropped. The mathematics
  // revision, result and evaluation fold into _mathId and _hasResult, while origin, paperExtent,
  // editing and the notebook stay as they are.
  const Case cases[] = {
      // Every bulky change of a notebook mutation.
      {R"({"baseRevision":4,"commandId":"c1","kind":"notebookMutation","notebook":{"id":"n1"},"version":1,
          "changes":{"pages":{"entries":[{"original":{"id":"a1","bytes":9},"preview":{"id":"a2"},"thumbnail":{"id":"a3"},"pageId":"p"}],
                              "review":{"id":"r1","marks":[]},"collection":"c1"},
                     "source":{"revision":{"id":"s1","activeStrokeIds":["k1"]},"addedStrokes":[{"id":"k1"},{"samples":[]}],
                               "candidate":null,"recognition":{"activeAttempt":null}},
                     "paperExtent":{"width":1.5,"height":2.0},
                     "draft":{"id":"d1","text":"x"},"questionDraft":{"id":"q1","text":"why"},
                     "mathematics":{"revision":{"id":"m1"},"result":{"roots":[]},"evaluation":{"v":1},
                                    "origin":{"kind":"typed"},"computationDiagnostic":null},
                     "editing":{"headActionId":"h"}}})",
       R"({"_receiptVersion":2,"baseRevision":4,"changes":{"draft":{"_versionId":"d1"},"editing":{"headActionId":"h"},)"
       R"("mathematics":{"_hasResult":true,"_mathId":"m1","computationDiagnostic":null,"origin":{"kind":"typed"}},)"
       R"("pages":{"collection":"c1","entries":[{"original":{"_assetId":"a1"},"pageId":"p","preview":{"_assetId":"a2"},)"
       R"("thumbnail":{"_assetId":"a3"}}],"review":{"_reviewId":"r1"}},"paperExtent":{"height":2.0,"width":1.5},)"
       R"("questionDraft":{"_versionId":"q1"},"source":{"_sourceId":"s1","_strokeIds":["k1",null],"candidate":null,)"
       R"("recognition":{"activeAttempt":null}}},"commandId":"c1","kind":"notebookMutation","notebook":{"id":"n1"},)"
       R"("version":1})"},
      // Admission form: the changes inside `admission`; absent records give null references.
      {R"({"admission":{"changes":{"pages":{"entries":[{"preview":"x"}]},"mathematics":{"revision":null,"result":null,"evaluation":null}}},
          "guideId":"g","requestId":"g"})",
       R"({"_receiptVersion":2,"admission":{"changes":{"mathematics":{"_hasResult":false,"_mathId":null},)"
       R"("pages":{"entries":[{"original":{"_assetId":null},"preview":{"_assetId":null},"thumbnail":{"_assetId":null}}],)"
       R"("review":{"_reviewId":null}}}},"guideId":"g","requestId":"g"})"},
      // Nothing to replace.
      {R"({"changes":null,"kind":"notebookMutation"})", R"({"_receiptVersion":2,"changes":null,"kind":"notebookMutation"})"},
      // The math view is kept as it is, beside the records it replaces, in both forms.
      {R"({"changes":{"draft":{"id":"d1"},"mathDocument":{"document":{"id":"doc"},"items":[1,2]},"editing":null}})",
       R"({"_receiptVersion":2,"changes":{"draft":{"_versionId":"d1"},"editing":null,)"
       R"("mathDocument":{"document":{"id":"doc"},"items":[1,2]}}})"},
      {R"({"admission":{"changes":{"mathDocument":null,"draft":{"id":"d2"}}},"requestId":"r"})",
       R"({"_receiptVersion":2,"admission":{"changes":{"draft":{"_versionId":"d2"},"mathDocument":null}},"requestId":"r"})"},
  };
  for (const auto& c : cases) {
    auto answer = nlohmann::json::parse(c.answer);
    // Both writers are handed the live answer, so a copy taken beforehand is what shows that
    // neither leaves it changed.
    const auto before = answer;
    const auto receipt = write_command_receipt(answer);
    ASSERT_TRUE(receipt) << c.answer;
    EXPECT_EQ(core::print_json_value(*receipt), c.receipt);
    EXPECT_EQ(answer, before);
    // The stored text is the receipt's, and the answer lent to it comes back whole.
    const auto text = write_command_receipt_text(answer);
    ASSERT_TRUE(text) << c.answer;
    EXPECT_EQ(*text, core::write_json_text(*receipt).value());
    EXPECT_EQ(answer, before);
  }
  // The source has no addedStrokes, so no receipt can be written. The mathDocument beside it must
  // still be in place afterwards: the promise to give the answer back whole holds on the failing
  // path too.
  auto refused = nlohmann::json::parse(R"({"changes":{"mathDocument":{"items":[]},"source":{"revision":{"id":"s"}}}})");
  const auto refused_before = refused;
  ASSERT_FALSE(write_command_receipt_text(refused));
  EXPECT_EQ(refused, refused_before);
}

TEST(WriteCommandReceiptTest, SourceWithoutStrokePatchIsRefused) {
  // The first source has no addedStrokes and the second has an object where the list belongs. Both
  // are refused, unlike an absent image or review, because a receipt without stroke ids could not
  // bring the added strokes back.
  for (const char* answer : {R"({"changes":{"source":{"revision":{"id":"s1"}}}})",
                             R"({"changes":{"source":{"addedStrokes":{"id":"k1"}}}})"}) {
    const auto receipt = write_command_receipt(nlohmann::json::parse(answer));
    ASSERT_FALSE(receipt) << answer;
    expect_error(receipt.error(), "invalid_request", "Missing stroke patch.");
  }
}

class ReceiptStoreTest : public ::testing::Test {
 protected:
  // A real store, so replay reads the tables exactly as opening makes them.
  void SetUp() override {
    // A failed ASSERT ends SetUp, and the test framework then skips the test body, so no test runs
    // with an empty store_.
    auto opened = open_notebook_store(folder_.path().string());
    ASSERT_TRUE(opened) << opened.error().message;
    store_.emplace(std::move(*opened));
    ASSERT_TRUE(store_execute_batch(connection(),
                                    "INSERT INTO notebooks(id,title,revision,updated_at) VALUES('n1','T',0,'now');"
                                    "INSERT INTO notebooks(id,title,revision,updated_at) VALUES('n2','T',0,'now');"));
  }

  StoreConnection& connection() { return store_->connection; }

  // Inserts the text as given, without checking it against a record type, so a test can store a
  // partial record such as {"id":"a2"}. Rows belong to n1 unless the caller names another
  // notebook.
  void put(std::string_view table, std::string_view id, const std::string& data, std::string_view notebook = "n1") {
    // The columns each table requires beside its record; an image's digest
    // is only unique per notebook, so its id serves.
    std::string columns = "id,notebook_id,data";
    std::string values = "?1,?2,?3";
    // For draft_versions this gives the columns id,notebook_id,data,ordinal with the values
    // ?1,?2,?3,1. A table such as strokes takes neither branch and keeps the three common columns.
    if (table == "sources" || table == "mathematics" || table.ends_with("versions") || table == "page_review_state") {
      columns += ",ordinal";
      values += ",1";
    } else if (table == "image_assets") {
      columns += ",sha256,bytes";
      values += ",?1,x''";
    }
    // A table name cannot be a bound parameter in SQL, so it is joined into the statement; the id,
    // the notebook and the record text are bound.
    const std::string sql = "INSERT INTO " + std::string(table) + "(" + columns + ") VALUES(" + values + ")";
    ASSERT_TRUE(store_execute(connection(), sql, {id, notebook, data})) << sql;
  }
  template <typename Record>
  void put_record(std::string_view table, std::string_view id, const Record& record) {
    // The typed writer produces a complete record, so the caller need not spell out its JSON. A
    // failed ASSERT here or in put() leaves only the helper, and the calling test runs on with the
    // failure recorded.
    auto text = core::write_json_text(record);
    ASSERT_TRUE(text);
    put(table, id, *text);
  }

  // Stores the receipt of `answer` as the applier does and answers the hash.
  std::string apply(std::string_view command, const nlohmann::json& args, const nlohmann::json& answer) {
    // Replay needs both parts later: the hash to recognise the same command, and the receipt to
    // rebuild its answer.
    auto hash = hash_command_payload(command, read_received_command(args));
    auto receipt = write_command_receipt(answer);
    EXPECT_TRUE(hash && receipt);
    // at() throws when the arguments have no commandId. The receipt is filed under n1 whatever
    // notebookId the arguments carry.
    EXPECT_TRUE(store_insert_command_receipt(connection(), args.at("commandId").get<std::string>(), "n1", *hash,
                                             *receipt));
    return *hash;
  }
  // Writes `result` straight into the commands table, past write_command_receipt, so a test can
  // store receipts that are damaged, older or not JSON at all. The hash is still computed
  // properly, because with any other hash a replay would report a conflict instead of reading the
  // receipt.
  void store_raw(std::string_view id, std::string_view command, const nlohmann::json& args, std::string_view result) {
    auto hash = hash_command_payload(command, read_received_command(args));
    ASSERT_TRUE(hash);
    ASSERT_TRUE(store_execute(connection(), "INSERT INTO commands VALUES(?1,'n1',?2,?3)", {id, *hash, result}));
  }

  // Members are destroyed in reverse order, so the store is closed before the folder object that
  // holds its path goes away.
  TempFolder folder_;
  // Empty until SetUp has opened the store; connection() may be called only after that.
  std::optional<NotebookStore> store_;
};

TEST_F(ReceiptStoreTest, ReplayRebuildsTheAnswerFromCurrentRecords) {
  // The receipt will hold only the ids of these records, so each one named in the answer below
  // needs a row in its table. The source lists k1 as active, and the same stroke is the one the
  // answer adds.
  const Stroke stroke{"k1", Surface{10, 20}, "pen", {Sample{1, 2, 0, 0.5}}};
  const SourceRevision source{"s1", std::nullopt, {"k1"}};
  const DraftVersion draft{"d1", "n1", std::nullopt, "x^2", InputOrigin{}};
  const QuestionDraftVersion question{QuestionContext{question_context::Current{}}, "q1", "n1", "d0", "why?"};
  MathRevision math;
  math.id = "m1";
  math.expression = "x^2";
  math.reason = "accept";
  core::MathResult result;
  result.expression = "x^2";
  put_record("strokes", "k1", stroke);
  put_record("sources", "s1", source);
  put_record("draft_versions", "d1", draft);
  put_record("question_draft_versions", "q1", question);
  put_record("mathematics", "m1", math);
  // The assets and the review are stored with the same members that the answer shows, since replay
  // can only give back what the rows contain.
  put("image_assets", "a1", R"({"id":"a1","bytes":7})");
  put("image_assets", "a2", R"({"id":"a2"})");
  put("image_assets", "a3", R"({"id":"a3"})");
  put("page_review_state", "r1", R"({"id":"r1","marks":[1]})");
  auto result_text = core::wire_write_math_result_json(result);
  ASSERT_TRUE(result_text);
  // The receipt merely notes that a result exists, so the result itself has to come from this row,
  // found through the revision id m1.
  ASSERT_TRUE(store_execute(connection(), "INSERT INTO math_results VALUES('m1',?1,NULL)", {*result_text}));

  // The records stand here in full, as an applied command would answer them. Members that are not
  // replaced by references, such as candidate, recognition, origin and computationDiagnostic,
  // travel inside the receipt and must come out unchanged.
  nlohmann::json changes = {
      {"pages",
       {{"entries", {{{"original", nlohmann::json::parse(R"({"id":"a1","bytes":7})")},
                      {"preview", {{"id", "a2"}}},
                      {"thumbnail", {{"id", "a3"}}}}}},
        {"review", nlohmann::json::parse(R"({"id":"r1","marks":[1]})")}}},
      {"source",
       {{"revision", core::write_json_value(source)},
        {"addedStrokes", {core::write_json_value(stroke)}},
        {"candidate", nullptr},
        {"recognition", {{"activeAttempt", nullptr}}}}},
      {"draft", core::write_json_value(draft)},
      {"questionDraft", core::write_json_value(question)},
      {"mathematics",
       {{"revision", core::write_json_value(math)},
        {"result", core::wire_write_math_result_value(result)},
        {"evaluation", nullptr},
        {"origin", {{"kind", "typed"}}},
        {"computationDiagnostic", nullptr}}},
  };
  const nlohmann::json answer = {{"baseRevision", 4}, {"changes", changes},      {"commandId", "c1"},
                                 {"kind", "notebookMutation"}, {"notebook", {{"id", "n1"}}}, {"version", 1}};
  const auto args = nlohmann::json::parse(R"({"commandId":"c1","notebookId":"n1","expectedRevision":4,
                                             "payload":{"text":"x^2","origin":{"kind":"typed"}}})");
  // Only the hash and the receipt are stored. The full answer is not, so the replay below has to
  // put it together from the tables.
  apply("save_expression_draft", args, answer);

  // The same command, members in another order: the first answer again.
  const auto resent = nlohmann::json::parse(R"({"payload":{"origin":{"kind":"typed"},"text":"x^2"},
                                               "expectedRevision":4,"notebookId":"n1","commandId":"c1"})");
  // The result has two layers: the outer one fails on an error, and the inner one is empty when
  // the id has no receipt. An id that was not used before is therefore a success without an
  // answer.
  const auto replayed = replay_command_receipt(connection(), "save_expression_draft", read_received_command(resent));
  ASSERT_TRUE(replayed) << replayed.error().message;
  ASSERT_TRUE(*replayed);
  // Compared as printed text, which is stricter than json equality: 4 and 4.0 are equal as json
  // values but print differently.
  EXPECT_EQ(core::print_json_value(**replayed), core::print_json_value(answer));

  // The same id with one member changed, or under another command name.
  auto changed = args;
  changed["expectedRevision"] = 5;
  // The first pair sends revision 5 instead of 4, and the second sends the first arguments
  // untouched under another name. Both find the receipt of c1 by its id, and only the hash tells
  // them from a true resend.
  for (const auto& [command, sent] : {std::pair{"save_expression_draft", changed}, std::pair{"recover_draft", args}}) {
    const auto conflict = replay_command_receipt(connection(), command, read_received_command(sent));
    ASSERT_FALSE(conflict);
    expect_error(conflict.error(), "command_conflict", kConflict);
  }

  // An id never used: nothing to replay, the command is applied.
  const auto unknown =
      replay_command_receipt(connection(), "save_expression_draft", read_received_command({{"commandId", "c2"}}));
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(*unknown);

  // A second receipt under a used id is refused by the key.
  EXPECT_FALSE(store_insert_command_receipt(connection(), "c1", "n1", "h", answer));
}

TEST_F(ReceiptStoreTest, ReplayRefusesBadIdsAndDamagedReceipts) {
  struct Case {
    const char* name;
    nlohmann::json args;
    const char* stored;  // null: nothing stored
    const char* code;
    std::string_view message;
  };
  // The first three cases fail on the id alone, so nothing is stored for them. The others use c1
  // to c6, as an id can hold only one receipt. A null draft or source reference is invalid_request
  // and names the part, a wrong or absent member is invalid_data, and a well-formed reference to a
  // record without a row, d9, is not_found. The last text lacks its closing brace.
  const Case cases[] = {
      {"no id", {{"notebookId", "n1"}}, nullptr, "invalid_request", "Missing commandId."},
      {"long id", {{"commandId", std::string(129, 'c')}}, nullptr, "invalid_request", kInvalidId},
      {"space", {{"commandId", "c 1"}}, nullptr, "invalid_request", kInvalidId},
      {"null draft ref", {{"commandId", "c1"}}, R"({"_receiptVersion":2,"changes":{"draft":{"_versionId":null}}})",
       "invalid_request", "Invalid draft receipt."},
      {"null source ref", {{"commandId", "c2"}},
       R"({"_receiptVersion":2,"changes":{"source":{"_sourceId":null,"_strokeIds":[]}}})", "invalid_request",
       "Invalid source receipt."},
      {"stroke ids not texts", {{"commandId", "c3"}},
       R"({"_receiptVersion":2,"changes":{"source":{"_sourceId":"s1","_strokeIds":[1]}}})", "invalid_data",
       "The notebook command or stored record is invalid."},
      {"math refs missing", {{"commandId", "c4"}}, R"({"_receiptVersion":2,"changes":{"mathematics":{"origin":null}}})",
       "invalid_data", "The notebook command or stored record is invalid."},
      {"record gone", {{"commandId", "c5"}}, R"({"_receiptVersion":2,"changes":{"draft":{"_versionId":"d9"}}})",
       "not_found", kNotInNotebook},
      {"not json", {{"commandId", "c6"}}, R"({"_receiptVersion":2)", "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const auto& c : cases) {
    // Stored under the same command name and arguments that the replay sends, so the hashes agree
    // and the receipt itself is what gets refused.
    if (c.stored != nullptr) store_raw(c.args.at("commandId").get<std::string>(), "undo_edit", c.args, c.stored);
    const auto replayed = replay_command_receipt(connection(), "undo_edit", read_received_command(c.args));
    ASSERT_FALSE(replayed) << c.name;
    expect_error(replayed.error(), c.code, c.message);
  }
}

TEST_F(ReceiptStoreTest, ReplayKeepsOtherReceiptsAndReadsStrokeCutoffs) {
  // A reference that is not text stays as stored; a created notebook's answer
  // is kept whole.
  const char* const kept[] = {
      R"({"changes":{"pages":{"entries":[{"original":{"_assetId":null}}],"review":{"_reviewId":7}}}})",
      R"({"id":"n1","title":"Algebra","_receiptVersion":1})",
  };
  // Version 2 marks a receipt with references, and replay removes the mark: the expected text has
  // no _receiptVersion. The null _assetId and the numeric _reviewId stay as stored, unlike a null
  // draft reference, which is refused.
  store_raw("k0", "create_notebook", {{"commandId", "k0"}},
            R"({"_receiptVersion":2,"changes":{"pages":{"entries":[{"original":{"_assetId":null}}],"review":{"_reviewId":7}}}})");
  // With version 1 the text is taken as an ordinary answer, so even its _receiptVersion member
  // comes back.
  store_raw("k1", "create_notebook", {{"commandId", "k1"}}, kept[1]);
  for (int i = 0; i < 2; ++i) {
    const std::string id = "k" + std::to_string(i);
    const auto replayed =
        replay_command_receipt(connection(), "create_notebook", read_received_command({{"commandId", id}}));
    ASSERT_TRUE(replayed && *replayed) << id;
    EXPECT_EQ(**replayed, nlohmann::json::parse(kept[i]));
  }

  // An older receipt marks the notebook's strokes by row.
  for (int i = 1; i <= 3; ++i) {
    const Stroke stroke{"k" + std::to_string(i), Surface{1, 1}, "pen", {}};
    put_record("strokes", stroke.id, stroke);
  }
  put("strokes", "other", R"({"id":"other"})", "n2");
  // The strokes k1 to k3 were inserted in that order, so a cutoff of 2 brings back k1 and k2 and
  // leaves out k3. In the answer the _strokeCutoff member gives way to a strokes list with the
  // full records.
  store_raw("old", "apply_ink_edit", {{"commandId", "old"}}, R"({"_strokeCutoff":2,"kind":"notebookMutation"})");
  const auto replayed =
      replay_command_receipt(connection(), "apply_ink_edit", read_received_command({{"commandId", "old"}}));
  ASSERT_TRUE(replayed && *replayed);
  EXPECT_EQ(core::print_json_value(**replayed),
            R"({"kind":"notebookMutation","strokes":[{"id":"k1","pointerType":"pen","samples":[],)"
            R"("surface":{"height":1.0,"width":1.0}},{"id":"k2","pointerType":"pen","samples":[],)"
            R"("surface":{"height":1.0,"width":1.0}}]})");
}

TEST(ReceiptRefJsonTest, EveryRuleHoldsOnEveryRoad) {
  // These member names are written into stored receipts, so renaming one would leave the receipts
  // already stored with references that no longer match.
  core::test_support::sweep_json_record<ReceiptAssetRef>({{"_assetId", "a1"}}, {"_assetId"});
  core::test_support::sweep_json_record<ReceiptReviewRef>({{"_reviewId", "r1"}}, {"_reviewId"});
  core::test_support::sweep_json_record<ReceiptVersionRef>({{"_versionId", "d1"}}, {"_versionId"});
}

}  // namespace
}  // namespace kelvra::app::receipts_test
