/*
 * Holds the conditions of the proof rules, the table that binds them to their ids and counts, and
 * the check of a line's argument names. That check and the comparison of counts must come before a
 * condition is called, because the conditions index citations and subproofs and read arguments by
 * name without testing that they are there. The conditions wrap the application in a RuleCheck,
 * take formulas apart with as and compare the pieces with equivalent. A mismatch ends in
 * not_applicable; faults in a term, a direction or the occurrence paths carry their own errors.
 */
#include "core/logic/classical_rules.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/logic/formula_checks.h"
#include "core/logic/term_occurrences.h"
#include "core/logic/term_substitution.h"

namespace kelvra::core::logic {

namespace classical_rules_detail {

// The rule table keeps spans over these arrays, so they must live as long as the table does.
constexpr std::array<std::string_view, 1> kTermArgument{"term"};
constexpr std::array<std::string_view, 2> kForallIntroArguments{"binderId", "parameterId"};
constexpr std::array<std::string_view, 2> kExistsIntroArguments{"binderId", "term"};
constexpr std::array<std::string_view, 1> kExistsElimArguments{"parameterId"};
constexpr std::array<std::string_view, 2> kEqualitySubstituteArguments{"direction", "occurrences"};


MathError not_applicable() {
  return math_error_with_code("rule_not_applicable",
                              "The conclusion, citations or discharged scope do not satisfy this rule.");
}

// For arguments of the wrong shape, as opposed to well-formed ones that do not fit the line.
MathError invalid_arguments(std::string_view message) {
  return math_error_with_code("invalid_rule_arguments", message);
}

// Null when the formula is of another kind, so the pointer is tested before its parts are used. It
// points into the formula passed in and lives no longer than that.
template <typename Node>
const Node* as(const Formula& formula) {
  return std::get_if<Node>(&formula);
}

bool equivalent(const Formula& first, const Formula& second) { return logic_formulas_equivalent(first, second); }

// An argument that must be a text equal to `expected`.
bool text_argument_is(const nlohmann::json& arguments, const char* name, std::string_view expected) {
  // at throws on a missing key, so the argument names must have been checked before. A value of
  // another type counts as unequal rather than as an error.
  const nlohmann::json& value = arguments.at(name);
  return value.is_string() && value.get_ref<const std::string&>() == expected;
}

// A list of lists of non-negative integers, or the reading failure.
JsonResult<std::vector<OccurrencePath>> read_occurrence_paths(const nlohmann::json& value) {
  const auto failure = [] { return std::unexpected(JsonError{JsonErrorKind::Data, "occurrence paths"}); };
  if (!value.is_array()) {
    return failure();
  }
  std::vector<OccurrencePath> paths;
  paths.reserve(value.size());
  for (const nlohmann::json& path : value) {
    if (!path.is_array()) {
      return failure();
    }
    OccurrencePath indices;
    indices.reserve(path.size());
    for (const nlohmann::json& index : path) {
      // nlohmann keeps signed and unsigned integers apart. A 0 built from a C++ int is signed and
      // takes the second branch, where -1 is refused before the cast could turn it into a huge
      // index; 1.5 fits neither branch.
      if (index.is_number_unsigned()) {
        indices.push_back(index.get<std::uint64_t>());
      } else if (index.is_number_integer() && index.get<std::int64_t>() >= 0) {
        indices.push_back(static_cast<std::uint64_t>(index.get<std::int64_t>()));
      } else {
        return failure();
      }
    }
    paths.push_back(std::move(indices));
  }
  return paths;
}

// Short reads of what the kernel collected for the line.
struct RuleCheck {
  // Borrowed: a RuleCheck must not outlive the application it was made from.
  const RuleApplication& a;

  const Formula& c() const { return *a.conclusion; }
  // No bounds are tested here or in the two reads below, so a condition relies on the counts in
  // its table row having been matched.
  const Formula& cited(std::size_t i) const { return *a.cited[i].formula; }
  const Block& block(std::size_t i) const { return *a.subproofs[i].block; }
  const Formula& conclusion_of(std::size_t i) const { return *a.subproofs[i].conclusion; }
  const nlohmann::json& arguments() const { return *a.arguments; }

  MathOutcome<void> verdict(bool condition) const {
    if (!condition) {
      return std::unexpected(not_applicable());
    }
    return {};
  }

  // The kind alone is not enough, since the assumption is optional. Conditions test this first and
  // dereference the assumption only further along the same && chain.
  bool is_assumption_block(std::size_t i) const {
    return block(i).kind == BlockKind::Assumption && block(i).assumption.has_value();
  }

  // Looks at the input's premises, the open assumptions and the conclusion. The excepted id is
  // that of a block whose own assumption is not held against the parameter; nullopt excepts none.
  bool fresh(const ProofParameter& parameter, std::optional<std::string_view> excepted) const {
    return logic_parameter_is_fresh(parameter.id, excepted, a.input->premises, *a.open_assumptions, c());
  }

