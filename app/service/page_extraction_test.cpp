/*
 * Drives the extraction commands end to end against a loopback HTTP server and an SQLite store,
 * and checks answers, stored rows, sent requests and announced events together. The fixture points
 * the service's Mathpix settings at the server; a test queues its responses first, starts a job,
 * and waits in task_events until the background task has left request tracking, since rows and
 * counts may change until then. Failed saves are produced by an SQL trigger, and unusable shared
 * tables by mark_broken.
 */
#include "app/service/page_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/fake_http_server.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::page_extraction_test {
namespace {

using nlohmann::json;
using testing::expect_command_error;
using testing::FakeHttpServer;
using testing::FakeResponse;
using testing::TestService;

// ID and key differ, so a request with the two headers swapped would fail the first test.
constexpr std::string_view kMathpixId = "mathpix-id-PAGES-7261";
constexpr std::string_view kMathpixKey = "mathpix-key-PAGES-3390";
// Spelled out again because the original constant is private to its source file; a change of the
// wording has to be made in both places.
constexpr std::string_view kHeldMessage =
    "The extraction response is held in memory. Retry saving it before closing; this will not send another "
    "provider request.";

// Saves of a result fail while this trigger exists; taking an attempt and
// stopping a job still write.
constexpr std::string_view kFailSaves =
    "CREATE TRIGGER fail_saves BEFORE UPDATE ON page_extraction_attempts "
    "WHEN json_extract(NEW.data,'$.finishedAt') IS NOT NULL BEGIN SELECT RAISE(ABORT,'disk full'); END";

// `extra` is merged over the defaults, so a caller can add a field such as request_id or replace
// one that is already there.
FakeResponse page_answer(const std::string& text, json extra = json::object()) {
  json body = {{"text", text}, {"line_data", json::array({{{"type", "text"}, {"text", text}}})}, {"confidence", 0.9}};
  body.update(extra);
  FakeResponse response;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {body.dump()};
  return response;
}

// A connection that is read and then held without an answer.
FakeResponse no_answer() {
  FakeResponse response;
  response.no_head = true;
  return response;
}

// Each test gets a server, service and notebook of its own, so queued responses and counted
// requests do not mix between tests.
class PageExtractionTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, and the notebook has been created; the
  // settings only have to be in place before a page is read.
  PageExtractionTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.mathpix_application_id = std::string(kMathpixId);
    settings.mathpix_application_key = std::string(kMathpixKey);
    test.service->providers = std::move(settings);
  }

  // The seed goes into both the name and the photograph, and the tests give each page of theirs a
  // different one.
  std::string add_page(int seed) {
    return testing::add_photographed_page(test, notebook, "photo-" + std::to_string(seed),
                                          testing::seeded_photograph(seed));
  }

  // The envelope as it arrives over IPC, parsed from its text.
  json extraction_envelope(const std::vector<std::string>& page_version_ids, bool force = false) {
    return json::parse(test.edit(notebook, {{"pageVersionIds", page_version_ids}, {"force", force}}).dump());
  }

  CommandAnswer extract(const std::vector<std::string>& page_version_ids, bool force = false) {
    return test.run("extract_pages", extraction_envelope(page_version_ids, force));
  }

  // The job's id after a successful extract_pages.
  std::string started(const std::vector<std::string>& page_version_ids, bool force = false) {
    auto admitted = extract(page_version_ids, force);
    // ASSERT_ needs a function that returns void, so a refusal is recorded here and an empty id
    // returned. The message is read only when the expectation fails, which is when an error
    // exists.
    EXPECT_TRUE(admitted) << admitted.error().message;
    return admitted ? (*admitted)["jobId"].get<std::string>() : std::string();
  }

  // A broken request table counts as not tracking the job.
  bool tracked(const std::string& job_id) {
    auto requests = test.service->requests.lock();
    return requests && (*requests)->contains(job_id);
  }

  // The events the job's task sent (they carry "error"), once it has left
  // request tracking and at least `expected` of them came. The task leaves
  // tracking just before its last event, so the count is what tells that
  // the last one arrived; a moment later they are read once more, so that
  // events beyond the expected show.
  std::vector<json> task_events(const std::string& job_id, std::size_t expected) {
    const auto sent = [&] {
      std::vector<json> found;
      for (const json& event : test.events_of(job_id)) {
        if (event.contains("error")) found.push_back(event);
      }
      return found;
    };
    // 800 rounds of 10 ms wait about eight seconds before the test is failed.
    for (int i = 0; i < 800; ++i) {
      if (!tracked(job_id) && sent().size() >= expected) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return sent();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Records the failure without stopping; the caller still gets the events that came, and its
    // own size check shows how many.
    ADD_FAILURE() << "the task of " << job_id << " did not end";
    return sent();
  }

  template <typename T>
  T stored(std::string_view sql, const std::string& id) {
    // Reads one value straight from the table under the store lock, so the row itself is checked
    // and not a command's view of it. `id` binds ?1, and a failed query is recorded and gives T().
    auto guard = lock_notebook_store(*test.service);
    EXPECT_TRUE(guard);
    auto value = store_query_value<T>(guard->connection(), sql, {id});
    EXPECT_TRUE(value);
    return value ? *value : T();
  }

  std::string job_status(const std::string& job_id) {
    return stored<std::string>("SELECT status FROM page_extraction_jobs WHERE id=?1", job_id);
  }

  // The newest attempt of a page version, in full.
  json latest_attempt(const std::string& page_version_id) {
    // The first call lists the attempts, newest first, only to learn the id; the second names that
    // id and is answered with the attempt itself instead of a list.
    auto listed = test.run("list_page_extractions", {{"notebookId", notebook}, {"pageVersionId", page_version_id}});
    EXPECT_TRUE(listed) << listed.error().message;
    const std::string id = (*listed)["attempts"].at(0)["id"].get<std::string>();
    auto attempt = test.run("list_page_extractions",
                            {{"notebookId", notebook}, {"pageVersionId", page_version_id}, {"extractionId", id}});
    EXPECT_TRUE(attempt) << attempt.error().message;
    return attempt.value_or(json());
  }

  // A failed ASSERT_ leaves only this helper; the calling test runs on.
  void sql(std::string_view statement, const SqlParams& params = {}) {
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    ASSERT_TRUE(store_execute(guard->connection(), statement, params));
  }

  // The order matters: members are built from the top, so the notebook can be created through the
  // service, and destroyed from the bottom, so the service goes before the server it talks to.
  FakeHttpServer fake;
  TestService test;
  std::string notebook = test.create_notebook();
};

