#pragma once

// Well-formedness of signatures, formulas and terms, the identifier rule for
// written names, equivalence up to the renaming of bound variables, and two
// small queries the proof kernel asks of a formula. Every operation is a pure
// function of its arguments.
//
// The checks never validate the signature they are given: callers run
// logic_check_signature first.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/logic/formula.h"

namespace kelvra::core::logic {

// A signature is small enough to be read at a glance by a student.
inline constexpr std::size_t kLogicMaxSymbols = 16;
// Identity texts stay short enough to store and compare cheaply.
inline constexpr std::size_t kLogicMaxSymbolIdBytes = 128;
// Written names: 1 to this many bytes.
inline constexpr std::size_t kLogicMaxIdentifierBytes = 32;
// The formula check refuses a node deeper than this (the top formula is at
// depth 0) or past this many nodes, before descending further, so its
// recursion is bounded whatever the input.
inline constexpr std::size_t kLogicMaxFormulaDepth = 32;
inline constexpr std::size_t kLogicMaxFormulaNodes = 128;

// An ASCII letter, then ASCII letters, digits or "_", 1 to 32 bytes in all.
bool logic_is_identifier(std::string_view text);

// One of the seven keywords of formula text ("or", "not", "and", "true",
// "false", "forall", "exists"), compared exactly: And is no keyword.
bool logic_is_reserved_word(std::string_view text);

// At most 16 symbols; then each symbol in list order: an id of 1 to 128 bytes
// seen once, a name seen once that is an identifier and no keyword, and an
// arity its role admits. The first fault ends the check.
MathOutcome<void> logic_check_signature(const std::vector<Symbol>& signature);

// A whole formula with no enclosing quantifiers: every predicate and term
// declared with matching role and arity, every variable bound by an enclosing
// quantifier or a free-variable symbol, every parameter among
// `parameter_ids`, binder ids distinct along each path and from every symbol
// id, depth at most 32 and at most 128 nodes. The first fault in depth-first
// order ends the check.
MathOutcome<void> logic_check_formula(const Formula& formula, const std::vector<Symbol>& signature,
                                      const std::set<std::string>& parameter_ids);

// One object term outside any quantifier (a term argument of a rule): a
// variable is accepted only as the id of a free-variable symbol.
MathOutcome<void> logic_check_term(const Term& term, const std::vector<Symbol>& signature,
                                   const std::set<std::string>& parameter_ids);

// Same shape, symbols, parameters and free variables, with quantifiers that
// correspond once their bound variables are matched; binder ids and display
// names do not matter, and the sides of an equality are not swapped.
bool logic_formulas_equivalent(const Formula& first, const Formula& second);

// The terms standing directly in atoms, left to right (predicate arguments in
// order, an equality's left then right side); terms inside applications are
// not listed on their own. The pointers point into `formula`.
std::vector<const Term*> logic_collect_atom_terms(const Formula& formula);

// Whether a parameter term with this id stands in some atom, directly or at
// any depth inside applications. Variables and constants never count.
bool formula_mentions_parameter(const Formula& formula, std::string_view id);

}  // namespace kelvra::core::logic
