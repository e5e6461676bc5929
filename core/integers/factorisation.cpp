/*
 * Splits an integer into prime powers by trial division, and builds its list of positive divisors
 * from them. Both public operations start from factor_by_trial_division, whose result is either
 * complete or, once the budget allows no more trials, a set of found primes with an unsplit
 * cofactor. The factorisation record reports both cases, but divisors are enumerated only from a
 * complete one. The divisor operation then counts before it builds, so an overlong list is refused
 * early, and it sorts before it cuts out the requested window. Zero cannot be factorised, so its
 * divisors take a separate path.
 */
#include "core/integers/factorisation.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"
#include "core/integers/primality.h"

namespace kelvra::core {
namespace {

struct PrimePower {
  mpz_class prime;
  std::uint64_t exponent = 1;
  std::string excluded_below;  // the candidate current when the prime was found
};

// The found powers times the cofactor equal |n| in every result, complete or not.
struct TrialFactorisation {
  std::vector<PrimePower> powers;
  mpz_class cofactor;  // 1 when complete
  bool complete = false;
  std::uint64_t trials = 0;
  unsigned long next_candidate = 2;
};

void add_prime_power(std::vector<PrimePower>& powers, const mpz_class& prime, unsigned long candidate) {
  // Candidates only rise, so equal primes arrive one after another and comparing with the last
  // entry is enough to merge them.
  if (!powers.empty() && powers.back().prime == prime) {
    ++powers.back().exponent;
    return;
  }
  powers.push_back(PrimePower{prime, 1, std::to_string(candidate)});
}

MathOutcome<TrialFactorisation> factor_by_trial_division(const mpz_class& n, ComputationBudget& budget) {
  // Zero has to be refused before the loop: it would pass as complete with cofactor 0, and the
  // record divides by the cofactor.
  if (sgn(n) == 0) {
    return std::unexpected(math_error_with_code("undefined_operation", "Zero has no prime factorisation."));
  }
  TrialFactorisation found;
  mpz_class m = abs(n);
  // Machine-word candidates: see integers_primality.
  unsigned long d = 2;
  mpz_class prime_d;
  // On each pass m has no prime factor below d. Once d·d exceeds m, what is left is therefore 1 or
  // a prime.
  while (mpz_cmp_ui(m.get_mpz_t(), d * d) >= 0) {
    // There are two ways to stop: an error ends the whole call, while a false value only means
    // that no trial is left, and the work so far is kept as a partial result.
    auto trial = integers_take_trial(budget);
    if (!trial) return std::unexpected(std::move(trial.error()));
    if (!*trial) break;
    ++found.trials;
    if (mpz_divisible_ui_p(m.get_mpz_t(), d) == 0) {
      d = integers_next_candidate(d);
      continue;
    }
    // d is not advanced after a hit, so a repeated prime is divided out one trial at a time. For
    // 12, two trials with 2 leave 3, and 3 < 2·2 ends the loop.
    mpz_divexact_ui(m.get_mpz_t(), m.get_mpz_t(), d);
    prime_d = d;
    add_prime_power(found.powers, prime_d, d);
  }
  // True exactly when the loop ended by its own condition and not by the break.
  found.complete = mpz_cmp_ui(m.get_mpz_t(), d * d) < 0;
  // The leftover is prime and may equal the last one found: 4 leaves 2 after one trial, which
  // raises the exponent to 2. In the case of 12 the leftover 3 is recorded with candidate 2. Only
  // n = ±1 arrives here with m = 1 and adds nothing.
  if (found.complete && m >= 2) {
    add_prime_power(found.powers, m, d);
    m = 1;
  }
  found.cofactor = std::move(m);
  found.next_candidate = d;
  return found;
}

FactorisationRecord factorisation_record(const mpz_class& n, const TrialFactorisation& found) {
  std::vector<PrimeFactor> factors;
  factors.reserve(found.powers.size());
  for (const PrimePower& power : found.powers) {
    factors.push_back(PrimeFactor{power.prime.get_str(), power.exponent, {"trial-division-v1", power.excluded_below}});
  }
  // The cofactor is at least 1 and divides n, so this is exact; when the search is complete it is
  // |n| itself.
  const mpz_class verified = abs(n) / found.cofactor;
  std::string body;
  if (found.complete) {
    std::vector<std::string> texts;
    format_factor_latex(factors, texts);
    if (sgn(n) < 0) body = "-";
    // Only ±1 has no factors, and it is written as 1=1 or -1=-1.
    if (texts.empty()) body += "1";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) body += "\\cdot ";
      body += texts[i];
    }
  } else {
    // A partial result shows the signed product of the found part and then the cofactor, so -n
    // carries its minus on the first number.
    body = mpz_class(n / found.cofactor).get_str() + "\\cdot " + found.cofactor.get_str();
  }
  FactorisationRecord record;
  record.status = found.complete ? "exact" : "partial";
  record.input = n.get_str();
  record.latex = record.input + "=" + body;
  record.unit = sgn(n) < 0 ? -1 : 1;
  record.factors = std::move(factors);
  record.complete = found.complete;
  record.cofactor = found.cofactor.get_str();
  record.verified_product = verified.get_str();
  record.search.trials = found.trials;
  record.search.next_candidate = std::to_string(found.next_candidate);
  return record;
}

