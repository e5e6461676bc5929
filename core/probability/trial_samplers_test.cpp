/*
 * Tests request checking, ticket building, drawing and the choice between rank and ticket
 * samplers. Requests are tested by changing one field of a valid base and comparing the exact
 * error. Ticket tables are compared with bounds worked out by hand, including inputs that pass the
 * two size limits separately. Draws are checked with twin streams: one goes to the sampler, while
 * the other, built from the same seed and index, reveals the number it must have drawn. A fixed
 * seed keeps the draws repeatable.
 */
#include "core/probability/trial_samplers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/probability/model.h"
#include "core/probability/testing/probability_builders.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::trial_samplers_test {
namespace {

using kelvra::test_support::probability_model_fixture_atom;
using kelvra::test_support::probability_die_specification;
using kelvra::test_support::probability_die_statuses;

// A request that passes every check, returned fresh so that one case's change can't leak into the
// next.
nlohmann::json base_request() {
  return {{"seed", "000102030405060708090a0b0c0d0e0f"},
          {"startIndex", 0},
          {"requestedCount", 10},
          {"measurements", nlohmann::json::array({{{"id", "odd"}, {"kind", "event"}}})}};
}

// The table walks each field's limits from both sides: 100,000 and 100,001 trials, four and five
// measurements, identities of 128 and 129 bytes.
TEST(ReadTrialRequest, RefusesEachFieldWithItsSentence) {
  struct Case {
    const char* key;
    // A null value with `absent` set means the key is erased, which differs from sending a JSON
    // null.
    nlohmann::json value;  // discarded when absent
    bool absent;
    const char* message;  // "" when accepted
  };
  const std::string long_id(129, 'x');
  // Numbers such as 1e3 and 5.0 are parsed from text so that they are stored as floating point.
  // They are refused although their values are whole. The start index cases rely on the base count
  // of 10: max - 10 still fits, max - 9 doesn't.
  const std::vector<Case> cases = {
      {"requestedCount", 100'000, false, ""},
      {"requestedCount", 100'001, false, "Request 1 to 100,000 trials."},
      {"requestedCount", 0, false, "Request 1 to 100,000 trials."},
      {"requestedCount", nlohmann::json::parse("1e3"), false, "Request 1 to 100,000 trials."},
      {"requestedCount", nullptr, true, "Request 1 to 100,000 trials."},
      {"startIndex", nlohmann::json::parse("5.0"), false, "Use an unsigned trial start index."},
      {"startIndex", -1, false, "Use an unsigned trial start index."},
      {"startIndex", "0", false, "Use an unsigned trial start index."},
      {"startIndex", std::numeric_limits<std::uint64_t>::max() - 10, false, ""},
      {"startIndex", std::numeric_limits<std::uint64_t>::max() - 9, false, "The trial range exceeds its 64-bit index."},
      {"seed", "000102030405060708090A0B0C0D0E0F", false, "Use 32 lowercase hexadecimal seed digits."},
      {"seed", 7, false, "Use 32 lowercase hexadecimal seed digits."},
      {"seed", nullptr, true, "Use 32 lowercase hexadecimal seed digits."},
      {"measurements", nlohmann::json::array(), false, ""},
      {"measurements", nullptr, true, "Measure at most four events or variables."},
      {"measurements", nlohmann::json::object(), false, "Measure at most four events or variables."},
      {"measurements",
       nlohmann::json::array({{{"id", "a"}, {"kind", "event"}},
                              {{"id", "b"}, {"kind", "event"}},
                              {{"id", "c"}, {"kind", "event"}},
                              {{"id", "d"}, {"kind", "event"}}}),
       false, ""},
      {"measurements",
       nlohmann::json::array({{{"id", "a"}, {"kind", "event"}},
                              {{"id", "b"}, {"kind", "event"}},
                              {{"id", "c"}, {"kind", "event"}},
                              {{"id", "d"}, {"kind", "event"}},
                              {{"id", "e"}, {"kind", "event"}}}),
       false, "Measure at most four events or variables."},
      {"measurements", nlohmann::json::array({{{"id", ""}, {"kind", "event"}}}), false,
       "Choose a bounded measurement identity."},
      {"measurements", nlohmann::json::array({{{"id", long_id}, {"kind", "event"}}}), false,
       "Choose a bounded measurement identity."},
      {"measurements", nlohmann::json::array({{{"id", std::string(128, 'x')}, {"kind", "variable"}}}), false, ""},
      {"measurements", nlohmann::json::array({{{"id", 3}, {"kind", "event"}}}), false,
       "Choose a bounded measurement identity."},
      {"measurements", nlohmann::json::array({{{"id", "x"}, {"kind", "Event"}}}), false,
       "Choose distinct event or variable measurements."},
      {"measurements", nlohmann::json::array({{{"id", "x"}, {"kind", "event"}}, {{"id", "x"}, {"kind", "variable"}}}),
       false, "Choose distinct event or variable measurements."},
  };
  // The unchanged base must pass first; otherwise a refusal below could not be blamed on the field
  // that was changed.
  EXPECT_TRUE(read_trial_request(base_request()));
  for (const Case& c : cases) {
    nlohmann::json request = base_request();
    if (c.absent) {
      request.erase(c.key);
    } else {
      request[c.key] = c.value;
    }
    const auto read = read_trial_request(request);
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(read) << request.dump();
    } else {
      ASSERT_FALSE(read) << request.dump();
      // The whole error is compared, code and sentence, so a refusal by the wrong check fails the
      // test too.
      EXPECT_EQ(read.error(), (MathError{"invalid_probability", c.message})) << request.dump();
    }
  }
  // Checks run in order: a bad seed is reported before a bad count.
  nlohmann::json both = base_request();
  both["seed"] = "x";
  both["requestedCount"] = 0;
  EXPECT_EQ(read_trial_request(both).error().message, "Use 32 lowercase hexadecimal seed digits.");
}

// Numerator and denominator are given as text because some tests need integers far wider than 64
// bits. An invalid fraction throws at value().
ProbabilitySamplingPair pair_of(const std::string& id, const std::string& numerator, const std::string& denominator) {
  return {probability_model_fixture_atom(id), rational_from_parts(numerator, denominator).value()};
}

// Decimal text makes a failed comparison of big integers readable.
std::vector<std::string> texts_of(const std::vector<mpz_class>& values) {
  std::vector<std::string> texts;
  for (const mpz_class& value : values) texts.push_back(value.get_str());
  return texts;
}

TEST(BuildTicketSampler, ScalesByTheCommonDenominatorAndReduces) {
  // Over the common denominator 6 the counts are 3, 2 and 1, whose running sums are 3, 5 and 6.
  const auto sixths = build_ticket_sampler({pair_of("a", "1", "2"), pair_of("b", "1", "3"), pair_of("c", "1", "6")});
  ASSERT_TRUE(sixths);
  EXPECT_EQ(texts_of(sixths->cumulative), (std::vector<std::string>{"3", "5", "6"}));
  EXPECT_EQ(sixths->total, 6);
  // 2/6 and 4/6 must end as one and two tickets, summed to 1 and 3, whether or not the fractions
  // arrive reduced.
  const auto thirds = build_ticket_sampler({pair_of("a", "2", "6"), pair_of("b", "4", "6")});
  ASSERT_TRUE(thirds);
  EXPECT_EQ(texts_of(thirds->cumulative), (std::vector<std::string>{"1", "3"}));
  // The weights add up to only one half, yet the total is 2: tickets express proportions between
  // the outcomes, not absolute probabilities.
  const auto halves = build_ticket_sampler({pair_of("a", "1", "4"), pair_of("b", "1", "4")});
  ASSERT_TRUE(halves);
  EXPECT_EQ(texts_of(halves->cumulative), (std::vector<std::string>{"1", "2"}));

  // Used below as a denominator with 3^161. The two share no factor, so their least common
  // multiple is the full product, about 2^510.2.
  const mpz_class two_255 = mpz_class(1) << 255;
  const std::string three_161 = [] {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 3, 161);
    return power.get_str();
  }();
  // 2^200, 3^126 and 5^86 are each close to 200 bits and pairwise coprime. Two of them multiply to
  // about 400 bits and pass; the third brings the product to about 600 and trips the limit inside
  // the denominator loop.
  mpz_class two_200 = mpz_class(1) << 200;
  mpz_class three_126;
  mpz_ui_pow_ui(three_126.get_mpz_t(), 3, 126);
  mpz_class five_86;
  mpz_ui_pow_ui(five_86.get_mpz_t(), 5, 86);
  const auto wide = build_ticket_sampler(
      {pair_of("a", "1", two_200.get_str()), pair_of("b", "1", three_126.get_str()),
       pair_of("c", "1", five_86.get_str())});
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error(), (MathError{"computation_limit", "Sampling tickets exceed 512-bit scratch arithmetic."}));
  // The common denominator fits in 511 bits, the tickets' total needs 513
  // (both numerators are prime to 3 and to each other).
  const mpz_class near_top = (mpz_class(1) << 256) - 3;
  // Both numerators are odd and differ by 2, so they share no factor and the final division cannot
  // shrink the counts. The sum is roughly 2^511 + 2^511.2, just above 2^512, which reaches the
  // second limit and not the first.
  const mpz_class odd = (mpz_class(1) << 256) - 5;
  const auto heavy = build_ticket_sampler(
      {pair_of("a", near_top.get_str(), three_161), pair_of("b", odd.get_str(), two_255.get_str())});
  ASSERT_FALSE(heavy);
  EXPECT_EQ(heavy.error(), (MathError{"computation_limit", "Sampling ticket total exceeds 512 bits."}));
}

