/*
 * Checks that construction parameters and function pieces are read from JSON into the expected
 * values, and that refused input carries the expected error code. Parameter cases all go through
 * the list reader, which lets repeated names show across elements. The accepted piece also goes
 * through its list reader, while refused pieces go one at a time to the single-element reader.
 * Expected domains are built by the testing readers, so domains are compared as parsed values and
 * not as text.
 */
#include "app/foundation/geometry/parameters_and_pieces.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/functions/function_builders.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using core::testing::fx_read;
using core::testing::fx_read_domain;

TEST(ConstructionParameters, NamesIdsAndDomains) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto read = geometry_read_parameters({{{"name", "t"}, {"domain", "[0, 1]"}},
                                        {{"name", "s"}, {"id", "P:mine"}, {"domain", "R"}}},
                                       "P", budget);
  ASSERT_TRUE(read) << read.error().message;
  // The first element gives no id, so it gets one built from the prefix P and its name t; the
  // second keeps its own P:mine.
  const std::vector<ConstructionParameter> expected{{"P:parameter:t", "t", fx_read_domain("[0, 1]")},
                                                    {"P:mine", "s", fx_read_domain("R")}};
  EXPECT_EQ(*read, expected);
}

// Each list is read on a budget of its own. With t listed twice, the second element is the one
// refused, since the first has already claimed the name.
TEST(ConstructionParameters, RefusalsKeepTheirCause) {
  struct Case {
    std::vector<nlohmann::json> parameters;
    const char* code;
    // Null leaves the message unchecked, as for the domain [1, 0], where only the code is
    // compared.
    const char* message;
  };
  const nlohmann::json t{{"name", "t"}, {"domain", "R"}};
  const Case cases[] = {
      {{t, t}, "invalid_request", "Choose distinct parameter identifiers."},
      {{{{"name", "t + 1"}, {"domain", "R"}}}, "invalid_request", "Choose distinct parameter identifiers."},
      {{{{"name", "t +"}, {"domain", "R"}}}, "invalid_request", "Choose distinct parameter identifiers."},
      {{{{"name", 3}, {"domain", "R"}}}, "invalid_request", "Missing name."},
      {{{{"domain", "R"}}}, "invalid_request", "Missing name."},
      {{{{"name", "t"}}}, "invalid_data", "The notebook command or stored record is invalid."},
      {{{{"name", "t"}, {"domain", "[1, 0]"}}}, "invalid_domain", nullptr},
  };
  for (const Case& c : cases) {
    core::ComputationBudget budget = core::start_computation_budget();
    auto read = geometry_read_parameters(c.parameters, "P", budget);
    ASSERT_FALSE(read) << nlohmann::json(c.parameters).dump();
    EXPECT_EQ(read.error().code, c.code) << nlohmann::json(c.parameters).dump();
    if (c.message != nullptr) {
      EXPECT_EQ(read.error().message, c.message);
    }
  }
}

TEST(FunctionPieces, EachPieceReadsItsDomainThenItsExpression) {
  // Maps the names written in a text to symbols, so a*x must come back as the product of S:a and
  // f:argument:x.
  const NamesInScope names{{"a", core::functions_make_symbol("S:a")}, {"x", core::functions_make_symbol("f:argument:x")}};
  core::ComputationBudget budget = core::start_computation_budget();
  auto read = functions_read_pieces({{{"domain", "[0, 1]"}, {"expression", "a*x"}}}, "f:argument:x", names, budget);
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].argument, "f:argument:x");
  EXPECT_EQ((*read)[0].domain, fx_read_domain("[0, 1]"));
  EXPECT_EQ((*read)[0].value.get(), core::functions_make_multiply(core::functions_make_symbol("S:a"),
                                                                  core::functions_make_symbol("f:argument:x")));

  struct Case {
    nlohmann::json piece;
    const char* code;
  };
  const Case cases[] = {
      {{{"expression", "x"}}, "invalid_data"},
      // The domain is read first: both bad, the domain's failure shows.
      {{{"domain", nullptr}, {"expression", "x +"}}, "invalid_data"},
      {{{"domain", "R"}, {"expression", "x +"}}, "invalid_expression"},
      {{{"domain", "R"}}, "invalid_data"},
  };
  // A missing member gives invalid_data, while a text that is present but does not parse, such as
  // x +, gives invalid_expression.
  for (const Case& c : cases) {
    auto piece = read_function_piece(c.piece, "f:argument:x", names, budget);
    ASSERT_FALSE(piece) << c.piece.dump();
    EXPECT_EQ(piece.error().code, c.code) << c.piece.dump();
  }
}

}  // namespace
}  // namespace kelvra::app
