/*
 * Checks signatures, formulas and terms, compares formulas up to bound names and lists the terms
 * of atoms. Formula and term checks share FormulaWalk, a recursive descent that counts nodes,
 * keeps a stack of enclosing binders and hands the first error straight back up. Equivalence walks
 * two trees in step with its own stack of binder pairs. Both stacks, like the sets of the
 * signature check, hold views into the caller's strings and live no longer than one call.
 */
#include "core/logic/formula_checks.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kelvra::core::logic {

namespace {

constexpr std::array<std::string_view, 7> kReservedWords = {"or", "not", "and", "true", "false", "forall", "exists"};

bool is_ascii_letter_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit_byte(char c) { return c >= '0' && c <= '9'; }

// A predicate of arity 0 is a proposition, but a function of arity 0 is refused: that is what the
// Constant role covers. A role outside the enumeration falls through to false.
bool arity_admitted(Role role, std::uint64_t arity) {
  switch (role) {
    case Role::Predicate:
      return arity <= 2;
    case Role::Function:
      return arity == 1 || arity == 2;
    case Role::Constant:
    case Role::FreeVariable:
      return arity == 0;
  }
  return false;
}

bool has_symbol(const std::vector<Symbol>& signature, std::string_view id, Role role) {
  return std::ranges::any_of(signature, [&](const Symbol& s) { return s.id == id && s.role == role; });
}

bool has_symbol(const std::vector<Symbol>& signature, std::string_view id, Role role, std::size_t arity) {
  return std::ranges::any_of(signature,
                             [&](const Symbol& s) { return s.id == id && s.role == role && s.arity == arity; });
}

MathError syntax_budget_error() { return math_error_with_code("logic_limit", "The syntax budget was reached."); }
MathError term_budget_error() { return math_error_with_code("logic_limit", "The term budget was reached."); }
MathError atom_term_scope_error() {
  return math_error_with_code("scope_mismatch", "A term uses an undeclared symbol or an object outside its scope.");
}
MathError term_scope_error() {
  return math_error_with_code("scope_mismatch", "The term is outside the current signature or object scope.");
}

// One walk of the formula check (or of the term check): the node counter is
// shared by every node visited, the binder ids are those of the quantifiers
// enclosing the node being checked.
struct FormulaWalk {
  const std::vector<Symbol>& signature;
  const std::set<std::string>& parameter_ids;
  // Innermost last; views of the binder_id strings in the formula being walked.
  std::vector<std::string_view> binders;
  // Only grows during a walk, so siblings share one allowance.
  std::size_t nodes = 0;

  // Counts the node before testing it: node 128 and depth 32 pass, node 129 or depth 33 returns
  // the caller's error. It has to run before the children are visited, or the recursion would not
  // be bounded.
  MathOutcome<void> enter(std::size_t depth, const MathError& budget) {
    ++nodes;
    if (depth > kLogicMaxFormulaDepth || nodes > kLogicMaxFormulaNodes) return std::unexpected(budget);
    return {};
  }

  bool bound(std::string_view id) const { return std::ranges::find(binders, id) != binders.end(); }

  // `in_atom`: the term stands directly as a predicate argument or a side of
  // an equality. The two positions differ only in their messages.
  MathOutcome<void> term(const Term& t, std::size_t depth, bool in_atom) {
    if (auto entered = enter(depth, in_atom ? syntax_budget_error() : term_budget_error()); !entered) return entered;
    bool accepted = false;
    if (const auto* variable = std::get_if<term::Variable>(&t)) {
      // quantifier refuses a binder that equals a symbol id, so an accepted id is either bound or
      // free, never both. In logic_check_term the stack is empty and only free-variable symbols
      // pass.
      accepted = bound(variable->id) || has_symbol(signature, variable->id, Role::FreeVariable);
    } else if (const auto* parameter = std::get_if<term::Parameter>(&t)) {
      accepted = parameter_ids.contains(parameter->id);
    } else if (const auto* constant = std::get_if<term::Constant>(&t)) {
      accepted = has_symbol(signature, constant->symbol_id, Role::Constant);
    } else {
      // Apply is the only alternative left; a new kind of Term would make this std::get throw.
      const auto& apply = std::get<term::Apply>(t);
      // The arguments come first, so a faulty argument is reported even under
      // an undeclared function.
      for (const Term& argument : apply.arguments) {
        if (auto checked = term(argument, depth + 1, false); !checked) return checked;
      }
      // The argument count has to equal the declared arity, so f declared with one argument and
      // applied to two is a scope error.
      accepted = has_symbol(signature, apply.symbol_id, Role::Function, apply.arguments.size());
    }
    if (!accepted) return std::unexpected(in_atom ? atom_term_scope_error() : term_scope_error());
    return {};
  }

