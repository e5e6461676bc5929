/*
 * Drives the page commands through the command runner against a test service and checks the
 * answers, the refusals and what is left in the store. PageNotebook stages photographs and builds
 * finish commands; answered runs a command to its end, while start puts it on the task threads so
 * that a test can watch it wait. Several tests hold the image permit themselves to stop a finish
 * at that step. The arguments test goes through a table of commands and expects each to be refused
 * at its own check.
 */
#include "app/commands/page_arms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/detached.hpp>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/testing/image_fixtures.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::page_arms_test {
namespace {

using nlohmann::json;
using testing::expect_command_error;
using testing::ImageBytes;
using testing::TestService;

// A small photograph the intake accepts.
ImageBytes photograph() {
  // 48 by 32 pixels at three bytes each make 4608 bytes. The values climb by 7 and wrap at 256, so
  // byte 36 is 252 and byte 37 is 3, which gives the JPEG some texture instead of one flat colour.
  RgbImage image{48, 32, std::vector<std::uint8_t>(48 * 32 * 3)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7);
  return testing::jpeg_of(image);
}

// A notebook whose imports are staged and finished through the service, as
// the front end sends them.
struct PageNotebook {
  // The initializer of id calls through test, so test has to stay declared before it. Each
  // PageNotebook{test} therefore makes a new notebook in the shared service.
  TestService& test;
  std::string id = test.create_notebook();

  // Begins the import and sends its bytes in one chunk; answers the
  // publication token.
  std::string stage(const std::string& import_id, const ImageBytes& bytes) {
    return testing::stage_photograph(test, id, import_id, bytes);
  }

  // The command id is set from the import id, photo-1 giving finish-photo-1, so finishes of
  // different imports in one notebook do not share a receipt.
  json finish_args(const std::string& import_id, const std::string& token) {
    json args = test.edit(id, {{"importId", import_id}, {"publicationToken", token}});
    args["commandId"] = "finish-" + import_id;
    return args;
  }

