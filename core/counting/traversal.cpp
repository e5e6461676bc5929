/*
 * Turns a rank into the JSON outcome that holds it, decides whether a JSON outcome belongs to a
 * node, and scans the base of a constrained choice against its predicate. Ranks and membership
 * recurse through the parts of a product and the alternatives of a union until they reach an
 * arrangement or a constrained choice. A rank in a constrained choice has no direct formula here,
 * so it becomes a filtered scan that starts at base rank 0 and counts matches. One budget is
 * passed by reference through the whole walk, so nested nodes, predicate terms and scan candidates
 * draw on the same counters. Failures travel as the error of the result, while a rank past the end
 * is an empty optional.
 */
#include "core/counting/traversal.h"

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/counting/unranking.h"
#include "core/json/format.h"

namespace kelvra::core {
namespace {

// This code is neither of the two that end a scan early, so a malformed node or outcome is
// returned as a failure and never becomes a partial scan.
constexpr std::string_view kTraversalInvalidCode = "invalid_counting";

MathError traversal_invalid(std::string_view message) {
  return math_error_with_code(kTraversalInvalidCode, message);
}

// It carries the same code as a spent operation allowance, so a caller that branches on the code
// treats both as a work limit; the message tells them apart.
MathError traversal_candidate_limit_error() {
  return math_error_with_code(kCodeComputationLimit, "The predicate scan reached 100,000 candidates.");
}

// The node's own tag, for the error rule of a scan: these two codes end the
// scan with what it found so far instead of failing it.
enum class TraversalScanStop { None, Canceled, WorkLimit };

// Goes by the code alone, so each error with the computation limit code ends a scan the same way,
// whatever its message.
TraversalScanStop traversal_scan_stop_of(const MathError& error) {
  if (error.code == kCodeCanceled) return TraversalScanStop::Canceled;
  if (error.code == kCodeComputationLimit) return TraversalScanStop::WorkLimit;
  return TraversalScanStop::None;
}

// A predicate node visited during one evaluation; the cancel flag is read at
// every visit, the clock at every 64th integer operation.
MathOutcome<void> traversal_charge_predicate_node(ComputationBudget& budget) {
  // The tick is the number this operation will have once it is charged: with 63 operations
  // counted, the visit passes 64.
  return count_integer_operations_at_tick(budget, 1, budget.integer_operations + 1);
}

// Borrows the outcome and the budget for one visit and owns neither. The overloads with nested
// terms go back through event_holds_on_outcome instead of visiting directly, because that is where
// a node is charged.
struct TraversalPredicateVisitor {
  std::span<const std::uint64_t> outcome;
  ComputationBudget& budget;

