#pragma once

// Deciding a student's claimed closed formula for a sequence: a formula for
// the term at each index, or for the sum of the first m terms. "established"
// when the general proof holds over the whole claim domain or a finite window
// covering the requested range agreed at every value; "refuted" at the first
// value where the candidate and the sequence differ; "unavailable" when
// neither could be decided.

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/sequences/sequence_arguments.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// A "finiteRange" window, and the one checked when no proof covers a
// finite declared domain, holds at most this many indices or counts.
inline constexpr std::uint64_t kClaimWindowLimit = 4'096;
// Values checked of an endless or longer domain when no proof holds: enough
// to meet the slips of school formulas, quick to show.
inline constexpr std::uint64_t kClaimPrefixWindow = 64;

// The request's `claim` ("term" or "prefixSum"), `candidate` (the formula's
// text, in the index for a term and in m for a sum), `scope`
// ("finiteRange" with `range` {fromIndex or fromCount, count}, or
// "declaredDomain"). The answer {kind "formulaCheck", outcome, conclusion,
// and a certificate, a counterexample or a diagnostic}, a generic object; a
// malformed request or specification fails the call. One meter over the
// budget counts the whole check.
MathOutcome<nlohmann::json> sequences_check_formula(const SequenceSpecification& specification,
                                                    const ParameterValues& values, const SequenceArguments& request,
                                                    ComputationBudget& budget);

}  // namespace kelvra::core
