/*
 * Exercises the stored-record readers against a notebook store, and the parsers and small shared
 * rules on plain values. The store tests share one fixture whose helpers write rows by direct SQL,
 * so a test can choose ordinals, put a row in another notebook or store damaged text. Each then
 * reads the rows back through the public readers and checks the record, its order or the exact
 * error. Tests that need no store are plain TEST cases driven mostly by tables or literal values.
 */
#include "app/store/record_readers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/limits.h"
#include "app/store/domain_record_inserts.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::record_readers_test {
namespace {

using testing::TestNotebook;

// GoogleTest builds a new object of this class for each test, so every test starts with its own
// `fixture` and its own notebook id.
class RecordReadersTest : public ::testing::Test {
 protected:
  StoreConnection& connection() { return fixture.connection(); }

  // A failed ASSERT returns from this helper alone: the calling test is marked failed but runs on
  // to its next statement. ASSERT also needs a function returning void, which is why the insert
  // helpers return nothing.
  void must(const StoreResult<std::uint64_t>& done) { ASSERT_TRUE(done) << done.error().message; }

  // The ordinal comes from the caller, not from a counter, so tests can make ties and insert out
  // of order. The notebook is a parameter too, for rows that must belong to another one.
  void insert_message(const std::string& notebook_id, const std::string& id, std::int64_t ordinal) {
    TutorMessage message;
    message.id = id;
    message.role = "user";
    message.text = "text of " + id;
    message.status = "complete";
    auto text = wire_write_tutor_message_json(message);
    // Leaves before `*text` is read when the record could not be written as JSON.
    ASSERT_TRUE(text);
    must(store_execute(connection(), "INSERT INTO messages VALUES(?1,?2,NULL,'r',?3,?4)",
                       {id, notebook_id, *text, ordinal}));
  }

  // Puts the id into the expression, so "r1" is stored as "x+r1" and a test can tell that the
  // payload came from the right row. The row goes to the fixture's own notebook.
  void insert_revision(const std::string& id, std::int64_t ordinal) {
    MathRevision revision;
    revision.id = id;
    revision.expression = "x+" + id;
    revision.reason = "accept";
    auto text = wire_write_math_revision_json(revision);
    ASSERT_TRUE(text);
    must(store_execute(connection(), "INSERT INTO mathematics VALUES(?1,?2,?3,?4)",
                       {id, fixture.notebook_id, *text, ordinal}));
  }

  // Reduces messages to their ids in the same order, so one comparison checks count, identity and
  // order together.
  static std::vector<std::string> ids_of(const std::vector<TutorMessage>& messages) {
    std::vector<std::string> ids;
    for (const auto& message : messages) ids.push_back(message.id);
    return ids;
  }

  TestNotebook fixture;
};

void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

TEST_F(RecordReadersTest, ReadsARecordOnlyThroughItsOwnNotebook) {
  // The second notebook lives in the same store, so a lookup by id alone would find "m1" from
  // there as well.
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  insert_message(fixture.notebook_id, "m1", 0);

  auto read = store_read_tutor_message(connection(), fixture.notebook_id, "m1");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->text, "text of m1");
  auto generic = store_read_record_json(connection(), "messages", fixture.notebook_id, "m1");
  ASSERT_TRUE(generic);
  EXPECT_EQ((*generic)["text"], "text of m1");

  // The two misses differ in cause: "m1" exists but is asked for through the wrong notebook, while
  // "absent" exists nowhere. Both must give the same code and message, so the answer does not
  // reveal that another notebook holds the id.
  for (const auto& [notebook, id] : {std::pair{other, std::string("m1")}, std::pair{fixture.notebook_id,
                                                                                     std::string("absent")}}) {
    auto refused = store_read_tutor_message(connection(), notebook, id);
    ASSERT_FALSE(refused);
    expect_error(refused.error(), "not_found", "This record does not belong to the notebook.");
  }
}

