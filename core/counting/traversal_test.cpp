/*
 * Checks ranks, membership, predicates and filtered scans, first against outcomes listed by brute
 * force and then against rows of expected text. The listing tries all value sequences of a small
 * arrangement and keeps the canonical ones, so it does not rely on the unranking it is compared
 * with. Pairs of these small nodes are then combined into products and unions by plain nested
 * loops. The text helpers start a new budget for each call, while the tests about limits build
 * their own and set its counters or flag beforehand. Answers and refusals are both compared as
 * text, so a changed error message fails a test as well.
 */
#include "core/counting/traversal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/testing/resolved_builders.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::traversal_test {
namespace {

using nlohmann::json;
using test_support::counting_constrained;
using test_support::counting_indexed_draw;
using test_support::counting_multiset;
using test_support::counting_named_draw;
using test_support::counting_outcome_text;
using test_support::counting_product;
using test_support::counting_union;
using Values = std::vector<std::uint64_t>;

// Has to repeat the keys and texts that the named draw builder gives its members, since outcomes
// are compared as printed JSON. The index is not checked, so a row can name a member outside the
// pool.
json named_member(std::uint64_t index) { return {{"memberId", "m" + std::to_string(index)}, {"poolId", "p"}}; }

json named_outcome(const Values& values) {
  json outcome = json::array();
  for (const std::uint64_t value : values) outcome.push_back(named_member(value));
  return outcome;
}

// A new budget per call keeps the work of one rank from using up the allowance of the next.
std::string enumerate_text(const ResolvedChoice& node, const mpz_class& rank) {
  ComputationBudget budget = start_computation_budget();
  return counting_outcome_text(counting_enumerate_outcomes(node, rank, budget));
}

std::string belongs_text(const ResolvedChoice& node, const json& outcome) {
  ComputationBudget budget = start_computation_budget();
  return counting_outcome_text(counting_outcome_belongs(node, outcome, budget));
}

// ---------------------------------------------------------------------------
// Brute force: the outcomes of small nodes, listed without the engine's order.

// Every canonical outcome of an arrangement in lexicographic order, from all
// value sequences of its length.
std::vector<Values> brute_arrangement(const ResolvedArrangement& arrangement,
                                      const std::function<bool(const Values&)>& keep) {
  // Tries value_count to the power of length sequences, so it suits tiny arrangements only: 3
  // values at length 2 make 9 sequences, of which an unordered draw without repetition keeps 3.
  std::vector<Values> outcomes;
  Values current(arrangement.length, 0);
  // A std::function and not a plain lambda, because the body calls itself by name.
  const std::function<void(std::size_t)> fill = [&](std::size_t position) {
    // With length 0 this holds at once and lists one empty outcome. With no values and length 1
    // the loop below never runs, so nothing is listed.
    if (position == arrangement.length) {
      Values counts(arrangement.value_count, 0);
      for (const std::uint64_t value : current) ++counts[value];
      bool canonical = true;
      for (std::size_t index = 0; index < current.size(); ++index) {
        // The copies are looked at before the repetition flag, because a multiset also has that
        // flag set. With copies {2, 1}, the sequence 0, 0, 0 counts three of the first type and is
        // dropped.
        if (arrangement.multiplicities) {
          canonical = canonical && counts[current[index]] <= (*arrangement.multiplicities)[current[index]];
        } else if (!arrangement.repetition) {
          canonical = canonical && counts[current[index]] == 1;
        }
        // An unordered draw is listed in its nondecreasing form only, so 0, 1 stays and 1, 0 goes.
        // Equal neighbours pass here; the repetition test above decides about them.
        if (!arrangement.ordered && index > 0) canonical = canonical && current[index - 1] <= current[index];
      }
      // The canonical test comes first, so the caller's filter is never shown a sequence that is
      // not an outcome.
      if (canonical && (!arrangement.multiplicities || current.size() == arrangement.length) && keep(current)) {
        outcomes.push_back(current);
      }
      return;
    }
    // Trying the values in ascending order at each position, with the first position slowest,
    // yields lexicographic order. The index in the list can therefore be used as the expected
    // rank.
    for (std::uint64_t value = 0; value < arrangement.value_count; ++value) {
      current[position] = value;
      fill(position + 1);
    }
  };
  fill(0);
  return outcomes;
}

// A node with its expected outcomes; the index in the list is the rank the engine has to give.
struct SmallNode {
  ResolvedChoice node;
  std::vector<json> outcomes;  // in rank order
};

SmallNode small_arrangement(ResolvedChoice node) {
  // A reference into the node, so the node may be moved only after the listing, as the return
  // does. The members must be present, which rules out an indexed draw.
  const auto& arrangement = std::get<resolved_choice::Arrangement>(node).arrangement;
  std::vector<json> outcomes;
  for (const Values& values : brute_arrangement(arrangement, [](const Values&) { return true; })) {
    json outcome = json::array();
    for (const std::uint64_t value : values) outcome.push_back((*arrangement.members)[value]);
    outcomes.push_back(std::move(outcome));
  }
  return {std::move(node), std::move(outcomes)};
}

// Ordered 2 of 3 with repetition whose first position is not m0.
SmallNode small_constrained() {
  ResolvedChoice base = counting_named_draw("cb", 3, 2, true, true);
  std::vector<json> outcomes;
  // States the condition directly on the values, so the expected list does not depend on the
  // engine's predicates. It keeps 6 of the 9 base outcomes, those that start with m1 or m2.
  for (const Values& values : brute_arrangement(std::get<resolved_choice::Arrangement>(base).arrangement,
                                                [](const Values& v) { return v[0] != 0; })) {
    outcomes.push_back(named_outcome(values));
  }
  // Must say the same as the filter above in the engine's terms: not member 0 at position 0.
  ResolvedPredicate predicate = resolved_predicate::Not{resolved_predicate::PositionIs{0, 0}};
  return {counting_constrained("c", std::move(base), std::move(predicate)), std::move(outcomes)};
}

std::vector<SmallNode> small_nodes() {
  std::vector<SmallNode> nodes;
  // The four draws of 2 from 3 have 3 outcomes when unordered, 6 when unordered with repetition, 6
  // when ordered and 9 when ordered with repetition.
  for (const bool ordered : {false, true}) {
    for (const bool repetition : {false, true}) {
      nodes.push_back(small_arrangement(counting_named_draw("d", 3, 2, ordered, repetition)));
    }
  }
  // Three positions for two copies of t0 and one of t1, which gives three outcomes.
  nodes.push_back(small_arrangement(counting_multiset("ms", {2, 1})));
  // The two edge sizes: one position and no members leaves no outcome, while zero positions leaves
  // exactly one, the empty sequence.
  nodes.push_back(small_arrangement(counting_named_draw("empty", 0, 1, true, false)));
  nodes.push_back(small_arrangement(counting_named_draw("zero", 2, 0, false, false)));
  nodes.push_back(small_constrained());
  return nodes;
}

// Every rank below the size gives the next listed outcome, which belongs;
// the size-th rank gives none.
void expect_listed_order(const ResolvedChoice& node, const std::vector<json>& outcomes, const std::string& label) {
  // Runs one rank past the list on purpose, so the end of the order is checked too. A failed
  // assertion leaves this helper but not the test that called it.
  for (std::size_t rank = 0; rank <= outcomes.size(); ++rank) {
    const std::string expected = rank < outcomes.size() ? print_json_value(outcomes[rank]) : "none";
    ASSERT_EQ(enumerate_text(node, mpz_class(static_cast<unsigned long>(rank))), expected) << label << " rank " << rank;
    if (rank < outcomes.size()) {
      ASSERT_EQ(belongs_text(node, outcomes[rank]), "true") << label << " rank " << rank;
    }
  }
}

TEST(CountingTraversalTest, ProductsAndUnionsOfTwoFollowTheirListedOrder) {
  const std::vector<SmallNode> nodes = small_nodes();
  // Each of the 8 nodes meets each of them in both places, itself included, which makes 64 pairs.
  // The empty node thus appears as first and as second part, where a product must have no outcome
  // at rank 0.
  for (std::size_t first = 0; first < nodes.size(); ++first) {
    for (std::size_t second = 0; second < nodes.size(); ++second) {
      const SmallNode& a = nodes[first];
      const SmallNode& b = nodes[second];
      std::vector<json> product_outcomes;
      // The first part is the outer loop, which makes it the most significant digit of the rank.
      for (const json& x : a.outcomes) {
        for (const json& y : b.outcomes) product_outcomes.push_back({{"x", x}, {"y", y}});
      }
      expect_listed_order(counting_product("pr", {{"x", a.node}, {"y", b.node}}), product_outcomes,
                          "product " + std::to_string(first) + "x" + std::to_string(second));

      std::vector<json> union_outcomes;
      // All outcomes of the first alternative come before any of the second, so the ranks of the
      // second start at the size of the first.
      for (const json& x : a.outcomes) union_outcomes.push_back({{"alternativeId", "x"}, {"outcome", x}});
      for (const json& y : b.outcomes) union_outcomes.push_back({{"alternativeId", "y"}, {"outcome", y}});
      expect_listed_order(counting_union("un", {{"x", a.node}, {"y", b.node}}), union_outcomes,
                          "union " + std::to_string(first) + "+" + std::to_string(second));
    }
  }
}

// ---------------------------------------------------------------------------
// Enumeration and membership of composite nodes.

TEST(CountingTraversalTest, CompositeRanksAndMembership) {
  // The pieces have 2, 3 and 0 outcomes, so the product below has 6 and the union has 5.
  const ResolvedChoice two = counting_named_draw("two", 2, 1, true, false);
  const ResolvedChoice three = counting_named_draw("three", 3, 1, true, false);
  const ResolvedChoice none = counting_named_draw("none", 0, 1, true, false);
  const ResolvedChoice product = counting_product("p", {{"a", two}, {"b", three}});
  const ResolvedChoice with_empty = counting_product("pz", {{"a", two}, {"z", none}});
  const ResolvedChoice no_parts = counting_product("p0", {});
  const ResolvedChoice tagged = counting_union("u", {{"a", two}, {"b", three}});
  const ResolvedChoice empty_union = counting_union("u0", {});
  const json m1 = json::array({named_member(1)});

  // Holds the node by reference, so the nodes must be locals that outlive the table.
  struct Row {
    const ResolvedChoice& node;
    int rank;
    std::string expected;
  };
  // Product rank 4 is 1 * 3 + 1, m1 in both parts, and rank 5 moves only the last part on to m2.
  // Rank 2 of the union is the first outcome of its second alternative. A product without parts
  // has the single outcome {}, while a union without alternatives has none.
  const std::vector<Row> ranks = {
      {product, 4, print_json_value(json{{"a", m1}, {"b", m1}})},
      {product, 5, print_json_value(json{{"a", m1}, {"b", json::array({named_member(2)})}})},
      {product, 6, "none"},
      {with_empty, 0, "none"},
      {no_parts, 0, "{}"},
      {no_parts, 1, "none"},
      {tagged, 2, print_json_value(json{{"alternativeId", "b"}, {"outcome", json::array({named_member(0)})}})},
      {tagged, 5, "none"},
      {empty_union, 0, "none"},
  };
  for (const Row& row : ranks) {
    EXPECT_EQ(enumerate_text(row.node, mpz_class(row.rank)), row.expected)
        << counting_resolved_choice_id(row.node) << " rank " << row.rank;
  }

  struct Claim {
    const ResolvedChoice& node;
    json outcome;
    std::string expected;
  };
  const json m0 = json::array({named_member(0)});
  const ResolvedChoice subsets = counting_named_draw("u2", 3, 2, false, false);
  // The rows separate a malformed claim, which fails, from a well-formed one that is no outcome,
  // which is false. A missing part, a sequence that is too short and a member drawn twice without
  // repetition are false. A foreign key, an unknown tag and a member outside the pool fail.
  const std::vector<Claim> claims = {
      {no_parts, json::object(), "true"},
      {no_parts, {{"a", m0}}, "invalid_counting: A product component identity is foreign."},
      {product, {{"a", m0}}, "false"},
      {product, {{"a", m0}, {"b", json::array({named_member(3)})}},
       "invalid_counting: A referenced member is outside this pool."},
      {product, {{"a", m0}, {"c", m0}}, "invalid_counting: A product component identity is foreign."},
      {product, json::array({m0, m0}), "invalid_counting: Use a keyed tuple for a product."},
      {product, {{"a", json::array()}, {"b", m0}}, "false"},
      {tagged, {{"alternativeId", "b"}, {"outcome", json::array({named_member(2)})}}, "true"},
      {tagged, {{"alternativeId", "a"}, {"outcome", json::array({named_member(2)})}},
       "invalid_counting: A referenced member is outside this pool."},
      {tagged, {{"alternativeId", "a"}}, "invalid_counting: Include the alternative tag and its outcome."},
      {tagged, {{"alternativeId", "c"}, {"outcome", m0}}, "invalid_counting: Choose a captured alternative tag."},
      {tagged, {{"alternativeId", 1}, {"outcome", m0}}, "invalid_counting: Choose a captured alternative tag."},
      {empty_union, {{"alternativeId", "a"}, {"outcome", m0}}, "invalid_counting: Choose a captured alternative tag."},
      // A second entry that is not the outcome reads as a null outcome.
      {tagged, {{"alternativeId", "a"}, {"value", m0}}, "invalid_counting: Use a member sequence for this outcome."},
      {two, json::array(), "false"},
      {subsets, json::array({named_member(1), named_member(1)}), "false"},
  };
  for (const Claim& claim : claims) {
    EXPECT_EQ(belongs_text(claim.node, claim.outcome), claim.expected)
        << counting_resolved_choice_id(claim.node) << " " << print_json_value(claim.outcome);
  }
}

TEST(CountingTraversalTest, MembershipChargesOneOperationPerNodeVisited) {
  const ResolvedChoice tagged = counting_union("u", {{"a", counting_named_draw("d", 2, 1, true, false)}});
  ComputationBudget budget = start_computation_budget();
  ASSERT_EQ(counting_outcome_text(counting_outcome_belongs(
                tagged, {{"alternativeId", "a"}, {"outcome", json::array({named_member(1)})}}, budget)),
            "true");
  // One for the union and one for the arrangement inside it; there is no predicate to add more.
  EXPECT_EQ(budget.integer_operations, 2u);

  // With the allowance used up, the very first charge is refused. The empty object would otherwise
  // fail for its shape, so the message shows that the charge comes first.
  budget.integer_operations = kBudgetIntegerOperationLimit;
  EXPECT_EQ(counting_outcome_text(counting_outcome_belongs(tagged, json::object(), budget)),
            "computation_limit: Integer calculation reached one million operations.");
}

// ---------------------------------------------------------------------------
// Predicates on one arrangement.

TEST(CountingTraversalTest, PredicatesOnOneArrangement) {
  using resolved_predicate::All;
  using resolved_predicate::Any;
  using resolved_predicate::Not;
  using resolved_predicate::Occurrences;
  using resolved_predicate::PositionIs;
  // Member 2 appears twice, member 0 once at position 1, and member 1 not at all.
  const Values outcome = {2, 0, 2};
  struct Row {
    ResolvedPredicate predicate;
    std::string expected;
  };
  // An occurrence row reads member, comparison, bound, and a position row reads position, member.
  // {3, 2} asks for a position past the end. The last row holds because neither of its inner terms
  // does: position 0 has member 2 and position 1 has member 0.
  const std::vector<Row> rows = {
      {Occurrences{2, "eq", 2}, "true"},
      {Occurrences{2, "eq", 1}, "false"},
      {Occurrences{2, "ge", 3}, "false"},
      {Occurrences{0, "ge", 1}, "true"},
      {Occurrences{1, "le", 0}, "true"},
      {Occurrences{0, "le", 0}, "false"},
      // Any other comparison text is "at most".
      {Occurrences{2, "EQ", 2}, "true"},
      {PositionIs{1, 0}, "true"},
      {PositionIs{2, 0}, "false"},
      {PositionIs{3, 2}, "false"},
      {All{}, "true"},
      {Any{}, "false"},
      {All{{PositionIs{0, 2}, Occurrences{0, "eq", 1}}}, "true"},
      {All{{PositionIs{0, 0}, Occurrences{0, "eq", 1}}}, "false"},
      {Any{{PositionIs{0, 0}, Occurrences{0, "eq", 1}}}, "true"},
      {Not{Any{{PositionIs{0, 0}, PositionIs{1, 1}}}}, "true"},
  };
  // Iterates by reference, because the failure message works out the row number from the row's
  // address in the table.
  for (const Row& row : rows) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(counting_outcome_text(event_holds_on_outcome(row.predicate, outcome, budget)), row.expected)
        << "row " << (&row - rows.data());
  }

