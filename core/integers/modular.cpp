#include "core/integers/modular.h"

#include <string>
#include <utility>

#include "core/errors.h"
#include "core/integers/division.h"
#include "core/integers/euclid.h"
#include "core/integers/integer_arguments.h"
#include "core/json/member.h"

namespace kelvra::core {

MathOutcome<mpz_class> require_positive_modulus(mpz_class m) {
  if (sgn(m) <= 0) return std::unexpected(math_error_with_code("modulus_domain", "Choose a positive modulus."));
  return m;
}

MathOutcome<nlohmann::json> integers_modular(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                             const mpz_class& m, const mpz_class& a, ComputationBudget& budget) {
  const mpz_class a_residue = integers_residue(a, m);
  const std::optional<std::string>& mode = arguments.mode;
  const bool known_mode =
      mode && (*mode == "add" || *mode == "subtract" || *mode == "multiply" || *mode == "power");
  if (!known_mode) {
    return std::unexpected(math_error_with_code("operation_required", "Choose add, subtract, multiply or power."));
  }
  mpz_class value;
  if (*mode == "power") {
    auto exponent = read_integer_text(arguments.exponent->get_ptr<const std::string*>(), "exponent");
    if (!exponent) return std::unexpected(std::move(exponent.error()));
    if (sgn(*exponent) < 0 || *exponent > kModularExponentLimit) return std::unexpected(exponent_limit_error());
    std::uint64_t e = exponent->get_ui();
    mpz_class result = integers_residue(1, m);
    mpz_class base = a_residue;
    while (e != 0) {
      if (auto charged = count_integer_operations(budget, 4); !charged) {
        return std::unexpected(std::move(charged.error()));
      }
      if (e % 2 == 1) result = integers_residue(result * base, m);
      const bool more = e >= 2;
      e /= 2;
      if (more) base = integers_residue(base * base, m);
    }
    value = std::move(result);
  } else {
    auto b = read_integer_input_text(inputs, arguments.b ? &*arguments.b : nullptr, "b");
    if (!b) return std::unexpected(std::move(b.error()));
    const mpz_class b_residue = integers_residue(*b, m);
    if (*mode == "add") {
      value = integers_residue(a_residue + b_residue, m);
    } else if (*mode == "subtract") {
      value = integers_residue(a_residue - b_residue, m);
    } else {
      value = integers_residue(a_residue * b_residue, m);
    }
  }
  return mark_integer_result_exact(
      "modular", json_object_of("mode", *mode, "modulus", m.get_str(), "value", value.get_str(), "certificate",
                                json_object_of("rule", "modular-arithmetic-v1", "exponent",
                                               *arguments.exponent)));
}

MathOutcome<nlohmann::json> integers_modular_inverse(const mpz_class& a, const mpz_class& m,
                                                     ComputationBudget& budget) {
  if (m < 2) {
    return std::unexpected(math_error_with_code("modulus_domain", "An inverse requires a modulus of at least two."));
  }
  auto trace = integers_euclid_trace(a, m, budget);
  if (!trace) return std::unexpected(std::move(trace.error()));
  const bool exists = trace->gcd == 1;
  nlohmann::json value = nullptr;
  if (exists) value = integers_residue(trace->x, m).get_str();
  return mark_integer_result_exact(
      "inverse", json_object_of("a", a.get_str(), "modulus", m.get_str(), "exists", exists, "value", std::move(value),
                                "gcd", trace->gcd.get_str(), "u", trace->x.get_str(), "v", trace->y.get_str(),
                                "certificate", json_object_of("rule", "bezout-inverse-v1")));
}

}  // namespace kelvra::core
