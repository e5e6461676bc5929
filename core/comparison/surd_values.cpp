#include "core/comparison/surd_values.h"

#include <string>
#include <string_view>

namespace kelvra::core {

MathOutcome<std::optional<SurdValue>> read_surd_value(const Polynomial& value) {
  SurdValue read;
  for (const auto& [monomial, coefficient] : value.terms()) {
    if (monomial.empty()) {
      read.rational = coefficient;
      continue;
    }
    if (read.surd) return std::nullopt;
    // √6 is held as √2·√3, one pseudo-symbol per prime: a product of
    // distinct surds to the first power is the root of their radicands'
    // product.
    BoundedRational radicand = rational_from_integer(1);
    for (const MonomialFactor& factor : monomial) {
      if (factor.exponent != 1 || !is_surd_symbol(factor.name)) return std::nullopt;
      auto prime = rational_from_parts(std::string_view(factor.name).substr(kSurdSymbolPrefix.size()), "1");
      if (!prime) return std::unexpected(std::move(prime.error()));
      auto product = rational_multiply(radicand, *prime);
      if (!product) return std::unexpected(std::move(product.error()));
      radicand = std::move(*product);
    }
    read.surd.emplace(coefficient, std::move(radicand));
  }
  return read;
}

MathOutcome<RealRoot> surd_root(const SurdValue& value) {
  if (!value.surd) return RealRoot{real_root::Rational{value.rational}};
  const auto& [s, d] = *value.surd;
  const BoundedRational& r = value.rational;
  auto minus_two = rational_from_parts("-2", "1");
  if (!minus_two) return std::unexpected(std::move(minus_two.error()));
  auto b = rational_multiply(*minus_two, r);
  if (!b) return std::unexpected(std::move(b.error()));
  auto r_squared = rational_multiply(r, r);
  if (!r_squared) return std::unexpected(std::move(r_squared.error()));
  auto s_squared = rational_multiply(s, s);
  if (!s_squared) return std::unexpected(std::move(s_squared.error()));
  auto scaled = rational_multiply(*s_squared, d);
  if (!scaled) return std::unexpected(std::move(scaled.error()));
  auto c = rational_subtract(*r_squared, *scaled);
  if (!c) return std::unexpected(std::move(c.error()));
  return RealRoot{real_root::QuadraticRoot{rational_from_integer(1), std::move(*b), std::move(*c),
                                           rational_is_negative(s) ? "minus" : "plus"}};
}

}  // namespace kelvra::core