TEST_F(PageExtractionTest, ThreePagesAreReadInTurnSavedAndAnnouncedEightTimes) {
  const std::vector<std::string> pages = {add_page(3), add_page(5), add_page(7)};
  // The responses are queued in page order, and the checks below match them by index, so pages
  // read out of turn would show up as the wrong text.
  fake.respond(page_answer("x = 1", {{"request_id", "page-1"}}));
  fake.respond(page_answer("  \n"));
  // An id that holds the key is never kept, even inside a longer one.
  fake.respond(page_answer("y = 2", {{"request_id", "r-" + std::string(kMathpixKey)}}));

  auto admitted = extract(pages);
  ASSERT_TRUE(admitted) << admitted.error().message;
  // None of the three pages has an earlier reading to reuse, so each costs a request.
  EXPECT_EQ((*admitted)["requestCount"], 3);
  const std::string job_id = (*admitted)["jobId"].get<std::string>();
  // Eight is the start, a take and a save for each of three pages, and the end: 1 + 3 * 2 + 1.
  const std::vector<json> events = task_events(job_id, 8);
  ASSERT_EQ(events.size(), 8u);
  for (const json& event : events) {
    // Events are compared whole, so an unexpected field fails as surely as an error would.
    EXPECT_EQ(event, (json{{"error", nullptr}, {"kind", "pagesChanged"}, {"notebookId", notebook},
                           {"requestId", job_id}}));
  }
  EXPECT_EQ(job_status(job_id), "complete");

  // Text of blanks alone is stored as it came but makes the attempt "empty". The null ids have two
  // causes: the second response carried none, and the third one's was dropped because it contained
  // the key.
  const struct {
    std::string_view status;
    std::string_view text;
    json request_id;
  } expected[] = {{"complete", "x = 1", "page-1"}, {"empty", "  \n", nullptr}, {"complete", "y = 2", nullptr}};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    json attempt = latest_attempt(pages[i]);
    EXPECT_EQ(attempt["status"], expected[i].status) << i;
    EXPECT_EQ(attempt["text"], expected[i].text) << i;
    EXPECT_EQ(attempt["providerRequestId"], expected[i].request_id) << i;
    EXPECT_EQ(attempt["metadata"], (json{{"improveMathpix", false}})) << i;
    auto reading = test.run("read_page_reading", {{"notebookId", notebook}, {"pageVersionId", pages[i]}});
    ASSERT_TRUE(reading && reading->is_object()) << i;
    EXPECT_EQ((*reading)["text"], expected[i].text) << i;
  }

  const auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("app_id"), kMathpixId);
    EXPECT_EQ(request.header("app_key"), kMathpixKey);
    const json body = json::parse(request.body);
    // The setting has two spellings: improve_mathpix in the request, improveMathpix in the stored
    // attempt checked above.
    EXPECT_EQ(body["metadata"], (json{{"improve_mathpix", false}}));
    EXPECT_TRUE(body["src"].get<std::string>().starts_with("data:image/jpeg;base64,"));
  }
  EXPECT_FALSE(service_has_unsaved_provider_results(*test.service));
}

