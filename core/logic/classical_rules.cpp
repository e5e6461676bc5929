#include "core/logic/classical_rules.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/logic/formula_checks.h"
#include "core/logic/term_occurrences.h"
#include "core/logic/term_substitution.h"

namespace kelvra::core::logic {

namespace classical_rules_detail {

constexpr std::array<std::string_view, 1> kTermArgument{"term"};
constexpr std::array<std::string_view, 2> kForallIntroArguments{"binderId", "parameterId"};
constexpr std::array<std::string_view, 2> kExistsIntroArguments{"binderId", "term"};
constexpr std::array<std::string_view, 1> kExistsElimArguments{"parameterId"};
constexpr std::array<std::string_view, 2> kEqualitySubstituteArguments{"direction", "occurrences"};

constexpr std::array<ClassicalRule, 24> kRules{{
    {"premise", 1, 0, {}, false},
    {"reiterate", 1, 0, {}, false},
    {"truth_intro", 0, 0, {}, false},
    {"and_intro", 2, 0, {}, false},
    {"and_elim_left", 1, 0, {}, false},
    {"and_elim_right", 1, 0, {}, false},
    {"or_intro_left", 1, 0, {}, false},
    {"or_intro_right", 1, 0, {}, false},
    {"or_elim", 1, 2, {}, true},
    {"implies_intro", 0, 1, {}, true},
    {"implies_elim", 2, 0, {}, false},
    {"not_intro", 0, 1, {}, true},
    {"not_elim", 2, 0, {}, false},
    {"falsity_elim", 1, 0, {}, false},
    {"double_negation_elim", 1, 0, {}, false},
    {"iff_intro", 2, 0, {}, false},
    {"iff_elim_left", 1, 0, {}, false},
    {"iff_elim_right", 1, 0, {}, false},
    {"forall_elim", 1, 0, kTermArgument, false},
    {"forall_intro", 0, 1, kForallIntroArguments, false},
    {"exists_intro", 1, 0, kExistsIntroArguments, false},
    {"exists_elim", 1, 1, kExistsElimArguments, true},
    {"equality_refl", 0, 0, {}, false},
    {"equality_substitute", 2, 0, kEqualitySubstituteArguments, false},
}};

MathError not_applicable() {
  return math_error_with_code("rule_not_applicable",
                              "The conclusion, citations or discharged scope do not satisfy this rule.");
}

MathError invalid_arguments(std::string_view message) {
  return math_error_with_code("invalid_rule_arguments", message);
}

template <typename Node>
const Node* as(const Formula& formula) {
  return std::get_if<Node>(&formula);
}

bool equivalent(const Formula& first, const Formula& second) { return logic_formulas_equivalent(first, second); }

// An argument that must be a text equal to `expected`.
bool text_argument_is(const nlohmann::json& arguments, const char* name, std::string_view expected) {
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

struct RuleCheck {
  const RuleApplication& a;

  const Formula& c() const { return *a.conclusion; }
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

  bool is_assumption_block(std::size_t i) const {
    return block(i).kind == BlockKind::Assumption && block(i).assumption.has_value();
  }

  bool fresh(const ProofParameter& parameter, std::optional<std::string_view> excepted) const {
    return logic_parameter_is_fresh(parameter.id, excepted, a.input->premises, *a.open_assumptions, c());
  }

  MathOutcome<Term> term_argument() const {
    return logic_read_term_argument(arguments(), a.input->signature, *a.parameters_in_scope);
  }
};

MathOutcome<void> apply(std::string_view id, const RuleCheck& r) {
  const Formula& c = r.c();
  if (id == "premise") {
    return r.verdict(r.a.cited[0].kind == CitationKind::Premise && equivalent(c, r.cited(0)));
  }
  if (id == "reiterate") {
    return r.verdict(equivalent(c, r.cited(0)));
  }
  if (id == "truth_intro") {
    return r.verdict(as<formula::Truth>(c) != nullptr);
  }
  if (id == "and_intro") {
    const auto* conjunction = as<formula::And>(c);
    return r.verdict(conjunction && equivalent(*conjunction->left, r.cited(0)) &&
                     equivalent(*conjunction->right, r.cited(1)));
  }
  if (id == "and_elim_left" || id == "and_elim_right") {
    const auto* conjunction = as<formula::And>(r.cited(0));
    return r.verdict(conjunction &&
                     equivalent(id == "and_elim_left" ? *conjunction->left : *conjunction->right, c));
  }
  if (id == "or_intro_left" || id == "or_intro_right") {
    const auto* disjunction = as<formula::Or>(c);
    return r.verdict(disjunction &&
                     equivalent(id == "or_intro_left" ? *disjunction->left : *disjunction->right, r.cited(0)));
  }
  if (id == "or_elim") {
    const auto* disjunction = as<formula::Or>(r.cited(0));
    return r.verdict(r.block(0).id != r.block(1).id && r.is_assumption_block(0) && r.is_assumption_block(1) &&
                     disjunction && equivalent(*disjunction->left, *r.block(0).assumption) &&
                     equivalent(*disjunction->right, *r.block(1).assumption) && equivalent(r.conclusion_of(0), c) &&
                     equivalent(r.conclusion_of(1), c));
  }
  if (id == "implies_intro") {
    const auto* implication = as<formula::Implies>(c);
    return r.verdict(r.is_assumption_block(0) && implication &&
                     equivalent(*r.block(0).assumption, *implication->left) &&
                     equivalent(r.conclusion_of(0), *implication->right));
  }
  if (id == "implies_elim") {
    const auto* implication = as<formula::Implies>(r.cited(0));
    return r.verdict(implication && equivalent(*implication->left, r.cited(1)) &&
                     equivalent(*implication->right, c));
  }
  if (id == "not_intro") {
    const auto* negation = as<formula::Not>(c);
    return r.verdict(r.is_assumption_block(0) && as<formula::Falsity>(r.conclusion_of(0)) != nullptr && negation &&
                     equivalent(*r.block(0).assumption, *negation->body));
  }
  if (id == "not_elim") {
    const auto* negation = as<formula::Not>(r.cited(1));
    return r.verdict(as<formula::Falsity>(c) != nullptr && negation && equivalent(r.cited(0), *negation->body));
  }
  if (id == "falsity_elim") {
    return r.verdict(as<formula::Falsity>(r.cited(0)) != nullptr);
  }
  if (id == "double_negation_elim") {
    const auto* outer = as<formula::Not>(r.cited(0));
    const auto* inner = outer ? as<formula::Not>(*outer->body) : nullptr;
    return r.verdict(inner && equivalent(*inner->body, c));
  }
  if (id == "iff_intro") {
    const auto* forward = as<formula::Implies>(r.cited(0));
    const auto* backward = as<formula::Implies>(r.cited(1));
    const auto* biconditional = as<formula::Iff>(c);
    return r.verdict(forward && backward && biconditional && equivalent(*forward->left, *backward->right) &&
                     equivalent(*forward->right, *backward->left) &&
                     equivalent(*forward->left, *biconditional->left) &&
                     equivalent(*forward->right, *biconditional->right));
  }
  if (id == "iff_elim_left" || id == "iff_elim_right") {
    const auto* biconditional = as<formula::Iff>(r.cited(0));
    const auto* implication = as<formula::Implies>(c);
    if (!biconditional || !implication) {
      return r.verdict(false);
    }
    const bool left = id == "iff_elim_left";
    return r.verdict(equivalent(left ? *biconditional->left : *biconditional->right, *implication->left) &&
                     equivalent(left ? *biconditional->right : *biconditional->left, *implication->right));
  }
  if (id == "forall_elim") {
    auto term = r.term_argument();
    if (!term) {
      return std::unexpected(std::move(term.error()));
    }
    const auto* universal = as<formula::Forall>(r.cited(0));
    return r.verdict(universal &&
                     equivalent(logic_substitute_variable(*universal->body, universal->binder_id, *term), c));
  }
  if (id == "forall_intro") {
    const Block& child = r.block(0);
    const auto* universal = as<formula::Forall>(c);
    if (child.kind != BlockKind::Arbitrary || !child.parameter || !universal ||
        !text_argument_is(r.arguments(), "parameterId", child.parameter->id) ||
        !text_argument_is(r.arguments(), "binderId", universal->binder_id) ||
        !r.fresh(*child.parameter, std::nullopt)) {
      return r.verdict(false);
    }
    const Term local = term::Parameter{child.parameter->id};
    return r.verdict(
        equivalent(logic_substitute_variable(*universal->body, universal->binder_id, local), r.conclusion_of(0)));
  }
  if (id == "exists_intro") {
    auto term = r.term_argument();
    if (!term) {
      return std::unexpected(std::move(term.error()));
    }
    const auto* existential = as<formula::Exists>(c);
    return r.verdict(existential && text_argument_is(r.arguments(), "binderId", existential->binder_id) &&
                     equivalent(logic_substitute_variable(*existential->body, existential->binder_id, *term),
                                r.cited(0)));
  }
  if (id == "exists_elim") {
    const Block& child = r.block(0);
    const auto* existential = as<formula::Exists>(r.cited(0));
    if (child.kind != BlockKind::Existential || !child.parameter || !child.assumption || !existential ||
        !text_argument_is(r.arguments(), "parameterId", child.parameter->id) ||
        !r.fresh(*child.parameter, child.id) || formula_mentions_parameter(r.cited(0), child.parameter->id)) {
      return r.verdict(false);
    }
    const Term local = term::Parameter{child.parameter->id};
    return r.verdict(
        equivalent(logic_substitute_variable(*existential->body, existential->binder_id, local), *child.assumption) &&
        equivalent(r.conclusion_of(0), c));
  }
  if (id == "equality_refl") {
    const auto* equation = as<formula::Equal>(c);
    return r.verdict(equation && equation->left == equation->right);
  }
  if (id == "equality_substitute") {
    const auto* equation = as<formula::Equal>(r.cited(0));
    if (!equation) {
      return r.verdict(false);
    }
    const nlohmann::json& direction = r.arguments().at("direction");
    const bool forward = direction.is_string() && direction.get_ref<const std::string&>() == "forward";
    const bool reverse = direction.is_string() && direction.get_ref<const std::string&>() == "reverse";
    if (!forward && !reverse) {
      return std::unexpected(invalid_arguments("Choose forward or reverse equality substitution."));
    }
    auto paths = read_occurrence_paths(r.arguments().at("occurrences"));
    if (!paths) {
      return std::unexpected(logic_occurrence_paths_error(std::move(paths.error())));
    }
    const Term& sought = forward ? equation->left : equation->right;
    const Term& replacement = forward ? equation->right : equation->left;
    auto rewritten = logic_rewrite_occurrences(r.cited(1), sought, replacement, *paths);
    if (!rewritten) {
      return std::unexpected(std::move(rewritten.error()));
    }
    return r.verdict(equivalent(*rewritten, c));
  }
  return r.verdict(false);
}

}  // namespace classical_rules_detail

std::span<const ClassicalRule> logic_classical_rules() { return classical_rules_detail::kRules; }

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
  const std::span<const std::string_view> declared = rule ? rule->arguments : std::span<const std::string_view>{};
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

MathError logic_rule_count_error(const ClassicalRule& rule) {
  return math_error_with_code("rule_not_applicable", "This rule needs " + std::to_string(rule.citations) +
                                                         " citations and " + std::to_string(rule.subproofs) +
                                                         " child subproofs.");
}

MathOutcome<void> logic_apply_classical_rule(const ClassicalRule& rule, const RuleApplication& application) {
  return classical_rules_detail::apply(rule.id, classical_rules_detail::RuleCheck{application});
}

}  // namespace kelvra::core::logic
