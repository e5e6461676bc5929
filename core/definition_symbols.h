#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/expr.h"

namespace kelvra::core {

// For every name an expression uses: "function" when it is called, "scalar"
// when it stands alone, "conflict" when it is used both ways. The map is the
// caller's and may already hold names from other expressions.
using SymbolKinds = std::map<std::string, std::string, std::less<>>;

// Walks the tree: along a chain of calls each function is recorded as
// "function" and the walk goes on with the argument; a symbol is recorded as
// "scalar"; every other node walks its children (so nothing inside a
// derivative).
void collect_definition_symbol_kinds(const Expr& expression, SymbolKinds& kinds);

// A new name takes the kind; a name met with another kind becomes "conflict"
// and stays so.
void record_symbol_kind(SymbolKinds& kinds, std::string_view name, std::string_view kind);

}  // namespace kelvra::core
