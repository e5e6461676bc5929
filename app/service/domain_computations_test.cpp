/*
 * Runs run_domain_computation against a test service and watches it from outside: the table of
 * registered request ids, the computation permits, and the answer or error a request ends with.
 * Several tests share one order of steps: take both permits so that a request registers its id and
 * then stalls, wait until the id shows in the table, act on it, then release the permits or
 * cancel. The members passed in count their runs or signal their start, which shows whether a
 * refused or canceled request got as far as its body.
 */
#include "app/service/domain_computations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "app/json/review_load_request.h"
#include "app/service/computation.h"
#include "app/store/item_review_store.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::domain_computations_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::expect_command_error;
using testing::TestService;

// A member over the notebook's operation state whose body counts its runs,
// keeps how much of the budget's time was left when it started, and fails
// by throwing when the arguments ask it to.
struct CountingMember {
  // Atomic because the body runs on a thread of the service while the test reads the count from
  // its own.
  std::atomic<int> runs{0};
  // Holds the raw tick count of a steady_clock duration; a reader wraps it in that duration type
  // again before comparing it with milliseconds.
  std::atomic<steady_clock::duration::rep> time_left{0};
  // The compute closure keeps a pointer to this object, so the object must outlive the requests
  // started with it. The atomics make the struct non-copyable, so the pointer cannot be left aimed
  // at an earlier copy.
  DomainComputationMember member{
      .in_progress_message = "This request is already running.",
      .failure_message = "The test calculation could not finish.",
      .load = [](StoreConnection& connection, const DomainComputationRequest& request) -> Result<MathDocumentState> {
        // A notebook that cannot be loaded ends the request with the store's own error, before
        // compute is called.
        auto state = store_load_operation_state(connection, read_item_version_arguments(request.item.as_received()));
        if (!state) return std::unexpected(std::move(state.error()));
        // One star opens the Result and the other the pointer-like value in it; the state is
        // copied out, so the answer does not depend on that pointer.
        return **state;
      },
      .compute = [this](const MathDocumentState& state, const DomainComputationRequest& request,
                        core::ComputationBudget& budget) -> Result<json> {
        const json& args = request.item.as_received();
        // Counted before the throw below, so a failing run counts as a run too.
        ++runs;
        // Measured at the start of the body, so time already spent waiting for a permit is gone
        // from it.
        time_left = (budget.deadline - steady_clock::now()).count();
        // The presence of the key decides, not its value: {"fail": false} would throw as well.
        if (args.contains("fail")) throw std::runtime_error("body failed");
        return json{{"arguments", args}, {"notebookId", state.notebook_id}};
      }};
};

// The order of the fields matters: notebook_ is created through test_, so test_ must come first.
// Fields are destroyed in reverse, so permits still held at the end of a test go back while the
// service exists.
class TrackedComputation : public ::testing::Test {
 protected:
  // Returns at once with a future, which leaves the test thread free to act while the request
  // waits. The arguments are read here on the calling thread, before the coroutine is spawned.
  std::future<CommandAnswer> start(json args) {
    return boost::asio::co_spawn(test_.run_time.tasks(),
                                 run_domain_computation(test_.service, counting_.member,
                                                        read_domain_computation_request(args, counting_.member.reads)),
                                 boost::asio::use_future);
  }

  // Blocks the test thread until the answer is there, so it suits requests that end without help
  // from the test.
  CommandAnswer run(json args) {
    return test_.run_time.run(
        run_domain_computation(test_.service, counting_.member,
                               read_domain_computation_request(args, counting_.member.reads)));
  }

  // Keys have the form notebook id, colon, request id. A table that cannot be locked gives false
  // as well, so false means "not seen" and not strictly "removed".
  bool registered(const std::string& key) {
    auto table = test_.service->computations.lock();
    return table && (*table)->contains(key);
  }

  void wait_until_registered(const std::string& key) { test_.wait_until_registered(key); }

  void hold_permits() {
    first_ = test_.service->computation_permits->try_acquire();
    second_ = test_.service->computation_permits->try_acquire();
    // A fatal assertion in a helper leaves just the helper: the test that called it would go on
    // after the failure is recorded.
    ASSERT_TRUE(first_ && second_);
  }
  void release_permits() {
    first_.reset();
    second_.reset();
  }

  TestService test_;
  CountingMember counting_;
  std::string notebook_ = test_.create_notebook();
  std::optional<Permit> first_;
  std::optional<Permit> second_;
};

