#pragma once

// Does every term of a definition have an exact rational value under the
// captured parameter values? A general argument first (a rule that is a
// polynomial in the index and the earlier terms with constant nonzero
// denominators, or supplied terms that all evaluate), then the recognition
// of a geometric progression, and last an exact scan of the first terms.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/json/codec.h"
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

// The verdict of a totality check: written {outcome, detail, index}, the
// index left out unless a scanned term failed.
struct SequenceTotality {
  std::string outcome;  // "established" | "refuted" | "unavailable"
  std::string detail;
  std::optional<std::int64_t> index;  // the first scanned term that failed
};

const JsonRecord<SequenceTotality>& json_record(JsonType<SequenceTotality>);

// Never fails. One meter over the budget serves the whole check.
SequenceTotality sequences_check_totality(const SequenceSpecification& specification, const ParameterValues& values,
                                          ComputationBudget& budget);

}  // namespace kelvra::core