MathOutcome<DivisorsRecord> divisors_of_zero(const IntegerWindow& window) {
  DivisorsRecord record;
  // Every positive integer divides zero, so the divisor at position k after the offset is simply
  // offset + k: offset 10 with count 3 lists 11, 12 and 13. A count of 0 gives no rows.
  for (std::uint64_t k = 1; k <= window.count; ++k) {
    // One value past the bound fails the whole request instead of shortening the list.
    auto divisor = check_integer_result_bound(window.offset + k);
    if (!divisor) return std::unexpected(std::move(divisor.error()));
    record.rows.push_back(divisor->get_str());
  }
  record.input = "0";
  record.collection = "infinite";
  record.offset = window.offset.get_str();
  // No window can cover an infinite collection; the count is left unset for the same reason.
  record.window_complete = false;
  return record;
}

}  // namespace

const JsonRecord<PrimeFactorCertificate>& json_record(JsonType<PrimeFactorCertificate>) {
  static const JsonRecord<PrimeFactorCertificate> record(
      "PrimeFactorCertificate", JsonUnknownKeys::Skip,
      {json_field<&PrimeFactorCertificate::rule>("rule"),
       json_field<&PrimeFactorCertificate::excluded_below>("excludedBelow")});
  return record;
}

const JsonRecord<PrimeFactor>& json_record(JsonType<PrimeFactor>) {
  static const JsonRecord<PrimeFactor> record(
      "PrimeFactor", JsonUnknownKeys::Skip,
      {json_field<&PrimeFactor::base>("base"), json_field<&PrimeFactor::exponent>("exponent"),
       json_field<&PrimeFactor::prime_certificate>("primeCertificate")});
  return record;
}

const JsonRecord<FactorSearch>& json_record(JsonType<FactorSearch>) {
  static const JsonRecord<FactorSearch> record(
      "FactorSearch", JsonUnknownKeys::Skip,
      {json_field<&FactorSearch::trials>("trials"), json_field<&FactorSearch::next_candidate>("nextCandidate"),
       json_field<&FactorSearch::limit>("limit")});
  return record;
}

const JsonRecord<FactorisationRecord>& json_record(JsonType<FactorisationRecord>) {
  using F = FactorisationRecord;
  static const JsonRecord<F> record(
      "FactorisationRecord", JsonUnknownKeys::Skip,
      {json_field<&F::kind>("kind"), json_field<&F::status>("status"), json_field<&F::input>("input"),
       json_field<&F::unit>("unit"), json_field<&F::factors>("factors"), json_field<&F::complete>("complete"),
       json_field<&F::cofactor>("cofactor"), json_field<&F::verified_product>("verifiedProduct"),
       json_field<&F::search>("search"), json_field<&F::latex>("latex")});
  return record;
}

const JsonRecord<DivisorsRecord>& json_record(JsonType<DivisorsRecord>) {
  using D = DivisorsRecord;
  // count lacks the left-out option that the other optional members have, so its key is written
  // even when there is no value.
  static const JsonRecord<D> record(
      "DivisorsRecord", JsonUnknownKeys::Skip,
      {json_field<&D::kind>("kind"), json_field<&D::status>("status"),
       json_field<&D::input>("input", kJsonLeftOutWhenAbsent),
       json_field<&D::collection>("collection", kJsonLeftOutWhenAbsent), json_field<&D::count>("count"),
       json_field<&D::offset>("offset", kJsonLeftOutWhenAbsent), json_field<&D::rows>("rows"),
       json_field<&D::window_complete>("windowComplete", kJsonLeftOutWhenAbsent),
       json_field<&D::factorisation>("factorisation", kJsonLeftOutWhenAbsent),
       json_field<&D::detail>("detail", kJsonLeftOutWhenAbsent),
       json_field<&D::common_of>("commonOf", kJsonLeftOutWhenAbsent)});
  return record;
}

