#pragma once

// A std::expected that cannot be dropped: the class is [[nodiscard]], so a
// call whose result nobody looks at fails the warning-as-error build. Every
// result alias of the project (MathOutcome, JsonResult, Result, StoreResult,
// ...) names this class. A result dropped on purpose is cast to void with a
// comment saying why.
//
// It is a std::expected in every other way: the constructors are inherited,
// a std::expected converts into it, and it converts to one. Its comparisons
// are its own, since the base's templates and their reversed forms would
// otherwise match a comparison of two of these, or of one against a value,
// equally well.

#include <expected>
#include <type_traits>
#include <utility>

namespace kelvra::core {

template <class T, class E>
class [[nodiscard]] Expected;

namespace results_detail {

template <class>
inline constexpr bool is_expected = false;
template <class T, class E>
inline constexpr bool is_expected<std::expected<T, E>> = true;
template <class T, class E>
inline constexpr bool is_expected<Expected<T, E>> = true;
template <class E>
inline constexpr bool is_expected<std::unexpected<E>> = true;

}  // namespace results_detail

template <class T, class E>
class [[nodiscard]] Expected : public std::expected<T, E> {
 public:
  using Base = std::expected<T, E>;
  using Base::Base;

  constexpr Expected() = default;
  constexpr Expected(const Base& other) : Base(other) {}
  constexpr Expected(Base&& other) : Base(std::move(other)) {}

  constexpr const Base& base() const& { return *this; }

  template <class T2, class E2>
  friend constexpr bool operator==(const Expected& x, const Expected<T2, E2>& y) {
    return x.base() == y.base();
  }
  template <class T2, class E2>
  friend constexpr bool operator==(const Expected& x, const std::expected<T2, E2>& y) {
    return x.base() == y;
  }
  template <class E2>
  friend constexpr bool operator==(const Expected& x, const std::unexpected<E2>& e) {
    return x.base() == e;
  }
  template <class U>
    requires(!std::is_void_v<T> && !results_detail::is_expected<U>)
  friend constexpr bool operator==(const Expected& x, const U& value) {
    return x.has_value() && static_cast<bool>(*x == value);
  }
};

}  // namespace kelvra::core
