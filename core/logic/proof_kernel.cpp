/*
 * Checks a natural-deduction proof in two passes. The first validates the signature, premises,
 * goal and block tree and refuses the whole input at the first fault. The second walks the blocks
 * in proof order, gives each line a verdict and carries forward the assumptions and sources that
 * established lines rest on. A line that fails its check gets a verdict and the walk goes on,
 * while an exhausted budget, a cancellation or an ill-formed block assumption ends it. The overall
 * outcome is then read from the goal line and the verdicts.
 */
#include "core/logic/proof_kernel.h"

#include <map>
#include <set>
#include <string>

#include "core/logic/classical_rules.h"
#include "core/logic/formula_checks.h"

namespace kelvra::core::logic {

namespace proof_kernel_detail {

// An established line: what it asserts, the assumptions it still rests on and
// everything it was derived from.
struct CheckedLine {
  Formula formula;
  // Holds the ids of the blocks whose assumptions are used, not the assumed formulas.
  std::set<std::string> open;
  // Mixes line ids with premise keys, the latter marked by the prefix "premise:". The line's own
  // id is missing until logic_check_block adds it.
  std::set<std::string> dependencies;
};

using CheckedLines = std::map<std::string, CheckedLine>;

// What a point of the proof sees. A nested block works on its own copy, so it
// never changes what its parent sees.
struct ProofScope {
  // Established lines of this block so far and of the enclosing blocks. Lines of a closed child
  // are absent, because they were added to the child's copy only.
  CheckedLines lines;
  std::map<std::string, Formula> open_assumptions;
  std::set<std::string> parameters;
};

// A child block that closed earlier in the current block, with the lines
// established directly in it.
struct ClosedChild {
  // Points into the proof input's tree, which must stay in place and unchanged while the proof is
  // checked.
  const Block* block = nullptr;
  CheckedLines lines;
};

using ClosedChildren = std::map<std::string, ClosedChild>;

// One instance serves a whole validation, so uniqueness and limits hold across the entire tree and
// not block by block. Names and identities start out with those of the signature, which keeps a
// local object from taking over a declared symbol.
struct ValidationCounters {
  std::set<std::string> entry_ids;
  std::set<std::string> names;
  std::set<std::string> identities;
  std::size_t blocks = 0;
  std::size_t lines = 0;
};

MathError block_limit_error() {
  // The numbers are written out in the text, so it has to change together with kLogicMaxBlocks and
  // kLogicMaxBlockDepth.
  return math_error_with_code("logic_limit", "Use at most 16 blocks and eight nesting levels.");
}

// An assumption or a parameter that the kind does not call for is refused just like a missing one.
// Only the outermost block may be the root, and it must be one.
bool kind_agrees(const Block& block, bool top) {
  switch (block.kind) {
    case BlockKind::Root:
      return top && !block.assumption && !block.parameter;
    case BlockKind::Assumption:
      return !top && block.assumption && !block.parameter;
    case BlockKind::Arbitrary:
      return !top && !block.assumption && block.parameter;
    case BlockKind::Existential:
      return !top && block.assumption && block.parameter;
  }
  // Reached for a kind value that none of the cases names.
  return false;
}

MathOutcome<void> logic_validate_block(const Block& block, bool top, std::size_t depth,
                                       ValidationCounters& counters) {
  // The root has depth 0 and is left out of the block count, so the block limit applies to nested
  // blocks alone.
  if (depth > kLogicMaxBlockDepth || (!top && ++counters.blocks > kLogicMaxBlocks)) {
    return std::unexpected(block_limit_error());
  }
  // Blocks and lines share one set of ids, so a line cannot carry the id of a block either.
  if (block.id.empty() || !counters.entry_ids.insert(block.id).second) {
    return std::unexpected(math_error_with_code("invalid_proof", "Proof entries need unique identities."));
  }
  if (!kind_agrees(block, top)) {
    return std::unexpected(
        math_error_with_code("invalid_block", "The block's assumption and local object must match its kind."));
  }
  if (block.parameter) {
    const ProofParameter& parameter = *block.parameter;
    // Names stay in the set after their block has ended. Two sibling blocks therefore cannot use
    // the same name, although their objects are never in scope together.
    const bool name_fresh =
        logic_is_identifier(parameter.display_name) && counters.names.insert(parameter.display_name).second;
    const bool id_fresh = counters.identities.insert(parameter.id).second && !parameter.id.empty();
    if (!name_fresh || !id_fresh) {
      return std::unexpected(
          math_error_with_code("parameter_not_fresh", "Give each local object a fresh name and identity."));
    }
  }
  for (const Entry& entry : block.entries) {
    if (const auto* nested = std::get_if<entry::Block>(&entry)) {
      if (auto valid = logic_validate_block(nested->block, false, depth + 1, counters); !valid) {
        return valid;
      }
      continue;
    }
    const Line& line = std::get<entry::Line>(entry).line;
    if (++counters.lines > kLogicMaxProofLines) {
      return std::unexpected(math_error_with_code("logic_limit", "The proof admits at most 100 lines."));
    }
    if (line.id.empty() || !counters.entry_ids.insert(line.id).second) {
      return std::unexpected(math_error_with_code("invalid_proof", "A line cannot occur twice in the proof."));
    }
  }
  return {};
}

// Separates errors that end the whole check from those that belong to one line and become its
// verdict.
bool stops_the_check(const MathError& error) {
  return error.code == kCodeLimitExceeded || error.code == kCodeCanceled;
}

void add_all(std::set<std::string>& into, const std::set<std::string>& from) { into.insert(from.begin(), from.end()); }

// Checks one line against what is visible at its place and returns what it asserts and rests on.
// Nothing is recorded here; logic_check_block stores the result, so a refused line leaves no trace
// in the scope.
MathOutcome<CheckedLine> logic_check_line(const Line& line, const ProofInput& input, const ProofScope& scope,
                                          const ClosedChildren& children, VisitBudget& budget) {
  // This charge comes on top of the one logic_check_block makes for each entry.
  if (auto charged = check_visit_budget(budget); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  if (!line.formula) {
    return std::unexpected(math_error_with_code("interpretation_needed", "This retained line needs a formal reading."));
  }
  if (auto formed = logic_check_formula(*line.formula, input.signature, scope.parameters); !formed) {
    return std::unexpected(std::move(formed.error()));
  }
  if (line.rule_version != kLogicRuleVersion) {
    return std::unexpected(math_error_with_code("rule_unavailable", "This rule version is unavailable."));
  }

  CheckedLine checked{*line.formula, {}, {}};
  RuleApplication application;
  for (const Citation& citation : line.citations) {
    if (const auto* step = std::get_if<citation::Step>(&citation)) {
      const auto found = scope.lines.find(step->step_id);
      if (found == scope.lines.end()) {
        return std::unexpected(math_error_with_code(
            "citation_unavailable", "Cite an earlier checked line in this block or an enclosing block."));
      }
      // The application holds pointers into the scope, the closed children and the input. They
      // stay valid because none of these changes before the rule's condition has run.
      application.cited.push_back({CitationKind::Step, &found->second.formula});
      add_all(checked.open, found->second.open);
      add_all(checked.dependencies, found->second.dependencies);
    } else if (const auto* assumption = std::get_if<citation::Assumption>(&citation)) {
      // Finds the assumption of the current block or of an enclosing one. Once a block has closed,
      // its assumption can no longer be cited.
      const auto found = scope.open_assumptions.find(assumption->block_id);
      if (found == scope.open_assumptions.end()) {
        return std::unexpected(math_error_with_code("scope_mismatch", "This assumption is outside the line's scope."));
      }
      application.cited.push_back({CitationKind::Assumption, &found->second});
      checked.open.insert(assumption->block_id);
    } else {
      const auto& premise = std::get<citation::Premise>(citation);
      const auto found = input.premises.find(premise.id);
      if (found == input.premises.end()) {
        return std::unexpected(
            math_error_with_code("needs_rebase", "This premise version is no longer part of the argument."));
      }
      application.cited.push_back({CitationKind::Premise, &found->second});
      // A premise counts as a source but not as an open assumption, since it holds throughout the
      // proof and is not discharged.
      checked.dependencies.insert("premise:" + premise.id);
    }
  }
  for (const Subproof& subproof : line.subproofs) {
    // Holds only blocks that closed earlier and directly in this block, so a later sibling or a
    // grandchild is not found.
    const auto child = children.find(subproof.block_id);
    if (child == children.end()) {
      return std::unexpected(math_error_with_code("scope_mismatch", "Discharge an earlier direct child block."));
    }
    // The conclusion must be an established line standing directly in the child, not in a block
    // nested within it.
    const auto conclusion = child->second.lines.find(subproof.conclusion_step_id);
    if (conclusion == child->second.lines.end()) {
      return std::unexpected(math_error_with_code("citation_unavailable",
                                                  "Select a checked conclusion at the end of the child scope."));
    }
    application.subproofs.push_back({child->second.block, &conclusion->second.formula});
    add_all(checked.open, conclusion->second.open);
    add_all(checked.dependencies, conclusion->second.dependencies);
  }
  if (auto named = logic_check_rule_argument_names(line.arguments, line.rule); !named) {
    return std::unexpected(std::move(named.error()));
  }
  const ClassicalRule* rule = logic_find_classical_rule(line.rule);
  if (!rule) {
    return std::unexpected(math_error_with_code("rule_unavailable", "Choose a rule in the classical logic profile."));
  }
  // Comes before the condition, so a condition runs only with exactly as many citations and
  // subproofs as its rule declares.
  if (line.citations.size() != rule->citations || line.subproofs.size() != rule->subproofs) {
    return std::unexpected(logic_rule_count_error(*rule));
  }
  application.conclusion = &*line.formula;
  application.arguments = &*line.arguments;
  application.input = &input;
  application.open_assumptions = &scope.open_assumptions;
  application.parameters_in_scope = &scope.parameters;
  if (auto applied = rule->condition(application); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  // If a child b2 inside b1 concludes a line resting on {b1, b2}, a discharging rule leaves {b1}.
  // Only the blocks named as subproofs are removed.
  if (rule->discharges) {
    for (const Subproof& subproof : line.subproofs) {
      checked.open.erase(subproof.block_id);
    }
  }
  // Catches a rule that uses a subproof without discharging it: the child's id would still be in
  // the set although its block has closed, and a line outside would rest on an assumption it
  // cannot see.
  for (const std::string& block_id : checked.open) {
    if (!scope.open_assumptions.contains(block_id)) {
      return std::unexpected(math_error_with_code("scope_mismatch", "An assumption remains open outside its block."));
    }
  }
  return checked;
}

std::vector<std::string> listed(const std::set<std::string>& texts) { return {texts.begin(), texts.end()}; }

// Used for refused lines, which report each assumption in scope. Established lines list just those
// they rest on.
std::vector<std::string> open_ids(const ProofScope& scope) {
  std::vector<std::string> ids;
  ids.reserve(scope.open_assumptions.size());
  for (const auto& [id, assumption] : scope.open_assumptions) {
    ids.push_back(id);
  }
  return ids;
}

// The scope is taken by value, so additions here end with the block, while verdicts and budget are
// shared by the whole walk. Returns only the lines established directly in this block, which is
// what a discharging line may select from.
MathOutcome<CheckedLines> logic_check_block(const Block& block, const ProofInput& input, ProofScope scope,
                                            std::vector<StepCheck>& verdicts, VisitBudget& budget) {
  // Must come before the assumption is checked, because the assumption of an existential block may
  // mention the block's own local object.
  if (block.parameter) {
    scope.parameters.insert(block.parameter->id);
  }
  if (block.assumption) {
    // An ill-formed assumption ends the whole check and does not become a verdict, since verdicts
    // are given to lines only.
    if (auto formed = logic_check_formula(*block.assumption, input.signature, scope.parameters); !formed) {
      return std::unexpected(std::move(formed.error()));
    }
    scope.open_assumptions.insert_or_assign(block.id, *block.assumption);
  }
  CheckedLines own;
  ClosedChildren children;
  for (const Entry& entry : block.entries) {
    if (auto charged = check_visit_budget(budget); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    if (const auto* nested = std::get_if<entry::Block>(&entry)) {
      auto lines = logic_check_block(nested->block, input, scope, verdicts, budget);
      if (!lines) {
        return std::unexpected(std::move(lines.error()));
      }
      children.insert_or_assign(nested->block.id, ClosedChild{&nested->block, std::move(*lines)});
      continue;
    }
    const Line& line = std::get<entry::Line>(entry).line;
    auto checked = logic_check_line(line, input, scope, children, budget);
    if (!checked) {
      if (stops_the_check(checked.error())) {
        return std::unexpected(std::move(checked.error()));
      }
      // The line is not added to the scope, so a later line that cites it is refused with
      // "citation_unavailable".
      verdicts.push_back(
          StepCheck{line.id, "prerequisiteMissing", std::move(checked.error()), open_ids(scope), {}, block.id});
      continue;
    }
    // Added before the line is stored, so lines citing it inherit its id. If l1 cites premise k,
    // it has {l1, premise:k}; a line l2 citing l1 then gets {l1, l2, premise:k}.
    checked->dependencies.insert(line.id);
    verdicts.push_back(
        StepCheck{line.id, "established", std::nullopt, listed(checked->open), listed(checked->dependencies), block.id});
    // The copy has to come before the move in the next statement, which leaves the result's
    // contents unspecified.
    scope.lines.insert_or_assign(line.id, *checked);
    own.insert_or_assign(line.id, std::move(*checked));
  }
  return own;
}

// Looks for two plain patterns: falsity itself, or a premise beside its negation. A false result
// does not prove consistency: A, A → B and ¬B contradict each other but match neither pattern.
bool premises_contradict(const std::map<std::string, Formula>& premises) {
  for (const auto& [key, premise] : premises) {
    if (std::holds_alternative<formula::Falsity>(premise)) {
      return true;
    }
    if (const auto* negation = std::get_if<formula::Not>(&premise)) {
      for (const auto& [other_key, other] : premises) {
        if (logic_formulas_equivalent(*negation->body, other)) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace proof_kernel_detail

MathOutcome<void> logic_validate_proof_input(const ProofInput& input) {
  if (auto signature = logic_check_signature(input.signature); !signature) {
    return signature;
  }
  if (input.premises.size() > kLogicMaxPremises) {
    return std::unexpected(math_error_with_code("logic_limit", "An argument admits at most 16 root premises."));
  }
  // Premises and goal stand outside all blocks, so they are checked with no local object in scope.
  const std::set<std::string> no_parameters;
  for (const auto& [key, premise] : input.premises) {
    if (auto formed = logic_check_formula(premise, input.signature, no_parameters); !formed) {
      return formed;
    }
  }
  if (input.goal) {
    if (auto formed = logic_check_formula(*input.goal, input.signature, no_parameters); !formed) {
      return formed;
    }
  }
  proof_kernel_detail::ValidationCounters counters;
  // Has to happen before the tree is walked, or a local object could take the name or id of a
  // declared symbol unnoticed.
  for (const Symbol& symbol : input.signature) {
    counters.names.insert(symbol.name);
    counters.identities.insert(symbol.id);
  }
  return proof_kernel_detail::logic_validate_block(input.root, true, 0, counters);
}

// An error is returned only when the input is invalid or the walk was ended. A proof with refused
// lines is still a successful check whose outcome says so.
MathOutcome<ProofCheck> logic_check_proof(const ProofInput& input, VisitBudget& budget) {
  if (auto valid = logic_validate_proof_input(input); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  ProofCheck check;
  check.goal_step_id = input.goal_step_id;
  auto root_lines = proof_kernel_detail::logic_check_block(input.root, input, {}, check.lines, budget);
  if (!root_lines) {
    return std::unexpected(std::move(root_lines.error()));
  }
  const proof_kernel_detail::CheckedLine* goal_line = nullptr;
  if (input.goal_step_id) {
    // Only established lines directly in the root are searched. A goal step that was refused or
    // sits in a nested block leaves the pointer null, and the proof is then not complete.
    if (const auto found = root_lines->find(*input.goal_step_id); found != root_lines->end()) {
      goal_line = &found->second;
    }
  }
  if (goal_line && goal_line->open.empty() && input.goal && logic_formulas_equivalent(goal_line->formula, *input.goal)) {
    check.outcome = "complete";
    // Taken from a sorted set, so the derivation is in text order of the ids and not in proof
    // order.
    check.derivation = proof_kernel_detail::listed(goal_line->dependencies);
  } else {
    // Considered only when the goal was not reached, so a complete proof may still hold refused
    // lines that the goal does not depend on. With no refused line, including a proof without
    // lines, the outcome is "incomplete".
    bool rejected = false;
    for (const StepCheck& verdict : check.lines) {
      rejected = rejected || verdict.outcome != "established";
    }
    check.outcome = rejected ? "ruleRejected" : "incomplete";
  }
  check.contradictory_premises = proof_kernel_detail::premises_contradict(input.premises);
  return check;
}

}  // namespace kelvra::core::logic