TEST_F(RecordReadersTest, StoredTextThatDoesNotDecodeIsInvalidData) {
  // Trailing characters after a complete record are damage, not padding.
  TutorMessage message;
  message.id = "m1";
  message.role = "user";
  message.status = "complete";
  auto good = wire_write_tutor_message_json(message);
  ASSERT_TRUE(good);
  must(store_execute(connection(), "INSERT INTO messages VALUES('m1',?1,NULL,'r',?2,0)",
                     {fixture.notebook_id, *good + " x"}));
  // This text is well-formed JSON but its id is a number, so it fails when the record is decoded.
  // "m1" fails earlier, because text follows the complete value.
  must(store_execute(connection(), "INSERT INTO messages VALUES('m2',?1,NULL,'r','{\"id\":7}',1)",
                     {fixture.notebook_id}));
  for (const char* id : {"m1", "m2"}) {
    auto read = store_read_tutor_message(connection(), fixture.notebook_id, id);
    ASSERT_FALSE(read) << id;
    expect_error(read.error(), "invalid_data", "The notebook command or stored record is invalid.");
  }
  // Reading without a record type still refuses "m1", since the rule of one value per text does
  // not depend on the type. "m2" is left out here because its text is valid JSON.
  auto generic = store_read_record_json(connection(), "messages", fixture.notebook_id, "m1");
  ASSERT_FALSE(generic);
  EXPECT_EQ(generic.error().code, "invalid_data");
}

TEST_F(RecordReadersTest, DataRecordsReadByNotebookAndId) {
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  const DataVersion version{"dv-1", fixture.notebook_id, "ds", std::nullopt, "h", {"ch-1"}, 4, {"typed"}};
  const DataContext context{"dc-1", fixture.notebook_id, std::nullopt, "dv-1", {}, nullptr};
  ASSERT_TRUE(store_insert_immutable_record(connection(), "data_versions", fixture.notebook_id, version.id, version));
  ASSERT_TRUE(store_insert_immutable_record(connection(), "data_contexts", fixture.notebook_id, context.id, context));
  // A version whose text carries more after the record is damage.
  must(store_execute(connection(), "INSERT INTO data_versions VALUES('dv-2',?1,?2)",
                     {fixture.notebook_id, wire_write_data_version_json(version).value() + "{}"}));

  // Comparing whole records catches a field lost or changed on the way into the text or out of it,
  // which a check of the id would miss.
  EXPECT_EQ(store_read_data_version(connection(), "data_versions", fixture.notebook_id, "dv-1").value(), version);
  EXPECT_EQ(store_read_data_context(connection(), "data_contexts", fixture.notebook_id, "dc-1").value(), context);
  expect_error(store_read_data_version(connection(), "data_versions", other, "dv-1").error(), "not_found",
               "This record does not belong to the notebook.");
  expect_error(store_read_data_context(connection(), "data_contexts", other, "dc-1").error(), "not_found",
               "This record does not belong to the notebook.");
  expect_error(store_read_data_version(connection(), "data_versions", fixture.notebook_id, "dv-2").error(),
               "invalid_data", "The notebook command or stored record is invalid.");
  // A context's text is not a version.
  expect_error(store_read_data_version(connection(), "data_contexts", fixture.notebook_id, "dc-1").error(),
               "invalid_data", "The notebook command or stored record is invalid.");
}

TEST(RecordParsers, AcceptExactlyOneJsonText) {
  struct Case {
    std::string_view text;
    bool accepted;
  };
  // White space on either side is accepted, and so is "null", a complete value though not an
  // object. A stray word or a second value after the first is refused, as are an empty text and an
  // object cut off in the middle.
  const Case cases[] = {
      {R"({"a":[1,2]})", true}, {" {\"a\":1} \n\t", true}, {"null", true},        {R"({"a":1} x)", false},
      {R"({"a":1}{})", false},  {"", false},               {R"({"a":)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_stored_json(c.text).has_value(), c.accepted) << c.text;
  }
  auto refused = parse_stroke(R"({"id":"s"} [])");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), invalid_data_error());
}

