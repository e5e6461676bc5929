/*
 * Runs the extraction job store functions against a notebook store made for the test and checks
 * what they leave in the rows, in the notebook revision and in the open transaction. The first
 * tests insert job and attempt rows directly, which lets them build states that admission would
 * refuse, such as two active jobs at once. The later ones go through `ShownPages`, which admits a
 * job, takes its attempts one by one and saves an outcome for each, as the reading task does. A
 * job stays active until a take finds nothing queued or something stops it, and an active job
 * blocks the next admission. Tests that admit several jobs in one store therefore have to drain
 * each before the next.
 */
#include "app/store/extraction_jobs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"

namespace kelvra::app::extraction_jobs_test {
namespace {

using testing::add_test_notebook;
using testing::add_test_page;
using testing::must;
using testing::TestNotebook;
using testing::TestPage;

// Both texts are compared in full, so rewording either in the store breaks the refusal test. They
// tell two cases apart: no job has the id, or the job exists under another notebook.
constexpr std::string_view kUnavailable = "The extraction job is unavailable.";
constexpr std::string_view kOtherNotebook = "The job does not belong to this notebook.";

// A job row whose data carries the same status as its column.
std::string add_job(StoreConnection& connection, const std::string& notebook_id, std::string_view status,
                    std::int64_t ordinal = 1) {
  // The row is inserted past admission: no check for another active job, no receipt and no
  // revision change. `?1` and `?3` are each used twice, for the column and for the JSON key, so
  // the two copies of the id and the status cannot differ. The values go in by position and must
  // follow the table's column order.
  const std::string id = new_uuid_text();
  must(store_execute(connection,
                     "INSERT INTO page_extraction_jobs VALUES(?1,?2,?3,json_object('id',?1,'status',?3),?4)",
                     {id, notebook_id, status, ordinal})
           .has_value());
  return id;
}

// The data written here holds just `id`, `jobId` and `status`. That is enough for listing and
// stopping jobs, but a test that needs the full attempt, with its asset, hash or rotation, has to
// get it from an admitted job. The page version is stored in its column alone, and `ordinal` sets
// the attempt's place within its job.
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
  // A table name cannot be a bound parameter in SQL, so it is joined into the text; callers pass
  // literals. The id is bound.
  const std::string sql = "SELECT status,json_extract(data,'$.status') FROM " + std::string(table) + " WHERE id=?1";
  auto [column, in_data] = store_query_row<std::string, std::string>(connection, sql, {id}).value();
  // A mismatch is recorded without leaving the function, because the ASSERT macros need a function
  // returning void. The caller still gets the column's value to compare.
  EXPECT_EQ(column, in_data) << table << " " << id;
  return column;
}

// `updated_at` is read along with the revision so that a comparison of the pair also notices a
// changed time stamp, not just a changed number.
std::tuple<std::int64_t, std::string> revision_of(StoreConnection& connection, const std::string& notebook_id) {
  return store_query_row<std::int64_t, std::string>(connection, "SELECT revision,updated_at FROM notebooks WHERE id=?1",
                                                    {notebook_id})
      .value();
}

// Every job and attempt status of the store, to show that a call left it
// as it was.
std::vector<std::tuple<std::string, std::string>> all_statuses(StoreConnection& connection) {
  // Takes the whole data text of each row, so a start time, an error or a reading written by a
  // call that should change nothing shows up as well as a status. Sorting by id gives two
  // snapshots the same order, which lets them be compared as plain vectors.
  auto query = store_prepare(connection,
                             "SELECT id,data FROM page_extraction_jobs UNION ALL "
                             "SELECT id,data FROM page_extraction_attempts ORDER BY 1");
  return store_query_all<std::string, std::string>(query.value()).value();
}

// Null has to come back for two different stores: one without jobs, and one whose jobs have all
// ended.
TEST(ExtractionJobsTest, NextJobIsNullWhenEveryJobHasEnded) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  EXPECT_TRUE(store_next_extraction_job(connection).value().is_null());

  const auto page = add_test_page(connection, fixture.notebook_id);
  for (std::string_view status : {"complete", "failed", "canceled", "interrupted"}) {
    const auto job = add_job(connection, fixture.notebook_id, status);
    // Each ended job keeps a queued attempt on purpose. What makes a job active is its own status,
    // so work left in the queue must not bring it back.
    add_attempt(connection, fixture.notebook_id, job, page.version.id, "queued");
  }
  EXPECT_TRUE(store_next_extraction_job(connection).value().is_null());
}

// Two active jobs are inserted directly to see which one wins, and both a held and a pending job
// count as active.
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
  // This job's ordinal is 2 against the held job's 9, yet the held one is answered first because
  // it was inserted earlier. An admitted job's ordinal is its notebook's revision, so ordinals of
  // different notebooks say nothing about age.
  const auto pending = add_job(connection, fixture.notebook_id, "pending", 2);
  add_attempt(connection, fixture.notebook_id, pending, own_page.version.id, "queued", 2);
  // Attempts are answered by ordinal, then by insertion.
  const auto late = add_attempt(connection, other, held, other_page.version.id, "queued", 10);
  // Three rows go in with ordinals 10, 9, 9 and must come back as 9, 9, 10: the two nines in the
  // order of insertion, then the one inserted first.
  const auto first = add_attempt(connection, other, held, second_page.version.id, "complete", 9);
  const auto second = add_attempt(connection, other, held, other_page.version.id, "pending", 9);

  // The JSON library turns a braced list into an object when each element is a pair headed by a
  // string, else into an array. Each attempt is therefore an object and the three together an
  // array. `pageVersionId` is expected although `add_attempt` leaves it out of the data, so the
  // summary has to take it from the column.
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
  // Opened after the stop, since a stop is refused while the caller has a transaction open.
  // Reading the next job has no such limit.
  auto transaction = store_begin(connection);
  ASSERT_TRUE(transaction.has_value());
  const auto next = store_next_extraction_job(connection).value();
  EXPECT_EQ(next["jobId"], pending);
  EXPECT_EQ(next["title"], "First notebook");
  EXPECT_EQ(next["attempts"].size(), 1u);
}

