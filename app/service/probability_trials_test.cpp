/*
 * Checks the trial start command and its worker against a test service, looking at the answer, the
 * stored run, the computation table and the events. The start tests go through the command by
 * name, as a caller would. Most worker tests instead record a run by hand and drive the worker
 * coroutine directly, which lets them swap its clock, hold permits or break the store first. In
 * those tests the ids are copied out before the task is moved into the worker.
 */
#include "app/service/probability_trials.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/service/notebook_service.h"
#include "app/store/command_applier.h"
#include "app/store/domains/probability.h"
#include "app/testing/probability_trial_runs.h"
#include "app/testing/service_fixture.h"
#include "core/json/format.h"

namespace kelvra::app::probability_trials_test {
namespace {

using nlohmann::json;
using testing::add_trial_die_notebook;
using testing::die_trial_recipe;
using testing::die_trial_start;
using testing::expect_command_error;
using testing::finished_die_run;
using testing::TestService;
using testing::TrialDieNotebook;

// A clock that stands still for its first `still` readings and then
// stands just past two seconds later: the worker reads it for its budget,
// then for its wait's deadline, then at each look at the deadline and each
// budget check.
class JumpingClock final : public core::BudgetClock {
 public:
  // With `still` 2, readings one and two give the start time and the third gives start plus 2,001
  // ms. Budget and wait deadline then both fall at start plus 2,000 ms, and the next look is 1 ms
  // past them.
  explicit JumpingClock(int still) : still_(still) {}
  TimePoint now() const override {
    // fetch_add returns the count before this reading, so exactly `still` readings see the start
    // time. The counter is atomic because the worker reads the clock from its coroutine and from
    // the blocking thread, and mutable because now() is const.
    return readings_.fetch_add(1) < still_ ? start_ : start_ + std::chrono::milliseconds(2'001);
  }

 private:
  int still_;
  TimePoint start_ = std::chrono::steady_clock::now();
  mutable std::atomic<int> readings_{0};
};

// Also false when the table cannot be locked.
bool tracked(TestService& service, const std::string& key) {
  auto table = service.service->computations.lock();
  return table && (*table)->contains(key);
}

// A failed read is recorded as a non-fatal failure with its message, and a null value is returned
// in place of the run.
json stored_run(TestService& service, const std::string& notebook_id, const std::string& run_id) {
  auto read = service.run("read_probability_run", {{"notebookId", notebook_id}, {"runId", run_id}});
  EXPECT_TRUE(read) << (read ? "" : read.error().message);
  return read ? *read : json();
}

// Waits for a run's one event and a little longer, to see that no second
// one follows.
std::vector<json> settled_events(TestService& service, const std::string& run_id) {
  // The 20 seconds are only an upper bound for slow machines; the loop leaves within about 5 ms of
  // the first event. If none comes, the empty list fails the caller's count.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (service.events_of(run_id).empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return service.events_of(run_id);
}

TEST(ProbabilityTrialStart, AnswersAtOnceAndTheRunEndsWithOneEvent) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  json args = die_trial_start(service, book, die_trial_recipe(1'000));
  // A request id that differs from the command id, to show that the run is named by the command id
  // whatever the payload says.
  args["payload"]["requestId"] = "chosen-by-the-caller";
  const std::string run_id = args["commandId"];
  const std::int64_t revision = args["expectedRevision"];

  // Each event is sent once the store holds the run and the table has let
  // it go.
  std::atomic<bool> stored_before_event{false};
  // Runs at the moment an event is sent and takes the store guard and the table lock itself, so it
  // also relies on the finishing step having released both by then.
  service.on_event = [&](const json& event) {
    if (event.value("requestId", "") != run_id) return;
    bool stored = false;
    if (auto guard = lock_notebook_store(*service.service)) {
      const json args{{"notebookId", book.notebook_id}, {"runId", run_id}};
      // A failed read becomes a null value, whose status does not equal "complete", so it counts
      // as not stored.
      stored =
          store_read_probability_run(guard->connection(), read_probability_run_read(args)).value_or(json())["status"] ==
          "complete";
    }
    // Both halves must hold at once: the run readable as complete and its key gone from the table.
    stored_before_event = stored && !tracked(service, book.notebook_id + ":" + run_id);
  };

  auto started = service.run("start_probability_trials", args);
  ASSERT_TRUE(started) << started.error().message;
  std::vector<std::string> keys;
  for (const auto& [key, value] : started->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"admission", "requestId"}));
  EXPECT_EQ((*started)["requestId"], run_id);
  // Recording the run is itself one step of the notebook's revision.
  EXPECT_EQ((*started)["admission"]["notebook"]["revision"], revision + 1);