  // The import's entry in the list of open imports, or null.
  json listed(const std::string& import_id) {
    // A failed list is recorded as a test failure and then read as an empty array, so the loop
    // finds nothing and the answer is null.
    auto list = test.run("list_page_imports", {{"notebookId", id}});
    EXPECT_TRUE(list) << list.error().message;
    for (const json& entry : list.value_or(json::array())) {
      if (entry["importId"] == import_id) return entry;
    }
    return nullptr;
  }
};

// The answer of a command that must succeed; null after a failure.
json answered(TestService& test, const char* name, const json& args) {
  auto answer = test.run(name, args);
  // The message after << is evaluated only when the check fails, so error() is not asked of an
  // answer that holds a value.
  EXPECT_TRUE(answer) << name << ": " << answer.error().message;
  return answer.value_or(json());
}

// Runs a command on the service's task threads; the future holds its answer.
std::future<CommandAnswer> start(TestService& test, std::string name, json args) {
  // The name and arguments move into the coroutine, which owns them while it is suspended, so the
  // caller's own may go.
  return boost::asio::co_spawn(test.run_time.tasks(),
                               run_service_command(test.service, std::move(name), std::move(args)),
                               boost::asio::use_future);
}

// Polls up to 500 times at 10 ms, about five seconds, because a started command reaches the queue
// at its own time on another thread. The final check reads the count again, and a failure in it
// ends this helper, not the test that called it.
void wait_for_waiters(AsyncSemaphore& semaphore, std::size_t count) {
  for (int i = 0; i < 500 && semaphore.waiting() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(semaphore.waiting(), count);
}

TEST(PageArmsTest, ARepeatedFinishAnswersItsReceiptWithoutWaitingForTheImagePermit) {
  TestService test;
  PageNotebook book{test};
  const std::string token = book.stage("photo-1", photograph());
  const json args = book.finish_args("photo-1", token);
  auto finished = test.run("finish_page_import", args);
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_TRUE(book.listed("photo-1").is_null()) << "a finished import is no longer open";

  // With the permit in the test's hands, a repeat that asked for it would stay in the queue, and
  // the five second wait below would run out.
  auto held = test.service->image_permits->try_acquire();
  ASSERT_TRUE(held.has_value());
  auto repeat = start(test, "finish_page_import", args);
  ASSERT_EQ(repeat.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the repeat waited";
  const CommandAnswer repeated = repeat.get();
  ASSERT_TRUE(repeated) << repeated.error().message;
  EXPECT_EQ(*repeated, *finished);
}

// Decoding is one photograph at a time in the whole service: a finish of
// any notebook waits for the permit, then succeeds.
TEST(PageArmsTest, FinishesWaitForTheOneImagePermitAndThenSucceed) {
  TestService test;
  PageNotebook first{test};
  PageNotebook second{test};
  const json first_args = first.finish_args("photo-a", first.stage("photo-a", photograph()));
  const json second_args = second.finish_args("photo-b", second.stage("photo-b", photograph()));

  auto held = test.service->image_permits->try_acquire();
  ASSERT_TRUE(held.has_value());
  auto first_finish = start(test, "finish_page_import", first_args);
  auto second_finish = start(test, "finish_page_import", second_args);
  // Both finishes must be in the queue before the next check, or a slow start could pass for
  // waiting.
  wait_for_waiters(*test.service->image_permits, 2);
  EXPECT_EQ(first_finish.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  held.reset();

  // The order of the loop does not say which finish got the permit first: get() blocks until the
  // one asked has ended.
  for (auto* finish : {&first_finish, &second_finish}) {
    const CommandAnswer answer = finish->get();
    EXPECT_TRUE(answer) << answer.error().message;
  }
  // The permit is released before the page is applied, so once both answers are in, the count is
  // already back.
  EXPECT_EQ(test.service->image_permits->available(), kImagePermits);
}

// A finish that fails at the permit or in the intake leaves the import
// receiving under its token, so the same command can be sent again.
TEST(PageArmsTest, AFinishThatFailsLeavesTheImportStagedAndThePermitFree) {
  TestService test;
  PageNotebook book{test};
  // The test relies on staging to take half a JPEG as plain bytes; the damage comes to light only
  // when the finish prepares the image.
  ImageBytes damaged = photograph();
  damaged.resize(damaged.size() / 2);
  const std::string token = book.stage("photo-1", damaged);
  const json args = book.finish_args("photo-1", token);

  auto refused = test.run("finish_page_import", args);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "image_invalid");
  // The refusal came from the worker, which owned the permit, so this shows that a failed job
  // gives it back too.
  EXPECT_EQ(test.service->image_permits->available(), kImagePermits);

  // Closing the semaphore makes the same command fail one step earlier, at the permit. It gets
  // that far only because the first failure left no receipt to replay.
  test.service->image_permits->close();
  expect_command_error(test.run("finish_page_import", args), "image_worker_unavailable",
                       "Image processing is unavailable.");
  const json entry = book.listed("photo-1");
  EXPECT_EQ(entry["status"], "receiving");
  EXPECT_EQ(entry["publicationToken"], token);
  EXPECT_EQ(entry["receivedBytes"], damaged.size());
}

// One photographed page through every family of page commands, as the
// front end drives them through the command runner.
TEST(PageArmsTest, APageIsStagedReadEditedAndForgottenThroughTheRunner) {
  TestService test;
  PageNotebook book{test};
  const auto run = [&](const char* name, const json& args) { return answered(test, name, args); };
  json target = {{"notebookId", book.id}, {"importId", "spare"}};

  // Staging: a second import is stopped, resumed and discarded.
  const std::string spare_token = book.stage("spare", photograph());
  EXPECT_EQ(run("stop_page_import", target), json({{"importId", "spare"}, {"saved", true}}));
  // Stopping takes the token away while the import stays listed. Resuming below gives a different
  // one, so the token from before the stop is not handed out again.
  EXPECT_TRUE(book.listed("spare")["publicationToken"].is_null());
  json resumed = run("resume_page_import", target);
  EXPECT_NE(resumed["publicationToken"], spare_token);
  EXPECT_EQ(run("discard_page_import", target), json({{"importId", "spare"}, {"saved", true}}));
  EXPECT_TRUE(book.listed("spare").is_null());

  const ImageBytes original = photograph();
  json finished = run("finish_page_import", book.finish_args("photo-1", book.stage("photo-1", original)));
  json entry = finished["changes"]["pages"]["entries"].at(0);
  json page_id = entry["pageId"];
  json version_id = entry["pageVersionId"];

  // Reads.
  json versions = run("list_page_versions", {{"notebookId", book.id}, {"pageId", page_id}});
  EXPECT_EQ(versions["versions"].at(0)["version"]["id"], version_id);
  EXPECT_TRUE(versions["nextOrdinal"].is_null());
  json slice = run("read_page_asset", {{"notebookId", book.id}, {"assetId", entry["original"]["id"]}});
  // No offset is given, and the small file comes in one slice. Its base64 equals that of the
  // uploaded bytes, so the original is kept as sent and not encoded anew by the intake.
  EXPECT_EQ(slice["bytes"], base64_text(std::span<const std::uint8_t>(original)));
  EXPECT_EQ(slice["done"], true);
  // A page that has no reading yet answers null, which is a success and not an error.
  EXPECT_TRUE(run("read_page_reading", {{"notebookId", book.id}, {"pageVersionId", version_id}}).is_null());

  // Edits, each at the revision the last one left.
  json rotated = run("rotate_page", test.edit(book.id, {{"pageId", page_id},
                                                               {"basePageVersionId", version_id},
                                                               {"quarterTurns", 1}}));
  // The turn is recorded in the page's entry and not as a new version: the removal below still
  // gives version_id as its base and is accepted.
  EXPECT_EQ(rotated["changes"]["pages"]["entries"].at(0)["quarterTurns"], 1);
  EXPECT_EQ(rotated["changes"]["editing"]["undo"]["kind"], "page-rotate");
  json second = run("finish_page_import", book.finish_args("photo-2", book.stage("photo-2", photograph())));
  json second_id = second["changes"]["pages"]["entries"].at(1)["pageId"];
  json reordered = run("reorder_pages", test.edit(book.id, {{"pageIds", {second_id, page_id}}}));
  EXPECT_EQ(reordered["changes"]["pages"]["entries"].at(0)["pageId"], second_id);
  json removed =
      run("remove_page", test.edit(book.id, {{"pageId", page_id}, {"basePageVersionId", version_id}}));
  EXPECT_EQ(removed["changes"]["pages"]["entries"].size(), 1u);

  // Forgetting the notebook.
  EXPECT_EQ(run("delete_page", {{"notebookId", book.id}}), json({{"deleted", book.id}}));
  // After the notebook is forgotten even a read of its imports is refused, with the same words as
  // for a notebook that never existed.
  expect_command_error(test.run("list_page_imports", {{"notebookId", book.id}}), "not_found",
                       "This notebook is unavailable.");
}

// The reading edits take the notebook edit path: a correction, an adopted
// extraction, a passage selected in the page view and a draft made of it.
TEST(PageArmsTest, AReadingIsCorrectedAdoptedSelectedAndDraftedThroughTheRunner) {
  TestService test;
  PageNotebook book{test};
  const auto run = [&](const char* name, const json& args) { return answered(test, name, args); };
  json finished = run("finish_page_import", book.finish_args("photo-1", book.stage("photo-1", photograph())));
  const json version_id = finished["changes"]["pages"]["entries"].at(0)["pageVersionId"];

  json corrected = run("save_page_reading", test.edit(book.id, {{"pageVersionId", version_id}, {"text", "x = 1"}}));
  const json corrected_id = corrected["changes"]["pages"]["entries"].at(0)["readingId"];
  EXPECT_EQ(run("read_page_reading", {{"notebookId", book.id}, {"readingId", corrected_id}})["text"], "x = 1");

  const std::string attempt_id = new_uuid_text();
  {
    // The job and its finished attempt are written straight into the tables, so the test needs no
    // extraction to run. The inner block gives up the store guard at its end, because the commands
    // that follow need the store themselves.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    const json data = {{"id", attempt_id}, {"pageVersionId", version_id}, {"status", "complete"}, {"text", "$2x = 4$"}};
    ASSERT_TRUE(store_execute(guard->connection(),
                              "INSERT INTO page_extraction_jobs VALUES('job',?1,'complete','{}',1)", {book.id}));
    ASSERT_TRUE(store_execute(guard->connection(),
                              "INSERT INTO page_extraction_attempts VALUES(?1,?2,'job',?3,'complete',?4,1)",
                              {attempt_id, book.id, version_id.get<std::string>(), data.dump()}));
  }
  json adopted = run("adopt_page_extraction", test.edit(book.id, {{"pageVersionId", version_id},
                                                                  {"baseReadingId", corrected_id},
                                                                  {"extractionId", attempt_id}}));
  const json pages = adopted["changes"]["pages"];
  const json reading = run("read_page_reading", {{"notebookId", book.id}, {"pageVersionId", version_id}});
  // The adopted text becomes the page's current reading: asked for by page version, the store
  // answers it and not the earlier correction. It does not count as corrected, since its text came
  // from the extraction unchanged.
  EXPECT_EQ(reading["id"], pages["entries"].at(0)["readingId"]);
  EXPECT_EQ(reading["extractionId"], attempt_id);
  EXPECT_EQ(reading["corrected"], false);

  // The range covers the whole text of $2x = 4$: eight characters, from 0 up to but not including
  // 8.
  const json passage = {{"pageVersionId", version_id}, {"readingVersionId", reading["id"]}, {"start", 0}, {"end", 8}};
  json view = pages["review"];
  view["passages"] = {passage};
  json selected =
      run("save_page_review_state", test.edit(book.id, {{"baseStateId", pages["review"]["id"]}, {"state", view}}));
  EXPECT_EQ(selected["changes"]["pages"]["review"]["passages"], json({passage}));

  const json opened = run("open_notebook", {{"notebookId", book.id}});
  json drafted = run("prepare_page_draft", test.edit(book.id, {{"baseDraftId", opened["draft"]["id"]},
                                                               {"collectionRevisionId", pages["collectionId"]},
                                                               {"passages", {passage}}}));
  // The dollar signs around the formula are dropped on the way: the eight selected characters give
  // a draft of six.
  EXPECT_EQ(drafted["changes"]["draft"]["text"], "2x = 4");
  EXPECT_EQ(drafted["changes"]["draft"]["origin"]["kind"], "pages");
}

// A finish whose caller went away while it waited for the permit leaves the
// queue: the permit goes to nobody, and comes back free.
TEST(PageArmsTest, AFinishDroppedWhileWaitingGivesUpItsPlaceForThePermit) {
  TestService test;
  PageNotebook book{test};
  const json args = book.finish_args("photo-1", book.stage("photo-1", photograph()));
  AsyncSemaphore& permits = *test.service->image_permits;
  auto held = permits.try_acquire();
  ASSERT_TRUE(held.has_value());
  {
    // The command runs on an io_context of its own, so that the end of the block destroys the
    // suspended coroutine along with it, as when a caller goes away.
    boost::asio::io_context caller;
    boost::asio::co_spawn(caller, run_service_command(test.service, "finish_page_import", args),
                          boost::asio::detached);
    for (int i = 0; i < 500 && permits.waiting() == 0; ++i) caller.run_for(std::chrono::milliseconds(10));
    ASSERT_EQ(permits.waiting(), 1u);
  }  // the caller's run time ends with the command in it
  // The place in the queue goes with the coroutine. Had it stayed, the release below could hand
  // the permit to a command that no longer exists, and the count would not come back.
  EXPECT_EQ(permits.waiting(), 0u);
  held.reset();
  EXPECT_EQ(permits.available(), kImagePermits);
  EXPECT_EQ(book.listed("photo-1")["status"], "receiving");
}

// The arguments are read once, and each refusal comes in the order of the
// checks: the notebook and the import are looked up before the arguments
// that describe the original, the chunk or the page.
TEST(PageArmsTest, ArgumentRefusalsComeInTheOrderOfTheChecks) {
  TestService test;
  PageNotebook book{test};
  const std::string n = book.id;
  const std::string token = book.stage("staged", photograph());
  const std::string finished_token = book.stage("finished", photograph());
  const json finished = book.finish_args("finished", finished_token);
  answered(test, "finish_page_import", finished);
  struct Case {
    std::string command;
    json args;
    std::string code;
    std::string message;
  };
  // A complete set of arguments from which each case spoils one or two; the set itself is not
  // sent.
  const json begin = {{"notebookId", n},         {"importId", "new"},    {"byteLength", 10},
                      {"name", "Page"},          {"mime", "image/png"},  {"origin", "upload"},
                      {"sha256", std::string(64, 'a')}};
  // args is taken by value, so the shared begin set stays whole for the next case; a key it lacks,
  // such as retakePageId, is added.
  const auto with = [](json args, const json& changes) {
    for (const auto& [key, value] : changes.items()) args[key] = value;
    return args;
  };
  // Wraps a payload in a mutation for the notebook, so these cases pass the checks for commandId
  // and notebookId and fail on the payload.
  const auto finish = [&](json payload) { return test.edit(n, std::move(payload)); };
  // Where a case spoils two arguments, the refusal shows which check comes first: a length of 0
  // with the number 5 as name gives image_limit, so the length is judged before the name. An
  // unknown notebook wins over a length sent as text in the same way. A readingId that is not text
  // counts as not given, so the refusal asks for the pageVersionId.
  const std::vector<Case> cases = {
      {"begin_page_import", json::object(), "invalid_request", "Missing notebookId."},
      {"begin_page_import", {{"notebookId", n}}, "invalid_request", "Missing importId."},
      {"begin_page_import", {{"notebookId", n}, {"importId", "no spaces"}}, "invalid_request",
       "The record identifier is invalid."},
      {"begin_page_import", with(begin, {{"notebookId", "nowhere"}, {"byteLength", "10"}}), "not_found",
       "This notebook is unavailable."},
      {"begin_page_import", with(begin, {{"byteLength", -1}}), "invalid_request", "Supply the image length."},
      {"begin_page_import", with(begin, {{"byteLength", 0}, {"name", 5}}), "image_limit",
       "Use an image of at most 20 MiB."},
      {"begin_page_import", with(begin, {{"name", 5}, {"mime", 5}}), "invalid_request", "Missing name."},
      {"begin_page_import", with(begin, {{"mime", nullptr}, {"origin", 5}}), "invalid_request", "Missing mime."},
      {"begin_page_import", with(begin, {{"origin", true}}), "invalid_request", "Missing origin."},
      {"begin_page_import", with(begin, {{"sha256", 64}}), "invalid_request", "Missing sha256."},
      {"begin_page_import", with(begin, {{"retakePageId", "page"}}), "invalid_request",
       "Missing basePageVersionId."},
      {"write_page_import_chunk", {{"notebookId", n}, {"importId", "unknown"}, {"bytes", 5}}, "invalid_request",
       "This import does not belong to the notebook."},
      {"write_page_import_chunk", {{"notebookId", n}, {"importId", "staged"}, {"bytes", 5}}, "invalid_request",
       "Missing bytes."},
      {"write_page_import_chunk", {{"notebookId", n}, {"importId", "staged"}, {"bytes", "AAAA"}, {"offset", "0"}},
       "invalid_request", "Supply the chunk offset."},
      {"write_page_import_chunk", {{"notebookId", n}, {"importId", "staged"}, {"bytes", "AAAA"}, {"offset", 0}},
       "invalid_request", "Missing sha256."},
      {"stop_page_import", {{"notebookId", n}}, "invalid_request", "Missing importId."},
      {"resume_page_import", {{"notebookId", 5}, {"importId", "staged"}}, "invalid_request", "Missing notebookId."},
      {"discard_page_import", {{"notebookId", n}, {"importId", 5}}, "invalid_request", "Missing importId."},
      {"list_page_imports", {{"notebookId", nullptr}}, "invalid_request", "Missing notebookId."},
      {"list_page_versions", {{"notebookId", "nowhere"}}, "not_found", "This notebook is unavailable."},
      {"list_page_versions", {{"notebookId", n}, {"pageId", 5}}, "invalid_request", "Missing pageId."},
      {"read_page_asset", {{"notebookId", n}, {"offset", 0}}, "invalid_request", "Missing assetId."},
      {"read_page_reading", {{"notebookId", n}, {"readingId", 5}}, "invalid_request", "Missing pageVersionId."},
      {"delete_page", {{"notebookId", json::array()}}, "invalid_request", "Missing notebookId."},
      {"finish_page_import", {{"payload", json::object()}}, "invalid_request", "Missing commandId."},
      {"finish_page_import", {{"commandId", "finish-1"}, {"payload", json::object()}}, "invalid_request",
       "Missing notebookId."},
      {"finish_page_import", finish(json::object()), "invalid_request", "Missing importId."},
      {"finish_page_import", finish({{"importId", "unknown"}, {"publicationToken", 5}}), "invalid_request",
       "This import does not belong to the notebook."},
      {"finish_page_import", finish({{"importId", "staged"}, {"publicationToken", 5}}), "invalid_request",
       "Missing publicationToken."},
      // A finished import is no longer receiving: only its own command id
      // replays the page it made.
      {"finish_page_import", finish(finished["payload"]), "import_stopped",
       "Resume this saved import explicitly before adding its page."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    expect_command_error(test.run(c.command, c.args), c.code, c.message);
  }
  // Nothing refused changed the staged import.
  EXPECT_EQ(book.listed("staged")["publicationToken"], token);
  // The begin cases that named the import new were refused before an import was opened.
  EXPECT_TRUE(book.listed("new").is_null());
}

}  // namespace
}  // namespace kelvra::app::page_arms_test
