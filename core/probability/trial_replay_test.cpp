/*
 * Tests replay against records made by the real runner on a die model, so the two sides are
 * checked against each other and not against stored data. The first test shows that a trial's row
 * depends on its index and not on the range it was run in. The second alters one part of a good
 * record or recipe at a time and expects the exact error, and the last runs at the count limit. A
 * shared fixture holds the model, the input statuses and the clock.
 */
#include "core/probability/trial_replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/probability/specification.h"
#include "core/probability/testing/probability_builders.h"
#include "core/probability/testing/trial_requests.h"
#include "core/probability/trial_runs.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::trial_replay_test {
namespace {

using kelvra::test_support::ManualBudgetClock;
using kelvra::test_support::probability_model_fixture_atom;
using kelvra::test_support::probability_die_specification;
using kelvra::test_support::probability_die_statuses;
using kelvra::test_support::probability_model_fixture_exact;
using kelvra::test_support::trial_request;

// The event comes first, and the altered-counts case below relies on that: it edits the hits of
// measurement 0, which are a number for an event and null for a variable.
const std::vector<std::pair<std::string, std::string>> kMeasured = {{"odd", "event"}, {"face", "variable"}};

// The specification and statuses are open to change between run and replay, which is how a test
// imitates an input edited after the run.
struct ReplayFixture {
  ProbabilitySpecification specification = probability_die_specification();
  nlohmann::json statuses = probability_die_statuses();
  ManualBudgetClock clock;