  // The same start again is answered with its receipt and starts nothing.
  auto again = service.run("start_probability_trials", args);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *started);

  // Had the repeated start spawned a worker of its own, its event would show up here as a second
  // one.
  const std::vector<json> events = settled_events(service, run_id);
  ASSERT_EQ(events.size(), 1u);
  const json& event = events[0];
  EXPECT_EQ(event["kind"], "probabilityTrialsFinished");
  EXPECT_EQ(event["notebookId"], book.notebook_id);
  EXPECT_TRUE(stored_before_event);
  // The event carries the record as stored, so a listener need not read it back.
  EXPECT_EQ(event["run"], stored_run(service, book.notebook_id, run_id));
  EXPECT_EQ(event["run"]["recipe"], die_trial_recipe(1'000));
  EXPECT_EQ(event["run"]["result"]["completedCount"], 1'000);
  // Counting from index 0, 1,000 trials end at index 1,000, the index at which a continuation
  // would start.
  EXPECT_EQ(event["run"]["result"]["endIndex"], 1'000);
  // Two starts were sent, yet only one run row exists.
  EXPECT_EQ(service.count(book.notebook_id, "SELECT COUNT(*) FROM probability_runs WHERE notebook_id=?1"), 1);
  EXPECT_EQ(service.query_text(book.notebook_id, "SELECT status FROM requests WHERE notebook_id=?1"), "complete");

  auto listed = service.run("list_probability_runs", {{"notebookId", book.notebook_id}});
  ASSERT_TRUE(listed);
  // The listed runs arrive as prepared JSON texts and are parsed before the comparison.
  EXPECT_EQ(core::parse_prepared_json_texts(*listed).value_or(json()),
            (json{{"nextOffset", nullptr}, {"runs", {event["run"]}}}));
}

TEST(ProbabilityTrialStart, RefusesBeforeRecordingAnything) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  const TrialDieNotebook inexact = add_trial_die_notebook(service, true);
  // Taken after both notebooks are set up, as the baseline that must be unchanged once every
  // refusal is done.
  const std::int64_t revisions[] = {
      service.count(book.notebook_id, "SELECT revision FROM notebooks WHERE id=?1"),
      service.count(inexact.notebook_id, "SELECT revision FROM notebooks WHERE id=?1")};

  json no_trials = die_trial_start(service, book, die_trial_recipe(1'000));
  // Zero is just below the accepted range of 1 to 100,000.
  no_trials["payload"]["recipe"]["requestedCount"] = 0;
  json odd_payload = die_trial_start(service, book, die_trial_recipe(1'000));
  odd_payload["payload"] = "trials";
  json no_command = die_trial_start(service, book, die_trial_recipe(1'000));
  no_command.erase("commandId");
  struct Case {
    const char* name;
    json args;
    const char* code;
    const char* message;
  };
  // The cases are refused at different steps: the recipe's count, the shape of the payload, the
  // required command id and the law check. The last message is the law result's own diagnostic,
  // not the fallback wording.
  const std::vector<Case> cases = {
      {"no trials", no_trials, "invalid_probability", "Request 1 to 100,000 trials."},
      {"a payload of text", odd_payload, "invalid_data", "The notebook command or stored record is invalid."},
      {"no command id", no_command, "invalid_request", "Missing commandId."},
      {"an inexact law", die_trial_start(service, inexact, die_trial_recipe(1'000)), "probability_unavailable",
       "This input has no value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_command_error(service.run("start_probability_trials", c.args), c.code, c.message);
  }

  // Both permits taken: nothing waits, nothing is recorded.
  {
    // The law check needs a permit and is refused at once when both are out, unlike the worker,
    // which waits until its deadline. The two permits go back at the end of this block.
    auto first = service.service->computation_permits->try_acquire();
    auto second = service.service->computation_permits->try_acquire();
    ASSERT_TRUE(first && second);
    expect_command_error(service.run("start_probability_trials", die_trial_start(service, book, die_trial_recipe(10))),
                         "computation_busy", "Mathematical review is busy. Your input remains available.");
  }
  // Checked once after all refusals, so a leftover from any case shows as a run, a request or a
  // changed revision.
  for (const auto& [notebook, revision] : {std::pair{book.notebook_id, revisions[0]},
                                            std::pair{inexact.notebook_id, revisions[1]}}) {
    EXPECT_EQ(service.count(notebook, "SELECT COUNT(*) FROM probability_runs WHERE notebook_id=?1"), 0);
    EXPECT_EQ(service.count(notebook, "SELECT COUNT(*) FROM requests WHERE notebook_id=?1"), 0);
    EXPECT_EQ(service.count(notebook, "SELECT revision FROM notebooks WHERE id=?1"), revision);
  }
  EXPECT_TRUE(service.events.empty());
}

TEST(ProbabilityTrialStart, AStartThatCannotBeTrackedStaysRecordedAndRunsNothing) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  const json args = die_trial_start(service, book, die_trial_recipe(10));
  // Breaks only the table, so the command gets through its checks and records the run before it
  // fails to file the cancel flag.
  service.service->computations.mark_broken();
  expect_command_error(service.run("start_probability_trials", args), "request_unavailable",
                       "Trial tracking is unavailable.");
  // Read straight from the stored record: no worker was started, so nothing moves it on from
  // pending.
  EXPECT_EQ(service.query_text(book.notebook_id,
                               "SELECT json_extract(data,'$.status') FROM probability_runs WHERE notebook_id=?1"),
            "pending");
  // Sent again, the start answers its receipt and still runs nothing.
  auto again = service.run("start_probability_trials", args);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["requestId"], args["commandId"]);
  // Gives a worker started by mistake time to send its event.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(service.events.empty());
}

TEST(ProbabilityTrialRuns, AreReproducibleFromTheSeedAndContinueWhereTheyEnded) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  const json first = finished_die_run(service, book, die_trial_recipe(600));
  const json second = finished_die_run(service, book, die_trial_recipe(600));
  ASSERT_TRUE(first.is_object() && second.is_object());
  EXPECT_NE(first["id"], second["id"]);
  // The results are compared as printed text, so equal seeds must give the same record down to its
  // formatting, while the run ids differ.
  EXPECT_EQ(core::print_json_value(first["result"]), core::print_json_value(second["result"]));

  // Draws 400 trials from index 600 as a continuation of the first run, so it ends at 600 + 400 =
  // 1,000, like the whole run below.
  const json rest = finished_die_run(service, book, die_trial_recipe(400, 600), first["id"].get<std::string>());
  const json whole = finished_die_run(service, book, die_trial_recipe(1'000));
  ASSERT_TRUE(rest.is_object() && whole.is_object());
  EXPECT_EQ(rest["continueRunId"], first["id"]);
  EXPECT_EQ(rest["result"]["endIndex"], 1'000);
  // Counted apart or together, the same trials were drawn: the hits of
  // "odd" and the face histogram add up.
  const json& head = first["result"]["measurements"];
  const json& tail = rest["result"]["measurements"];
  const json& all = whole["result"]["measurements"];
  EXPECT_EQ(head[0]["hits"].get<std::uint64_t>() + tail[0]["hits"].get<std::uint64_t>(),
            all[0]["hits"].get<std::uint64_t>());
  // A face may be absent from one of the two parts, so a missing count is read as 0.
  for (const auto& [face, count] : all[1]["histogram"].items()) {
    SCOPED_TRACE(face);
    EXPECT_EQ(head[1]["histogram"].value(face, 0) + tail[1]["histogram"].value(face, 0), count.get<int>());
  }
}

// A run recorded through the applier and filed in the table, as the start
// command leaves it, with its worker not yet started.
ProbabilityTrialTask recorded_run(TestService& service, const TrialDieNotebook& book, json recipe) {
  const json args = die_trial_start(service, book, std::move(recipe));
  const std::string run_id = args["commandId"];
  json payload = args["payload"];
  // The start command's path puts the command id in place of the payload's request id; here it is
  // set by hand before the payload is read.
  payload["requestId"] = run_id;
  ProbabilityTrialTask task{
      .run = {.service = service.service,
              .notebook_id = book.notebook_id,
              .request_id = run_id,
              .key = book.notebook_id + ":" + run_id,
              .cancel = core::make_cancel_flag(),
              .start = read_probability_run_start(payload)},
      .state = {}};
  json applied_args = args;
  applied_args["payload"] = payload;
  {
    // Aborts because a fatal gtest assertion cannot be used in a function that returns a value,
    // and nothing below works without the guard.
    auto guard = lock_notebook_store(*service.service);
    if (!guard) std::abort();
    EXPECT_TRUE(apply_notebook_command_entry(guard->store(), "start_probability_trials",
                                             read_received_mutation(applied_args), nullptr));
    // Loaded under the same guard as the apply, so nothing can change the notebook between the
    // two.
    auto review = ProbabilityStore::load_item_review(guard->connection(), read_review_load_request(applied_args));
    EXPECT_TRUE(review) << (review ? "" : review.error().message);
    // If the review failed, the failure is already recorded and the task keeps an empty state.
    if (review) task.state = std::move(review->state);
  }
  auto table = service.service->computations.lock();
  (*table)->insert_or_assign(task.run.key, task.run.cancel);
  return task;
}

// Timed on a clock that stands still, so a slow build cannot stop the run
// at its deadline: what is measured is the room the record has.
TEST(ProbabilityTrialRuns, HundredThousandTrialsOfAThirtyTwoKibibyteRecipeFinish) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  json recipe = die_trial_recipe(100'000);
  recipe["note"] = "";
  // The size is measured with the empty note in place, so its key and quotes are counted and each
  // 'n' adds one byte. With a limit of 32,768 bytes and a recipe of 200, the note gets 32,568
  // characters and the recipe lands exactly on the limit.
  recipe["note"] = std::string(kTrialRecipeMaxBytes - core::json_value_text_size(recipe), 'n');
  ASSERT_EQ(core::json_value_text_size(recipe), kTrialRecipeMaxBytes);
  JumpingClock still(std::numeric_limits<int>::max());
  ProbabilityTrialTask task = recorded_run(service, book, recipe);
  task.clock = &still;
  const std::string run_id = task.run.request_id;
  // Runs the worker to its end on this thread, so the store and the events can be read right after
  // without polling.
  service.run_time.run(run_probability_trial_worker(std::move(task)));

  const json run = stored_run(service, book.notebook_id, run_id);
  EXPECT_EQ(run["status"], "complete") << run["result"]["stoppingReason"];
  EXPECT_EQ(run["result"]["completedCount"], 100'000);
  // The bound covers the whole record, so the largest recipe and the full result must fit in it
  // together.
  EXPECT_LE(core::json_value_text_size(run), kProbabilityRunMaxBytes);
  ASSERT_EQ(service.events_of(run_id).size(), 1u);
  EXPECT_EQ(service.events_of(run_id)[0]["run"], run);
}

TEST(ProbabilityTrialWorker, ARunThatNeverStartedIsStoredStoppedAndFails) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  struct Case {
    const char* name;
    bool permits_held;
    const char* code;
    const char* message;
  };
  const std::vector<Case> cases = {
      // Both permits stay taken past the deadline.
      {"no permit in time", true, "computation_limit", "The trial deadline expired while waiting."},
      // A permit that is free wins over a deadline passed, but the run's
      // budget was started before the wait and has no time left either.
      {"a permit past the deadline", false, "computation_limit",
       "The exact calculation reached its work or time limit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two still readings are used up by the budget and the wait's deadline, so every later look
    // finds the time gone.
    JumpingClock clock(2);
    // A start index of 70 tells an endIndex taken from the recipe apart from a plain 0.
    ProbabilityTrialTask task = recorded_run(service, book, die_trial_recipe(1'000, 70));
    task.clock = &clock;
    const std::string run_id = task.run.request_id;
    const std::string key = task.run.key;
    // Declared inside the loop, so permits held for one case are returned before the next case
    // begins.
    std::optional<Permit> first;
    std::optional<Permit> second;
    if (c.permits_held) {
      first = service.service->computation_permits->try_acquire();
      second = service.service->computation_permits->try_acquire();
    }
    service.run_time.run(run_probability_trial_worker(std::move(task)));

    const std::vector<json> events = service.events_of(run_id);
    ASSERT_EQ(events.size(), 1u);
    // Compared whole, so a failure event may carry no `run` field beside the error.
    EXPECT_EQ(events[0], (json{{"error", {{"code", c.code}, {"message", c.message}}},
                               {"kind", "probabilityTrialsFailed"},
                               {"notebookId", book.notebook_id},
                               {"requestId", run_id}}));
    const json stored = stored_run(service, book.notebook_id, run_id);
    // The status appears on the run, in its result and on the request row, and all three must
    // agree.
    EXPECT_EQ(stored["status"], "workLimit");
    // The stopping reason repeats the error sent in the event.
    EXPECT_EQ(stored["result"], (json{{"checkpoints", json::array()},
                                      {"completedCount", 0},
                                      {"endIndex", 70},
                                      {"measurements", json::array()},
                                      {"preview", json::array()},
                                      {"status", "workLimit"},
                                      {"stoppingReason", {{"code", c.code}, {"message", c.message}}}}));
    EXPECT_EQ(service.query_text(run_id, "SELECT status FROM requests WHERE id=?1"), "workLimit");
    // A run that drew nothing still gives up its table entry.
    EXPECT_FALSE(tracked(service, key));
  }
}

TEST(ProbabilityTrialWorker, ACancelWhileWaitingStopsTheRunAtItsFirstCheck) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  ProbabilityTrialTask task = recorded_run(service, book, die_trial_recipe(1'000));
  const std::string run_id = task.run.request_id;
  std::optional<Permit> first = service.service->computation_permits->try_acquire();
  std::optional<Permit> second = service.service->computation_permits->try_acquire();
  // The worker needs a thread of its own: run() returns only when the run has ended, and this
  // thread still has to cancel it and free a permit.
  std::thread worker([&service, task = std::move(task)]() mutable {
    service.run_time.run(run_probability_trial_worker(std::move(task)));
  });
  // Finds the run through the flag that recorded_run filed in the table, so it works whether or
  // not the worker has begun its wait.
  auto canceled = service.run("cancel_math_operation", {{"notebookId", book.notebook_id}, {"requestId", run_id}});
  ASSERT_TRUE(canceled);
  EXPECT_EQ((*canceled)["canceled"], true);
  // The cancel does not end the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(service.events_of(run_id).empty());
  // One free permit is enough to end the wait; the canceled flag then stops the run at its first
  // budget check, before a trial is drawn.
  first.reset();
  worker.join();
  const json stored = stored_run(service, book.notebook_id, run_id);
  EXPECT_EQ(stored["status"], "canceled");
  EXPECT_EQ(stored["result"]["completedCount"], 0);
  EXPECT_EQ(stored["result"]["stoppingReason"]["code"], "canceled");
  ASSERT_EQ(service.events_of(run_id).size(), 1u);
  // A cancel that comes before any trial is an error outcome, so it is reported as failed, not as
  // finished with zero trials.
  EXPECT_EQ(service.events_of(run_id)[0]["kind"], "probabilityTrialsFailed");
}

TEST(ProbabilityTrialWorker, AStoreThatCannotBeLockedKeepsTheRunPendingAndFails) {
  TestService service;
  const TrialDieNotebook book = add_trial_die_notebook(service);
  ProbabilityTrialTask task = recorded_run(service, book, die_trial_recipe(100));
  const std::string run_id = task.run.request_id;
  const std::string key = task.run.key;
  // The path must be read now, since the store cannot be locked once it is marked broken. The
  // guard is a temporary and is released at the end of this statement.
  const std::string path = lock_notebook_store(*service.service).value().store().path;
  service.service->store.mark_broken();
  service.run_time.run(run_probability_trial_worker(std::move(task)));

  const std::vector<json> events = service.events_of(run_id);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "probabilityTrialsFailed");
  // The trials themselves can be drawn from the loaded state; the reported error is that of the
  // store step.
  EXPECT_EQ(events[0]["error"], (json{{"code", "storage_unavailable"}, {"message", "The notebook store is unavailable."}}));
  // The table entry is cleared although the store step failed.
  EXPECT_FALSE(tracked(service, key));
  // Opens the database file directly, because the service's own store no longer gives out a guard.
  auto connection = store_open_connection(path);
  ASSERT_TRUE(connection);
  EXPECT_EQ(store_query_value<std::string>(*connection, "SELECT json_extract(data,'$.status') FROM probability_runs")
                .value(),
            "pending");
}

}  // namespace
}  // namespace kelvra::app::probability_trials_test