void format_factor_latex(const std::vector<PrimeFactor>& factors, std::vector<std::string>& out) {
  // Adds to whatever out already holds; it does not clear it.
  for (const PrimeFactor& factor : factors) out.push_back(factor.base + "^{" + std::to_string(factor.exponent) + "}");
}

MathOutcome<FactorisationRecord> integers_factorise(const mpz_class& n, ComputationBudget& budget) {
  auto found = factor_by_trial_division(n, budget);
  if (!found) return std::unexpected(std::move(found.error()));
  return factorisation_record(n, *found);
}

MathOutcome<DivisorsRecord> integers_divisors(const mpz_class& n, const IntegerOperationArguments& arguments,
                                              ComputationBudget& budget) {
  // The window is read first, so bad arguments fail before any trial is spent.
  auto window = read_integer_window(arguments);
  if (!window) return std::unexpected(std::move(window.error()));
  if (sgn(n) == 0) return divisors_of_zero(*window);
  auto found = factor_by_trial_division(n, budget);
  if (!found) return std::unexpected(std::move(found.error()));
  DivisorsRecord record;
  // Stored before the early returns below, so a partial or limited answer still shows the
  // factorisation.
  record.factorisation = factorisation_record(n, *found);
  if (!found->complete) {
    record.status = "partial";
    record.detail = "A complete factorisation is needed to enumerate every divisor.";
    return record;
  }
  // Every exponent is below 256 (the input has at most 256 bits), so the
  // count of a 256-bit number's divisors fits a machine word.
  std::uint64_t total = 1;
  // Each prime can appear 0 to exponent times, giving exponent + 1 choices: 12 = 2^2·3 has 3·2 = 6
  // divisors.
  for (const PrimePower& power : found->powers) total *= power.exponent + 1;
  record.count = std::to_string(total);
  // Checked before anything is built; the count is already set, so the caller still learns it.
  if (total > kDivisorMaterialisationLimit) {
    record.status = "limitExceeded";
    record.detail = "The complete collection exceeds 4,096 materialized divisors.";
    return record;
  }
  std::vector<mpz_class> divisors;
  divisors.reserve(total);
  divisors.emplace_back(1);
  for (const PrimePower& power : found->powers) {
    // The size is fixed before this prime adds anything, so each power multiplies only divisors
    // free of the prime. Using the growing list would produce duplicates. For 12 the list grows
    // from 1 to 1, 2, 4 and then gains 3, 6, 12.
    const std::size_t before = divisors.size();
    mpz_class step = 1;
    for (std::uint64_t e = 0; e < power.exponent; ++e) {
      step *= power.prime;
      for (std::size_t i = 0; i < before; ++i) {
        // One operation is charged for each divisor made, so the total charge is the count less
        // one, the initial 1 being free.
        if (auto charged = count_integer_operations(budget, 1); !charged) {
          return std::unexpected(std::move(charged.error()));
        }
        auto divisor = check_integer_result_bound(divisors[i] * step);
        if (!divisor) return std::unexpected(std::move(divisor.error()));
        divisors.push_back(std::move(*divisor));
      }
    }
  }
  // The list was built prime by prime, so it must be sorted before positions in it mean anything.
  std::sort(divisors.begin(), divisors.end());
  // An offset is narrowed to a machine word only once it is known to be below total; one at or
  // past the end gives an empty window. For 12, offset 4 and count 5 give start 4 and end min(6,
  // 9) = 6, which lists 6 and 12.
  const std::uint64_t start = window->offset < total ? window->offset.get_ui() : total;
  const std::uint64_t end = std::min<std::uint64_t>(total, start + window->count);
  record.rows.reserve(end - start);
  for (std::uint64_t i = start; i < end; ++i) record.rows.push_back(divisors[i].get_str());
  record.input = n.get_str();
  record.collection = "finite";
  record.offset = window->offset.get_str();
  // True only when the rows hold every divisor, not merely when the window reaches the end.
  record.window_complete = start == 0 && end == total;
  return record;
}

}  // namespace kelvra::core
