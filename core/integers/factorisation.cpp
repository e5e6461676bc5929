#include "core/integers/factorisation.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"
#include "core/integers/primality.h"
#include "core/json/member.h"

namespace kelvra::core {
namespace {

struct PrimePower {
  mpz_class prime;
  std::uint64_t exponent = 1;
  std::string excluded_below;  // the candidate current when the prime was found
};

struct TrialFactorisation {
  std::vector<PrimePower> powers;
  mpz_class cofactor;  // 1 when complete
  bool complete = false;
  std::uint64_t trials = 0;
  unsigned long next_candidate = 2;
};

void add_prime_power(std::vector<PrimePower>& powers, const mpz_class& prime, unsigned long candidate) {
  if (!powers.empty() && powers.back().prime == prime) {
    ++powers.back().exponent;
    return;
  }
  powers.push_back(PrimePower{prime, 1, std::to_string(candidate)});
}

MathOutcome<TrialFactorisation> factor_by_trial_division(const mpz_class& n, ComputationBudget& budget) {
  if (sgn(n) == 0) {
    return std::unexpected(math_error_with_code("undefined_operation", "Zero has no prime factorisation."));
  }
  TrialFactorisation found;
  mpz_class m = abs(n);
  // Machine-word candidates: see integers_primality.
  unsigned long d = 2;
  mpz_class prime_d;
  while (mpz_cmp_ui(m.get_mpz_t(), d * d) >= 0) {
    auto trial = integers_take_trial(budget);
    if (!trial) return std::unexpected(std::move(trial.error()));
    if (!*trial) break;
    ++found.trials;
    if (mpz_divisible_ui_p(m.get_mpz_t(), d) == 0) {
      d = integers_next_candidate(d);
      continue;
    }
    mpz_divexact_ui(m.get_mpz_t(), m.get_mpz_t(), d);
    prime_d = d;
    add_prime_power(found.powers, prime_d, d);
  }
  found.complete = mpz_cmp_ui(m.get_mpz_t(), d * d) < 0;
  if (found.complete && m >= 2) {
    add_prime_power(found.powers, m, d);
    m = 1;
  }
  found.cofactor = std::move(m);
  found.next_candidate = d;
  return found;
}

nlohmann::json factorisation_record(const mpz_class& n, const TrialFactorisation& found) {
  nlohmann::json factors = nlohmann::json::array();
  for (const PrimePower& power : found.powers) {
    factors.push_back(json_object_of(
        "base", power.prime.get_str(), "exponent", power.exponent, "primeCertificate",
        json_object_of("rule", "trial-division-v1", "excludedBelow", power.excluded_below)));
  }
  const mpz_class verified = abs(n) / found.cofactor;
  std::string body;
  if (found.complete) {
    std::vector<std::string> texts;
    format_factor_latex(factors, texts);
    if (sgn(n) < 0) body = "-";
    if (texts.empty()) body += "1";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) body += "\\cdot ";
      body += texts[i];
    }
  } else {
    body = mpz_class(n / found.cofactor).get_str() + "\\cdot " + found.cofactor.get_str();
  }
  std::string n_text = n.get_str();
  std::string latex = n_text + "=" + body;
  return json_object_of(
      "kind", "factorisation", "status", found.complete ? "exact" : "partial", "input", std::move(n_text), "unit",
      sgn(n) < 0 ? -1 : 1, "factors", std::move(factors), "complete", found.complete, "cofactor",
      found.cofactor.get_str(), "verifiedProduct", verified.get_str(), "search",
      json_object_of("trials", found.trials, "nextCandidate", std::to_string(found.next_candidate), "limit",
                     kBudgetCandidateLimit),
      "latex", std::move(latex));
}

