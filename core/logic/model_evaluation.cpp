/*
 * Decides whether an interpretation fits a signature, then computes truth values in it by walking
 * formulas and terms recursively. The full evaluation validates the interpretation, checks the
 * formulas and only then evaluates, so the walkers normally meet complete maps and indexes inside
 * the domain. Quantifiers write their bindings into an environment that is passed down by
 * reference and put back on each exit. A single budget is shared by the whole walk, and the first
 * failure travels up unchanged as the result.
 */
#include "core/logic/model_evaluation.h"

#include <array>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/logic/formula_checks.h"
#include "core/logic/interpretation_json.h"

namespace kelvra::core::logic {

namespace {

MathError model_domain_error() {
  return math_error_with_code("invalid_model", "Give the domain 1–16 distinct object labels.");
}

// Answers both a declared symbol without an entry and an entry whose symbol is not declared in
// that role.
MathError model_coverage_error() {
  return math_error_with_code(
      "needs_interpretation",
      "Supply an interpretation for every declared symbol. An empty predicate extension must be explicit.");
}

MathError model_denotation_error() {
  return math_error_with_code("invalid_model", "A denotation is outside the domain.");
}

MathError model_tuple_error() {
  return math_error_with_code("invalid_model", "Predicate tuples must have the declared arity and domain objects.");
}

// Covers a table of the wrong length as well as an entry outside the domain.
MathError model_table_error() {
  return math_error_with_code("needs_interpretation", "Supply a total function table in lexicographic argument order.");
}

MathError model_size_error() { return math_error_with_code("logic_limit", "The model exceeds 256 KiB."); }

// d^k, or none once it passes `cap`: a table or extension longer than the
// cap is refused whatever its exact size would be.
std::optional<std::uint64_t> model_cell_count(std::uint64_t objects, std::uint64_t arity, std::uint64_t cap) {
  // Starting at 1 makes arity 0 one cell. With 16 objects, arity 3 and cap 256 the count goes 16,
  // 256, and then 4096 passes the cap and gives none. The cap is compared only after a
  // multiplication, so arity 0 gives 1 even under cap 0.
  std::uint64_t count = 1;
  for (std::uint64_t i = 0; i < arity; ++i) {
    if (__builtin_mul_overflow(count, objects, &count) || count > cap) return std::nullopt;
  }
  return count;
}

// Every key names a declared symbol of `role`, and every such symbol has a
// key. Without building sets: the countermodel search validates thousands of
// small candidates.
template <typename Value>
bool model_keys_match(const std::map<std::string, Value>& map, const std::vector<Symbol>& signature, Role role) {
  // Counting replaces a second lookup pass: with P and Q declared and P, Q and X in the map, both
  // lookups succeed, but 2 differs from 3 and the map is refused.
  std::size_t declared = 0;
  for (const Symbol& symbol : signature) {
    if (symbol.role != role) continue;
    ++declared;
    if (!map.contains(symbol.id)) return false;
  }
  // Symbol ids are distinct, so equal counts leave no extra key.
  return declared == map.size();
}

// Within arity 2 and 16 objects a tuple is one of at most 256 cells, so a
// repeat is found with a table of flags.
bool model_extension_fits(const std::vector<std::vector<ObjectIndex>>& extension, std::uint64_t objects,
                          std::uint64_t arity) {
  // The cap is the extension's own length, so none means there are more cells than tuples, and the
  // length is fine. With 2 objects and arity 2, five tuples exceed the 4 cells and are refused
  // before any is looked at.
  const auto cells = model_cell_count(objects, arity, extension.size());
  if (cells && extension.size() > *cells) return false;
  // The two factors stand for arity 2. The caller must have limited the domain and the arity
  // beforehand, as a longer tuple could give a cell past the end of this table.
  std::array<bool, kLogicMaxDomainObjects * kLogicMaxDomainObjects> seen{};
  for (const auto& tuple : extension) {
    if (tuple.size() != arity) return false;
    std::size_t cell = 0;
    for (const ObjectIndex entry : tuple) {
      if (entry >= objects) return false;
      // Reads the tuple as a number in base `objects`, so different tuples of one length get
      // different cells: over 3 objects (2,1) gives 2*3+1 = 7. This needs each entry below
      // `objects`, hence the test before it.
      cell = cell * objects + entry;
    }
    // For arity 0 the cell stays 0, so the empty tuple may be listed once at most.
    if (seen[cell]) return false;
    seen[cell] = true;
  }
  return true;
}

bool model_table_fits(const std::vector<ObjectIndex>& table, std::uint64_t objects, std::uint64_t arity) {
  // None here means the table is too short. With 2 objects and arity 2, length 3 gives none
  // because 4 passes the cap, length 5 gives 4 and differs, and only length 4 fits.
  const auto cells = model_cell_count(objects, arity, table.size());
  if (!cells || *cells != table.size()) return false;
  for (const ObjectIndex entry : table) {
    if (entry >= objects) return false;
  }
  return true;
}

// An upper bound of the compact JSON text's length: every byte of a string
// escapes to at most six, an index has at most 20 digits, and each value
// brings at most its quotes, brackets, colon and comma.
std::uint64_t model_text_bound(const Interpretation& interpretation) {
  constexpr std::uint64_t kEscaped = 6;
  constexpr std::uint64_t kIndex = 21;  // digits and a comma
  // The fixed part takes 74 bytes when all five members are empty, so 96 leaves some room. Any
  // change to the keys must keep this at or above their real length, or an oversized model could
  // skip the exact check.
  std::uint64_t bound = 96;             // the five keys and their brackets
  // The 3 is two quotes and a comma; a map key below adds 4, for its colon as well.
  for (const std::string& label : interpretation.domain) bound += kEscaped * label.size() + 3;
  const auto key = [&](const std::string& id) { bound += kEscaped * id.size() + 4; };
  for (const auto* denotations : {&interpretation.constants, &interpretation.variables}) {
    for (const auto& [id, object] : *denotations) {
      key(id);
      bound += kIndex;
    }
  }
  for (const auto& [id, extension] : interpretation.predicates) {
    key(id);
    bound += 2;
    // The 3 is the tuple's brackets and a comma, and the 2 added before the loop is the brackets
    // around the whole extension.
    for (const auto& tuple : extension) bound += 3 + kIndex * tuple.size();
  }
  for (const auto& [id, table] : interpretation.functions) {
    key(id);
    bound += 2 + kIndex * table.size();
  }
  return bound;
}

// Evaluates `body` with `binder_id` bound to each object in turn until one
// gives `stop_at`; the binding the binder had before comes back afterwards,
// so an inner quantifier over the same id shadows the outer one only inside.
MathOutcome<bool> evaluate_quantifier(const std::string& binder_id, const Formula& body, bool stop_at,
                                      const Interpretation& interpretation, ModelEnvironment& environment,
                                      VisitBudget& budget) {
  // An optional, because "not bound" must differ from "bound to object 0". If x was 1 outside, an
  // inner quantifier over x leaves it at 1 again.
  std::optional<ObjectIndex> outer;
  if (auto found = environment.find(binder_id); found != environment.end()) outer = found->second;
  const auto restore = [&] {
    if (outer) {
      environment[binder_id] = *outer;
    } else {
      environment.erase(binder_id);
    }
  };
  for (ObjectIndex object = 0; object < interpretation.domain.size(); ++object) {
    // This visit is for the instance itself; evaluating the body takes its own visits on top.
    if (auto visit = check_visit_budget(budget); !visit) {
      restore();
      return std::unexpected(std::move(visit.error()));
    }
    environment[binder_id] = object;
    auto value = logic_evaluate_formula(body, interpretation, environment, budget);
    // A failure and a deciding value leave the same way, so later objects are not tried.
    if (!value || *value == stop_at) {
      restore();
      return value;
    }
  }
  restore();
  // No object gave `stop_at`, so the opposite holds: a universal (stop at false) is true, an
  // existential (stop at true) is false. An empty domain would end here too.
  return !stop_at;
}

}  // namespace

MathOutcome<void> logic_validate_interpretation(const std::vector<Symbol>& signature,
                                                const Interpretation& interpretation) {
  // Goes first because the helpers rely on distinct symbol ids and small arities.
  if (auto checked = logic_check_signature(signature); !checked) return checked;

  const auto& domain = interpretation.domain;
  if (domain.empty() || domain.size() > kLogicMaxDomainObjects) return std::unexpected(model_domain_error());
  // The views point into the strings of `domain`, which outlive this set, so no label is copied.
  std::set<std::string_view> labels;
  for (const std::string& label : domain) {
    // Length is counted in bytes, not characters. The insertion reports false for a label already
    // seen.
    if (label.empty() || label.size() > kLogicMaxObjectLabelBytes || !labels.insert(label).second) {
      return std::unexpected(model_domain_error());
    }
  }

  // Each map is compared with its own role only, so a constant filed under variables is refused.
  // This must come before the `at` lookups below, which would throw on a missing key.
  if (!model_keys_match(interpretation.constants, signature, Role::Constant) ||
      !model_keys_match(interpretation.variables, signature, Role::FreeVariable) ||
      !model_keys_match(interpretation.predicates, signature, Role::Predicate) ||
      !model_keys_match(interpretation.functions, signature, Role::Function)) {
    return std::unexpected(model_coverage_error());
  }

  const std::uint64_t objects = domain.size();
  for (const auto* denotations : {&interpretation.constants, &interpretation.variables}) {
    for (const auto& [id, object] : *denotations) {
      // Valid indexes run from 0 to `objects` - 1, so 16 objects allow 15 but not 16.
      if (object >= objects) return std::unexpected(model_denotation_error());
    }
  }

  // Constants and free variables fall through here, as their single index was checked above.
  for (const Symbol& symbol : signature) {
    if (symbol.role == Role::Predicate) {
      if (!model_extension_fits(interpretation.predicates.at(symbol.id), objects, symbol.arity)) {
        return std::unexpected(model_tuple_error());
      }
    } else if (symbol.role == Role::Function) {
      if (!model_table_fits(interpretation.functions.at(symbol.id), objects, symbol.arity)) {
        return std::unexpected(model_table_error());
      }
    }
  }

  return logic_check_model_text_size(interpretation);
}

MathOutcome<void> logic_check_model_text_size(const Interpretation& interpretation) {
  // Most models are tiny: the text is written only when a bound on its
  // length could reach the limit.
  if (model_text_bound(interpretation) <= kLogicMaxModelTextBytes) return {};
  // Passing the bound is no refusal yet, since it overestimates: a label of 64 plain letters
  // counts 387 bytes but takes at most 67. The real text decides.
  auto text = wire_write_interpretation_json(interpretation);
  // A text that cannot be written is also reported as a size error, and the writer's own error is
  // dropped.
  if (!text || text->size() > kLogicMaxModelTextBytes) return std::unexpected(model_size_error());
  return {};
}

MathOutcome<ObjectIndex> logic_evaluate_term(const Term& term, const Interpretation& interpretation,
                                             const ModelEnvironment& environment, VisitBudget& budget) {
  // Paid before any work on the node, so a spent budget stops the recursion here, and each
  // argument pays again for itself.
  if (auto visit = check_visit_budget(budget); !visit) return std::unexpected(std::move(visit.error()));
  return std::visit(
      [&](const auto& node) -> MathOutcome<ObjectIndex> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, term::Variable>) {
          // Looking in the environment first lets a quantifier hide a free variable with the same
          // id.
          if (auto bound = environment.find(node.id); bound != environment.end()) return bound->second;
          if (auto free = interpretation.variables.find(node.id); free != interpretation.variables.end()) {
            return free->second;
          }
          return std::unexpected(math_error_with_code("needs_interpretation", "Assign every free variable."));
        } else if constexpr (std::is_same_v<Node, term::Parameter>) {
          // An interpretation has no map for parameters, so there is nothing such a term could
          // denote.
          return std::unexpected(
              math_error_with_code("scope_mismatch", "Close local proof objects before evaluating a model."));
        } else if constexpr (std::is_same_v<Node, term::Constant>) {
          if (auto found = interpretation.constants.find(node.symbol_id); found != interpretation.constants.end()) {
            return found->second;
          }
          return std::unexpected(math_error_with_code("needs_interpretation", "Interpret every constant."));
        } else {
          const std::uint64_t objects = interpretation.domain.size();
          // Turns the arguments into a position in lexicographic order: over 3 objects f(1,2) goes
          // 0, 1, 5, and entry 5 follows (0,0), (0,1), (0,2), (1,0), (1,1). Without arguments it
          // stays 0, the first entry.
          std::uint64_t cell = 0;
          for (const Term& argument : node.arguments) {
            auto value = logic_evaluate_term(argument, interpretation, environment, budget);
            if (!value) return value;
            // Saturates instead of wrapping, so an oversized index stays
            // outside the table.
            if (__builtin_mul_overflow(cell, objects, &cell) || __builtin_add_overflow(cell, *value, &cell)) {
              // The built-ins store the wrapped result even when they report overflow, so it has
              // to be overwritten.
              cell = std::numeric_limits<std::uint64_t>::max();
            }
          }
          const auto table = interpretation.functions.find(node.symbol_id);
          // The range is tested here as well, because this function can be called with an
          // interpretation that was not validated.
          if (table == interpretation.functions.end() || cell >= table->second.size()) {
            return std::unexpected(math_error_with_code("needs_interpretation", "Supply every function cell."));
          }
          return table->second[cell];
        }
      },
      static_cast<const Term::variant&>(term));
}

