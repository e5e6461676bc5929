/*
 * Answers questions about a stored meaning by visiting its four alternatives: expression,
 * relation, function definition and scalar definition. The free symbols and the dependency keys
 * both start from the same list of expressions and then correct it for what the definition itself
 * binds or defines. Renaming builds a new meaning and leaves its input as it was.
 */
#include "core/meaning.h"

#include <type_traits>

#include "core/latex.h"

namespace kelvra::core {
namespace {

// The lookup is done once and not repeated on the result, so renaming a to b and b to a swaps
// them.
std::string renamed(const std::string& id, const SymbolRenames& renames) {
  const auto found = renames.find(id);
  return found == renames.end() ? id : found->second;
}

// Plain range comparisons keep the answer independent of the locale.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// The pointers lead into `meaning` itself, so they hold only while it lives and is not reassigned.
std::vector<const Expr*> scalar_item_expression_refs(const Meaning& meaning) {
  return std::visit(
      [](const auto& v) -> std::vector<const Expr*> {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, item::Expression> || std::is_same_v<V, item::ScalarDefinition>) {
          return {&v.value};
        } else if constexpr (std::is_same_v<V, item::Relation>) {
          return {&v.left, &v.right};
        } else {
          return {&v.body};
        }
      },
      meaning);
}

std::set<std::string> scalar_item_free_symbols(const Meaning& meaning) {
  std::set<std::string> symbols;
  for (const Expr* expression : scalar_item_expression_refs(meaning)) collect_expr_symbols(*expression, symbols);
  // A body that mentions a and x, with x as the argument, leaves only a.
  if (const auto* definition = std::get_if<item::FunctionDefinition>(&meaning)) symbols.erase(definition->argument);
  return symbols;
}

std::string scalar_item_latex(const Meaning& meaning) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, item::ScalarDefinition>) {
          return std::string(symbol_display_name(v.symbol)) + " \\coloneqq " + expr_to_latex(v.value, 0);
        } else {
          return item_to_latex(v);
        }
      },
      meaning);
}

Meaning scalar_item_substitute_symbols(const Meaning& meaning, const SymbolRenames& renames) {
  return std::visit(
      [&](const auto& v) -> Meaning {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, item::Expression>) {
          return item::Expression{rename_expr_symbols(v.value, renames)};
        } else if constexpr (std::is_same_v<V, item::Relation>) {
          return item::Relation{v.op, rename_expr_symbols(v.left, renames), rename_expr_symbols(v.right, renames)};
        } else if constexpr (std::is_same_v<V, item::FunctionDefinition>) {
          // The argument is renamed along with the body, so the body still refers to it
          // afterwards.
          return item::FunctionDefinition{renamed(v.function, renames), renamed(v.argument, renames),
                                          rename_expr_symbols(v.body, renames)};
        } else {
          return item::ScalarDefinition{renamed(v.symbol, renames), rename_expr_symbols(v.value, renames)};
        }
      },
      meaning);
}

SymbolKinds definition_dependency_keys(const Meaning& meaning) {
  SymbolKinds keys;
  for (const Expr* expression : scalar_item_expression_refs(meaning)) {
    collect_definition_symbol_kinds(*expression, keys);
  }
  if (const auto* function = std::get_if<item::FunctionDefinition>(&meaning)) {
    record_symbol_kind(keys, function->function, "function");
    // Overwrites any role the body gave this name, so it has to follow the collection above.
    keys.insert_or_assign(function->argument, "boundArgument");
  } else if (const auto* scalar = std::get_if<item::ScalarDefinition>(&meaning)) {
    record_symbol_kind(keys, scalar->symbol, "scalar");
  }
  return keys;
}

bool is_valid_input_name(std::string_view text) {
  // The empty test must stay ahead of front(), which is undefined on an empty view.
  if (text.empty() || text.size() > kInputNameMaxBytes || !is_ascii_letter(text.front())) return false;
  for (const char c : text) {
    if (!is_ascii_letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  // The comparison is case-sensitive: "PrevTerm2" is refused, "prevTerm" is accepted.
  return !text.starts_with("PrevTerm");
}

}  // namespace kelvra::core
