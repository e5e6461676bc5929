#pragma once

// The order of a counting node's outcomes and the walks over it. Every
// outcome has one rank: arrangements in the lexicographic order of their
// canonical value-index lists; products mixed radix with the first part most
// significant and the last part fastest; tagged unions one alternative after
// another in declared order; constrained choices the matching base outcomes
// in base rank order. An outcome's JSON form follows the node: an array of
// written members for an arrangement (and a constrained choice), an object
// keyed by part id for a product, {alternativeId, outcome} for a union.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/json/json_box.h"

namespace kelvra::core {

struct ResolvedChoice;
struct ResolvedPredicate;

// What one bounded scan over a constrained choice's base outcomes found.
struct FilteredScan {
  // One {outcome, rank} object per kept match (rank as decimal text).
  std::vector<JsonBox> records;
  // "workLimit" unless the scan was canceled ("canceled") or its page of
  // records filled ("recordLimit"); kept as "workLimit" by a complete scan.
  std::string reason;
  // The first base rank not visited.
  mpz_class next_rank;
  // Candidates that satisfied the predicate; in page mode also the records.
  std::uint64_t matched = 0;
  // Candidates unranked and tested.
  std::uint64_t scanned = 0;
  // The scan reached the end of the base outcomes.
  bool complete = false;
  // The budget's refusal that cut the scan short (a cancel, a spent budget,
  // the candidate limit); empty when the scan ended, filled its page or
  // found the matches it was asked for. A reader that needs the whole scan
  // answers this refusal rather than what the scan happened to reach.
  std::optional<MathError> stop;
};

// The outcome of `node` at `rank` in the node's order as JSON, or none when
// no outcome has that rank. A constrained rank above the filtered ordinal
// limit fails before any scan.
MathOutcome<std::optional<nlohmann::json>> counting_enumerate_outcomes(const ResolvedChoice& node,
                                                                       const mpz_class& rank,
                                                                       ComputationBudget& budget);

// Whether `outcome`, read in the node's JSON form, is an outcome of `node`.
// A malformed outcome fails; a well-formed one that is not an outcome is
// false.
MathOutcome<bool> counting_outcome_belongs(const ResolvedChoice& node, const nlohmann::json& outcome,
                                           ComputationBudget& budget);

// Walks the base outcomes of a constrained `node` from base rank `start`,
// testing each against the predicate. Three modes:
// - counting (collect false, paged false): only `matched` is kept;
// - single match (collect true, paged false, limit n + 1): stops at the
//   (n + 1)-th match and keeps only its record;
// - page (collect true, paged true, limit the page size): keeps every match
//   until `limit` of them or the record byte limit.
// The work allowance, the shared candidate limit and cancellation end the
// scan with its records so far ("workLimit", "canceled"); other failures are
// returned. Fails for a node that is not constrained.
MathOutcome<FilteredScan> counting_scan_filtered(const ResolvedChoice& node, const mpz_class& start, bool collect,
                                                 std::uint64_t limit, bool paged, ComputationBudget& budget);

// Whether `predicate` holds on one arrangement (its value indices by
// position). Every visited predicate node, nested ones included, charges one
// integer operation and checks the budget; `all` and `any` evaluate every
// term and stop only at an error.
MathOutcome<bool> event_holds_on_outcome(const ResolvedPredicate& predicate, std::span<const std::uint64_t> outcome,
                                         ComputationBudget& budget);

}  // namespace kelvra::core