  MathOutcome<void> binary(const Formula& left, const Formula& right, std::size_t depth) {
    if (auto checked = formula(left, depth + 1); !checked) return checked;
    return formula(right, depth + 1);
  }

  MathOutcome<void> quantifier(std::string_view binder_id, const Formula& body, std::size_t depth) {
    // The binder may not repeat an enclosing one or any symbol's id, whatever its role. Reuse side
    // by side is fine: (forall x P(x)) and (forall x Q(x)) passes, forall x exists x P(x) does
    // not.
    const bool distinct = !binder_id.empty() && !bound(binder_id) &&
                          std::ranges::none_of(signature, [&](const Symbol& s) { return s.id == binder_id; });
    if (!distinct)
      return std::unexpected(math_error_with_code("invalid_binding", "A binder needs a distinct identity."));
    binders.push_back(binder_id);
    auto checked = formula(body, depth + 1);
    // Popped before returning, on failure too. If x stayed on the stack, the x on the right of
    // (forall x P(x)) and P(x) would count as bound.
    binders.pop_back();
    return checked;
  }

  MathOutcome<void> formula(const Formula& f, std::size_t depth) {
    if (auto entered = enter(depth, syntax_budget_error()); !entered) return entered;
    if (const auto* predicate = std::get_if<formula::Predicate>(&f)) {
      // Unlike a function application, the declaration is checked before the arguments, so an
      // undeclared predicate is reported ahead of a faulty argument.
      if (!has_symbol(signature, predicate->symbol_id, Role::Predicate, predicate->arguments.size())) {
        return std::unexpected(
            math_error_with_code("invalid_signature", "A predicate does not match its declaration."));
      }
      for (const Term& argument : predicate->arguments) {
        if (auto checked = term(argument, depth + 1, true); !checked) return checked;
      }
      return {};
    }
    if (const auto* equal = std::get_if<formula::Equal>(&f)) {
      if (auto checked = term(equal->left, depth + 1, true); !checked) return checked;
      return term(equal->right, depth + 1, true);
    }
    if (const auto* negation = std::get_if<formula::Not>(&f)) return formula(*negation->body, depth + 1);
    if (const auto* c = std::get_if<formula::And>(&f)) return binary(*c->left, *c->right, depth);
    if (const auto* c = std::get_if<formula::Or>(&f)) return binary(*c->left, *c->right, depth);
    if (const auto* c = std::get_if<formula::Implies>(&f)) return binary(*c->left, *c->right, depth);
    if (const auto* c = std::get_if<formula::Iff>(&f)) return binary(*c->left, *c->right, depth);
    if (const auto* q = std::get_if<formula::Forall>(&f)) return quantifier(q->binder_id, *q->body, depth);
    if (const auto* q = std::get_if<formula::Exists>(&f)) return quantifier(q->binder_id, *q->body, depth);
    // These have no parts, but enter has already counted them. A new kind of Formula without a
    // branch above would be accepted here unchecked.
    return {};  // truth, falsity
  }
};

// Matched binder ids of the two formulas being compared, innermost last.
using BinderPairs = std::vector<std::pair<std::string_view, std::string_view>>;

bool terms_equivalent(const Term& first, const Term& second, const BinderPairs& pairs) {
  // Equal indices mean both terms are of the same kind, which lets std::get on the second succeed
  // below.
  if (first.index() != second.index()) return false;
  if (const auto* a = std::get_if<term::Variable>(&first)) {
    const auto& b = std::get<term::Variable>(second);
    // A bound variable matches when its partner in the pair is the other id: forall x P(x) and
    // forall y P(y) push (x, y), and x meets y. The free case also needs the second id to be
    // unbound: in forall y P(x) against forall x P(x) both ids read x, but the second is bound, so
    // the answer is false.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
      if (pair->first == a->id) return pair->second == b.id;
    }
    // Free on the first side: the second must be free too, with the same id.
    return a->id == b.id && std::ranges::none_of(pairs, [&](const auto& pair) { return pair.second == b.id; });
  }
  if (const auto* a = std::get_if<term::Parameter>(&first)) return a->id == std::get<term::Parameter>(second).id;
  if (const auto* a = std::get_if<term::Constant>(&first)) {
    return a->symbol_id == std::get<term::Constant>(second).symbol_id;
  }
  const auto& a = std::get<term::Apply>(first);
  const auto& b = std::get<term::Apply>(second);
  if (a.symbol_id != b.symbol_id || a.arguments.size() != b.arguments.size()) return false;
  for (std::size_t i = 0; i < a.arguments.size(); ++i) {
    if (!terms_equivalent(a.arguments[i], b.arguments[i], pairs)) return false;
  }
  return true;
}