// Outcome i owns the draws from the previous cumulative bound up to its own:
// each trial's outcome is the owner of the draw its own stream gives.
TEST(DrawTrialOutcome, TicketOwnersFollowTheCumulativeBounds) {
  const ProbabilitySpecification specification = probability_die_specification();
  const nlohmann::json statuses = probability_die_statuses();
  kelvra::test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  const ProbabilityModel model = prepare_probability_model(specification, statuses, budget).value();
  // The bounds are 3, 5 and 6, so draws 0 to 2 belong to d1, 3 and 4 to d2, and 5 to d3.
  const auto sampler =
      build_ticket_sampler({pair_of("d1", "1", "2"), pair_of("d2", "1", "3"), pair_of("d3", "1", "6")}).value();
  const TrialSeed seed = read_trial_seed("000102030405060708090a0b0c0d0e0f").value();
  std::vector<int> seen(6, 0);
  for (std::uint64_t index = 0; index < 60; ++index) {
    TrialStream stream(seed, index);
    // A draw advances its stream, so the expected number has to come from a separate stream with
    // the same seed and index.
    TrialStream same(seed, index);
    const auto outcome = draw_trial_outcome(model, TrialSampler{sampler}, stream, budget, "unavailable");
    ASSERT_TRUE(outcome);
    const int drawn = static_cast<int>(draw_below(same, 6, budget).value().get_si());
    ++seen[static_cast<std::size_t>(drawn)];
    EXPECT_EQ(*outcome, probability_model_fixture_atom(drawn < 3 ? "d1" : drawn < 5 ? "d2" : "d3")) << index;
  }
  // Every ticket from 0 to 5 must have come up, which proves that the draws on both sides of each
  // bound were exercised.
  for (const int count : seen) EXPECT_GT(count, 0);

  // A single retained outcome takes every trial without reading a byte.
  const auto single = build_ticket_sampler({pair_of("d4", "1", "1")}).value();
  // With one ticket the only number below the total is 0, which lies under the bound 1 and selects
  // the first outcome.
  EXPECT_EQ(single.total, 1);
  TrialStream stream(seed, 0);
  EXPECT_EQ(draw_trial_outcome(model, TrialSampler{single}, stream, budget, "unavailable"),
            probability_model_fixture_atom("d4"));
  // An untouched counter shows that a draw with a single possible answer uses nothing from the
  // stream.
  EXPECT_EQ(stream.counter(), 0u);
}

