#pragma once

// Short builders of formulas and terms for the logic engine's tests.

#include <string>
#include <utility>
#include <vector>

#include "core/logic/formula.h"

namespace kelvra::core::logic::testing {

inline Term var(std::string id) { return term::Variable{std::move(id)}; }
inline Term param(std::string id) { return term::Parameter{std::move(id)}; }
inline Term cnst(std::string symbol_id) { return term::Constant{std::move(symbol_id)}; }
inline Term apply(std::string symbol_id, std::vector<Term> arguments) {
  return term::Apply{std::move(symbol_id), std::move(arguments)};
}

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
  if (display_name.empty()) display_name = binder_id;
  return formula::Forall{std::move(binder_id), std::move(display_name), std::move(body)};
}
inline Formula exists(std::string binder_id, Formula body, std::string display_name = {}) {
  if (display_name.empty()) display_name = binder_id;
  return formula::Exists{std::move(binder_id), std::move(display_name), std::move(body)};
}

// Symbols of a signature.
inline Symbol predicate_symbol(std::string id, std::string name, std::uint64_t arity) {
  return {std::move(id), std::move(name), Role::Predicate, arity};
}
inline Symbol constant_symbol(std::string id, std::string name) {
  return {std::move(id), std::move(name), Role::Constant, 0};
}
inline Symbol function_symbol(std::string id, std::string name, std::uint64_t arity) {
  return {std::move(id), std::move(name), Role::Function, arity};
}
inline Symbol free_variable_symbol(std::string id, std::string name) {
  return {std::move(id), std::move(name), Role::FreeVariable, 0};
}

}  // namespace kelvra::core::logic::testing
