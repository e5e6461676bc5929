/*
 * Solves a relation together with its assumptions by cutting the real line at the exact roots of
 * the polynomials involved. Relation and assumptions go into one list of entries, whose roots
 * become the critical points; the main function then walks from left to right, testing a rational
 * sample in each open piece and then the cut point above it. Pieces that hold are passed to
 * keep_piece, which joins neighbours, so the walk must stay in increasing order. The resulting
 * intervals are written both as data and as LaTeX.
 */
#include "core/algebra/solve_inequality.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/rational_form_json.h"
#include "core/algebra/real_root_json.h"
#include "core/algebra/root_values.h"
#include "core/json/codec.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

MathError sign_degree_error() {
  return math_error_with_code(kCodeDegreeUnavailable, "Sign analysis admits degree at most two in the target.");
}

MathError critical_point_limit_error() {
  return math_error_with_code(kCodeComputationLimit, "The sign decomposition exceeds sixteen critical points.");
}

// The real roots of one polynomial merged into the chart's points. Unlike
// the collection of the line comparisons, a degree above two is a failure
// here, and the limit is checked after every merged root.
MathOutcome<void> add_critical_points(const Polynomial& polynomial, std::string_view target,
                                      std::vector<RealRoot>& points, ComputationBudget& budget) {
  auto coefficients = polynomial_coefficients_in(polynomial, target);
  if (!coefficients) return std::unexpected(std::move(coefficients.error()));
  // A polynomial of degree n has n + 1 coefficients: under a limit of two, x² passes with three
  // and x³ is stopped with four. Checking before solving gives the message about sign analysis
  // instead of the solver's own.
  if (coefficients->size() > std::size_t{kExactSolveDegreeLimit} + 1) return std::unexpected(sign_degree_error());
  // `false` asks for real roots alone, since a complex root cuts nothing on the line.
  auto roots = solve_quadratic_exact(polynomial, target, false, budget);
  if (!roots) return std::unexpected(std::move(roots.error()));
  for (const SolvedRoot& solved : *roots) {
    if (auto merged = merge_critical_point(points, solved.root, budget); !merged) return merged;
    // Counting after the merge makes the limit one on distinct points: a root shared by several
    // polynomials does not use up a second place.
    if (points.size() > kCriticalPointLimit) return std::unexpected(critical_point_limit_error());
  }
  return {};
}

