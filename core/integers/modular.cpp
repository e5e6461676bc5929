/*
 * Computes sums, differences, products and powers modulo m, and inverses from Euclid coefficients,
 * and declares how their records map to JSON. Operands are reduced before they are combined and
 * the outcome is reduced again, so intermediate products stay below m squared. The modulus must
 * already be positive on entry; the inverse also refuses a modulus of one. Refusals travel as
 * unexpected values, whereas a nonexistent inverse is an ordinary record.
 */
#include "core/integers/modular.h"

#include <string>
#include <utility>

#include "core/errors.h"
#include "core/integers/division.h"
#include "core/integers/euclid.h"
#include "core/integers/integer_arguments.h"
#include "core/json/member_lookups.h"

namespace kelvra::core {

MathOutcome<mpz_class> require_positive_modulus(mpz_class m) {
  if (sgn(m) <= 0) return std::unexpected(math_error_with_code("modulus_domain", "Choose a positive modulus."));
  return m;
}

const JsonRecord<ModularCertificate>& json_record(JsonType<ModularCertificate>) {
  // Built on the first call and returned by reference from then on. An absent exponent is dropped
  // from the JSON, so an inverse's certificate carries its rule alone.
  static const JsonRecord<ModularCertificate> record(
      "ModularCertificate", JsonUnknownKeys::Skip,
      {json_field<&ModularCertificate::rule>("rule"),
       json_field<&ModularCertificate::exponent>("exponent", kJsonLeftOutWhenAbsent)});
  return record;
}

const JsonRecord<ModularRecord>& json_record(JsonType<ModularRecord>) {
  using M = ModularRecord;
  static const JsonRecord<M> record("ModularRecord", JsonUnknownKeys::Skip,
                                    {json_field<&M::kind>("kind"), json_field<&M::status>("status"),
                                     json_field<&M::mode>("mode"), json_field<&M::modulus>("modulus"),
                                     json_field<&M::value>("value"), json_field<&M::certificate>("certificate")});
  return record;
}

const JsonRecord<ModularInverseRecord>& json_record(JsonType<ModularInverseRecord>) {
  using I = ModularInverseRecord;
  // The value has no left-out flag, so an input without an inverse is written with a null value.
  static const JsonRecord<I> record(
      "ModularInverseRecord", JsonUnknownKeys::Skip,
      {json_field<&I::kind>("kind"), json_field<&I::status>("status"), json_field<&I::a>("a"),
       json_field<&I::modulus>("modulus"), json_field<&I::exists>("exists"), json_field<&I::value>("value"),
       json_field<&I::gcd>("gcd"), json_field<&I::u>("u"), json_field<&I::v>("v"),
       json_field<&I::certificate>("certificate")});
  return record;
}

MathOutcome<ModularRecord> integers_modular(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                            const mpz_class& m, const mpz_class& a, ComputationBudget& budget) {
  const mpz_class a_residue = integers_residue(a, m);
  const std::optional<std::string>& mode = arguments.mode;
  // The match is case-sensitive, and it comes before the exponent or b is read, so a bad mode is
  // reported ahead of a bad operand.
  const bool known_mode =
      mode && (*mode == "add" || *mode == "subtract" || *mode == "multiply" || *mode == "power");
  if (!known_mode) {
    return std::unexpected(math_error_with_code("operation_required", "Choose add, subtract, multiply or power."));
  }
  mpz_class value;
  if (*mode == "power") {
    auto exponent = read_integer_text(json_as_text(*arguments.exponent), "exponent");
    if (!exponent) return std::unexpected(std::move(exponent.error()));
    // This range test has to precede get_ui, which ignores the sign and keeps just the low bits of
    // a larger number.
    if (sgn(*exponent) < 0 || *exponent > kModularExponentLimit) return std::unexpected(exponent_limit_error());
    std::uint64_t e = exponent->get_ui();
    // Starting from the residue of 1, not from 1 itself, gives 0 for a zeroth power modulo 1.
    mpz_class result = integers_residue(1, m);
    mpz_class base = a_residue;
    // Takes the exponent's bits from the lowest up. For 2^10 modulo 7, e runs 10, 5, 2, 1 and base
    // 2, 4, 2, 4; the odd rounds turn the result into 4, then 4 * 4 = 16, which is 2.
    while (e != 0) {
      if (auto charged = count_integer_operations(budget, 4); !charged) {
        return std::unexpected(std::move(charged.error()));
      }
      if (e % 2 == 1) result = integers_residue(result * base, m);
      // The last round has no higher bit to serve, so its squaring is skipped.
      const bool more = e >= 2;
      e /= 2;
      if (more) base = integers_residue(base * base, m);
    }
    value = std::move(result);
  } else {
    // Named in full: looking the call up by its arguments would complete
    // the inputs' JSON values, which needs the whole library.
    auto b = core::read_integer_input_text(inputs, arguments.b ? &*arguments.b : nullptr, "b");
    if (!b) return std::unexpected(std::move(b.error()));
    const mpz_class b_residue = integers_residue(*b, m);
    if (*mode == "add") {
      value = integers_residue(a_residue + b_residue, m);
    } else if (*mode == "subtract") {
      // The difference can be negative: 2 - 5 = -3 becomes 4 modulo 7.
      value = integers_residue(a_residue - b_residue, m);
    } else {
      value = integers_residue(a_residue * b_residue, m);
    }
  }
  ModularRecord record;
  record.mode = *mode;
  record.modulus = m.get_str();
  record.value = value.get_str();
  // The exponent is echoed in every mode, even where it played no part in the value.
  record.certificate = ModularCertificate{"modular-arithmetic-v1", arguments.exponent};
  return record;
}

MathOutcome<ModularInverseRecord> integers_modular_inverse(const mpz_class& a, const mpz_class& m,
                                                           ComputationBudget& budget) {
  // Modulo 1 the gcd is 1 and every residue 0, so without this check each input would get the
  // inverse 0.
  if (m < 2) {
    return std::unexpected(math_error_with_code("modulus_domain", "An inverse requires a modulus of at least two."));
  }
  auto trace = integers_euclid_trace(a, m, budget);
  if (!trace) return std::unexpected(std::move(trace.error()));
  ModularInverseRecord record;
  record.a = a.get_str();
  record.modulus = m.get_str();
  // The trace gives a * x + m * y = gcd, so a gcd of 1 makes x an inverse. For 3 modulo 7, 3 *
  // (-2) + 7 * 1 = 1, and -2 reduces to 5.
  record.exists = trace->gcd == 1;
  if (record.exists) record.value = integers_residue(trace->x, m).get_str();
  record.gcd = trace->gcd.get_str();
  // The coefficients stay unreduced, since reducing u alone would break the identity a * u + m * v
  // = gcd.
  record.u = trace->x.get_str();
  record.v = trace->y.get_str();
  record.certificate = ModularCertificate{"bezout-inverse-v1", std::nullopt};
  return record;
}

}  // namespace kelvra::core
