/*
 * Divides integers so that the remainder is never negative, and builds the division, residue,
 * divisibility and multiples records on top. The division and residue records share one checked
 * division, which reports a zero divisor or an oversized result as an error that they pass on
 * unchanged. Divisibility handles a zero divisor itself and so cannot fail, while multiples walks
 * a window of rows and charges the budget for each. Numbers leave as decimal text, apart from the
 * row count of the multiples, and the json_record overloads name the keys.
 */
#include "core/integers/division.h"

#include <string>
#include <utility>

#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"
#include "core/integers/integer_dispatcher.h"

namespace kelvra::core {

mpz_class integers_residue(const mpz_class& a, const mpz_class& m) {
  mpz_class r;
  // Flooring gives the remainder the sign of the divisor, so a positive m yields 0 <= r < m even
  // for negative a: -4 modulo 10 is 6. GMP raises a division-by-zero fault for m = 0, so callers
  // must exclude it first.
  mpz_fdiv_r(r.get_mpz_t(), a.get_mpz_t(), m.get_mpz_t());
  return r;
}

MathOutcome<IntegerQuotient> integers_euclidean_divide(const mpz_class& a, const mpz_class& b) {
  // Tested before any GMP division, so a zero divisor becomes an ordinary error outcome.
  if (sgn(b) == 0) {
    return std::unexpected(math_error_with_code("undefined_operation", "Division by zero is undefined."));
  }
  IntegerQuotient result;
  // Flooring by |b| gives the non-negative remainder; the quotient then
  // takes the sign of b.
  if (sgn(b) > 0) {
    mpz_fdiv_qr(result.q.get_mpz_t(), result.r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  } else {
    // For a = -7, b = -2: flooring -7 by 2 gives q = -4, r = 1; negating q gives 4, and -2·4 + 1 =
    // -7 holds.
    const mpz_class magnitude = -b;
    mpz_fdiv_qr(result.q.get_mpz_t(), result.r.get_mpz_t(), a.get_mpz_t(), magnitude.get_mpz_t());
    mpz_neg(result.q.get_mpz_t(), result.q.get_mpz_t());
  }
  // Both need the check: a small b leaves q about as long as a, and a long b allows a long r.
  if (!integer_within_result_bound(result.q) || !integer_within_result_bound(result.r)) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "The exact result exceeds 256 bits."));
  }
  return result;
}

const JsonRecord<DivisionCertificate>& json_record(JsonType<DivisionCertificate>) {
  static const JsonRecord<DivisionCertificate> record("DivisionCertificate", JsonUnknownKeys::Skip,
                                                      {json_field<&DivisionCertificate::rule>("rule")});
  return record;
}

const JsonRecord<DivisionRecord>& json_record(JsonType<DivisionRecord>) {
  using D = DivisionRecord;
  static const JsonRecord<D> record(
      "DivisionRecord", JsonUnknownKeys::Skip,
      {json_field<&D::kind>("kind"), json_field<&D::status>("status"), json_field<&D::a>("a"), json_field<&D::b>("b"),
       json_field<&D::q>("q"), json_field<&D::r>("r"), json_field<&D::latex>("latex"),
       json_field<&D::certificate>("certificate")});
  return record;
}

const JsonRecord<ResidueRecord>& json_record(JsonType<ResidueRecord>) {
  using M = ResidueRecord;
  static const JsonRecord<M> record(
      "ResidueRecord", JsonUnknownKeys::Skip,
      {json_field<&M::kind>("kind"), json_field<&M::status>("status"), json_field<&M::a>("a"),
       json_field<&M::modulus>("modulus"), json_field<&M::q>("q"), json_field<&M::value>("value"),
       json_field<&M::latex>("latex")});
  return record;
}

const JsonRecord<DivisibilityRecord>& json_record(JsonType<DivisibilityRecord>) {
  using V = DivisibilityRecord;
  // The quotient carries no left-out marker, unlike the optional congruence fields, so its key
  // stays in the output when a does not divide b.
  static const JsonRecord<V> record(
      "DivisibilityRecord", JsonUnknownKeys::Skip,
      {json_field<&V::kind>("kind"), json_field<&V::status>("status"), json_field<&V::a>("a"), json_field<&V::b>("b"),
       json_field<&V::holds>("holds"), json_field<&V::quotient>("quotient"), json_field<&V::remainder>("remainder")});
  return record;
}

