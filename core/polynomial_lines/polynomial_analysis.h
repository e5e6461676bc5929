#pragma once

// The analysis of a polynomial-v1 line: for one value of the parameter c and
// one number domain, its exact coefficients, degree, written forms
// (expanded, completed square, factored), discriminant, vertex and roots,
// with identity checks that recompute the coefficients from each written
// form. Everything is exact over bounded rationals; doubles only approximate
// values for display.
//
// The symbolic work of one reading and analysis, reading back the written
// forms included, is charged to one work count (see charge_work).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/polynomial_lines/math_result.h"
#include "core/polynomial_lines/polynomial_line.h"
#include "core/polynomial_lines/xc_polynomial.h"
#include "core/rational.h"

namespace kelvra::core {

// Work units charged by every analysis before its own work.
inline constexpr std::uint64_t kAnalysisWork = 8;
// Work units charged by the quadratic part before its own work.
inline constexpr std::uint64_t kQuadraticAnalysisWork = 64;

// The profile identifier every analysis carries.
inline constexpr std::string_view kPolynomialFragment = "polynomial-v1";

// Reads a line on a fresh work count of 0; the reader's error unchanged.
MathOutcome<PolynomialLine> polynomial_read_text(std::string_view text);

// Analyses a read line from a copy of its work count, so one line can be
// analysed again with another c or domain.
MathOutcome<MathResult> polynomial_analyze(const PolynomialLine& line, const BoundedRational& c, Domain domain);

// Reads, then analyses with the work count the reading left.
MathOutcome<MathResult> polynomial_analyze_text(std::string_view text, const BoundedRational& c, Domain domain);

// Reads and analyses on the caller's work count, so the caller's own limit
// covers both (the scalar equation solver).
MathOutcome<MathResult> polynomial_analyze_text_for_solving(std::string_view text, const BoundedRational& c,
                                                            Domain domain, std::uint64_t& work);

// (a·x + b)·x + constant, in that order; the first arithmetic failure.
MathOutcome<BoundedRational> polynomial_evaluate_at(const Coefficients& coefficients, const BoundedRational& x);

// Steps of the analysis, exposed for the tests of their limits.

// The whole analysis of one read polynomial whose line text is `text`.
MathOutcome<MathResult> polynomial_analyze_definition(std::string_view text, const XcPolynomial& polynomial,
                                                      const BoundedRational& c, Domain domain, std::uint64_t& work);

// The analysis once the coefficients at c are collected (k, b, a: ascending
// powers, as xc_polynomial_coefficients_at gives them), written into a fresh
// `result`: polynomial_analyze_definition after its first two charges, for a
// caller that holds the coefficients rather than a read polynomial (the
// scalar equation solver) and charged those two as the definition does.
MathOutcome<void> polynomial_analyze_coefficients(std::string text, std::array<BoundedRational, 3>&& collected,
                                                  bool depends_on_c, const BoundedRational& c, Domain domain,
                                                  MathResult& result, std::uint64_t& work);

// The quadratic part (a ≠ 0): discriminant, vertex, completed square, roots
// and factored form, written into `result`, whose coefficients, expanded form
// and first check are already set.
MathOutcome<void> polynomial_analyze_quadratic(const BoundedRational& a, const BoundedRational& b,
                                               const BoundedRational& k, Domain domain, MathResult& result,
                                               std::uint64_t& work);

// What checking a written form costs. Each form reads back to the
// coefficients it was written from, so its check is charged to `work` the
// units that reading the form back charges, in the order the reader charges
// them, without reading it: the first charge past the limit fails and the
// later ones are not made. The expanded form of a·x² + b·x + k:
MathOutcome<void> charge_expanded_form_reading(const BoundedRational& a, const BoundedRational& b,
                                               const BoundedRational& k, std::uint64_t& work);
// The factored form lead·(x − root), squared when `squared`, as the analysis
// writes it for a line (lead b, root −k/b) and for a square (lead a, root
// −b/2a), whose products it has already computed within the bound.
MathOutcome<void> charge_factored_form_reading(const BoundedRational& lead, const BoundedRational& root, bool squared,
                                               std::uint64_t& work);

// Text writers of the forms and roots (LaTeX).

// "" for 1, "-" for −1, else the value; it stands directly before what follows.
std::string format_leading_coefficient_latex(const BoundedRational& value);

// Nothing for 0; else " - " or " + " and the magnitude.
void append_signed_term_latex(std::string& out, const BoundedRational& value);

// The factor x − root for a root written `root`: "x" for the root "0",
// "\left(x + 3\right)" for a plain negative real root "-3", else
// "\left(x - \left(root\right)\right)".
std::string format_root_factor_latex(std::string_view root, double imaginary);

// The sign of a root of a quadratic written with its radical: '-' or '+'.
enum class RootSign { Minus, Plus };

// h ∓ √e/d (times i when imaginary), or h ∓ r·i when the exact offset r of
// an imaginary root is known; the radicand e is written as given.
std::string format_quadratic_root_latex(const BoundedRational& h, const BoundedRational& radicand,
                                        const BoundedRational& divisor, const std::optional<BoundedRational>& offset,
                                        bool imaginary, RootSign sign);

}  // namespace kelvra::core
