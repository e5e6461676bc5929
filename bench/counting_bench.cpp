// The counting engine on the answers a student waits on, each through the
// engine's one entry under a fresh budget, as a request runs it:
// - a page of 32 outcomes at rank 10^77 of an unordered draw of 64 from a
//   million (the largest power of ten an offset of 256 bits holds), found
//   without listing the outcomes before it, and the 256-row request that
//   meets the one-million-operation allowance part way;
// - the count of a constrained ordered draw of 2 from 300 (an 8-node
//   condition), which scans until the allowance ends, and its first 256
//   matches;
// - 32 outcomes of a product whose first part is a constrained draw (each
//   rank rescans that part to size it);
// - 64 children after a 10-value prefix of the 64-draw, the order groups of
//   an ordered 3-of-20 draw with one group opened, and a "complete" claim of
//   all 256 outcomes of an ordered 4-of-4 draw with repetition;
// - for the peer comparison (bench/peers/counting_vs_python.py): the count
//   of the 64-draw (past 2^256: "limitExceeded") and 32 rows near the end of
//   the permutations of 20 members.
//
// Goals (Release, median): the 32-row page <= 25 ms and the 256-row request
// ending at its limit <= 40 ms; the partial count <= 45 ms and its first 256
// matches <= 3 ms; the product page <= 40 ms; the tree <= 1 ms, the order
// groups <= 2 ms, the claim <= 5 ms. The counters report the integer
// operations and candidates each answer paid for.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bench/percentiles.h"
#include "core/budget.h"
#include "core/counting/entry.h"
#include "core/counting/specification.h"