MathOutcome<bool> logic_evaluate_formula(const Formula& formula, const Interpretation& interpretation,
                                         ModelEnvironment& environment, VisitBudget& budget) {
  if (auto visit = check_visit_budget(budget); !visit) return std::unexpected(std::move(visit.error()));
  const auto evaluate = [&](const Formula& part) {
    return logic_evaluate_formula(part, interpretation, environment, budget);
  };
  return std::visit(
      [&](const auto& node) -> MathOutcome<bool> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, formula::Predicate>) {
          // The arguments are evaluated before the extension is looked up, so a failing argument
          // is reported ahead of a missing extension.
          std::vector<ObjectIndex> tuple;
          tuple.reserve(node.arguments.size());
          for (const Term& argument : node.arguments) {
            auto value = logic_evaluate_term(argument, interpretation, environment, budget);
            if (!value) return std::unexpected(std::move(value.error()));
            tuple.push_back(*value);
          }
          const auto extension = interpretation.predicates.find(node.symbol_id);
          if (extension == interpretation.predicates.end()) {
            return std::unexpected(math_error_with_code("needs_interpretation", "Supply every predicate extension."));
          }
          // A linear search that takes no budget visits. For a predicate without arguments the
          // empty tuple matches a listed empty tuple.
          for (const auto& held : extension->second) {
            if (held == tuple) return true;
          }
          // A tuple that is not listed makes the predicate false, while a predicate with no entry
          // at all is an error.
          return false;
        } else if constexpr (std::is_same_v<Node, formula::Equal>) {
          auto left = logic_evaluate_term(node.left, interpretation, environment, budget);
          if (!left) return std::unexpected(std::move(left.error()));
          auto right = logic_evaluate_term(node.right, interpretation, environment, budget);
          if (!right) return std::unexpected(std::move(right.error()));
          // Compares object indexes, so two different terms are equal when they denote the same
          // object.
          return *left == *right;
        } else if constexpr (std::is_same_v<Node, formula::Truth>) {
          return true;
        } else if constexpr (std::is_same_v<Node, formula::Falsity>) {
          return false;
        } else if constexpr (std::is_same_v<Node, formula::Not>) {
          auto body = evaluate(*node.body);
          if (!body) return body;
          return !*body;
        } else if constexpr (std::is_same_v<Node, formula::And>) {
          auto left = evaluate(*node.left);
          // One return serves both a failure and a false left side. The right side is then not
          // walked, so it takes no budget and its errors do not show.
          if (!left || !*left) return left;
          return evaluate(*node.right);
        } else if constexpr (std::is_same_v<Node, formula::Or>) {
          auto left = evaluate(*node.left);
          if (!left || *left) return left;
          return evaluate(*node.right);
        } else if constexpr (std::is_same_v<Node, formula::Implies>) {
          auto left = evaluate(*node.left);
          // Unlike `And` and `Or`, a deciding left side is not itself the result: false on the
          // left gives true, so failure needs its own test.
          if (!left) return left;
          if (!*left) return true;
          return evaluate(*node.right);
        } else if constexpr (std::is_same_v<Node, formula::Iff>) {
          auto left = evaluate(*node.left);
          if (!left) return left;
          auto right = evaluate(*node.right);
          if (!right) return right;
          return *left == *right;
        } else if constexpr (std::is_same_v<Node, formula::Forall>) {
          // One object that makes the body false settles a universal; the remaining alternative
          // below is settled by one that makes it true.
          return evaluate_quantifier(node.binder_id, *node.body, false, interpretation, environment, budget);
        } else {
          return evaluate_quantifier(node.binder_id, *node.body, true, interpretation, environment, budget);
        }
      },
      static_cast<const Formula::variant&>(formula));
}