// Each case builds one job with an attempt in every stage and stops it. The attempt in flight
// follows the status asked for, while the queued ones become "canceled" even when the job is
// "interrupted", as they never started.
TEST(ExtractionJobsTest, StoppingMovesThePendingAttemptAndCancelsTheQueuedOnes) {
  struct Case {
    std::string_view job_status;
    std::string_view new_status;
  };
  // Both active statuses are paired with both ending ones, so a held job must stop just as a
  // pending one does. Each case gets a store of its own, because the job it stops would otherwise
  // still be there for the next.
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
    // Still queued under a job that has ended. It would be caught if the stop picked queued
    // attempts by notebook or by page rather than by job.
    const auto stranger = add_attempt(connection, fixture.notebook_id, old_job, page.version.id, "queued");
    // Read after the last insert, so the difference measured below belongs to the stop alone.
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
    // One stop counts as one change: with a job and three attempts rewritten, the revision goes
    // from n to n + 1, not to n + 4. `updated_at` is expected to stay as it was.
    EXPECT_EQ(revision_of(connection, fixture.notebook_id), std::make_tuple(revision + 1, updated_at));
    EXPECT_TRUE(store_next_extraction_job(connection).value().is_null());

    // Stopping it again is no failure and changes nothing, revision included.
    const auto before = all_statuses(connection);
    // One of the two statuses differs from the one the job ended with, so this also shows that the
    // first ending stands: a canceled job does not turn into an interrupted one.
    for (std::string_view again : {"canceled", "interrupted"}) {
      ASSERT_TRUE(store_set_extraction_job_status(connection, fixture.notebook_id, job, again).has_value());
    }
    EXPECT_FALSE(store_in_transaction(connection));
    EXPECT_EQ(all_statuses(connection), before);
    EXPECT_EQ(std::get<0>(revision_of(connection, fixture.notebook_id)), revision + 1);
  }
}

// Goes through the ways a stop can be turned down, in one store. Each step relies on the one
// before having left the rows alone, since they share the snapshots taken at the start.
TEST(ExtractionJobsTest, RefusalsAndFailuresLeaveTheStoreUnchanged) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string other = add_test_notebook(fixture.store, "Other");
  const auto page = add_test_page(connection, fixture.notebook_id);
  const auto job = add_job(connection, fixture.notebook_id, "pending");
  add_attempt(connection, fixture.notebook_id, job, page.version.id, "pending");
  add_attempt(connection, fixture.notebook_id, job, page.version.id, "queued");
  // The snapshots are taken once, after the rows are in place. A step that needs the store in
  // another state has to restore it before the next one runs.
  const auto statuses = all_statuses(connection);
  const auto own_revision = revision_of(connection, fixture.notebook_id);
  const auto other_revision = revision_of(connection, other);

  // An ASSERT inside this lambda leaves the lambda, not the test, so the refusals after a failed
  // one still run. The other notebook's revision is checked too, because the wrong notebook named
  // in a request must not be raised either.
  auto expect_untouched = [&](const Result<void>& result, std::string_view code, std::string_view message) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, code);
    EXPECT_EQ(result.error().message, message);
    EXPECT_FALSE(store_in_transaction(connection));
    EXPECT_EQ(all_statuses(connection), statuses);
    EXPECT_EQ(revision_of(connection, fixture.notebook_id), own_revision);
    EXPECT_EQ(revision_of(connection, other), other_revision);
  };

  // The job exists and is active; just the notebook is wrong. The answer must differ from the one
  // for an unknown id, so the job is looked up without its notebook and the owner compared
  // afterwards.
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
    // ABORT undoes the failing statement but leaves the transaction around it open, so the stop
    // itself has to roll back. Otherwise `store_in_transaction` would be true here and the
    // attempts would keep their new statuses. The error text is not compared, as it comes from the
    // trigger.
    const auto result = store_set_extraction_job_status(connection, fixture.notebook_id, job, "canceled");
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(store_in_transaction(connection));
    EXPECT_EQ(all_statuses(connection), statuses);
    EXPECT_EQ(revision_of(connection, fixture.notebook_id), own_revision);
  }
  // Dropped before the next step, so that the refusal there can come from the revision limit
  // alone.
  must(store_execute(connection, "DROP TRIGGER refuse_job_update").has_value());

  // A revision that cannot rise any further refuses the stop before writing.
  must(store_execute(connection, "UPDATE notebooks SET revision=?1 WHERE id=?2",
                     {std::numeric_limits<std::int64_t>::max(), fixture.notebook_id})
           .has_value());
  // The revision stands at 9223372036854775807, and one more would overflow a signed 64-bit
  // integer. The stop needs that increment, so it is refused as a whole and the job stays
  // "pending".
  const auto result = store_set_extraction_job_status(connection, fixture.notebook_id, job, "interrupted");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "Notebook revision limit reached.");
  EXPECT_EQ(all_statuses(connection), statuses);
  EXPECT_EQ(std::get<0>(revision_of(connection, fixture.notebook_id)), std::numeric_limits<std::int64_t>::max());

  // Inside a caller's transaction the stop is refused and the caller's
  // transaction is left to the caller.
  must(store_execute(connection, "UPDATE notebooks SET revision=1 WHERE id=?1", {fixture.notebook_id}).has_value());
  // The revision was set back to 1 first, which leaves the open transaction as the one reason for
  // the refusal below.
  auto transaction = store_begin(connection);
  ASSERT_TRUE(transaction.has_value());
  EXPECT_FALSE(store_set_extraction_job_status(connection, fixture.notebook_id, job, "canceled").has_value());
  // Had the stop rolled back on its way out, it would have thrown away the caller's own work; the
  // transaction must still be open.
  EXPECT_TRUE(store_in_transaction(connection));
  EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), "pending");
}

