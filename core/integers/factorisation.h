#pragma once

// Prime factorisation by trial division, with a certificate for every prime,
// and windows of the positive divisors that the factorisation yields.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// Divisors are listed from a complete factorisation only when there are at
// most this many: enough for every number a class meets (2^12·3^12·5^12 has
// 2,197), few enough that sorting them is instant.
inline constexpr std::size_t kDivisorMaterialisationLimit = 4'096;

// A prime is certified by the trial divisions below `excludedBelow`, the
// candidate current when it was found.
struct PrimeFactorCertificate {
  std::string rule = "trial-division-v1";
  std::string excluded_below;
};

struct PrimeFactor {
  std::string base;
  std::uint64_t exponent = 1;
  PrimeFactorCertificate prime_certificate;
};

// How far the trial divisions went, and the candidates a search may try.
struct FactorSearch {
  std::uint64_t trials = 0;
  std::string next_candidate;
  std::uint64_t limit = kBudgetCandidateLimit;
};

// The "factorisation" record of a nonzero n: sign unit, prime powers in
// ascending order with their certificates, the cofactor left unsplit when
// the budget's trial divisions ran out (status "partial"), and the search.
struct FactorisationRecord {
  std::string kind = "factorisation";
  std::string status;
  std::string input;
  std::int32_t unit = 1;
  std::vector<PrimeFactor> factors;
  bool complete = false;
  std::string cofactor;
  std::string verified_product;
  FactorSearch search;
  std::string latex;
};

// The "divisors" record: the window of the divisors with the count (null
// when unknown), the collection and the factorisation it came from, or a
// detail of why none are listed. Members left out are not written; the
// common divisors of two inputs name them in `commonOf`.
struct DivisorsRecord {
  std::string kind = "divisors";
  std::string status = "exact";
  std::optional<std::string> input;
  std::optional<std::string> collection;
  std::optional<std::string> count;
  std::optional<std::string> offset;
  std::vector<std::string> rows;
  std::optional<bool> window_complete;
  std::optional<FactorisationRecord> factorisation;
  std::optional<std::string> detail;
  std::optional<std::vector<std::string>> common_of;
};

const JsonRecord<PrimeFactorCertificate>& json_record(JsonType<PrimeFactorCertificate>);
const JsonRecord<PrimeFactor>& json_record(JsonType<PrimeFactor>);
const JsonRecord<FactorSearch>& json_record(JsonType<FactorSearch>);
const JsonRecord<FactorisationRecord>& json_record(JsonType<FactorisationRecord>);
const JsonRecord<DivisorsRecord>& json_record(JsonType<DivisorsRecord>);

// Appends, for each factor in order, its LaTeX text base^{exponent} (an
// exponent 1 is written too: 3^{1}).
void format_factor_latex(const std::vector<PrimeFactor>& factors, std::vector<std::string>& out);

MathOutcome<FactorisationRecord> integers_factorise(const mpz_class& n, ComputationBudget& budget);

// The "divisors" record of n in the window of the arguments: the positive
// divisors of a nonzero n, ascending, or the infinite collection of the
// divisors of zero listed by position.
MathOutcome<DivisorsRecord> integers_divisors(const mpz_class& n, const IntegerOperationArguments& arguments,
                                              ComputationBudget& budget);

}  // namespace kelvra::core
