/*
 * Solves a·x ≡ b (mod m) from the Bezout identity that the Euclid trace of a and m supplies, and
 * packs the result as text fields of a record. The gcd g decides the path: when g does not divide
 * b, the record closes early with the obstructing remainder; otherwise the trace gives a least
 * solution, from which the window's rows, the latex and a substitution remainder follow. An error
 * from the trace, a bound check, the window or the budget ends the call with no partial record.
 * The json_record overloads fix the JSON keys and which optional fields disappear when unset.
 */
#include "core/integers/congruence.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/integers/division.h"
#include "core/integers/euclid.h"
#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"

namespace kelvra::core {

const JsonRecord<CongruenceSolutions>& json_record(JsonType<CongruenceSolutions>) {
  using S = CongruenceSolutions;
  // The four optional fields vanish when unset, so the empty set is written as just
  // {"kind":"empty"}.
  static const JsonRecord<S> record(
      "CongruenceSolutions", JsonUnknownKeys::Skip,
      {json_field<&S::kind>("kind"), json_field<&S::modulus>("modulus", kJsonLeftOutWhenAbsent),
       json_field<&S::base>("base", kJsonLeftOutWhenAbsent), json_field<&S::period>("period", kJsonLeftOutWhenAbsent),
       json_field<&S::count>("count", kJsonLeftOutWhenAbsent)});
  return record;
}

const JsonRecord<CongruenceRow>& json_record(JsonType<CongruenceRow>) {
  static const JsonRecord<CongruenceRow> record(
      "CongruenceRow", JsonUnknownKeys::Skip,
      {json_field<&CongruenceRow::index>("index"), json_field<&CongruenceRow::value>("value")});
  return record;
}

const JsonRecord<CongruenceCertificate>& json_record(JsonType<CongruenceCertificate>) {
  using C = CongruenceCertificate;
  static const JsonRecord<C> record(
      "CongruenceCertificate", JsonUnknownKeys::Skip,
      {json_field<&C::rule>("rule"), json_field<&C::gcd>("gcd"),
       json_field<&C::obstruction_remainder>("obstructionRemainder", kJsonLeftOutWhenAbsent),
       json_field<&C::u>("u", kJsonLeftOutWhenAbsent), json_field<&C::v>("v", kJsonLeftOutWhenAbsent),
       json_field<&C::substitution_remainder>("substitutionRemainder", kJsonLeftOutWhenAbsent)});
  return record;
}

const JsonRecord<CongruenceRecord>& json_record(JsonType<CongruenceRecord>) {
  using L = CongruenceRecord;
  // An unset rows is left out, while a set but empty one is still written as []: that is how a
  // window past the last solution differs from having no solutions.
  static const JsonRecord<L> record(
      "CongruenceRecord", JsonUnknownKeys::Skip,
      {json_field<&L::kind>("kind"), json_field<&L::status>("status"), json_field<&L::a>("a"),
       json_field<&L::b>("b"), json_field<&L::modulus>("modulus"), json_field<&L::solutions>("solutions"),
       json_field<&L::rows>("rows", kJsonLeftOutWhenAbsent), json_field<&L::offset>("offset", kJsonLeftOutWhenAbsent),
       json_field<&L::certificate>("certificate"), json_field<&L::latex>("latex", kJsonLeftOutWhenAbsent)});
  return record;
}

MathOutcome<CongruenceRecord> integers_linear_congruence(const mpz_class& a, const mpz_class& b, const mpz_class& m,
                                                         const IntegerOperationArguments& arguments,
                                                         ComputationBudget& budget) {
  // m must be positive: then g is at least 1, and neither the residue by g nor m / g below can
  // divide by zero.
  auto trace = integers_euclid_trace(a, m, budget);
  if (!trace) return std::unexpected(std::move(trace.error()));
  const mpz_class& g = trace->gcd;
  CongruenceRecord record;
  record.a = a.get_str();
  record.b = b.get_str();
  record.modulus = m.get_str();
  record.certificate.gcd = g.get_str();
  // Every a·x + m·y is a multiple of g, so b must be one too. For 6x ≡ 3 (mod 10), g = 2 and the
  // remainder 1 rules out a solution.
  const mpz_class obstruction = integers_residue(b, g);
  if (sgn(obstruction) != 0) {
    record.solutions.kind = "empty";
    record.certificate.obstruction_remainder = obstruction.get_str();
    return record;
  }
  const mpz_class period = m / g;
  mpz_class base = 0;
  // With period 1 every integer is a solution, so base stays 0 and the product with its bound
  // check is skipped.
  if (period != 1) {
    // Multiplying a·x + m·y = g by b / g, which is exact here, makes x·(b / g) a solution;
    // reducing it by the period gives the least one. For 6, 4, 10: x = 2, product 4, period 5,
    // base 4.
    auto product = check_integer_intermediate_bound(trace->x * mpz_class(b / g));
    if (!product) return std::unexpected(std::move(product.error()));
    base = integers_residue(*product, period);
  }
  auto window = read_integer_window(arguments);
  if (!window) return std::unexpected(std::move(window.error()));
  std::vector<CongruenceRow> rows;
  for (std::uint64_t k = 0; k < window->count; ++k) {
    if (auto charged = count_integer_operations(budget, 3); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    mpz_class index = window->offset + k;
    // Index g would repeat base modulo m, so the rows stop there even if the window asks for more.
    // As base < period, the values listed stay below m.
    if (index >= g) break;
    auto value = check_integer_result_bound(base + index * period);
    if (!value) return std::unexpected(std::move(value.error()));
    rows.push_back(CongruenceRow{index.get_str(), value->get_str()});
  }
  // Zero when base solves the congruence: 6·4 - 4 = 20 leaves 0 modulo 10.
  const mpz_class substitution = integers_residue(a * base - b, m);
  std::string base_text = base.get_str();
  std::string period_text = period.get_str();
  // Built before the two texts are moved into the solutions.
  record.latex = "x\\equiv " + base_text + "\\pmod{" + period_text + "}";
  record.solutions = CongruenceSolutions{"residueProgression", record.modulus, std::move(base_text),
                                         std::move(period_text), g.get_str()};
  record.rows = std::move(rows);
  record.offset = window->offset.get_str();
  record.certificate.u = trace->x.get_str();
  record.certificate.v = trace->y.get_str();
  record.certificate.substitution_remainder = substitution.get_str();
  return record;
}

}  // namespace kelvra::core
