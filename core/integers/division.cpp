#include "core/integers/division.h"

#include <string>
#include <utility>

#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"
#include "core/integers/integer_dispatcher.h"
#include "core/json/member.h"

namespace kelvra::core {

mpz_class integers_residue(const mpz_class& a, const mpz_class& m) {
  mpz_class r;
  mpz_fdiv_r(r.get_mpz_t(), a.get_mpz_t(), m.get_mpz_t());
  return r;
}

MathOutcome<IntegerQuotient> integers_euclidean_divide(const mpz_class& a, const mpz_class& b) {
  if (sgn(b) == 0) {
    return std::unexpected(math_error_with_code("undefined_operation", "Division by zero is undefined."));
  }
  IntegerQuotient result;
  // Flooring by |b| gives the non-negative remainder; the quotient then
  // takes the sign of b.
  if (sgn(b) > 0) {
    mpz_fdiv_qr(result.q.get_mpz_t(), result.r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  } else {
    const mpz_class magnitude = -b;
    mpz_fdiv_qr(result.q.get_mpz_t(), result.r.get_mpz_t(), a.get_mpz_t(), magnitude.get_mpz_t());
    mpz_neg(result.q.get_mpz_t(), result.q.get_mpz_t());
  }
  if (!integer_within_result_bound(result.q) || !integer_within_result_bound(result.r)) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "The exact result exceeds 256 bits."));
  }
  return result;
}

MathOutcome<nlohmann::json> integers_division(const mpz_class& a, const mpz_class& b) {
  auto divided = integers_euclidean_divide(a, b);
  if (!divided) return std::unexpected(std::move(divided.error()));
  std::string a_text = a.get_str();
  std::string b_text = b.get_str();
  std::string q_text = divided->q.get_str();
  std::string r_text = divided->r.get_str();
  std::string latex = a_text + "=" + b_text + "\\cdot(" + q_text + ")+" + r_text;
  return mark_integer_result_exact(
      "division", json_object_of("a", std::move(a_text), "b", std::move(b_text), "q", std::move(q_text), "r",
                                 std::move(r_text), "latex", std::move(latex), "certificate",
                                 json_object_of("rule", "euclidean-division-v1")));
}

MathOutcome<nlohmann::json> integers_residue_record(const mpz_class& a, const mpz_class& m) {
  auto divided = integers_euclidean_divide(a, m);
  if (!divided) return std::unexpected(std::move(divided.error()));
  std::string a_text = a.get_str();
  std::string m_text = m.get_str();
  std::string r_text = divided->r.get_str();
  std::string latex = a_text + "\\equiv " + r_text + "\\pmod{" + m_text + "}";
  return mark_integer_result_exact("residue",
                                   json_object_of("a", std::move(a_text), "modulus", std::move(m_text), "q",
                                                  divided->q.get_str(), "value", std::move(r_text), "latex",
                                                  std::move(latex)));
}

nlohmann::json integers_divisibility(const mpz_class& a, const mpz_class& b) {
  // Only a zero divisor is special: the remainder of division by zero is the
  // dividend itself.
  const mpz_class remainder = sgn(a) == 0 ? b : integers_residue(b, abs(a));
  const bool holds = sgn(remainder) == 0;
  nlohmann::json quotient = nullptr;
  if (holds) quotient = sgn(a) == 0 ? std::string("0") : mpz_class(b / a).get_str();
  return mark_integer_result_exact("divisibility",
                                   json_object_of("a", a.get_str(), "b", b.get_str(), "holds", holds, "quotient",
                                                  std::move(quotient), "remainder", remainder.get_str()));
}

MathOutcome<nlohmann::json> integers_multiples(const mpz_class& n, const mpz_class& start,
                                               const IntegerOperationArguments& arguments, ComputationBudget& budget) {
  auto window = read_integer_window(arguments);
  if (!window) return std::unexpected(std::move(window.error()));
  nlohmann::json rows = nlohmann::json::array();
  for (std::uint64_t k = 0; k < window->count; ++k) {
    if (auto charged = count_integer_operations(budget, 2); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    auto index = check_integer_result_bound(start + k);
    if (!index) return std::unexpected(std::move(index.error()));
    nlohmann::json value = wire_write_integer_value_record(check_integer_result_bound(n * *index));
    rows.push_back(json_object_of("index", index->get_str(), "value", std::move(value)));
  }
  return mark_integer_result_exact("multiples", json_object_of("input", n.get_str(), "start", start.get_str(), "count",
                                                               window->count, "rows", std::move(rows)));
}

}  // namespace kelvra::core
