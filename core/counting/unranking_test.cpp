/*
 * Checks the rank search against a brute-force list of outcomes for small arrangements, then
 * against fixed examples, ranks beyond 64 bits and a nearly spent budget. The builders at the top
 * make the arrangements, and the text helpers turn results and errors into strings, so one
 * comparison covers both. expect_matches_listing carries the main check and also ties the
 * completion counts and the written form to the same list. The last tests cover the reading of
 * member sequences and of the count argument.
 */
#include "core/counting/counting_arguments.h"
#include "core/counting/unranking.h"

#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/counting/testing/resolved_builders.h"
#include "core/json/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kelvra::core::counting_unranking_test {
namespace {

using Outcome = std::vector<std::uint64_t>;

// Joins code and message, so that one string comparison in a test pins both.
std::string error_text(const MathError& error) { return error.code + ": " + error.message; }

// std::get throws if the builder gives another kind of choice, so a wrong setup fails the test at
// once instead of testing something else.
ResolvedArrangement draw_of(std::uint64_t n, std::uint64_t k, bool ordered, bool repetition) {
  return std::get<resolved_choice::Arrangement>(test_support::counting_indexed_draw("a", n, k, ordered, repetition))
      .arrangement;
}

// The entry at index i is the number of copies of value i, and an outcome uses every copy: {2, 1}
// gives sequences of length three such as (0,0,1).
ResolvedArrangement multiset_of(std::vector<std::uint64_t> copies) {
  return std::get<resolved_choice::Arrangement>(test_support::counting_multiset("m", std::move(copies))).arrangement;
}

// Members "m0", "m1", ... of the named pool "p".
ResolvedArrangement named_of(std::uint64_t members, std::uint64_t k, bool ordered, bool repetition) {
  return std::get<resolved_choice::Arrangement>(
             test_support::counting_named_draw("a", members, k, ordered, repetition))
      .arrangement;
}

// The empty outcome prints as "()", which keeps it apart from the "none" of a rank past the end.
std::string outcome_text(const Outcome& outcome) {
  std::string text = "(";
  for (std::size_t index = 0; index < outcome.size(); ++index) {
    if (index > 0) text += ",";
    text += std::to_string(outcome[index]);
  }
  return text + ")";
}

// Gives one of three texts: the error, "none" for a rank past the end, or the outcome. The budget
// is new for each call, so cases do not add to each other's operation count.
std::string unranked_text(const ResolvedArrangement& arrangement, const mpz_class& rank) {
  ComputationBudget budget = start_computation_budget();
  const auto outcome = counting_unrank_arrangement(arrangement, rank, budget);
  if (!outcome) return error_text(outcome.error());
  return *outcome ? outcome_text(**outcome) : "none";
}

// Every canonical outcome, listed by running through all sequences of
// values in lexicographic order and keeping those of the arrangement's kind.
std::vector<Outcome> listed_outcomes(const ResolvedArrangement& arrangement) {
  const std::uint64_t n = arrangement.value_count;
  const std::uint64_t k = arrangement.length;
  std::vector<Outcome> outcomes;
  // Without values no position can be filled. The loop below would otherwise keep a sequence of
  // zeros and compute n - 1 below zero, which wraps. With k == 0 the loop does run, once, and
  // lists the single empty outcome.
  if (k > 0 && n == 0) return outcomes;
  Outcome sequence(k, 0);
  while (true) {
    bool keep = true;
    if (arrangement.multiplicities) {
      // Each value must occur exactly as often as it has copies. For {2, 1} this keeps (0,0,1),
      // (0,1,0) and (1,0,0) out of the eight sequences of length three.
      for (std::uint64_t type = 0; type < n; ++type) {
        keep = keep && static_cast<std::uint64_t>(std::ranges::count(sequence, type)) ==
                           (*arrangement.multiplicities)[type];
      }
    } else if (!arrangement.ordered) {
      // One sequence stands for each unordered outcome: the one that never descends, or strictly
      // ascends when values may not repeat. So (0,1) is kept and (1,0) dropped, and (1,1) is kept
      // only with repetition.
      for (std::size_t index = 1; index < k; ++index) {
        keep = keep && (arrangement.repetition ? sequence[index - 1] <= sequence[index]
                                               : sequence[index - 1] < sequence[index]);
      }
    } else if (!arrangement.repetition) {
      // Sorting brings equal values together for adjacent_find. It works on a copy because
      // `sequence` is also the counter that the step below advances.
      Outcome sorted = sequence;
      std::ranges::sort(sorted);
      keep = std::ranges::adjacent_find(sorted) == sorted.end();
    }
    if (keep) outcomes.push_back(sequence);
    // Steps to the next sequence like an odometer: trailing positions at the highest value return
    // to 0 and the one before them goes up. With n = 3, (0,2) becomes (1,0).
    std::size_t position = k;
    while (position > 0 && sequence[position - 1] == n - 1) sequence[--position] = 0;
    // Every position was at its highest value and has been reset, so all sequences have been seen.
    if (position == 0) return outcomes;
    ++sequence[position - 1];
  }
}

// An ASSERT that fails leaves only this helper, so the calling test goes on with its next
// arrangement; `name` tells which one failed.
void expect_matches_listing(const ResolvedArrangement& arrangement, const std::string& name) {
  const std::vector<Outcome> outcomes = listed_outcomes(arrangement);
  // Far above every count expected here: the longest listing is the 6^4 = 1,296 ordered draws of
  // four from six with repetition.
  const mpz_class huge = mpz_class(1) << 1'024;
  // A fresh budget per call: the walk of every rank would otherwise share
  // one deadline.
  ComputationBudget total_budget = start_computation_budget();
  ASSERT_EQ(counting_count_completions(arrangement, {}, huge, total_budget), mpz_class(outcomes.size())) << name;
  for (std::size_t rank = 0; rank < outcomes.size(); ++rank) {
    ComputationBudget budget = start_computation_budget();
    const auto outcome = counting_unrank_arrangement(arrangement, mpz_class(rank), budget);
    ASSERT_TRUE(outcome) << name << " rank " << rank << ": " << error_text(outcome.error());
    // The call can succeed and still hold no outcome, so the inner optional is checked before the
    // next line reads it.
    ASSERT_TRUE(*outcome) << name << " rank " << rank;
    ASSERT_EQ(**outcome, outcomes[rank]) << name << " rank " << rank;
    // Each prefix of the outcome has as many completions as listed outcomes
    // begin with it (a run of the sorted listing), and the outcome reads back
    // from its written form.
    for (std::size_t length = 0; length <= outcomes[rank].size(); ++length) {
      // Length 0 stands for the whole listing, and the full length for exactly one outcome.
      const std::span<const std::uint64_t> prefix(outcomes[rank].data(), length);
      // Compares the first `length` values only. Every outcome has the same length, so the
      // iterators stay in range, and the listing is sorted by any such head, as equal_range needs.
      // In the unordered draws of two from four, the head (0) has a run of three: (0,1), (0,2),
      // (0,3).
      auto head_before = [length](const Outcome& a, const Outcome& b) {
        return std::lexicographical_compare(a.begin(), a.begin() + length, b.begin(), b.begin() + length);
      };
      const auto run = std::equal_range(outcomes.begin(), outcomes.end(), outcomes[rank], head_before);
      ComputationBudget prefix_budget = start_computation_budget();
      ASSERT_EQ(counting_count_completions(arrangement, prefix, huge, prefix_budget), mpz_class(run.second - run.first))
          << name << " prefix of rank " << rank << " length " << length;
    }
    const auto read = counting_read_outcome(arrangement, collect_ordered_values(arrangement, outcomes[rank]));
    ASSERT_TRUE(read) << name << " " << error_text(read.error());
    ASSERT_EQ(*read, outcomes[rank]) << name;
  }
  // The size itself is the first rank past the end. It must give no outcome rather than an error,
  // also when the listing is empty and that rank is 0.
  ComputationBudget past_budget = start_computation_budget();
  const auto past = counting_unrank_arrangement(arrangement, mpz_class(outcomes.size()), past_budget);
  ASSERT_TRUE(past) << name << ": " << error_text(past.error());
  EXPECT_FALSE(*past) << name;
}

// The grid includes draws of nothing, which have one outcome, and draws of more values than there
// are without repetition, which have none.
TEST(CountingUnrankArrangement, EveryRankOfSmallArrangementsIsTheListedOutcome) {
  for (std::uint64_t n = 0; n <= 6; ++n) {
    for (std::uint64_t k = 0; k <= 4; ++k) {
      for (const bool ordered : {true, false}) {
        for (const bool repetition : {true, false}) {
          expect_matches_listing(draw_of(n, k, ordered, repetition),
                                 "draw " + std::to_string(k) + " of " + std::to_string(n) +
                                     (ordered ? " ordered" : " unordered") + (repetition ? " with repetition" : ""));
        }
      }
    }
  }
  // Includes no types at all, types with zero copies at the start, middle and end of the work, and
  // uneven copies, since a type without copies must never appear in an outcome.
  const std::vector<std::vector<std::uint64_t>> multisets = {
      {}, {0}, {3}, {2, 1}, {1, 2}, {1, 1, 1}, {0, 2, 0}, {3, 0, 2}, {2, 2, 2}, {1, 2, 3}, {4, 1, 1}, {1, 1, 1, 1, 2}};
  for (const auto& copies : multisets) {
    expect_matches_listing(multiset_of(copies), "multiset " + print_json_value(nlohmann::json(copies)));
  }
}

TEST(CountingUnrankArrangement, TheRanksOfTheWorkedExamples) {
  // Two of three members in order without repeats make six outcomes. Two begin with m0, so rank 2
  // is the first that begins with m1, and rank 6 is past the end.
  const ResolvedArrangement letters = named_of(3, 2, true, false);
  auto letters_at = [&](unsigned rank) {
    ComputationBudget budget = start_computation_budget();
    auto outcome = counting_unrank_arrangement(letters, rank, budget);
    if (!outcome || !*outcome) return std::string("none");
    std::string text;
    // Moving the list selects the overload that takes it over, while the span overload is used by
    // expect_matches_listing. The returned array lives until the loop ends.
    for (const nlohmann::json& member : collect_ordered_values(letters, std::move(**outcome))) {
      text += member["memberId"].get<std::string>();
    }
    return text;
  };
  EXPECT_EQ(letters_at(0), "m0m1");
  EXPECT_EQ(letters_at(1), "m0m2");
  EXPECT_EQ(letters_at(2), "m1m0");
  EXPECT_EQ(letters_at(5), "m2m1");
  EXPECT_EQ(letters_at(6), "none");

  // In the draw of two from four, three outcomes begin with 0, so rank 3 opens the group of 1 with
  // (1,2). With repetition from three values that group opens with (1,1). The multiset {2, 1} has
  // 3!/(2!·1!) = 3 outcomes, so rank 3 is none.
  const std::vector<std::tuple<ResolvedArrangement, unsigned, std::string>> cases = {
      {draw_of(4, 2, false, false), 0, "(0,1)"},
      {draw_of(4, 2, false, false), 2, "(0,3)"},
      {draw_of(4, 2, false, false), 3, "(1,2)"},
      {draw_of(4, 2, false, false), 5, "(2,3)"},
      {draw_of(3, 2, false, true), 0, "(0,0)"},
      {draw_of(3, 2, false, true), 1, "(0,1)"},
      {draw_of(3, 2, false, true), 2, "(0,2)"},
      {draw_of(3, 2, false, true), 3, "(1,1)"},
      {draw_of(3, 2, false, true), 4, "(1,2)"},
      {draw_of(3, 2, false, true), 5, "(2,2)"},
      {multiset_of({2, 1}), 0, "(0,0,1)"},
      {multiset_of({2, 1}), 1, "(0,1,0)"},
      {multiset_of({2, 1}), 2, "(1,0,0)"},
      {multiset_of({2, 1}), 3, "none"},
      {draw_of(0, 0, true, false), 0, "()"},
      {draw_of(0, 0, true, false), 1, "none"},
  };
  for (const auto& [arrangement, rank, expected] : cases) {
    EXPECT_EQ(unranked_text(arrangement, rank), expected) << rank;
  }
}

TEST(CountingUnrankArrangement, FarRanksOfLargeDraws) {
  // Rank 10^100 of 64 drawn from a million: the first 44 positions keep
  // their lowest value, the rest are found by bisection.
  const ResolvedArrangement wide = draw_of(1'000'000, 64, false, false);
  mpz_class rank;
  mpz_ui_pow_ui(rank.get_mpz_t(), 10, 100);
  ComputationBudget budget = start_computation_budget();
  const auto outcome = counting_unrank_arrangement(wide, rank, budget);
  ASSERT_TRUE(outcome && *outcome) << (outcome ? "none" : error_text(outcome.error()));
  const Outcome& values = **outcome;
  ASSERT_EQ(values.size(), 64u);
  // With 44 values fixed, about 10^120/20!, or 4·10^101, outcomes remain, more than the rank. With
  // 45 fixed only about 10^114/19!, or 8·10^96, would remain, so the value at index 44 has to
  // rise.
  for (std::uint64_t position = 0; position < 44; ++position) EXPECT_EQ(values[position], position);
  EXPECT_GT(values[44], 44u);
  // Looks for a neighbour pair that does not ascend; finding none proves the values strictly
  // ascending.
  EXPECT_TRUE(std::ranges::adjacent_find(values, std::ranges::greater_equal()) == values.end());
  // About 20,000 counted operations for one row.
  EXPECT_LT(budget.integer_operations, 30'000u);
  // The lower bound notices a walk that no longer charges its work, as the upper one notices a
  // walk that has become dearer.
  EXPECT_GT(budget.integer_operations, 10'000u);

  ComputationBudget next_budget = start_computation_budget();
  const auto next = counting_unrank_arrangement(wide, rank + 1, next_budget);
  ASSERT_TRUE(next && *next);
  EXPECT_TRUE(std::ranges::lexicographical_compare(values, **next));
  // Neighbouring ranks differ in the last position alone unless its value is already the highest,
  // 999,999.
  EXPECT_EQ(std::ranges::mismatch(values, **next).in1 - values.begin(), 63);

  // The last ordered arrangement of twenty is the values in descending order.
  const ResolvedArrangement twenty = draw_of(20, 20, true, false);
  // There are 20! outcomes, so 20! - 1 is the last valid rank and 20! the first without an
  // outcome.
  mpz_class last;
  mpz_fac_ui(last.get_mpz_t(), 20);
  Outcome descending(20);
  for (std::uint64_t position = 0; position < 20; ++position) descending[position] = 19 - position;
  EXPECT_EQ(unranked_text(twenty, last - 1), outcome_text(descending));
  EXPECT_EQ(unranked_text(twenty, last), "none");
}

TEST(CountingUnrankArrangement, TheAllowanceStopsARankWalk) {
  const ResolvedArrangement wide = draw_of(1'000'000, 64, false, false);
  ComputationBudget budget = start_computation_budget();
  // Leaves 1,000 operations, while a walk of this draw was seen above to take more than 10,000.
  // Rank 2^300, about 2·10^90, is well below the number of outcomes, so the refusal comes from the
  // allowance and not from the rank.
  budget.integer_operations = kBudgetIntegerOperationLimit - 1'000;
  const auto outcome = counting_unrank_arrangement(wide, mpz_class(1) << 300, budget);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(error_text(outcome.error()), "computation_limit: Integer calculation reached one million operations.");
}

TEST(CountingReadOutcome, MemberSequencesAndTheirRefusals) {
  const ResolvedArrangement unordered = named_of(3, 2, false, false);
  const ResolvedArrangement ordered = named_of(3, 2, true, false);
  auto member = [](const char* id) { return nlohmann::json{{"memberId", id}, {"poolId", "p"}}; };
  // Parentheses make an array of 129 copies, one more than an outcome may have.
  const nlohmann::json many(129, member("m0"));
  const nlohmann::json outside = nlohmann::json::array({member("m1"), member("m0"), member("m9")});
  // The last field is the indices read or the refusal. Descending members are refused for the
  // unordered draw alone; the ordered draw and the multiset both accept (1,0).
  const std::vector<std::tuple<ResolvedArrangement, nlohmann::json, std::string>> cases = {
      {unordered, nlohmann::json::array({member("m0"), member("m2")}), "(0,2)"},
      {unordered, nlohmann::json::array({member("m1"), member("m0")}),
       "invalid_counting: Put an unordered outcome in captured pool order."},
      // Repeats and length are the prefix check's to judge.
      {unordered, nlohmann::json::array({member("m1"), member("m1"), member("m2")}), "(1,1,2)"},
      {ordered, nlohmann::json::array({member("m1"), member("m0")}), "(1,0)"},
      {ordered, nlohmann::json::array(), "()"},
      {ordered, member("m0"), "invalid_counting: Use a member sequence for this outcome."},
      {ordered, many, "invalid_counting: An outcome has at most 128 positions."},
      // Every member is read before the order is looked at.
      {unordered, outside, "invalid_counting: A referenced member is outside this pool."},
      {multiset_of({1, 1}), nlohmann::json::array({{{"typeId", "t1"}}, {{"typeId", "t0"}}}), "(1,0)"},
  };
  for (const auto& [arrangement, value, expected] : cases) {
    const auto read = counting_read_outcome(arrangement, value);
    EXPECT_EQ(read ? outcome_text(*read) : error_text(read.error()), expected) << print_json_value(value);
  }
  EXPECT_EQ(print_json_value(collect_ordered_values(draw_of(10, 2, true, false), Outcome{3, 0})),
            R"([{"index":"3","poolId":"ix"},{"index":"0","poolId":"ix"}])");
}

TEST(CountingReadCountArgument, DefaultsToThirtyTwoAndRefusesMoreThanTheLimit) {
  // A count that is absent, negative, fractional, text or null falls back to 32, as do arguments
  // that are no object. Zero is a valid count and does not fall back, and the limit itself is
  // still allowed.
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {nlohmann::json::object(), "32"},
      {{{"count", -1}}, "32"},
      {{{"count", 2.5}}, "32"},
      {{{"count", "10"}}, "32"},
      {{{"count", nullptr}}, "32"},
      {{{"count", 0}}, "0"},
      {{{"count", 256}}, "256"},
      {{{"count", 257}}, "invalid_counting: Request at most 256 rows."},
      {nlohmann::json::array(), "32"},
  };
  for (const auto& [arguments, expected] : cases) {
    const auto count = counting_read_count_argument(read_counting_arguments(arguments), 256);
    EXPECT_EQ(count ? std::to_string(*count) : error_text(count.error()), expected) << print_json_value(arguments);
  }
  // The default is held to the limit too: with a limit of 16, a request that names no count is
  // refused because 32 is above it.
  EXPECT_EQ(error_text(counting_read_count_argument(read_counting_arguments(nlohmann::json::object()), 16).error()),
            "invalid_counting: Request at most 16 rows.");
}

}  // namespace
}  // namespace kelvra::core::counting_unranking_test
