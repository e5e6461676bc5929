#pragma once

// The 24 primitive rules of "logic-classical-v1.1" as the proof kernel applies
// them: per rule its citation and subproof counts, its declared argument
// names, whether it discharges its child blocks, and the condition linking a
// line's formula to what it cites and discharges. The profile the front end
// reads carries the same table; a test keeps the two together.

#include <cstddef>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/logic/proof.h"

namespace kelvra::core::logic {

inline constexpr std::string_view kLogicCheckerVersion = "logic-classical-v1.1";
// The only rule version there is.
inline constexpr unsigned kLogicRuleVersion = 1;

enum class CitationKind { Premise, Assumption, Step };

struct CitedFormula {
  CitationKind kind = CitationKind::Step;
  const Formula* formula = nullptr;
};

// A closed child block a line discharges, with its conclusion's formula.
struct DischargedBlock {
  const Block* block = nullptr;
  const Formula* conclusion = nullptr;
};

// What the kernel has collected for one line when it applies the rule; every
// pointer outlives the call.
struct RuleApplication {
  const Formula* conclusion = nullptr;
  std::vector<CitedFormula> cited;        // in citation order
  std::vector<DischargedBlock> subproofs;  // in subproof order
  const nlohmann::json* arguments = nullptr;
  const ProofInput* input = nullptr;
  const std::map<std::string, Formula>* open_assumptions = nullptr;  // by block id
  const std::set<std::string>* parameters_in_scope = nullptr;
};

// One rule: its counts, its declared argument names, whether it discharges
// its child blocks (removing them from the line's open set) and its
// condition, which is applied only once the counts match. A failed condition
// is rule_not_applicable "The conclusion, citations or discharged scope do
// not satisfy this rule."; argument faults are the rule's own.
struct ClassicalRule {
  std::string_view id;
  std::size_t citations = 0;
  std::size_t subproofs = 0;
  std::span<const std::string_view> arguments;  // declared names, in byte order
  bool discharges = false;
  MathOutcome<void> (*condition)(const RuleApplication&) = nullptr;
};

// The rules in the profile's order.
std::span<const ClassicalRule> logic_classical_rules();

// The rule with this id (exact, case-sensitive), or null.
const ClassicalRule* logic_find_classical_rule(std::string_view id);

// The argument names of a line, before its rule is looked up: an object, with
// exactly the declared names for a rule that declares some and empty for any
// other id, named rule or not.
MathOutcome<void> logic_check_rule_argument_names(const nlohmann::json& arguments, std::string_view rule_id);

// "This rule needs N citations and M child subproofs." for `rule`.
MathError logic_rule_count_error(const ClassicalRule& rule);

}  // namespace kelvra::core::logic
