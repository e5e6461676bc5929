#pragma once

// First-order formulas, their terms and the symbols of a signature, as the
// logic workspace stores and exchanges them. Trees are values: a formula owns
// its sub-formulas and terms, copying one copies every node, and equality is
// structural.
//
// The types sit in their own namespace because `Symbol` and `Term` are also
// words of the expression tree and the algebra.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/expr.h"

namespace kelvra::core::logic {

// What a declared symbol stands for.
enum class Role { Predicate, Constant, Function, FreeVariable };

// One declared symbol of a signature.
struct Symbol {
  std::string id;
  std::string name;
  Role role = Role::Predicate;
  std::uint64_t arity = 0;

  friend bool operator==(const Symbol&, const Symbol&) = default;
};

struct Term;

namespace term {

// A bound variable, by the binder id of its quantifier.
struct Variable {
  std::string id;
  friend bool operator==(const Variable&, const Variable&) = default;
};

// A local object (parameter) of a proof.
struct Parameter {
  std::string id;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};

// A constant symbol of the signature.
struct Constant {
  std::string symbol_id;
  friend bool operator==(const Constant&, const Constant&) = default;
};

// A function symbol applied to argument terms, in order.
struct Apply {
  std::string symbol_id;
  std::vector<Term> arguments;
  friend bool operator==(const Apply&, const Apply&) = default;
};

}  // namespace term

struct Term : std::variant<term::Variable, term::Parameter, term::Constant, term::Apply> {
  using variant::variant;
};

struct Formula;

namespace formula {
struct Predicate;
struct Equal;
struct Truth;
struct Falsity;
struct Not;
struct And;
struct Or;
struct Implies;
struct Iff;
struct Forall;
struct Exists;
}  // namespace formula

}  // namespace kelvra::core::logic

namespace kelvra::core {

// A sub-formula boxes straight from one of the variants.
template <typename U>
struct BoxAccepts<logic::Formula, U>
    : std::bool_constant<std::is_same_v<U, logic::formula::Predicate> || std::is_same_v<U, logic::formula::Equal> ||
                         std::is_same_v<U, logic::formula::Truth> || std::is_same_v<U, logic::formula::Falsity> ||
                         std::is_same_v<U, logic::formula::Not> || std::is_same_v<U, logic::formula::And> ||
                         std::is_same_v<U, logic::formula::Or> || std::is_same_v<U, logic::formula::Implies> ||
                         std::is_same_v<U, logic::formula::Iff> || std::is_same_v<U, logic::formula::Forall> ||
                         std::is_same_v<U, logic::formula::Exists>> {};

}  // namespace kelvra::core

namespace kelvra::core::logic {

namespace formula {

struct Predicate {
  std::string symbol_id;
  std::vector<Term> arguments;
  friend bool operator==(const Predicate&, const Predicate&) = default;
};

struct Equal {
  Term left;
  Term right;
  friend bool operator==(const Equal&, const Equal&) = default;
};

struct Truth {
  friend bool operator==(Truth, Truth) = default;
};

struct Falsity {
  friend bool operator==(Falsity, Falsity) = default;
};

struct Not {
  Box<Formula> body;
  friend bool operator==(const Not&, const Not&) = default;
};

// The four connectives share one shape; each is its own type so that a visit
// tells them apart.
struct And {
  Box<Formula> left;
  Box<Formula> right;
  friend bool operator==(const And&, const And&) = default;
};

struct Or {
  Box<Formula> left;
  Box<Formula> right;
  friend bool operator==(const Or&, const Or&) = default;
};

struct Implies {
  Box<Formula> left;
  Box<Formula> right;
  friend bool operator==(const Implies&, const Implies&) = default;
};

struct Iff {
  Box<Formula> left;
  Box<Formula> right;
  friend bool operator==(const Iff&, const Iff&) = default;
};

// A quantifier: "variable" terms of the body whose id is `binder_id` are
// bound here; `display_name` is how the bound variable is shown.
struct Forall {
  std::string binder_id;
  std::string display_name;
  Box<Formula> body;
  friend bool operator==(const Forall&, const Forall&) = default;
};

struct Exists {
  std::string binder_id;
  std::string display_name;
  Box<Formula> body;
  friend bool operator==(const Exists&, const Exists&) = default;
};

}  // namespace formula

struct Formula : std::variant<formula::Predicate, formula::Equal, formula::Truth, formula::Falsity, formula::Not,
                              formula::And, formula::Or, formula::Implies, formula::Iff, formula::Forall,
                              formula::Exists> {
  using variant::variant;
};

}  // namespace kelvra::core::logic
