/*
 * Files each name of an expression under the way it is used, merging every sighting into one map
 * that can gather several expressions.
 */
#include "core/definition_symbols.h"

namespace kelvra::core {

void collect_definition_symbol_kinds(const Expr& expression, SymbolKinds& kinds) {
  const Expr* node = &expression;
  while (const auto* call = node->as<expr::Call>()) {
    record_symbol_kind(kinds, call->function, "function");
    // Following the chain in a loop keeps f(g(x)) from costing one stack frame per call.
    node = &*call->argument;
  }
  if (const auto* symbol = node->as<expr::Symbol>()) {
    record_symbol_kind(kinds, symbol->id, "scalar");
    return;
  }
  for (const Expr* child : expr_children(*node)) collect_definition_symbol_kinds(*child, kinds);
}

void record_symbol_kind(SymbolKinds& kinds, std::string_view name, std::string_view kind) {
  const auto found = kinds.find(name);
  if (found == kinds.end()) {
    kinds.emplace(std::string(name), std::string(kind));
  } else if (found->second != kind) {
    found->second = "conflict";
  }
}

}  // namespace kelvra::core