TEST_F(TrackedComputation, ARequestIdRunsOnceAtATimeInEachNotebook) {
  const std::string other = test_.create_notebook("Other");
  hold_permits();
  auto waiting = start({{"notebookId", notebook_}, {"requestId", "r1"}});
  // Without this wait the request below could register first, and the one refused would be the
  // spawned one.
  wait_until_registered(notebook_ + ":r1");
  // The permits are still held, so this refusal shows that the id is checked before the wait for a
  // permit; a second request that waited would end with computation_limit.
  expect_command_error(run({{"notebookId", notebook_}, {"requestId", "r1"}}), "request_in_progress",
                       "This request is already running.");
  // The same id in another notebook is another request.
  auto beside = start({{"notebookId", other}, {"requestId", "r1"}});
  wait_until_registered(other + ":r1");

  release_permits();
  const CommandAnswer answered = waiting.get();
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ((*answered)["arguments"]["requestId"], "r1");
  EXPECT_EQ((*answered)["notebookId"], notebook_);
  ASSERT_TRUE(beside.get());
  // One run for r1 in each of the two notebooks; the refused duplicate did not reach compute.
  EXPECT_EQ(counting_.runs, 2);
  // Finished, the id is free again.
  EXPECT_FALSE(registered(notebook_ + ":r1"));
  // Would be refused as request_in_progress if the finished request had left its key behind.
  EXPECT_TRUE(run({{"notebookId", notebook_}, {"requestId", "r1"}}));
}

TEST_F(TrackedComputation, IdsAreTextsReadAfterTheSnapshot) {
  struct Case {
    json args;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {{{"notebookId", notebook_}, {"requestId", 7}}, "invalid_request", "Missing requestId."},
      {{{"notebookId", notebook_}}, "invalid_request", "Missing requestId."},
      // The snapshot is read first, so its refusal comes before the id's.
      {{{"notebookId", "no-such-notebook"}, {"requestId", 7}}, "not_found", nullptr},
  };
  // The first two cases expect the same sentence, so an id of the wrong type is treated like a
  // missing one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const CommandAnswer answer = run(c.args);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code, c.code);
    // A null message means that the case fixes just the code.
    if (c.message != nullptr) {
      EXPECT_EQ(answer.error().message, c.message);
    }
  }
  EXPECT_EQ(counting_.runs, 0);
}

TEST_F(TrackedComputation, AWaitEndsAtItsDeadlineAndFreesTheId) {
  hold_permits();
  const auto started = steady_clock::now();
  // The permits are not released in this test, so the request can end only by running out of time.
  expect_command_error(run({{"notebookId", notebook_}, {"requestId", "late"}}), "computation_limit",
                       "The calculation reached its deadline while waiting.");
  // The clock was read before the request started, so the measured time covers the whole wait; an
  // early refusal would fall short of the allowance.
  EXPECT_GE(steady_clock::now() - started, kPermitWaitAllowance);
  EXPECT_FALSE(registered(notebook_ + ":late"));
  EXPECT_EQ(counting_.runs, 0);
}

TEST_F(TrackedComputation, ACancelStopsAWaitingRequestAtTheNextTick) {
  hold_permits();
  auto waiting = start({{"notebookId", notebook_}, {"requestId", "r1"}});
  wait_until_registered(notebook_ + ":r1");
  // An id that is not registered is no error: the cancel succeeds and answers canceled false, and
  // r1 keeps waiting.
  auto unknown = test_.run("cancel_math_operation", {{"notebookId", notebook_}, {"requestId", "r2"}});
  ASSERT_TRUE(unknown);
  EXPECT_EQ(*unknown, (json{{"canceled", false}, {"requestId", "r2"}}));

  // Read before the cancel is sent, so the limit below also covers the cancel command's own round
  // trip.
  const auto canceled_at = steady_clock::now();
  auto canceled = test_.run("cancel_math_operation", {{"notebookId", notebook_}, {"requestId", "r1"}});
  ASSERT_TRUE(canceled);
  EXPECT_EQ(*canceled, (json{{"canceled", true}, {"requestId", "r1"}}));
  // Bounds the wait, so a cancel that went unnoticed fails here and does not pass as a late
  // deadline error.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  // Far sooner than the two seconds the wait could last.
  EXPECT_LT(steady_clock::now() - canceled_at, milliseconds(500));
  expect_command_error(waiting.get(), "canceled", "The calculation was canceled.");
  EXPECT_FALSE(registered(notebook_ + ":r1"));
  EXPECT_EQ(counting_.runs, 0);
}