  // A term can fail by itself, when it is not structured or names an object out of scope, and that
  // error is passed on in place of the general refusal.
  MathOutcome<Term> term_argument() const {
    return logic_read_term_argument(arguments(), a.input->signature, *a.parameters_in_scope);
  }
};

// The conditions, one a rule. `r.c()` is the line's formula C, `r.cited(i)`
// the formulas cited, `r.block(i)` and `r.conclusion_of(i)` the discharged
// blocks and their conclusions.

MathOutcome<void> premise_condition(const RuleApplication& application) {
  // The citation itself must be a premise: a line or an assumption stating the same formula is
  // refused, and reiterate is the rule for those.
  const RuleCheck r{application};
  return r.verdict(application.cited[0].kind == CitationKind::Premise && equivalent(r.c(), r.cited(0)));
}

MathOutcome<void> reiterate_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  return r.verdict(equivalent(r.c(), r.cited(0)));
}

MathOutcome<void> truth_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  return r.verdict(as<formula::Truth>(r.c()) != nullptr);
}

// The order of citations counts: cited as A, then B, they give A ∧ B and not B ∧ A.
MathOutcome<void> and_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* conjunction = as<formula::And>(r.c());
  return r.verdict(conjunction && equivalent(*conjunction->left, r.cited(0)) &&
                   equivalent(*conjunction->right, r.cited(1)));
}

template <bool kLeft>
MathOutcome<void> and_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* conjunction = as<formula::And>(r.cited(0));
  return r.verdict(conjunction && equivalent(kLeft ? *conjunction->left : *conjunction->right, r.c()));
}

// The disjunct that kLeft does not pick is left free: from A, or_intro_left accepts A ∨ B for
// whatever B is.
template <bool kLeft>
MathOutcome<void> or_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* disjunction = as<formula::Or>(r.c());
  return r.verdict(disjunction && equivalent(kLeft ? *disjunction->left : *disjunction->right, r.cited(0)));
}

// The blocks must be in the order of the disjuncts, and both must end in the line's own formula.
// The ids are compared because for A ∨ A a single block cited twice would meet the other
// conditions.
MathOutcome<void> or_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* disjunction = as<formula::Or>(r.cited(0));
  return r.verdict(r.block(0).id != r.block(1).id && r.is_assumption_block(0) && r.is_assumption_block(1) &&
                   disjunction && equivalent(*disjunction->left, *r.block(0).assumption) &&
                   equivalent(*disjunction->right, *r.block(1).assumption) &&
                   equivalent(r.conclusion_of(0), r.c()) && equivalent(r.conclusion_of(1), r.c()));
}

// The block's assumption becomes the left side and its conclusion the right: a block from A to B
// gives A → B.
MathOutcome<void> implies_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* implication = as<formula::Implies>(r.c());
  return r.verdict(r.is_assumption_block(0) && implication &&
                   equivalent(*r.block(0).assumption, *implication->left) &&
                   equivalent(r.conclusion_of(0), *implication->right));
}

// The implication is cited first, its antecedent second.
MathOutcome<void> implies_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* implication = as<formula::Implies>(r.cited(0));
  return r.verdict(implication && equivalent(*implication->left, r.cited(1)) &&
                   equivalent(*implication->right, r.c()));
}

MathOutcome<void> not_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* negation = as<formula::Not>(r.c());
  return r.verdict(r.is_assumption_block(0) && as<formula::Falsity>(r.conclusion_of(0)) != nullptr && negation &&
                   equivalent(*r.block(0).assumption, *negation->body));
}

// The negated formula is cited second.
MathOutcome<void> not_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* negation = as<formula::Not>(r.cited(1));
  return r.verdict(as<formula::Falsity>(r.c()) != nullptr && negation && equivalent(r.cited(0), *negation->body));
}

// The line's formula is not looked at, since anything follows from falsity.
MathOutcome<void> falsity_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  return r.verdict(as<formula::Falsity>(r.cited(0)) != nullptr);
}

MathOutcome<void> double_negation_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* outer = as<formula::Not>(r.cited(0));
  const auto* inner = outer ? as<formula::Not>(*outer->body) : nullptr;
  return r.verdict(inner && equivalent(*inner->body, r.c()));
}

// The first citation sets the direction: A → B, then B → A, gives A ↔ B, and swapping the
// citations gives B ↔ A instead. Comparing the two implications crosswise makes the second the
// converse of the first.
MathOutcome<void> iff_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* forward = as<formula::Implies>(r.cited(0));
  const auto* backward = as<formula::Implies>(r.cited(1));
  const auto* biconditional = as<formula::Iff>(r.c());
  return r.verdict(forward && backward && biconditional && equivalent(*forward->left, *backward->right) &&
                   equivalent(*forward->right, *backward->left) && equivalent(*forward->left, *biconditional->left) &&
                   equivalent(*forward->right, *biconditional->right));
}

