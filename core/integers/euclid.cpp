/*
 * Runs Euclid's algorithm on the magnitudes of two integers, larger first, and carries along the
 * coefficients that express each remainder through the inputs. integers_euclid_trace does the
 * arithmetic, writes one text row per step and checks the final identity; integers_euclid wraps
 * its result in a record and adds the lcm. Order and signs are taken off at the start and put back
 * whenever a coefficient is written, so callers see coefficients for the inputs as they gave them.
 * A spent budget or a coefficient past its bound fails the whole call, while an oversized lcm does
 * not.
 */
#include "core/integers/euclid.h"

#include <string>
#include <utility>

#include "core/integers/division.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"

namespace kelvra::core {
namespace {

// value·sign for a sign of -1, 0 or 1.
mpz_class euclid_signed(const mpz_class& value, int sign) {
  if (sign == 0) return 0;
  return sign > 0 ? value : mpz_class(-value);
}

MathError euclid_result_limit_error() {
  return math_error_with_code(kCodeComputationLimit, "The exact result exceeds 256 bits.");
}

}  // namespace

const JsonRecord<EuclidRow>& json_record(JsonType<EuclidRow>) {
  // A function-local static is built on the first call, and later calls return a reference to the
  // same object.
  static const JsonRecord<EuclidRow> record(
      "EuclidRow", JsonUnknownKeys::Skip,
      {json_field<&EuclidRow::a>("a"), json_field<&EuclidRow::b>("b"), json_field<&EuclidRow::q>("q"),
       json_field<&EuclidRow::r>("r"), json_field<&EuclidRow::u>("u"), json_field<&EuclidRow::v>("v"),
       json_field<&EuclidRow::latex>("latex")});
  return record;
}

const JsonRecord<EuclidNormalization>& json_record(JsonType<EuclidNormalization>) {
  static const JsonRecord<EuclidNormalization> record(
      "EuclidNormalization", JsonUnknownKeys::Skip,
      {json_field<&EuclidNormalization::absolute>("absolute"), json_field<&EuclidNormalization::swapped>("swapped")});
  return record;
}

const JsonRecord<EuclidCertificate>& json_record(JsonType<EuclidCertificate>) {
  static const JsonRecord<EuclidCertificate> record(
      "EuclidCertificate", JsonUnknownKeys::Skip,
      {json_field<&EuclidCertificate::rule>("rule"), json_field<&EuclidCertificate::version>("version"),
       json_field<&EuclidCertificate::zero_pair_convention>("zeroPairConvention")});
  return record;
}

const JsonRecord<EuclidRecord>& json_record(JsonType<EuclidRecord>) {
  using E = EuclidRecord;
  // The order of this list is not the order of the printed text: the expected texts in the tests
  // have their keys sorted.
  static const JsonRecord<E> record(
      "EuclidRecord", JsonUnknownKeys::Skip,
      {json_field<&E::kind>("kind"), json_field<&E::status>("status"), json_field<&E::a>("a"),
       json_field<&E::b>("b"), json_field<&E::gcd>("gcd"), json_field<&E::lcm>("lcm"), json_field<&E::u>("u"),
       json_field<&E::v>("v"), json_field<&E::rows>("rows"), json_field<&E::normalization>("normalization"),
       json_field<&E::certificate>("certificate"), json_field<&E::latex>("latex")});
  return record;
}

MathOutcome<EuclidTrace> integers_euclid_trace(const mpz_class& a, const mpz_class& b, ComputationBudget& budget) {
  EuclidTrace trace;
  const int sign_a = sgn(a);
  const int sign_b = sgn(b);
  // The comparison is strict, so equal magnitudes are not swapped: 6 and -6 run as 6 = 1·6 + 0.
  trace.swapped = mpz_cmpabs(a.get_mpz_t(), b.get_mpz_t()) < 0;
  mpz_class r0 = trace.swapped ? abs(b) : abs(a);
  mpz_class r1 = trace.swapped ? abs(a) : abs(b);
  // With A the larger magnitude and B the smaller, every pass keeps r0 = s_prev·A + t_prev·B and
  // r1 = s_cur·A + t_cur·B. The starting values say A = 1·A + 0·B and B = 0·A + 1·B.
  mpz_class s_prev = 1, s_cur = 0, t_prev = 0, t_cur = 1;
  // Each row's divisor and remainder are the next row's dividend and
  // divisor, so their texts are written once.
  std::string r0_text = integer_signed_text(r0);
  std::string r1_text = integer_signed_text(r1);
  mpz_class s_new, t_new;
  // Remainders shrink strictly towards 0, which ends the loop. If either input is zero, r1 starts
  // at 0 and no row is written: (-5, 0) gives gcd 5 at once.
  while (sgn(r1) != 0) {
    if (auto charged = count_integer_operations(budget, 8); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // Tested before the step is taken, so a trace of exactly the limit's length succeeds and only
    // a further step fails.
    if (trace.rows.size() == kEuclidTraceRowLimit) {
      return std::unexpected(math_error_with_code(kCodeComputationLimit, "Euclid reached its trace limit."));
    }
    auto divided = integers_euclidean_divide(r0, r1);
    if (!divided) return std::unexpected(std::move(divided.error()));
    // For 240 and 46 the first quotient is 5, so s_new = 1 - 5·0 = 1 and t_new = 0 - 5·1 = -5,
    // matching 10 = 1·240 - 5·46.
    s_new = s_prev - divided->q * s_cur;
    t_new = t_prev - divided->q * t_cur;
    if (!integer_within_intermediate_bound(s_new) || !integer_within_intermediate_bound(t_new)) {
      return std::unexpected(math_error_with_code(kCodeComputationLimit, "The intermediate exceeds 512 bits."));
    }
    // u and v are the new coefficients times the inputs' signs: a sign of
    // ±1 leaves the magnitude and its bound alone, so they are written
    // without being copied.
    const mpz_class& u_magnitude = trace.swapped ? t_new : s_new;
    const mpz_class& v_magnitude = trace.swapped ? s_new : t_new;
    if ((sign_a != 0 && !integer_within_result_bound(u_magnitude)) ||
        (sign_b != 0 && !integer_within_result_bound(v_magnitude))) {
      return std::unexpected(euclid_result_limit_error());
    }
    std::string q_text = integer_signed_text(divided->q);
    std::string r_text = integer_signed_text(divided->r);
    std::string latex;
    // The 8 covers the fixed characters: "=", "+" and the six of "\cdot " with its space.
    latex.reserve(r0_text.size() + q_text.size() + r1_text.size() + r_text.size() + 8);
    latex.append(r0_text).append("=").append(q_text).append("\\cdot ").append(r1_text).append("+").append(r_text);
    // The remainder's text is moved into the row below, yet the next step needs it as its divisor,
    // so a copy is taken first.
    std::string next_r1_text = r_text;
    trace.rows.push_back(EuclidRow{std::move(r0_text), r1_text, std::move(q_text), std::move(r_text),
                                   integer_signed_text(u_magnitude, sign_a), integer_signed_text(v_magnitude, sign_b),
                                   std::move(latex)});
    r0_text = std::move(r1_text);
    r1_text = std::move(next_r1_text);
    // After the swap r0 holds the old divisor and r1 the old dividend, which the remainder then
    // overwrites.
    mpz_swap(r0.get_mpz_t(), r1.get_mpz_t());
    r1 = std::move(divided->r);
    // Two swaps shift the window by one step: prev takes cur, then cur takes new. The oldest value
    // ends in s_new as scratch, to be overwritten in the next pass. Reversing the two swaps would
    // put the new coefficient in prev.
    mpz_swap(s_prev.get_mpz_t(), s_cur.get_mpz_t());
    mpz_swap(s_cur.get_mpz_t(), s_new.get_mpz_t());
    mpz_swap(t_prev.get_mpz_t(), t_cur.get_mpz_t());
    mpz_swap(t_cur.get_mpz_t(), t_new.get_mpz_t());
  }
  trace.gcd = std::move(r0);
  // The prev pair belongs to r0, the last nonzero remainder; the cur pair belongs to the zero
  // remainder. For 240 and 46 they are (-9, 47) and (23, -120). Multiplying by an input's sign
  // works because |a|·s = a·(sign·s).
  trace.x = euclid_signed(trace.swapped ? t_prev : s_prev, sign_a);
  trace.y = euclid_signed(trace.swapped ? s_prev : t_prev, sign_b);
  if (!integer_within_result_bound(trace.x) || !integer_within_result_bound(trace.y)) {
    return std::unexpected(euclid_result_limit_error());
  }
  // Uses the original signed inputs, so a misplaced swap or sign would show up here as well as
  // wrong arithmetic: 240·(-9) + 46·47 = -2160 + 2162 = 2.
  if (a * trace.x + b * trace.y != trace.gcd) {
    return std::unexpected(math_error_with_code("certificate_error", "The B\u00e9zout reconstruction failed."));
  }
  return trace;
}

MathOutcome<EuclidRecord> integers_euclid(const mpz_class& a, const mpz_class& b, ComputationBudget& budget) {
  auto trace = integers_euclid_trace(a, b, budget);
  if (!trace) return std::unexpected(std::move(trace.error()));
  MathOutcome<mpz_class> lcm = mpz_class(0);
  // Skipped for two zeros, where the division would be by zero and the lcm stays 0. Dividing
  // before multiplying is exact and keeps the product small: 240 / 2 · 46 = 5520. A result past
  // the bound is kept as a failed outcome for the value record instead of being returned as an
  // error.
  if (sgn(trace->gcd) != 0) lcm = check_integer_result_bound(abs(mpz_class(a / trace->gcd) * b));
  EuclidRecord record;
  record.a = a.get_str();
  record.b = b.get_str();
  record.gcd = trace->gcd.get_str();
  record.latex = "\\gcd(" + record.a + "," + record.b + ")=" + record.gcd;
  record.lcm = integer_value_record(lcm);
  record.u = trace->x.get_str();
  record.v = trace->y.get_str();
  record.rows = std::move(trace->rows);
  record.normalization.swapped = trace->swapped;
  record.certificate.zero_pair_convention = sgn(a) == 0 && sgn(b) == 0;
  return record;
}

}  // namespace kelvra::core
