#include "app/store/domain_record_inserts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/document/limits.h"
#include "app/store/store_error.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::domain_record_inserts_test {
namespace {

using testing::TestNotebook;

std::int64_t count_rows(StoreConnection& connection, std::string_view sql) {
  return store_query_value<std::int64_t>(connection, sql).value();
}

// A JSON text of exactly `bytes` bytes.
std::string text_of_size(std::size_t bytes) { return "\"" + std::string(bytes - 2, 'a') + "\""; }

// 268,435,000 stored bytes, 456 short of the bound: a view in front of one
// of the counted tables stands in for that many chunks, so a test need not
// write a quarter of a gigabyte. The connection sums a notebook's records
// once, at its first room check, so the view goes in before it.
Result<void> fill_room_but_456_bytes(StoreConnection& connection, const std::string& notebook_id) {
  auto made = store_execute(connection, "CREATE TEMP VIEW data_chunks AS WITH RECURSIVE r(n) AS (SELECT 1 UNION "
                                        "ALL SELECT n+1 FROM r WHERE n<5000) SELECT 'c'||n AS id,'" +
                                            notebook_id + "' AS notebook_id,zeroblob(53687) AS data FROM r");
  if (!made) return std::unexpected(storage_error_to_app_error(std::move(made.error())));
  return {};
}

std::int64_t summed_data_bytes(StoreConnection& connection, const std::string& notebook_id) {
  return store_query_value<std::int64_t>(
             connection,
             "SELECT coalesce(sum(length(CAST(data AS BLOB))),0) FROM (SELECT data FROM data_assets WHERE "
             "notebook_id=?1 UNION ALL SELECT data FROM data_asset_chunks WHERE notebook_id=?1 UNION ALL SELECT data "
             "FROM data_chunks WHERE notebook_id=?1 UNION ALL SELECT data FROM data_imports WHERE notebook_id=?1)",
             {notebook_id})
      .value();
}

// The kept room follows every write of a counted record, rolled-back ones
// and those of other notebooks included, and starts from the records a
// notebook held before the connection first looked.
TEST(DomainRecordInserts, TheKeptRoomEqualsTheSumOfTheStoredRecords) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string& book = fixture.notebook_id;
  const std::string other = testing::add_test_notebook(fixture.store);
  // Written before any room check, as an older store holds them.
  ASSERT_TRUE(store_execute(connection, "INSERT INTO data_assets VALUES('a0',?1,'\"\u20ac\"')", {book}));
  ASSERT_TRUE(store_execute(connection, "INSERT INTO data_chunks VALUES('c0',?1,?2)", {book, text_of_size(300)}));
  EXPECT_EQ(store_notebook_data_bytes(connection, book).value(), 305u);

  ASSERT_TRUE(store_insert_immutable_record_text(connection, "data_imports", book, "i1", text_of_size(40)));
  ASSERT_TRUE(store_insert_immutable_record_text(connection, "data_asset_chunks", book, "i1:0", text_of_size(70)));
  ASSERT_TRUE(store_insert_immutable_record_text(connection, "data_asset_chunks", other, "j1:0", text_of_size(9)));
  ASSERT_TRUE(store_execute(connection, "UPDATE data_imports SET data=?1 WHERE id='i1'", {text_of_size(55)}));
  ASSERT_TRUE(store_execute(connection, "DELETE FROM data_chunks WHERE id='c0'"));
  {
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(store_insert_immutable_record_text(connection, "data_assets", book, "a1", text_of_size(500)));
    EXPECT_EQ(store_notebook_data_bytes(connection, book).value(), 5u + 55 + 70 + 500);
  }  // rolled back
  for (const std::string& notebook : {book, other}) {
    EXPECT_EQ(store_notebook_data_bytes(connection, notebook).value(),
              static_cast<std::uint64_t>(summed_data_bytes(connection, notebook)))
        << notebook;
  }
  EXPECT_EQ(store_notebook_data_bytes(connection, book).value(), 5u + 55 + 70);
}

