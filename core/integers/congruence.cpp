#include "core/integers/congruence.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/integers/division.h"
#include "core/integers/euclid.h"
#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"
#include "core/json/member.h"

namespace kelvra::core {

MathOutcome<nlohmann::json> integers_linear_congruence(const mpz_class& a, const mpz_class& b, const mpz_class& m,
                                                       const IntegerOperationArguments& arguments,
                                                       ComputationBudget& budget) {
  auto trace = integers_euclid_trace(a, m, budget);
  if (!trace) return std::unexpected(std::move(trace.error()));
  const mpz_class& g = trace->gcd;
  const mpz_class obstruction = integers_residue(b, g);
  if (sgn(obstruction) != 0) {
    return mark_integer_result_exact(
        "linearCongruence",
        json_object_of("a", a.get_str(), "b", b.get_str(), "modulus", m.get_str(), "solutions",
                       json_object_of("kind", "empty"), "certificate",
                       json_object_of("rule", "linear-congruence-v1", "gcd", g.get_str(), "obstructionRemainder",
                                      obstruction.get_str())));
  }
  const mpz_class period = m / g;
  mpz_class base = 0;
  if (period != 1) {
    auto product = check_integer_intermediate_bound(trace->x * mpz_class(b / g));
    if (!product) return std::unexpected(std::move(product.error()));
    base = integers_residue(*product, period);
  }
  auto window = read_integer_window(arguments);
  if (!window) return std::unexpected(std::move(window.error()));
  nlohmann::json rows = nlohmann::json::array();
  for (std::uint64_t k = 0; k < window->count; ++k) {
    if (auto charged = count_integer_operations(budget, 3); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    mpz_class index = window->offset + k;
    if (index >= g) break;
    auto value = check_integer_result_bound(base + index * period);
    if (!value) return std::unexpected(std::move(value.error()));
    rows.push_back(json_object_of("index", index.get_str(), "value", value->get_str()));
  }
  const mpz_class substitution = integers_residue(a * base - b, m);
  std::string base_text = base.get_str();
  std::string period_text = period.get_str();
  std::string latex = "x\\equiv " + base_text + "\\pmod{" + period_text + "}";
  return mark_integer_result_exact(
      "linearCongruence",
      json_object_of(
          "a", a.get_str(), "b", b.get_str(), "modulus", m.get_str(), "solutions",
          json_object_of("kind", "residueProgression", "modulus", m.get_str(), "base", std::move(base_text), "period",
                         std::move(period_text), "count", g.get_str()),
          "rows", std::move(rows), "offset", window->offset.get_str(), "certificate",
          json_object_of("rule", "linear-congruence-v1", "gcd", g.get_str(), "u", trace->x.get_str(), "v",
                         trace->y.get_str(), "substitutionRemainder", substitution.get_str()),
          "latex", std::move(latex)));
}

}  // namespace kelvra::core