TEST_F(TrackedComputation, TheBudgetsTimeCoversTheWait) {
  hold_permits();
  auto waiting = start({{"notebookId", notebook_}, {"requestId", "r1"}});
  wait_until_registered(notebook_ + ":r1");
  // Of the two seconds a wait can last, 1500 ms are used up here, so about 500 ms remain when the
  // body starts. The bound of 600 ms leaves some slack; a budget counted from the moment the
  // permit is granted would have far more left and fail.
  std::this_thread::sleep_for(milliseconds(1500));
  release_permits();
  ASSERT_TRUE(waiting.get());
  EXPECT_LE(steady_clock::duration(counting_.time_left.load()), milliseconds(600));
}

TEST_F(TrackedComputation, AFailedWorkerAndABrokenTableAreRefusals) {
  ::testing::internal::CaptureStderr();
  // The caller gets the member's failure_message, while the text of the exception goes to stderr
  // alone.
  expect_command_error(run({{"notebookId", notebook_}, {"requestId", "r1"}, {"fail", true}}), "computation_error",
                       "The test calculation could not finish.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kelvra: a computation ended by an exception: computation_error (body failed)\n");
  EXPECT_FALSE(registered(notebook_ + ":r1"));
  // The permit taken here is a temporary and goes back at the end of the statement.
  EXPECT_TRUE(test_.service->computation_permits->try_acquire()) << "the permit went back";

  // Comes last because a broken table refuses the requests that follow, whatever their id.
  test_.service->computations.mark_broken();
  expect_command_error(run({{"notebookId", notebook_}, {"requestId", "r2"}}), "request_unavailable",
                       "Computation tracking is unavailable.");
  // The one run is the failing r1; r2 was refused before its body.
  EXPECT_EQ(counting_.runs, 1);
}

// A member that binds a kept answer for arguments naming one ("kept"), one
// that throws ("keptFails"), and none otherwise, beside a body that counts
// its runs and sees how many permits are left while it runs.
struct KeptMember {
  std::atomic<int> runs{0};
  // Stays -1 until a body has run, which keeps "not run" apart from a real reading of 0.
  std::atomic<int> permits_left_in_body{-1};
  // Must be set before a request reaches the body, which dereferences it unchecked.
  std::shared_ptr<AsyncSemaphore> permits;
  DomainComputationMember member{
      .in_progress_message = "This request is already running.",
      .failure_message = "The test calculation could not finish.",
      .load = {},
      .compute = {},
      .bind = [this](StoreConnection&, const DomainComputationRequest& request,
                     NotebookService&) -> Result<BoundDomainComputation> {
        // A copy, captured by value in kept, so the lookup does not rely on the request that bind
        // was given by reference.
        const json args = request.item.as_received();
        return BoundDomainComputation{
            .body = [this](const DomainComputationRequest&, core::ComputationBudget&) -> Result<json> {
              ++runs;
              permits_left_in_body = static_cast<int>(permits->available());
              return json("computed");
            },
            .kept = [args](core::ComputationBudget& budget) -> std::optional<Result<json>> {
              // A charge of 0 uses nothing up and still tells whether the budget has ended, for
              // example by a cancel.
              if (auto charged = core::check_computation_budget(budget, 0); !charged) {
                return Result<json>(std::unexpect, new_app_error("canceled", "The calculation was canceled."));
              }
              if (args.contains("keptFails")) throw std::runtime_error("kept failed");
              if (args.contains("kept")) return Result<json>(json("kept"));
              // An empty optional means that nothing is kept and sends the request on to body; an
              // error inside the optional would be its final answer.
              return std::nullopt;
            }};
      }};
};