TEST(DomainRecordInserts, BoundedInsertsAcceptTheirLimitExactly) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  ASSERT_TRUE(store_insert_probability_record_text(connection, "probability_contexts", fixture.notebook_id, "p1",
                                                   text_of_size(kRecordMaxBytes)));
  auto over = store_insert_probability_record_text(connection, "probability_contexts", fixture.notebook_id, "p2",
                                                   text_of_size(kRecordMaxBytes + 1));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Keep each probability record within 256 KiB.");
  auto integer = store_insert_integer_record_text(connection, "integer_contexts", fixture.notebook_id, "i1",
                                                  text_of_size(kRecordMaxBytes + 1));
  ASSERT_FALSE(integer);
  EXPECT_EQ(integer.error().message, "Keep each integer record within 256 KiB.");
  EXPECT_EQ(count_rows(connection, "SELECT count(*) FROM probability_contexts"), 1);
  EXPECT_EQ(count_rows(connection, "SELECT count(*) FROM integer_contexts"), 0);

  // A table an insert does not serve never reaches the SQL text.
  auto foreign = store_insert_record_text(connection, "notebooks", fixture.notebook_id, "x", "{}");
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().code, "invalid_data");
}

TEST(DomainRecordInserts, PlainInsertNeverReplacesAStoredVersion) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  ASSERT_TRUE(store_insert_record(connection, "math_evidence", fixture.notebook_id, "e1",
                                  nlohmann::json{{"z", 1}, {"a", 2}}));
  auto again = store_insert_record(connection, "math_evidence", fixture.notebook_id, "e1", nlohmann::json{{"a", 3}});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "storage_error");
  // Generic values are written with sorted keys.
  EXPECT_EQ(store_query_value<std::string>(connection, "SELECT data FROM math_evidence WHERE id='e1'").value(),
            R"({"a":2,"z":1})");
}

TEST(DomainRecordInserts, ImmutableRecordsKeepTheirContents) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string other = testing::add_test_notebook(fixture.store);
  const nlohmann::json record = {{"id", "c1"}, {"rows", 3}};
  ASSERT_TRUE(store_insert_immutable_record(connection, "data_contexts", fixture.notebook_id, "c1", record));
  ASSERT_TRUE(store_insert_immutable_record(connection, "data_contexts", fixture.notebook_id, "c1", record));
  EXPECT_EQ(count_rows(connection, "SELECT count(*) FROM data_contexts"), 1);

  for (const auto& [notebook, value] : {std::pair{fixture.notebook_id, nlohmann::json{{"id", "c1"}, {"rows", 4}}},
                                        std::pair{other, record}}) {
    auto refused = store_insert_immutable_record(connection, "data_contexts", notebook, "c1", value);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "The immutable record identity already has different contents.");
  }
}

TEST(DomainRecordInserts, NotebookDataIsBoundedForNewIdsOnly) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  ASSERT_TRUE(fill_room_but_456_bytes(connection, fixture.notebook_id));
  // Contexts never count towards the bound, though they are measured: the
  // 456 bytes below still fit beside this one.
  ASSERT_TRUE(store_insert_immutable_record_text(connection, "data_contexts", fixture.notebook_id, "ctx",
                                                 text_of_size(400)));

  auto over = store_insert_immutable_record_text(connection, "data_imports", fixture.notebook_id, "i2",
                                                 text_of_size(457));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "data_storage_limit");
  EXPECT_EQ(over.error().message, "Data storage in this notebook exceeds 256 MiB.");
  ASSERT_TRUE(store_insert_immutable_record_text(connection, "data_imports", fixture.notebook_id, "i1",
                                                 text_of_size(456)));
  // At the bound, an identical record under a stored id is still accepted.
  EXPECT_TRUE(store_insert_immutable_record_text(connection, "data_imports", fixture.notebook_id, "i1",
                                                 text_of_size(456)));
  // Another notebook has its own allowance.
  const std::string other = testing::add_test_notebook(fixture.store);
  EXPECT_TRUE(store_insert_immutable_record_text(connection, "data_imports", other, "i3", text_of_size(457)));
}

TEST(DomainRecordInserts, NotebookDataIsMeasuredInBytes) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  ASSERT_TRUE(fill_room_but_456_bytes(connection, fixture.notebook_id));
  // 456 bytes in 454 characters, "\u20ac" taking three: the bound is reached.
  const std::string euro_text = "\"\u20ac" + std::string(451, 'a') + "\"";
  ASSERT_EQ(euro_text.size(), 456u);
  ASSERT_TRUE(store_insert_immutable_record_text(connection, "data_assets", fixture.notebook_id, "a1", euro_text));
  auto over = store_insert_immutable_record_text(connection, "data_assets", fixture.notebook_id, "a2", "1");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "data_storage_limit");
  // Bytes that leave the notebook free their room at once.
  ASSERT_TRUE(store_execute(connection, "DELETE FROM data_assets WHERE id='a1'"));
  EXPECT_TRUE(store_insert_immutable_record_text(connection, "data_assets", fixture.notebook_id, "a2", "1"));
}

}  // namespace
}  // namespace kelvra::app::domain_record_inserts_test
