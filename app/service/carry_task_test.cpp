/*
 * Runs a real service against a fake product service and checks how the device's notebook store is
 * carried up to an account. A test signs in over pages made on the device, scripts the fake's
 * replies where it needs a refusal or a delay, and starts the carry-up by answering the question
 * or running a command. The carry-up works in the background, so the tests poll the service's
 * events and its running flag before they look at the account folder, the mark and the requests
 * the fake received.
 */
#include "app/service/carry_task.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/carry_marks.h"
#include "app/account/known_accounts.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::carry_task_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeResponse;
using testing::ProductServiceFake;
using testing::TestService;

constexpr std::string_view kAda = "ada@example.org";
// Short waits, so that a test sees every retry and the end of a hold.
constexpr CarryPace kTestPace{.retry_step = 5ms, .failure_hold = 400ms};
// Only bounds a failing test: the polling helpers return as soon as they see what they wait for.
constexpr auto kEventTimeout = 20s;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison or parse and not as an exception.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

FakeResponse reply(unsigned status, std::string body = {}, std::chrono::milliseconds delay = 0ms) {
  FakeResponse response;
  response.status = status;
  if (!body.empty()) response.chunks = {std::move(body)};
  response.delay_before_head = delay;
  return response;
}

// Answers -1 when the file cannot be opened, the statement does not compile or no row comes, so a
// missing or broken store is never taken for one with 0 rows. The read-only open also keeps the
// check from creating the file it looks for.
std::int64_t count_in(const fs::path& database, const char* sql) {
  sqlite3* db = nullptr;
  std::int64_t count = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  // Reached after a failed open too, since SQLite can hand out a handle that still has to be
  // closed.
  sqlite3_close(db);
  return count;
}

// A signed-in account over the product service's fake, whose folder holds
// the device's pages when the test made some before signing in.
class CarryTaskTest : public ::testing::Test {
 protected:
  CarryTaskTest() {
    // The fake's time is real time plus `ahead`, so a test can pass a waiting period without
    // sleeping.
    fake.set_clock([this] { return unix_time_now() + ahead.load(); });
  }

  // Makes `notebooks` notebooks on the device (none: no device store at
  // all), then signs in, which brings them into the account's folder with
  // the question.
  void sign_in_over_device_pages(std::optional<int> notebooks) {
    // Zero and no value differ: with 0 the service is still restarted without an account service
    // first, only no notebook is made; with no value that restart is skipped.
    if (notebooks) {
      test.restart(std::nullopt);
      for (int n = 0; n < *notebooks; ++n) test.create_notebook("Device " + std::to_string(n));
    }
    test.restart(fake.settings());
    // Set after the last restart and before a command can start a carry-up, so that the short
    // waits hold for the first one too.
    test.service->carry_pace = kTestPace;
    // Moves the fake's clock one second past the wait between codes, so a test that signs in again
    // in a loop can ask for another code at once.
    ahead += testing::kFakeCodeWaitSeconds + 1;
    ASSERT_TRUE(test.run("account_send_code", {{"to", kAda}}));
    auto entered = test.run("account_sign_in", {{"to", kAda}, {"code", fake.code_for(kAda).value_or("")}});
    ASSERT_TRUE(entered && entered->value("ok", false)) << (entered ? entered->dump() : entered.error().message);
    account = fake.account_of(kAda).value_or("");
    folder = data() / kAccountsFolder / account;
  }

  fs::path data() const { return test.folder.path(); }

  std::vector<json> carry_events() {
    // The service adds events while the test reads them. The matches are copied under the lock,
    // and callers look at the copy without it.
    std::lock_guard lock(test.events_mutex);
    std::vector<json> found;
    for (const json& event : test.events) {
      const std::string kind = event.value("kind", "");
      if (kind == "carry" || kind == "carried") found.push_back(event);
    }
    return found;
  }