MathOutcome<std::vector<RealRoot>> critical_points_of(std::span<const RelationSet> entries, std::string_view target,
                                                      ComputationBudget& budget) {
  std::vector<RealRoot> points;
  for (const RelationSet& entry : entries) {
    // A quotient can change sign at a root of its denominator as well as of its numerator. The
    // conditions are added below because a cancelled factor survives only there: x/x ≥ 1 must
    // still be cut at 0.
    for (const Polynomial* polynomial : {&entry.form.numerator, &entry.form.denominator}) {
      if (auto added = add_critical_points(*polynomial, target, points, budget); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
    for (const Polynomial& condition : entry.form.conditions) {
      if (auto added = add_critical_points(condition, target, points, budget); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
  }
  return points;
}

// Joins the piece to the last interval when they meet at the same point and
// one of them includes it.
void keep_piece(std::vector<RootInterval>& kept, RootInterval piece) {
  // Pieces arrive from left to right, so comparing with the last one is enough. For (x − 1)² ≥ 0,
  // (−∞, 1) and the point 1 become (−∞, 1], and (1, ∞) then makes the whole line. For x ≠ 2 both
  // ends at 2 are open and the pieces stay apart.
  if (!kept.empty()) {
    RootInterval& last = kept.back();
    // An absent bound means an unbounded end and meets nothing, so both are tested before they are
    // dereferenced.
    if (last.upper && piece.lower && *last.upper == *piece.lower && (last.upper_closed || piece.lower_closed)) {
      last.upper = std::move(piece.upper);
      last.upper_closed = piece.upper_closed;
      return;
    }
  }
  kept.push_back(std::move(piece));
}

// The answer of a sign decomposition.
struct SignDecompositionAnswer {
  JsonBox conditions;
  // Holds the same set that `notation` spells out; both are filled from one list.
  std::vector<RootInterval> intervals;
  std::string kind = "intervals";
  std::string method = std::string(kSignDecompositionMethod);
  std::string notation;
  std::string target_symbol_id;
};

const JsonRecord<SignDecompositionAnswer>& json_record(JsonType<SignDecompositionAnswer>) {
  using S = SignDecompositionAnswer;
  static const JsonRecord<S> record(
      "SignDecompositionAnswer", JsonUnknownKeys::Skip,
      {json_field<&S::conditions>("conditions"), json_field<&S::intervals>("intervals"), json_field<&S::kind>("kind"),
       json_field<&S::method>("method"), json_field<&S::notation>("notation"),
       json_field<&S::target_symbol_id>("targetSymbolId")});
  return record;
}

}  // namespace

MathOutcome<JsonBox> solve_inequality_by_signs(const RationalForm& form, std::string_view op,
                                               std::string_view target, std::span<const AssumptionForm> assumptions,
                                               ComputationBudget& budget) {
  std::vector<RelationSet> entries;
  entries.reserve(assumptions.size() + 1);
  // The relation is an entry like the assumptions, and a piece belongs to the answer only when all
  // entries hold on it.
  entries.push_back(RelationSet{form, std::string(op)});
  entries.insert(entries.end(), assumptions.begin(), assumptions.end());

  auto points = critical_points_of(entries, target, budget);
  if (!points) return std::unexpected(std::move(points.error()));

  // Within an open piece no polynomial of any entry changes sign, so one
  // sample decides it.
  std::vector<RootInterval> intervals;
  // With n points there are n + 1 open pieces, hence `<=`. For x² < 1 the points −1 and 1 give
  // (−∞, −1), −1, (−1, 1), 1, (1, ∞); without points, one pass covers the whole line.
  for (std::size_t i = 0; i <= points->size(); ++i) {
    std::optional<RealRoot> lower;
    if (i > 0) lower = (*points)[i - 1];
    std::optional<RealRoot> upper;
    if (i < points->size()) upper = (*points)[i];
    auto sample = rational_between_roots(lower, upper, budget);
    if (!sample) return std::unexpected(std::move(sample.error()));
    // The sample is wrapped as a rational root so that the same test serves open pieces and cut
    // points.
    auto sample_holds =
        relations_hold_at_root_strict(entries, RealRoot{real_root::Rational{std::move(*sample)}}, target, budget);
    if (!sample_holds) return std::unexpected(std::move(sample_holds.error()));
    // The ends are open because the cut points get a verdict of their own; keep_piece closes an
    // end if its point holds.
    if (*sample_holds) keep_piece(intervals, RootInterval{lower, upper, false, false});
    // The last piece runs to infinity and has no point above it to test.
    if (!upper) continue;
    // The neighbouring samples say nothing about the point itself: x² ≤ 0 holds at 0 and on
    // neither side.
    auto point_holds = relations_hold_at_root_strict(entries, *upper, target, budget);
    if (!point_holds) return std::unexpected(std::move(point_holds.error()));
    // A single point is an interval closed at both ends with equal bounds, which lets it fuse with
    // its neighbours.
    if (*point_holds) keep_piece(intervals, RootInterval{upper, upper, true, true});
  }

  SignDecompositionAnswer answer;
  // The text has to be built before the intervals are moved into the answer.
  for (const RootInterval& interval : intervals) {
    if (!answer.notation.empty()) answer.notation += " \\cup ";
    answer.notation += interval_latex(interval);
  }
  // No text means that no interval was kept, so the solution set is empty.
  if (answer.notation.empty()) answer.notation = "\\varnothing";
  answer.conditions = polynomials_to_json(form.conditions);
  answer.intervals = std::move(intervals);
  answer.target_symbol_id = std::string(target);
  return write_json_box(answer);
}

}  // namespace kelvra::core