namespace kelvra::core {
namespace {

using bench::percentile_95;
using nlohmann::json;

// 10^77 < 2^256 < 10^78.
const std::string kRank10To77 = "1" + std::string(77, '0');

Choice draw_of(const std::string& id, const std::string& pool_id, const std::string& length, bool ordered,
               bool repetition) {
  return choice::Draw{id,
                      pool_id,
                      size_ref::Literal{length},
                      ordered ? "ordered" : "unordered",
                      repetition ? "allowed" : "forbidden",
                      std::nullopt};
}

CountingSpecification specification_of(std::vector<Pool> pools, Choice root) {
  return CountingSpecification{.kind = "countingInvestigation",
                               .name = "Bench",
                               .parameters = {},
                               .pools = std::move(pools),
                               .root = std::move(root)};
}

Pool indexed_pool(const std::string& id, const std::string& size) {
  return pool::Indexed{id, id, size_ref::Literal{size}};
}

Pool named_pool(const std::string& id, int members) {
  pool::Named named{id, id, {}};
  for (int i = 0; i < members; ++i) named.members.push_back(Member{id + std::to_string(i), "M" + std::to_string(i)});
  return named;
}

json indexed_member(const std::string& pool_id, std::uint64_t index) {
  return json{{"index", std::to_string(index)}, {"poolId", pool_id}};
}

json named_member(const std::string& pool_id, int index) {
  return json{{"memberId", pool_id + std::to_string(index)}, {"poolId", pool_id}};
}

// 64 of 1,000,000, unordered, without repetition.
const CountingSpecification& sixty_four_of_a_million() {
  static const CountingSpecification made =
      specification_of({indexed_pool("n", "1000000")}, draw_of("draw", "n", "64", false, false));
  return made;
}

// Ordered pairs of 300 values whose first value is one of 2, 5, ..., 20: an
// "any" of seven positions (8 condition nodes), which keeps a third of the
// leading ranks.
const CountingSpecification& constrained_pairs_of_300() {
  static const CountingSpecification made = [] {
    predicate::Any any;
    for (std::uint64_t first = 2; first <= 20; first += 3) {
      any.terms.push_back(predicate::PositionIs{0, indexed_member("n", first)});
    }
    return specification_of({indexed_pool("n", "300")},
                            choice::Constrained{"kept", draw_of("pairs", "n", "2", true, false), std::move(any)});
  }();
  return made;
}

// A constrained ordered 2-of-20 (first member not t0, no t1 anywhere: a
// 4-node condition) beside an unordered 2-of-5 draw.
const CountingSpecification& constrained_product() {
  static const CountingSpecification made = [] {
    predicate::All all;
    all.terms.push_back(predicate::Not{predicate::PositionIs{0, named_member("t", 0)}});
    all.terms.push_back(predicate::Occurrences{named_member("t", 1), "le", size_ref::Literal{"0"}});
    choice::Product product{"both", {}};
    product.parts.push_back(
        Part{"left", "Left", choice::Constrained{"kept", draw_of("pairs", "t", "2", true, false), std::move(all)}});
    product.parts.push_back(Part{"right", "Right", draw_of("five", "f", "2", false, false)});
    return specification_of({named_pool("t", 20), named_pool("f", 5)}, std::move(product));
  }();
  return made;
}

// Ordered 3 of 20 without repetition: 1,140 groups of 6 orderings.
const CountingSpecification& ordered_three_of_twenty() {
  static const CountingSpecification made =
      specification_of({named_pool("t", 20)}, draw_of("triples", "t", "3", true, false));
  return made;
}

// Ordered 4 of an indexed pool of 4, with repetition: 256 outcomes.
const CountingSpecification& ordered_four_of_four() {
  static const CountingSpecification made =
      specification_of({indexed_pool("q", "4")}, draw_of("words", "q", "4", true, true));
  return made;
}

// The permutations of 20 named members: 20! outcomes.
const CountingSpecification& permutations_of_twenty() {
  static const CountingSpecification made =
      specification_of({named_pool("t", 20)}, draw_of("orders", "t", "20", true, false));
  return made;
}

struct CountedAnswer {
  MathOutcome<json> answer;
  std::uint64_t integer_operations = 0;
  std::uint64_t candidates = 0;
};

CountedAnswer evaluate_counted(const CountingSpecification& specification, std::string_view name,
                               const json& arguments) {
  ComputationBudget budget = start_computation_budget();
  CountedAnswer counted{counting_evaluate_operation(specification, json::object(), name, arguments, budget)};
  counted.integer_operations = budget.integer_operations;
  counted.candidates = budget.candidates;
  return counted;
}

// Times the operation once per iteration under a fresh budget. `accept`
// judges the answer (a wrong answer stops the benchmark); the counters show
// the work of the last call.
template <typename Accept>
void time_counting(benchmark::State& state, const CountingSpecification& specification, std::string_view name,
                   const json& arguments, Accept accept) {
  CountedAnswer last;
  for (auto _ : state) {
    last = evaluate_counted(specification, name, arguments);
    if (!accept(last.answer)) {
      state.SkipWithError(last.answer ? "unexpected answer" : last.answer.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(last);
  }
  state.counters["integer_operations"] = static_cast<double>(last.integer_operations);
  state.counters["candidates"] = static_cast<double>(last.candidates);
  if (last.answer && last.answer->contains("rows")) {
    state.counters["rows"] = static_cast<double>((*last.answer)["rows"].size());
  }
}

auto rows_of(std::size_t expected) {
  return [expected](const MathOutcome<json>& answer) { return answer && (*answer)["rows"].size() == expected; };
}

void BM_outcomes_32_rows_at_rank_1e77_of_64_of_a_million(benchmark::State& state) {
  const json arguments = {{"offset", kRank10To77}, {"count", 32}};
  time_counting(state, sixty_four_of_a_million(), "counting_outcomes", arguments, rows_of(32));
  const CountedAnswer none =
      evaluate_counted(sixty_four_of_a_million(), "counting_outcomes", {{"offset", kRank10To77}, {"count", 0}});
  const CountedAnswer page = evaluate_counted(sixty_four_of_a_million(), "counting_outcomes", arguments);
  state.counters["operations_per_row"] = static_cast<double>(page.integer_operations - none.integer_operations) / 32.0;
}

// The 256-row request fails with the one-million-operation limit; the
// counters say how many rows the same page holds within it.
void BM_outcomes_256_rows_at_rank_1e77_meet_the_limit(benchmark::State& state) {
  const json arguments = {{"offset", kRank10To77}, {"count", 256}};
  time_counting(state, sixty_four_of_a_million(), "counting_outcomes", arguments, [](const MathOutcome<json>& answer) {
    return !answer && answer.error().message == "Integer calculation reached one million operations.";
  });
  std::uint64_t low = 0, high = 256;  // low fits, high does not
  while (high - low > 1) {
    const std::uint64_t middle = (low + high) / 2;
    const bool fits =
        evaluate_counted(sixty_four_of_a_million(), "counting_outcomes", {{"offset", kRank10To77}, {"count", middle}})
            .answer.has_value();
    (fits ? low : high) = middle;
  }
  state.counters["rows_reached"] = static_cast<double>(low);
}

void BM_count_constrained_ordered_2_of_300(benchmark::State& state) {
  time_counting(state, constrained_pairs_of_300(), "counting_count", json::object(),
                [](const MathOutcome<json>& answer) { return answer && (*answer)["status"] == "partial"; });
  const CountedAnswer counted = evaluate_counted(constrained_pairs_of_300(), "counting_count", json::object());
  state.counters["next_base_rank"] = std::stod((*counted.answer)["nextBaseRank"].get<std::string>());
  state.counters["matched"] = std::stod((*counted.answer)["matchedSoFar"].get<std::string>());
}

void BM_outcomes_first_256_matches_of_constrained_2_of_300(benchmark::State& state) {
  time_counting(state, constrained_pairs_of_300(), "counting_outcomes", {{"count", 256}}, rows_of(256));
}

void BM_outcomes_32_rows_of_constrained_product(benchmark::State& state) {
  time_counting(state, constrained_product(), "counting_outcomes", {{"count", 32}}, rows_of(32));
}

void BM_tree_64_rows_after_10_value_prefix_of_64_of_a_million(benchmark::State& state) {
  json prefix = json::array();
  for (std::uint64_t value = 0; value < 10; ++value) prefix.push_back(indexed_member("n", value));
  time_counting(state, sixty_four_of_a_million(), "counting_tree", {{"prefix", prefix}, {"count", 64}}, rows_of(64));
}

void BM_order_groups_of_ordered_3_of_20(benchmark::State& state) {
  time_counting(state, ordered_three_of_twenty(), "counting_order_groups", {{"count", 64}},
                [](const MathOutcome<json>& answer) {
                  return answer && (*answer)["groups"].size() == 64 && (*answer)["members"].size() == 6;
                });
}

void BM_complete_claim_of_256_outcomes_of_ordered_4_of_4(benchmark::State& state) {
  json outcomes = json::array();
  for (std::uint64_t rank = 0; rank < 256; ++rank) {
    json outcome = json::array();
    for (int position = 3; position >= 0; --position)
      outcome.push_back(indexed_member("q", (rank >> (2 * position)) & 3));
    outcomes.push_back(std::move(outcome));
  }
  const json arguments = {{"claim", {{"kind", "outcomeList"}, {"meaning", "complete"}, {"outcomes", outcomes}}}};
  time_counting(state, ordered_four_of_four(), "check_counting_claim", arguments,
                [](const MathOutcome<json>& answer) { return answer && (*answer)["outcome"] == "established"; });
}

void BM_count_64_of_a_million(benchmark::State& state) {
  time_counting(state, sixty_four_of_a_million(), "counting_count", json::object(),
                [](const MathOutcome<json>& answer) { return answer && (*answer)["status"] == "limitExceeded"; });
}

// 32 rows from rank 20! - 32, the last permutations of 20 members.
void BM_outcomes_32_last_permutations_of_20(benchmark::State& state) {
  time_counting(state, permutations_of_twenty(), "counting_outcomes",
                {{"offset", "2432902008176639968"}, {"count", 32}}, rows_of(32));
}

#define KELVRA_COUNTING_BENCHMARK(name, unit) \
  BENCHMARK(name)->Unit(unit)->Repetitions(10)->ComputeStatistics("p95", percentile_95)->ReportAggregatesOnly(true)

KELVRA_COUNTING_BENCHMARK(BM_outcomes_32_rows_at_rank_1e77_of_64_of_a_million, benchmark::kMillisecond);
KELVRA_COUNTING_BENCHMARK(BM_outcomes_256_rows_at_rank_1e77_meet_the_limit, benchmark::kMillisecond);
KELVRA_COUNTING_BENCHMARK(BM_count_constrained_ordered_2_of_300, benchmark::kMillisecond);
KELVRA_COUNTING_BENCHMARK(BM_outcomes_first_256_matches_of_constrained_2_of_300, benchmark::kMillisecond);
KELVRA_COUNTING_BENCHMARK(BM_outcomes_32_rows_of_constrained_product, benchmark::kMillisecond);
KELVRA_COUNTING_BENCHMARK(BM_tree_64_rows_after_10_value_prefix_of_64_of_a_million, benchmark::kMicrosecond);
KELVRA_COUNTING_BENCHMARK(BM_order_groups_of_ordered_3_of_20, benchmark::kMicrosecond);
KELVRA_COUNTING_BENCHMARK(BM_complete_claim_of_256_outcomes_of_ordered_4_of_4, benchmark::kMicrosecond);
KELVRA_COUNTING_BENCHMARK(BM_count_64_of_a_million, benchmark::kMicrosecond);
KELVRA_COUNTING_BENCHMARK(BM_outcomes_32_last_permutations_of_20, benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra::core