  // The carry events once one of `kind` (and stage, when given) came.
  std::vector<json> wait_for_carry(std::string_view kind, std::string_view stage = "") {
    const auto until = std::chrono::steady_clock::now() + kEventTimeout;
    while (std::chrono::steady_clock::now() < until) {
      const std::vector<json> events = carry_events();
      for (const json& event : events) {
        if (event.value("kind", "") == kind && (stage.empty() || event.value("stage", "") == stage)) return events;
      }
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "no " << kind << " " << stage;
    return carry_events();
  }

  // The event that ends a carry-up can be seen while the flag is still up, and after a failure the
  // flag stays up for the hold of 400 ms. Tests call this before they rely on the carry-up being
  // over.
  void wait_until_not_carrying() {
    const auto until = std::chrono::steady_clock::now() + kEventTimeout;
    while (test.service->carry_running.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(test.service->carry_running.load());
  }

  // Parses without exceptions: a missing or broken mark gives a discarded value, which fails the
  // comparison that follows.
  json mark() { return json::parse(file_text(folder / "carried.json"), nullptr, false); }

  ProductServiceFake fake;
  std::atomic<std::int64_t> ahead{0};
  // Built from the fake's settings, so `fake` has to be declared before it.
  TestService test{fake.settings()};
  std::string account;
  fs::path folder;
};

TEST_F(CarryTaskTest, TheDevicesPagesGoUpInPiecesAndTheStoreIsSetAsideUnderTheMark) {
  sign_in_over_device_pages(2);
  const std::int64_t started = unix_time_now();
  // The answer is ok as soon as the carry-up is under way; how it ends is told only by the events.
  ASSERT_EQ(test.run("account_carry_answer", {{"keep", true}}), json({{"ok", true}}));
  const std::vector<json> events = wait_for_carry("carried");
  EXPECT_EQ(events,
            (std::vector<json>{{{"kind", "carry"}, {"stage", "sending"}}, {{"kind", "carried"}, {"notebooks", 2}}}));
  wait_until_not_carrying();

  const json carried = mark();
  const std::string kept = "notebooks.carried-" + utc_day_digits(unix_time_now()) + ".sqlite3";
  EXPECT_GE(carried["at"].get<std::int64_t>(), started);
  // The two times are copied from the mark itself, which leaves the other members to be compared.
  // Comparing the whole object also catches a member that should not be there.
  EXPECT_EQ(carried, json({{"at", carried["at"]},
                           {"entered", 2},
                           {"kept", 0},
                           {"notebooks", 2},
                           {"photographs", 0},
                           {"keptAs", kept},
                           {"keptUntil", carried["keptUntil"]}}));
  EXPECT_FALSE(fs::exists(folder / "notebooks.sqlite3"));
  EXPECT_FALSE(fs::exists(folder / "carry.sqlite3"));
  // The store is renamed and not emptied: the kept file still holds both notebooks.
  EXPECT_EQ(count_in(folder / kept, "SELECT count(*) FROM notebooks"), 2);

  // One piece and the end, on the session, the bytes sent as they are.
  const auto pieces = fake.carry_pieces();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].offset, 0u);
  const auto finishes = fake.carry_finishes();
  ASSERT_EQ(finishes.size(), 1u);
  // The digest is copied from the finish, so this line pins the upload and the size, which must
  // equal that of the single piece. The next one checks that the digest has the 64 hex digits of a
  // SHA-256.
  EXPECT_EQ(finishes[0], (testing::FakeCarryFinish{pieces[0].upload, finishes[0].sha256, pieces[0].size, true}));
  EXPECT_EQ(finishes[0].sha256.size(), 64u);
  for (const auto& request : fake.requests()) {
    // The fake also recorded the sign-in requests, which these header rules do not cover.
    if (!request.target.starts_with("/v1/notebook/upload/")) continue;
    EXPECT_EQ(request.header("kelvra-version"), "0.1.7");
    EXPECT_TRUE(request.header("authorization").value_or("").starts_with("Bearer "));
    if (!request.target.ends_with("/end")) {
      EXPECT_EQ(request.header("content-type"), std::nullopt) << request.target;
    }
  }
  const auto stored = fake.account_store(account);
  ASSERT_TRUE(stored);
  EXPECT_EQ(count_in(*stored, "SELECT count(*) FROM notebooks"), 2);
}

