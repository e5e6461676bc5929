#pragma once

// Does every term of a definition have an exact rational value under the
// captured parameter values? A general argument first (a rule that is a
// polynomial in the index and the earlier terms with constant nonzero
// denominators, or supplied terms that all evaluate), then the recognition
// of a geometric progression, and last an exact scan of the first terms.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/sequences/proof_polynomial.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// A finite domain of at most this many terms is scanned completely.
inline constexpr std::uint64_t kTotalityCompleteScanLimit = 4'096;
// Terms scanned of a longer or endless domain: enough to meet the breakdowns
// of school rules (1/(n − 3)), no more than a page shows.
inline constexpr std::uint64_t kTotalityPrefixScan = 64;

// u_1 … u_count, in slot order: the earlier terms of a recurrence with
// `count` initial terms (at most eight).
std::vector<ProofPolynomial> sequences_earlier_term_variables(std::size_t count);

// {outcome "established" | "refuted" | "unavailable", detail, index (only
// when a scanned term failed)}, a generic object; never fails. One meter over
// the budget serves the whole check.
nlohmann::json sequences_check_totality(const SequenceSpecification& specification, const ParameterValues& values,
                                        ComputationBudget& budget);

}  // namespace kelvra::core