// ---------------------------------------------------------------------------
// Admitting a job, and the reading task's loop over its attempts.

constexpr std::string_view kChoosePages = "Choose one to twenty different pages to extract.";

// A notebook whose current collection shows `count` pages, in order.
struct ShownPages {
  // `show` runs in the constructor body, when both `fixture` and `pages` exist, since it reads the
  // first and fills the second.
  explicit ShownPages(std::size_t count, const std::string& title = "Test notebook") : fixture(title) {
    show(fixture.notebook_id, count);
  }

  StoreConnection& connection() { return fixture.connection(); }
  const std::string& notebook_id() const { return fixture.notebook_id; }

  void show(const std::string& notebook_id, std::size_t count) {
    std::vector<PageEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
      auto page = add_test_page(connection(), notebook_id, "Page " + std::to_string(i + 1));
      // The rotation repeats through 0, 1, 2, 3 quarter turns, so the third page (index 2) is
      // turned by two, which the admission test relies on. The entry has to be built before the
      // next line moves `page` away.
      entries.push_back(PageEntry{page.page_id, page.version.id, static_cast<std::uint8_t>(i % 4)});
      // Pages of other notebooks are shown but not remembered, so `pages[i]` is the i-th page of
      // the fixture's own notebook.
      if (notebook_id == fixture.notebook_id) pages.push_back(std::move(page));
    }
    must(store_save_page_collection(connection(), notebook_id, std::move(entries), 1).has_value());
  }

  // `count` must not exceed the number of pages shown, as the index is not checked.
  std::vector<std::string> version_ids(std::size_t count) const {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(pages[i].version.id);
    return ids;
  }

  std::int64_t revision() { return std::get<0>(revision_of(connection(), fixture.notebook_id)); }

  // The revision is read at the moment of the call, so arguments built before another change to
  // the notebook carry an old one; some tests use this. Without a command id a new one is made,
  // which keeps two calls from being taken for the same command.
  nlohmann::json args(const std::vector<std::string>& ids, bool force = false, std::string command_id = "") {
    if (command_id.empty()) command_id = new_uuid_text();
    return {{"commandId", command_id},
            {"notebookId", fixture.notebook_id},
            {"expectedRevision", revision()},
            {"payload", {{"pageVersionIds", ids}, {"force", force}}}};
  }

  Result<nlohmann::json> extract(const std::vector<std::string>& ids, bool force = false,
                                 bool reading_available = true) {
    // Both readers get the same JSON: one gives the command as received, for the receipt, the
    // other the typed request for the job.
    const nlohmann::json sent = args(ids, force);
    return store_start_extraction_job(connection(), read_received_command(sent), read_extract_pages_request(sent),
                                      reading_available);
  }

  // Admits a job of the first `count` pages and answers its id.
  std::string start_job(std::size_t count) {
    // Not forced and with a reader at hand. The store must have no active job at this point, or
    // the admission is refused.
    auto answer = extract(version_ids(count));
    must(answer.has_value());
    return (*answer)["jobId"].get<std::string>();
  }

  // For a job that still has something queued. The take itself changes the store: the attempt goes
  // from "queued" to "pending". To check that a job has run dry, call
  // `store_take_next_extraction_attempt` directly, as an empty answer is not accepted here.
  NextExtractionAttempt take(const std::string& job_id) {
    auto next = store_take_next_extraction_attempt(connection(), job_id);
    must(next.has_value() && next->has_value());
    return std::move(**next);
  }

  std::int64_t count(std::string_view table) {
    return store_query_value<std::int64_t>(connection(), "SELECT count(*) FROM " + std::string(table)).value();
  }

  TestNotebook fixture;
  std::vector<TestPage> pages;
};

// Everything but the text is fixed, so a test can rebuild the reading it saved and compare it
// field by field. 0.75 is exact in binary and survives being stored as JSON, which lets the
// confidence be compared with plain equality. `lines` is an array holding one object.
PageRecognition reading_of(std::string text) {
  return PageRecognition{.text = std::move(text),
                         .lines = nlohmann::json::array({{{"type", "math"}, {"text", "x=1"}}}),
                         .confidence = 0.75,
                         .provider_request_id = "req-1",
                         .duration_ms = 120};
}

// A page version points to its current reading through a head, and the reading itself is a row of
// the versions table. No head means the page has no reading, which is answered as `nullopt` and
// not as a failure.
std::optional<PageReading> current_reading(StoreConnection& connection, const std::string& notebook_id,
                                           const std::string& page_version_id) {
  auto head = store_read_page_reading_head(connection, page_version_id).value();
  if (!head) return std::nullopt;
  return store_read_page_reading(connection, "page_reading_versions", notebook_id, *head).value();
}