  nlohmann::json run(const nlohmann::json& request) {
    // Run and replay each start their own budget, so work spent on making the record does not
    // shorten the replay.
    ComputationBudget budget = start_computation_budget(clock);
    auto run = run_probability_trials(specification, statuses, request, budget);
    EXPECT_TRUE(run) << run.error();
    // After a failed run the null returned here is refused by replay as having no sampler, so the
    // test goes on without reading an absent value.
    return run.value_or(nlohmann::json());
  }
  MathOutcome<nlohmann::json> replay(const nlohmann::json& recipe, const nlohmann::json& saved) {
    ComputationBudget budget = start_computation_budget(clock);
    return replay_probability_trial_run(specification, statuses, recipe, saved, budget);
  }
};

// Compares one run of 1,000 trials with the same trials run in other ranges, after checking that a
// single row is consistent in itself.
TEST(ReplayProbabilityTrialRun, RegeneratesEveryTrialOnItsOwn) {
  ReplayFixture fixture;
  const nlohmann::json whole_request = trial_request(1'000, kMeasured);
  const auto rows = fixture.replay(whole_request, fixture.run(whole_request));
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 1'000u);
  const nlohmann::json& first = (*rows)[0];
  EXPECT_EQ(first["trialIndex"], 0);
  ASSERT_EQ(first["values"].size(), 2u);
  // The JSON library keeps object keys sorted, so the event key comes first by its spelling and
  // not by request order.
  EXPECT_EQ(first["values"].begin().key(), "event:odd");
  const bool odd = first["values"]["event:odd"].get<bool>();
  const std::string face = first["values"]["variable:face"].get<std::string>();
  // The outcome, the variable's text and the event must describe one and the same face: a face of
  // 3 means the atom d3 and an odd event that holds.
  EXPECT_EQ(first["outcome"], probability_model_fixture_atom("d" + face));
  EXPECT_EQ(odd, std::stoi(face) % 2 == 1);

  // [0, 400) and [400, 1000) replay into the rows of [0, 1000), and a run
  // of one trial at any index gives that index's row.
  nlohmann::json head = trial_request(400, kMeasured);
  nlohmann::json rest = trial_request(600, kMeasured);
  // Starting at 400 with 600 trials makes this range end at 1000, directly after the 400 trials of
  // the head.
  rest["startIndex"] = 400;
  const auto head_rows = fixture.replay(head, fixture.run(head));
  const auto rest_rows = fixture.replay(rest, fixture.run(rest));
  ASSERT_TRUE(head_rows && rest_rows);
  nlohmann::json joined = *head_rows;
  for (const nlohmann::json& row : *rest_rows) joined.push_back(row);
  EXPECT_EQ(joined, *rows);
  // The first, an inner and the last index are each run alone, with no earlier trial to lean on.
  for (const std::uint64_t index : {0u, 537u, 999u}) {
    nlohmann::json alone = trial_request(1, kMeasured);
    alone["startIndex"] = index;
    const auto row = fixture.replay(alone, fixture.run(alone));
    ASSERT_TRUE(row) << row.error();
    EXPECT_EQ((*row)[0], (*rows)[index]) << index;
  }
}

// The cases follow the order of the checks in replay, from the sampler tag to the final
// statistics.
TEST(ReplayProbabilityTrialRun, RefusesEveryDisagreement) {
  ReplayFixture fixture;
  const nlohmann::json recipe = trial_request(100, kMeasured);
  const nlohmann::json saved = fixture.run(recipe);
  // The untouched record must replay first; otherwise a refusal below could come from something
  // other than the change under test.
  ASSERT_TRUE(fixture.replay(recipe, saved));
  struct Case {
    const char* what;
    nlohmann::json saved;
    nlohmann::json recipe;
    MathError error;
  };
  const MathError sampler{"sampler_unavailable", "This run requires its recorded sampler version."};
  const MathError prefix{"data_trial_limit", "Choose a saved prefix of 1\u201310,000 completed trials."};
  const MathError range{"trial_mismatch", "Saved range differs from its recorded recipe."};
  // Works on a copy of the good record, so the cases do not affect each other.
  auto with = [&](const char* key, nlohmann::json value) {
    nlohmann::json changed = saved;
    changed[key] = std::move(value);
    return changed;
  };
  nlohmann::json other_recipe = recipe;
  other_recipe["seed"] = "ffffffffffffffffffffffffffffffff";
  // The matching case stores this recipe in the record too. The recipes then agree, and the
  // refusal comes from 99 requested trials being fewer than the 100 completed.
  nlohmann::json short_recipe = recipe;
  short_recipe["requestedCount"] = 99;
  nlohmann::json moved_preview = saved;
  // Picks whichever of two faces differs from the one drawn, so the edit is a real change for
  // whatever the seed yields. The entry keeps its trial index and is still looked up.
  moved_preview["preview"][3]["outcome"] = saved["preview"][3]["outcome"] == probability_model_fixture_atom("d1")
                                               ? probability_model_fixture_atom("d2")
                                               : probability_model_fixture_atom("d1");
  nlohmann::json moved_counts = saved;
  // One extra hit leaves the preview intact, so the mismatch shows up only after the last trial
  // has been counted.
  moved_counts["measurements"][0]["hits"] = saved["measurements"][0]["hits"].get<std::uint64_t>() + 1;
  const std::vector<Case> cases = {
      {"sampler", with("sampler", "finite-probability-sampler-v2"), recipe, sampler},
      {"version 1.0", with("version", 1.0), recipe, sampler},
      {"no count", with("completedCount", nullptr), recipe, prefix},
      {"count 0", with("completedCount", 0), recipe, prefix},
      {"count 10,001", with("completedCount", 10'001), recipe, prefix},
      {"recipe", saved, other_recipe, range},
      {"too few requested", with("recipe", short_recipe), short_recipe, range},
      {"end index", with("endIndex", 99), recipe, range},
      {"preview", moved_preview, recipe,
       {"trial_mismatch", "Reconstructed outcome differs from the saved preview."}},
      {"counts", moved_counts, recipe,
       {"trial_mismatch", "Reconstructed measurements differ from the saved counts or sums."}},
  };
  for (const Case& c : cases) {
    const auto rows = fixture.replay(c.recipe, c.saved);
    ASSERT_FALSE(rows) << c.what;
    EXPECT_EQ(rows.error(), c.error) << c.what;
  }

  // An input changed since the run: a previewed trial now draws another
  // face under the new weights, found before the counts are compared.
  ReplayFixture changed;
  kelvra::test_support::weigh_trial_die(changed.specification, changed.statuses, {"1", "1", "1", "1", "1", "1"});
  const nlohmann::json weighted = changed.run(recipe);
  // Only an input status changes here. Recipe and record still agree, so the early checks pass and
  // the difference has to appear in the drawn outcomes.
  changed.statuses["w1"] = probability_model_fixture_exact("50");
  const auto redrawn = changed.replay(recipe, weighted);
  ASSERT_FALSE(redrawn);
  EXPECT_EQ(redrawn.error().message, "Reconstructed outcome differs from the saved preview.");

  // The record carries the same changed recipe, so the range check passes and the zero-mass
  // condition is what refuses the replay.
  nlohmann::json never = recipe;
  never["given"] = "never";
  const auto zero = fixture.replay(never, with("recipe", never));
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error(), (MathError{"undefined_conditioning", "The saved condition has zero mass."}));
}

// A run of 10,000 trials replays; the limit counts completed trials.
TEST(ReplayProbabilityTrialRun, ReplaysTenThousandTrials) {
  ReplayFixture fixture;
  // Exactly at the limit, as the counterpart to the refused 10,001 above.
  const nlohmann::json recipe = trial_request(10'000, {{"odd", "event"}});
  const auto rows = fixture.replay(recipe, fixture.run(recipe));
  ASSERT_TRUE(rows) << rows.error();
  EXPECT_EQ(rows->size(), 10'000u);
}

}  // namespace
}  // namespace kelvra::core::trial_replay_test
