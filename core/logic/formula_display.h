#pragma once

// Writes a formula back for the student on one line, under written names and
// with every compound formula parenthesised, so the text never depends on
// precedence. A bound variable keeps the name the student gave it unless it
// would clash with a symbol, a local object or an enclosing bound variable;
// then it is shown as that name with "_1", "_2", ... The display never fails:
// an id that resolves to nothing is written as itself.

#include <map>
#include <string>
#include <vector>

#include "core/logic/formula.h"

namespace kelvra::core::logic {

// Local objects: parameter id → display name.
using ParameterNamesById = std::map<std::string, std::string>;
// Quantifiers being written: binder id → the name shown for it.
using BinderNamesById = std::map<std::string, std::string>;

// "∀x ((P(x) → Q(x)))", "¬(c = f(c))", "((P(c) ∧ Q(c)) ∨ ⊤)".
std::string logic_display_formula(const Formula& formula, const std::vector<Symbol>& signature,
                                  const ParameterNamesById& parameter_names);

// The term part of the display: "f(c, x)".
std::string logic_display_term(const Term& term, const std::vector<Symbol>& signature,
                               const ParameterNamesById& parameter_names, const BinderNamesById& binder_names);

// The same walk, parentheses and renaming written as LaTeX with \neg \land
// \lor \to \leftrightarrow \forall \exists \top \bot. A name longer than one
// character goes in \mathrm{...} with "_" escaped, and a renamed variable
// x_1 is written x_{1}.
std::string logic_formula_to_latex(const Formula& formula, const std::vector<Symbol>& signature,
                                   const ParameterNamesById& parameter_names);

}  // namespace kelvra::core::logic