// Nothing is evaluated here, so this takes no budget.
MathOutcome<void> logic_check_argument_formulas(const std::vector<Formula>& premises,
                                                const std::optional<Formula>& goal,
                                                const std::vector<Symbol>& signature) {
  const std::set<std::string> no_parameters;
  for (const Formula& premise : premises) {
    if (auto checked = logic_check_formula(premise, signature, no_parameters); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  if (goal) {
    if (auto checked = logic_check_formula(*goal, signature, no_parameters); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  return {};
}

MathOutcome<ModelEvaluation> logic_evaluate_model(const std::vector<Formula>& premises,
                                                  const std::optional<Formula>& goal,
                                                  const std::vector<Symbol>& signature,
                                                  const Interpretation& interpretation, VisitBudget& budget) {
  // Must precede the evaluation, which relies on its domain and table checks to find each symbol's
  // meaning.
  if (auto valid = logic_validate_interpretation(signature, interpretation); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  if (auto checked = logic_check_argument_formulas(premises, goal, signature); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  ModelEvaluation evaluation;
  bool every_premise = true;
  for (const Formula& premise : premises) {
    ModelEnvironment environment;
    auto value = logic_evaluate_formula(premise, interpretation, environment, budget);
    if (!value) return std::unexpected(std::move(value.error()));
    // Evaluation goes on after a false premise, so on success this list has one value per premise,
    // in the same order. The budget is not renewed between formulas, and a failure discards the
    // values gathered so far.
    evaluation.premises.push_back(*value);
    every_premise = every_premise && *value;
  }
  if (goal) {
    ModelEnvironment environment;
    auto value = logic_evaluate_formula(*goal, interpretation, environment, budget);
    if (!value) return std::unexpected(std::move(value.error()));
    evaluation.goal = *value;
    // True only when all premises hold and the goal fails. Without premises `every_premise` stays
    // true, so a false goal is enough. Without a goal both fields keep their initial values.
    evaluation.countermodel = every_premise && !*value;
  }
  return evaluation;
}

}  // namespace kelvra::core::logic
