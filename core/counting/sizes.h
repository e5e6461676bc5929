#pragma once

// Exact sizes of the resolved counting model: how many outcomes a node has
// and how many canonical completions a prefix of an arrangement has. Every
// result is clamped to a cap the caller picks (a result equal to the cap
// means "at least the cap"), and every multiplication and binomial step is
// charged to the budget's integer-operation allowance.

#include <gmpxx.h>

#include <cstdint>
#include <span>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct ResolvedArrangement;
struct ResolvedChoice;

// 2^256: the cap of a count answer.
const mpz_class& counting_count_cap();
// 2^512: the cap of the binomials of a subset window.
const mpz_class& counting_window_cap();

// min(number, cap).
mpz_class counting_apply_cap(const mpz_class& number, const mpz_class& cap);

// min(a * b, cap); one integer operation.
MathOutcome<mpz_class> counting_multiply_capped(const mpz_class& a, const mpz_class& b, const mpz_class& cap,
                                                ComputationBudget& budget);

// min(C(n, k), cap); 0 when n < k; two integer operations per step of the
// product over min(k, n - k) factors, stopping once the cap is reached.
MathOutcome<mpz_class> counting_binomial_capped(std::uint64_t n, std::uint64_t k, const mpz_class& cap,
                                                ComputationBudget& budget);

// Whether `prefix` can begin a canonical outcome: within the length and the
// values, ascending for an unordered draw (strictly without repetition),
// distinct for an ordered draw without repetition, within the multiplicities
// of a multiset arrangement.
bool counting_prefix_is_valid(const ResolvedArrangement& arrangement, std::span<const std::uint64_t> prefix);

// The canonical outcomes that begin with `prefix`, clamped to `cap`; 0 for a
// prefix that is not valid.
MathOutcome<mpz_class> counting_count_completions(const ResolvedArrangement& arrangement,
                                                  std::span<const std::uint64_t> prefix, const mpz_class& cap,
                                                  ComputationBudget& budget);

// The outcomes of a node, clamped to `cap`; a constrained node is counted by
// a full filtered scan and fails when the scan stops early.
MathOutcome<mpz_class> counting_choice_size(const ResolvedChoice& node, const mpz_class& cap,
                                            ComputationBudget& budget);

// The k-element combinations of the values from..n-1 (multisets with
// repetition) whose smallest value is below `to`: C(n - from, k) - C(n - to, k),
// or C(n + k - 1 - from, k) - C(n + k - 1 - to, k) with repetition; 0 when
// from >= to. Needs to <= n. Either binomial reaching 2^512 fails.
MathOutcome<mpz_class> counting_subset_window_count(std::uint64_t n, bool repetition, std::uint64_t k,
                                                    std::uint64_t from, std::uint64_t to,
                                                    ComputationBudget& budget);

}  // namespace kelvra::core
