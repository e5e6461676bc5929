#pragma once

// Arithmetic modulo a positive integer, and inverses from Bezout
// coefficients.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/budget.h"
#include "core/errors.h"
#include "core/integers/integer_records.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// Largest exponent of a modular power: square-and-multiply needs at most 20
// rounds for it, so the charge stays far below the operation budget.
inline constexpr std::int64_t kModularExponentLimit = 1'000'000;

// m itself when it is positive; otherwise modulus_domain.
MathOutcome<mpz_class> require_positive_modulus(mpz_class m);

// The certificate of a modular result: its rule, and for a modular record
// the `exponent` argument as given (null when left out).
struct ModularCertificate {
  std::string rule;
  std::optional<JsonBox> exponent;
};

// The "modular" record: the mode, the modulus and the value in 0 to m - 1.
struct ModularRecord {
  std::string kind = "modular";
  std::string status = "exact";
  std::string mode;
  std::string modulus;
  std::string value;
  ModularCertificate certificate;
};

// The "inverse" record: whether an inverse exists, the inverse in 0 to
// m - 1 (null when none exists), gcd and the coefficients u, v.
struct ModularInverseRecord {
  std::string kind = "inverse";
  std::string status = "exact";
  std::string a;
  std::string modulus;
  bool exists = false;
  std::optional<std::string> value;
  std::string gcd;
  std::string u;
  std::string v;
  ModularCertificate certificate;
};

const JsonRecord<ModularCertificate>& json_record(JsonType<ModularCertificate>);
const JsonRecord<ModularRecord>& json_record(JsonType<ModularRecord>);
const JsonRecord<ModularInverseRecord>& json_record(JsonType<ModularInverseRecord>);

// The "integer_modular" record for a positive m and the input a: reads
// `mode`, then the input `b` (add, subtract, multiply) or the literal
// `exponent` (power).
MathOutcome<ModularRecord> integers_modular(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                            const mpz_class& m, const mpz_class& a, ComputationBudget& budget);

// The "inverse" record of a modulo m (m at least 2), from the Euclid trace of
// (a, m).
MathOutcome<ModularInverseRecord> integers_modular_inverse(const mpz_class& a, const mpz_class& m,
                                                           ComputationBudget& budget);

}  // namespace kelvra::core