  // Every visited node charges one operation, the terms after a false one
  // included; the 1,000,001st visit fails in the middle of an "all".
  const ResolvedPredicate all = All{{PositionIs{0, 0}, PositionIs{1, 0}, PositionIs{2, 0}}};
  ComputationBudget budget = start_computation_budget();
  ASSERT_EQ(counting_outcome_text(event_holds_on_outcome(all, outcome, budget)), "false");
  // One for the "all" and one for each of its three terms, although the first term is already
  // false.
  EXPECT_EQ(budget.integer_operations, 4u);
  // The "all" and its first term take the last two operations, so the second term is the one
  // refused.
  budget.integer_operations = kBudgetIntegerOperationLimit - 2;
  EXPECT_EQ(counting_outcome_text(event_holds_on_outcome(all, outcome, budget)),
            "computation_limit: Integer calculation reached one million operations.");
  // The refused charge stays on the counter, and the third term is never visited, or the counter
  // would stand higher.
  EXPECT_EQ(budget.integer_operations, kBudgetIntegerOperationLimit + 1);
}

// ---------------------------------------------------------------------------
// Filtered scans.

// Ordered 2 of 3 with repetition keeping the outcomes that hold m1: ranks
// 1, 3, 4, 5, 7 of the nine.
ResolvedChoice holds_m1() {
  // A base rank is 3 * first + second. Member 1 is therefore in rank 1 (0, 1), ranks 3 to 5 (1,
  // any) and rank 7 (2, 1).
  return counting_constrained("c", counting_named_draw("b", 3, 2, true, true),
                              resolved_predicate::Occurrences{1, "ge", 1});
}

