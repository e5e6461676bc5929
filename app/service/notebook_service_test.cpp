/*
 * Drives the notebook service and its computation limits through a TestService fixture, which runs
 * commands to their answers and exposes the service's shared state. The tests that need contention
 * take the permits or locks themselves, start a request through co_spawn as a future, and poll a
 * waiting count until the request is queued before they go on. A zero-second wait on a future then
 * shows that the request is still pending, and giving up a permit lets it finish. Guards and
 * permits release when they are destroyed or reset, so their scopes and the order of resets are
 * part of what is tested.
 */
#include "app/service/notebook_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/command_runner.h"
#include "app/commands/service_entry.h"
#include "app/service/computation.h"
#include "app/store/receipts.h"
#include "app/store/requests.h"
#include "app/testing/held_wait_clock.h"
#include "app/testing/service_fixture.h"
#include "core/json/format.h"

namespace kelvra::app::notebook_service_test {
namespace {

using nlohmann::json;
using testing::TestService;
constexpr auto expect_error = testing::expect_command_error;

// The same guard gives two different refusals: signed_out when the slot holds no store, and
// storage_unavailable when the store's lock is marked broken.
TEST(NotebookServiceTest, StoreGuardRefusesAnEmptySlotAndABrokenLock) {
  TestService test;
  // A service whose account has no store yet: store commands are signed out,
  // the others still run.
  auto empty = std::make_shared<NotebookService>(open_account_state(test.folder.path()), ProviderSettings{},
                                                 EventSink(), test.run_time);
  auto refused = lock_notebook_store(*empty);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "signed_out");
  EXPECT_EQ(refused.error().message, "Enter your account to open your pages.");
  // Canceling needs no store, so the command must succeed on the service that has just refused the
  // store guard.
  EXPECT_TRUE(test.run_time.run(run_notebook_command(empty, "cancel_math_operation",
                                                     {{"notebookId", "n"}, {"requestId", "r"}})));

