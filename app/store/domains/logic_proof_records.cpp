/*
 * Walks the recursive block tree of a proof, where an entry is either a line's step id or a nested
 * block, to find blocks and gather scopes, references and step ids. Templates hold the two block
 * searches, so stored and kernel trees are visited in the same order, and the exported overloads
 * only fix the block type. The collectors pass one vector down the recursion, which keeps the
 * visiting order. Nothing is kept between calls, and a returned block pointer points into the
 * caller's tree, so it must not outlive that tree.
 */
#include "app/store/domains/logic_proof_records.h"

#include <utility>
#include <variant>

#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

template <typename Block>
Block* find_block_in(Block& block, std::string_view id) {
  if (block.id == id) return &block;
  for (auto& entry : block.entries) {
    if (auto* nested = std::get_if<ProofBlock>(&entry)) {
      if (Block* found = find_block_in<Block>(*nested, id)) return found;
    }
  }
  return nullptr;
}

// The block an entry holds, of the stored tree or of the kernel's; null for
// a line.
const ProofBlock* nested_block_of(const ProofEntry& entry) { return std::get_if<ProofBlock>(&entry); }
ProofBlock* nested_block_of(ProofEntry& entry) { return std::get_if<ProofBlock>(&entry); }
// The kernel's variant wraps its block in a struct, so the inner member's address is returned;
// find_scope_in can then treat both trees alike.
core::logic::Block* nested_block_of(core::logic::Entry& entry) {
  auto* nested = std::get_if<core::logic::entry::Block>(&entry);
  return nested == nullptr ? nullptr : &nested->block;
}

// The scope is taken by value, so names added in one branch never reach its siblings. With x as p1
// at the root and x as p2 in a nested block, the nested scope maps x to p2, while the next sibling
// still sees p1.
template <typename Block>
std::optional<BlockScopeOf<Block>> find_scope_in(Block& block, std::string_view id,
                                                 core::logic::ParameterIdsByName scope) {
  // Runs before the id test so that a matching block's own parameter is in its scope; a plain
  // insert would keep the outer id for a repeated name.
  if (block.parameter) scope.insert_or_assign(block.parameter->display_name, block.parameter->id);
  if (block.id == id) return BlockScopeOf<Block>{&block, std::move(scope)};
  for (auto& entry : block.entries) {
    if (auto* nested = nested_block_of(entry)) {
      if (auto found = find_scope_in<Block>(*nested, id, scope)) return found;
    }
  }
  return std::nullopt;
}

void add_assumption_refs(const ProofBlock& block, std::vector<ItemRef>& refs) {
  if (block.assumption) refs.push_back(*block.assumption);
  for (const ProofEntry& entry : block.entries) {
    if (const auto* nested = std::get_if<ProofBlock>(&entry)) add_assumption_refs(*nested, refs);
  }
}

void add_step_ids(const ProofBlock& block, std::vector<std::string>& ids) {
  for (const ProofEntry& entry : block.entries) {
    if (const auto* line = std::get_if<std::string>(&entry)) {
      ids.push_back(*line);
    } else {
      // Relies on an entry being a line or a block: std::get would throw on a third alternative.
      add_step_ids(std::get<ProofBlock>(entry), ids);
    }
  }
}

// The conclusion.ref of a line step, when it reads as an ItemRef.
std::optional<ItemRef> line_conclusion_ref(const Step& step) {
  const nlohmann::json* ref = core::json_member(step.conclusion, "ref");
  if (ref == nullptr) return std::nullopt;
  // A ref that does not read is dropped without an error, so such a line counts as citing no
  // conclusion.
  auto read = core::read_json_value<ItemRef>(*ref);
  if (!read) return std::nullopt;
  return std::move(*read);
}

}  // namespace

ProofRef proof_ref_of(const Proof& proof) { return ProofRef{proof.proof_id, proof.id}; }

std::optional<std::string> step_logic_line_id(const Step& step) {
  if (!step.logic) return std::nullopt;
  if (const std::string* line_id = core::json_text_member(*step.logic, "lineId")) return *line_id;
  return std::nullopt;
}

const ProofBlock* find_proof_block(const ProofBlock& block, std::string_view id) {
  return find_block_in<const ProofBlock>(block, id);
}

ProofBlock* find_proof_block(ProofBlock& block, std::string_view id) { return find_block_in<ProofBlock>(block, id); }

// The scope starts empty, so parameters of blocks above the given root are not in the result.
std::optional<ConstBlockScope> find_block_scope(const ProofBlock& root, std::string_view id) {
  return find_scope_in<const ProofBlock>(root, id, {});
}

std::optional<BlockScope> find_block_scope(ProofBlock& root, std::string_view id) {
  return find_scope_in<ProofBlock>(root, id, {});
}

std::optional<KernelBlockScope> find_block_scope(core::logic::Block& root, std::string_view id) {
  return find_scope_in<core::logic::Block>(root, id, {});
}

std::vector<ItemRef> collect_proof_item_refs(const ProofBlock& block) {
  std::vector<ItemRef> refs;
  add_assumption_refs(block, refs);
  return refs;
}

// Entries s1, a block of s2 and s3, then s4 give s1, s2, s3, s4.
std::vector<std::string> collect_proof_step_ids(const ProofBlock& block) {
  std::vector<std::string> ids;
  add_step_ids(block, ids);
  return ids;
}

bool proof_tree_contains_line(const ProofBlock& block, std::string_view step_id) {
  for (const ProofEntry& entry : block.entries) {
    if (const auto* line = std::get_if<std::string>(&entry)) {
      if (*line == step_id) return true;
    } else if (proof_tree_contains_line(std::get<ProofBlock>(entry), step_id)) {
      return true;
    }
  }
  return false;
}

// Works on a copy of the premises. Premises A and B, goal C and a root assumption A give A, B, C,
// A.
std::vector<ItemRef> proof_head_refs(const Proof& proof) {
  std::vector<ItemRef> refs = proof.premises;
  if (proof.goal) refs.push_back(*proof.goal);
  const std::vector<ItemRef> assumptions = collect_proof_item_refs(proof.root);
  refs.insert(refs.end(), assumptions.begin(), assumptions.end());
  return refs;
}

// Existing elements stay, so one vector can gather the references of several lines.
void append_line_refs(const Step& step, std::vector<ItemRef>& refs) {
  if (auto conclusion = line_conclusion_ref(step)) refs.push_back(std::move(*conclusion));
  refs.insert(refs.end(), step.premises.begin(), step.premises.end());
}

}  // namespace kelvra::app
