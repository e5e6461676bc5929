/*
 * Turns stored proof blocks into the kernel's blocks, and copies proof lines onto fresh working
 * steps when what they rest on has changed. Both walks take entries in order, go into a nested
 * block before the entry after it, and stop at the first failure. The copying walk shares one
 * `RetainWalk`, whose map of old to new step ids grows with each copy, so a line finds the new ids
 * of the lines before it. `apply_premise_mapping` checks its whole request first and then starts
 * that walk with an empty map.
 */
#include "app/foundation/logic/proof_lines.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/review_helpers.h"
#include "app/identity/logic.h"
#include "app/store/record_readers.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The pointer aims into `steps` and goes stale when that vector grows, so `retain_line` copies the
// step before it appends to the change.
const Step* find_line_step(std::span<const Step> steps, std::string_view id) {
  const auto found = std::ranges::find(steps, id, &Step::id);
  return found == steps.end() ? nullptr : &*found;
}

// The formula of the line's conclusion item, or none when it cannot be
// found or read: the kernel rejects such a line itself.
std::optional<core::logic::Formula> line_formula(const MathDocumentState& state, const Step& step) {
  auto reference = parse_record_value<ItemRef>(core::json_member_or_null(step.conclusion, "ref"));
  // The read error is dropped on purpose: an empty formula lets the remaining lines still be built
  // and checked.
  if (!reference) return std::nullopt;
  auto formula = read_referenced_logic_formula(state, *reference);
  if (!formula) return std::nullopt;
  return std::move(*formula);
}

// The id and the version are read independently. A rule {other, implies_elim, 1} leaves the id
// empty but still sets version 1; a version such as -1 or 1.0 is not read and leaves 0.
void read_line_rule(const std::optional<nlohmann::json>& rule, core::logic::Line& line) {
  if (!rule) return;
  const std::string* profile = core::json_text_member(*rule, "profile");
  const std::string* id = core::json_text_member(*rule, "id");
  if (profile != nullptr && *profile == kLogicProfileId && id != nullptr) line.rule = *id;
  if (const auto version = core::json_as_unsigned(core::json_member_or_null(*rule, "version"))) {
    // The cap must come before the narrowing: 300 becomes 255, while a bare cast to eight bits
    // would wrap it to 44.
    line.rule_version = static_cast<std::uint8_t>(std::min(*version, core::logic::kLogicRuleVersionMax));
  }
}

// A step that is absent, has no logic evidence or has unreadable citations or subproofs fails the
// whole build. A missing formula, rule or arguments object is passed on, and the kernel reports it
// on that line alone.
Result<core::logic::Line> build_line(const MathDocumentState& state, const std::string& step_id) {
  const Step* step = find_line_step(state.steps, step_id);
  if (step == nullptr) return std::unexpected(invalid_request_error("A proof line is unavailable."));
  if (!step->logic) return std::unexpected(invalid_request_error("This line has no logical scope."));
  const nlohmann::json& logic = *step->logic;
  core::logic::Line line;
  line.id = step_id;
  line.formula = line_formula(state, *step);
  // Citations that are absent or not a list count as none. Subproofs are stricter: an absent list
  // reaches its reader as null and is refused.
  if (const nlohmann::json* citations = core::json_member(logic, "citations");
      citations != nullptr && citations->is_array()) {
    auto read = read_line_citations(citations->get_ref<const nlohmann::json::array_t&>());
    if (!read) return std::unexpected(std::move(read.error()));
    line.citations = std::move(*read);
  }
  read_line_rule(step->rule, line);
  auto subproofs = wire_read_subproof_list_value(core::json_member_or_null(logic, "subproofs"));
  if (!subproofs) return std::unexpected(std::move(subproofs.error()));
  line.subproofs = std::move(*subproofs);
  // Passed on unread; absent arguments become JSON null, which the kernel answers with a
  // diagnostic for this line.
  line.arguments = core::json_member_or_null(logic, "arguments");
  return line;
}

// ---------------------------------------------------------------------------
// Retaining lines.

struct RetainWalk {
  // The walk borrows the caller's objects, so each processed line shows there at once, even if a
  // later one fails.
  Proof& proof;
  const MathDocumentState& state;
  Document& document;
  MathDocumentChange& change;
  const LogicContext& context;
  const std::map<std::string, ItemRef>& premise_mapping;
  // Old step id to new. For `Dependents` it must already hold the revised line, or no line would
  // match.
  std::map<std::string, std::string>& step_ids;
  RetainedLines lines;
  // Kept apart until the walk ends, so that an unset value can tell that no copied line was the
  // goal.
  std::optional<std::string> moved_goal;
};

// Null covers an id that is absent, is not text or has not moved; callers leave the value alone in
// all three cases.
const std::string* mapped_step_id(const std::map<std::string, std::string>& step_ids, const nlohmann::json& value,
                                  std::string_view key) {
  const std::string* id = core::json_text_member(value, key);
  if (id == nullptr) return nullptr;
  const auto found = step_ids.find(*id);
  return found == step_ids.end() ? nullptr : &found->second;
}