  MathOutcome<bool> operator()(const resolved_predicate::Occurrences& node) const {
    std::uint64_t count = 0;
    for (const std::uint64_t value : outcome) {
      if (value == node.member) ++count;
    }
    const std::string_view comparison = node.comparison;
    if (comparison == std::string_view("eq")) return count == node.bound;
    if (comparison == std::string_view("ge")) return count >= node.bound;
    // Reached for each comparison text other than the two above, so an unknown text is not an
    // error. For the outcome {2, 0, 2}, member 2 counts 2, which passes a bound of 2 and fails a
    // bound of 1.
    return count <= node.bound;
  }
  MathOutcome<bool> operator()(const resolved_predicate::PositionIs& node) const {
    // The range test must come first, since it guards the index. A position past the end is plain
    // false: position 3 of a three-value outcome holds no member.
    return node.position < outcome.size() && outcome[node.position] == node.member;
  }
  MathOutcome<bool> operator()(const resolved_predicate::All& node) const {
    // Starts true, so an "all" without terms holds.
    bool every = true;
    for (const ResolvedPredicate& term : node.terms) {
      auto holds = event_holds_on_outcome(term, outcome, budget);
      if (!holds) return holds;
      // The term was evaluated before this line, so a false one changes the result but not the
      // work: the charge for a predicate does not depend on which terms hold.
      every = every && *holds;
    }
    return every;
  }
  MathOutcome<bool> operator()(const resolved_predicate::Any& node) const {
    // Starts false, so an "any" without terms does not hold.
    bool some = false;
    for (const ResolvedPredicate& term : node.terms) {
      auto holds = event_holds_on_outcome(term, outcome, budget);
      if (!holds) return holds;
      some = some || *holds;
    }
    return some;
  }
  MathOutcome<bool> operator()(const resolved_predicate::Not& node) const {
    auto holds = event_holds_on_outcome(*node.term, outcome, budget);
    // A refusal is passed on as it is; only a real answer is negated.
    if (!holds) return holds;
    return !*holds;
  }
};

// The rank is the one in the base order, not the number of the match. It is written as decimal
// text because it may be wider than a JSON integer can hold.
nlohmann::json traversal_scan_record(const ResolvedArrangement& base, std::span<const std::uint64_t> outcome,
                                     const mpz_class& rank) {
  nlohmann::json record = nlohmann::json::object();
  record["outcome"] = collect_ordered_values(base, outcome);
  record["rank"] = rank.get_str();
  return record;
}

// Splits the rank into one digit per part, with the part's size as the radix, and enumerates each
// part at its digit. With parts of 2 and 3 outcomes, rank 4 is 1 * 3 + 1, so both parts are taken
// at rank 1.
MathOutcome<std::optional<nlohmann::json>> traversal_enumerate_product(const resolved_choice::Product& node,
                                                                       const mpz_class& rank,
                                                                       ComputationBudget& budget) {
  // Every part's size first, so a failing part stops the walk before any
  // outcome is built.
  std::vector<mpz_class> sizes;
  sizes.reserve(node.parts.size());
  for (const ResolvedPart& part : node.parts) {
    auto size = counting_choice_size(part.choice, counting_count_cap(), budget);
    if (!size) return std::unexpected(std::move(size.error()));
    sizes.push_back(std::move(*size));
  }
  // One empty part leaves the product without outcomes. This has to be settled before the division
  // below, where GMP would fail on a zero divisor.
  for (const mpz_class& size : sizes) {
    if (size == 0) return std::optional<nlohmann::json>{};
  }
  // Mixed radix, the last part fastest.
  std::vector<mpz_class> part_ranks(node.parts.size());
  mpz_class running = rank;
  // The quotient is written back over the dividend and carries to the part on the left. The index
  // is unsigned, so it is tested before it is decremented.
  for (std::size_t index = node.parts.size(); index-- > 0;) {
    mpz_fdiv_qr(running.get_mpz_t(), part_ranks[index].get_mpz_t(), running.get_mpz_t(), sizes[index].get_mpz_t());
  }
  // What is left over means the rank is at or past the product of the sizes. For sizes 2 and 3,
  // rank 6 leaves 1. Without parts nothing is divided, so rank 0 gives an empty object and rank 1
  // gives none.
  if (running != 0) return std::optional<nlohmann::json>{};
  nlohmann::json outcome = nlohmann::json::object();
  for (std::size_t index = 0; index < node.parts.size(); ++index) {
    auto part_outcome = counting_enumerate_outcomes(node.parts[index].choice, part_ranks[index], budget);
    if (!part_outcome) return std::unexpected(std::move(part_outcome.error()));
    // The digit is a remainder and so lies below the part's size. An empty answer here contradicts
    // that size, so it is an error and not "no such rank".
    if (!*part_outcome) return std::unexpected(counting_component_unavailable_error());
    outcome[node.parts[index].id] = std::move(**part_outcome);
  }
  return std::optional<nlohmann::json>{std::move(outcome)};
}

MathOutcome<std::optional<nlohmann::json>> traversal_enumerate_union(const resolved_choice::TaggedUnion& node,
                                                                     const mpz_class& rank,
                                                                     ComputationBudget& budget) {
  // The remaining rank never exceeds the rank asked for, so sizes need to be known only up to rank
  // + 1. An alternative that reaches the cap is chosen below, so a capped size is never
  // subtracted.
  const mpz_class cap = rank + 1;
  mpz_class running = rank;
  for (const ResolvedPart& alternative : node.alternatives) {
    auto size = counting_choice_size(alternative.choice, cap, budget);
    if (!size) return std::unexpected(std::move(size.error()));
    // With alternatives of 2 and 3 outcomes, rank 2 passes over the first and becomes rank 0 of
    // the second. Rank 5 is used up by both and falls out of the loop as none.
    if (running < *size) {
      auto outcome = counting_enumerate_outcomes(alternative.choice, running, budget);
      if (!outcome || !*outcome) return outcome;
      return std::optional<nlohmann::json>{counting_tagged_outcome_value(alternative.id, std::move(**outcome))};
    }
    running -= *size;
  }
  return std::optional<nlohmann::json>{};
}

MathOutcome<std::optional<nlohmann::json>> traversal_enumerate_constrained(const ResolvedChoice& node,
                                                                           const mpz_class& rank,
                                                                           ComputationBudget& budget) {
  // The fit test also turns away negative ranks, and it makes the conversion to a machine integer
  // below exact.
  if (!rank.fits_ulong_p() || rank > kCountingFilteredOrdinalLimit) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit,
                                                "This accepted ordinal requires a larger filtered traversal."));
  }
  // Ranks start at 0, so rank 3 needs the fourth match. The sum is at least 1, so the scan is
  // never asked for zero matches.
  const std::uint64_t wanted = rank.get_ui() + 1;
  auto scan = counting_scan_filtered(node, mpz_class(0), true, wanted, false, budget);
  if (!scan) return std::unexpected(std::move(scan.error()));
  // A scan cut short may still carry its latest match, so a record alone proves nothing: the match
  // count has to reach the one wanted.
  if (scan->matched < wanted || scan->records.empty()) {
    // Only a scan that reached the end may say that no outcome has this rank.
    if (!scan->complete && scan->stop) return std::unexpected(std::move(*scan->stop));
    return std::optional<nlohmann::json>{};
  }
  // The record's own rank is dropped, because it counts base outcomes and not matches.
  return std::optional<nlohmann::json>{std::move((*scan->records.back())["outcome"])};
}

