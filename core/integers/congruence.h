#pragma once

// Linear congruences a·x ≡ b (mod m), solved exactly with a certificate.

#include <gmpxx.h>

#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// The solutions: "empty", or the "residueProgression" base + k·period (mod
// modulus) of `count` residues.
struct CongruenceSolutions {
  std::string kind;
  std::optional<std::string> modulus;
  std::optional<std::string> base;
  std::optional<std::string> period;
  std::optional<std::string> count;
};

// One listed solution: its index in the progression and its value.
struct CongruenceRow {
  std::string index;
  std::string value;
};

// The gcd of a and m, with the remainder of b that obstructs a solution, or
// the Bezout coefficients and the remainder of the base put back.
struct CongruenceCertificate {
  std::string rule = "linear-congruence-v1";
  std::string gcd;
  std::optional<std::string> obstruction_remainder;
  std::optional<std::string> u;
  std::optional<std::string> v;
  std::optional<std::string> substitution_remainder;
};

// Members left out are not written: rows, offset and latex only when there
// are solutions.
struct CongruenceRecord {
  std::string kind = "linearCongruence";
  std::string status = "exact";
  std::string a;
  std::string b;
  std::string modulus;
  CongruenceSolutions solutions;
  std::optional<std::vector<CongruenceRow>> rows;
  std::optional<std::string> offset;
  CongruenceCertificate certificate;
  std::optional<std::string> latex;
};

const JsonRecord<CongruenceSolutions>& json_record(JsonType<CongruenceSolutions>);
const JsonRecord<CongruenceRow>& json_record(JsonType<CongruenceRow>);
const JsonRecord<CongruenceCertificate>& json_record(JsonType<CongruenceCertificate>);
const JsonRecord<CongruenceRecord>& json_record(JsonType<CongruenceRecord>);

// The "linearCongruence" record for a positive m: the empty set with the
// remainder that obstructs it, or the progression x0 + k·(m / g) with a
// window of its g solutions modulo m (read from the arguments only when
// there are solutions) and the substitution of x0 back.
MathOutcome<CongruenceRecord> integers_linear_congruence(const mpz_class& a, const mpz_class& b, const mpz_class& m,
                                                         const IntegerOperationArguments& arguments,
                                                         ComputationBudget& budget);

}  // namespace kelvra::core