// The member `key` of an object when it is an array, else null; const or
// not as the value is.
template <typename Json>
auto* array_member(Json& value, std::string_view key) {
  using Array = std::conditional_t<std::is_const_v<Json>, const nlohmann::json::array_t, nlohmann::json::array_t>;
  // Evidence that is not an object is treated as having no such list.
  if (!value.is_object()) return static_cast<Array*>(nullptr);
  const auto found = value.find(key);
  return found != value.end() && found->is_array() ? found->template get_ptr<Array*>() : nullptr;
}

// Whether a line cites, or concludes a subproof with, a line that moved.
bool rests_on_moved_line(const Step& step, const std::map<std::string, std::string>& step_ids) {
  // Only direct links are tested. Indirect ones are caught because copies join `step_ids` during
  // the walk: with s2 revised, s3 is copied first, and a later line citing only s3 then matches
  // too.
  if (!step.logic) return false;
  if (const auto* citations = array_member(**step.logic, "citations")) {
    for (const nlohmann::json& citation : *citations) {
      const std::string* kind = core::json_text_member(citation, "kind");
      if (kind != nullptr && *kind == "step" && mapped_step_id(step_ids, citation, "stepId") != nullptr) return true;
    }
  }
  if (const auto* subproofs = array_member(**step.logic, "subproofs")) {
    for (const nlohmann::json& subproof : *subproofs) {
      if (mapped_step_id(step_ids, subproof, "conclusionStepId") != nullptr) return true;
    }
  }
  return false;
}

// Edits the copy's evidence in place. Ids without a mapping and members such as `lineId` and
// `arguments` stay as they were, so the copy remains the same line to later versions.
void rewrite_line_evidence(nlohmann::json& logic, const RetainWalk& walk) {
  if (auto* citations = array_member(logic, "citations")) {
    for (nlohmann::json& citation : *citations) {
      const std::string* kind = core::json_text_member(citation, "kind");
      if (kind == nullptr) continue;
      if (*kind == "premise") {
        const std::string* version_id = core::json_text_member(core::json_member_or_null(citation, "itemRef"), "versionId");
        if (version_id == nullptr) continue;
        // The lookup uses the version id alone, but the whole item reference is replaced.
        if (const auto mapped = walk.premise_mapping.find(*version_id); mapped != walk.premise_mapping.end()) {
          citation["itemRef"] = core::write_json_value(mapped->second);
        }
      } else if (*kind == "step") {
        if (const std::string* moved = mapped_step_id(walk.step_ids, citation, "stepId")) citation["stepId"] = *moved;
      }
    }
  }
  if (auto* subproofs = array_member(logic, "subproofs")) {
    for (nlohmann::json& subproof : *subproofs) {
      if (const std::string* moved = mapped_step_id(walk.step_ids, subproof, "conclusionStepId")) {
        subproof["conclusionStepId"] = *moved;
      }
    }
  }
}

Result<void> retain_line(std::string& entry, RetainWalk& walk) {
  // The change is searched first because a step made by the same edit, such as the revised line's,
  // is not in the state yet.
  const Step* found = find_line_step(walk.change.steps, entry);
  if (found == nullptr) found = find_line_step(walk.state.steps, entry);
  if (found == nullptr) return std::unexpected(invalid_request_error("A retained step is missing."));
  // Returns before anything is touched, so an unaffected line keeps its step, its context version
  // and its evidence ids.
  if (walk.lines == RetainedLines::Dependents && !rests_on_moved_line(*found, walk.step_ids)) return {};

  Step copy = *found;
  copy.id = new_uuid_text();
  copy.context_version_id = walk.context.id;
  copy.evidence_ids.clear();
  if (copy.logic) rewrite_line_evidence(**copy.logic, walk);
  // In a rebase each copy keeps its conclusion item, so only premises named by the mapping can
  // change and replacing them by version is enough.
  if (walk.lines == RetainedLines::All) {
    for (ItemRef& premise : copy.premises) {
      if (const auto mapped = walk.premise_mapping.find(premise.version_id); mapped != walk.premise_mapping.end()) {
        premise = mapped->second;
      }
    }
  } else {
    const nlohmann::json& citations =
        copy.logic ? core::json_member_or_null(*copy.logic, "citations") : core::json_null();
    // A revised line concludes a new item, so premises are resolved afresh: a line citing bc@1 and
    // s2 goes from bc@1, l2@1 to bc@1, l2@2. This relies on the citations having been rewritten
    // and on the tree already naming the new steps.
    auto premises = resolve_logic_citations(walk.state, walk.proof,
                                            citations.is_array() ? citations : nlohmann::json::array(),
                                            walk.change.steps);
    if (!premises) return std::unexpected(std::move(premises.error()));
    copy.premises = std::move(*premises);
  }

  // `entry` is the string in the proof tree and still holds the old id here. The removal, the goal
  // comparison and the map key all need that id, so it is overwritten only after them.
  std::erase(walk.document.working_step_ids, entry);
  walk.document.working_step_ids.push_back(copy.id);
  if (walk.proof.goal_step_id == entry) walk.moved_goal = copy.id;
  walk.step_ids[entry] = copy.id;
  entry = copy.id;
  // Moved last, since `copy.id` is read by the lines above.
  walk.change.steps.push_back(std::move(copy));
  return {};
}

