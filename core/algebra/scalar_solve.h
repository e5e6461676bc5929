#pragma once

// Exact solving of an item of degree at most two in one target symbol. The
// item is weighed into a polynomial in the target, written as a polynomial-v1
// line in x and analysed there (forms, discriminant, roots); the target's
// name is put back into every text that comes out. For an equation every
// solution is checked against the two sides as the student wrote them, and
// each check leaves a readable line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/real_root.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/polynomial_lines/math_result.h"
#include "core/polynomial_lines/xc_polynomial.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::core {

// One solution of the answer: the exact root and its multiplicity.
struct ScalarSolutionValue {
  RealRoot exact;
  std::uint8_t multiplicity = 1;

  friend bool operator==(const ScalarSolutionValue&, const ScalarSolutionValue&) = default;
};

// The answer's solution set: the domain's word ("real" or "complex"), the
// target's id, the analysis's word for the root set and the solutions in the
// analysis's order. The solver always lists the values; a set without them
// is written without the member.
struct ScalarSolutionSet {
  std::string kind = "solutions";
  std::string domain;
  std::string target_symbol_id;
  std::string set;
  std::optional<std::vector<ScalarSolutionValue>> values;

  friend bool operator==(const ScalarSolutionSet&, const ScalarSolutionSet&) = default;
};

struct ScalarSolution {
  std::string target_id;
  std::string target_name;  // the display name of the target
  std::string item_latex;
  // The analysis of the whole item (left − right for an equation).
  MathResult analysis;
  // For an equation, each side alone; none when that side has a power above
  // two. Both absent for any other item.
  std::optional<MathResult> left_analysis;
  std::optional<MathResult> right_analysis;
  std::optional<BoundedRational> value_at_point;
  ScalarSolutionSet solutions;
  std::vector<std::string> check_lines;

  friend bool operator==(const ScalarSolution&, const ScalarSolution&) = default;
};

// Solves `item` for `target`; the other symbols take their values from
// `context`. When `point` is given the item's polynomial is also evaluated
// there. Weighing, analysis and the checks all charge `counter`.
MathOutcome<ScalarSolution> scalar_solve_equation(const ScalarItem& item, std::string_view target,
                                                  const ScalarContext& context, Domain domain,
                                                  const std::optional<BoundedRational>& point,
                                                  std::uint64_t& counter);

// The analysis of one side of an equation, with the target's name in place of
// x in every text; none when the side has a power above two.
MathOutcome<std::optional<MathResult>> scalar_analyze_side(Domain domain, std::uint64_t& counter,
                                                           std::string_view target, const TargetPolynomial& side);

// The polynomial as a polynomial-v1 line: "(5)*x^0+(-1/2)*x^1+(3)*x^2",
// ascending powers; "0" for the zero polynomial.
std::string target_polynomial_to_text(const TargetPolynomial& polynomial);

// The polynomial that reading target_polynomial_to_text's line gives, built
// term by term, charging `work` the units that reading charges in the order
// it charges them. For a polynomial of degree at most two the line always
// reads: it never reaches the reader's length, node or number limits.
MathOutcome<XcPolynomial> target_polynomial_to_xc(const TargetPolynomial& polynomial, std::uint64_t& work);

// The remainder of the long division of `dividend` by `divisor`, one unit of
// `counter` per division step.
MathOutcome<TargetPolynomial> target_polynomial_remainder(TargetPolynomial dividend, const TargetPolynomial& divisor,
                                                          std::uint64_t& counter);

// Of the two roots (−b ∓ s)/(2a), the one whose LaTeX is `root_text`; the
// "+" root when neither's is.
MathOutcome<BoundedRational> scalar_pick_rational_root(const BoundedRational& a, const BoundedRational& b,
                                                       std::string_view root_text, const BoundedRational& s);

}  // namespace kelvra::core
