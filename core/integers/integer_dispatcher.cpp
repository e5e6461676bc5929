/*
 * Runs an integer operation chosen by name. The entry point charges the budget, finds the name in
 * a fixed table and calls the function stored there, which reads its arguments, computes and
 * writes the record in the form asked for. A failure at one step is returned at once as the
 * answer, so the order of the reads decides which error a bad request gets. One ComputationBudget
 * is passed by reference through the steps that use it, so their charges add up.
 */
#include "core/integers/integer_dispatcher.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/integers/claims.h"
#include "core/integers/congruence.h"
#include "core/integers/division.h"
#include "core/integers/euclid.h"
#include "core/integers/factorisation.h"
#include "core/integers/integer_text.h"
#include "core/integers/modular.h"
#include "core/integers/primality.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::core {
namespace {

using nlohmann::json;

// Each operation reads its arguments in its fixed order; the first failure
// answers and later arguments are not read.
using IntegerOperation = MathOutcome<json> (*)(const IntegerInputs&, const IntegerOperationArguments&,
                                               ComputationBudget&, IntegerRecordForm);

// The pointer refers into the optional itself, so it is good only while the arguments live. Null
// stands for a member that has no text.
const std::string* text_of(const std::optional<std::string>& member) { return member ? &*member : nullptr; }

// An operation's record in the form asked for. A partial record stays a
// value, which is how a keeper of answers sees that it is partial.
template <typename Record>
json written_record(const Record& record, IntegerRecordForm form) {
  // The status test needs the typed record, so it has to come before the text is made.
  if (form == IntegerRecordForm::PrintedText && record.status != "partial") {
    // If no text can be written, control falls through to the generic value instead of failing the
    // request.
    if (auto text = write_json_sorted_text(record)) return prepared_json_text(*text);
  }
  return write_json_value(record);
}

// Joins an operation that can fail to the writer: an error passes through unchanged and a record
// is written.
template <typename Record>
MathOutcome<json> written(MathOutcome<Record> record, IntegerRecordForm form) {
  if (!record) return std::unexpected(std::move(record.error()));
  return written_record(*record, form);
}

// The input an argument names, read as every operation reads one.
MathOutcome<mpz_class> read_input(const IntegerInputs& inputs, const std::optional<std::string>& member,
                                  std::string_view key) {
  // A missing member goes on as null and is refused there under `key`: a request without "m" gets
  // "Choose input m."
  return read_integer_input_text(inputs, text_of(member), key);
}

// `a` has its own reader because it is stored with the fact that it was given. An absent `a` and
// one that is not text both become null here, so they get the same refusal.
MathOutcome<mpz_class> read_input_a(const IntegerInputs& inputs, const IntegerOperationArguments& arguments) {
  const std::optional<JsonGiven<std::string>>& a = arguments.a;
  return read_integer_input_text(inputs, a ? text_of(a->value) : nullptr, "a");
}

// `a`, then `second` (named `key`): the first failure answers.
MathOutcome<std::array<mpz_class, 2>> read_a_and(const IntegerInputs& inputs,
                                                 const IntegerOperationArguments& arguments,
                                                 const std::optional<std::string>& second, std::string_view key) {
  // `second` is not looked at until `a` has been read, so with both of them bad the error is about
  // `a`.
  auto a = read_input_a(inputs, arguments);
  if (!a) return std::unexpected(std::move(a.error()));
  auto read = read_input(inputs, second, key);
  if (!read) return std::unexpected(std::move(read.error()));
  return std::array<mpz_class, 2>{std::move(*a), std::move(*read)};
}

// `a`, then `m`, which must be positive before anything further is read.
MathOutcome<std::array<mpz_class, 2>> read_value_and_modulus(const IntegerInputs& inputs,
                                                             const IntegerOperationArguments& arguments) {
  auto read = read_a_and(inputs, arguments, arguments.m, "m");
  if (!read) return read;
  // The modulus is moved out for the check and put back below, so the pair returned is again a at
  // index 0 and m at index 1. A modulus of 0 ends here with "Choose a positive modulus."
  auto m = require_positive_modulus(std::move((*read)[1]));
  if (!m) return std::unexpected(std::move(m.error()));
  (*read)[1] = std::move(*m);
  return read;
}

// The budget has no name here because the division takes none: the charge made by the dispatcher
// is the only one on this path.
MathOutcome<json> dispatch_integer_division(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                            ComputationBudget&, IntegerRecordForm form) {
  auto read = read_a_and(inputs, arguments, arguments.b, "b");
  if (!read) return std::unexpected(std::move(read.error()));
  return written(integers_division((*read)[0], (*read)[1]), form);
}

MathOutcome<json> dispatch_integer_residue(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                           ComputationBudget&, IntegerRecordForm form) {
  auto read = read_value_and_modulus(inputs, arguments);
  if (!read) return std::unexpected(std::move(read.error()));
  return written(integers_residue_record((*read)[0], (*read)[1]), form);
}

MathOutcome<json> dispatch_integer_divisibility(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                                ComputationBudget&, IntegerRecordForm form) {
  auto read = read_a_and(inputs, arguments, arguments.b, "b");
  if (!read) return std::unexpected(std::move(read.error()));
  // The divisibility test returns a plain record, not an outcome, so it goes straight to
  // written_record.
  return written_record(integers_divisibility((*read)[0], (*read)[1]), form);
}

// `n` names an input, while `start` is itself the decimal text of a number: "1" means 1, and the
// JSON number 1 is refused. The arguments are handed on because the window is read after these
// two, so a bad offset is reported last.
MathOutcome<json> dispatch_integer_multiples(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                             ComputationBudget& budget, IntegerRecordForm form) {
  auto n = read_input(inputs, arguments.n, "n");
  if (!n) return std::unexpected(std::move(n.error()));
  auto start = read_integer_text(text_of(arguments.start), "start");
  if (!start) return std::unexpected(std::move(start.error()));
  return written(integers_multiples(*n, *start, arguments, budget), form);
}

// The modulus is read and checked before `a`, the reverse of residue and inverse. An empty request
// is therefore refused for m, and using read_value_and_modulus here would change that answer.
MathOutcome<json> dispatch_integer_modular(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                           ComputationBudget& budget, IntegerRecordForm form) {
  auto m = read_input(inputs, arguments.m, "m");
  if (!m) return std::unexpected(std::move(m.error()));
  auto modulus = require_positive_modulus(std::move(*m));
  if (!modulus) return std::unexpected(std::move(modulus.error()));
  auto a = read_input_a(inputs, arguments);
  if (!a) return std::unexpected(std::move(a.error()));
  return written(integers_modular(inputs, arguments, *modulus, *a, budget), form);
}

MathOutcome<json> dispatch_integer_inverse(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                           ComputationBudget& budget, IntegerRecordForm form) {
  auto read = read_value_and_modulus(inputs, arguments);
  if (!read) return std::unexpected(std::move(read.error()));
  return written(integers_modular_inverse((*read)[0], (*read)[1], budget), form);
}

MathOutcome<json> dispatch_integer_factorisation(const IntegerInputs& inputs,
                                                 const IntegerOperationArguments& arguments,
                                                 ComputationBudget& budget, IntegerRecordForm form) {
  auto n = read_input(inputs, arguments.n, "n");
  if (!n) return std::unexpected(std::move(n.error()));
  return written(integers_factorise(*n, budget), form);
}

// Two forms share this name. Without `a` the divisors of `n` are listed; with `a` present, even as
// null, `n` is ignored and the pair form runs, so {"a":null,"n":"x"} is refused for its `a`.
MathOutcome<json> dispatch_integer_divisors(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                            ComputationBudget& budget, IntegerRecordForm form) {
  if (!arguments.a) {
    auto n = read_input(inputs, arguments.n, "n");
    if (!n) return std::unexpected(std::move(n.error()));
    return written(integers_divisors(*n, arguments, budget), form);
  }
  // The key alone selects the common divisors of a and b.
  auto read = read_a_and(inputs, arguments, arguments.b, "b");
  if (!read) return std::unexpected(std::move(read.error()));
  // The divisors common to two numbers are exactly the divisors of their gcd: 12 and 18 give 6,
  // whose divisors are 1, 2, 3 and 6. The Euclid steps and the divisor search draw on the same
  // budget.
  auto trace = integers_euclid_trace((*read)[0], (*read)[1], budget);
  if (!trace) return std::unexpected(std::move(trace.error()));
  auto record = integers_divisors(trace->gcd, arguments, budget);
  if (!record) return std::unexpected(std::move(record.error()));
  // integers_divisors is given the gcd alone, so the two numbers asked about are added to its
  // record here, before it is written.
  record->common_of = std::vector<std::string>{(*read)[0].get_str(), (*read)[1].get_str()};
  return written_record(*record, form);
}

MathOutcome<json> dispatch_integer_euclid(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                          ComputationBudget& budget, IntegerRecordForm form) {
  auto read = read_a_and(inputs, arguments, arguments.b, "b");
  if (!read) return std::unexpected(std::move(read.error()));
  return written(integers_euclid((*read)[0], (*read)[1], budget), form);
}

// All three inputs are read, and the modulus found positive, before the solver runs: a first, then
// b, then m. The solver gets the arguments as well, for what it reads from them itself.
MathOutcome<json> dispatch_integer_linear_congruence(const IntegerInputs& inputs,
                                                     const IntegerOperationArguments& arguments,
                                                     ComputationBudget& budget, IntegerRecordForm form) {
  auto read = read_a_and(inputs, arguments, arguments.b, "b");
  if (!read) return std::unexpected(std::move(read.error()));
  auto given_m = read_input(inputs, arguments.m, "m");
  if (!given_m) return std::unexpected(std::move(given_m.error()));
  auto m = require_positive_modulus(std::move(*given_m));
  if (!m) return std::unexpected(std::move(m.error()));
  return written(integers_linear_congruence((*read)[0], (*read)[1], *m, arguments, budget), form);
}

MathOutcome<json> dispatch_integer_primality(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                             ComputationBudget& budget, IntegerRecordForm form) {
  auto n = read_input(inputs, arguments.n, "n");
  if (!n) return std::unexpected(std::move(n.error()));
  return written(integers_primality(*n, budget), form);
}

// The name is a view, so it must refer to text that outlives the table, as the string literals
// below do.
struct RegisteredOperation {
  std::string_view name;
  IntegerOperation run;
};

// The size must match the number of entries. A larger one would leave an entry with an empty name
// and a null function, which a request with an empty name would select. Each function must have
// the IntegerOperation signature; the lambda fits because it captures nothing.
constexpr std::array<RegisteredOperation, 12> kIntegerOperations = {{
    {"integer_division", dispatch_integer_division},
    {"integer_residue", dispatch_integer_residue},
    {"integer_divisibility", dispatch_integer_divisibility},
    {"integer_multiples", dispatch_integer_multiples},
    {"integer_modular", dispatch_integer_modular},
    {"integer_inverse", dispatch_integer_inverse},
    {"integer_factorisation", dispatch_integer_factorisation},
    {"integer_divisors", dispatch_integer_divisors},
    {"integer_euclid", dispatch_integer_euclid},
    {"integer_linear_congruence", dispatch_integer_linear_congruence},
    {"integer_primality", dispatch_integer_primality},
    // A claim's answer is made as a value.
    {"check_integer_claim",
     [](const IntegerInputs& inputs, const IntegerOperationArguments& arguments, ComputationBudget& budget,
        IntegerRecordForm) { return check_integer_claim(inputs, arguments, budget); }},
}};

}  // namespace