TEST_F(CarryTaskTest, TheQuestionIsAskedWhileTheDeviceStoreHoldsNotebooks) {
  sign_in_over_device_pages(3);
  ASSERT_TRUE(fs::exists(folder / "carry-ask"));
  // The command starts a carry-up, which stops at the question. As it is no read and `carry-ask`
  // is still there, run_notebook_command refuses it with `carry_ask` and not with
  // `carry_in_progress`.
  testing::expect_command_error(test.run("create_notebook", {{"commandId", "c1"}, {"title", "T"}}), "carry_ask",
                                "The question about this device's pages is to be answered first.");
  EXPECT_EQ(carry_events(), (std::vector<json>{{{"kind", "carry"}, {"notebooks", 3}, {"stage", "ask"}}}));
  EXPECT_FALSE(test.service->carry_running.load());
  EXPECT_TRUE(fs::exists(folder / "carry-ask"));
  EXPECT_FALSE(fs::exists(folder / "carried.json"));
  auto listed = test.run("list_notebooks", json::object());
  ASSERT_TRUE(listed);
  // A read is not held back by the question while the device's store has notebooks: it is answered
  // from that store, here with all 3.
  EXPECT_EQ(listed->size(), 3u);
  // The reports the window asks for as it opens are reads too.
  for (const char* report : {"copy_sizes", "provider_status"}) {
    // Neither name starts with `list_`, `read_` or `open_`, so they get past the open question as
    // device commands and not through is_reading_command.
    EXPECT_TRUE(test.run(report, json::object())) << report;
  }
  EXPECT_TRUE(fake.carry_pieces().empty());
}

// Stores with nothing to send: the mark alone, and the question only while
// there is a store to ask about.
TEST_F(CarryTaskTest, AStoreWithoutNotebooksOrNoStoreAtAllIsMarkedWithNothingSent) {
  struct Case {
    const char* what;
    bool store_file;
    bool question_left;
  };
  const Case cases[] = {{"an empty store with the question", true, false},
                        {"no store file under the question", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sign_in_over_device_pages(0);
    ASSERT_TRUE(fs::exists(folder / "carry-ask"));
    // A leftover under the copy's name, and no database at all: the carry-up must clear it away
    // rather than trip over it.
    if (c.store_file) std::ofstream(folder / "carry.sqlite3") << "left by a crash";
    if (!c.store_file) {
      // The service lets go of its open store before the file is removed beneath it.
      ASSERT_TRUE(empty_store_slot(*test.service));
      fs::remove(folder / "notebooks.sqlite3");
    }
    (void)test.run("create_notebook", {{"commandId", "c1"}, {"title", "T"}});
    // The command's own answer is dropped, as it serves only to set off the carry-up. Both cases
    // report `sending` and then 0 notebooks, although no piece leaves the device.
    EXPECT_EQ(wait_for_carry("carried"),
              (std::vector<json>{{{"kind", "carry"}, {"stage", "sending"}}, {{"kind", "carried"}, {"notebooks", 0}}}));
    wait_until_not_carrying();
    const json carried = mark();
    EXPECT_EQ(carried["notebooks"], 0);
    EXPECT_EQ(carried["photographs"], 0);
    // `entered` is in the mark only when a store was sent; the test above finds it as 2.
    EXPECT_FALSE(carried.contains("entered"));
    EXPECT_EQ(fs::exists(folder / "carry-ask"), c.question_left);
    EXPECT_FALSE(fs::exists(folder / "carry.sqlite3"));
    EXPECT_FALSE(fs::exists(folder / "notebooks.sqlite3"));
    EXPECT_TRUE(fake.carry_pieces().empty());
    std::lock_guard lock(test.events_mutex);
    // Without this the next round's wait_for_carry would return at once on this round's `carried`
    // event.
    test.events.clear();
    ASSERT_TRUE(test.run("account_sign_out", json::object()));
    fs::remove_all(data() / kAccountsFolder);
    fs::remove(data() / kKnownAccountsFile);
  }
}

// Refusals of the service as the carry-up meets them, scripted one reply at
// a time (pieces first, then the end).
TEST_F(CarryTaskTest, AFailedCarryUpLeavesTheStoreAndHoldsTheFlag) {
  // The count equals the store's 2 in value but is written as a floating-point number, and the
  // receipt is refused for it.
  const std::string receipt_of_3_0 = R"({"ok":true,"value":{"verified":true,"notebooks":2.0}})";
  struct Case {
    const char* what;
    std::vector<FakeResponse> replies;
    AppError error;
  };
  // A piece is tried four times in all, so four refusals are needed to fail it, and the last one
  // decides the code: the 401 gives `carry_error` as its error is an object and not a text. Pieces
  // are accepted with 200 or 204, while the end needs 200, so a 201 fails even with a good
  // receipt. The earlier names `espaco` and `levar_inteiro` come out as `space` and `carry_whole`.
  const std::vector<Case> cases{
      {"a piece refused four times",
       {reply(507, R"({"error":"espaco"})"), reply(507, R"({"error":"espaco"})"), reply(507, R"({"error":"espaco"})"),
        reply(507, R"({"error":"espaco"})")},
       new_app_error("space", "A piece of the store was not taken.")},
      {"a piece refused without a code",
       {reply(500, "busy"), reply(500, "busy"), reply(500, "busy"), reply(401, R"({"error":{"code":"x"}})")},
       new_app_error("carry_error", "A piece of the store was not taken.")},
      {"an end answered 201",
       {reply(200), reply(201, R"({"ok":true,"value":{"verified":true,"notebooks":2}})")},
       new_app_error("carry_error", "The service did not take the store.")},
      {"an end refused by its earlier name",
       {reply(200), reply(422, R"({"ok":false,"error":{"code":"levar_inteiro"}})")},
       new_app_error("carry_whole", "The service did not take the store.")},
      {"a receipt counting 2.0 notebooks",
       {reply(204), reply(200, receipt_of_3_0)},
       new_app_error("carry_check", "The service did not find every page and photograph as they are here.")},
  };
  // One sign-in serves all the cases, because a failed carry-up leaves the store where it was.
  sign_in_over_device_pages(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const FakeResponse& response : c.replies) fake.script(response);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(test.run("account_carry_answer", {{"keep", true}}), json({{"ok", true}}));
    const std::vector<json> events = wait_for_carry("carry", "failed");
    // The event carries only the code; the message goes to stderr, which is checked below.
    EXPECT_EQ(events.back(), json({{"kind", "carry"}, {"stage", "failed"}, {"code", c.error.code}}));
    // The flag stays up for the hold: a command meanwhile is refused.
    EXPECT_TRUE(test.service->carry_running.load());
    wait_until_not_carrying();
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        stderr_text.find("kelvra: the store was not carried up: " + c.error.code + " (" + c.error.message + ")\n"),
        std::string::npos)
        << stderr_text;
    EXPECT_FALSE(fs::exists(folder / "carried.json"));
    EXPECT_FALSE(fs::exists(folder / "carry.sqlite3"));
    // Asked again for the next case; a read meanwhile goes on the device.
    std::ofstream(folder / "carry-ask").close();
    auto listed = test.run("list_notebooks", json::object());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 2u);
    // The read above finds the carry-up pending and may start one that stops at the question. It
    // has to be over before the events are cleared, or its event could land in the next case.
    wait_until_not_carrying();
    std::lock_guard lock(test.events_mutex);
    test.events.clear();
  }
}

