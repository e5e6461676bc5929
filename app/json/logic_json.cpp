/*
 * Maps the logic workspace's stored records to and from JSON. Each record type has a table of
 * fields, and the thin read, write and key-matching functions hand their work to generic code that
 * uses it. Proof entries have no table: their codec tries a string and then a block, and blocks
 * hold entries in turn, so reading and writing recurse through the proof tree. The two helpers at
 * the end look at one level of entries and do not descend.
 */
#include "app/json/logic_json.h"

#include <algorithm>

#include "core/json/codec_value.h"
#include "core/json/name_match.h"
#include "core/wire/block_kind_json.h"
#include "core/wire/logic_json.h"
#include "core/wire/proof_json.h"

namespace kelvra::core {

// The forms are tried in the order listed. When neither reads, the error names ProofEntry and the
// block's own message is lost, so a missing `kind` inside a nested block is not reported as such.
bool JsonCodec<app::ProofEntry>::read(const JsonNode& node, JsonReadContext& context, app::ProofEntry& out) {
  return read_json_untagged<app::ProofEntry>(node, context, out, "ProofEntry",
                                             {[](const JsonNode& n, JsonReadContext& c, app::ProofEntry& entry) {
                                                // Read into a local, so `entry` takes the string
                                                // alternative only once the read has succeeded.
                                                std::string line_id;
                                                if (!JsonCodec<std::string>::read(n, c, line_id)) return false;
                                                entry = std::move(line_id);
                                                return true;
                                              },
                                              [](const JsonNode& n, JsonReadContext& c, app::ProofEntry& entry) {
                                                app::ProofBlock block;
                                                // Reading a block reads its `entries`, which comes
                                                // back to this codec for each one; this is where the
                                                // recursion happens.
                                                if (!JsonCodec<app::ProofBlock>::read(n, c, block)) return false;
                                                entry = std::move(block);
                                                return true;
                                              }});
}

void JsonCodec<app::ProofEntry>::write_text(const app::ProofEntry& entry, JsonTextWriter& writer) {
  if (const auto* line_id = std::get_if<std::string>(&entry)) {
    JsonCodec<std::string>::write_text(*line_id, writer);
  } else {
    // With the string ruled out, a block is the one alternative left; std::get would throw on a
    // variant left valueless.
    JsonCodec<app::ProofBlock>::write_text(std::get<app::ProofBlock>(entry), writer);
  }
}

nlohmann::json JsonCodec<app::ProofEntry>::write_value(const app::ProofEntry& entry) {
  if (const auto* line_id = std::get_if<std::string>(&entry)) return *line_id;
  return JsonCodec<app::ProofBlock>::write_value(std::get<app::ProofBlock>(entry));
}

}  // namespace kelvra::core

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

// The order of the fields is part of the format: it sets the key order of stored text, the
// positions of the array form and the index that key matching returns. `kind` is 0 and
// `correspondence` is 8, so moving a field changes all three.
const core::JsonRecord<LogicContext>& json_record(core::JsonType<LogicContext>) {
  static const core::JsonRecord<LogicContext> record(
      "LogicContext", JsonUnknownKeys::Refuse,
      {json_field<&LogicContext::kind>("kind"), json_field<&LogicContext::id>("id"),
       json_field<&LogicContext::notebook_id>("notebookId"), json_field<&LogicContext::parent_id>("parentId"),
       json_field<&LogicContext::scope_id>("scopeId"), json_field<&LogicContext::profile>("profile"),
       json_field<&LogicContext::domain>("domain"), json_field<&LogicContext::signature>("signature"),
       json_field<&LogicContext::correspondence>("correspondence")});
  return record;
}

// A missing `kind` is refused although the struct defaults it to Root. An absent `assumption` or
// `parameter` reads as none and is written back as null.
const core::JsonRecord<ProofBlock>& json_record(core::JsonType<ProofBlock>) {
  static const core::JsonRecord<ProofBlock> record(
      "ProofBlock", JsonUnknownKeys::Refuse,
      {json_field<&ProofBlock::id>("id"), json_field<&ProofBlock::kind>("kind"),
       json_field<&ProofBlock::assumption>("assumption"), json_field<&ProofBlock::parameter>("parameter"),
       json_field<&ProofBlock::entries>("entries")});
  return record;
}

