#pragma once

// Euclid's algorithm with a row per division step and Bezout coefficients
// for the inputs as given, signs included.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/integers/integer_records.h"
#include "core/json/codec.h"

namespace kelvra::core {

// Steps one trace may take. Inputs of 256 bits need fewer than 400 (the
// Fibonacci pairs are the worst case); the limit stops a trace long before
// its rows could crowd the reply.
inline constexpr std::size_t kEuclidTraceRowLimit = 1'024;

// One division step a = q·b + r (texts), where r = u·(first input) +
// v·(second input), and its latex.
struct EuclidRow {
  std::string a;
  std::string b;
  std::string q;
  std::string r;
  std::string u;
  std::string v;
  std::string latex;
};

struct EuclidTrace {
  std::vector<EuclidRow> rows;
  mpz_class gcd;  // >= 0; 0 only for two zero inputs
  mpz_class x;    // a·x + b·y = gcd
  mpz_class y;
  bool swapped = false;  // |a| < |b|, so the steps ran on (|b|, |a|)
};

// Charges 8 integer operations per step; every coefficient is checked
// against its bound and the final pair is substituted back.
MathOutcome<EuclidTrace> integers_euclid_trace(const mpz_class& a, const mpz_class& b, ComputationBudget& budget);

struct EuclidNormalization {
  bool absolute = true;
  bool swapped = false;
};

struct EuclidCertificate {
  std::string rule = "euclidean-bezout-v1";
  std::int32_t version = 1;
  bool zero_pair_convention = false;  // both inputs zero: gcd 0 by convention
};

// The "euclid" record: gcd, lcm (a value record: its magnitude may exceed
// the bound without failing the operation), u, v, rows and certificate.
struct EuclidRecord {
  std::string kind = "euclid";
  std::string status = "exact";
  std::string a;
  std::string b;
  std::string gcd;
  IntegerValueRecord lcm;
  std::string u;
  std::string v;
  std::vector<EuclidRow> rows;
  EuclidNormalization normalization;
  EuclidCertificate certificate;
  std::string latex;
};

const JsonRecord<EuclidRow>& json_record(JsonType<EuclidRow>);
const JsonRecord<EuclidNormalization>& json_record(JsonType<EuclidNormalization>);
const JsonRecord<EuclidCertificate>& json_record(JsonType<EuclidCertificate>);
const JsonRecord<EuclidRecord>& json_record(JsonType<EuclidRecord>);

MathOutcome<EuclidRecord> integers_euclid(const mpz_class& a, const mpz_class& b, ComputationBudget& budget);

}  // namespace kelvra::core