// Tries the limits of the page list through the full path from JSON to stored rows. The admitted
// case has to come last: its job stays active, so any case after it would be refused for that
// reason, and the count of jobs would no longer be 0.
TEST(ExtractionAdmissionTest, OneToTwentyDistinctPagesAreAdmittedInTheOrderGiven) {
  ShownPages notebook(21);
  const auto twenty = notebook.version_ids(20);
  struct Case {
    std::string name;
    nlohmann::json ids;
    std::string_view code;  // empty: admitted
  };
  // Three ids with the second repeated make four entries, well within the limit, so the repeat
  // alone is what gets the request refused.
  std::vector<std::string> repeated = notebook.version_ids(3);
  repeated.push_back(repeated[1]);
  // The two codes separate a wrong type from a wrong choice. A bare string or a number in the list
  // is "invalid_data"; a proper list of strings that is empty, too long or has a repeat is
  // "invalid_request".
  const Case cases[] = {
      {"none", nlohmann::json::array(), "invalid_request"},
      {"twenty-one", notebook.version_ids(21), "invalid_request"},
      {"one twice", repeated, "invalid_request"},
      {"one text", twenty[0], "invalid_data"},
      {"a number among texts", nlohmann::json::array({twenty[0], 7}), "invalid_data"},
      {"twenty", twenty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built with no pages and then overwritten, because `args` takes a vector of strings and could
    // not carry the number or the bare string.
    auto args = notebook.args({});
    args["payload"]["pageVersionIds"] = c.ids;
    const std::int64_t revision = notebook.revision();
    const auto answer = store_start_extraction_job(notebook.connection(), read_received_command(args),
                                                   read_extract_pages_request(args), true);
    if (!c.code.empty()) {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error().code, c.code);
      if (c.code == "invalid_request") {
        EXPECT_EQ(answer.error().message, kChoosePages);
      }
      EXPECT_EQ(notebook.count("page_extraction_jobs"), 0);
      EXPECT_EQ(notebook.revision(), revision);
      continue;
    }
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    // No page has been read before, so all twenty attempts have to ask the reader.
    EXPECT_EQ((*answer)["requestCount"], 20);
    EXPECT_EQ((*answer)["admission"]["baseRevision"], revision);
    EXPECT_EQ((*answer)["admission"]["notebook"]["revision"], revision + 1);
    // The answer carries the notebook's whole collection of 21 pages, not just the twenty chosen.
    EXPECT_EQ((*answer)["admission"]["changes"]["pages"]["entries"].size(), 21u);
    EXPECT_EQ(notebook.revision(), revision + 1);

    const std::string job_id = (*answer)["jobId"];
    const auto job = store_query_row<std::string, std::int64_t>(
                         notebook.connection(), "SELECT data,ordinal FROM page_extraction_jobs WHERE id=?1", {job_id})
                         .value();
    const auto job_data = nlohmann::json::parse(std::get<0>(job));
    EXPECT_EQ(job_data["pageVersionIds"], twenty);
    EXPECT_EQ(job_data["status"], "pending");
    EXPECT_EQ(job_data["force"], false);
    // The job's ordinal is the revision its own admission produced: at revision r before the call,
    // both are r + 1 after it.
    EXPECT_EQ(std::get<1>(job), revision + 1);

    // The attempts are taken in the order asked for, each from its page's
    // preview at the page's rotation.
    const auto summary = store_next_extraction_job(notebook.connection()).value();
    ASSERT_EQ(summary["attempts"].size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
      EXPECT_EQ(summary["attempts"][i]["pageVersionId"], twenty[i]);
      EXPECT_EQ(summary["attempts"][i]["status"], "queued");
    }
    // The third page is the one turned by two quarter turns, so a rotation that was dropped or
    // taken from the first page would show. The preview is looked up with the same two turns, and
    // its id and hash must be the ones the attempt recorded.
    const std::string third = summary["attempts"][2]["id"];
    const auto attempt = store_read_extraction_attempt(notebook.connection(), notebook.notebook_id(), third).value();
    const auto preview = store_read_page_derivative(notebook.connection(), notebook.notebook_id(), twenty[2], 2,
                                                    "preview")
                             .value();
    EXPECT_EQ(attempt.asset_id, preview.id);
    EXPECT_EQ(attempt.prepared_hash, preview.sha256);
    EXPECT_EQ(attempt.quarter_turns, 2);
    EXPECT_EQ(attempt.job_id, job_id);
    EXPECT_EQ(attempt.adapter_profile, "mathpix-page-v1");
    EXPECT_EQ(attempt.metadata.improve_mathpix, false);
    EXPECT_EQ(attempt.base_reading_id, std::nullopt);
    EXPECT_EQ(attempt.cached_from, std::nullopt);
    // Stored with sorted keys, the absent ones written as null.
    const auto stored = store_query_value<std::string>(notebook.connection(),
                                                       "SELECT data FROM page_extraction_attempts WHERE id=?1", {third})
                            .value();
    EXPECT_TRUE(stored.starts_with(R"({"adapterProfile":"mathpix-page-v1","assetId":")")) << stored;
    EXPECT_NE(stored.find(R"("baseReadingId":null,"cachedFrom":null,"createdAt":")"), std::string::npos) << stored;
    EXPECT_NE(stored.find(R"("metadata":{"improveMathpix":false})"), std::string::npos) << stored;
  }
}

// Each case starts from a request that would be admitted and spoils one thing, so the code in the
// answer names the check that stopped it.
TEST(ExtractionAdmissionTest, RefusalsInTheStoreWriteNothing) {
  struct Case {
    std::string name;
    std::function<void(ShownPages&, nlohmann::json&)> prepare;
    std::string_view code;
    std::string_view message;
  };
  // `prepare` changes the store or the arguments after the arguments were built. The active-job
  // cases use another notebook, because the limit covers the whole store. In the fraction case a
  // revision such as 3 becomes 3.0: equal in value but no integer in JSON, and treated like a
  // wrong revision. The page in the stale case belongs to the notebook, but its collection does
  // not show it.
  const Case cases[] = {
      {"a job pending in another notebook",
       [](ShownPages& n, nlohmann::json&) {
         const auto other = add_test_notebook(n.fixture.store, "Other");
         add_job(n.connection(), other, "pending");
       },
       "image_job_pending", "A page extraction is already active. Wait or stop that job before starting another."},
      {"a held job in another notebook",
       [](ShownPages& n, nlohmann::json&) {
         const auto other = add_test_notebook(n.fixture.store, "Other");
         add_job(n.connection(), other, "save-failed");
       },
       "image_job_pending", "A page extraction is already active. Wait or stop that job before starting another."},
      {"an older revision", [](ShownPages&, nlohmann::json& a) { a["expectedRevision"] = a["expectedRevision"].get<int>() - 1; },
       "revision_conflict", "The notebook changed before extraction was admitted."},
      {"no revision", [](ShownPages&, nlohmann::json& a) { a.erase("expectedRevision"); }, "revision_conflict",
       "The notebook changed before extraction was admitted."},
      {"the revision with a fraction",
       [](ShownPages&, nlohmann::json& a) { a["expectedRevision"] = a["expectedRevision"].get<double>(); },
       "revision_conflict", "The notebook changed before extraction was admitted."},
      {"a page no longer shown",
       [](ShownPages& n, nlohmann::json& a) {
         a["payload"]["pageVersionIds"].push_back(add_test_page(n.connection(), n.notebook_id()).version.id);
       },
       "stale_pages", "Choose pages currently in this notebook."},
      {"a bad command id", [](ShownPages&, nlohmann::json& a) { a["commandId"] = "a b"; }, "invalid_request",
       "The record identifier is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownPages notebook(2);
    auto args = notebook.args(notebook.version_ids(2));
    c.prepare(notebook, args);
    // Counted after `prepare`, since two of the cases insert a job themselves: there the count is
    // 1 before and must still be 1 after.
    const auto jobs = notebook.count("page_extraction_jobs");
    const auto revision = notebook.revision();
    const auto answer = store_start_extraction_job(notebook.connection(), read_received_command(args),
                                                   read_extract_pages_request(args), true);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().code, c.code);
    EXPECT_EQ(answer.error().message, c.message);
    EXPECT_FALSE(store_in_transaction(notebook.connection()));
    EXPECT_EQ(notebook.count("page_extraction_jobs"), jobs);
    EXPECT_EQ(notebook.count("page_extraction_attempts"), 0);
    // A refusal leaves no receipt, so the command id is not used up by it.
    EXPECT_EQ(notebook.count("commands"), 0);
    EXPECT_EQ(notebook.revision(), revision);
  }
}

TEST(ExtractionAdmissionTest, AReadingOfTheSameImageIsReusedUnlessForced) {
  ShownPages notebook(2);
  auto& connection = notebook.connection();
  const auto ids = notebook.version_ids(2);

  // A first job reads the first page.
  const auto first_job = notebook.start_job(1);
  const auto first = notebook.take(first_job);
  ASSERT_TRUE(store_save_extraction_attempt(connection, first.data.id, reading_of("x = 1")).has_value());
  // This take finds nothing queued and so finishes the job. Without it the first job would stay
  // active and the admissions below would be refused for that, not for the missing reader.
  EXPECT_FALSE(store_take_next_extraction_attempt(connection, first_job).value().has_value());

  // Forced, every page needs the reader, which is not there.
  auto refused = notebook.extract(ids, true, false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "image_recognition_unavailable");
  EXPECT_EQ(refused.error().message,
            "Configure the Mathpix application ID and key to extract these pages. You can review originals and "
            "enter readings offline.");
  EXPECT_EQ(notebook.count("page_extraction_jobs"), 1);

  // Not forced, only the second page needs it; with the first page alone no
  // reader is needed at all.
  EXPECT_FALSE(notebook.extract(ids, false, false).has_value());
  auto reused = notebook.extract({ids[0]}, false, false);
  ASSERT_TRUE(reused.has_value()) << reused.error().message;
  EXPECT_EQ((*reused)["requestCount"], 0);
  const std::string job = (*reused)["jobId"];
  const auto next = notebook.take(job);
  // The attempt names the earlier one it copies from. The reading comes along with the take, so
  // there is no image to send.
  EXPECT_EQ(next.data.cached_from, first.data.id);
  EXPECT_TRUE(next.image.empty());
  ASSERT_TRUE(next.reused.has_value());
  auto expected = reading_of("x = 1");
  // No request was made this time, so the duration is 0. The rest, including the provider's
  // request id, is the earlier reading unchanged.
  expected.duration_ms = 0;
  EXPECT_EQ(*next.reused, expected);
  // A reused reading is saved by the same call as a fresh one. The take after it ends the job,
  // which the forced admission below needs.
  ASSERT_TRUE(store_save_extraction_attempt(connection, next.data.id, *next.reused).has_value());
  EXPECT_FALSE(store_take_next_extraction_attempt(connection, job).value().has_value());

  auto forced = notebook.extract(ids, true, true);
  ASSERT_TRUE(forced.has_value());
  EXPECT_EQ((*forced)["requestCount"], 2);
  // The first attempt is for the page that already has a reading. Being forced, it carries the
  // image and no link to the earlier attempt.
  const auto taken = notebook.take((*forced)["jobId"]);
  EXPECT_EQ(taken.data.cached_from, std::nullopt);
  EXPECT_EQ(taken.image, SqlBytes(4, 7));
  EXPECT_FALSE(taken.reused.has_value());
}

TEST(ExtractionAdmissionTest, ACommandIdAdmitsOneJob) {
  ShownPages notebook(1);
  // Built once and sent twice. At the second sending `expectedRevision` is one behind and the
  // first job is still active; either would refuse a new command. The same answer can come back
  // only if the receipt is looked up before those checks.
  const auto args = notebook.args(notebook.version_ids(1), false, "extract-1");
  const auto first = store_start_extraction_job(notebook.connection(), read_received_command(args),
                                                read_extract_pages_request(args), true);
  ASSERT_TRUE(first.has_value());
  // The job is active, yet the same command answers as before.
  const auto again = store_start_extraction_job(notebook.connection(), read_received_command(args),
                                                read_extract_pages_request(args), true);
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(notebook.count("page_extraction_jobs"), 1);

  // Same command id, one changed flag. The arguments no longer match the receipt, so the answer is
  // a conflict, and it comes ahead of the refusal for the job that is still active.
  auto other = args;
  other["payload"]["force"] = true;
  const auto conflict = store_start_extraction_job(notebook.connection(), read_received_command(other),
                                                   read_extract_pages_request(other), true);
  ASSERT_FALSE(conflict.has_value());
  EXPECT_EQ(conflict.error().code, "command_conflict");
  EXPECT_EQ(notebook.count("page_extraction_jobs"), 1);
}

// Contrasts with the failures that stop a job: an unreadable page is marked as failed and the
// pages after it are still read.
TEST(ExtractionRunTest, AnUnreadablePageFailsOnlyItsAttempt) {
  ShownPages notebook(3);
  auto& connection = notebook.connection();
  const auto job = notebook.start_job(3);
  std::vector<std::string> attempts;
  for (int i = 0; i < 3; ++i) {
    const std::int64_t revision = notebook.revision();
    auto next = notebook.take(job);
    EXPECT_EQ(notebook.revision(), revision) << "taking never changes the revision";
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", next.data.id), "pending");
    EXPECT_TRUE(next.data.started_at.has_value());
    EXPECT_EQ(next.data.page_version_id, notebook.pages[i].version.id);
    // Both branches are wrapped in `ExtractionOutcome` because the conditional operator needs one
    // common type, and an error and a reading share none.
    const ExtractionOutcome outcome = i == 1 ? ExtractionOutcome(new_app_error("page_unreadable", "Unreadable."))
                                             : ExtractionOutcome(reading_of("page " + std::to_string(i)));
    ASSERT_TRUE(store_save_extraction_attempt(connection, next.data.id, outcome).has_value());
    EXPECT_EQ(notebook.revision(), revision + 1);
    attempts.push_back(next.data.id);
  }
  // All three outcomes are saved, yet the job is still "pending": saving an ordinary outcome does
  // not finish it. The next take, finding nothing queued, does, and one failure among three makes
  // it "failed".
  EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), "pending");
  EXPECT_FALSE(store_take_next_extraction_attempt(connection, job).value().has_value());
  EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), "failed");
  EXPECT_EQ(status_of(connection, "page_extraction_attempts", attempts[0]), "complete");
  EXPECT_EQ(status_of(connection, "page_extraction_attempts", attempts[1]), "failed");
  EXPECT_EQ(status_of(connection, "page_extraction_attempts", attempts[2]), "complete");

  const auto failed = store_read_extraction_attempt(connection, notebook.notebook_id(), attempts[1]).value();
  ASSERT_TRUE(failed.error.has_value());
  EXPECT_EQ(failed.error->code, "page_unreadable");
  EXPECT_TRUE(failed.finished_at.has_value());
  // The failed page gets no reading at all, not an empty one, while the page after it has its own,
  // linked to the attempt that produced it.
  EXPECT_EQ(current_reading(connection, notebook.notebook_id(), notebook.pages[1].version.id), std::nullopt);
  const auto read = current_reading(connection, notebook.notebook_id(), notebook.pages[2].version.id);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->text, "page 2");
  EXPECT_EQ(read->extraction_id, attempts[2]);
  EXPECT_FALSE(read->corrected);
}