// Concludes an implication, never either side alone.
template <bool kLeft>
MathOutcome<void> iff_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* biconditional = as<formula::Iff>(r.cited(0));
  const auto* implication = as<formula::Implies>(r.c());
  if (!biconditional || !implication) {
    return r.verdict(false);
  }
  // For A ↔ B, kLeft asks for A → B, and the other version for B → A.
  const Formula& from = kLeft ? *biconditional->left : *biconditional->right;
  const Formula& to = kLeft ? *biconditional->right : *biconditional->left;
  return r.verdict(equivalent(from, *implication->left) && equivalent(to, *implication->right));
}

MathOutcome<void> forall_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  // The term is read before the cited formula is looked at, so a malformed term gives its own
  // error even when the citation is no universal.
  auto term = r.term_argument();
  if (!term) {
    return std::unexpected(std::move(term.error()));
  }
  // ∀x P(f(x)) with the term c must give P(f(c)) on the line.
  const auto* universal = as<formula::Forall>(r.cited(0));
  return r.verdict(universal &&
                   equivalent(logic_substitute_variable(*universal->body, universal->binder_id, *term), r.c()));
}

// Takes the block's proof for one arbitrary object as a proof for every object, which holds only
// while nothing outside the block speaks of that object; hence the freshness test with no
// exception.
MathOutcome<void> forall_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const Block& child = r.block(0);
  const auto* universal = as<formula::Forall>(r.c());
  // The order matters: the tests of child.parameter and universal stand before their use further
  // along the chain.
  if (child.kind != BlockKind::Arbitrary || !child.parameter || !universal ||
      !text_argument_is(r.arguments(), "parameterId", child.parameter->id) ||
      !text_argument_is(r.arguments(), "binderId", universal->binder_id) || !r.fresh(*child.parameter, std::nullopt)) {
    return r.verdict(false);
  }
  const Term local = term::Parameter{child.parameter->id};
  return r.verdict(
      equivalent(logic_substitute_variable(*universal->body, universal->binder_id, local), r.conclusion_of(0)));
}

// Works backwards: the line's body with the term put in must be the formula cited. From R(c, c)
// with the term c, ∃x R(x, c) is accepted.
MathOutcome<void> exists_intro_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  auto term = r.term_argument();
  if (!term) {
    return std::unexpected(std::move(term.error()));
  }
  const auto* existential = as<formula::Exists>(r.c());
  return r.verdict(
      existential && text_argument_is(r.arguments(), "binderId", existential->binder_id) &&
      equivalent(logic_substitute_variable(*existential->body, existential->binder_id, *term), r.cited(0)));
}

// The existential block's own assumption names its object, so freshness
// leaves that block out.
MathOutcome<void> exists_elim_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const Block& child = r.block(0);
  const auto* existential = as<formula::Exists>(r.cited(0));
  // fresh covers the premises, the open assumptions and the conclusion, but not the cited
  // existential, which may itself be a derived line; so that formula is tested on its own.
  if (child.kind != BlockKind::Existential || !child.parameter || !child.assumption || !existential ||
      !text_argument_is(r.arguments(), "parameterId", child.parameter->id) || !r.fresh(*child.parameter, child.id) ||
      formula_mentions_parameter(r.cited(0), child.parameter->id)) {
    return r.verdict(false);
  }
  const Term local = term::Parameter{child.parameter->id};
  return r.verdict(
      equivalent(logic_substitute_variable(*existential->body, existential->binder_id, local), *child.assumption) &&
      equivalent(r.conclusion_of(0), r.c()));
}

// The two sides compared exactly, not up to bound variables.
MathOutcome<void> equality_refl_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* equation = as<formula::Equal>(r.c());
  return r.verdict(equation && equation->left == equation->right);
}

// In order: the equation, the direction, the paths, the rewriting, the
// comparison; so a first citation that is no equation is not applicable even
// when the arguments are malformed.
MathOutcome<void> equality_substitute_condition(const RuleApplication& application) {
  const RuleCheck r{application};
  const auto* equation = as<formula::Equal>(r.cited(0));
  if (!equation) {
    return r.verdict(false);
  }
  const nlohmann::json& direction = r.arguments().at("direction");
  // A value that is not text leaves both flags false and is refused with the same message as an
  // unknown word.
  const bool forward = direction.is_string() && direction.get_ref<const std::string&>() == "forward";
  const bool reverse = direction.is_string() && direction.get_ref<const std::string&>() == "reverse";
  if (!forward && !reverse) {
    return std::unexpected(invalid_arguments("Choose forward or reverse equality substitution."));
  }
  auto paths = read_occurrence_paths(r.arguments().at("occurrences"));
  if (!paths) {
    return std::unexpected(logic_occurrence_paths_error(std::move(paths.error())));
  }
  // With c = d, forward looks for c and puts d in; reverse looks for d and puts c in.
  const Term& sought = forward ? equation->left : equation->right;
  const Term& replacement = forward ? equation->right : equation->left;
  // The places named by the paths are rewritten and other occurrences of the same term stay: with
  // c = d, P(c) ∧ Q(c) can become P(d) ∧ Q(c).
  auto rewritten = logic_rewrite_occurrences(r.cited(1), sought, replacement, *paths);
  if (!rewritten) {
    return std::unexpected(std::move(rewritten.error()));
  }
  return r.verdict(equivalent(*rewritten, r.c()));
}