const JsonRecord<MultipleRow>& json_record(JsonType<MultipleRow>) {
  static const JsonRecord<MultipleRow> record(
      "MultipleRow", JsonUnknownKeys::Skip,
      {json_field<&MultipleRow::index>("index"), json_field<&MultipleRow::value>("value")});
  return record;
}

const JsonRecord<MultiplesRecord>& json_record(JsonType<MultiplesRecord>) {
  using L = MultiplesRecord;
  static const JsonRecord<L> record(
      "MultiplesRecord", JsonUnknownKeys::Skip,
      {json_field<&L::kind>("kind"), json_field<&L::status>("status"), json_field<&L::input>("input"),
       json_field<&L::start>("start"), json_field<&L::count>("count"), json_field<&L::rows>("rows")});
  return record;
}

MathOutcome<DivisionRecord> integers_division(const mpz_class& a, const mpz_class& b) {
  auto divided = integers_euclidean_divide(a, b);
  if (!divided) return std::unexpected(std::move(divided.error()));
  DivisionRecord record;
  record.a = a.get_str();
  record.b = b.get_str();
  record.q = divided->q.get_str();
  record.r = divided->r.get_str();
  // Reuses the texts set above, so it must come after them. The parentheses keep a negative
  // quotient readable: -7 by 2 gives -7=2\cdot(-4)+1.
  record.latex = record.a + "=" + record.b + "\\cdot(" + record.q + ")+" + record.r;
  // The rule has no default in its struct, so it has to be set here.
  record.certificate.rule = "euclidean-division-v1";
  return record;
}

MathOutcome<ResidueRecord> integers_residue_record(const mpz_class& a, const mpz_class& m) {
  // Uses the full division rather than integers_residue because the record also shows q, and
  // because a zero modulus then returns an error. For a = -7, m = 5: q = -2 and value 3.
  auto divided = integers_euclidean_divide(a, m);
  if (!divided) return std::unexpected(std::move(divided.error()));
  ResidueRecord record;
  record.a = a.get_str();
  record.modulus = m.get_str();
  record.q = divided->q.get_str();
  record.value = divided->r.get_str();
  record.latex = record.a + "\\equiv " + record.value + "\\pmod{" + record.modulus + "}";
  return record;
}

DivisibilityRecord integers_divisibility(const mpz_class& a, const mpz_class& b) {
  // Only a zero divisor is special: the remainder of division by zero is the
  // dividend itself.
  const mpz_class remainder = sgn(a) == 0 ? b : integers_residue(b, abs(a));
  DivisibilityRecord record;
  record.a = a.get_str();
  record.b = b.get_str();
  // For a = 0 the remainder is b, so zero divides only zero.
  record.holds = sgn(remainder) == 0;
  // b / a truncates, but it is exact once the remainder is zero, and it keeps the sign: 12 / -3 is
  // -4. The zero case gets a fixed "0" to avoid dividing by zero; when a does not divide b, the
  // quotient stays unset.
  if (record.holds) record.quotient = sgn(a) == 0 ? std::string("0") : mpz_class(b / a).get_str();
  record.remainder = remainder.get_str();
  return record;
}

MathOutcome<MultiplesRecord> integers_multiples(const mpz_class& n, const mpz_class& start,
                                                const IntegerOperationArguments& arguments, ComputationBudget& budget) {
  auto window = read_integer_window(arguments);
  if (!window) return std::unexpected(std::move(window.error()));
  std::vector<MultipleRow> rows;
  for (std::uint64_t k = 0; k < window->count; ++k) {
    // Charged before the row is computed, so an exhausted budget ends the call with an error and
    // no partial list.
    if (auto charged = count_integer_operations(budget, 2); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // An index past the bound fails the whole call, whereas an oversized product below only
    // affects its own row.
    auto index = check_integer_result_bound(start + k);
    if (!index) return std::unexpected(std::move(index.error()));
    // With n = 3 and start = -1, three rows hold -3, 0 and 3.
    rows.push_back(MultipleRow{index->get_str(), integer_value_record(check_integer_result_bound(n * *index))});
  }
  MultiplesRecord record;
  record.input = n.get_str();
  record.start = start.get_str();
  // Equals the number of rows, since each pass of the loop either adds one row or returns an
  // error.
  record.count = window->count;
  record.rows = std::move(rows);
  return record;
}

}  // namespace kelvra::core