TEST_F(PageExtractionTest, PagesThatReuseEarlierReadingsSendNothingEvenWithoutAReader) {
  const std::string page = add_page(3);
  fake.respond(page_answer("x = 1"));
  const std::string first = started({page});
  // The first job must have ended: its reading has to be saved before it can be reused, and the
  // task must no longer be using the settings that are reset below.
  task_events(first, 4);
  const std::string read_attempt = latest_attempt(page)["id"].get<std::string>();

  test.service->providers.mathpix_application_id.reset();
  test.service->providers.mathpix_application_key.reset();
  auto admitted = extract({page});
  ASSERT_TRUE(admitted) << admitted.error().message;
  // With no request to make, the missing ID and key are no reason to refuse the job.
  EXPECT_EQ((*admitted)["requestCount"], 0);
  const std::string second = (*admitted)["jobId"].get<std::string>();
  // Reuse is announced like a fresh reading: start, take, save, end.
  EXPECT_EQ(task_events(second, 4).size(), 4u);
  EXPECT_EQ(job_status(second), "complete");
  json reused = latest_attempt(page);
  // The second job has an attempt of its own that points back to the one that was really read,
  // with no time spent on it.
  EXPECT_EQ(reused["cachedFrom"], read_attempt);
  EXPECT_EQ(reused["text"], "x = 1");
  EXPECT_EQ(reused["durationMs"], 0);
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST_F(PageExtractionTest, ACancelEndsTheRequestInFlightAndReadsNoFurtherPage) {
  const std::vector<std::string> pages = {add_page(3), add_page(5)};
  fake.respond(no_answer());
  const std::string job_id = started(pages);
  // The cancel has to meet a request under way; without this wait it could arrive before the page
  // is sent, and the test would cover another case.
  ASSERT_TRUE(fake.wait_for_requests(1, std::chrono::seconds(5)));

  auto canceled = test.run("cancel_page_extraction", {{"notebookId", notebook}, {"jobId", job_id}});
  ASSERT_TRUE(canceled) << canceled.error().message;
  EXPECT_EQ(*canceled, (json{{"canceled", true}}));
  // Start, take, save and end of the first page alone; the canceled outcome is saved like any
  // other, and the second page adds no event.
  EXPECT_EQ(task_events(job_id, 4).size(), 4u);
  EXPECT_EQ(job_status(job_id), "canceled");
  json in_flight = latest_attempt(pages[0]);
  EXPECT_EQ(in_flight["status"], "canceled");
  EXPECT_EQ(in_flight["error"]["code"], "canceled");
  EXPECT_EQ(in_flight["error"]["message"], "The request was interrupted.");
  // This page was never taken by the task, yet its attempt does not stay pending.
  EXPECT_EQ(latest_attempt(pages[1])["status"], "canceled");
  EXPECT_EQ(fake.requests().size(), 1u);
  // The command's own announcement carries no error.
  const auto all = test.events_of(job_id);
  // Counted before the second cancel below, which announces itself once more.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const json& e) { return !e.contains("error"); }), 1);

  // Once the task has ended a second cancel still answers and changes nothing.
  EXPECT_TRUE(test.run("cancel_page_extraction", {{"notebookId", notebook}, {"jobId", job_id}}));
  EXPECT_EQ(job_status(job_id), "canceled");
}

TEST_F(PageExtractionTest, AnImageOverTheLimitIsNotSentAndASlowReaderTimesOut) {
  // Each row is one job of one page. A row without a response expects that nothing reaches the
  // server, and the status of the job is checked apart from that of its attempt.
  const struct {
    std::string_view name;
    std::size_t image_bytes;  // 0: the preview as prepared
    std::optional<FakeResponse> response;
    std::string_view attempt_status;
    std::string_view code;  // empty: a reading
    std::string_view message;
    std::string_view job_status;
  } cases[] = {
      {"at the limit", 1'400'000, page_answer("x"), "complete", "", "", "complete"},
      {"one byte over", 1'400'001, std::nullopt, "failed", "image_request_limit",
       "The prepared image exceeds the extraction limit.", "failed"},
      {"no answer in time", 0, no_answer(), "interrupted", "timeout",
       "The provider request timed out. The received text has been kept; you can request another attempt "
       "explicitly.",
       "interrupted"},
  };
  // Only the reader that never answers meets a short deadline: a 1.4 MB
  // image encoded and sent under the sanitizers on a loaded machine can take
  // longer than that, and must still be read.
  const auto answering_deadline = test.service->providers.page_reading_deadline;
  int seed = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Changed only between jobs: the previous row has waited for its task to end, so no reading is
    // using the setting.
    test.service->providers.page_reading_deadline =
        c.code == "timeout" ? std::chrono::milliseconds(300) : answering_deadline;
    // The seeds come out as 5, 7 and 9, so each row reads a photograph of its own.
    const std::string page = add_page(seed += 2);
    if (c.image_bytes != 0) {
      // A photograph does not land on an exact size, so the stored preview is overwritten with
      // that many zero bytes. The size binds ?1 and the page ?2.
      sql("UPDATE image_assets SET bytes=zeroblob(?1) WHERE id IN (SELECT asset_id FROM page_derivatives "
          "WHERE page_version_id=?2 AND purpose='preview' AND quarter_turns=0)",
          {static_cast<std::int64_t>(c.image_bytes), page});
    }
    // Queued before the job starts, because the task may send its request as soon as the command
    // has answered.
    if (c.response) fake.respond(*c.response);
    // The server is shared by the rows, so each row is measured against the count before it: one
    // more request, none, and one more.
    const std::size_t sent_before = fake.requests().size();
    const std::string job_id = started({page});
    // A refused or timed-out page still gives the usual four events, because the failure is an
    // outcome saved on the attempt and not a failed save.
    EXPECT_EQ(task_events(job_id, 4).size(), 4u);
    EXPECT_EQ(job_status(job_id), c.job_status);
    json attempt = latest_attempt(page);
    EXPECT_EQ(attempt["status"], c.attempt_status);
    if (c.code.empty()) {
      EXPECT_EQ(attempt["text"], "x");
    } else {
      EXPECT_EQ(attempt["error"]["code"], c.code);
      EXPECT_EQ(attempt["error"]["message"], c.message);
    }
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), sent_before + (c.response ? 1 : 0));
    if (c.image_bytes != 0 && c.response) {
      const std::string src = json::parse(requests.back().body)["src"].get<std::string>();
      // Base64 turns each 3 bytes, the last group filled up, into 4 characters: (1,400,000 + 2) /
      // 3 is 466,667 in whole numbers, times 4 is 1,866,668, plus the 23 characters of the prefix.
      // A match shows that the image was sent at full size.
      EXPECT_EQ(src.size(), std::string_view("data:image/jpeg;base64,").size() + (c.image_bytes + 2) / 3 * 4);
    }
  }
}