TEST_F(RecordReadersTest, MessageHistoryPagesNewestFirstInPagesOfAHundred) {
  // Exactly one full page, with ordinals 0 to 99. A full page alone must not set `has_more`,
  // because nothing older exists.
  for (int i = 0; i < 100; ++i) insert_message(fixture.notebook_id, "m" + std::to_string(i), i);

  auto whole = store_read_message_history_page(connection(), fixture.notebook_id, std::nullopt);
  ASSERT_TRUE(whole) << whole.error().message;
  ASSERT_EQ(whole->records.size(), 100u);
  EXPECT_EQ(whole->records.front().id, "m0");
  EXPECT_EQ(whole->records.back().id, "m99");
  EXPECT_FALSE(whole->has_more);

  // The 101st message pushes "m0" off the newest page, which now runs from "m1" to "m100" and has
  // one older record behind it.
  insert_message(fixture.notebook_id, "m100", 100);
  auto newest = store_read_message_history_page(connection(), fixture.notebook_id, std::nullopt);
  ASSERT_TRUE(newest);
  ASSERT_EQ(newest->records.size(), 100u);
  EXPECT_EQ(newest->records.front().id, "m1");
  EXPECT_EQ(newest->records.back().id, "m100");
  EXPECT_TRUE(newest->has_more);

  // Paging back passes the oldest id on the page as the cursor. The cursor's own record is
  // excluded, so asking before "m1" gives "m0" and no repeat of "m1".
  auto older = store_read_message_history_page(connection(), fixture.notebook_id, newest->records.front().id);
  ASSERT_TRUE(older);
  EXPECT_EQ(ids_of(older->records), std::vector<std::string>{"m0"});
  EXPECT_FALSE(older->has_more);

  // The first record is a valid cursor with nothing before it: the answer is an empty page, not an
  // error.
  auto before_first = store_read_message_history_page(connection(), fixture.notebook_id, std::string("m0"));
  ASSERT_TRUE(before_first);
  EXPECT_TRUE(before_first->records.empty());
  EXPECT_FALSE(before_first->has_more);
}

TEST_F(RecordReadersTest, HistoryCursorMustNameARecordOfTheNotebook) {
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  insert_message(other, "theirs", 0);
  insert_revision("r1", 0);
  // "theirs" is a real message of the other notebook and "gone" names none; both are refused alike
  // as cursors.
  for (const char* cursor : {"theirs", "gone"}) {
    auto page = store_read_message_history_page(connection(), fixture.notebook_id, std::string(cursor));
    ASSERT_FALSE(page);
    expect_error(page.error(), "invalid_request", "The history page is unavailable.");
  }
  // The same rule from the other side for revisions: "r1" belongs to the fixture's notebook and is
  // used as a cursor in the other one.
  auto math = store_read_math_history_page(connection(), other, std::string("r1"));
  ASSERT_FALSE(math);
  expect_error(math.error(), "invalid_request", "The history page is unavailable.");
}

TEST_F(RecordReadersTest, MathHistoryPageStopsAtTheCursor) {
  for (int i = 0; i < 3; ++i) insert_revision("r" + std::to_string(i), i);
  auto page = store_read_math_history_page(connection(), fixture.notebook_id, std::string("r2"));
  ASSERT_TRUE(page) << page.error().message;
  // Of ordinals 0, 1 and 2, the cursor "r2" leaves the two before it, oldest first.
  ASSERT_EQ(page->records.size(), 2u);
  EXPECT_EQ(page->records[0].id, "r0");
  EXPECT_EQ(page->records[1].expression, "x+r1");
  EXPECT_FALSE(page->has_more);
}