MathOutcome<nlohmann::json> divisors_of_zero(const IntegerWindow& window) {
  nlohmann::json rows = nlohmann::json::array();
  for (std::uint64_t k = 1; k <= window.count; ++k) {
    auto divisor = check_integer_result_bound(window.offset + k);
    if (!divisor) return std::unexpected(std::move(divisor.error()));
    rows.push_back(divisor->get_str());
  }
  return mark_integer_result_exact(
      "divisors", json_object_of("input", "0", "collection", "infinite", "count", nullptr, "offset",
                                 window.offset.get_str(), "rows", std::move(rows), "windowComplete", false));
}

}  // namespace

void format_factor_latex(const nlohmann::json& factors, std::vector<std::string>& out) {
  for (const nlohmann::json& factor : factors) {
    const std::string* base = json_text_member(factor, "base");
    const nlohmann::json* exponent = json_member(factor, "exponent");
    out.push_back((base != nullptr ? *base : std::string()) + "^{" + (exponent != nullptr ? exponent->dump() : "") +
                  "}");
  }
}

MathOutcome<nlohmann::json> integers_factorise(const mpz_class& n, ComputationBudget& budget) {
  auto found = factor_by_trial_division(n, budget);
  if (!found) return std::unexpected(std::move(found.error()));
  return factorisation_record(n, *found);
}

MathOutcome<nlohmann::json> integers_divisors(const mpz_class& n, const IntegerOperationArguments& arguments,
                                              ComputationBudget& budget) {
  auto window = read_integer_window(arguments);
  if (!window) return std::unexpected(std::move(window.error()));
  if (sgn(n) == 0) return divisors_of_zero(*window);
  auto found = factor_by_trial_division(n, budget);
  if (!found) return std::unexpected(std::move(found.error()));
  nlohmann::json factorisation = factorisation_record(n, *found);
  if (!found->complete) {
    return json_object_of("kind", "divisors", "status", "partial", "factorisation", std::move(factorisation), "rows",
                          nlohmann::json::array(), "count", nullptr, "detail",
                          "A complete factorisation is needed to enumerate every divisor.");
  }
  // Every exponent is below 256 (the input has at most 256 bits), so the
  // count of a 256-bit number's divisors fits a machine word.
  std::uint64_t total = 1;
  for (const PrimePower& power : found->powers) total *= power.exponent + 1;
  if (total > kDivisorMaterialisationLimit) {
    return json_object_of("kind", "divisors", "status", "limitExceeded", "count", std::to_string(total),
                          "factorisation", std::move(factorisation), "rows", nlohmann::json::array(), "detail",
                          "The complete collection exceeds 4,096 materialized divisors.");
  }
  std::vector<mpz_class> divisors;
  divisors.reserve(total);
  divisors.emplace_back(1);
  for (const PrimePower& power : found->powers) {
    const std::size_t before = divisors.size();
    mpz_class step = 1;
    for (std::uint64_t e = 0; e < power.exponent; ++e) {
      step *= power.prime;
      for (std::size_t i = 0; i < before; ++i) {
        if (auto charged = count_integer_operations(budget, 1); !charged) {
          return std::unexpected(std::move(charged.error()));
        }
        auto divisor = check_integer_result_bound(divisors[i] * step);
        if (!divisor) return std::unexpected(std::move(divisor.error()));
        divisors.push_back(std::move(*divisor));
      }
    }
  }
  std::sort(divisors.begin(), divisors.end());
  const std::uint64_t start = window->offset < total ? window->offset.get_ui() : total;
  const std::uint64_t end = std::min<std::uint64_t>(total, start + window->count);
  nlohmann::json rows = nlohmann::json::array();
  for (std::uint64_t i = start; i < end; ++i) rows.push_back(divisors[i].get_str());
  const bool window_complete = start == 0 && end == total;
  return mark_integer_result_exact(
      "divisors", json_object_of("input", n.get_str(), "collection", "finite", "count", std::to_string(total),
                                 "offset", window->offset.get_str(), "rows", std::move(rows), "windowComplete",
                                 window_complete, "factorisation", std::move(factorisation)));
}

}  // namespace kelvra::core