// Unreadable JSON fails, while a readable sequence that breaks the arrangement's rules is false. A
// null predicate stands for a plain arrangement.
MathOutcome<bool> traversal_arrangement_belongs(const ResolvedArrangement& arrangement,
                                                const nlohmann::json& outcome,
                                                const ResolvedPredicate* predicate, ComputationBudget& budget) {
  auto values = counting_read_outcome(arrangement, outcome);
  if (!values) return std::unexpected(std::move(values.error()));
  // The length is tested on its own because a valid prefix may be shorter than an outcome. The
  // predicate therefore sees only full, valid sequences.
  if (values->size() != arrangement.length || !counting_prefix_is_valid(arrangement, *values)) return false;
  if (predicate == nullptr) return true;
  return event_holds_on_outcome(*predicate, *values, budget);
}

}  // namespace

MathOutcome<bool> event_holds_on_outcome(const ResolvedPredicate& predicate, std::span<const std::uint64_t> outcome,
                                         ComputationBudget& budget) {
  // Charged before the node is looked at, so a spent budget or a cancel is answered even for a
  // predicate without terms.
  if (auto charged = traversal_charge_predicate_node(budget); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  return std::visit(TraversalPredicateVisitor{outcome, budget}, static_cast<const ResolvedPredicate::variant&>(predicate));
}

MathOutcome<std::optional<nlohmann::json>> counting_enumerate_outcomes(const ResolvedChoice& node,
                                                                       const mpz_class& rank,
                                                                       ComputationBudget& budget) {
  if (const auto* arrangement = std::get_if<resolved_choice::Arrangement>(&node)) {
    auto values = counting_unrank_arrangement(arrangement->arrangement, rank, budget);
    if (!values) return std::unexpected(std::move(values.error()));
    // Two layers are unwrapped here: the outer one is a failure, the inner one an arrangement
    // without this rank.
    if (!*values) return std::optional<nlohmann::json>{};
    return std::optional<nlohmann::json>{collect_ordered_values(arrangement->arrangement, std::move(**values))};
  }
  if (const auto* product = std::get_if<resolved_choice::Product>(&node)) {
    return traversal_enumerate_product(*product, rank, budget);
  }
  if (const auto* tagged = std::get_if<resolved_choice::TaggedUnion>(&node)) {
    return traversal_enumerate_union(*tagged, rank, budget);
  }
  // The whole node is handed on, because the scan takes a choice and finds the constrained
  // alternative itself.
  return traversal_enumerate_constrained(node, rank, budget);
}

MathOutcome<bool> counting_outcome_belongs(const ResolvedChoice& node, const nlohmann::json& outcome,
                                           ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  if (const auto* tagged = std::get_if<resolved_choice::TaggedUnion>(&node)) {
    // Only the number of entries is tested here. An object with the tag and some other key passes,
    // and its missing outcome is then read as null.
    if (!outcome.is_object() || outcome.size() != 2) {
      return std::unexpected(traversal_invalid("Include the alternative tag and its outcome."));
    }
    const auto tag = outcome.find("alternativeId");
    // The type test has to precede get_ref, which throws on a value that is not a string. A
    // numeric tag ends in the same refusal as an unknown one.
    if (tag != outcome.end() && tag->is_string()) {
      const auto& tag_text = tag->get_ref<const std::string&>();
      for (const ResolvedPart& alternative : tagged->alternatives) {
        if (alternative.id != tag_text) continue;
        const auto inner = outcome.find("outcome");
        // Static, so that both arms of the conditional below are references and the inner outcome
        // is not copied.
        static const nlohmann::json kAbsentOutcome;
        return counting_outcome_belongs(alternative.choice, inner == outcome.end() ? kAbsentOutcome : *inner,
                                        budget);
      }
    }
    return std::unexpected(traversal_invalid("Choose a captured alternative tag."));
  }
  if (const auto* product = std::get_if<resolved_choice::Product>(&node)) {
    if (!outcome.is_object()) return std::unexpected(traversal_invalid("Use a keyed tuple for a product."));
    // All keys are checked before any part is, so a foreign key fails the claim even when another
    // part is missing or does not belong.
    for (const auto& [key, entry] : outcome.items()) {
      bool known = false;
      for (const ResolvedPart& part : product->parts) {
        if (part.id == key) {
          known = true;
          break;
        }
      }
      if (!known) return std::unexpected(traversal_invalid("A product component identity is foreign."));
    }
    bool every = true;
    for (const ResolvedPart& part : product->parts) {
      const auto entry = outcome.find(part.id);
      // A missing part is no error; the size comparison at the end turns it into false.
      if (entry == outcome.end()) continue;
      auto belongs = counting_outcome_belongs(part.choice, *entry, budget);
      if (!belongs) return belongs;
      // The loop goes on after a false part, so a malformed later part still fails instead of
      // being hidden by the earlier answer.
      every = every && *belongs;
    }
    // All keys are known by now, so equal sizes mean no part is missing. One entry against two
    // parts is false, and an empty object belongs to a product without parts.
    return every && outcome.size() == product->parts.size();
  }
  if (const auto* constrained = std::get_if<resolved_choice::Constrained>(&node)) {
    return traversal_arrangement_belongs(counting_constrained_base(*constrained), outcome, &constrained->predicate,
                                         budget);
  }
  return traversal_arrangement_belongs(std::get<resolved_choice::Arrangement>(node).arrangement, outcome, nullptr,
                                       budget);
}

MathOutcome<FilteredScan> counting_scan_filtered(const ResolvedChoice& node, const mpz_class& start, bool collect,
                                                 std::uint64_t limit, bool paged, ComputationBudget& budget) {
  const auto* constrained = std::get_if<resolved_choice::Constrained>(&node);
  if (constrained == nullptr) return std::unexpected(traversal_invalid("Choose a filtered primitive."));
  const ResolvedArrangement& base = counting_constrained_base(*constrained);

  FilteredScan scan;
  // The default stands unless a cancel or a full page replaces it, so read the complete flag
  // before this reason.
  scan.reason = "workLimit";
  // Moves past a candidate only once it is fully handled, so a scan stopped early can be resumed
  // from here.
  scan.next_rank = start;
  std::size_t record_bytes = 0;
  // Outside page mode only the latest match is ever kept, so its values are
  // remembered and its record is written once, when the scan ends.
  std::vector<std::uint64_t> latest_values;
  mpz_class latest_rank;
  bool has_latest = false;

  // The two stop reasons a failure can turn into; any other failure is the
  // scan's own.
  const auto stop_on = [&scan](const MathError& error) -> bool {
    switch (traversal_scan_stop_of(error)) {
      case TraversalScanStop::Canceled:
        scan.reason = "canceled";
        scan.stop = error;
        return true;
      case TraversalScanStop::WorkLimit:
        scan.stop = error;
        return true;
      case TraversalScanStop::None:
        return false;
    }
    return false;
  };

  while (true) {
    // The candidate counter is the tick: the clock is read at every 64th
    // candidate, the cancel flag at every one.
    if (auto charged = count_integer_operations_at_tick(budget, kCountingScanCandidateCharge, budget.candidates + 1);
        !charged) {
      if (stop_on(charged.error())) break;
      return std::unexpected(std::move(charged.error()));
    }
    // Lets through exactly as many candidates as the limit allows, counted over all scans that
    // share the budget. With four left, a scan from rank 0 tests ranks 0 to 3 and stops at rank 4.
    if (budget.candidates > kBudgetCandidateLimit - 1) {
      scan.stop = traversal_candidate_limit_error();
      break;
    }
    // Counted before the unranking, so the attempt past the end uses up a candidate too: nine base
    // outcomes cost ten when the scan runs to its end.
    ++budget.candidates;

    auto values = counting_unrank_arrangement(base, scan.next_rank, budget);
    if (!values) {
      if (stop_on(values.error())) break;
      return std::unexpected(std::move(values.error()));
    }
    if (!*values) {
      scan.complete = true;
      break;
    }
    auto holds = event_holds_on_outcome(constrained->predicate, **values, budget);
    if (!holds) {
      if (stop_on(holds.error())) break;
      return std::unexpected(std::move(holds.error()));
    }
    if (*holds) {
      if (collect && paged) {
        nlohmann::json record = traversal_scan_record(base, **values, scan.next_rank);
        // Measured before the record is kept, so the records on a page never add up to more than
        // the limit.
        const std::size_t length = json_value_text_size(record);
        if (record_bytes + length > kCountingRowByteLimit) {
          // An empty page would leave the next rank on this same candidate, and a caller that
          // continues from there would never get past it. So a first record that is too large is a
          // failure.
          if (scan.records.empty()) {
            return std::unexpected(
                math_error_with_code("presentation_limit", "This outcome exceeds the window limit."));
          }
          // Leaves before the counters move, so the match that did not fit is the first candidate
          // of the next page.
          scan.reason = "recordLimit";
          break;
        }
        scan.records.push_back(std::move(record));
        record_bytes += length;
      } else if (collect) {
        // The values can be moved out because the predicate has already been tested; each later
        // match overwrites them.
        latest_values = std::move(**values);
        latest_rank = scan.next_rank;
        has_latest = true;
      }
      ++scan.matched;
    }
    ++scan.next_rank;
    ++scan.scanned;
    if (collect && scan.matched >= limit) {
      // Tells whether the last match was also the last base outcome. The size is needed only up to
      // one past the next rank. If counting it fails, the scan still succeeds and is merely
      // reported as not complete.
      auto size = counting_count_completions(base, {}, scan.next_rank + 1, budget);
      scan.complete = size && scan.next_rank >= *size;
      break;
    }
  }
  // Also runs after a budget stop, so a single-match scan may return a match earlier than the one
  // asked for.
  if (has_latest) scan.records.push_back(traversal_scan_record(base, latest_values, latest_rank));
  return scan;
}

}  // namespace kelvra::core