TEST_F(RecordReadersTest, FullHistoriesKeepInsertionOrderWithinAnOrdinal) {
  // The insertions are arranged so that simpler orders fail: insertion order alone would put
  // "late" first, and sorting ties by id would put "a" before "b".
  insert_message(fixture.notebook_id, "late", 5);
  insert_message(fixture.notebook_id, "b", 1);
  insert_message(fixture.notebook_id, "a", 1);
  auto messages = store_read_notebook_messages(connection(), fixture.notebook_id);
  ASSERT_TRUE(messages) << messages.error().message;
  EXPECT_EQ(ids_of(*messages), (std::vector<std::string>{"b", "a", "late"}));

  auto records = store_read_table_records(connection(), "messages", fixture.notebook_id);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 3u);
  EXPECT_EQ((*records)[1]["id"], "a");

  // An unfinished array in the last row must fail the whole read; the three good records before it
  // are not answered as a shorter list.
  must(store_execute(connection(), "INSERT INTO messages VALUES('bad',?1,NULL,'r','[',9)", {fixture.notebook_id}));
  auto damaged = store_read_table_records(connection(), "messages", fixture.notebook_id);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().code, "invalid_data");
}

TEST_F(RecordReadersTest, CappedInsertRefusesRecordsOverTheCap) {
  // {"t":"…"} adds eight bytes around the string.
  const auto record_of_size = [](std::size_t bytes) { return nlohmann::json{{"t", std::string(bytes - 8, 'a')}}; };
  // The cap is inclusive: a text of exactly `kRecordMaxBytes` is stored and reads back equal,
  // while one byte more is refused below.
  auto at_cap = store_insert_capped_record(connection(), "logic_models", fixture.notebook_id, "at",
                                           record_of_size(kRecordMaxBytes));
  ASSERT_TRUE(at_cap) << at_cap.error().message;
  auto stored = store_read_record_json(connection(), "logic_models", fixture.notebook_id, "at");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, record_of_size(kRecordMaxBytes));

  auto over = store_insert_capped_record(connection(), "math_evidence", fixture.notebook_id, "over",
                                         record_of_size(kRecordMaxBytes + 1));
  ASSERT_FALSE(over);
  expect_error(over.error(), "result_limit", "This logic record exceeds 256 KiB.");
  // A refused record must leave no row behind, so the error alone is not enough to check.
  EXPECT_EQ(store_query_value<std::int64_t>(connection(), "SELECT count(*) FROM math_evidence"), 0);

  // The id "at" is already taken in this table, so even a tiny record, here JSON null, fails as
  // storage_error.
  auto again = store_insert_capped_record(connection(), "logic_models", fixture.notebook_id, "at", nlohmann::json{});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "storage_error");

  // Two hundred arrays around one digit make a compact text of 401 bytes, far below the cap, so
  // the refusal comes from the nesting and is invalid_data, not result_limit.
  nlohmann::json deep = 1;
  for (int i = 0; i < 200; ++i) deep = nlohmann::json::array({deep});
  auto too_deep = store_insert_capped_record(connection(), "logic_checks", fixture.notebook_id, "deep", deep);
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error(), invalid_data_error());
}

TEST(SharedStoreRules, TerminalReasonOfARequest) {
  struct Case {
    std::optional<std::string> reason;
    std::string_view status;
    std::string_view expected;
  };
  // Without a reason the status decides, and "failed" and "incomplete" share one answer. The last
  // case shows that a given reason wins: "length" stays, although "complete" alone would give
  // "stop".
  const Case cases[] = {
      {std::nullopt, "interrupted", "app_stopped"}, {std::nullopt, "canceled", "user_canceled"},
      {std::nullopt, "complete", "stop"},           {std::nullopt, "failed", "network_error"},
      {std::nullopt, "incomplete", "network_error"}, {std::string("length"), "complete", "length"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_terminal_reason(c.reason, c.status), c.expected) << c.status;
}

// Whether two values are alike down to the kind of every number, which
// equality of values does not tell.
bool same_kinds(const nlohmann::json& left, const nlohmann::json& right) {
  // The library counts 3 as signed, unsigned or floating as equal, so the type is compared as
  // well. Equality also settles sizes and keys, which lets the loops below index `right` by what
  // `left` holds.
  if (left.type() != right.type() || left != right) return false;
  if (left.is_array()) {
    // Equality of the outer arrays would hide a difference in kind deeper down, so each element is
    // compared again by the same rule.
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (!same_kinds(left[i], right[i])) return false;
    }
  }
  if (left.is_object()) {
    for (auto member = left.begin(); member != left.end(); ++member) {
      if (!same_kinds(member.value(), right.at(member.key()))) return false;
    }
  }
  return true;
}

