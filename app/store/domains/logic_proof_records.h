#pragma once

// Small operations on the stored records of logic proofs: the reference of a
// proof version, the line id a step keeps, the walks over a proof's block
// tree that tell which blocks, assumption items and lines it holds, and the
// item references a version and its lines cite. None of them fails. They
// read only records, so the logic store follows the same walks when it loads
// a proof with what it cites.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "core/logic/formula_reader.h"

namespace kelvra::app {

// {proofId: the version's proofId, versionId: the version's own id}.
ProofRef proof_ref_of(const Proof& proof);

// The "lineId" a working step's logic record keeps when the record is an
// object and the member a JSON text; none otherwise (a step without one
// included).
std::optional<std::string> step_logic_line_id(const Step& step);

// The block with this id: the block itself, else the first match depth
// first among its nested blocks (a nested block before its own entries).
// Null when none has it.
const ProofBlock* find_proof_block(const ProofBlock& block, std::string_view id);
ProofBlock* find_proof_block(ProofBlock& block, std::string_view id);

// A block of a proof's tree with the local objects a text inside it may
// name: the parameters of the blocks on the path from the root to it, the
// block itself included, by display name (a deeper block's name shadows a
// shallower one's).
template <typename Block>
struct BlockScopeOf {
  Block* block;
  core::logic::ParameterIdsByName scope;
};
using BlockScope = BlockScopeOf<ProofBlock>;
using ConstBlockScope = BlockScopeOf<const ProofBlock>;
using KernelBlockScope = BlockScopeOf<core::logic::Block>;

// The block with this id, searched as `find_proof_block` searches, with its
// scope; none when no block has it.
std::optional<ConstBlockScope> find_block_scope(const ProofBlock& root, std::string_view id);
std::optional<BlockScope> find_block_scope(ProofBlock& root, std::string_view id);
// The same search in the kernel's form of the tree.
std::optional<KernelBlockScope> find_block_scope(core::logic::Block& root, std::string_view id);

// The assumption references of the block and of every block nested in it,
// in pre-order: a block's own assumption first, then its nested blocks'.
// Duplicates stay.
std::vector<ItemRef> collect_proof_item_refs(const ProofBlock& block);

// The step ids of the tree's lines, depth first in entry order: a nested
// block's lines stand where the block stands.
std::vector<std::string> collect_proof_step_ids(const ProofBlock& block);

// Whether the tree holds a line with this step id, at any depth.
bool proof_tree_contains_line(const ProofBlock& block, std::string_view step_id);

// The references a proof version cites by itself, in the order the stored
// proof gives them: premises, goal, then the block assumptions as
// `collect_proof_item_refs` walks them. Duplicates stay.
std::vector<ItemRef> proof_head_refs(const Proof& proof);

// Appends what a line step cites: its conclusion's `ref` when that reads as
// an ItemRef, then its premises.
void append_line_refs(const Step& step, std::vector<ItemRef>& refs);

}  // namespace kelvra::app