  test.service->store.mark_broken();
  expect_error(test.run("export_notebook", {{"notebookId", "n"}}), "storage_unavailable",
               "The notebook store is unavailable.");
}

TEST(NotebookServiceTest, ExportSnapshotOutlivesTheStoreGuardAndRefusalsReleaseTheHandle) {
  TestService test;
  const auto notebook = test.create_notebook("Before");
  auto export_state = std::make_shared<int>(0);
  // The state is passed as a shared pointer so that its use count shows who still holds the
  // export.
  auto snapshot = export_notebook_from_store(*test.service, notebook, export_state);
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  // The guard is released: the service goes on writing while the snapshot
  // still shows the notebook as it was.
  ASSERT_TRUE(test.run("rename_notebook", test.edit(notebook, {{"title", "After"}})));
  EXPECT_EQ(snapshot->notebook().title, "Before");
  // Two owners are expected: the local export_state and the copy that lives as long as the
  // snapshot.
  EXPECT_EQ(export_state.use_count(), 2);

  auto empty = std::make_shared<NotebookService>(open_account_state(test.folder.path()), ProviderSettings{},
                                                 EventSink(), test.run_time);
  EXPECT_EQ(export_notebook_from_store(*empty, notebook, export_state).error().code, "signed_out");
  EXPECT_EQ(export_notebook_from_store(*test.service, "00000000-0000-4000-8000-000000000000", export_state)
                .error()
                .code,
            "not_found");
  // Still two after both refusals: a refused export that kept its copy would raise the count to 3
  // or 4.
  EXPECT_EQ(export_state.use_count(), 2);
}

// An entry counts by being present, whatever it holds: the result put in here is an empty object
// and still makes the answer true.
TEST(NotebookServiceTest, HeldProviderResultsHoldTheCloseAndABrokenTableCountsAsHeld) {
  TestService test;
  EXPECT_FALSE(service_has_unsaved_provider_results(*test.service));
  (*test.service->held_guide_results.lock())->emplace("request-1", json::object());
  EXPECT_TRUE(service_has_unsaved_provider_results(*test.service));
  (*test.service->held_guide_results.lock())->clear();
  // The guide table was cleared just above, so the true answer below can come from nothing but the
  // broken extraction table. What cannot be read is taken as unsaved.
  test.service->held_extraction_results.mark_broken();
  EXPECT_TRUE(service_has_unsaved_provider_results(*test.service));
}

TEST(NotebookServiceTest, AligningWithTheSameAccountChangesNothing) {
  TestService test;
  // The registration is kept in a variable so that the request stays registered while the account
  // is aligned and its stop token can be read afterwards.
  auto registration = register_request(test.service, "request-1").value();
  // The guard is a temporary that ends with this statement, which leaves the store free for
  // align_store_with_account on the next line.
  const auto generation = lock_notebook_store(*test.service)->generation();
  ASSERT_TRUE(align_store_with_account(*test.service));
  EXPECT_FALSE(registration.cancel().stop_requested());
  EXPECT_TRUE(lock_notebook_store_at(*test.service, generation));
  // A caller that remembers another generation is refused even though the store itself can be
  // opened. The same number, one line up, is accepted, so the alignment did not advance it.
  EXPECT_EQ(lock_notebook_store_at(*test.service, generation + 1).error().code, "storage_unavailable");
}

TEST(NotebookServiceTest, CancelMathOperationSetsOnlyARegisteredFlag) {
  TestService test;
  // The test and the table share one flag, so what the command sets through the table can be read
  // here. The key joins the notebook id and the request id with a colon: nb and req give nb:req.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  (*test.service->computations.lock())->emplace("nb:req", flag);
  // An unknown request is a normal answer with canceled false, not an error, and it must leave the
  // flag of the other request in the same notebook alone.
  EXPECT_EQ(test.run("cancel_math_operation", {{"notebookId", "nb"}, {"requestId", "other"}}).value(),
            (json{{"canceled", false}, {"requestId", "other"}}));
  EXPECT_FALSE(flag->load());
  EXPECT_EQ(test.run("cancel_math_operation", {{"notebookId", "nb"}, {"requestId", "req"}}).value(),
            (json{{"canceled", true}, {"requestId", "req"}}));
  EXPECT_TRUE(flag->load());
  // The notebook is asked for first, even when both are missing.
  expect_error(test.run("cancel_math_operation", json::object()), "invalid_request", "Missing notebookId.");
  // The answer echoes the id, so only a record id is taken: none of any
  // length or bytes is given back.
  const std::string longest(kRecordIdMaxLength, 'r');
  // The longest id allowed is accepted, and one more character, the first case in the loop below,
  // is refused. Together they pin the limit from both sides.
  EXPECT_EQ(test.run("cancel_math_operation", {{"notebookId", "nb"}, {"requestId", longest}}).value(),
            (json{{"canceled", false}, {"requestId", longest}}));
  // The cases are one character too many, about six million characters, an empty id, a colon,
  // which is also the separator in the computation key, and a trailing line break.
  for (const std::string& bad : {longest + "r", std::string(6 << 20, 'r'), std::string(), std::string("r:1"),
                                 std::string("r\n")}) {
    // The trace carries the length instead of the id, so a failure does not print millions of
    // characters.
    SCOPED_TRACE(bad.size());
    expect_error(test.run("cancel_math_operation", {{"notebookId", "nb"}, {"requestId", bad}}), "invalid_request",
                 "The record identifier is invalid.");
  }
}

TEST(NotebookServiceTest, ExitMarksTrackedRequestsInterruptedByTheStop) {
  TestService test;
  const std::string notebook = test.create_notebook();
  {
    // The guard lives in its own block so that the store is unlocked again before the requests are
    // registered and interrupted.
    auto guard = lock_notebook_store(*test.service);
    // The rows are written directly as pending, because registering below is given just the
    // service and an id. The ids must match those registered for the stop to find its rows.
    for (const char* id : {"r1", "r2"}) {
      ASSERT_TRUE(store_execute(guard->connection(),
                                "INSERT INTO requests(id,notebook_id,kind,status) VALUES(?1,?2,'tutor','pending')",
                                {id, notebook}));
    }
  }
  // Both registrations stay alive across the stop: interrupt_running_work is expected to reach
  // tracked requests, and their tokens are read after it.
  auto first = register_request(test.service, "r1").value();
  auto second = register_request(test.service, "r2").value();

  interrupt_running_work(*test.service);
  EXPECT_TRUE(test.service->stopping.load());
  EXPECT_TRUE(first.cancel().stop_requested());
  EXPECT_TRUE(second.cancel().stop_requested());
  auto guard = lock_notebook_store(*test.service);
  // A row is counted when all three conditions hold, so a result of 2 proves status, reason and
  // duration for both requests at once. The duration depends on timing, so its JSON type is
  // checked and not its value.
  const auto rows = store_query_value<std::int64_t>(
      guard->connection(),
      "SELECT count(*) FROM requests WHERE status='interrupted' AND "
      "json_extract(metadata,'$.terminalReason')='app_stopped' AND "
      "json_type(metadata,'$.durationMs')='integer'",
      {});
  EXPECT_EQ(rows.value(), 2);
}

// What leaves the cache of answers comes back to be freed by the caller: the
// reply let go to make room (and only when the cache is full), or the one a
// reply under the same key replaces; a broken cache hands the reply back.
TEST(ComputationTest, AKeptReplyThatLeavesTheCacheIsHandedBack) {
  ComputationResultCache cache;
  // Reply i is stored as the number i under the key k followed by i, so a number that comes back
  // later names its own key. Null means that nothing had to leave.
  for (std::size_t i = 0; i < kComputationResultCacheLimit; ++i) {
    EXPECT_TRUE(keep_computation_reply(cache, "k" + std::to_string(i), json(i)).is_null());
  }
  // The cache is full here, yet a known key needs no room: the old value 3 comes back and no other
  // entry is pushed out.
  const json replaced = keep_computation_reply(cache, "k3", json("again"));
  EXPECT_EQ(replaced, json(3));
  EXPECT_EQ((*cache.lock())->at("k3"), json("again"));

  const json left = keep_computation_reply(cache, "new", json("new"));
  // Which entry makes room is left open. It is either one of the numbers or the string stored
  // under k3 by the replacement above.
  ASSERT_TRUE(left.is_number_unsigned() || left.is_string()) << left.dump();
  auto kept = cache.lock();
  EXPECT_EQ((*kept)->size(), kComputationResultCacheLimit);
  EXPECT_EQ((*kept)->at("new"), json("new"));
  // The reply handed back is the one that left.
  const std::string left_key = left.is_string() ? "k3" : "k" + std::to_string(left.get<std::size_t>());
  EXPECT_FALSE((*kept)->contains(left_key));
  // The guard is given up before the cache is used again, so that the last call does not meet a
  // lock this test still holds.
  kept.reset();

  cache.mark_broken();
  EXPECT_EQ(keep_computation_reply(cache, "k0", json("broken")), json("broken"));
}

TEST(ComputationTest, BusyPermitsRefuseAtOnceAndAFailedBodyFreesItsPermit) {
  TestService test;
  auto& service = *test.service;
  auto ok = test.run_time.run(run_blocking_computation(service, [] { return Result<int>(7); }));
  EXPECT_EQ(ok.value(), 7);

  // The person reads a sentence; the reason goes to the diagnostics, once.
  ::testing::internal::CaptureStderr();
  // The return type is written out because the body has no return statement, and without it the
  // lambda would be deduced to return void.
  auto thrown = test.run_time.run(run_blocking_computation(service, []() -> Result<int> {
    throw std::runtime_error("lost");
  }));
  // The leading colons select GoogleTest's namespace, since plain testing means the project's own
  // here. Reading the captured text also ends the capture, and the exact match shows that the
  // reason was printed once.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kelvra: a computation ended by an exception: computation_error (lost)\n");
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().code, "computation_error");
  EXPECT_EQ(thrown.error().message, "The mathematical computation could not finish.");
  // The permit must be back although the body threw. A lost one would shrink the service's
  // capacity for good.
  EXPECT_EQ(service.computation_permits->available(), kComputationPermits);

