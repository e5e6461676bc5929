/*
 * Runs the service command wrapper and the store retry against a real notebook service in a
 * temporary folder, and checks the replies a page would get. A test builds a runtime slot that is
 * ready, blocked, opening or broken, sends commands through the wrapper, and often compares the
 * reply with the one the service gives when called directly. The retry tests hold the only
 * blocking thread with a waiting job, which keeps a start queued while the state in between is
 * examined. In those tests the order of holding, polling, releasing and reading the result
 * matters.
 */
#include "desktop/service_commands.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <string>
#include <thread>

#include "app/commands/service_entry.h"
#include "app/json/errors_json.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/sql.h"
#include "app/testing/probability_trial_runs.h"
#include "app/testing/service_fixture.h"
#include "app/testing/temp_folder.h"
#include "core/json/format.h"

namespace kelvra::desktop::service_commands_test {
namespace {

using nlohmann::json;

// Sets both optional fields, so a comparison with this failure also shows whether the statement
// index and the time survive the way into a reply.
app::AppError stored_failure() {
  app::AppError failure = app::new_app_error("storage_locked", "Another Kelvra window has the notebooks open.");
  failure.statement_index = 2;
  failure.until = 1700000000000;
  return failure;
}

// A runtime slot built as the shell's setup builds it: the first start over
// a temporary data folder, or a given failure.
class TestRuntime {
 public:
  // With a failure given no service is started, but the data folder is still set, so a later retry
  // can succeed. One blocking thread lets a test hold up the whole pool.
  explicit TestRuntime(std::optional<app::AppError> failure = std::nullopt, unsigned blocking_threads = 2)
      : run_time(1, blocking_threads) {
    NotebookRuntime runtime;
    runtime.data_folder = folder.path();
    runtime.interface = "notebook";
    apply_runtime_start(runtime, failure ? app::Result<app::ServiceHandle>(std::unexpected(*failure))
                                         : start_notebook_runtime(folder.path(), app::EventSink(), run_time));
    slot = std::make_shared<NotebookRuntimeSlot>(run_time, app::EventSink(), std::move(runtime));
  }

  // Blocks the calling thread until the wrapper's task has ended, so the tests can read replies in
  // plain sequence.
  IpcReply call(std::string name, json payload) {
    return run_time.run(run_ipc_service_command(slot, std::move(name), std::move(payload)));
  }
  // The value of a successful reply.
  json answer(std::string name, json payload) {
    auto reply = call(std::move(name), std::move(payload));
    // A refusal marks the test failed without ending it; the caller goes on with a null value, so
    // a later read of a member as text or number throws.
    if (!reply) ADD_FAILURE() << reply.error().dump();
    return reply ? json::parse(*reply) : json();
  }
  // Expects a reply even when the start fails, because that failure is carried in the `error`
  // member of the status.
  json retry() {
    auto reply = run_time.run(retry_open_store(slot));
    if (!reply) ADD_FAILURE() << reply.error().dump();
    return reply ? json::parse(*reply) : json();
  }
  // Goes round the wrapper to give the expected outcome. It needs a running service, since
  // `value()` throws when the slot has none.
  app::CommandAnswer direct(std::string name, json args) {
    auto service = slot_service_handle(*slot).value();
    return run_time.run(app::run_service_command(service, std::move(name), std::move(args)));
  }
  // Copies the runtime under its lock, which is let go at the end of the statement. The copy also
  // shares the service handle, and the lock must not be broken, as its result is dereferenced
  // unchecked.
  NotebookRuntime state() { return **lock_notebook_runtime(*slot); }

