/*
 * Checks the functions that work on a proof tree held in memory: building a reference from a
 * proof, reading a line id out of a step's logic JSON, finding a block by id, and collecting
 * assumptions and line ids. No store is opened. The lookup and collecting tests share one sample
 * tree, whose nesting and repeated id fix the order they expect.
 */
#include "app/store/domains/logic_proof_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::app::proof_records_test {
namespace {

using nlohmann::json;

ProofEntry line(std::string id) { return ProofEntry{std::move(id)}; }

// The kind follows from the assumption: Assumption with one, Arbitrary without. A root has to be
// given its kind afterwards, as sample_tree does.
ProofBlock block(std::string id, std::optional<ItemRef> assumption, std::vector<ProofEntry> entries) {
  ProofBlock result;
  result.id = std::move(id);
  result.kind = assumption ? core::logic::BlockKind::Assumption : core::logic::BlockKind::Arbitrary;
  result.assumption = std::move(assumption);
  result.entries = std::move(entries);
  return result;
}

// root: [s1, A (assumes a) [s2, B (assumes b) [s3]], C (no assumption) [s4, B' (assumes c)]], s5
// B' repeats the id B deeper and later: the first match depth first wins.
ProofBlock sample_tree() {
  ProofBlock inner_b = block("B", ItemRef{"b", "b@1"}, {line("s3")});
  ProofBlock a = block("A", ItemRef{"a", "a@1"}, {line("s2"), ProofEntry{inner_b}});
  ProofBlock repeated = block("B", ItemRef{"c", "c@1"}, {});
  ProofBlock c = block("C", std::nullopt, {line("s4"), ProofEntry{repeated}});
  ProofBlock root = block("root", std::nullopt, {line("s1"), ProofEntry{a}, ProofEntry{c}, line("s5")});
  root.kind = core::logic::BlockKind::Root;
  return root;
}

TEST(ProofRecords, ReferenceTakesTheProofIdAndTheVersionsOwnId) {
  Proof proof;
  proof.id = "A";
  proof.proof_id = "B";
  // The two ids differ so that swapped fields would show up as {"A", "B"}.
  EXPECT_EQ(proof_ref_of(proof), (ProofRef{"B", "A"}));
}

// An empty string is still text and comes back as "", not as nullopt. An object inside an array is
// not searched.
TEST(ProofRecords, StepLineIdIsATextMemberOfAnObjectOnly) {
  const struct {
    json logic;
    std::optional<std::string> expected;
  } cases[] = {
      {{{"lineId", "L"}, {"other", 1}}, "L"},
      {{{"lineId", ""}}, ""},
      {{{"lineId", 7}}, std::nullopt},
      {{{"lineId", nullptr}}, std::nullopt},
      {json::object(), std::nullopt},
      {json::array({json{{"lineId", "L"}}}), std::nullopt},
      {"L", std::nullopt},
  };
  for (const auto& c : cases) {
    Step step;
    step.logic = c.logic;
    EXPECT_EQ(step_logic_line_id(step), c.expected) << c.logic.dump();
  }
  EXPECT_EQ(step_logic_line_id(Step{}), std::nullopt);
}

TEST(ProofRecords, BlocksAreFoundDepthFirstAndTheRootItself) {
  ProofBlock root = sample_tree();
  EXPECT_EQ(find_proof_block(root, "root"), &root);
  const ProofBlock* b = find_proof_block(std::as_const(root), "B");
  ASSERT_NE(b, nullptr);
  // b@1 belongs to the B nested in A; the later B under C would give c@1.
  EXPECT_EQ(b->assumption, (ItemRef{"b", "b@1"}));
  EXPECT_EQ(find_proof_block(root, "C")->entries.size(), 2u);
  EXPECT_EQ(find_proof_block(root, "s1"), nullptr);  // a line is no block
  EXPECT_EQ(find_proof_block(root, "missing"), nullptr);
  // The mutable lookup answers the block in place.
  find_proof_block(root, "A")->entries.push_back(line("s6"));
  EXPECT_TRUE(proof_tree_contains_line(root, "s6"));
}

TEST(ProofRecords, WalksCollectAssumptionsInPreOrderAndLinesWhereTheyStand) {
  const ProofBlock root = sample_tree();
  // The second block named B still adds its c@1, so a repeated block id drops no assumption.
  EXPECT_EQ(collect_proof_item_refs(root),
            (std::vector<ItemRef>{{"a", "a@1"}, {"b", "b@1"}, {"c", "c@1"}}));
  EXPECT_EQ(collect_proof_step_ids(root), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5"}));
  for (const char* id : {"s1", "s3", "s5"}) EXPECT_TRUE(proof_tree_contains_line(root, id)) << id;
  // Blocks do not count as lines, and "s" shows that an id must match whole, not as a prefix.
  for (const char* id : {"A", "root", "s"}) EXPECT_FALSE(proof_tree_contains_line(root, id)) << id;
  EXPECT_TRUE(collect_proof_item_refs(block("root", std::nullopt, {})).empty());
}

}  // namespace
}  // namespace kelvra::app::proof_records_test