// Three pages, with the first attempt failing in a way that would hit the others too. The code
// decides the ending, and attempt and job share it: a lost connection or timeout gives
// "interrupted", a cancel "canceled", a rate limit or refused credentials "failed".
TEST(ExtractionRunTest, AFailureThatStopsTheJobCancelsTheRest) {
  struct Case {
    std::string_view code;
    std::string_view attempt;
    std::string_view job;
  };
  for (const Case& c : {Case{"network_error", "interrupted", "interrupted"}, Case{"timeout", "interrupted", "interrupted"},
                        Case{"canceled", "canceled", "canceled"}, Case{"rate_limited", "failed", "failed"},
                        Case{"provider_authentication", "failed", "failed"}}) {
    SCOPED_TRACE(c.code);
    ShownPages notebook(3);
    auto& connection = notebook.connection();
    const auto job = notebook.start_job(3);
    const auto first = notebook.take(job);
    ASSERT_TRUE(
        store_save_extraction_attempt(connection, first.data.id, new_app_error(c.code, "Stopped.")).has_value());
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", first.data.id), c.attempt);
    EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), c.job);
    // The two attempts never taken are "canceled" whatever the code was. `group_concat` promises
    // no order here, which does not matter as both values are the same.
    const auto summary = store_query_value<std::string>(
                             connection,
                             "SELECT group_concat(status) FROM page_extraction_attempts WHERE job_id=?1 AND id<>?2",
                             {job, first.data.id})
                             .value();
    EXPECT_EQ(summary, "canceled,canceled");
    EXPECT_FALSE(store_take_next_extraction_attempt(connection, job).value().has_value());
  }
}

