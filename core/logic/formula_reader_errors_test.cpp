/*
 * Checks that an identifier reaches the error message unaltered, comparing code and text together
 * for each row.
 */
#include "core/logic/formula_reader_errors.h"

#include <gtest/gtest.h>

namespace kelvra::core::logic::formula_reader_errors_test {
namespace {

TEST(ErrorSymbolNeedsDeclaration, NamesTheIdentifierUnchanged) {
  struct Case {
    std::string_view identifier;
    std::string_view message;
  };
  // Quotes, braces and multi-byte letters pass through without escaping; an empty identifier is
  // accepted too and leaves the blank before the full stop.
  const Case cases[] = {
      {"f", "Declare the role and arity of f."},
      {"α2", "Declare the role and arity of α2."},
      {"\"quoted\" {x}", "Declare the role and arity of \"quoted\" {x}."},
      {"", "Declare the role and arity of ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(error_symbol_needs_declaration(c.identifier),
              (MathError{"symbol_needs_declaration", std::string(c.message)}));
  }
}

}  // namespace
}  // namespace kelvra::core::logic::formula_reader_errors_test