// Prints the base ranks of the kept records and the counters, but not the scan's stop error.
// Without records the text reads "records | ".
std::string scan_summary(const MathOutcome<FilteredScan>& scan) {
  if (!scan) return scan.error().code + ": " + scan.error().message;
  std::string ranks;
  for (const JsonBox& record : scan->records) ranks += (*record)["rank"].get<std::string>() + " ";
  return "records " + ranks + "| " + scan->reason + " next " + scan->next_rank.get_str() + " matched " +
         std::to_string(scan->matched) + " scanned " + std::to_string(scan->scanned) +
         (scan->complete ? " complete" : " open");
}

TEST(CountingTraversalTest, ScanModesAndStops) {
  const ResolvedChoice node = holds_m1();
  // An empty "all" accepts each of the nine base outcomes, so every match number equals its base
  // rank.
  const ResolvedChoice every = counting_constrained("e", counting_named_draw("b", 3, 2, true, true),
                                                    resolved_predicate::All{});
  struct Row {
    const char* label;
    const ResolvedChoice& node;
    int start;
    bool collect;
    std::uint64_t limit;
    bool paged;
    std::uint64_t candidates_used;  // before the scan
    std::string expected;
  };
  // The third match is at rank 4, so that scan tests ranks 0 to 4 and stops. The fifth is at rank
  // 7; rank 8 is still untested, so the scan stays open although no match is left. The page from
  // rank 2 passes over rank 2 and fills with 3 and 4. With four candidates left, ranks 0 to 3 are
  // tested, which keeps 1 and 3.
  const std::vector<Row> rows = {
      // The candidate past the end is not counted as scanned.
      {"counting", node, 0, false, 0, false, 0, "records | workLimit next 9 matched 5 scanned 9 complete"},
      {"single match", node, 0, true, 3, false, 0, "records 4 | workLimit next 5 matched 3 scanned 5 open"},
      {"single last", node, 0, true, 5, false, 0, "records 7 | workLimit next 8 matched 5 scanned 8 open"},
      // The page fills on the last base outcome: the size test finds the end.
      {"filled at the end", every, 8, true, 1, true, 0, "records 8 | workLimit next 9 matched 1 scanned 1 complete"},
      {"page", node, 2, true, 2, true, 0, "records 3 4 | workLimit next 5 matched 2 scanned 3 open"},
      {"page to the end", node, 6, true, 5, true, 0, "records 7 | workLimit next 9 matched 1 scanned 3 complete"},
      {"page past the end", node, 9, true, 5, true, 0, "records | workLimit next 9 matched 0 scanned 0 complete"},
      {"candidate limit", node, 0, true, 5, true, kBudgetCandidateLimit - 4,
       "records 1 3 | workLimit next 4 matched 2 scanned 4 open"},
      {"no candidates left", node, 0, false, 0, false, kBudgetCandidateLimit,
       "records | workLimit next 0 matched 0 scanned 0 open"},
  };
  for (const Row& row : rows) {
    ComputationBudget budget = start_computation_budget();
    // Set before the scan, as if earlier scans on the same budget had used these candidates.
    budget.candidates = row.candidates_used;
    EXPECT_EQ(scan_summary(counting_scan_filtered(row.node, mpz_class(row.start), row.collect, row.limit, row.paged,
                                                  budget)),
              row.expected)
        << row.label;
  }

  ComputationBudget budget = start_computation_budget();
  // A plain arrangement is turned away before anything is charged, so the same budget can be used
  // for the next check.
  EXPECT_EQ(scan_summary(counting_scan_filtered(counting_named_draw("d", 2, 1, true, false), mpz_class(0), false, 0,
                                                false, budget)),
            "invalid_counting: Choose a filtered primitive.");
  // Three operations a candidate beside its unranking and predicate: the
  // limit ends the scan as a work limit, with what it found.
  budget.integer_operations = kBudgetIntegerOperationLimit - 2;
  EXPECT_EQ(scan_summary(counting_scan_filtered(node, mpz_class(0), true, 5, true, budget)),
            "records | workLimit next 0 matched 0 scanned 0 open");
}