// `parentVersionId`, `goal` and `goalStepId` may be absent in an object. `models` may be empty but
// must be present, and the array form needs all eleven positions.
const core::JsonRecord<Proof>& json_record(core::JsonType<Proof>) {
  static const core::JsonRecord<Proof> record(
      "Proof", JsonUnknownKeys::Refuse,
      {json_field<&Proof::id>("id"), json_field<&Proof::notebook_id>("notebookId"),
       json_field<&Proof::proof_id>("proofId"), json_field<&Proof::parent_version_id>("parentVersionId"),
       json_field<&Proof::title>("title"), json_field<&Proof::context_version_id>("contextVersionId"),
       json_field<&Proof::premises>("premises"), json_field<&Proof::goal>("goal"), json_field<&Proof::root>("root"),
       json_field<&Proof::goal_step_id>("goalStepId"), json_field<&Proof::models>("models")});
  return record;
}

// These build JSON values, whose objects keep their keys sorted; the text writers below keep the
// declared order instead. The two outputs hold the same data but generally differ as text.
nlohmann::json wire_write_logic_context_value(const LogicContext& context) { return core::write_json_value(context); }
nlohmann::json wire_write_proof_value(const Proof& proof) { return core::write_json_value(proof); }
nlohmann::json wire_write_proof_block_value(const ProofBlock& block) { return core::write_json_value(block); }
nlohmann::json wire_write_proof_ref_value(const ProofRef& ref) { return core::write_json_value(ref); }

core::JsonResult<std::string> wire_write_logic_context_json(const LogicContext& context) {
  return core::write_json_text(context);
}
core::JsonResult<std::string> wire_write_proof_json(const Proof& proof) { return core::write_json_text(proof); }
core::JsonResult<std::string> wire_write_proof_block_json(const ProofBlock& block) {
  return core::write_json_text(block);
}
core::JsonResult<std::string> wire_write_proof_ref_json(const ProofRef& ref) { return core::write_json_text(ref); }

core::JsonResult<LogicContext> wire_read_logic_context_json(std::string_view text) {
  return core::read_json_text<LogicContext>(text);
}
core::JsonResult<Proof> wire_read_proof_json(std::string_view text) { return core::read_json_text<Proof>(text); }
core::JsonResult<ProofBlock> wire_read_proof_block_json(std::string_view text) {
  return core::read_json_text<ProofBlock>(text);
}
// Takes a complete JSON value, so a line id must come with its quotes: the text "s1" in quotes
// reads as the line s1.
core::JsonResult<ProofEntry> wire_read_proof_entry_json(std::string_view text) {
  return core::read_json_text<ProofEntry>(text);
}

core::JsonResult<std::size_t> wire_read_logic_context_field(std::string_view key) {
  return core::match_json_record_field<LogicContext>(key);
}
core::JsonResult<std::size_t> wire_read_proof_field(std::string_view key) {
  return core::match_json_record_field<Proof>(key);
}
core::JsonResult<std::size_t> wire_read_proof_block_field(std::string_view key) {
  return core::match_json_record_field<ProofBlock>(key);
}
core::JsonResult<std::size_t> wire_read_proof_ref_field(std::string_view key) {
  return core::match_json_record_field<ProofRef>(key);
}

namespace {

// Returns a reference into `entry`, valid no longer than the entry itself.
const std::string& proof_entry_id(const ProofEntry& entry) {
  if (const auto* line_id = std::get_if<std::string>(&entry)) return *line_id;
  return std::get<ProofBlock>(entry).id;
}

}  // namespace

// Ids in `ids` that match no entry are ignored, and order does not matter. A block counts by its
// own id and its inner lines are not looked up: for line s1 and block b1 holding s2, the ids s1
// and s2 give false because b1 is missing. Each entry scans `ids` from the start, so the cost
// grows with the product of the two lengths.
bool proof_entries_all_listed(std::span<const ProofEntry> entries, std::span<const std::string> ids) {
  return std::ranges::all_of(
      entries, [&](const ProofEntry& entry) { return std::ranges::find(ids, proof_entry_id(entry)) != ids.end(); });
}

bool proof_entries_contain_line(std::span<const ProofEntry> entries, std::string_view id) {
  return std::ranges::any_of(entries, [&](const ProofEntry& entry) {
    const auto* line_id = std::get_if<std::string>(&entry);
    // The null test must come first, since get_if gives null for a block.
    return line_id != nullptr && *line_id == id;
  });
}

}  // namespace kelvra::app