// A kept answer is found under the permit, after the request waited for
// it as any other, on the thread that holds the request: the body is not
// run and the permit goes back at once; with none kept the body runs,
// holding its permit; a lookup that throws is the computation's failure.
TEST_F(TrackedComputation, AKeptAnswerIsFoundUnderThePermitWithoutTheBody) {
  KeptMember kept;
  kept.permits = test_.service->computation_permits;
  auto ask = [&](json args) {
    return boost::asio::co_spawn(test_.run_time.tasks(),
                                 run_domain_computation(test_.service, kept.member,
                                                        read_domain_computation_request(std::move(args),
                                                                                        kept.member.reads)),
                                 boost::asio::use_future);
  };
  hold_permits();
  auto waiting = ask({{"notebookId", notebook_}, {"requestId", "r1"}, {"kept", true}});
  wait_until_registered(notebook_ + ":r1");
  // The answer is already known to the member, yet after 50 ms the request is still waiting: a
  // kept answer does not pass by the permits.
  EXPECT_EQ(waiting.wait_for(milliseconds(50)), std::future_status::timeout);
  release_permits();
  const CommandAnswer answered = waiting.get();
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(*answered, "kept");
  // Read right after get(), so the permit has to be back by the time the answer is delivered.
  EXPECT_EQ(test_.service->computation_permits->available(), kComputationPermits);

  const CommandAnswer computed = ask({{"notebookId", notebook_}, {"requestId", "r2"}}).get();
  ASSERT_TRUE(computed) << computed.error().message;
  EXPECT_EQ(*computed, "computed");
  // The run belongs to r2; r1 was answered by kept and left the count at 0.
  EXPECT_EQ(kept.runs, 1);
  // The one permit missing is the body's own.
  EXPECT_EQ(kept.permits_left_in_body, static_cast<int>(kComputationPermits) - 1);

  ::testing::internal::CaptureStderr();
  expect_command_error(ask({{"notebookId", notebook_}, {"requestId", "r3"}, {"keptFails", true}}).get(),
                       "computation_error", "The test calculation could not finish.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kelvra: a computation ended by an exception: computation_error (kept failed)\n");
  EXPECT_EQ(test_.service->computation_permits->available(), kComputationPermits);
  EXPECT_FALSE(registered(notebook_ + ":r3"));
  // Still 1: a lookup that throws ends the request and does not fall back to the body.
  EXPECT_EQ(kept.runs, 1);
}

// A computation answered where its request is held (a kept answer, or a
// short one computed there) holds a task thread meanwhile: a cancel is
// answered on another, finds the request registered and sets its flag, and
// the computation answers what it answers for a set flag, as it would on a
// blocking thread.
TEST_F(TrackedComputation, ACancelReachesAComputationOnTheRequestsThread) {
  // Tells the test thread that the lookup has begun. The closures hold it by reference, so the
  // test must collect the answer before it returns.
  std::atomic<bool> started{false};
  const DomainComputationMember member{
      .in_progress_message = "This request is already running.",
      .failure_message = "The test calculation could not finish.",
      .load = {},
      .compute = {},
      .bind = [&started](StoreConnection&, const DomainComputationRequest&,
                         NotebookService&) -> Result<BoundDomainComputation> {
        return BoundDomainComputation{
            .body = [](const DomainComputationRequest&, core::ComputationBudget&) -> Result<json> {
              // A success here would fail the test, which expects the canceled error; kept gives
              // an answer of its own, so this body is not reached.
              return json("computed on a blocking thread");
            },
            .kept = [&started](core::ComputationBudget& budget) -> std::optional<Result<json>> {
              // Raised before the loop, so the cancel is sent once the request is registered and
              // holds its thread.
              started = true;
              while (core::check_computation_budget(budget, 0)) std::this_thread::yield();
              return Result<json>(std::unexpect, new_app_error("canceled", "The calculation was canceled."));
            }};
      }};
  auto running = boost::asio::co_spawn(
      test_.run_time.tasks(),
      run_domain_computation(test_.service, member,
                             read_domain_computation_request({{"notebookId", notebook_}, {"requestId", "r1"}},
                                                             member.reads)),
      boost::asio::use_future);
  while (!started) std::this_thread::yield();
  // Were there no second task thread, this command would have to wait for the spinning lookup that
  // it is meant to stop.
  auto canceled = test_.run("cancel_math_operation", {{"notebookId", notebook_}, {"requestId", "r1"}});
  ASSERT_TRUE(canceled);
  EXPECT_EQ(*canceled, (json{{"canceled", true}, {"requestId", "r1"}}));
  expect_command_error(running.get(), "canceled", "The calculation was canceled.");
  EXPECT_FALSE(registered(notebook_ + ":r1"));
  EXPECT_EQ(test_.service->computation_permits->available(), kComputationPermits);
}

}  // namespace
}  // namespace kelvra::app::domain_computations_test
