#pragma once

// A natural-deduction proof as the proof kernel checks it, and the kernel's
// verdicts. A proof is a tree of blocks (boxes); a block holds, in proof
// order, lines and nested blocks. A line asserts a formula by a rule, citing
// premises, open assumptions or earlier lines, and may discharge closed child
// blocks. The tree is owned: a block owns its entries and nested blocks.
//
// The stored proof of the notebook keeps another form of the same tree (lines
// by id only, assumptions as item references); both share `BlockKind` and
// `ProofParameter`.

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/errors.h"
#include "core/json/json_box.h"
#include "core/logic/formula.h"
#include "core/logic/block_kind.h"

namespace kelvra::core::logic {

// The fresh local object an arbitrary or existential block introduces: terms
// refer to it by `id`; `display_name` is how it is shown.
struct ProofParameter {
  std::string id;
  std::string display_name;

  friend bool operator==(const ProofParameter&, const ProofParameter&) = default;
};

// What a line rests on: a premise by its key, the assumption of a block by the
// block's id, or an earlier line by its id.
namespace citation {

struct Premise {
  std::string id;
  friend bool operator==(const Premise&, const Premise&) = default;
};

struct Assumption {
  std::string block_id;
  friend bool operator==(const Assumption&, const Assumption&) = default;
};

struct Step {
  std::string step_id;
  friend bool operator==(const Step&, const Step&) = default;
};

}  // namespace citation

struct Citation : std::variant<citation::Premise, citation::Assumption, citation::Step> {
  using variant::variant;
};

// A closed child block a line discharges, with the line that concludes it.
struct Subproof {
  std::string block_id;
  std::string conclusion_step_id;

  friend bool operator==(const Subproof&, const Subproof&) = default;
};

// A line keeps its rule's version in one byte; a higher version read from a
// record is kept as this one.
inline constexpr std::uint64_t kLogicRuleVersionMax = 255;

struct Line {
  std::string id;  // the step id, unique among all entries of the proof
  // None for a line kept in the proof without a formal reading.
  std::optional<Formula> formula;
  std::string rule;  // the rule id; empty when the step names no rule
  std::uint8_t rule_version = 0;
  std::vector<Citation> citations;
  std::vector<Subproof> subproofs;
  // The rule's arguments, passed through unchanged; an object when not given.
  JsonBox arguments = JsonBox::object();

  friend bool operator==(const Line&, const Line&) = default;
};

struct Entry;

struct Block {
  std::string id;
  BlockKind kind = BlockKind::Root;
  std::optional<Formula> assumption;
  std::optional<ProofParameter> parameter;
  std::vector<Entry> entries;  // in proof order

  friend bool operator==(const Block&, const Block&) = default;
};

// An entry carries its record under a key of its own ("line" or "block"),
// not spread beside the tag.
namespace entry {

struct Line {
  logic::Line line;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Block {
  logic::Block block;
  friend bool operator==(const Block&, const Block&) = default;
};

}  // namespace entry

struct Entry : std::variant<entry::Line, entry::Block> {
  using variant::variant;
};

// Everything a proof is checked against. Premises are keyed by the version id
// of the premise item, which premise citations name.
struct ProofInput {
  std::vector<Symbol> signature;
  std::map<std::string, Formula> premises;
  std::optional<Formula> goal;
  Block root;
  std::optional<std::string> goal_step_id;

  friend bool operator==(const ProofInput&, const ProofInput&) = default;
};

// The kernel's verdict on one line.
struct StepCheck {
  std::string step_id;
  std::string outcome;  // "established" marks an accepted line
  std::optional<MathError> diagnostic;
  std::vector<std::string> open_assumptions;
  std::vector<std::string> dependencies;
  std::string block_id;  // the block that holds the line directly

  friend bool operator==(const StepCheck&, const StepCheck&) = default;
};

// The kernel's verdict on the whole proof.
struct ProofCheck {
  std::string kind = "logicProof";
  std::string outcome;  // "complete", "ruleRejected" or "incomplete"
  std::string checker_version = "logic-classical-v1.1";
  std::optional<std::string> goal_step_id;
  std::vector<StepCheck> lines;
  std::vector<std::string> derivation;  // empty unless complete
  bool contradictory_premises = false;

  friend bool operator==(const ProofCheck&, const ProofCheck&) = default;
};

}  // namespace kelvra::core::logic
