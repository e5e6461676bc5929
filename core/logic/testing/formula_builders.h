/*
 * Builds terms, formulas and signature symbols in short form and turns terms and formulas into
 * text for failed assertions. The builders take their parts by value and move them into the node,
 * so calls nest in the shape of the formula. The describe overloads call each other down the tree,
 * and PrintTo passes their text to GoogleTest. Those functions stand in kelvra::core::logic,
 * outside testing, because GoogleTest finds PrintTo through the namespace of the printed type.
 */
#pragma once

// Short builders of formulas and terms for the logic engine's tests.

#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/logic/formula.h"

namespace kelvra::core::logic::testing {

inline Term var(std::string id) { return term::Variable{std::move(id)}; }
inline Term param(std::string id) { return term::Parameter{std::move(id)}; }
inline Term cnst(std::string symbol_id) { return term::Constant{std::move(symbol_id)}; }
inline Term apply(std::string symbol_id, std::vector<Term> arguments) {
  return term::Apply{std::move(symbol_id), std::move(arguments)};
}

// A predicate with an empty argument list, so atom("A") equals pred("A", {}).
inline Formula atom(std::string symbol_id) { return formula::Predicate{std::move(symbol_id), {}}; }
inline Formula pred(std::string symbol_id, std::vector<Term> arguments) {
  return formula::Predicate{std::move(symbol_id), std::move(arguments)};
}
inline Formula equal(Term left, Term right) { return formula::Equal{std::move(left), std::move(right)}; }
inline Formula truth() { return formula::Truth{}; }
inline Formula falsity() { return formula::Falsity{}; }
inline Formula neg(Formula body) { return formula::Not{std::move(body)}; }
inline Formula conj(Formula left, Formula right) { return formula::And{std::move(left), std::move(right)}; }
inline Formula disj(Formula left, Formula right) { return formula::Or{std::move(left), std::move(right)}; }
inline Formula implies(Formula left, Formula right) { return formula::Implies{std::move(left), std::move(right)}; }
inline Formula iff(Formula left, Formula right) { return formula::Iff{std::move(left), std::move(right)}; }
// The display name defaults to the binder id.
inline Formula forall(std::string binder_id, Formula body, std::string display_name = {}) {
  // Must come before the return, which moves binder_id away. forall("x", body) gets the name "x",
  // while forall("y", body, "v") keeps binder y with name v; an empty display name cannot be built
  // this way.
  if (display_name.empty()) display_name = binder_id;
  return formula::Forall{std::move(binder_id), std::move(display_name), std::move(body)};
}
inline Formula exists(std::string binder_id, Formula body, std::string display_name = {}) {
  // Copies the id while it is still intact, as in forall.
  if (display_name.empty()) display_name = binder_id;
  return formula::Exists{std::move(binder_id), std::move(display_name), std::move(body)};
}

// Symbols of a signature.
inline Symbol predicate_symbol(std::string id, std::string name, std::uint64_t arity) {
  // The id comes before the name, and both are strings, so swapped arguments would still compile.
  return {std::move(id), std::move(name), Role::Predicate, arity};
}
inline Symbol constant_symbol(std::string id, std::string name) {
  // Constants take no arguments, so the arity is fixed at 0, as it is for free variables below.
  return {std::move(id), std::move(name), Role::Constant, 0};
}
inline Symbol function_symbol(std::string id, std::string name, std::uint64_t arity) {
  return {std::move(id), std::move(name), Role::Function, arity};
}
inline Symbol free_variable_symbol(std::string id, std::string name) {
  return {std::move(id), std::move(name), Role::FreeVariable, 0};
}

}  // namespace kelvra::core::logic::testing

namespace kelvra::core::logic {

// Every field, binder ids and display names included, so that two formulas
// are described alike exactly when they are equal.
inline std::string describe(const Term& t) {
  // The prefixes keep terms of different kind but equal id apart: variable x is "var:x" and
  // parameter x is "param:x".
  if (const auto* v = std::get_if<term::Variable>(&t)) return "var:" + v->id;
  if (const auto* p = std::get_if<term::Parameter>(&t)) return "param:" + p->id;
  if (const auto* c = std::get_if<term::Constant>(&t)) return "const:" + c->symbol_id;
  // Relies on Apply being the one alternative left; std::get throws if the term holds something
  // else.
  const auto& a = std::get<term::Apply>(t);
  std::string text = a.symbol_id + "(";
  // The separator precedes every argument but the first, so f applied to variable x and constant c
  // reads "f(var:x, const:c)".
  for (std::size_t i = 0; i < a.arguments.size(); ++i) text += (i ? ", " : "") + describe(a.arguments[i]);
  return text + ")";
}

inline std::string describe(const Formula& f) {
  return std::visit(
      [](const auto& node) -> std::string {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, formula::Predicate>) {
          // Square brackets set a predicate apart from an application, which uses round ones. A
          // predicate without arguments still shows them, as in "A[]".
          std::string text = node.symbol_id + "[";
          for (std::size_t i = 0; i < node.arguments.size(); ++i) text += (i ? ", " : "") + describe(node.arguments[i]);
          return text + "]";
        } else if constexpr (std::is_same_v<Node, formula::Equal>) {
          return "(" + describe(node.left) + " = " + describe(node.right) + ")";
        } else if constexpr (std::is_same_v<Node, formula::Truth>) {
          return "true";
        } else if constexpr (std::is_same_v<Node, formula::Falsity>) {
          return "false";
        } else if constexpr (std::is_same_v<Node, formula::Not>) {
          return "not " + describe(*node.body);
        } else if constexpr (std::is_same_v<Node, formula::Forall> || std::is_same_v<Node, formula::Exists>) {
          // Binder id and display name are both written, so forall("y", P(y), "v") reads "forall
          // y/v P[var:y]" and a difference in the name alone is visible.
          return std::string(std::is_same_v<Node, formula::Forall> ? "forall " : "exists ") + node.binder_id + "/" +
                 node.display_name + " " + describe(*node.body);
        } else {
          // Iff is the fallback of this chain, so a further binary node would be printed as iff
          // unless it is added here.
          const char* op = std::is_same_v<Node, formula::And>       ? " and "
                           : std::is_same_v<Node, formula::Or>      ? " or "
                           : std::is_same_v<Node, formula::Implies> ? " implies "
                                                                    : " iff ";
          // The parentheses keep different groupings apart: (A and B) or C does not read like A
          // and (B or C).
          return "(" + describe(*node.left) + op + describe(*node.right) + ")";
        }
      },
      static_cast<const Formula::variant&>(f));
}

template <class T>
std::string describe(const MathOutcome<T>& outcome) {
  // The error has to be handled first, because *outcome may be read only when there is a value.
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  return describe(*outcome);
}

// What GoogleTest prints for a formula or term in a failed assertion.
inline void PrintTo(const Formula& f, std::ostream* out) { *out << describe(f); }
inline void PrintTo(const Term& t, std::ostream* out) { *out << describe(t); }

}  // namespace kelvra::core::logic