TEST_F(CarryTaskTest, APieceRefusedThreeTimesIsSentAgainFromTheSameOffset) {
  sign_in_over_device_pages(1);
  // Uses up the retries exactly: the fourth try meets no scripted reply, and the fake takes the
  // piece by itself.
  for (int n = 0; n < kCarryPieceRetries; ++n) fake.script(reply(503, R"({"error":"busy"})"));
  ASSERT_EQ(test.run("account_carry_answer", {{"keep", true}}), json({{"ok", true}}));
  EXPECT_EQ(wait_for_carry("carried").back(), json({{"kind", "carried"}, {"notebooks", 1}}));
  std::vector<std::string> targets;
  for (const auto& request : fake.requests()) {
    if (request.target.starts_with("/v1/notebook/upload/")) targets.push_back(request.target);
  }
  // Three refused pieces, the accepted one and the end make 5. The first four targets are equal as
  // a whole, so a retry keeps its upload as well as its offset.
  ASSERT_EQ(targets.size(), 5u);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(targets[n], targets[0]);
    EXPECT_TRUE(targets[n].ends_with("?offset=0")) << targets[n];
  }
  EXPECT_TRUE(targets[4].ends_with("/end"));
}

// A write between the copy and the set-aside: the copy sent is not the
// store any more, so nothing is set aside, and the next command carries the
// store again. A background save meanwhile waits at the gate.
TEST_F(CarryTaskTest, AWriteDuringTheCarryUpFailsItAndTheNextCommandCarriesAgain) {
  sign_in_over_device_pages(1);
  // Holding back the reply to the piece leaves 600 ms in which the copy is made but the store is
  // not yet set aside.
  fake.script(reply(204, {}, 600ms));
  // The service confirms the one notebook, so the failure can come only from the device's own
  // check that the store has changed.
  fake.script(reply(200, R"({"ok":true,"value":{"verified":true,"notebooks":1}})"));
  ASSERT_EQ(test.run("account_carry_answer", {{"keep", true}}), json({{"ok", true}}));
  // The piece has been sent: the copy is made.
  const auto until = std::chrono::steady_clock::now() + kEventTimeout;
  auto piece_sent = [&] {
    for (const auto& request : fake.requests()) {
      if (request.target.starts_with("/v1/notebook/upload/")) return true;
    }
    return false;
  };
  while (!piece_sent() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(piece_sent());
  {
    // Writes through the store lock and not through a command, which would be refused while the
    // carry-up runs. The guard is released before the wait below, so that the carry-up can take
    // the lock. The title changes and the count does not, so comparing counts would not notice it.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    ASSERT_TRUE(store_execute(guard->connection(), "UPDATE notebooks SET title=title||'!'"));
  }
  EXPECT_EQ(wait_for_carry("carry", "failed").back(),
            json({{"kind", "carry"}, {"stage", "failed"}, {"code", "carry_error"}}));
  wait_until_not_carrying();
  EXPECT_FALSE(fs::exists(folder / "carried.json"));
  EXPECT_FALSE(fs::exists(folder / "carry.sqlite3"));
  EXPECT_TRUE(fs::exists(folder / "notebooks.sqlite3"));

  // The next carry-up: a background writer arriving while it runs passes the
  // gate only once the store is set aside.
  std::atomic<bool> passed{false};
  // Records whether the mark was there at the moment the gate opened; looking for it after the
  // join would prove nothing about the order.
  std::atomic<bool> marked_when_passed{false};
  fake.script(reply(204, {}, 400ms));
  fake.script(reply(200, R"({"ok":true,"value":{"verified":true,"notebooks":1}})"));
  {
    std::lock_guard lock(test.events_mutex);
    test.events.clear();
  }
  // The question was answered before the first try, so this one goes straight to sending.
  start_carry_up(test.service);
  std::thread writer([&] {
    // The coroutine reads its captures through the closure, a temporary that lasts only until
    // `run` returns.
    test.run_time.run([&]() -> Task<void> {
      co_await pass_carry_gate(*test.service);
      marked_when_passed = fs::exists(folder / "carried.json");
      passed = true;
    }());
  });
  // An EXPECT and not an ASSERT: leaving the test before the join would destroy a joinable thread
  // and end the whole program.
  EXPECT_EQ(wait_for_carry("carried").back(), json({{"kind", "carried"}, {"notebooks", 1}}));
  writer.join();
  EXPECT_TRUE(passed);
  EXPECT_TRUE(marked_when_passed);
  EXPECT_FALSE(fs::exists(folder / "notebooks.sqlite3"));
}

TEST_F(CarryTaskTest, TheKeptStoreIsPurgedOnceUnderTheMarkAfterItsTime) {
  sign_in_over_device_pages(1);
  ASSERT_EQ(test.run("account_carry_answer", {{"keep", true}}), json({{"ok", true}}));
  wait_for_carry("carried");
  wait_until_not_carrying();
  const std::string kept = mark()["keptAs"].get<std::string>();
  ASSERT_TRUE(fs::exists(folder / kept));

  // Its time has not come: it stays, and the purge is not tried again.
  test.service->kept_store_checked = false;
  // Finds `keptUntil` still ahead and leaves the file, but counts as the one check, which is why
  // the next call does nothing even with the time past.
  purge_kept_store_once(*test.service);
  EXPECT_TRUE(fs::exists(folder / kept));
  json past = mark();
  past["keptUntil"] = unix_time_now() - 1;
  ASSERT_TRUE(write_carried_mark(folder, past));
  purge_kept_store_once(*test.service);
  EXPECT_TRUE(fs::exists(folder / kept));
  // Lowering the flag allows one more check, and this one finds the time one second past.
  test.service->kept_store_checked = false;
  purge_kept_store_once(*test.service);
  EXPECT_FALSE(fs::exists(folder / kept));
  // The mark outlives the kept store: it is what sends the account's commands to the service.
  EXPECT_TRUE(fs::exists(folder / "carried.json"));
}

}  // namespace
}  // namespace kelvra::app::carry_task_test
