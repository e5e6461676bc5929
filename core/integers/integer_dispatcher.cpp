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
#include "core/json/member.h"

namespace kelvra::core {
namespace {

using nlohmann::json;

// Each operation reads its arguments in its fixed order; the first failure
// answers and later arguments are not read.
using IntegerOperation = MathOutcome<json> (*)(const IntegerInputs&, const json&, ComputationBudget&);

// `a`, then `m`, which must be positive before anything further is read.
MathOutcome<std::array<mpz_class, 2>> read_value_and_modulus(const IntegerInputs& inputs, const json& arguments) {
  auto read = read_integer_input_arguments<2>(inputs, arguments, {"a", "m"});
  if (!read) return read;
  auto m = require_positive_modulus(std::move((*read)[1]));
  if (!m) return std::unexpected(std::move(m.error()));
  (*read)[1] = std::move(*m);
  return read;
}

MathOutcome<json> dispatch_integer_division(const IntegerInputs& inputs, const json& arguments, ComputationBudget&) {
  auto read = read_integer_input_arguments<2>(inputs, arguments, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  return integers_division((*read)[0], (*read)[1]);
}

MathOutcome<json> dispatch_integer_residue(const IntegerInputs& inputs, const json& arguments, ComputationBudget&) {
  auto read = read_value_and_modulus(inputs, arguments);
  if (!read) return std::unexpected(std::move(read.error()));
  return integers_residue_record((*read)[0], (*read)[1]);
}

MathOutcome<json> dispatch_integer_divisibility(const IntegerInputs& inputs, const json& arguments,
                                                ComputationBudget&) {
  auto read = read_integer_input_arguments<2>(inputs, arguments, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  return integers_divisibility((*read)[0], (*read)[1]);
}

MathOutcome<json> dispatch_integer_multiples(const IntegerInputs& inputs, const json& arguments,
                                             ComputationBudget& budget) {
  auto n = read_integer_input_argument(inputs, arguments, "n");
  if (!n) return std::unexpected(std::move(n.error()));
  auto start = read_integer_argument(arguments, "start");
  if (!start) return std::unexpected(std::move(start.error()));
  return integers_multiples(*n, *start, arguments, budget);
}

MathOutcome<json> dispatch_integer_modular(const IntegerInputs& inputs, const json& arguments,
                                           ComputationBudget& budget) {
  auto m = read_integer_input_argument(inputs, arguments, "m");
  if (!m) return std::unexpected(std::move(m.error()));
  auto modulus = require_positive_modulus(std::move(*m));
  if (!modulus) return std::unexpected(std::move(modulus.error()));
  auto a = read_integer_input_argument(inputs, arguments, "a");
  if (!a) return std::unexpected(std::move(a.error()));
  return integers_modular(inputs, arguments, *modulus, *a, budget);
}

MathOutcome<json> dispatch_integer_inverse(const IntegerInputs& inputs, const json& arguments,
                                           ComputationBudget& budget) {
  auto read = read_value_and_modulus(inputs, arguments);
  if (!read) return std::unexpected(std::move(read.error()));
  return integers_modular_inverse((*read)[0], (*read)[1], budget);
}

MathOutcome<json> dispatch_integer_factorisation(const IntegerInputs& inputs, const json& arguments,
                                                 ComputationBudget& budget) {
  auto n = read_integer_input_argument(inputs, arguments, "n");
  if (!n) return std::unexpected(std::move(n.error()));
  return integers_factorise(*n, budget);
}

MathOutcome<json> dispatch_integer_divisors(const IntegerInputs& inputs, const json& arguments,
                                            ComputationBudget& budget) {
  if (json_member(arguments, "a") == nullptr) {
    auto n = read_integer_input_argument(inputs, arguments, "n");
    if (!n) return std::unexpected(std::move(n.error()));
    return integers_divisors(*n, arguments, budget);
  }
  // The key alone selects the common divisors of a and b.
  auto read = read_integer_input_arguments<2>(inputs, arguments, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  auto trace = integers_euclid_trace((*read)[0], (*read)[1], budget);
  if (!trace) return std::unexpected(std::move(trace.error()));
  auto record = integers_divisors(trace->gcd, arguments, budget);
  if (!record) return record;
  (*record)["commonOf"] = json::array({(*read)[0].get_str(), (*read)[1].get_str()});
  return record;
}

MathOutcome<json> dispatch_integer_euclid(const IntegerInputs& inputs, const json& arguments,
                                          ComputationBudget& budget) {
  auto read = read_integer_input_arguments<2>(inputs, arguments, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  return integers_euclid((*read)[0], (*read)[1], budget);
}

MathOutcome<json> dispatch_integer_linear_congruence(const IntegerInputs& inputs, const json& arguments,
                                                     ComputationBudget& budget) {
  auto read = read_integer_input_arguments<3>(inputs, arguments, {"a", "b", "m"});
  if (!read) return std::unexpected(std::move(read.error()));
  auto m = require_positive_modulus(std::move((*read)[2]));
  if (!m) return std::unexpected(std::move(m.error()));
  return integers_linear_congruence((*read)[0], (*read)[1], *m, arguments, budget);
}

MathOutcome<json> dispatch_integer_primality(const IntegerInputs& inputs, const json& arguments,
                                             ComputationBudget& budget) {
  auto n = read_integer_input_argument(inputs, arguments, "n");
  if (!n) return std::unexpected(std::move(n.error()));
  return integers_primality(*n, budget);
}

struct RegisteredOperation {
  std::string_view name;
  IntegerOperation run;
};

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
    {"check_integer_claim", check_integer_claim},
}};

}  // namespace

MathOutcome<IntegerWindow> read_integer_window(const json& arguments) {
  IntegerWindow window;
  if (const json* offset = json_member(arguments, "offset"); offset != nullptr) {
    if (!offset->is_string()) return std::unexpected(math_error_with_code("integer_required", "Supply exact offset."));
    auto read = require_integer_value(offset->get_ref<const std::string&>());
    if (!read) return std::unexpected(std::move(read.error()));
    window.offset = std::move(*read);
  }
  const json* count = json_member(arguments, "count");
  const std::optional<std::uint64_t> given = count != nullptr ? json_as_unsigned(*count) : std::nullopt;
  if (given) window.count = *given;
  if (sgn(window.offset) < 0 || window.count > kIntegerWindowCountLimit) {
    return std::unexpected(math_error_with_code("window_limit", "Choose a nonnegative offset and at most 256 rows."));
  }
  if (count != nullptr && !given) {
    return std::unexpected(math_error_with_code("window_limit", "Supply an integer row count."));
  }
  return window;
}

MathOutcome<json> integers_dispatch_operation(const IntegerInputs& inputs, std::string_view name, const json& arguments,
                                              ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  for (const RegisteredOperation& operation : kIntegerOperations) {
    if (operation.name == name) return operation.run(inputs, arguments, budget);
  }
  return std::unexpected(math_error_with_code("operation_unavailable", "Choose a registered integer operation."));
}

}  // namespace kelvra::core