TEST(CountingTraversalTest, PageRecordsStopAtTheByteLimit) {
  // m1's id alone passes the byte limit; m0 is small.
  ResolvedChoice base = counting_named_draw("b", 2, 2, true, true);
  // Changes the base before the two nodes below are built, since each of them gets its own copy.
  auto& members = *std::get<resolved_choice::Arrangement>(base).arrangement.members;
  members[1]["memberId"] = std::string(kCountingRowByteLimit, 'x');
  // Two members at length 2 make four base outcomes, and this node accepts them all. The next one
  // passes over rank 0, the only outcome without the big member.
  const ResolvedChoice every = counting_constrained("c", base, resolved_predicate::All{});
  const ResolvedChoice holds_big = counting_constrained("c", base, resolved_predicate::Occurrences{1, "ge", 1});

  ComputationBudget budget = start_computation_budget();
  // Rank 0 is m0 twice and fits. Rank 1 holds the big member and does not, so the page closes with
  // rank 1 as the next to visit.
  EXPECT_EQ(scan_summary(counting_scan_filtered(every, mpz_class(0), true, 4, true, budget)),
            "records 0 | recordLimit next 1 matched 1 scanned 1 open");
  // Here rank 1 is the first match and the page is still empty, so the same size is a failure
  // instead of a full page.
  EXPECT_EQ(scan_summary(counting_scan_filtered(holds_big, mpz_class(0), true, 4, true, budget)),
            "presentation_limit: This outcome exceeds the window limit.");
  // Outside page mode records are not measured.
  EXPECT_EQ(scan_summary(counting_scan_filtered(holds_big, mpz_class(0), true, 1, false, budget)),
            "records 1 | workLimit next 2 matched 1 scanned 2 open");
}

