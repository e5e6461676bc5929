/*
 * Tests that check the two trigonometric slip detectors against tables of written input and
 * expected findings. Each row is read from text into a tree, given to the detector for single
 * expressions or for equations, and the result is compared with the row by a shared helper. A
 * finding names the slip, the slipped text, the correct text and the named values for its message.
 * Rows with an empty list pin down inputs that must stay silent.
 */
#include "core/slips/trig_slips.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "core/expression/plain_text.h"
#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::trig_slips_test {
namespace {

// An empty findings list is a real expectation: the detector must report nothing for that text.
struct Case {
  std::string_view text;
  std::vector<test_support::ExpectedSlip> findings;
};

// At 45° sine and cosine have the same value, so sen 45° expects the swapped function but no
// swapped value, and tg 45° expects nothing. The row 5/(sen α+1) stays silent because its
// denominator is a sum, not a bare function.
TEST(TrigSlips, FindingsOnAnExpressionNode) {
  const Case cases[] = {
      {"5/sen α",
       {{Slip::TimesForDivide, "5·sen α", "5/sen α",
         {{"side", "5"}, {"function", "sen α"}, {"place", "5/sen α"}}}}},
      // The numerator's factors are spliced into the one product.
      {"(2x)/tg 30°",
       {{Slip::TimesForDivide, "2x·tg 30°", "2x/tg 30°",
         {{"side", "2x"}, {"function", "tg 30°"}, {"place", "2x/tg 30°"}}}}},
      {"sen 30°",
       {{Slip::TrigSwapped, "cos 30°", "sen 30°",
         {{"function", "sen"}, {"other", "cos"}, {"angle", "30°"}, {"place", "sen 30°"}}},
        {Slip::TrigValueSwapped, "√3/2", "1/2",
         {{"function", "sen 30°"}, {"value", "1/2"}, {"wrong", "√3/2"}, {"other", "sen 60°"}, {"place", "sen 30°"}}}}},
      // An angle written as a sum of degrees is taken at its value.
      {"cos(30°+30°)",
       {{Slip::TrigSwapped, "sen 60°", "cos 60°",
         {{"function", "cos"}, {"other", "sen"}, {"angle", "60°"}, {"place", "cos 60°"}}},
        {Slip::TrigValueSwapped, "√3/2", "1/2",
         {{"function", "cos 60°"}, {"value", "1/2"}, {"wrong", "√3/2"}, {"other", "cos 30°"}, {"place", "cos 60°"}}}}},
      {"cos α",
       {{Slip::TrigSwapped, "sen α", "cos α",
         {{"function", "cos"}, {"other", "sen"}, {"angle", "α"}, {"place", "cos α"}}}}},
      {"tg 60°",
       {{Slip::TrigValueSwapped, "√3/3", "√3",
         {{"function", "tg 60°"}, {"value", "√3"}, {"wrong", "√3/3"}, {"other", "tg 30°"}, {"place", "tg 60°"}}}}},
      {"sen 45°",
       {{Slip::TrigSwapped, "cos 45°", "sen 45°",
         {{"function", "sen"}, {"other", "cos"}, {"angle", "45°"}, {"place", "sen 45°"}}}}},
      {"tg 45°", {}},
      {"sen x", {}},  // read as a real function of radians
      {"5/(sen α+1)", {}},
      {"sen α+1", {}},
      {"5/2", {}},
  };
  for (const auto& [text, expected] : cases) {
    // The detector fills this vector through a reference, so a new one for each row keeps earlier
    // findings out of the comparison.
    std::vector<SlipCandidate> found;
    const Expr node = test_support::read_test_expression(text);
    detect_trig_expression_slips(node, found);
    test_support::expect_node_slips(text, found, expected);
  }
}

// Inverting 1 gives 1 again and 0 has no inverse, so neither can show an inverted ratio. The angle
// rows turn 90 into 180 only where the letters are Greek: x + y = 90 expects nothing.
TEST(TrigSlips, FindingsOnAnEquation) {
  const Case cases[] = {
      {"sen α = 3/5",
       {{Slip::RatioInverted, "sen α=5/3", "sen α=3/5",
         {{"function", "sen α"}, {"ratio", "3/5"}, {"wrong", "5/3"}, {"place", "sen α=3/5"}}}}},
      {"3/5 = cos α",
       {{Slip::RatioInverted, "5/3=cos α", "3/5=cos α",
         {{"function", "cos α"}, {"ratio", "3/5"}, {"wrong", "5/3"}, {"place", "3/5=cos α"}}}}},
      // The number side is taken at its value.
      {"tg β = 1 + 1/2",
       {{Slip::RatioInverted, "tg β=2/3", "tg β=1+1/2",
         {{"function", "tg β"}, {"ratio", "3/2"}, {"wrong", "2/3"}, {"place", "tg β=1+1/2"}}}}},
      {"sen α = 1", {}},
      {"sen α = 0", {}},
      {"sen α = -1/2", {}},
      {"2 sen α = 1/2", {}},
      {"α + β = 90",
       {{Slip::AnglesToHalfTurn, "α+β=180", "α+β=90", {{"angle", "α"}, {"place", "α+β=90"}}}}},
      // α's id sorts before β's, whichever is written first.
      {"β = 90 - α", {{Slip::AnglesToHalfTurn, "β=180-α", "β=90-α", {{"angle", "α"}, {"place", "β=90-α"}}}}},
      {"β + 30 = 90", {{Slip::AnglesToHalfTurn, "β+30=180", "β+30=90", {{"angle", "β"}, {"place", "β+30=90"}}}}},
      {"α + β = 180", {}},
      {"x + y = 90", {}},
  };
  for (const auto& [text, expected] : cases) {
    const ScalarItem line = test_support::read_test_item(text);
    const auto* relation = std::get_if<item::Relation>(&line);
    // A row that does not read as a relation ends the whole test here, before the pointer is
    // dereferenced below.
    ASSERT_NE(relation, nullptr) << text;
    const std::vector<LineSlipCandidate> found = detect_trig_equation_slips(relation->left, relation->right);
    test_support::expect_line_slips(found, expected, text, /*with_right_text=*/false);
  }
}

}  // namespace
}  // namespace kelvra::core::trig_slips_test
