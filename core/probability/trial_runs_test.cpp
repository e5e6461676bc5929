/*
 * Runs small die and indexed-sum models through run_probability_trials and compares the records
 * with hand-worked numbers, stored golden text and a second, plainer run of the same trials.
 * RunFixture keeps the model, its input statuses and a manual clock, and starts a new budget for
 * each run, so a test can alter the model or preset the spent work and know where the run must
 * stop. The TrialTextTotals test sets running lengths against printed texts. The last test hands
 * each record to literal_trial_run, which borrows its fixed members, repeats the loop on copies
 * and reports the room a stopped trial needed.
 */
#include "core/probability/trial_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/probability/model.h"
#include "core/probability/specification.h"
#include "core/probability/testing/probability_builders.h"
#include "core/probability/testing/trial_fixtures.h"
#include "core/probability/testing/trial_requests.h"
#include "core/probability/trial_samplers.h"
#include "core/probability/trial_stream.h"
#include "core/testing/manual_budget_clock.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core::trial_runs_test {
namespace {

using kelvra::test_support::probability_model_fixture_atom;
using kelvra::test_support::probability_die_specification;
using kelvra::test_support::probability_die_statuses;
using kelvra::test_support::probability_model_fixture_exact;
using kelvra::test_support::probability_indexed_statuses;
using kelvra::test_support::probability_indexed_sum_specification;
using kelvra::test_support::trial_request;
using kelvra::test_support::ManualBudgetClock;

struct RunFixture {
  ProbabilitySpecification specification = probability_die_specification();
  nlohmann::json statuses = probability_die_statuses();
  ManualBudgetClock clock;