TEST(CountingTraversalTest, ConstrainedRanksNeedAFilteredScan) {
  const ResolvedChoice node = holds_m1();
  // The matches are at base ranks 1, 3, 4, 5 and 7. The one with ordinal 3 is base rank 5, which
  // is 1 * 3 + 2.
  EXPECT_EQ(enumerate_text(node, mpz_class(3)), print_json_value(named_outcome({1, 2})));
  // Five matches have ordinals 0 to 4. The scan runs to the end of the base before it answers
  // none.
  EXPECT_EQ(enumerate_text(node, mpz_class(5)), "none");

  // The base has a million times a million outcomes and the predicate accepts all of them, so the
  // refusals below are not due to missing outcomes.
  const ResolvedChoice wide = counting_constrained("w", counting_indexed_draw("b", 1'000'000, 2, true, true),
                                                   resolved_predicate::All{});
  test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // This ordinal fits a machine integer and is refused by the limit alone. The next one, 2 to the
  // power 64, does not fit an unsigned long at all, and both must give the same answer.
  EXPECT_EQ(counting_outcome_text(counting_enumerate_outcomes(wide, mpz_class(100'000), budget)),
            "computation_limit: This accepted ordinal requires a larger filtered traversal.");
  EXPECT_EQ(counting_outcome_text(counting_enumerate_outcomes(wide, mpz_class(1) << 64, budget)),
            "computation_limit: This accepted ordinal requires a larger filtered traversal.");
  // No candidate was used, so both refusals came before a scan began.
  EXPECT_EQ(budget.candidates, 0u);
  // 99,999 is scanned for: the work allowance ends that scan first here, and
  // the scan that did not reach the rank answers the allowance's refusal.
  EXPECT_EQ(counting_outcome_text(counting_enumerate_outcomes(wide, mpz_class(99'999), budget)),
            "computation_limit: Integer calculation reached one million operations.");
  // Both refusals carry the same code; the used candidates show that this one came from inside the
  // scan.
  EXPECT_GT(budget.candidates, 0u);
}

// A scan cut short by its budget never answers "no outcome has this rank" or
// a count: it answers the budget's own refusal, whichever stop it met.
TEST(CountingTraversalTest, AScanCutShortAnswersItsBudgetsRefusal) {
  const ResolvedChoice node = holds_m1();
  struct Row {
    const char* label;
    // Gets both the budget and its clock, so one table can hold stops that come from counters,
    // from the flag and from time.
    std::function<void(ComputationBudget&, test_support::ManualBudgetClock&)> spend;
    std::string refusal;
  };
  const std::vector<Row> rows = {
      {"deadline", [](ComputationBudget&, test_support::ManualBudgetClock& clock) { clock.pass_deadline(); },
       "computation_limit: The exact calculation reached its work or time limit."},
      {"cancel", [](ComputationBudget& budget, test_support::ManualBudgetClock&) { budget.cancel_flag->store(true); },
       "canceled: The calculation was canceled."},
      {"candidate limit",
       [](ComputationBudget& budget, test_support::ManualBudgetClock&) {
         // Leaves two candidates, which test ranks 0 and 1 and find one match. Four are needed, so
         // the scan's stop is the answer.
         budget.candidates = kBudgetCandidateLimit - 2;
       },
       "computation_limit: The predicate scan reached 100,000 candidates."},
      {"operation limit",
       [](ComputationBudget& budget, test_support::ManualBudgetClock&) {
         // Two operations are fewer than one candidate costs, so the scan ends before rank 0 is
         // unranked.
         budget.integer_operations = kBudgetIntegerOperationLimit - 2;
       },
       "computation_limit: Integer calculation reached one million operations."},
  };
  // Clock and budget are made anew for each row, so a passed deadline or a raised cancel flag does
  // not carry over into the next one.
  for (const Row& row : rows) {
    test_support::ManualBudgetClock clock;
    ComputationBudget budget = start_computation_budget(clock);
    row.spend(budget, clock);
    // Rank 3 is the fourth match, past where every stop above cuts the scan.
    EXPECT_EQ(counting_outcome_text(counting_enumerate_outcomes(node, mpz_class(3), budget)), row.refusal)
        << row.label;
  }
  // With room to finish, the same scan still finds the rank and the end.
  test_support::ManualBudgetClock clock;
  // One budget serves both calls below, since neither comes near a limit on a base of nine
  // outcomes.
  ComputationBudget fresh = start_computation_budget(clock);
  EXPECT_EQ(counting_outcome_text(counting_enumerate_outcomes(node, mpz_class(3), fresh)),
            print_json_value(named_outcome({1, 2})));
  // Here the scan does reach the end of the base, which is what allows it to say that the rank
  // does not exist.
  EXPECT_EQ(counting_outcome_text(counting_enumerate_outcomes(node, mpz_class(5), fresh)), "none");
}

}  // namespace
}  // namespace kelvra::core::traversal_test
