#pragma once

// Conditions on the outcomes of a counting structure, as a counting
// specification declares them and a probability event's primitive condition
// carries them. Members are carried as the JSON values that identify them;
// their meaning is resolved by the counting engine against the pools.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/expr.h"
#include "core/json/json_box.h"

namespace kelvra::core {

namespace size_ref {

// A whole number as written; read by the counting engine.
struct Literal {
  std::string value;
  friend bool operator==(const Literal&, const Literal&) = default;
};
struct Parameter {
  std::string parameter_id;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};

}  // namespace size_ref

// A size, length or bound: literal or by parameter.
struct SizeRef : std::variant<size_ref::Literal, size_ref::Parameter> {
  using variant::variant;
};

struct Predicate;

namespace predicate {

// How many slots hold the member, compared ("eq", "ge", "le") with the bound.
struct Occurrences {
  JsonBox member;
  std::string comparison;
  SizeRef bound;
  friend bool operator==(const Occurrences&, const Occurrences&) = default;
};
// The slot at this position holds the member.
struct PositionIs {
  std::uint32_t position = 0;
  JsonBox member;
  friend bool operator==(const PositionIs&, const PositionIs&) = default;
};
struct All {
  std::vector<Predicate> terms;
  friend bool operator==(const All&, const All&) = default;
};
struct Any {
  std::vector<Predicate> terms;
  friend bool operator==(const Any&, const Any&) = default;
};
struct Not {
  Box<Predicate> term;
  friend bool operator==(const Not&, const Not&) = default;
};

}  // namespace predicate

struct Predicate
    : std::variant<predicate::Occurrences, predicate::PositionIs, predicate::All, predicate::Any, predicate::Not> {
  using variant::variant;
};

// A variant boxes directly, as in Not{PositionIs{...}}.
template <typename U>
struct BoxAccepts<Predicate, U>
    : std::bool_constant<std::is_same_v<U, predicate::Occurrences> || std::is_same_v<U, predicate::PositionIs> ||
                         std::is_same_v<U, predicate::All> || std::is_same_v<U, predicate::Any> ||
                         std::is_same_v<U, predicate::Not>> {};

}  // namespace kelvra::core
