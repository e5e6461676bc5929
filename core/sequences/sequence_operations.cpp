/*
 * Answers the three sequence requests, a single term, a window of rows and a sum, as JSON.
 * sequences_evaluate_operation validates the definition, builds one meter and one evaluator for
 * the call, reads the arguments and hands over to the matching routine. Terms and prefix sums are
 * remembered in the evaluator, so the rows of a window extend earlier work instead of repeating
 * it. Refused arguments end the call as an error, while a term or sum that cannot be computed is
 * written into the answer in place of its value.
 */
#include "core/sequences/sequence_operations.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"
#include "core/sequences/sequence_validation.h"
#include "core/sequences/term_result.h"

namespace kelvra::core {
namespace {

MathError sequence_operation_error(std::string_view code, std::string_view message) {
  return math_error_with_code(code, message);
}

// The member as given, named `key` in the refusal.
MathOutcome<std::int64_t> sequence_operation_read_integer(const nlohmann::json& member, const char* key) {
  if (const auto value = json_as_signed(member)) return *value;
  return std::unexpected(sequence_operation_error("invalid_index", std::string("Choose an integer ") + key + "."));
}

MathOutcome<BoundedRational> sequence_operation_add(const BoundedRational& a, const BoundedRational& b) {
  auto sum = rational_add(a, b);
  if (!sum) return std::unexpected(sequences_exact_operation_error(sum.error()));
  return sum;
}

// The prefix sum of the first k terms as remembered (a value or the failure
// that stopped it), lent from the evaluator; a prefix that cannot be asked
// for is the error itself.
MathOutcome<const MathOutcome<BoundedRational>*> sequence_operation_prefix_view(SequenceEvaluator& evaluator,
                                                                               std::uint64_t k) {
  // Checked first, so the loop below is bounded and the additions to the first index stay small.
  if (k > kSequenceSumTermLimit) {
    return std::unexpected(
        sequence_operation_error(kCodeComputationLimit, "A prefix sum evaluates at most 4,096 terms."));
  }
  const SequenceSpecification& spec = evaluator.spec;
  // Past the signed range there is no index to reach (a first index that
  // validation refuses), so such a prefix is outside the domain too.
  if ((spec.last && SequenceWideIndex{spec.first} + k > SequenceWideIndex{*spec.last} + 1) ||
      SequenceWideIndex{spec.first} + k - 1 > std::numeric_limits<std::int64_t>::max()) {
    return std::unexpected(sequence_operation_error("outside_domain", "The prefix exceeds the sequence domain."));
  }
  // The entry at position p is the sum of the first prefix_sums_base + p terms. The loop reads
  // sums.back(), so the deque must never be empty here.
  auto& sums = evaluator.prefix_sums;
  if (k < evaluator.prefix_sums_base) {
    // A sum its caller said it would not ask for again: the walk starts over.
    sums.clear();
    // The sum of no terms is zero, the start from which every longer prefix grows.
    sums.emplace_back(rational_zero());
    evaluator.prefix_sums_base = 0;
  }
  while (evaluator.prefix_sums_base + sums.size() <= k) {
    // Each step costs a visit, even one that only passes a failure on. A refusal leaves the sums
    // as they were, so a later call can resume at the same step.
    if (auto counted = sequences_count_visit(evaluator.meter); !counted) return std::unexpected(counted.error());
    // j is the number of terms in the sum about to be made, at least 1 because an entry is already
    // there. It adds the term at first + j - 1 to the sum before it.
    const std::uint64_t j = evaluator.prefix_sums_base + sums.size();
    if (j - 1 < evaluator.kept_sums_from) {
      // The last sum is not kept: the next one takes its place.
      MathOutcome<BoundedRational>& last = sums.back();
      // The single slot now stands for j terms, so the base moves even when the sum has failed;
      // otherwise the loop would not advance.
      ++evaluator.prefix_sums_base;
      if (!last) continue;
      const auto term = sequences_term_view(evaluator, spec.first + static_cast<std::int64_t>(j - 1));
      if (!term) {
        last = std::unexpected(term.error());
      } else if (auto added = rational_add_into(*last, *last, **term); !added) {
        last = std::unexpected(sequences_exact_operation_error(added.error()));
      }
      continue;
    }
    const MathOutcome<BoundedRational>& before = sums.back();
    if (!before) {
      // A failed sum is copied forward, so every longer prefix reports the failure that first
      // stopped it. If the third term is undefined, the prefixes of 3, 4 and more terms all carry
      // its error.
      sums.push_back(before);
      continue;
    }
    // j − 1 < 4,096 terms past a first index checked above to fit.
    const auto term = sequences_term_view(evaluator, spec.first + static_cast<std::int64_t>(j - 1));
    if (!term) {
      sums.push_back(std::unexpected(term.error()));
    } else {
      // Summed where it is kept (a deque: `before` stays put), so each sum
      // makes one rational rather than a temporary and its move.
      MathOutcome<BoundedRational>& sum = sums.emplace_back(std::in_place);
      if (auto added = rational_add_into(*sum, *before, **term); !added) {
        sum = std::unexpected(sequences_exact_operation_error(added.error()));
      }
    }
  }
  // The pointer leads into the evaluator's deque. Appending leaves it good, but a later call may
  // overwrite the slot or clear the deque, so use it or copy from it before asking for another
  // prefix.
  return &sums[k - evaluator.prefix_sums_base];
}

// Whether the terms start to start + count − 1 may be summed.
MathOutcome<void> sequence_operation_check_range(const SequenceEvaluator& evaluator, std::int64_t start,
                                                 std::uint64_t count) {
  // end is one past the last term, computed wide so that it cannot wrap. It has to fit 64 bits
  // itself, so a range whose last term is the largest index is refused.
  const SequenceWideIndex end = SequenceWideIndex{start} + count;
  if (end > std::numeric_limits<std::int64_t>::max()) {
    return std::unexpected(sequence_operation_error("outside_domain", "The sum range is too large."));
  }
  const SequenceSpecification& spec = evaluator.spec;
  if (start < spec.first || count > kSequenceSumTermLimit ||
      (spec.last && end > SequenceWideIndex{*spec.last} + 1)) {
    // One message covers three causes, but the code tells them apart: a count past the limit gives
    // the limit code, a range outside the domain gives outside_domain.
    return std::unexpected(
        sequence_operation_error(count > kSequenceSumTermLimit ? kCodeComputationLimit : "outside_domain",
                                 "Choose a sum of at most 4,096 terms inside the sequence domain."));
  }
  return {};
}

nlohmann::json sequence_operation_window(SequenceEvaluator& evaluator, std::int64_t from, std::uint64_t count) {
  const SequenceSpecification& spec = evaluator.spec;
  if (from > spec.first) {
    // The rows read the terms from from − 1 on and the prefix sums of the
    // first row's terms and more: the earlier ones are only steps on the way.
    const std::uint64_t first_row = static_cast<std::uint64_t>(from) - static_cast<std::uint64_t>(spec.first);
    // Must be set before the first term is read. With first 0 and from 100, first_row is 100: its
    // difference needs term 99, so terms are kept from 99 on, and its running sum covers 101
    // terms, so sums are kept from 101 on.
    evaluator.kept_terms_from = first_row - 1;
    evaluator.kept_sums_from = first_row + 1;
  }
  nlohmann::json rows = nlohmann::json::array();
  for (std::uint64_t offset = 0; offset < count; ++offset) {
    // from ≤ 10^9 and count ≤ 256: the index stays far inside 64 bits.
    const std::int64_t i = from + static_cast<std::int64_t>(offset);
    const auto term = sequences_term(evaluator, i);
    nlohmann::json difference = nullptr;
    // The first term has no predecessor, so its difference stays null. In other rows a failed term
    // passes its own failure on as the difference, without reading the term before it.
    if (i != spec.first) {
      difference =
          std::move(*sequences_write_term_result(term ? sequences_term_difference(evaluator, i, *term) : term));
    }
    // The running sum is the remembered prefix, written where it lies.
    nlohmann::json running_sum;
    if (i < spec.first) {
      running_sum = std::move(*sequences_write_term_result(
          std::unexpected(sequence_operation_error("outside_domain", "The index precedes the first term."))));
    } else {
      // Counts the terms up to and including i: from first = -5 to i = 2 there are 8. Subtracting
      // as unsigned avoids signed overflow when first is far below zero.
      const std::uint64_t terms = static_cast<std::uint64_t>(i) - static_cast<std::uint64_t>(spec.first) + 1;
      // A refused range becomes this row's sum and the window goes on. Rows more than 4,096 terms
      // from the first still show their terms, and no long sum is started for them.
      auto checked = sequence_operation_check_range(evaluator, spec.first, terms);
      auto prefix = checked ? sequence_operation_prefix_view(evaluator, terms) : std::unexpected(checked.error());
      running_sum = std::move(*(prefix ? sequences_write_term_result(**prefix)
                                       : sequences_write_term_result(std::unexpected(std::move(prefix.error())))));
    }
    nlohmann::json& row = rows.emplace_back(nlohmann::json::value_t::object);
    row.emplace("difference", std::move(difference));
    row.emplace("n", i);
    row.emplace("prefixSum", std::move(running_sum));
    row.emplace("term", std::move(*sequences_write_term_result(term)));
  }
  nlohmann::json last = nullptr;
  if (spec.last) last = *spec.last;
  return {{"kind", "terms"}, {"rows", std::move(rows)}, {"first", spec.first}, {"last", std::move(last)}};
}

}  // namespace

MathOutcome<std::int64_t> sequences_read_sum_start(const SequenceArguments& arguments) {
  return sequence_operation_read_integer(arguments.from, "from");
}

MathOutcome<std::uint64_t> sequences_read_term_count(const SequenceArguments& arguments) {
  // A count that cannot be read as unsigned gets the same refusal as one past the limit.
  const auto count = json_as_unsigned(arguments.count);
  if (!count || *count > kSequenceSumTermLimit) {
    return std::unexpected(
        sequence_operation_error(kCodeComputationLimit, "Choose a nonnegative term count up to 4,096."));
  }
  return *count;
}

MathOutcome<BoundedRational> sequences_term_difference(SequenceEvaluator& evaluator, std::int64_t n,
                                                       const BoundedRational& value) {
  // n - 1 would overflow here, so the refusal is given at once, with the index written out because
  // no 64-bit value can hold it.
  if (n == std::numeric_limits<std::int64_t>::min()) {
    return std::unexpected(sequence_operation_error(
        "outside_domain", "Index -9223372036854775809 is outside the declared sequence domain."));
  }
  const auto before = sequences_term_view(evaluator, n - 1);
  if (!before) return std::unexpected(before.error());
  auto difference = rational_subtract(value, **before);
  if (!difference) return std::unexpected(sequences_exact_operation_error(difference.error()));
  return difference;
}

MathOutcome<BoundedRational> sequences_prefix_sum(SequenceEvaluator& evaluator, std::uint64_t k) {
  // There are two layers: the outer outcome says whether this prefix may be asked for, the inner
  // one is the remembered sum or failure, which is copied out to the caller.
  const auto sum = sequence_operation_prefix_view(evaluator, k);
  if (!sum) return std::unexpected(sum.error());
  return **sum;
}

MathOutcome<BoundedRational> sequences_sum_range(SequenceEvaluator& evaluator, std::int64_t start,
                                                 std::uint64_t count) {
  // Must come before the loop, since it is what keeps start + offset inside 64 bits.
  if (auto checked = sequence_operation_check_range(evaluator, start, count); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // Sums from the first term go through the remembered prefixes and can be extended by later
  // calls. Other starts are added up anew each time: start 5 and count 3 read terms 5, 6 and 7. A
  // count of 0 gives zero.
  if (start == evaluator.spec.first) return sequences_prefix_sum(evaluator, count);
  BoundedRational sum = rational_zero();
  for (std::uint64_t offset = 0; offset < count; ++offset) {
    const auto term = sequences_term(evaluator, start + static_cast<std::int64_t>(offset));
    if (!term) return term;
    auto next = sequence_operation_add(sum, *term);
    if (!next) return next;
    sum = std::move(*next);
  }
  return sum;
}

MathOutcome<nlohmann::json> sequences_evaluate_operation(const SequenceSpecification& spec,
                                                         const ParameterValues& parameters,
                                                         std::string_view operation, const SequenceArguments& arguments,
                                                         ComputationBudget& budget) {
  // Comes before the evaluator is built, because the routines below rely on rules that validation
  // enforces.
  if (auto valid = sequences_validate_definition(spec); !valid) return std::unexpected(valid.error());
  SequenceMeter meter(budget);
  SequenceEvaluator evaluator = sequences_new_evaluator(spec, parameters, meter);
  if (operation == "sequence_term") {
    const auto index = sequence_operation_read_integer(arguments.index, "index");
    if (!index) return std::unexpected(index.error());
    return sequences_write_term_result(sequences_term(evaluator, *index));
  }
  if (operation == "sequence_terms") {
    const auto from = sequence_operation_read_integer(arguments.from_index, "fromIndex");
    if (!from) return std::unexpected(from.error());
    const auto count = sequences_read_term_count(arguments);
    if (!count) return std::unexpected(count.error());
    // This bound and the row limit below keep every index of the window far inside 64 bits.
    if (*from < 0 || *from > kSequenceIndexLimit) {
      return std::unexpected(
          sequence_operation_error("outside_domain", "Choose a nonnegative starting index up to 1,000,000,000."));
    }
    // The count reader lets up to 4,096 through, which suits a sum; a window has this tighter
    // limit on top.
    if (*count > kSequenceWindowRowLimit) {
      return std::unexpected(sequence_operation_error(kCodeComputationLimit, "A term window holds at most 256 rows."));
    }
    return sequence_operation_window(evaluator, *from, *count);
  }
  if (operation == "sequence_sum") {
    const auto from = sequences_read_sum_start(arguments);
    if (!from) return std::unexpected(from.error());
    const auto count = sequences_read_term_count(arguments);
    if (!count) return std::unexpected(count.error());
    return nlohmann::json{{"kind", "sum"},
                          {"from", *from},
                          {"count", *count},
                          {"value", sequences_write_term_result(sequences_sum_range(evaluator, *from, *count))}};
  }
  return std::unexpected(sequence_operation_error("unsupported_operation", "Choose a sequence operation."));
}

}  // namespace kelvra::core
