#pragma once

// Random sequences with known closed forms, and candidates that are either
// the true formula or a mutant of it (a coefficient, the exponent shift or
// the first index changed), for the soundness sweeps of the formula proofs
// and of the claim check. The seed is fixed, so every run draws the same
// cases.

#include <cstdint>
#include <string>
#include <vector>

#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::test_support::seq {

struct SweepCase {
  std::string name;  // family and mutation, for failure messages
  core::SequenceSpecification spec;
  E candidate;
  std::string claim;  // "term" or "prefixSum"
  // The unmutated formula of a family the general proof covers: it must be
  // proved, not only never contradicted.
  bool must_prove = false;
};

// `count` cases drawn from explicit polynomials of degree up to six, first-
// and second-order linear recurrences (with polynomial solutions, and
// first-order ones with a geometric part) and geometric rules.
std::vector<SweepCase> draw_formula_sweep_cases(std::uint64_t seed, int count);

// Compares the candidate with the sequence at the first `count` indices (a
// term claim) or counts 0 to count − 1 (a prefix-sum claim); values past the
// 256-bit bound end the comparison early. The first index at which they
// differ or either side fails otherwise, or none.
struct SweepDifference {
  std::int64_t at = 0;
  std::string what;
};
std::optional<SweepDifference> first_sweep_difference(const SweepCase& sweep_case, int count);

// The sequence side and the candidate side at one index or count, each
// evaluated afresh: a counterexample must show a real difference.
struct SweepSides {
  core::MathOutcome<core::BoundedRational> sequence;
  core::MathOutcome<core::BoundedRational> candidate;
};
SweepSides sweep_sides_at(const SweepCase& sweep_case, std::int64_t at);

// The expression as text the term-rule reader reads back, every operation
// in parentheses: ((3)*((2)^((n)+(-1)))).
std::string sweep_candidate_text(const core::SequenceExpr& expression);

}  // namespace kelvra::test_support::seq
