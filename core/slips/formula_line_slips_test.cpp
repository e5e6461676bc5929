/*
 * Each row holds a line of text and the slips expected from it, and one helper reads the line,
 * runs the chosen detector on its two sides and compares the results. The detectors share a
 * signature, so a function pointer selects which one a table exercises. Rows with an empty list
 * fix the shapes on which a detector must stay silent.
 */
#include "core/slips/formula_line_slips.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <variant>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::formula_line_slips_test {
namespace {

using Detector = std::vector<LineSlipCandidate> (*)(const Expr&, const Expr&);

// An expected slip lists its code, the wrong line, the right line and then the slots with their
// texts; an empty list means the line must give no finding.
struct Case {
  std::string_view text;
  std::vector<test_support::ExpectedSlip> findings;
};

// The line read and flattened as the line checker hands it to its detectors.
void expect_line_findings(Detector detect, const Case& c) {
  const item::Relation relation = test_support::read_flat_relation(c.text);
  // The comparison of the right text is switched off because these two detectors leave that field
  // unset.
  test_support::expect_line_slips(detect(relation.left, relation.right), c.findings, c.text,
                                  /*with_right_text=*/false);
}

// Each row expects two findings in the order the detector pushes them. In the last row the run
// −2−3 is turned round to 3−(−2): the negative number now stands after the minus and so needs its
// bracket.
TEST(SlopeFormulaSlips, QuotientUpsideDownThenOneDifferenceReversed) {
  const Case cases[] = {
      {"m = (7 - 3)/(5 - 1)",
       {{Slip::SlopeUpsideDown, "m=(5-1)/(7-3)", "m=(7-3)/(5-1)",
         {{"rise", "7-3"}, {"run", "5-1"}, {"slope", "(7-3)/(5-1)"}, {"wrong", "(5-1)/(7-3)"}}},
        {Slip::SlopeSign, "m=(7-3)/(1-5)", "m=(7-3)/(5-1)",
         {{"rise", "7-3"}, {"run", "5-1"}, {"slope", "(7-3)/(5-1)"}, {"wrong", "(7-3)/(1-5)"}}}}},
      // Any letter; the numbers keep their signs and order as written.
      {"k = (2 - 8)/(3 - 1)",
       {{Slip::SlopeUpsideDown, "k=(3-1)/(2-8)", "k=(2-8)/(3-1)",
         {{"rise", "2-8"}, {"run", "3-1"}, {"slope", "(2-8)/(3-1)"}, {"wrong", "(3-1)/(2-8)"}}},
        {Slip::SlopeSign, "k=(2-8)/(1-3)", "k=(2-8)/(3-1)",
         {{"rise", "2-8"}, {"run", "3-1"}, {"slope", "(2-8)/(3-1)"}, {"wrong", "(2-8)/(1-3)"}}}}},
      {"m = (-1 - 4)/(-2 - 3)",
       {{Slip::SlopeUpsideDown, "m=(-2-3)/(-1-4)", "m=(-1-4)/(-2-3)",
         {{"rise", "-1-4"}, {"run", "-2-3"}, {"slope", "(-1-4)/(-2-3)"}, {"wrong", "(-2-3)/(-1-4)"}}},
        {Slip::SlopeSign, "m=(-1-4)/(3-(-2))", "m=(-1-4)/(-2-3)",
         {{"rise", "-1-4"}, {"run", "-2-3"}, {"slope", "(-1-4)/(-2-3)"}, {"wrong", "(-1-4)/(3-(-2))"}}}}},
  };
  for (const Case& c : cases) expect_line_findings(detect_slope_formula_slips, c);
}

// Each row breaks one condition: a letter inside a difference, a numerator that is a single
// number, a plus for the minus, three terms in the run, a product for the quotient, the sides
// exchanged, and a coefficient on the letter.
TEST(SlopeFormulaSlips, OtherShapesGiveNothing) {
  const Case cases[] = {
      {"m = (y - 3)/(5 - 1)", {}},
      {"m = 4/(5 - 1)", {}},
      {"m = (7 + 3)/(5 - 1)", {}},
      {"m = (7 - 3)/(5 - 1 - 1)", {}},
      {"m = (7 - 3)·(5 - 1)", {}},
      {"(7 - 3)/(5 - 1) = m", {}},
      {"2m = (7 - 3)/(5 - 1)", {}},
  };
  for (const Case& c : cases) expect_line_findings(detect_slope_formula_slips, c);
}

// The first two rows print alike as -4/(2·1) but are different trees, a negated quotient and a
// quotient with a negated numerator, so together they cover both branches that remove a minus. The
// silent rows have another letter, a negated sum, no minus at all, a minus only in the
// denominator, and the letter on the right.
TEST(VertexFormulaSlips, MinusDropped) {
  const Case cases[] = {
      {"U = -(4/(2\\cdot 1))",
       {{Slip::VertexSign, "U=4/(2·1)", "U=-4/(2·1)", {{"vertex", "-4/(2·1)"}, {"wrong", "4/(2·1)"}}}}},
      {"U = (-4)/(2\\cdot 1)",
       {{Slip::VertexSign, "U=4/(2·1)", "U=-4/(2·1)", {{"vertex", "-4/(2·1)"}, {"wrong", "4/(2·1)"}}}}},
      // A minus before the whole quotient: only that one is dropped.
      {"U = -((-6)/(2\\cdot 3))",
       {{Slip::VertexSign, "U=-6/(2·3)", "U=--6/(2·3)", {{"vertex", "--6/(2·3)"}, {"wrong", "-6/(2·3)"}}}}},
      {"V = -(4/(2\\cdot 1))", {}},
      {"U = -(4 + 2)", {}},
      {"U = 4/(2\\cdot 1)", {}},
      {"U = 4/(-2)", {}},
      {"-(4/2) = U", {}},
  };
  for (const Case& c : cases) expect_line_findings(detect_vertex_formula_slips, c);
}

}  // namespace
}  // namespace kelvra::core::formula_line_slips_test
