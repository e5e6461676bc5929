#include "core/definition_symbols.h"

#include <gtest/gtest.h>

namespace kelvra::core::definition_symbols_test {
namespace {

TEST(DefinitionSymbolKinds, CallsScalarsAndConflicts) {
  SymbolKinds kinds;
  // f(g(x)) + x + f: f is called and also stands alone.
  const Expr tree =
      expr::Add{{expr::Call{"s:f", expr::Call{"s:g", make_symbol("s:x")}}, make_symbol("s:x"), make_symbol("s:f")}};
  collect_definition_symbol_kinds(tree, kinds);
  EXPECT_EQ(kinds, (SymbolKinds{{"s:f", "conflict"}, {"s:g", "function"}, {"s:x", "scalar"}}));

  // Nothing inside a derivative is walked.
  SymbolKinds inside;
  collect_definition_symbol_kinds(expr::Derivative{make_symbol("s:y"), "s:t", 1, std::nullopt}, inside);
  EXPECT_TRUE(inside.empty());

  // Once a conflict, always a conflict.
  record_symbol_kind(kinds, "s:f", "function");
  EXPECT_EQ(kinds.at("s:f"), "conflict");
}

}  // namespace
}  // namespace kelvra::core::definition_symbols_test
