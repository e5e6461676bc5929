#pragma once

// The evaluation operations of the sequence workspace: one term
// ("sequence_term"), a window of rows with differences and running sums
// ("sequence_terms") and the sum of a run of terms ("sequence_sum"). A term
// that cannot be computed is reported inside the answer; only an invalid
// definition, an unknown operation or unusable arguments fail the call.

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/sequences/sequence_arguments.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// Rows of one window: a page of terms, not a table to scroll through.
inline constexpr std::uint64_t kSequenceWindowRowLimit = 256;
// Terms of one sum or prefix, and the largest count an argument may ask for:
// the operation's term evaluations could not cover more.
inline constexpr std::uint64_t kSequenceSumTermLimit = 4'096;

// Validates the specification, then runs the named operation with one meter
// and one evaluator on the budget. The answer has sorted keys.
MathOutcome<nlohmann::json> sequences_evaluate_operation(const SequenceSpecification& spec,
                                                         const ParameterValues& parameters,
                                                         std::string_view operation, const SequenceArguments& arguments,
                                                         ComputationBudget& budget);

// The sum of the first k terms, remembered for the operation: a failed prefix
// answers the same failure for every longer one.
MathOutcome<BoundedRational> sequences_prefix_sum(SequenceEvaluator& evaluator, std::uint64_t k);
// The sum of the terms start to start + count − 1.
MathOutcome<BoundedRational> sequences_sum_range(SequenceEvaluator& evaluator, std::int64_t start,
                                                 std::uint64_t count);
// Term n minus term n − 1, given the value of term n.
MathOutcome<BoundedRational> sequences_term_difference(SequenceEvaluator& evaluator, std::int64_t n,
                                                       const BoundedRational& value);

// The `from` argument of a sum; `count` of a window or a sum (0 to 4,096).
MathOutcome<std::int64_t> sequences_read_sum_start(const SequenceArguments& arguments);
MathOutcome<std::uint64_t> sequences_read_term_count(const SequenceArguments& arguments);

}  // namespace kelvra::core