  app::testing::TempFolder folder;
  app::ServiceRunTime run_time;
  RuntimeSlot slot;
};

// The assertion returns from this helper only, so the calling test carries on after a mismatch. It
// also keeps `error()` from being read on a reply that holds a value.
void expect_error_reply(const IpcReply& reply, const app::AppError& error) {
  ASSERT_FALSE(reply.has_value()) << *reply;
  EXPECT_EQ(reply.error(), app::wire_write_app_error_value(error));
}

TEST(IpcCommandArgsTest, OnlyANonNullArgsMemberOfAnObjectIsTaken) {
  struct Case {
    json payload;
    json args;
  };
  // Only null counts as absent: 0, false and a bare text are passed on as they are, so a check for
  // truthiness in the reader would fail here. Arrays are spelled with `json::array` because a
  // braced list of pairs would become an object.
  const Case cases[] = {
      {json::object(), json::object()},
      {{{"args", nullptr}}, json::object()},
      {{{"other", 1}}, json::object()},
      {json::array({1, 2}), json::object()},
      {5, json::object()},
      {nullptr, json::object()},
      {{{"args", json::array({"a"})}, {"other", 1}}, json::array({"a"})},
      {{{"args", "text"}}, "text"},
      {{{"args", 0}}, 0},
      {{{"args", false}}, false},
      {{{"args", {{"notebookId", "n"}}}}, {{"notebookId", "n"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ipc_command_args(c.payload), c.args) << c.payload.dump();
}

TEST(IpcReplyTest, AnswersCompactTextOrTheErrorValue) {
  // Objects keep their keys sorted, so `b`, given first, is printed after `a`.
  EXPECT_EQ(ipc_reply(json{{"b", json::array({1, "x"})}, {"a", nullptr}}).value(), R"({"a":null,"b":[1,"x"]})");
  EXPECT_EQ(ipc_reply(std::unexpected(stored_failure())).error(),
            json({{"code", "storage_locked"},
                  {"message", "Another Kelvra window has the notebooks open."},
                  {"statementIndex", 2},
                  {"until", 1700000000000}}));
  // An answer with bytes that are not UTF-8 cannot be written as text.
  auto unwritable = ipc_reply(json{{"title", "\xFF"}});
  ASSERT_FALSE(unwritable);
  // This error is a bare JSON string, not the object with `code` and `message` that an application
  // error becomes.
  ASSERT_TRUE(unwritable.error().is_string());
  EXPECT_TRUE(unwritable.error().get<std::string>().starts_with("JSON error: ")) << unwritable.error();
}

// A page of trial runs carries each run as its stored text: the reply holds
// that text byte for byte, and reads as the same page parsed.
TEST(IpcReplyTest, WritesStoredRunsOfAListAsTheyAre) {
  app::testing::TestService service;
  const app::testing::TrialDieNotebook book = app::testing::add_trial_die_notebook(service);
  // Two runs, so the list holds one record rewritten below and one left as the service stored it.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(app::testing::finished_die_run(service, book, app::testing::die_trial_recipe(100)).is_object());
  }
  // The newest run's record is given a label outside ASCII, with escapes.
  const std::string newest_id =
      service.query_text(book.notebook_id, "SELECT id FROM probability_runs WHERE notebook_id=?1 ORDER BY rowid DESC");
  json record = json::parse(service.query_text(
      book.notebook_id, "SELECT data FROM probability_runs WHERE notebook_id=?1 ORDER BY rowid DESC"));
  record["label"] = "é – 𝑥 \"q\"\n";
  // The printed text is kept, not only the value, because the reply is searched for exactly these
  // bytes further down.
  const std::string stored = core::print_json_value(record);
  {
    // The guard lives only in this block, so the store is unlocked again before the list command
    // reads it.
    auto guard = app::lock_notebook_store(*service.service);
    ASSERT_TRUE(guard);
    ASSERT_TRUE(app::store_execute_mapped(guard->connection(), "UPDATE probability_runs SET data=?1 WHERE id=?2",
                                          {stored, newest_id}));
  }

  auto listed = service.run("list_probability_runs", {{"notebookId", book.notebook_id}});
  ASSERT_TRUE(listed);
  // The listed value still carries the runs as prepared texts; they are parsed here so that
  // members of a run can be compared.
  const auto parsed = core::parse_prepared_json_texts(*listed);
  ASSERT_TRUE(parsed);
  ASSERT_EQ((*parsed)["runs"].size(), 2u);
  // The rewritten record is expected at index 0: the list gives the newest run first.
  EXPECT_EQ((*parsed)["runs"][0], record);
  const auto reply = ipc_reply(*listed);
  ASSERT_TRUE(reply);
  // Holds only while the stored text has the form `dump` writes, compact and with the same
  // escapes; a record stored with other spacing would make the two differ.
  EXPECT_EQ(*reply, parsed->dump());
  EXPECT_NE(reply->find(stored), std::string::npos);
  EXPECT_EQ(json::parse(*reply), *parsed);
}

TEST(ServiceCommandWrapperTest, HandsArgsToTheServiceAsTheFrontEndSendsThem) {
  TestRuntime test;
  const json cancel = {{"notebookId", "n"}, {"requestId", "r"}};
  struct Case {
    const char* name;
    json payload;
    json args;  // what the service must have received
  };
  const Case cases[] = {
      {"cancel_math_operation", {{"args", cancel}}, cancel},
      {"cancel_math_operation", json::object(), json::object()},
      {"cancel_math_operation", {{"args", nullptr}}, json::object()},
      {"create_notebook", {{"args", json::array({"title"})}}, json::array({"title"})},
      {"create_notebook", {{"args", "Title"}}, "Title"},
      {"create_notebook", json::array(), json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    // Both calls reach the same service, in an order the macro does not fix, so a case belongs
    // here only if its answer is the same the second time.
    EXPECT_EQ(test.call(c.name, c.payload), ipc_reply(test.direct(c.name, c.args)));
  }
  // Nothing is tracked under this notebook and request, so the cancel succeeds and reports that it
  // canceled nothing.
  EXPECT_EQ(test.answer("cancel_math_operation", {{"args", cancel}}), (json{{"canceled", false}, {"requestId", "r"}}));
  // Every key the command requires counts as missing in an array.
  auto refused = test.call("create_notebook", {{"args", json::array({"title"})}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error()["code"], "invalid_request");
  EXPECT_TRUE(refused.error()["message"].get<std::string>().starts_with("Missing ")) << refused.error();
}

// A page gone before its answer raises the cancel flag of the computation
// its call tracks, as its own cancel would; a call naming no request stops
// nothing.
TEST(ServiceCommandWrapperTest, APageGoneBeforeItsAnswerCancelsItsComputation) {
  TestRuntime test;
  const app::ServiceHandle service = slot_service_handle(*test.slot).value();
  const auto running = std::make_shared<std::atomic<bool>>(false);
  const auto other = std::make_shared<std::atomic<bool>>(false);
  {
    // The keys join notebook id and request id with a colon: notebook `n` and request `r` give
    // `n:r`. The guard ends with the block, leaving the table free for the abandonment that has to
    // find these flags.
    auto table = service->computations.lock();
    ASSERT_TRUE(table);
    (*table)->emplace("n:r", running);
    (*table)->emplace("n:s", other);
  }
  // An empty function means there is nothing to stop. The next case shows that a `requestId` that
  // is a number, not text, counts as naming no request.
  EXPECT_FALSE(ipc_service_call_abandonment(test.slot, {{"args", {{"notebookId", "n"}}}}));
  EXPECT_FALSE(ipc_service_call_abandonment(test.slot, {{"args", {{"notebookId", "n"}, {"requestId", 1}}}}));
  const auto abandon = ipc_service_call_abandonment(test.slot, {{"args", {{"notebookId", "n"}, {"requestId", "r"}}}});
  ASSERT_TRUE(abandon);
  abandon();
  EXPECT_TRUE(running->load());
  // The second entry shares the notebook but not the request, so this shows that the whole key is
  // matched.
  EXPECT_FALSE(other->load());
  // A call's own flag is raised too, naming a request or not: the marking
  // or review it asked for stops with it.
  for (const json& args : {json{{"lines", json::array()}}, json{{"notebookId", "n"}, {"requestId", "s"}}}) {
    // A fresh flag for each round, so the first round cannot make the second one pass.
    const core::CancelFlag stop = core::make_cancel_flag();
    const auto gone = ipc_service_call_abandonment(test.slot, {{"args", args}}, stop);
    ASSERT_TRUE(gone);
    gone();
    EXPECT_TRUE(stop->load()) << args;
  }
  // Raised by the loop's second round, which names request `s`; the call's own flag does not
  // replace the cancel of the tracked computation.
  EXPECT_TRUE(other->load());
  auto table = service->computations.lock();
  ASSERT_TRUE(table);
  (*table)->clear();
}

TEST(ServiceCommandWrapperTest, NotebookEditsEndToEnd) {
  TestRuntime test;
  json created = test.answer("create_notebook", {{"args", {{"commandId", "create-1"}, {"title", "Algebra"}}}});
  const std::string notebook = created["notebook"]["id"];
  std::int64_t revision = created["notebook"]["revision"];
  EXPECT_EQ(created["notebook"]["title"], "Algebra");

  // Captures `revision` by reference, so each envelope carries the value at the time it is built;
  // a test step that moves the notebook on must store the new revision first.
  auto envelope = [&](std::string command_id, json payload) {
    return json{{"args",
                 {{"commandId", std::move(command_id)},
                  {"notebookId", notebook},
                  {"expectedRevision", revision},
                  {"payload", std::move(payload)}}}};
  };
  json renamed = test.answer("rename_notebook", envelope("rename-1", {{"title", "Geometry"}}));
  EXPECT_EQ(renamed["notebook"]["title"], "Geometry");
  revision = renamed["notebook"]["revision"];
  // `revision` is not read again after this save, so both `rename-2` calls below carry the one
  // from the first rename. They are expected to be refused, as `error()` is read from the direct
  // outcome.
  ASSERT_FALSE(test.answer("save_expression_draft", envelope("draft-1", {{"expression", "x + 1"}})).is_null());

  json exported = test.answer("export_notebook", {{"args", {{"notebookId", notebook}}}});
  EXPECT_EQ(exported["notebook"]["title"], "Geometry");
  // The service's own refusals pass through unchanged.
  expect_error_reply(test.call("rename_notebook", envelope("rename-2", {{"title", "Late"}})),
                     test.direct("rename_notebook", envelope("rename-2", {{"title", "Late"}})["args"]).error());
}

TEST(ServiceCommandWrapperTest, WithoutAServiceEveryCommandAnswersTheRuntimesError) {
  // The unknown name is included because the runtime's error comes before the name matters:
  // without a service handle there is no table to look it up in.
  const char* names[] = {"create_notebook", "list_notebooks", "cancel_math_operation", "no_such_command"};

  TestRuntime blocked(stored_failure());
  for (const char* name : names) expect_error_reply(blocked.call(name, json::object()), stored_failure());
  // Answering the failure four times has not used it up or changed it.
  EXPECT_EQ(blocked.state().failure, stored_failure());

  // Built blocked, then turned by hand into a first opening with no earlier failure. The failure
  // has to be cleared, since a stored one is answered in place of `storage_opening`.
  TestRuntime opening(stored_failure());
  (*lock_notebook_runtime(*opening.slot))->failure.reset();
  (*lock_notebook_runtime(*opening.slot))->opening = true;
  for (const char* name : names) {
    expect_error_reply(opening.call(name, json::object()),
                       app::new_app_error("storage_opening", "The notebook store is still opening."));
  }

  TestRuntime broken;
  // From here taking the lock fails, so `state()` must not be used on this runtime.
  broken.slot->runtime.mark_broken();
  const auto unavailable = app::new_app_error("storage_unavailable", "The notebook runtime is unavailable.");
  for (const char* name : names) expect_error_reply(broken.call(name, json::object()), unavailable);
  expect_error_reply(broken.run_time.run(retry_open_store(broken.slot)), unavailable);
}

TEST(RetryOpenStoreTest, StartsOnlyABlockedRuntime) {
  TestRuntime ready;
  // Keeps a handle to the running service, so the comparison after the retry shows that the very
  // same service is still in place.
  const auto service = ready.state().service;
  json status = ready.retry();
  EXPECT_EQ(status["status"], "ready");
  EXPECT_TRUE(status["error"].is_null());
  EXPECT_EQ(ready.state().service, service);

  TestRuntime no_folder(stored_failure());
  (*lock_notebook_runtime(*no_folder.slot))->data_folder.reset();
  const auto folder_error = app::new_app_error("storage_unavailable", "The application data folder is unavailable.");
  // The second round shows that a failed start leaves the runtime blocked and not opening, since a
  // runtime still opening would answer `opening` instead.
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = no_folder.retry();
    EXPECT_EQ(status["status"], "blocked");
    EXPECT_TRUE(status["storePath"].is_null());
    // The new failure replaces the stored one.
    EXPECT_EQ(status["error"], app::wire_write_app_error_value(folder_error));
  }
  EXPECT_FALSE(no_folder.state().opening);

  TestRuntime recovers(stored_failure());
  // The stored failure was only handed in and the temporary folder is usable, so this start
  // succeeds and clears the error.
  status = recovers.retry();
  EXPECT_EQ(status["status"], "ready");
  EXPECT_TRUE(status["error"].is_null());
  EXPECT_EQ(status["storePath"], (recovers.folder.path() / "notebooks.sqlite3").string());
  json created = recovers.answer("create_notebook", {{"args", {{"commandId", "c"}, {"title", "Back"}}}});
  EXPECT_EQ(created["notebook"]["title"], "Back");
}

TEST(RetryOpenStoreTest, ConcurrentRetriesStartOneOpening) {
  // One blocking thread, held, so the first retry's start waits in the pool.
  TestRuntime test(stored_failure(), 1);
  // Declared after `test`, so it is destroyed first: if an assertion ends the test early, the
  // abandoned promise wakes the held thread before the run time is torn down.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  boost::asio::post(test.run_time.blocking(), [released] { released.wait(); });

  auto first = boost::asio::co_spawn(test.run_time.tasks(), retry_open_store(test.slot), boost::asio::use_future);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The retry marks the runtime as opening on another thread, so the test polls for it; the
  // deadline turns a retry that never starts into a failure, not a hang.
  while (!test.state().opening && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(test.state().opening);

  // Meanwhile the second retry answers at once and commands still answer
  // the previous failure.
  json second = test.retry();
  EXPECT_EQ(second["status"], "opening");
  // The earlier failure stays visible while the new start is under way, and commands answer it
  // too, not `storage_opening`.
  EXPECT_EQ(second["error"], app::wire_write_app_error_value(stored_failure()));
  expect_error_reply(test.call("create_notebook", json::object()), stored_failure());

  // Has to come before `first.get()`: the start waits behind the held job, so the future would
  // never become ready.
  release.set_value();
  auto reply = first.get();
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::parse(*reply)["status"], "ready");
  EXPECT_TRUE(test.state().service);
}

TEST(RetryOpenStoreTest, AStartDroppedBeforeItRanLeavesTheRuntimeBlocked) {
  app::testing::TempFolder folder;
  // Declared outside the block so the slot outlives the run time and its state can be read
  // afterwards.
  RuntimeSlot slot;
  {
    auto run_time = std::make_unique<app::ServiceRunTime>(1, 1);
    NotebookRuntime runtime;
    runtime.data_folder = folder.path();
    apply_runtime_start(runtime, std::unexpected(stored_failure()));
    slot = std::make_shared<NotebookRuntimeSlot>(*run_time, app::EventSink(), std::move(runtime));

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    boost::asio::post(run_time->blocking(), [released] { released.wait(); });
    // The future is never read, because this retry is dropped without a reply.
    auto pending = boost::asio::co_spawn(run_time->tasks(), retry_open_store(slot), boost::asio::use_future);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(*lock_notebook_runtime(*slot))->opening && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The pool stops with the start still queued; it is dropped with the
    // run time, and so is the retry waiting for it.
    run_time->blocking().stop();
    // Released only after the pool was stopped; the other way round the freed thread could take
    // the queued start and open the store. The release is still needed so that the held thread can
    // end.
    release.set_value();
  }
  // Read after the block has destroyed the run time, because dropping the queued start is what
  // ends the opening and stores the failure.
  const NotebookRuntime state = **lock_notebook_runtime(*slot);
  EXPECT_FALSE(state.opening);
  EXPECT_FALSE(state.service);
  // The interruption replaces the failure the runtime was blocked with, and a cleared `opening`
  // leaves it in a state a retry can start from.
  EXPECT_EQ(state.failure, app::new_app_error("storage_unavailable", "Opening the notebook store was interrupted."));
}

}  // namespace
}  // namespace kelvra::desktop::service_commands_test
