#include "app/store/extraction_jobs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/store/ids.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"

namespace kelvra::app::extraction_jobs_test {
namespace {

using testing::add_test_notebook;
using testing::add_test_page;
using testing::must;
using testing::TestNotebook;

constexpr std::string_view kUnavailable = "The extraction job is unavailable.";
constexpr std::string_view kOtherNotebook = "The job does not belong to this notebook.";

// A job row whose data carries the same status as its column.
std::string add_job(StoreConnection& connection, const std::string& notebook_id, std::string_view status,
                    std::int64_t ordinal = 1) {
  const std::string id = new_uuid_text();
  must(store_execute(connection,
                     "INSERT INTO page_extraction_jobs VALUES(?1,?2,?3,json_object('id',?1,'status',?3),?4)",
                     {id, notebook_id, status, ordinal})
           .has_value());
  return id;
}

std::string add_attempt(StoreConnection& connection, const std::string& notebook_id, const std::string& job_id,
                        const std::string& page_version_id, std::string_view status, std::int64_t ordinal = 1) {
  const std::string id = new_uuid_text();
  must(store_execute(connection,
                     "INSERT INTO page_extraction_attempts "
                     "VALUES(?1,?2,?3,?4,?5,json_object('id',?1,'jobId',?3,'status',?5),?6)",
                     {id, notebook_id, job_id, page_version_id, status, ordinal})
           .has_value());
  return id;
}

// The status column, checked against the status inside the row's data.
std::string status_of(StoreConnection& connection, std::string_view table, const std::string& id) {
  const std::string sql = "SELECT status,json_extract(data,'$.status') FROM " + std::string(table) + " WHERE id=?1";
  auto [column, in_data] = store_query_row<std::string, std::string>(connection, sql, {id}).value();
  EXPECT_EQ(column, in_data) << table << " " << id;
  return column;
}

std::tuple<std::int64_t, std::string> revision_of(StoreConnection& connection, const std::string& notebook_id) {
  return store_query_row<std::int64_t, std::string>(connection, "SELECT revision,updated_at FROM notebooks WHERE id=?1",
                                                    {notebook_id})
      .value();
}

// Every job and attempt status of the store, to show that a call left it
// as it was.
std::vector<std::tuple<std::string, std::string>> all_statuses(StoreConnection& connection) {
  auto query = store_prepare(connection,
                             "SELECT id,data FROM page_extraction_jobs UNION ALL "
                             "SELECT id,data FROM page_extraction_attempts ORDER BY 1");
  return store_query_all<std::string, std::string>(query.value()).value();
}

TEST(ExtractionJobsTest, NextJobIsNullWhenEveryJobHasEnded) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  EXPECT_TRUE(store_next_extraction_job(connection).value().is_null());

  const auto page = add_test_page(connection, fixture.notebook_id);
  for (std::string_view status : {"complete", "failed", "canceled", "interrupted"}) {
    const auto job = add_job(connection, fixture.notebook_id, status);
    add_attempt(connection, fixture.notebook_id, job, page.version.id, "queued");
  }
  EXPECT_TRUE(store_next_extraction_job(connection).value().is_null());
}

TEST(ExtractionJobsTest, NextJobIsTheOldestActiveJobOfAnyNotebook) {
  TestNotebook fixture("First notebook");
  auto& connection = fixture.connection();
  const std::string other = add_test_notebook(fixture.store, "Second notebook");
  const auto own_page = add_test_page(connection, fixture.notebook_id);
  const auto other_page = add_test_page(connection, other);
  const auto second_page = add_test_page(connection, other, "Page 2");

  add_job(connection, fixture.notebook_id, "complete", 1);
  // The held job of the other notebook is older than the pending one.
  const auto held = add_job(connection, other, "save-failed", 9);
  const auto pending = add_job(connection, fixture.notebook_id, "pending", 2);
  add_attempt(connection, fixture.notebook_id, pending, own_page.version.id, "queued", 2);
  // Attempts are answered by ordinal, then by insertion.
  const auto late = add_attempt(connection, other, held, other_page.version.id, "queued", 10);
  const auto first = add_attempt(connection, other, held, second_page.version.id, "complete", 9);
  const auto second = add_attempt(connection, other, held, other_page.version.id, "pending", 9);

  const nlohmann::json expected = {
      {"attempts",
       {{{"id", first}, {"pageVersionId", second_page.version.id}, {"status", "complete"}},
        {{"id", second}, {"pageVersionId", other_page.version.id}, {"status", "pending"}},
        {{"id", late}, {"pageVersionId", other_page.version.id}, {"status", "queued"}}}},
      {"jobId", held},
      {"notebookId", other},
      {"status", "save-failed"},
      {"title", "Second notebook"}};
  EXPECT_EQ(store_next_extraction_job(connection).value(), expected);

  // Once that job has ended the pending one is next, even inside a caller's
  // transaction.
  ASSERT_TRUE(store_set_extraction_job_status(connection, other, held, "interrupted").has_value());
  auto transaction = store_begin(connection);
  ASSERT_TRUE(transaction.has_value());
  const auto next = store_next_extraction_job(connection).value();
  EXPECT_EQ(next["jobId"], pending);
  EXPECT_EQ(next["title"], "First notebook");
  EXPECT_EQ(next["attempts"].size(), 1u);
}

TEST(ExtractionJobsTest, StoppingMovesThePendingAttemptAndCancelsTheQueuedOnes) {
  struct Case {
    std::string_view job_status;
    std::string_view new_status;
  };
  for (const Case& c : {Case{"pending", "canceled"}, Case{"pending", "interrupted"},
                        Case{"save-failed", "interrupted"}, Case{"save-failed", "canceled"}}) {
    SCOPED_TRACE(std::string(c.job_status) + " -> " + std::string(c.new_status));
    TestNotebook fixture;
    auto& connection = fixture.connection();
    const auto page = add_test_page(connection, fixture.notebook_id);
    const auto job = add_job(connection, fixture.notebook_id, c.job_status);
    const auto done = add_attempt(connection, fixture.notebook_id, job, page.version.id, "complete");
    const auto running = add_attempt(connection, fixture.notebook_id, job, page.version.id, "pending");
    const auto queued1 = add_attempt(connection, fixture.notebook_id, job, page.version.id, "queued");
    const auto queued2 = add_attempt(connection, fixture.notebook_id, job, page.version.id, "queued");
    // Attempts of another job are not this job's to stop.
    const auto old_job = add_job(connection, fixture.notebook_id, "interrupted");
    const auto stranger = add_attempt(connection, fixture.notebook_id, old_job, page.version.id, "queued");
    const auto [revision, updated_at] = revision_of(connection, fixture.notebook_id);

    ASSERT_TRUE(store_set_extraction_job_status(connection, fixture.notebook_id, job, c.new_status).has_value());
    EXPECT_FALSE(store_in_transaction(connection));
    EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), c.new_status);
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", done), "complete");
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", running), c.new_status);
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", queued1), "canceled");
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", queued2), "canceled");
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", stranger), "queued");
    EXPECT_EQ(status_of(connection, "page_extraction_jobs", old_job), "interrupted");
    EXPECT_EQ(revision_of(connection, fixture.notebook_id), std::make_tuple(revision + 1, updated_at));
    EXPECT_TRUE(store_next_extraction_job(connection).value().is_null());

