#pragma once

// Helpers over the stored meaning of a math item, for connected algebra:
// the letters it uses without defining, its LaTeX, renaming, and the
// symbols it uses and defines with their roles.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/definition_symbols.h"
#include "core/expr.h"
#include "core/rewrite.h"

namespace kelvra::core {

// The expressions of a meaning: a value; both sides of a relation; a
// function's body; a definition's value.
std::vector<const Expr*> scalar_item_expression_refs(const Meaning& meaning);

// Every symbol its expressions mention, but a function definition's own
// argument.
std::set<std::string> scalar_item_free_symbols(const Meaning& meaning);
std::string scalar_item_latex(const Meaning& meaning);
Meaning scalar_item_substitute_symbols(const Meaning& meaning, const SymbolRenames& renames);
// Roles "function", "scalar", "conflict", and "boundArgument" for a function
// definition's argument.
SymbolKinds definition_dependency_keys(const Meaning& meaning);

// Longest name of an input of an integer investigation.
inline constexpr std::size_t kInputNameMaxBytes = 32;
// 1 to 32 ASCII letters, digits and "_", starting with a letter, and not
// beginning with "PrevTerm" (the previous term of a recurrence).
bool is_valid_input_name(std::string_view text);

}  // namespace kelvra::core