// A record kept when it is inserted reads as the same record read from its
// row would, whatever kinds of numbers it was built with.
TEST_F(RecordReadersTest, AnInsertedEvidenceRecordReadsAsItsRowDoes) {
  // Built from a signed type, this 3 is held as a signed number, while parsing the text "3" gives
  // an unsigned one. Keeping it unchanged would make the kept record differ from its row; `size`
  // is unsigned from the start and -2 is signed either way.
  const std::int64_t whole = 3;
  const std::size_t size = 4;
  const nlohmann::json records[] = {
      {{"id", "e-whole"}, {"count", whole}, {"less", -2}, {"size", size}, {"parts", {1, "x", true, nullptr, {{"n", 7}}}}},
      {{"id", "e-fraction"}, {"ratio", 0.1}, {"count", whole}},
  };
  for (const nlohmann::json& record : records) {
    const std::string id = record["id"].get<std::string>();
    // The row is written before the record is kept, because a kept record stands for a row that
    // already holds its text.
    ASSERT_TRUE(store_insert_record(connection(), "math_evidence", fixture.notebook_id, id, record));
    store_keep_inserted_json(connection(), "math_evidence", fixture.notebook_id, id, record);
    auto kept = store_read_shared_record_json(connection(), "math_evidence", fixture.notebook_id, id);
    auto row = store_read_record_json(connection(), "math_evidence", fixture.notebook_id, id);
    ASSERT_TRUE(kept && row) << id;
    // The dump in the message shows values but not whether a whole number is signed, so a failure
    // with a familiar-looking text points to a difference in kind.
    EXPECT_TRUE(same_kinds(**kept, *row)) << id << ": " << (*kept)->dump();
  }
}

TEST(SharedStoreRules, CandidateOfAnAcceptedInput) {
  // This origin carries a candidate of its own, so it serves both to show that an explicit id wins
  // over it and that it is used when none is given.
  const InputOrigin ink_with{input_origin::Ink{"s", "from-ink", false}};
  const InputOrigin ink_without{input_origin::Ink{"s", std::nullopt, false}};
  const InputOrigin typed{input_origin::Typed{}};
  EXPECT_EQ(candidate_id_or_ink_origin(std::string("explicit"), ink_with), "explicit");
  EXPECT_EQ(candidate_id_or_ink_origin(std::nullopt, ink_with), "from-ink");
  EXPECT_EQ(candidate_id_or_ink_origin(std::nullopt, ink_without), std::nullopt);
  EXPECT_EQ(candidate_id_or_ink_origin(std::nullopt, typed), std::nullopt);
}

TEST(SharedStoreRules, ReplaceItemCountsOnlyForAPlainReview) {
  const nlohmann::json target = "item-1";
  EXPECT_EQ(replace_item_when_plain(read_review_load_payload({{"replaceItem", target}, {"text", "x"}})), target);
  // Each key is given the value null, so it is the presence of the key that makes the review not
  // plain, not what it holds. An ordinary key such as "text" above does not interfere.
  for (const char* key : {"mode", "specification", "inputs", "name"}) {
    EXPECT_EQ(replace_item_when_plain(read_review_load_payload({{"replaceItem", target}, {key, nullptr}})),
              std::nullopt)
        << key;
  }
  // A plain review that names no item to replace answers nothing, not a JSON null.
  EXPECT_EQ(replace_item_when_plain(read_review_load_payload(nlohmann::json::object())), std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::record_readers_test