// Walks both trees in step. pairs is shared by reference and is back to its entry state on each
// return, so it holds just the quantifiers around the current node.
bool formulas_equivalent(const Formula& first, const Formula& second, BinderPairs& pairs) {
  if (first.index() != second.index()) return false;
  const auto binary = [&](const auto& a, const auto& b) {
    return formulas_equivalent(*a.left, *b.left, pairs) && formulas_equivalent(*a.right, *b.right, pairs);
  };
  const auto quantifier = [&](const auto& a, const auto& b) {
    pairs.emplace_back(a.binder_id, b.binder_id);
    const bool same = formulas_equivalent(*a.body, *b.body, pairs);
    pairs.pop_back();
    return same;
  };
  if (const auto* a = std::get_if<formula::Predicate>(&first)) {
    const auto& b = std::get<formula::Predicate>(second);
    if (a->symbol_id != b.symbol_id || a->arguments.size() != b.arguments.size()) return false;
    for (std::size_t i = 0; i < a->arguments.size(); ++i) {
      if (!terms_equivalent(a->arguments[i], b.arguments[i], pairs)) return false;
    }
    return true;
  }
  if (const auto* a = std::get_if<formula::Equal>(&first)) {
    const auto& b = std::get<formula::Equal>(second);
    return terms_equivalent(a->left, b.left, pairs) && terms_equivalent(a->right, b.right, pairs);
  }
  if (const auto* a = std::get_if<formula::Not>(&first)) {
    return formulas_equivalent(*a->body, *std::get<formula::Not>(second).body, pairs);
  }
  if (const auto* a = std::get_if<formula::And>(&first)) return binary(*a, std::get<formula::And>(second));
  if (const auto* a = std::get_if<formula::Or>(&first)) return binary(*a, std::get<formula::Or>(second));
  if (const auto* a = std::get_if<formula::Implies>(&first)) return binary(*a, std::get<formula::Implies>(second));
  if (const auto* a = std::get_if<formula::Iff>(&first)) return binary(*a, std::get<formula::Iff>(second));
  if (const auto* a = std::get_if<formula::Forall>(&first)) return quantifier(*a, std::get<formula::Forall>(second));
  if (const auto* a = std::get_if<formula::Exists>(&first)) return quantifier(*a, std::get<formula::Exists>(second));
  // Reached only with equal indices and no parts to compare; a new kind of Formula without a
  // branch above would count as equal here.
  return true;  // truth with truth, falsity with falsity
}

// Appends to out from left to right. The branch is picked at compile time by the type or members
// of the node; Truth and Falsity match none and add nothing.
void collect_atom_terms(const Formula& f, std::vector<const Term*>& out) {
  std::visit(
      [&](const auto& node) {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, formula::Predicate>) {
          for (const Term& argument : node.arguments) out.push_back(&argument);
        } else if constexpr (std::is_same_v<Node, formula::Equal>) {
          // Equal has left and right too, but they are terms, not boxed formulas, so this branch
          // must stay ahead of the one for the connectives.
          out.push_back(&node.left);
          out.push_back(&node.right);
        } else if constexpr (requires { node.left; }) {
          collect_atom_terms(*node.left, out);
          collect_atom_terms(*node.right, out);
        } else if constexpr (requires { node.body; }) {
          collect_atom_terms(*node.body, out);
        }
      },
      static_cast<const Formula::variant&>(f));
}