// Columns: id, citations, subproofs, argument names, discharges, condition. The subproof of
// forall_intro is not marked as discharged; that block brings an object rather than an assumption.
// A new row needs the array size raised, and both an accepted and a refused attempt in the
// soundness test.
constexpr std::array<ClassicalRule, 24> kRules{{
    {"premise", 1, 0, {}, false, premise_condition},
    {"reiterate", 1, 0, {}, false, reiterate_condition},
    {"truth_intro", 0, 0, {}, false, truth_intro_condition},
    {"and_intro", 2, 0, {}, false, and_intro_condition},
    {"and_elim_left", 1, 0, {}, false, and_elim_condition<true>},
    {"and_elim_right", 1, 0, {}, false, and_elim_condition<false>},
    {"or_intro_left", 1, 0, {}, false, or_intro_condition<true>},
    {"or_intro_right", 1, 0, {}, false, or_intro_condition<false>},
    {"or_elim", 1, 2, {}, true, or_elim_condition},
    {"implies_intro", 0, 1, {}, true, implies_intro_condition},
    {"implies_elim", 2, 0, {}, false, implies_elim_condition},
    {"not_intro", 0, 1, {}, true, not_intro_condition},
    {"not_elim", 2, 0, {}, false, not_elim_condition},
    {"falsity_elim", 1, 0, {}, false, falsity_elim_condition},
    {"double_negation_elim", 1, 0, {}, false, double_negation_elim_condition},
    {"iff_intro", 2, 0, {}, false, iff_intro_condition},
    {"iff_elim_left", 1, 0, {}, false, iff_elim_condition<true>},
    {"iff_elim_right", 1, 0, {}, false, iff_elim_condition<false>},
    {"forall_elim", 1, 0, kTermArgument, false, forall_elim_condition},
    {"forall_intro", 0, 1, kForallIntroArguments, false, forall_intro_condition},
    {"exists_intro", 1, 0, kExistsIntroArguments, false, exists_intro_condition},
    {"exists_elim", 1, 1, kExistsElimArguments, true, exists_elim_condition},
    {"equality_refl", 0, 0, {}, false, equality_refl_condition},
    {"equality_substitute", 2, 0, kEqualitySubstituteArguments, false, equality_substitute_condition},
}};

}  // namespace classical_rules_detail

std::span<const ClassicalRule> logic_classical_rules() { return classical_rules_detail::kRules; }

// A plain search of the static table, so the pointer returned stays valid for the whole run.
const ClassicalRule* logic_find_classical_rule(std::string_view id) {
  for (const ClassicalRule& rule : classical_rules_detail::kRules) {
    if (rule.id == id) {
      return &rule;
    }
  }
  return nullptr;
}

MathOutcome<void> logic_check_rule_argument_names(const nlohmann::json& arguments, std::string_view rule_id) {
  if (!arguments.is_object()) {
    return std::unexpected(classical_rules_detail::invalid_arguments("Rule arguments must be an object."));
  }
  const ClassicalRule* rule = logic_find_classical_rule(rule_id);
  // An unknown id declares nothing, so it passes with an empty object and is not reported here.
  const std::span<const std::string_view> declared = rule ? rule->arguments : std::span<const std::string_view>{};
  // Equal size and every declared name present together mean there is no extra name, as the names
  // declared by a rule are distinct.
  bool exact = arguments.size() == declared.size();
  for (std::string_view name : declared) {
    exact = exact && arguments.contains(name);
  }
  if (!exact) {
    return std::unexpected(
        classical_rules_detail::invalid_arguments("Supply exactly the arguments declared by this rule."));
  }
  return {};
}

// Shares its code with a failed condition; the text tells them apart. For or_elim it asks for 1
// citations and 2 child subproofs.
MathError logic_rule_count_error(const ClassicalRule& rule) {
  return math_error_with_code("rule_not_applicable", "This rule needs " + std::to_string(rule.citations) +
                                                         " citations and " + std::to_string(rule.subproofs) +
                                                         " child subproofs.");
}

}  // namespace kelvra::core::logic