// The attempt records its outcome in every case; what varies is whether its text also becomes the
// page's reading. That is settled at the time of saving, so each case changes something between
// the take and the save.
TEST(ExtractionRunTest, AReadingBecomesThePageReadingOnlyWhileNothingReplacedIt) {
  struct Case {
    std::string name;
    std::string text;
    // Runs after the attempt is taken, before its reading is saved.
    std::function<void(ShownPages&, const std::string& job, const std::string& page_version_id)> meanwhile;
    std::string_view status;
    std::optional<std::string> page_reading;  // the page's reading afterwards
  };
  // Stands for a reading from elsewhere; `corrected` marks one the student typed.
  const auto save_reading = [](ShownPages& n, const std::string& pv, std::string text, bool corrected) {
    must(store_save_page_reading(n.connection(), n.notebook_id(), pv, std::move(text), std::nullopt, corrected, 1)
             .has_value());
  };
  // Blank text gives the attempt "empty" instead of "complete", but it still becomes the page's
  // reading, with its white space kept. In the next two cases the newer reading stays, corrected
  // or not, and the attempt is "complete" all the same. A removed page gets no reading, and a
  // canceled attempt keeps its status.
  const Case cases[] = {
      {"read", "x = 2", nullptr, "complete", "x = 2"},
      {"blank", " \n\t", nullptr, "empty", " \n\t"},
      {"the student corrected the page", "x = 2",
       [&](ShownPages& n, const std::string&, const std::string& pv) { save_reading(n, pv, "typed", true); },
       "complete", "typed"},
      {"another reading arrived", "x = 2",
       [&](ShownPages& n, const std::string&, const std::string& pv) { save_reading(n, pv, "other", false); },
       "complete", "other"},
      {"the page was removed", "x = 2",
       [](ShownPages& n, const std::string&, const std::string&) {
         must(store_save_page_collection(n.connection(), n.notebook_id(), {}, 1).has_value());
       },
       "complete", std::nullopt},
      {"the job was canceled", "x = 2",
       [](ShownPages& n, const std::string& job, const std::string&) {
         must(store_set_extraction_job_status(n.connection(), n.notebook_id(), job, "canceled").has_value());
       },
       "canceled", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownPages notebook(1);
    auto& connection = notebook.connection();
    const auto& page_version_id = notebook.pages[0].version.id;
    const auto job = notebook.start_job(1);
    const auto next = notebook.take(job);
    if (c.meanwhile) c.meanwhile(notebook, job, page_version_id);
    // Read after `meanwhile`, which may raise the revision itself. The save then adds exactly one,
    // even where the page's reading is left alone.
    const std::int64_t revision = notebook.revision();

    ASSERT_TRUE(store_save_extraction_attempt(connection, next.data.id, reading_of(c.text)).has_value());
    EXPECT_EQ(notebook.revision(), revision + 1);
    EXPECT_EQ(status_of(connection, "page_extraction_attempts", next.data.id), c.status);
    const auto saved = store_read_extraction_attempt(connection, notebook.notebook_id(), next.data.id).value();
    EXPECT_EQ(saved.text, c.text);
    EXPECT_EQ(saved.lines, reading_of(c.text).lines);
    EXPECT_EQ(saved.confidence, 0.75);
    EXPECT_EQ(saved.provider_request_id, "req-1");
    EXPECT_EQ(saved.duration_ms, 120u);
    EXPECT_TRUE(saved.finished_at.has_value());
    const auto reading = current_reading(connection, notebook.notebook_id(), page_version_id);
    EXPECT_EQ(reading ? std::optional<std::string>(reading->text) : std::nullopt, c.page_reading);
  }
}

// A take or a save that fails must leave no half-done work, so that the same step can be repeated
// once the cause is gone.
TEST(ExtractionRunTest, AFailedTakeOrSaveLeavesTheAttemptToTryAgain) {
  ShownPages notebook(2);
  auto& connection = notebook.connection();
  const auto& page_version_id = notebook.pages[0].version.id;
  const auto job = notebook.start_job(2);
  const auto first = notebook.take(job);

  // The save cannot be written: nothing of it stays, so the same reading can
  // be saved again later.
  must(store_execute(connection,
                     "CREATE TRIGGER refuse_attempt_update BEFORE UPDATE ON page_extraction_attempts "
                     "BEGIN SELECT RAISE(ABORT,'refused'); END")
           .has_value());
  const auto statuses = all_statuses(connection);
  const auto revision = revision_of(connection, notebook.notebook_id());
  // The trigger blocks the attempt row, but a save also writes the page's reading and the
  // revision. The checks below make sure that those did not stay behind without it.
  EXPECT_FALSE(store_save_extraction_attempt(connection, first.data.id, reading_of("x = 1")).has_value());
  EXPECT_FALSE(store_in_transaction(connection));
  EXPECT_EQ(all_statuses(connection), statuses);
  EXPECT_EQ(revision_of(connection, notebook.notebook_id()), revision);
  EXPECT_EQ(current_reading(connection, notebook.notebook_id(), page_version_id), std::nullopt);
  must(store_execute(connection, "DROP TRIGGER refuse_attempt_update").has_value());
  ASSERT_TRUE(store_save_extraction_attempt(connection, first.data.id, reading_of("x = 1")).has_value());
  EXPECT_EQ(current_reading(connection, notebook.notebook_id(), page_version_id)->text, "x = 1");

  // The reading the next attempt reuses is gone: the take fails and the
  // attempt stays queued.
  const auto second = store_next_extraction_job(connection).value()["attempts"][1]["id"].get<std::string>();
  must(store_execute(connection,
                     "UPDATE page_extraction_attempts SET data=json_set(data,'$.cachedFrom','gone') WHERE id=?1",
                     {second})
           .has_value());
  // The attempt now points to an earlier one that does not exist. The take must fail as a whole:
  // had the attempt stayed "pending" with no reading handed out, no later take would pick it up.
  // The job is not finished either, since the failure is not the same as an empty queue.
  const auto taken = store_take_next_extraction_attempt(connection, job);
  ASSERT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error().message, "This extraction does not belong to the notebook.");
  EXPECT_FALSE(store_in_transaction(connection));
  EXPECT_EQ(status_of(connection, "page_extraction_attempts", second), "queued");
  EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), "pending");
}