  // Each call starts a new budget, so two runs of one fixture do not share spent work. The preset
  // is written over the counter after the start: the run then behaves as if that many integer
  // operations were already spent, and has only the limit minus the preset left for its
  // preparation and its trials.
  MathOutcome<nlohmann::json> run(const nlohmann::json& request, std::uint64_t preset_integer_operations = 0,
                                  std::size_t room = kTrialRunDefaultRecordRoom) {
    ComputationBudget budget = start_computation_budget(clock);
    budget.integer_operations = preset_integer_operations;
    return run_probability_trials(specification, statuses, request, budget, room);
  }
  // The integer operations of one whole run from a new budget, its preparation included. A test
  // that knows what one trial costs subtracts it to learn the rest, and from that computes a
  // preset that stops a later run at a chosen trial.
  std::uint64_t operations_of(const nlohmann::json& request) {
    ComputationBudget budget = start_computation_budget(clock);
    EXPECT_TRUE(run_probability_trials(specification, statuses, request, budget));
    return budget.integer_operations;
  }
};

// The completed count of each checkpoint in record order, which shows both the interval and
// whether a closing checkpoint was added.
std::vector<std::uint64_t> checkpoint_counts(const nlohmann::json& run) {
  std::vector<std::uint64_t> counts;
  for (const nlohmann::json& checkpoint : run["checkpoints"]) {
    counts.push_back(checkpoint["completedCount"].get<std::uint64_t>());
  }
  return counts;
}

// A run whose every trial takes the same outcome: a condition keeping one
// face leaves one ticket, so a trial costs exactly one integer operation
// and a stop can be placed at any trial.
nlohmann::json single_outcome_request(std::uint64_t count) {
  nlohmann::json request = trial_request(count, {});
  request["given"] =
      nlohmann::json{{"kind", "outcomes"}, {"keys", nlohmann::json::array({probability_model_fixture_atom("d2")})}};
  return request;
}

// The interval is the requested count divided by the checkpoint target, rounded up, as
// literal_trial_run writes it out. Ten trials give an interval of 1, so each trial has its
// checkpoint and the tenth is not written a second time at the end.
TEST(RunProbabilityTrials, CheckpointsEveryIntervalAndOnceAtTheEnd) {
  RunFixture fixture;
  const auto ten = fixture.run(trial_request(10, {{"odd", "event"}}));
  ASSERT_TRUE(ten) << ten.error();
  EXPECT_EQ(checkpoint_counts(*ten), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  const auto thousand = fixture.run(single_outcome_request(1'000));
  ASSERT_TRUE(thousand) << thousand.error();
  // With a target of 255 the interval is (1,000 + 254) / 255 = 4 in whole numbers, and 1,000 / 4 =
  // 250 checkpoints. The last one falls on trial 1,000 itself, so no closing checkpoint follows.
  const auto counts = checkpoint_counts(*thousand);
  ASSERT_EQ(counts.size(), 250u);
  EXPECT_EQ(counts.front(), 4u);
  EXPECT_EQ(counts.back(), 1'000u);

  // The largest count a request may ask for. The interval is (100,000 + 254) / 255 = 393; 254
  // whole intervals reach trial 99,822, and the 178 trials left over get the closing checkpoint,
  // the 255th. One operation a trial keeps the run well below the limit of a million.
  const auto most = fixture.run(single_outcome_request(100'000));
  ASSERT_TRUE(most) << most.error();
  const auto most_counts = checkpoint_counts(*most);
  ASSERT_EQ(most_counts.size(), 255u);
  EXPECT_EQ(most_counts[0], 393u);
  EXPECT_EQ(most_counts[253], 99'822u);
  EXPECT_EQ(most_counts[254], 100'000u);
  EXPECT_EQ((*most)["status"], "complete");
  EXPECT_EQ((*most)["stoppingReason"], nullptr);
}

TEST(RunProbabilityTrials, AStopKeepsTheCompletedTrialsOnly) {
  RunFixture fixture;
  // A request of one trial costs the preparation plus a single operation, so taking 1 away leaves
  // the preparation alone. The presets below rest on this number: if a trial came to cost more
  // than one operation, the stops would move.
  const std::uint64_t preparation = fixture.operations_of(single_outcome_request(1)) - 1;
  const std::uint64_t limit = kBudgetIntegerOperationLimit;

  // After the preparation exactly seven operations are left, so the eighth trial's charge passes
  // the limit. The interval for 1,000 trials is 4, which gives the checkpoint at 4, and the stop
  // adds the closing one at 7 so that the curve ends at the last completed trial.
  const auto seven = fixture.run(single_outcome_request(1'000), limit - preparation - 7);
  ASSERT_TRUE(seven) << seven.error();
  EXPECT_EQ((*seven)["completedCount"], 7);
  EXPECT_EQ((*seven)["endIndex"], 7);
  EXPECT_EQ(checkpoint_counts(*seven), (std::vector<std::uint64_t>{4, 7}));
  EXPECT_EQ((*seven)["preview"].size(), 7u);
  EXPECT_EQ((*seven)["status"], "workLimit");
  EXPECT_EQ((*seven)["stoppingReason"],
            (nlohmann::json{{"code", "computation_limit"},
                            {"message", "Integer calculation reached one million operations."}}));

  // Event measurements cost nothing at the start, so the counter already
  // at its limit stops the run in its first trial.
  nlohmann::json first = single_outcome_request(10);
  // A start index other than zero tells endIndex apart from completedCount: with no trial
  // completed the run ends where it began, at 500, and a later request can continue from there
  // without skipping a trial.
  first["startIndex"] = 500;
  first["measurements"] =
      nlohmann::json::array({{{"id", "odd"}, {"kind", "event"}}, {{"id", "high"}, {"kind", "event"}}});
  const auto none = fixture.run(first, limit - preparation);
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ((*none)["completedCount"], 0);
  EXPECT_EQ((*none)["endIndex"], 500);
  EXPECT_EQ((*none)["checkpoints"], nlohmann::json::array());
  EXPECT_EQ((*none)["preview"], nlohmann::json::array());
  EXPECT_EQ((*none)["status"], "workLimit");
  // With zero trials there is nothing to divide by, so frequency is null for these events instead
  // of 0, and the record can still be written.
  for (const nlohmann::json& statistics : (*none)["measurements"]) {
    EXPECT_EQ(statistics["frequency"], nullptr);
    EXPECT_EQ(statistics["mean"], nullptr);
  }
  // The budget is spent, so the theoretical values come out null.
  for (const nlohmann::json& theoretical : (*none)["theoretical"]) EXPECT_EQ(theoretical["value"], nullptr);

  ComputationBudget canceled = start_computation_budget(fixture.clock);
  const ComputationBudget* watched = &canceled;
  // The hook reads the very budget it is installed in, which the run takes by reference, so it
  // sees the counter move. The counter first exceeds the preparation plus 20 when trial 21 is
  // charged; that trial is not counted and the record holds 20.
  canceled.outside_cancel_hook = [watched, preparation] { return watched->integer_operations > preparation + 20; };
  const auto stopped =
      run_probability_trials(fixture.specification, fixture.statuses, single_outcome_request(100), canceled);
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ((*stopped)["status"], "canceled");
  EXPECT_EQ((*stopped)["stoppingReason"]["code"], "canceled");
  EXPECT_EQ((*stopped)["completedCount"], 20);
}

TEST(RunProbabilityTrials, CountsEventsAndSumsVariablesExactly) {
  RunFixture fixture;
  fixture.specification.events.push_back(Event{"always", "Always", event_expr::Whole{}});
  // Odd faces are worth 1 and even faces 1/2, so the histogram has just two keys and the sum can
  // be worked out again from their two counts, whatever faces the seed gives.
  for (int face = 1; face <= 6; ++face) {
    fixture.statuses["v" + std::to_string(face)] = probability_model_fixture_exact(face % 2 == 0 ? "1/2" : "1");
  }
  const auto run = fixture.run(trial_request(40, {{"always", "event"}, {"face", "variable"}}));
  ASSERT_TRUE(run) << run.error();
  // An event leaves the variable's members at their starting state: the sum stays 0 over 1, the
  // histogram is empty and the mean is null. The whole space holds in each of the 40 trials, so
  // the frequency reduces to 1 over 1.
  const nlohmann::json& always = (*run)["measurements"][0];
  EXPECT_EQ(always["frequency"], (nlohmann::json{{"denominator", "1"}, {"numerator", "1"}}));
  EXPECT_EQ(always["hits"], 40);
  EXPECT_EQ(always["sum"], (nlohmann::json{{"denominator", "1"}, {"numerator", "0"}}));
  EXPECT_EQ(always["histogram"], nlohmann::json::object());
  EXPECT_EQ(always["mean"], nullptr);

  const nlohmann::json& face = (*run)["measurements"][1];
  const std::uint64_t ones = face["histogram"]["1"].get<std::uint64_t>();
  const std::uint64_t halves = face["histogram"]["1/2"].get<std::uint64_t>();
  EXPECT_EQ(face["histogram"].size(), 2u);
  EXPECT_EQ(ones + halves, 40u);
  EXPECT_EQ(face["hits"], nullptr);
  EXPECT_EQ(face["frequency"], nullptr);
  // The sum is ones + halves / 2, written over the common denominator 2. With 25 ones and 15
  // halves it would be 65/2, and the mean 65/2 / 40 = 13/16. Both are compared as exact fractions,
  // so no rounding can hide a lost trial.
  const BoundedRational sum = rational_from_parts(std::to_string(2 * ones + halves), "2").value();
  EXPECT_EQ(face["sum"], wire_write_rational_value(sum));
  EXPECT_EQ(face["mean"], wire_write_rational_value(rational_divide(sum, rational_from_integer(40)).value()));
  EXPECT_EQ((*run)["theoretical"][0], (nlohmann::json{{"id", "always"}, {"kind", "event"},
                                                      {"value", {{"denominator", "1"}, {"numerator", "1"}}}}));
  // The expected value comes from the model and not from the draws: three faces at 1 and three at
  // 1/2 give (3 + 3/2) / 6 = 3/4.
  EXPECT_EQ((*run)["theoretical"][1]["value"], (nlohmann::json{{"denominator", "4"}, {"numerator", "3"}}));
}

TEST(RunProbabilityTrials, StopsAtTheTwoHundredFiftySeventhValue) {
  RunFixture fixture;
  // The sum of two draws from 200 members valued 0 to 199 takes 399 values.
  fixture.specification = probability_indexed_sum_specification(200, 2);
  fixture.statuses = probability_indexed_statuses(200, [](std::uint64_t i) { return std::to_string(i); });
  const auto run = fixture.run(trial_request(5'000, {{"sum", "variable"}}));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ((*run)["status"], "workLimit");
  EXPECT_EQ((*run)["stoppingReason"],
            (nlohmann::json{{"code", "histogram_limit"}, {"message", "The variable histogram reached 256 values."}}));
  // The trial that brings the 257th value is taken back whole, so the histogram keeps the 256
  // values it had and its counts still add up to the completed trials.
  EXPECT_EQ((*run)["measurements"][0]["histogram"].size(), 256u);
}

// The record keeps to the room its caller has, all it writes counted: a
// 32 KiB recipe fits the default room, and a smaller room stops the run
// with record_limit while the record still fits it.
TEST(RunProbabilityTrials, KeepsTheWholeRecordWithinItsRoom) {
  RunFixture fixture;
  nlohmann::json request = trial_request(1'000, {{"odd", "event"}, {"face", "variable"}});
  // The note is an additional member of the request. The record repeats the request as its recipe,
  // so these 32 KiB are spent before any trial is counted.
  request["note"] = std::string(32 * 1024, 'n');
  const auto roomy = fixture.run(request);
  ASSERT_TRUE(roomy) << roomy.error();
  EXPECT_EQ((*roomy)["status"], "complete");
  EXPECT_LE(print_json_value(*roomy).size(), kTrialRunDefaultRecordRoom);

  // About 16 KiB are left beside the recipe, too little for the checkpoints, preview and
  // statistics of 1,000 trials but enough for some of them. The recipe is never shortened to win
  // room: the run completes fewer trials instead.
  const std::size_t room = 48 * 1024;
  const auto full = fixture.run(request, 0, room);
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ((*full)["status"], "workLimit");
  EXPECT_EQ((*full)["stoppingReason"],
            (nlohmann::json{{"code", "record_limit"}, {"message", "The saved run reached its record capacity."}}));
  EXPECT_GT((*full)["completedCount"].get<std::uint64_t>(), 0u);
  EXPECT_LE(print_json_value(*full).size(), room);
  EXPECT_EQ((*full)["recipe"], request);
}

// These requests fail before the first trial, so the answer is an error and no record, unlike a
// stop inside the loop. The last two cases ask for an id that exists as the other kind: ids are
// looked up among the events or the variables according to the requested kind.
TEST(RunProbabilityTrials, RefusesARunThatCannotStart) {
  RunFixture fixture;
  struct Case {
    nlohmann::json request;
    MathError error;
  };
  nlohmann::json zero = trial_request(5, {});
  zero["given"] = "never";
  const std::vector<Case> cases = {
      {trial_request(0, {}), {"invalid_probability", "Request 1 to 100,000 trials."}},
      {zero, {"undefined_conditioning", "A zero-mass event cannot supply conditional trials."}},
      {trial_request(5, {{"face", "event"}}), {"invalid_probability", "Choose a named event in this model."}},
      {trial_request(5, {{"odd", "variable"}}), {"invalid_probability", "Choose a numeric variable in this model."}},
  };
  for (const Case& c : cases) {
    const auto run = fixture.run(c.request);
    ASSERT_FALSE(run) << c.request.dump();
    EXPECT_EQ(run.error(), c.error) << c.request.dump();
  }
  // A variable whose input is not set fails its check before any trial.
  fixture.statuses.erase("v3");
  const auto unset = fixture.run(trial_request(5, {{"face", "variable"}}));
  ASSERT_FALSE(unset);
  EXPECT_EQ(unset.error().code, "missing_input");
}

// Trials are functions of the seed and their index: one request twice gives
// the same bytes, and [0, 400) then [400, 1000) add up to [0, 1000).
TEST(RunProbabilityTrials, ContinuesExactlyFromItsEndIndex) {
  RunFixture fixture;
  const std::vector<std::pair<std::string, std::string>> measured = {{"odd", "event"}, {"face", "variable"}};
  const auto whole = fixture.run(trial_request(1'000, measured));
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(print_json_value(*whole), print_json_value(fixture.run(trial_request(1'000, measured)).value()));

  // The first part covers the indexes 0 to 399 and answers 400 as its endIndex, which becomes the
  // start of the second. Since a trial depends on its index and not on the trials before it, the
  // hits and the count of each value must add up exactly.
  const auto head = fixture.run(trial_request(400, measured));
  nlohmann::json rest_request = trial_request(600, measured);
  rest_request["startIndex"] = (*head)["endIndex"];
  const auto rest = fixture.run(rest_request);
  ASSERT_TRUE(head && rest);
  const nlohmann::json& odd_whole = (*whole)["measurements"][0];
  EXPECT_EQ(odd_whole["hits"].get<std::uint64_t>(),
            (*head)["measurements"][0]["hits"].get<std::uint64_t>() +
                (*rest)["measurements"][0]["hits"].get<std::uint64_t>());
  const nlohmann::json& face_whole = (*whole)["measurements"][1];
  // A value drawn in one part only has no key in the other, so a missing key reads as zero.
  for (const auto& [text, count] : face_whole["histogram"].items()) {
    EXPECT_EQ(count.get<std::uint64_t>(), (*head)["measurements"][1]["histogram"].value(text, std::uint64_t{0}) +
                                              (*rest)["measurements"][1]["histogram"].value(text, std::uint64_t{0}))
        << text;
  }
  // The first part alone has enough trials to fill the preview, so the longer run shows the same
  // entries. The second part begins a preview of its own, numbered by the trial's index and not by
  // its place in that run.
  EXPECT_EQ((*whole)["preview"], (*head)["preview"]);
  EXPECT_EQ((*rest)["preview"][0]["trialIndex"], 400);
}

// The first draw of each trial's stream, computed by the Python script,
// picks its face: the rank sampler reads nothing else.
TEST(RunProbabilityTrials, PreviewMatchesTheIndependentStreams) {
  RunFixture fixture;
  std::size_t compared = 0;
  // A line holds the kind, seed, bound, start and count, then the first draws joined by commas.
  // The bound is read only to step over its field. Ranks count from 0 and faces from 1, so rank 0
  // stands for d1.
  for (const std::string& line : kelvra::test_support::probability_fixture_lines("probability/trial_streams.txt")) {
    std::istringstream in(line);
    std::string kind, seed, firsts;
    std::uint64_t bound = 0, start = 0, count = 0;
    in >> kind >> seed >> bound >> start >> count >> firsts;
    if (kind != "trials") continue;
    nlohmann::json request = trial_request(count, {});
    request["seed"] = seed;
    request["startIndex"] = start;
    const auto run = fixture.run(request);
    ASSERT_TRUE(run) << run.error();
    std::istringstream draws(firsts);
    std::uint64_t index = start;
    for (std::string rank; std::getline(draws, rank, ',');) {
      // Preview entries count from the run's start, so the entry of trial `index` is at index -
      // start. The lookup has no range check: a line may not list more ranks than the run
      // previews.
      const nlohmann::json& entry = (*run)["preview"][index - start];
      EXPECT_EQ(entry["trialIndex"], index);
      EXPECT_EQ(entry["outcome"], probability_model_fixture_atom("d" + std::to_string(std::stoi(rank) + 1))) << index;
      ++index;
    }
    ++compared;
  }
  // Lines of other kinds are skipped, so without this count the test would pass on a file from
  // which no line was compared.
  EXPECT_EQ(compared, 2u);
}

// The records of 20 trials of a rank and of a ticket sampler, byte for
// byte: a run must read the same on every machine and in every build.
TEST(RunProbabilityTrials, MatchesTheGoldenRecords) {
  RunFixture fixture;
  const std::vector<std::pair<std::string, std::string>> measured = {{"odd", "event"}, {"face", "variable"}};
  const nlohmann::json rank_request = trial_request(20, measured);
  RunFixture weighted;
  // Six unequal weights under the condition `high` lead the second run to the ticket sampler,
  // while the plain die of the first is drawn by rank. Its start at 1,000,000 also puts
  // seven-digit indexes into the golden text.
  kelvra::test_support::weigh_trial_die(weighted.specification, weighted.statuses, {"1", "2", "3", "4", "5", "6"});
  nlohmann::json ticket_request = trial_request(20, measured);
  ticket_request["given"] = "high";
  ticket_request["startIndex"] = 1'000'000;
  const std::vector<std::pair<std::string, std::string>> golden = {
      {"probability/rank_run.json", print_json_value(fixture.run(rank_request).value())},
      {"probability/ticket_run.json", print_json_value(weighted.run(ticket_request).value())}};
  for (const auto& [name, text] : golden) {
    if (kelvra::test_support::probability_fixture_first_line(name) != text) {
      ADD_FAILURE() << name << " differs; the run wrote:\nGOLDEN " << text << "\n";
    }
  }
}

// The running totals against the texts themselves, trial by trial: counts
// crossing 9 and 99, values past 64 bits on both signs, fractions, a mean
// past the bound, and every seventh trial taken back.
TEST(TrialTextTotals, MatchTheWrittenTextsTrialByTrial) {
  // A number of 69 digits, far past 64 bits yet inside the 256-bit bound. The third set mixes it
  // with its negative, a seventh of it and ten times its negative, so the sum gains and loses
  // digits and its sign can change from trial to trial.
  const std::string huge = "123456789012345678901234567890123456789012345678901234567890123456789";
  const std::string q = "115792089237316195423570985008687907853269984665640564039457584007913129639747";
  const std::vector<std::vector<std::string>> face_values = {
      {"1", "2", "3", "4", "5", "6"},
      {"-7/3", "0", "5/2", "-1", "100", "1/7"},
      {huge, "-" + huge, huge + "/7", "-1/7", "3", "-" + huge + "0"},
      {"1/" + q, "2/" + q, "1/" + q, "2/" + q, "1/" + q, "2/" + q},
  };
  const ProbabilitySpecification specification = probability_die_specification();
  for (const std::vector<std::string>& values : face_values) {
    SCOPED_TRACE(values[0]);
    nlohmann::json statuses = nlohmann::json::object();
    for (std::size_t face = 1; face <= 6; ++face) {
      statuses["v" + std::to_string(face)] = probability_model_fixture_exact(values[face - 1]);
    }
    ManualBudgetClock clock;
    ComputationBudget budget = start_computation_budget(clock);
    const ProbabilityModel model = prepare_probability_model(specification, statuses, budget).value();
    std::vector<TrialAccumulator> accumulators;
    for (const auto& [id, kind] : std::vector<std::pair<std::string, std::string>>{
             {"odd", "event"}, {"face", "variable"}, {"high", "event"}}) {
      accumulators.push_back(
          TrialAccumulator{.measurement = {id, kind}, .hits = 0, .sum = rational_zero(), .histogram = {}});
    }
    TrialTextTotals totals(accumulators);
    std::uint64_t completed = 0;
    std::size_t failures = 0;
    std::uint64_t draw = 1;
    for (std::uint64_t trial = 1; trial <= 700; ++trial) {
      // A fixed linear recurrence that wraps at 64 bits, so the faces are the same on each
      // machine. The face is taken from the upper 31 bits, because the low bits of such a sequence
      // repeat after short periods; the remainder by 6 plus 1 gives d1 to d6.
      draw = (draw * 6364136223846793005ULL + 1442695040888963407ULL);
      const nlohmann::json outcome = probability_model_fixture_atom("d" + std::to_string((draw >> 33) % 6 + 1));
      // The trial counts into a copy, so taking it back means leaving `accumulators` alone. The
      // totals have no such copy: they must hear of each count after it was made, because they
      // read the accumulator as it now stands, and then be told to keep or drop the trial.
      std::vector<TrialAccumulator> counted = accumulators;
      for (std::size_t at = 0; at < counted.size(); ++at) {
        const auto measured = count_trial_measurement(model, counted[at], outcome, true, budget);
        ASSERT_TRUE(measured) << measured.error();
        totals.count(at, counted[at], *measured);
      }
      const auto lengths = totals.measure(counted, completed + 1);
      const auto statistics = write_trial_statistics_list(counted, completed + 1);
      ASSERT_EQ(lengths.has_value(), statistics.has_value()) << trial;
      // The fourth set reaches this. After a kept 1/q, a 2/q makes the sum 3/q and the mean 3 over
      // 2q, whose denominator passes the bound, while another 1/q gives the mean 1/q and fits. The
      // failed trial must be dropped, or its counts would be measured again with the next one;
      // `completed` stays as it was.
      if (!lengths) {
        EXPECT_EQ(lengths.error(), statistics.error());
        ++failures;
        totals.drop();
        continue;
      }
      nlohmann::json summaries = nlohmann::json::array();
      for (const TrialAccumulator& accumulator : counted) {
        summaries.push_back(write_trial_measurement_summary(accumulator));
      }
      const nlohmann::json checkpoint{{"completedCount", completed + 1}, {"measurements", summaries}};
      ASSERT_EQ(lengths->checkpoint, print_json_value(checkpoint).size()) << trial;
      ASSERT_EQ(lengths->statistics, print_json_value(*statistics).size()) << trial;
      // The indexes grow from 7 digits at trial 1 to 15 digits at trial 700, so the entry's length
      // is checked over many digit counts and not only for the small indexes of a usual run.
      const std::uint64_t index = trial * trial * trial * 1'000'003;
      EXPECT_EQ(totals.preview_entry_length(print_json_value(outcome).size(), index),
                print_json_value(nlohmann::json{{"outcome", outcome}, {"trialIndex", index}}).size());
      // Trials that were measured without failure are dropped too. The next trial is then measured
      // with the same completed count, and a total that had kept anything of the dropped one would
      // differ from the text at once.
      if (trial % 7 == 0) {
        totals.drop();
      } else {
        totals.keep();
        accumulators = std::move(counted);
        ++completed;
      }
    }
    EXPECT_EQ(failures > 0, values[0] == "1/" + q);
  }
}

// The trial loop in its plain form: each trial counts into a copy of the
// accumulators and is measured by writing its checkpoint and its
// statistics out. The run measures with running totals and takes a
// failed trial back from its undo record; both must stop where this does
// and write what this writes. Beside the record: the length of the record
// the trial stopped by its room would have written.
struct LiteralTrialRun {
  nlohmann::json record;
  // Set only when the record's room stopped the run. It stays empty after a complete run and after
  // a stop for another reason, where more room would change nothing.
  std::optional<std::size_t> room_needed;
};

// Takes the finished record for what the loop does not decide: the members that no trial changes
// and the theoretical values. The counts, preview, checkpoints, statistics and stop are worked out
// here. The request has to be one that can start, since value() throws on a failed preparation.
LiteralTrialRun literal_trial_run(const ProbabilitySpecification& specification, const nlohmann::json& statuses,
                                  const nlohmann::json& request, std::size_t room, const nlohmann::json& run) {
  ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  const TrialRequestFields fields = read_trial_request_fields(request).value();
  const TrialSetting setting =
      prepare_trial_setting(specification, statuses, request, "A zero-mass event cannot supply conditional trials.",
                            budget)
          .value();
  std::vector<TrialAccumulator> accumulators;
  for (const TrialMeasurement& measurement : fields.measurements) {
    if (measurement.kind == "variable") {
      const Variable* variable = probability_find_declared_variable(setting.model, measurement.id).value();
      EXPECT_TRUE(probability_validate_variable_in_model(setting.model, variable->definition, budget));
    }
    accumulators.push_back(
        TrialAccumulator{.measurement = measurement, .hits = 0, .sum = rational_zero(), .histogram = {}});
  }
  const TrialSampler sampler = choose_trial_sampler(setting.model, setting.condition, setting.condition_probability,
                                                    TrialSamplingRoad::kRun, budget)
                                   .value();
  const auto length = [](const nlohmann::json& value) { return print_json_value(value).size(); };
  const auto checkpoint = [](std::uint64_t completed, const std::vector<TrialAccumulator>& of) {
    nlohmann::json summaries = nlohmann::json::array();
    for (const TrialAccumulator& accumulator : of) summaries.push_back(write_trial_measurement_summary(accumulator));
    return nlohmann::json{{"completedCount", completed}, {"measurements", std::move(summaries)}};
  };
  // What is fixed: the record with nothing counted, as if every trial ran,
  // and the room kept for a stop and the theoretical values.
  nlohmann::json skeleton = run;
  for (const char* member : {"checkpoints", "measurements", "preview", "theoretical"}) {
    skeleton[member] = nlohmann::json::array();
  }
  // The counts are set to the largest they can reach, so their digits are paid for before the
  // first trial. A run from 999,900 over 600 trials reserves seven digits for endIndex even if it
  // stops at a six-digit index, and a later trial cannot lengthen these members.
  skeleton["completedCount"] = fields.requested_count;
  skeleton["endIndex"] = fields.start_index + fields.requested_count;
  skeleton["status"] = "complete";
  skeleton["stoppingReason"] = nullptr;
  const std::size_t fixed = length(skeleton) + kTrialRunStopReserveBytes + kTrialRunTheoreticalReserveBytes;

  // Division rounded up, so the checkpoints, the closing one included, never outnumber the target.
  // For 600 trials and a target of 255 it gives 854 / 255 = 3, hence 200 checkpoints.
  const std::uint64_t interval = (fields.requested_count + kTrialCheckpointTarget - 1) / kTrialCheckpointTarget;
  std::uint64_t completed = 0;
  nlohmann::json preview = nlohmann::json::array();
  nlohmann::json checkpoints = nlohmann::json::array();
  std::size_t preview_bytes = 0;
  std::size_t checkpoint_bytes = 0;
  std::optional<MathError> stop;
  std::optional<std::size_t> room_needed;
  // Nothing but the budget changes until all checks have passed, so a failure at any step leaves
  // the record of the trials before it. The order of the steps decides the reported code when two
  // limits are passed in one trial: the operation count comes first and the room last.
  const auto trial = [&](std::uint64_t index) -> MathOutcome<void> {
    if (auto counted = count_integer_operations(budget, 1); !counted) return counted;
    TrialStream stream(fields.seed, index);
    auto outcome = draw_trial_outcome(setting.model, sampler, stream, budget, "The sampled rank is unavailable.");
    if (!outcome) return std::unexpected(outcome.error());
    std::vector<TrialAccumulator> copy = accumulators;
    for (TrialAccumulator& accumulator : copy) {
      if (auto measured = count_trial_measurement(setting.model, accumulator, *outcome, true, budget); !measured) {
        return std::unexpected(measured.error());
      }
    }
    // Measured for each trial, also between intervals, because the run may stop right after this
    // one and would then write this checkpoint to close the curve. Its bytes must already have
    // been found to fit.
    const std::size_t a = length(checkpoint(completed + 1, copy));
    auto statistics = write_trial_statistics_list(copy, completed + 1);
    if (!statistics) return std::unexpected(statistics.error());
    const std::size_t c = length(*statistics);
    const MathError full{"record_limit", "The saved run reached its record capacity."};
    if (a + checkpoint_bytes + c > kTrialCheckpointAndStatisticsByteLimit) return std::unexpected(full);
    const nlohmann::json entry{{"outcome", *outcome}, {"trialIndex", index}};
    // An outcome too long for the preview's remaining bytes is left out of the preview but still
    // counted, and a shorter one after it may still enter. The comparison is strict, so an entry
    // that would land exactly on the limit is refused.
    const bool previewed = preview.size() < kTrialPreviewEntryLimit &&
                           length(*outcome) + preview_bytes + kTrialPreviewEntryFramingBytes < kTrialPreviewByteLimit;
    const std::size_t entry_bytes = previewed ? length(entry) + 1 : 0;
    // The extra 1 pays for the comma after an entry or a checkpoint. It is counted for each
    // element although a list has one comma fewer, so the sum errs towards the longer record. The
    // statistics replace the previous ones and are not added up from trial to trial.
    if (const std::size_t bytes = fixed + preview_bytes + entry_bytes + checkpoint_bytes + a + 1 + c; bytes > room) {
      room_needed = bytes;
      return std::unexpected(full);
    }
    // From here on the trial counts. No step below can fail, so the accumulators, the count, the
    // preview and the checkpoints move together.
    accumulators = std::move(copy);
    ++completed;
    if (previewed) {
      preview.push_back(entry);
      preview_bytes += entry_bytes;
    }
    if (completed % interval == 0) {
      checkpoints.push_back(checkpoint(completed, accumulators));
      checkpoint_bytes += a + 1;
    }
    return {};
  };
  for (std::uint64_t index = fields.start_index; index < fields.start_index + fields.requested_count; ++index) {
    if (auto done = trial(index); !done) {
      stop = done.error();
      break;
    }
  }
  // Adds the closing checkpoint unless the last trial already has one, and none when no trial was
  // completed. No room is checked here, since the last accepted trial was measured with this
  // checkpoint included.
  if (completed > 0 && (checkpoints.empty() || checkpoints.back()["completedCount"] != completed)) {
    checkpoints.push_back(checkpoint(completed, accumulators));
  }
  // The theoretical values come after the loop from the same entry, so
  // they are the run's own.
  nlohmann::json record = skeleton;
  record["theoretical"] = run["theoretical"];
  record["checkpoints"] = std::move(checkpoints);
  record["completedCount"] = completed;
  record["endIndex"] = fields.start_index + completed;
  // Cannot fail on a mean: these accumulators passed the same writer when their last trial was
  // accepted, and with zero trials no mean is computed.
  record["measurements"] = write_trial_statistics_list(accumulators, completed).value();
  record["preview"] = std::move(preview);
  if (stop) {
    record["status"] = stop->code == kCodeCanceled ? "canceled" : "workLimit";
    record["stoppingReason"] = nlohmann::json{{"code", stop->code}, {"message", stop->message}};
  }
  return {std::move(record), room_needed};
}

// Four variables with 121-byte ids over values near 10^72: each checkpoint
// writes about a kilobyte, so the checkpoints' own bound comes first.
void add_long_variables(ProbabilitySpecification& specification, nlohmann::json& request) {
  // Copied before the list is cleared, since a reference to the first variable would dangle. The
  // specification must therefore have a variable. The four new ones share its definition and
  // differ only in the last byte of their ids.
  const Variable sum = specification.variables.front();
  specification.variables.clear();
  request["measurements"] = nlohmann::json::array();
  for (char tag : std::string("abcd")) {
    const std::string id = std::string(120, 'v') + tag;
    specification.variables.push_back(Variable{id, "Sum", sum.definition});
    request["measurements"].push_back({{"id", id}, {"kind", "variable"}});
  }
}

TEST(RunProbabilityTrials, MeasuresAndTakesBackTrialsAsTheStepsDo) {
  struct Case {
    std::string name;
    ProbabilitySpecification specification;
    nlohmann::json statuses;
    nlohmann::json request;
    std::size_t room;
    // The stop's code, empty for a complete run, and whether it comes in
    // the first trial.
    std::string stop;
    bool at_once;
  };
  const std::vector<std::pair<std::string, std::string>> measured = {{"odd", "event"}, {"face", "variable"}};
  std::vector<Case> cases;
  cases.push_back({"die", probability_die_specification(), probability_die_statuses(), trial_request(1'000, measured),
                   kTrialRunDefaultRecordRoom, "", false});
  cases.push_back({"no measurements", probability_die_specification(), probability_die_statuses(),
                   trial_request(300, {}), kTrialRunDefaultRecordRoom, "", false});
  {
    // The indexes pass from six to seven digits at the 101st trial, while the complete run ends at
    // 1,000,500. The weights and the condition bring in the ticket sampler.
    Case weighted{"tickets under a condition", probability_die_specification(), probability_die_statuses(),
                  trial_request(600, measured), kTrialRunDefaultRecordRoom, "", false};
    kelvra::test_support::weigh_trial_die(weighted.specification, weighted.statuses, {"1", "2", "3", "4", "5", "6"});
    weighted.request["given"] = "high";
    weighted.request["startIndex"] = 999'900;
    cases.push_back(std::move(weighted));
  }
  {
    Case recipe{"32 KiB recipe to its room", probability_die_specification(), probability_die_statuses(),
                trial_request(1'000, measured), 48 * 1024, "record_limit", false};
    recipe.request["note"] = std::string(32 * 1024, 'n');
    cases.push_back(std::move(recipe));
  }
  cases.push_back({"room gone in the first trial", probability_die_specification(), probability_die_statuses(),
                   trial_request(10, measured), 3'000, "record_limit", true});
  {
    // Sums of 30 draws take thousands of values, so the 257th comes after
    // the event of the same trial was counted; the long outcomes fill the
    // preview's bytes before its 64 entries.
    Case values{"257th value", probability_indexed_sum_specification(200, 30),
                probability_indexed_statuses(200, [](std::uint64_t i) { return std::to_string(i); }),
                trial_request(5'000, {{"always", "event"}, {"sum", "variable"}}), kTrialRunDefaultRecordRoom,
                "histogram_limit", false};
    values.specification.events.push_back(Event{"always", "Always", event_expr::Whole{}});
    cases.push_back(std::move(values));
  }
  {
    // Values 1/q and 2/q with q a 256-bit prime: a mean whose sum is not a
    // multiple of the count needs a denominator past the bound.
    const std::string q = "115792089237316195423570985008687907853269984665640564039457584007913129639747";
    cases.push_back({"mean past the bound", probability_indexed_sum_specification(2, 1),
                     probability_indexed_statuses(2, [&q](std::uint64_t i) { return std::to_string(i + 1) + "/" + q; }),
                     trial_request(100, {{"sum", "variable"}}), kTrialRunDefaultRecordRoom, "invalid_expression",
                     false});
  }
  {
    const auto near_10_to_72 = [](std::uint64_t i) { return "1" + std::string(72, '0') + std::to_string(i); };
    // 255 trials give an interval of 1, so each completed trial leaves a checkpoint behind and
    // their bytes grow as fast as a run can make them.
    Case checkpoints{"checkpoints' own bound", probability_indexed_sum_specification(10, 2),
                     probability_indexed_statuses(10, near_10_to_72), trial_request(255, {}),
                     kTrialRunDefaultRecordRoom, "record_limit", false};
    add_long_variables(checkpoints.specification, checkpoints.request);
    cases.push_back(std::move(checkpoints));
  }

  // The room is a parameter of its own so that a case can be repeated with another one. The lambda
  // returns a value, where ASSERT macros cannot be used, so a run that fails is answered as a null
  // record and the loop below skips the case.
  const auto compare = [](const Case& c, std::size_t room) {
    ManualBudgetClock clock;
    ComputationBudget budget = start_computation_budget(clock);
    const auto run = run_probability_trials(c.specification, c.statuses, c.request, budget, room);
    EXPECT_TRUE(run) << run.error();
    if (!run) return std::pair<nlohmann::json, LiteralTrialRun>{};
    LiteralTrialRun literal = literal_trial_run(c.specification, c.statuses, c.request, room, *run);
    // The printed texts are compared, not the parsed values, so the stopping trial, its reason and
    // each count have to agree down to the byte.
    EXPECT_EQ(print_json_value(*run), print_json_value(literal.record));
    EXPECT_LE(print_json_value(*run).size(), room);
    return std::pair<nlohmann::json, LiteralTrialRun>{*run, std::move(literal)};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [run, literal] = compare(c, c.room);
    if (run.is_null()) continue;
    const std::uint64_t completed = run["completedCount"].get<std::uint64_t>();
    if (c.stop.empty()) {
      EXPECT_EQ(run["status"], "complete");
    } else {
      EXPECT_EQ(run["stoppingReason"]["code"], c.stop);
      EXPECT_LT(completed, c.request["requestedCount"].get<std::uint64_t>());
      EXPECT_EQ(completed == 0, c.at_once) << completed;
    }
    // A room one byte short of what the stopping trial needed stops there
    // too, and the room it needed lets it pass: a byte miscounted anywhere
    // in the record moves the stop.
    if (literal.room_needed) {
      SCOPED_TRACE("room " + std::to_string(*literal.room_needed));
      // Both reruns are compared with the literal loop again. With one byte less the same trial is
      // refused and the completed count stays; with exactly the needed bytes it passes, because a
      // record may fill its room to the last byte.
      EXPECT_EQ(compare(c, *literal.room_needed - 1).first["completedCount"], completed);
      EXPECT_GT(compare(c, *literal.room_needed).first["completedCount"].get<std::uint64_t>(), completed);
    }
  }
}

}  // namespace
}  // namespace kelvra::core::trial_runs_test