TEST_F(PageExtractionTest, AResultThatCannotBeSavedIsHeldUntilItIsSavedAgainWithoutASecondRequest) {
  const std::vector<std::string> pages = {add_page(3), add_page(5)};
  fake.respond(page_answer("x = 1"));
  // Installed once the pages exist and before the job starts, so admission and the take succeed
  // and only the save of the finished reading fails.
  sql(kFailSaves);
  const std::string job_id = started(pages);
  const std::vector<json> events = task_events(job_id, 4);
  ASSERT_EQ(events.size(), 4u);
  // The events are start, take, failure and end, so index 2 is the failure. Its code comes from
  // the store, while the message is the one about the held result.
  EXPECT_EQ(events[2]["error"]["message"], kHeldMessage);
  EXPECT_TRUE(events[2]["error"]["code"].get<std::string>().starts_with("storage_"));
  EXPECT_EQ(job_status(job_id), "save-failed");
  // The aborted update left the attempt as the take had made it.
  EXPECT_EQ(latest_attempt(pages[0])["status"], "pending");

  const json held = {{"attempts", json::array()},
                     {"jobId", job_id},
                     {"notebookId", notebook},
                     {"status", "save-failed"},
                     {"title", "Unsaved page extraction"}};
  EXPECT_EQ(test.run("page_extraction_activity", json::object()), CommandAnswer(held));
  // What finish_close asks before it lets the window go.
  EXPECT_TRUE(service_has_unsaved_provider_results(*test.service));
  // A job waiting for its save still counts as active, so even a page it has not read cannot be
  // started in a new job.
  expect_command_error(extract({pages[1]}), "image_job_pending",
                       "A page extraction is already active. Wait or stop that job before starting another.");

  const std::string other = test.create_notebook("Other");
  // The job id is right and only the notebook is wrong, which must be enough to refuse.
  expect_command_error(test.run("retry_page_result_save", {{"notebookId", other}, {"jobId", job_id}}), "not_found",
                       "No unsaved extraction result exists for this job.");
  // A save that fails again keeps the result for the next try.
  EXPECT_FALSE(test.run("retry_page_result_save", {{"notebookId", notebook}, {"jobId", job_id}}));
  EXPECT_TRUE(service_has_unsaved_provider_results(*test.service));

  sql("DROP TRIGGER fail_saves");
  EXPECT_EQ(test.run("retry_page_result_save", {{"notebookId", notebook}, {"jobId", job_id}}),
            CommandAnswer(json{{"saved", true}}));
  // Not "complete", although the save succeeded: the second page was never read, and its attempt
  // is canceled with the job.
  EXPECT_EQ(job_status(job_id), "interrupted");
  json saved = latest_attempt(pages[0]);
  EXPECT_EQ(saved["status"], "complete");
  EXPECT_EQ(saved["text"], "x = 1");
  EXPECT_EQ(latest_attempt(pages[1])["status"], "canceled");
  EXPECT_FALSE(service_has_unsaved_provider_results(*test.service));
  // Null needs both sources to be empty: no held result and no active job in the store.
  EXPECT_EQ(test.run("page_extraction_activity", json::object()), CommandAnswer(json(nullptr)));
  expect_command_error(test.run("retry_page_result_save", {{"notebookId", notebook}, {"jobId", job_id}}),
                       "not_found", "No unsaved extraction result exists for this job.");
  // One request in all, across the failed save, the failed retry and the one that worked.
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST_F(PageExtractionTest, WithTheHeldResultsBrokenNothingIsHeldAndTheJobIsInterrupted) {
  const std::string page = add_page(3);
  fake.respond(page_answer("x = 1"));
  sql(kFailSaves);
  // Broken before the job starts, so when the save fails there is nowhere to keep the reading.
  test.service->held_extraction_results.mark_broken();
  const std::string job_id = started({page});
  const std::vector<json> events = task_events(job_id, 4);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(events[2]["error"]["code"].get<std::string>().starts_with("storage_"));
  // The message about a held response would be untrue here, so the announcement must carry the
  // save failure's own words.
  EXPECT_NE(events[2]["error"]["message"], kHeldMessage);
  EXPECT_EQ(job_status(job_id), "interrupted");
  // Unlike in the held case, where it stays pending, the attempt ends with its job, as no retry
  // can come for it.
  EXPECT_EQ(latest_attempt(page)["status"], "interrupted");
  // Both commands report that they cannot look, instead of answering as if nothing were held.
  expect_command_error(test.run("page_extraction_activity", json::object()), "storage_unavailable",
                       "Image recovery is unavailable.");
  expect_command_error(test.run("retry_page_result_save", {{"notebookId", notebook}, {"jobId", job_id}}),
                       "storage_unavailable", "Pending image results are unavailable.");
}

TEST_F(PageExtractionTest, AJobThatCannotBeTrackedIsInterruptedBeforeTheRefusal) {
  const std::string page = add_page(3);
  test.service->requests.mark_broken();
  expect_command_error(extract({page}), "request_unavailable", "Request tracking is unavailable.");
  // The refusal carries no job id, so it is looked up by notebook, which has just this one job.
  const std::string job_id =
      stored<std::string>("SELECT id FROM page_extraction_jobs WHERE notebook_id=?1", notebook);
  EXPECT_EQ(job_status(job_id), "interrupted");
  EXPECT_EQ(test.run("page_extraction_activity", json::object()), CommandAnswer(json(nullptr)));
  // No task was started, so not even a start event was sent.
  EXPECT_TRUE(test.events_of(job_id).empty());
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(PageExtractionTest, ARepeatedCommandAnswersItsReceiptAndStartsNoSecondTask) {
  const std::string page = add_page(3);
  fake.respond(page_answer("x = 1"));
  // Built once and sent twice, so that both runs carry the same command id; a second envelope
  // would be a new command.
  const json args = extraction_envelope({page});
  auto first = test.run("extract_pages", args);
  ASSERT_TRUE(first) << first.error().message;
  const std::string job_id = (*first)["jobId"].get<std::string>();
  // Waiting for the end settles the count at four events, against which the repeat is then
  // measured.
  task_events(job_id, 4);
  EXPECT_EQ(test.run("extract_pages", args), first);
  EXPECT_EQ(test.events_of(job_id).size(), 4u);
  EXPECT_EQ(fake.requests().size(), 1u);
  // Two fields and two commands make four cases. The arguments are refused before the job is
  // looked up, so it does not matter that this job has already ended.
  for (const char* key : {"notebookId", "jobId"}) {
    json missing = {{"notebookId", notebook}, {"jobId", job_id}};
    missing.erase(key);
    for (const char* name : {"cancel_page_extraction", "retry_page_result_save"}) {
      expect_command_error(test.run(name, missing), "invalid_request", std::string("Missing ") + key + ".");
    }
  }
  expect_command_error(test.run("extract_pages", json::object()), "invalid_request", "Missing notebookId.");
}

}  // namespace
}  // namespace kelvra::app::page_extraction_test