  // Both permits are held until the end of the test, so the third computation finds none and is
  // refused without waiting.
  auto held = service.computation_permits->try_acquire();
  auto other = service.computation_permits->try_acquire();
  auto busy = test.run_time.run(run_blocking_computation(service, [] { return Result<int>(1); }));
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().code, "computation_busy");
  EXPECT_EQ(busy.error().message, "Mathematical review is busy. Your input remains available.");
}

// Long work other requests started holds both computation permits: a short
// request still finds its way, and long work never takes its lane.
TEST(ComputationTest, ShortWorkFindsItsLaneWhateverLongWorkHolds) {
  TestService test;
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(first && second);

  // A long marking started meanwhile waits its turn for a computation permit.
  json long_working = json::array();
  // Four lines make this marking long work, which queues for a computation permit. The marking of
  // a single line further down counts as short work.
  for (const char* text : {"2x + 1 = 5", "2x = 4", "x = 2", "x - 2 = 0"}) long_working.push_back({{"text", text}});
  // Started as a future so that the test goes on while the marking is queued. The loop after it
  // waits until the queue really has a waiter, or the checks could run before there is any
  // contention.
  std::future<CommandAnswer> long_run = boost::asio::co_spawn(
      test.run_time.tasks(), run_service_command(test.service, "mark_lines", {{"lines", long_working}}),
      boost::asio::use_future);
  while (test.service->computation_permits->waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  constexpr int kChecks = 20;
  int refused = 0;
  for (int check = 0; check < kChecks; ++check) {
    // Refusals are counted instead of ending the loop, so a failure shows how many of the twenty
    // checks were turned away.
    if (!test.run("validate_expression", {{"expression", "x^2 - " + std::to_string(check)}})) ++refused;
    // One line, for example 2x = 6 when check is 3, sent as an array with a single object.
    auto one_line = test.run("mark_lines", {{"lines", {{{"text", "2x = " + std::to_string(2 * check)}}}}});
    ASSERT_TRUE(one_line) << one_line.error().message;
  }
  EXPECT_EQ(refused, 0);
  // After forty short requests the long marking must still be queued: the lane was free between
  // them, and taking it would have let the marking finish.
  EXPECT_EQ(long_run.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(test.service->short_work_permits->available(), kShortWorkPermits);

  // One freed permit is enough for the marking, and second stays held. The sixty seconds below are
  // a ceiling for a slow machine, not an expected time.
  first.reset();
  ASSERT_EQ(long_run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(long_run.get());

  // With the lane taken as well, an expression check is refused once its
  // wait is over, and gives the person the busy sentence.
  auto lane = test.service->short_work_permits->try_acquire();
  // The finished marking has returned the permit that first gave up. Taking it again, with second
  // still held, leaves no computation permit free.
  auto taken = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(lane && taken);
  expect_error(test.run("validate_expression", {{"expression", "x"}}), "computation_busy",
               "Mathematical review is busy. Your input remains available.");
}

// Long work holds both computation permits and short work holds the lane:
// an expression check waits its turn in the lane instead of being refused
// at once, and its wait ends on the service's wait clock, not on the pace
// of a busy machine.
TEST(ComputationTest, AnExpressionCheckWaitsForTheHeldLaneUntilItsWaitIsOver) {
  TestService test;
  testing::HeldWaitClock clock;
  // Installed before any check starts, so that both waits below are measured on the clock the test
  // moves.
  test.service->wait_clock = &clock;
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  auto lane = test.service->short_work_permits->try_acquire();
  ASSERT_TRUE(first && second && lane);
  const auto check = [&test](std::string expression) {
    return boost::asio::co_spawn(test.run_time.tasks(),
                                 run_service_command(test.service, "validate_expression",
                                                     {{"expression", std::move(expression)}}),
                                 boost::asio::use_future);
  };
  // Queued behind the lane, or (a fault) answered at once.
  const auto queued_or_answered = [&test](const std::future<CommandAnswer>& answer) {
    while (test.service->short_work_permits->waiting() == 0 &&
           answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };

  std::future<CommandAnswer> waiting = check("x^2 - 7");
  queued_or_answered(waiting);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "answered while the lane was held";
  // One millisecond before the limit the check must still be waiting, so freeing the lane now has
  // to serve it. Moving the full wait here would end in a refusal instead.
  clock.move_on(kShortWorkWait - std::chrono::milliseconds(1));
  lane.reset();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const CommandAnswer checked = waiting.get();
  ASSERT_TRUE(checked) << checked.error().code;

  // Held past its wait, the check is refused with the busy sentence.
  lane = test.service->short_work_permits->try_acquire();
  ASSERT_TRUE(lane);
  std::future<CommandAnswer> late = check("x^2 - 8");
  queued_or_answered(late);
  ASSERT_EQ(late.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // The second check counts from its own start, so it needs the full wait, whatever time the first
  // check used up.
  clock.move_on(kShortWorkWait);
  ASSERT_EQ(late.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  expect_error(late.get(), "computation_busy", "Mathematical review is busy. Your input remains available.");
  // A waiter that gave up must leave the queue, or a later permit could be granted to nobody.
  EXPECT_EQ(test.service->short_work_permits->waiting(), 0u);
}

// Builds a stroke with one sample. The index appears in the id alone, so strokes of one notebook
// stay distinct and an answer can be compared with a freshly built one.
json pen_stroke(std::size_t index) {
  return {{"id", "s" + std::to_string(index)},
          {"surface", {{"width", 100}, {"height", 80}}},
          {"pointerType", "pen"},
          {"samples", {{{"x", 1}, {"y", 2}, {"elapsedMs", 0}, {"pressure", 0.5}}}}};
}

// Opened notebooks of many strokes are answered a few at a time; a small one
// never waits for them, and a large one answers every stroke once its turn
// comes.
TEST(NotebookServiceTest, LargeAnswersAreBuiltAFewAtATime) {
  TestService test;
  const std::string large = test.create_notebook("Large");
  // The bound is inclusive, so the notebook gets kLargeAnswerStrokes + 1 strokes, one more than
  // the limit, and counts as large.
  for (std::size_t stroke = 0; stroke <= kLargeAnswerStrokes; ++stroke) {
    ASSERT_TRUE(test.run("apply_ink_edit", test.edit(large, {{"addStroke", pen_stroke(stroke)}})));
  }
  const std::string small = test.create_notebook("Small");
  ASSERT_TRUE(test.run("apply_ink_edit", test.edit(small, {{"addStroke", pen_stroke(0)}})));

  // The vector owns the permits, so removing an element releases exactly one of them.
  std::vector<Permit> held;
  for (std::uint32_t k = 0; k < kLargeAnswerPermits; ++k) {
    auto permit = test.service->large_answer_permits->try_acquire();
    ASSERT_TRUE(permit);
    held.push_back(std::move(*permit));
  }
  std::future<CommandAnswer> waiting = boost::asio::co_spawn(
      test.run_time.tasks(), run_service_command(test.service, "open_notebook", {{"notebookId", large}}),
      boost::asio::use_future);
  while (test.service->large_answer_permits->waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Succeeds while every large-answer permit is taken, which shows that a small notebook does not
  // pass through that queue.
  auto opened_small = test.run("open_notebook", {{"notebookId", small}});
  ASSERT_TRUE(opened_small) << opened_small.error().message;
  EXPECT_EQ((*opened_small)["strokes"].size(), 1u);
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  // Destroys a single permit, which is enough for the one waiting answer.
  held.pop_back();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  CommandAnswer opened_large = waiting.get();
  ASSERT_TRUE(opened_large) << opened_large.error().message;
  // The strokes come as the text the reply carries, the same text the
  // reply writer writes for their values.
  const auto text = core::prepared_json_text_of((*opened_large)["strokes"]);
  ASSERT_TRUE(text);
  const json strokes = json::parse(*text);
  ASSERT_EQ(strokes.size(), kLargeAnswerStrokes + 1);
  // The last stroke added must come last, so the answer keeps the order of the edits as well as
  // their number.
  EXPECT_EQ(strokes.back(), pen_stroke(kLargeAnswerStrokes));
  // Parsing the text and printing it again must give the same bytes, so a prepared answer cannot
  // be told from one written value by value.
  EXPECT_EQ(std::string(*text), core::print_json_value(strokes));
}

TEST(ComputationTest, QueuedWaitersEndByGrantCancelOrDeadline) {
  TestService test;
  // A single permit, held by the test, makes each wait below queue. The three waits then end in
  // the three possible ways, one cause at a time.
  auto semaphore = AsyncSemaphore::create(1);
  auto held = semaphore->try_acquire();
  const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  // Without a cancel check and with the permit held, the deadline 60 milliseconds ahead is the one
  // thing that can end this wait.
  auto late = test.run_time.run(wait_for_computation_permit(semaphore, nullptr, soon));
  EXPECT_EQ(late.error(), PermitWaitEnd::DeadlineReached);
  // Here the cancel check is true from the start and there is no deadline, so the wait must end as
  // canceled.
  auto canceled = test.run_time.run(wait_for_computation_permit(semaphore, [] { return true; }, std::nullopt));
  EXPECT_EQ(canceled.error(), PermitWaitEnd::Canceled);
  // Neither ended wait may stay queued. The loop below also relies on this, because it takes the
  // first nonzero count for the new waiter.
  EXPECT_EQ(semaphore->waiting(), 0u);

  auto waiting = boost::asio::co_spawn(test.run_time.tasks(),
                                       wait_for_computation_permit(semaphore, nullptr, std::nullopt),
                                       boost::asio::use_future);
  while (semaphore->waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // With no cancel check and no deadline, this release is what ends the wait, and the permit
  // passes to the waiter.
  held.reset();
  auto granted = waiting.get();
  ASSERT_TRUE(granted);
  EXPECT_TRUE(granted->holds());
}

TEST(ComputationTest, ALongComputationDoesNotHoldUpOtherCommands) {
  TestService test;
  // The computation blocks on this latch, which it holds by reference, so the latch must outlive
  // it. The checks before count_down are EXPECT and not ASSERT: an early return would leave the
  // body waiting on a latch that is gone.
  std::latch release(1);
  auto slow = boost::asio::co_spawn(test.run_time.tasks(),
                                    run_blocking_computation(*test.service,
                                                             [&release] {
                                                               release.wait();
                                                               return Result<int>(1);
                                                             }),
                                    boost::asio::use_future);
  // The second command is answered while the first still computes.
  EXPECT_TRUE(test.run("cancel_math_operation", {{"notebookId", "n"}, {"requestId", "r"}}));
  EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  release.count_down();
  EXPECT_EQ(slow.get().value(), 1);
}

TEST(ComputationTest, FiftyConcurrentCallersLeakNoPermit) {
  TestService test;
  constexpr int kCallers = 50;
  std::vector<std::future<CommandAnswer>> answers;
  // All fifty are started before any answer is read, so they compete for the permits. Each sends
  // its own expression, from x^2 - 0 to x^2 - 49.
  for (int i = 0; i < kCallers; ++i) {
    answers.push_back(boost::asio::co_spawn(
        test.run_time.tasks(),
        run_service_command(test.service, "validate_expression", {{"expression", "p(x) = x^2 - " + std::to_string(i)}}),
        boost::asio::use_future));
  }
  int served = 0;
  int busy = 0;
  // Reading every future also joins the callers, so the permit counts at the end are taken when no
  // request is left running.
  for (auto& answer : answers) {
    auto value = answer.get();
    if (value) {
      ++served;
    } else {
      EXPECT_EQ(value.error().code, "computation_busy");
      ++busy;
    }
  }
  EXPECT_EQ(served + busy, kCallers);
  // How many are served depends on timing, so the test asks for at least one and accepts busy as
  // the sole reason for a refusal.
  EXPECT_GE(served, 1);
  // Served and refused callers alike must leave the semaphore as it began: all permits available
  // and nobody queued.
  EXPECT_EQ(test.service->computation_permits->available(), kComputationPermits);
  EXPECT_EQ(test.service->computation_permits->waiting(), 0u);
}

}  // namespace
}  // namespace kelvra::app::notebook_service_test
