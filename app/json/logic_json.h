#pragma once

// Stored records of the logic workspace. A LogicContext is one version of a
// logic item's signature and its correspondence with the notebook's
// mathematics; a Proof is one version of a proof, whose tree of ProofBlock
// boxes names its lines by id. Every key is written, an absent optional as
// null; the readers refuse keys they do not know (the ItemRefs inside skip
// them) and a key given twice.
//
//   LogicContext: kind, id, notebookId, parentId, scopeId, profile, domain,
//     signature, correspondence (profile, domain and correspondence are kept
//     as given, null included)
//   Proof: id, notebookId, proofId, parentVersionId, title, contextVersionId,
//     premises, goal, root, goalStepId, models
//   ProofBlock: id, kind, assumption, parameter, entries
//
// A ProofEntry carries no tag: a string is the id of a line, anything else
// must read as a nested block. A nested block that fails to read, at any
// depth, reports only that its outermost entry matched neither form.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/logic/formula.h"
#include "core/logic/proof.h"

namespace kelvra::app {

struct LogicContext {
  std::string kind;  // "logic" for contexts the logic workspace makes
  std::string id;    // this version
  std::string notebook_id;
  std::optional<std::string> parent_id;
  std::string scope_id;
  core::JsonBox profile;
  core::JsonBox domain;
  std::vector<core::logic::Symbol> signature;
  core::JsonBox correspondence;

  friend bool operator==(const LogicContext&, const LogicContext&) = default;
};

struct ProofEntry;

struct ProofBlock {
  std::string id;
  core::logic::BlockKind kind = core::logic::BlockKind::Root;
  std::optional<ItemRef> assumption;  // the item assumed at the head of the block
  std::optional<core::logic::ProofParameter> parameter;
  std::vector<ProofEntry> entries;  // in proof order

  friend bool operator==(const ProofBlock&, const ProofBlock&) = default;
};

// The id of a proof line, or a nested block.
struct ProofEntry : std::variant<std::string, ProofBlock> {
  using variant::variant;
};

struct Proof {
  std::string id;  // this version
  std::string notebook_id;
  std::string proof_id;  // the proof across its versions
  std::optional<std::string> parent_version_id;
  std::string title;
  std::string context_version_id;  // the LogicContext version it is written against
  std::vector<ItemRef> premises;
  std::optional<ItemRef> goal;
  ProofBlock root;
  std::optional<std::string> goal_step_id;  // the root-level line that derives the goal
  std::vector<core::JsonBox> models;        // kept as given

  friend bool operator==(const Proof&, const Proof&) = default;
};

const core::JsonRecord<LogicContext>& json_record(core::JsonType<LogicContext>);
const core::JsonRecord<ProofBlock>& json_record(core::JsonType<ProofBlock>);
const core::JsonRecord<Proof>& json_record(core::JsonType<Proof>);

nlohmann::json wire_write_logic_context_value(const LogicContext& context);
nlohmann::json wire_write_proof_value(const Proof& proof);
nlohmann::json wire_write_proof_block_value(const ProofBlock& block);
nlohmann::json wire_write_proof_ref_value(const ProofRef& ref);
// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_logic_context_json(const LogicContext& context);
core::JsonResult<std::string> wire_write_proof_json(const Proof& proof);
core::JsonResult<std::string> wire_write_proof_block_json(const ProofBlock& block);
core::JsonResult<std::string> wire_write_proof_ref_json(const ProofRef& ref);

core::JsonResult<LogicContext> wire_read_logic_context_json(std::string_view text);
core::JsonResult<Proof> wire_read_proof_json(std::string_view text);
core::JsonResult<ProofBlock> wire_read_proof_block_json(std::string_view text);
core::JsonResult<ProofEntry> wire_read_proof_entry_json(std::string_view text);

// Key positions in declared order, or the unknown-field error listing the keys.
core::JsonResult<std::size_t> wire_read_logic_context_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_proof_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_proof_block_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_proof_ref_field(std::string_view key);

// True when every entry's id (a line's id, a block's own id) is among `ids`;
// true for no entries.
bool proof_entries_all_listed(std::span<const ProofEntry> entries, std::span<const std::string> ids);
// True when some entry is the line `id`; nested blocks are not searched and a
// block with that id does not count.
bool proof_entries_contain_line(std::span<const ProofEntry> entries, std::string_view id);

}  // namespace kelvra::app

namespace kelvra::core {

// Untagged: a string is a line id, else the value is tried as a block.
template <>
struct JsonCodec<app::ProofEntry> {
  static bool read(const JsonNode& node, JsonReadContext& context, app::ProofEntry& out);
  static void write_text(const app::ProofEntry& entry, JsonTextWriter& writer);
  static nlohmann::json write_value(const app::ProofEntry& entry);
};

}  // namespace kelvra::core
