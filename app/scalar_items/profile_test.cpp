/*
 * Pins the embedded scalar profile to the values the program expects. One test checks the header
 * fields and writes the profile back to JSON to compare it with the text; the other walks the
 * operations against a table in catalogue order. Adding, removing or reordering an operation in
 * the text therefore needs the same change in that table.
 */
#include "app/scalar_items/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec_value.h"
#include "core/json/parse.h"

namespace kelvra::app::scalar_profile_test {
namespace {

// The embedded text must read: a failure here would stop the program the
// first time a workspace or operation asked for the catalogue.
TEST(ScalarAlgebraProfile, EmbeddedTextReadsCompletely) {
  const ScalarProfile profile = read_scalar_algebra_profile();
  EXPECT_EQ(profile.id, "scalar-algebra-v1");
  EXPECT_EQ(profile.version, 1u);
  EXPECT_EQ(profile.family, (ProfileId{"scalar-v1", 1}));
  EXPECT_EQ(profile.checker_version, 1u);
  EXPECT_EQ(profile.case_fields.domain, "real or complex");

  // The declared records cover every member: the generic value written from
  // them is the text's own content.
  auto parsed = core::parse_json_value(scalar_algebra_profile_text());
  ASSERT_TRUE(parsed) << parsed.error().message;
  // Reading refuses undeclared keys, and this comparison also catches a value that changes on its
  // way through the structs.
  EXPECT_EQ(core::write_json_value(read_scalar_algebra_profile()), *parsed);
}

TEST(ScalarAlgebraProfile, OperationsAreTheCatalogueInOrder) {
  struct Case {
    const char* id;
    std::vector<std::string> prerequisites;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"evaluate", {"given-values", "evaluation-argument"}, {}},
      {"expand", {"polynomial-degree-at-most-two"}, {}},
      {"factor", {"polynomial-degree-at-most-two"}, {}},
      {"complete_square", {"quadratic"}, {}},
      {"solve", {"equality", "resolved-coefficients", "admissible-domain"}, {}},
      {"simplify_sides", {"equality"}, {}},
      {"add_both_sides", {"defined-polynomial-addend"}, {"term"}},
      {"multiply_both_sides", {"nonzero-rational"}, {"value"}},
      {"check_identity", {"same-context"}, {"conclusion", "relation"}},
      {"check_value", {"rational-candidate"}, {"value"}},
      {"compare", {"same-context"}, {"otherItem"}},
      {"explain", {"interpreted-item"}, {}},
  };
  const ScalarProfile profile = read_scalar_algebra_profile();
  // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(profile.operations.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ScalarProfileOperation& operation = profile.operations[i];
    SCOPED_TRACE(cases[i].id);
    EXPECT_EQ(operation.id, cases[i].id);
    EXPECT_EQ(operation.version, 1u);
    EXPECT_EQ(operation.prerequisites, cases[i].prerequisites);
    std::vector<std::string> argument_names;
    // Only the argument names are compared; a description can be reworded without touching this
    // test.
    for (const auto& [name, description] : operation.arguments) argument_names.push_back(name);
    EXPECT_EQ(argument_names, cases[i].arguments);
    // Each operation is its own single primitive step, so "expand" must list exactly {"expand"}.
    EXPECT_EQ(operation.primitive_sequence, std::vector<std::string>{operation.id});
  }
}

}  // namespace
}  // namespace kelvra::app::scalar_profile_test