// Reads the offset fully before looking at the count, so an offset that is not a decimal integer
// is reported whatever the count is. Members left out keep the defaults, giving offset 0 and 64
// rows.
MathOutcome<IntegerWindow> read_integer_window(const IntegerOperationArguments& arguments) {
  IntegerWindow window;
  if (const std::optional<JsonGiven<std::string>>& offset = arguments.offset; offset) {
    // Given but not text: 3 and null both end here, while an absent offset skips the block.
    if (!offset->value) return std::unexpected(math_error_with_code("integer_required", "Supply exact offset."));
    auto read = require_integer_value(*offset->value);
    if (!read) return std::unexpected(std::move(read.error()));
    window.offset = std::move(*read);
  }
  const std::optional<JsonBox>& count = arguments.count;
  // Empty both when the count is absent and when it is not a non-negative integer; the test of
  // `count && !given` below tells the two apart.
  const std::optional<std::uint64_t> given = count ? json_as_unsigned(*count) : std::nullopt;
  if (given) window.count = *given;
  // A count that could not be read has left the default of 64 in place, which passes this test.
  // Such a request fails here only for a negative offset, and otherwise goes on to the next test.
  // A count of 0 is allowed, 256 is the largest, and 257 is refused.
  if (sgn(window.offset) < 0 || window.count > kIntegerWindowCountLimit) {
    return std::unexpected(math_error_with_code("window_limit", "Choose a nonnegative offset and at most 256 rows."));
  }
  // For example "10", -1, 2.0 and null: each is given, but none reads as an unsigned integer.
  if (count && !given) {
    return std::unexpected(math_error_with_code("window_limit", "Supply an integer row count."));
  }
  return window;
}

MathOutcome<json> integers_dispatch_operation(const IntegerInputs& inputs, std::string_view name,
                                              const IntegerOperationArguments& arguments, ComputationBudget& budget,
                                              IntegerRecordForm form) {
  // The charge comes before the lookup, so an unknown name costs one operation too, and a spent
  // budget is reported before the name or the arguments are looked at.
  if (auto charged = count_integer_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  for (const RegisteredOperation& operation : kIntegerOperations) {
    // The match is exact, with no change of case and no trimming: "Integer_division" and
    // "integer_division " find nothing.
    if (operation.name == name) return operation.run(inputs, arguments, budget, form);
  }
  return std::unexpected(math_error_with_code("operation_unavailable", "Choose a registered integer operation."));
}

}  // namespace kelvra::core