// Entries are taken by reference so that new ids land in the tree. A nested block is finished
// before the next entry, so a line that discharges it finds the new id of its concluding line.
Result<void> retain_block(ProofBlock& block, RetainWalk& walk) {
  for (ProofEntry& entry : block.entries) {
    auto retained = std::holds_alternative<std::string>(entry) ? retain_line(std::get<std::string>(entry), walk)
                                                               : retain_block(std::get<ProofBlock>(entry), walk);
    if (!retained) return retained;
  }
  return {};
}

}  // namespace

// Calls itself for a nested block and hands that block's error back unchanged.
Result<core::logic::Block> logic_build_proof_block(const MathDocumentState& state, const ProofBlock& block) {
  core::logic::Block built;
  built.entries.reserve(block.entries.size());
  for (const ProofEntry& entry : block.entries) {
    if (const auto* step_id = std::get_if<std::string>(&entry)) {
      auto line = build_line(state, *step_id);
      if (!line) return std::unexpected(std::move(line.error()));
      built.entries.push_back(core::logic::entry::Line{std::move(*line)});
    } else {
      auto nested = logic_build_proof_block(state, std::get<ProofBlock>(entry));
      if (!nested) return std::unexpected(std::move(nested.error()));
      built.entries.push_back(core::logic::entry::Block{std::move(*nested)});
    }
  }
  built.id = block.id;
  built.kind = block.kind;
  built.parameter = block.parameter;
  // An assumption that cannot be read fails the build, unlike a line's conclusion, which only
  // leaves the formula empty.
  if (block.assumption) {
    auto formula = read_referenced_logic_formula(state, *block.assumption);
    if (!formula) return std::unexpected(std::move(formula.error()));
    built.assumption = std::move(*formula);
  }
  return built;
}

Result<void> logic_retain_proof_steps(Proof& proof, const MathDocumentState& state, Document& document,
                                      MathDocumentChange& change, const LogicContext& context,
                                      const std::map<std::string, ItemRef>& premise_mapping,
                                      std::map<std::string, std::string>& step_ids, RetainedLines lines) {
  RetainWalk walk{proof, state, document, change, context, premise_mapping, step_ids, lines, std::nullopt};
  if (auto retained = retain_block(proof.root, walk); !retained) return retained;
  if (walk.moved_goal) {
    proof.goal_step_id = std::move(walk.moved_goal);
  } else if (lines == RetainedLines::All) {
    // Every line was copied and none was the goal, so the old goal id names no line of this tree.
    // Under `Dependents` a goal that did not move is still in the tree and stays.
    proof.goal_step_id.reset();
  }
  return {};
}

Result<void> apply_premise_mapping(const MathDocumentState& state, Proof& proof, Document& document,
                                   MathDocumentChange& change, const LogicContext& context,
                                   const LogicRequest& request) {
  const std::optional<nlohmann::json>& entries = request.premise_mapping;
  // An empty list is accepted and still copies every line, which moves them to the given context.
  if (!entries || !entries->is_array()) {
    return std::unexpected(invalid_request_error("Confirm the old-to-new premise mapping."));
  }
  std::map<std::string, ItemRef> mapping;
  for (const nlohmann::json& entry : *entries) {
    auto from = parse_record_value<ItemRef>(core::json_member_or_null(entry, "from"));
    if (!from) return std::unexpected(std::move(from.error()));
    auto to = parse_record_value<ItemRef>(core::json_member_or_null(entry, "to"));
    if (!to) return std::unexpected(std::move(to.error()));
    if (auto known = find_logic_item_version(state, *from); !known) return std::unexpected(std::move(known.error()));
    // The target is compared with the premises `proof` holds now, so the caller must have put the
    // new premise versions there beforehand.
    if (std::ranges::find(proof.premises, *to) == proof.premises.end()) {
      return std::unexpected(invalid_request_error("Map to an exact current premise."));
    }
    mapping.insert_or_assign(from->version_id, std::move(*to));
  }
  // Starts empty and is dropped afterwards; a rebase has no line that moved earlier.
  std::map<std::string, std::string> step_ids;
  return logic_retain_proof_steps(proof, state, document, change, context, mapping, step_ids, RetainedLines::All);
}

}  // namespace kelvra::app
