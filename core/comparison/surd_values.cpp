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
    if (read.surd || monomial.size() != 1 || monomial.front().exponent != 1 ||
        !is_surd_symbol(monomial.front().name)) {
      return std::nullopt;
    }
    auto radicand =
        rational_from_parts(std::string_view(monomial.front().name).substr(kSurdSymbolPrefix.size()), "1");
    if (!radicand) return std::unexpected(std::move(radicand.error()));
    read.surd.emplace(coefficient, std::move(*radicand));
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
