/*
 * Substitutes terms for variables in terms and formulas, and holds helpers for reading a rule's
 * term argument, testing that a parameter is fresh and reporting unreadable occurrence paths.
 * Formula substitution rebuilds the tree node by node and hands the terms it meets to term
 * substitution, which recurses through applications. Inputs are taken by const reference and
 * results are new values. The helpers keep no state between calls.
 */
#include "core/logic/term_substitution.h"

#include <type_traits>

#include "core/json/member_lookups.h"
#include "core/logic/formula_checks.h"
#include "core/logic/term_json.h"

namespace kelvra::core::logic {

Term logic_substitute_term(const Term& term, std::string_view variable_id, const Term& replacement) {
  if (const auto* variable = std::get_if<term::Variable>(&term)) {
    // The replacement is returned without another look inside it, so putting f(x) for x in g(x)
    // gives g(f(x)) and the recursion ends with the input's own depth.
    return variable->id == variable_id ? replacement : term;
  }
  if (const auto* apply = std::get_if<term::Apply>(&term)) {
    term::Apply result;
    result.symbol_id = apply->symbol_id;
    result.arguments.reserve(apply->arguments.size());
    for (const Term& argument : apply->arguments) {
      result.arguments.push_back(logic_substitute_term(argument, variable_id, replacement));
    }
    return result;
  }
  // Only parameters and constants get here, and they stay as they are even when their id equals
  // variable_id.
  return term;
}

Formula logic_substitute_variable(const Formula& formula, std::string_view variable_id, const Term& replacement) {
  // The lambda is instantiated once for each node type, and if constexpr keeps only the branch
  // whose members that type has.
  return std::visit(
      [&](const auto& node) -> Formula {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, formula::Predicate>) {
          formula::Predicate result{node.symbol_id, {}};
          result.arguments.reserve(node.arguments.size());
          for (const Term& argument : node.arguments) {
            result.arguments.push_back(logic_substitute_term(argument, variable_id, replacement));
          }
          return result;
        } else if constexpr (std::is_same_v<Node, formula::Equal>) {
          return formula::Equal{logic_substitute_term(node.left, variable_id, replacement),
                                logic_substitute_term(node.right, variable_id, replacement)};
        } else if constexpr (std::is_same_v<Node, formula::Truth> || std::is_same_v<Node, formula::Falsity>) {
          return node;
        } else if constexpr (std::is_same_v<Node, formula::Not>) {
          return formula::Not{logic_substitute_variable(*node.body, variable_id, replacement)};
        } else if constexpr (std::is_same_v<Node, formula::Forall> || std::is_same_v<Node, formula::Exists>) {
          // The binder id is not compared with variable_id, so exists x P(x) with c for x becomes
          // exists x P(c). Nor is the replacement searched for variables that this binder would
          // capture.
          return Node{node.binder_id, node.display_name, logic_substitute_variable(*node.body, variable_id, replacement)};
        } else {
          // Serves the binary connectives, with Node keeping the connective the same. A new node
          // type without left and right would fail to compile here until it gets its own branch.
          Formula left = logic_substitute_variable(*node.left, variable_id, replacement);
          return Node{std::move(left), logic_substitute_variable(*node.right, variable_id, replacement)};
        }
      },
      static_cast<const Formula::variant&>(formula));
}

MathOutcome<Term> logic_read_term_argument(const nlohmann::json& arguments, const std::vector<Symbol>& signature,
                                           const std::set<std::string>& parameter_ids) {
  auto read = wire_read_logic_term_value(json_member_or_null(arguments, "term"));
  // The reader's own error is dropped in favour of one fixed message; only the errors of the check
  // below keep their code and text.
  if (!read) {
    return std::unexpected(math_error_with_code("invalid_rule_arguments", "Supply a structured object term."));
  }
  // Runs only on a term that was read, since *read has no value otherwise.
  if (auto checked = logic_check_term(*read, signature, parameter_ids); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return std::move(*read);
}

bool logic_parameter_is_fresh(std::string_view parameter_id, std::optional<std::string_view> excepted_id,
                              const std::map<std::string, Formula>& first,
                              const std::map<std::string, Formula>& second, const Formula& further) {
  for (const auto& [key, formula] : first) {
    if (formula_mentions_parameter(formula, parameter_id)) {
      return false;
    }
  }
  for (const auto& [key, formula] : second) {
    // The test for a value comes first because *excepted_id may not be read when it is empty. The
    // exception concerns keys of second alone: an entry of first under the same key is still
    // examined.
    if (excepted_id && key == *excepted_id) {
      continue;
    }
    if (formula_mentions_parameter(formula, parameter_id)) {
      return false;
    }
  }
  return !formula_mentions_parameter(further, parameter_id);
}

// The failure is left unnamed because the result does not depend on it.
MathError logic_occurrence_paths_error(JsonError /*failure*/) {
  return math_error_with_code("invalid_rule_arguments", "Select canonical term occurrence paths.");
}

}  // namespace kelvra::core::logic