// Follows a reading that could not be written at first: the job is held, the reading saved later,
// then the job ended without going on to its other pages.
TEST(ExtractionRunTest, AHeldReadingSavedLateEndsItsJob) {
  ShownPages notebook(3);
  auto& connection = notebook.connection();
  const auto job = notebook.start_job(3);
  const auto first = notebook.take(job);
  // The reading task could not save, holds the reading and marks the job.
  ASSERT_TRUE(store_write_extraction_job_status(connection, job, ExtractionJobStatus::SaveFailed).has_value());
  EXPECT_EQ(store_next_extraction_job(connection).value()["status"], "save-failed");
  // Two attempts are still queued, but a held job hands out none.
  EXPECT_FALSE(store_take_next_extraction_attempt(connection, job).value().has_value());

  // Holding the job did not touch the attempt, which is still "pending", so the late save
  // completes it like any other.
  ASSERT_TRUE(store_save_extraction_attempt(connection, first.data.id, reading_of("x")).has_value());
  // Read between the two calls: the save raises the revision, the interrupt must not.
  const std::int64_t revision = notebook.revision();
  ASSERT_TRUE(store_interrupt_extraction_job(connection, job).has_value());
  EXPECT_EQ(notebook.revision(), revision);
  EXPECT_EQ(status_of(connection, "page_extraction_jobs", job), "interrupted");
  EXPECT_EQ(status_of(connection, "page_extraction_attempts", first.data.id), "complete");
  EXPECT_EQ(store_query_value<std::int64_t>(
                connection, "SELECT count(*) FROM page_extraction_attempts WHERE job_id=?1 AND status='canceled'", {job})
                .value(),
            2);
  EXPECT_TRUE(store_next_extraction_job(connection).value().is_null());
}

