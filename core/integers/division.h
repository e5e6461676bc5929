#pragma once

// Euclidean division and the operations that rest directly on it: division,
// residues, divisibility and windows of multiples.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/integers/integer_records.h"
#include "core/json/codec.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// a = b·q + r with 0 <= r < |b|.
struct IntegerQuotient {
  mpz_class q;
  mpz_class r;
};

// The least non-negative residue of a modulo m; m must be positive.
mpz_class integers_residue(const mpz_class& a, const mpz_class& m);

// The Euclidean quotient and remainder; fails for b = 0, or when q or r
// exceeds 256 bits.
MathOutcome<IntegerQuotient> integers_euclidean_divide(const mpz_class& a, const mpz_class& b);

// The rule a record was made by.
struct DivisionCertificate {
  std::string rule;
};

// a = b·q + r, with its latex.
struct DivisionRecord {
  std::string kind = "division";
  std::string status = "exact";
  std::string a;
  std::string b;
  std::string q;
  std::string r;
  std::string latex;
  DivisionCertificate certificate;
};

// a ≡ value (mod modulus), a = modulus·q + value, with its latex.
struct ResidueRecord {
  std::string kind = "residue";
  std::string status = "exact";
  std::string a;
  std::string modulus;
  std::string q;
  std::string value;
  std::string latex;
};

// Whether a divides b: the quotient b / a when it does (null when not) and
// the remainder.
struct DivisibilityRecord {
  std::string kind = "divisibility";
  std::string status = "exact";
  std::string a;
  std::string b;
  bool holds = false;
  std::optional<std::string> quotient;
  std::string remainder;
};

// One multiple n·index, as a value record.
struct MultipleRow {
  std::string index;
  IntegerValueRecord value;
};

struct MultiplesRecord {
  std::string kind = "multiples";
  std::string status = "exact";
  std::string input;
  std::string start;
  std::uint64_t count = 0;
  std::vector<MultipleRow> rows;
};

const JsonRecord<DivisionCertificate>& json_record(JsonType<DivisionCertificate>);
const JsonRecord<DivisionRecord>& json_record(JsonType<DivisionRecord>);
const JsonRecord<ResidueRecord>& json_record(JsonType<ResidueRecord>);
const JsonRecord<DivisibilityRecord>& json_record(JsonType<DivisibilityRecord>);
const JsonRecord<MultipleRow>& json_record(JsonType<MultipleRow>);
const JsonRecord<MultiplesRecord>& json_record(JsonType<MultiplesRecord>);

// The records of "integer_division", "integer_residue" (m positive) and
// "integer_divisibility".
MathOutcome<DivisionRecord> integers_division(const mpz_class& a, const mpz_class& b);
MathOutcome<ResidueRecord> integers_residue_record(const mpz_class& a, const mpz_class& m);
DivisibilityRecord integers_divisibility(const mpz_class& a, const mpz_class& b);

// Rows n·k for k = start, start + 1, ... as many as the window of the
// arguments counts (its offset is checked but moves nothing); a product past
// 256 bits becomes a row whose value is not exact.
MathOutcome<MultiplesRecord> integers_multiples(const mpz_class& n, const mpz_class& start,
                                                const IntegerOperationArguments& arguments, ComputationBudget& budget);

}  // namespace kelvra::core