TEST(ChooseTrialSampler, RanksOnlyAUniformLawOverTheWholeSpace) {
  ProbabilitySpecification specification = probability_die_specification();
  nlohmann::json statuses = probability_die_statuses();
  kelvra::test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  const ProbabilityModel uniform = prepare_probability_model(specification, statuses, budget).value();
  const auto ranked =
      choose_trial_sampler(uniform, event_expr::Whole{}, rational_one(), TrialSamplingRoad::kRun, budget);
  ASSERT_TRUE(ranked);
  ASSERT_TRUE(std::holds_alternative<RankSampler>(*ranked));
  // The bound is the cardinality of the space, six faces, and no outcome list is built.
  EXPECT_EQ(std::get<RankSampler>(*ranked).bound, 6);
  const TrialSeed seed = read_trial_seed("000102030405060708090a0b0c0d0e0f").value();
  TrialStream stream(seed, 3);
  TrialStream same(seed, 3);
  const long rank = draw_below(same, 6, budget).value().get_si();
  // Ranks start at 0 while the faces are named from d1, hence the added one.
  EXPECT_EQ(draw_trial_outcome(uniform, *ranked, stream, budget, "unavailable"),
            probability_model_fixture_atom("d" + std::to_string(rank + 1)));

  // A condition always takes tickets, even under a uniform law.
  const EventExpr high = event_expr::Ref{"high"};
  // The condition's probability is supplied by hand: two faces of six hold, so 1/3.
  const auto conditioned =
      choose_trial_sampler(uniform, high, rational_from_parts("1", "3").value(), TrialSamplingRoad::kRun, budget);
  ASSERT_TRUE(conditioned);
  ASSERT_TRUE(std::holds_alternative<TicketSampler>(*conditioned));
  const auto& tickets = std::get<TicketSampler>(*conditioned);
  // Only the outcomes satisfying the condition are kept, in enumeration order; the bounds depend
  // on that order.
  EXPECT_EQ(tickets.outcomes,
            (std::vector<nlohmann::json>{probability_model_fixture_atom("d5"), probability_model_fixture_atom("d6")}));
  // Equal weights reduce to one ticket each whatever their common scale, so the bounds are 1 and
  // 2.
  EXPECT_EQ(texts_of(tickets.cumulative), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace kelvra::core::trial_samplers_test
