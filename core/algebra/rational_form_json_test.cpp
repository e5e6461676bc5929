/*
 * Follows 1/x from expression to rational form to JSON and checks the condition x ≠ 0 that the
 * division brings with it.
 */
#include "core/algebra/rational_form_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core::rational_form_json_test {
namespace {

TEST(RationalFormJson, ConditionsAndForms) {
  auto budget = start_computation_budget();
  // 1/x: one condition x ≠ 0.
  auto form = expr_to_rational_form(expr::Divide{make_integer(1), make_symbol("s:x")}, budget);
  ASSERT_TRUE(form);
  const nlohmann::json written = rational_form_to_json(*form);
  // Comparing printed text also fixes the sorted key order, and the raw string keeps the doubled
  // backslash that JSON needs for \ne.
  EXPECT_EQ(print_json_value(written["conditions"]),
            R"([{"left":{"id":"s:x","kind":"symbol"},"notation":"x \\ne 0","operator":"ne",)"
            R"("right":{"kind":"rational","value":{"denominator":"1","numerator":"0"}}}])");
  EXPECT_EQ(written["kind"], "expression");
  EXPECT_EQ(print_json_value(written["meaning"]["family"]), R"({"id":"scalar-v1","version":2})");
  EXPECT_EQ(written["meaning"]["payload"]["kind"], "expression");
  // Compared with the form's own LaTeX writer, so a change of style there does not break this
  // test.
  EXPECT_EQ(written["notation"], rational_form_to_latex(*form));
}

}  // namespace
}  // namespace kelvra::core::rational_form_json_test