// 120 attempts of one page are read in three calls of 50, 50 and 20.
TEST(ExtractionListTest, AttemptsAreListedFiftyAtATimeNewestFirst) {
  ShownPages notebook(2);
  auto& connection = notebook.connection();
  const auto& page_version_id = notebook.pages[0].version.id;
  const auto job = add_job(connection, notebook.notebook_id(), "complete");
  std::vector<std::string> ids;
  // The rows are made to disagree with themselves: the column says "complete", the data "queued",
  // so the listed status shows which one is believed. Each has `text` and `lines`, without which
  // their absence from the list would prove nothing. All share ordinal 1, leaving the row id to
  // set the order.
  for (int i = 0; i < 120; ++i) {
    const std::string id = new_uuid_text();
    must(store_execute(connection,
                       "INSERT INTO page_extraction_attempts VALUES(?1,?2,?3,?4,'complete',"
                       "json_object('id',?1,'pageVersionId',?4,'status','queued','text','x','lines',json('[1]')),1)",
                       {id, notebook.notebook_id(), job, page_version_id})
             .has_value());
    ids.push_back(id);
  }
  // Another page's attempt is not listed.
  const auto other = add_attempt(connection, notebook.notebook_id(), job, notebook.pages[1].version.id, "complete");

  nlohmann::json args = {{"notebookId", notebook.notebook_id()}, {"pageVersionId", page_version_id}};
  std::vector<std::string> listed;
  std::vector<std::size_t> sizes;
  for (int call = 0; call < 3; ++call) {
    const auto page = store_list_page_extractions(connection, read_page_extraction_list_request(args)).value();
    sizes.push_back(page["attempts"].size());
    for (const auto& entry : page["attempts"]) {
      listed.push_back(entry["id"]);
      EXPECT_FALSE(entry.contains("text"));
      EXPECT_FALSE(entry.contains("lines"));
      EXPECT_EQ(entry["status"], "complete");
    }
    // The row id answered by one call bounds the next. The first call has no bound, and after the
    // third it is null, as no older attempt is left.
    args["beforeRowId"] = page["nextRowId"];
    EXPECT_EQ(page["nextRowId"].is_null(), call == 2);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
  // Together the three lists give the ids in reverse order of insertion, with none missing or
  // repeated where one call ends and the next begins.
  EXPECT_EQ(listed, std::vector<std::string>(ids.rbegin(), ids.rend()));

  // A bound that is not a whole number lists from the newest.
  args["beforeRowId"] = 1.5;
  EXPECT_EQ(
      store_list_page_extractions(connection, read_page_extraction_list_request(args)).value()["attempts"][0]["id"],
      ids.back());

  // One attempt is answered whole, and only for its own page.
  args["extractionId"] = ids[3];
  // `beforeRowId` is still in the arguments and has no effect once an attempt is named. The text
  // is now included, and the status is again the column's.
  const auto whole = store_list_page_extractions(connection, read_page_extraction_list_request(args)).value();
  EXPECT_EQ(whole["text"], "x");
  EXPECT_EQ(whole["status"], "complete");
  // This attempt is in the right notebook but on the wrong page; the one after it is on the right
  // page version but in another notebook. Each fails one check alone, so the two messages show
  // that both are made.
  args["extractionId"] = other;
  const auto elsewhere = store_list_page_extractions(connection, read_page_extraction_list_request(args));
  ASSERT_FALSE(elsewhere.has_value());
  EXPECT_EQ(elsewhere.error().message, "This reading belongs to another page.");
  args["extractionId"] = add_attempt(connection, add_test_notebook(notebook.fixture.store, "Other"), job,
                                     page_version_id, "complete");
  const auto foreign = store_list_page_extractions(connection, read_page_extraction_list_request(args));
  ASSERT_FALSE(foreign.has_value());
  EXPECT_EQ(foreign.error().message, "This extraction does not belong to the notebook.");
}

}  // namespace
}  // namespace kelvra::app::extraction_jobs_test