    // Stopping it again is no failure and changes nothing, revision included.
    const auto before = all_statuses(connection);
    for (std::string_view again : {"canceled", "interrupted"}) {
      ASSERT_TRUE(store_set_extraction_job_status(connection, fixture.notebook_id, job, again).has_value());
    }
    EXPECT_FALSE(store_in_transaction(connection));
    EXPECT_EQ(all_statuses(connection), before);
    EXPECT_EQ(std::get<0>(revision_of(connection, fixture.notebook_id)), revision + 1);
  }
}

TEST(ExtractionJobsTest, RefusalsAndFailuresLeaveTheStoreUnchanged) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string other = add_test_notebook(fixture.store, "Other");
  const auto page = add_test_page(connection, fixture.notebook_id);
  const auto job = add_job(connection, fixture.notebook_id, "pending");
  add_attempt(connection, fixture.notebook_id, job, page.version.id, "pending");
  add_attempt(connection, fixture.notebook_id, job, page.version.id, "queued");
  const auto statuses = all_statuses(connection);
  const auto own_revision = revision_of(connection, fixture.notebook_id);
  const auto other_revision = revision_of(connection, other);

  auto expect_untouched = [&](const Result<void>& result, std::string_view code, std::string_view message) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, code);
    EXPECT_EQ(result.error().message, message);
    EXPECT_FALSE(store_in_transaction(connection));
    EXPECT_EQ(all_statuses(connection), statuses);
    EXPECT_EQ(revision_of(connection, fixture.notebook_id), own_revision);
    EXPECT_EQ(revision_of(connection, other), other_revision);
  };

  expect_untouched(store_set_extraction_job_status(connection, other, job, "canceled"), "invalid_request",
                   kOtherNotebook);
  expect_untouched(store_set_extraction_job_status(connection, fixture.notebook_id, "no-such-job", "canceled"),
                   "invalid_request", kUnavailable);
  // An id that is not even a plain identifier only ever travels bound.
  expect_untouched(store_set_extraction_job_status(connection, fixture.notebook_id, "' OR 1=1 --", "canceled"),
                   "invalid_request", kUnavailable);

  // A write failing after the attempts moved rolls the attempts back too.
  must(store_execute(connection,
                     "CREATE TRIGGER refuse_job_update BEFORE UPDATE ON page_extraction_jobs "
                     "BEGIN SELECT RAISE(ABORT,'refused'); END")
           .has_value());
  {
    const auto result = store_set_extraction_job_status(connection, fixture.notebook_id, job, "canceled");
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(store_in_transaction(connection));
    EXPECT_EQ(all_statuses(connection), statuses);
    EXPECT_EQ(revision_of(connection, fixture.notebook_id), own_revision);
  }
  must(store_execute(connection, "DROP TRIGGER refuse_job_update").has_value());

  // A revision that cannot rise any further refuses the stop before writing.
  must(store_execute(connection, "UPDATE notebooks SET revision=?1 WHERE id=?2",
                     {std::numeric_limits<std::int64_t>::max(), fixture.notebook_id})
           .has_value());
  const auto result = store_set_extraction_job_status(connection, fixture.notebook_id, job, "interrupted");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "Notebook revision limit reached.");
  EXPECT_EQ(all_statuses(connection), statuses);
  EXPECT_EQ(std::get<0>(revision_of(connection, fixture.notebook_id)), std::numeric_limits<std::int64_t>::max());

  // Inside a caller's transaction the stop is refused and the caller's
  // transaction is left to the caller.
  must(store_execute(connection, "UPDATE notebooks SET revision=1 WHERE id=?1", {fixture.notebook_id}).has_value());
  auto transaction = store_begin(connection);
  ASSERT_TRUE(transaction.has_value());
  EXPECT_FALSE(store_set_extraction_job_status(connection, fixture.notebook_id, job, "canceled").has_value());
  EXPECT_TRUE(store_in_transaction(connection));
  EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), "pending");
}

}  // namespace
}  // namespace kelvra::app::extraction_jobs_test