bool term_mentions_parameter(const Term& t, std::string_view id) {
  if (const auto* parameter = std::get_if<term::Parameter>(&t)) return parameter->id == id;
  if (const auto* apply = std::get_if<term::Apply>(&t)) {
    return std::ranges::any_of(apply->arguments,
                               [&](const Term& argument) { return term_mentions_parameter(argument, id); });
  }
  return false;
}

}  // namespace

// The empty test comes first because front() on an empty view is undefined. x_1 passes; _x and 1x
// fail on the first byte.
bool logic_is_identifier(std::string_view text) {
  if (text.empty() || text.size() > kLogicMaxIdentifierBytes || !is_ascii_letter_byte(text.front())) return false;
  return std::ranges::all_of(text,
                             [](char c) { return is_ascii_letter_byte(c) || is_ascii_digit_byte(c) || c == '_'; });
}

bool logic_is_reserved_word(std::string_view text) {
  return std::ranges::find(kReservedWords, text) != kReservedWords.end();
}

MathOutcome<void> logic_check_signature(const std::vector<Symbol>& signature) {
  if (signature.size() > kLogicMaxSymbols) {
    return std::unexpected(math_error_with_code("logic_limit", "Use at most 16 declared symbols."));
  }
  // Ids and names are kept apart, so one symbol's id may equal another's name.
  std::set<std::string_view> ids;
  std::set<std::string_view> names;
  for (const Symbol& symbol : signature) {
    // insert(...).second is false when the value was already there, which is how a repeat is
    // caught. Unique ids are what lets has_symbol find at most one declaration.
    const bool named = !symbol.id.empty() && symbol.id.size() <= kLogicMaxSymbolIdBytes &&
                       ids.insert(symbol.id).second && names.insert(symbol.name).second &&
                       logic_is_identifier(symbol.name) && !logic_is_reserved_word(symbol.name);
    if (!named) {
      return std::unexpected(math_error_with_code(
          "invalid_signature", "Symbols need unique identities and distinct identifiers of at most 32 characters."));
    }
    if (!arity_admitted(symbol.role, symbol.arity)) {
      return std::unexpected(math_error_with_code(
          "invalid_signature", "Predicates admit arity 0–2, functions 1–2, and constants or variables arity 0."));
    }
  }
  return {};
}

MathOutcome<void> logic_check_formula(const Formula& formula, const std::vector<Symbol>& signature,
                                      const std::set<std::string>& parameter_ids) {
  FormulaWalk walk{signature, parameter_ids, {}, 0};
  return walk.formula(formula, 0);
}

MathOutcome<void> logic_check_term(const Term& term, const std::vector<Symbol>& signature,
                                   const std::set<std::string>& parameter_ids) {
  FormulaWalk walk{signature, parameter_ids, {}, 0};
  return walk.term(term, 0, false);
}

bool logic_formulas_equivalent(const Formula& first, const Formula& second) {
  BinderPairs pairs;
  return formulas_equivalent(first, second, pairs);
}

// The pointers stay valid only while formula is alive and unchanged, so after a call on a
// temporary they dangle once the full expression ends.
std::vector<const Term*> logic_collect_atom_terms(const Formula& formula) {
  std::vector<const Term*> terms;
  collect_atom_terms(formula, terms);
  return terms;
}

// Collects the terms of the atoms, then searches inside each one, since the list itself does not
// enter applications. For P(f(a)) the list holds f(a), and the search finds the parameter a below
// it.
bool formula_mentions_parameter(const Formula& formula, std::string_view id) {
  return std::ranges::any_of(logic_collect_atom_terms(formula),
                             [&](const Term* term) { return term_mentions_parameter(*term, id); });
}

}  // namespace kelvra::core::logic
