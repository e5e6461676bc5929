#pragma once

// The events of a probability specification and the references they use:
// paths into a counting structure, numbers given literally or by parameter,
// and the event expressions themselves. Outcome keys and members are carried
// as the JSON values that identify them; the probability engine gives them
// meaning.

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/counting/predicate.h"
#include "core/expr.h"
#include "core/json/json_box.h"

namespace kelvra::core {

namespace path_step {

// A part of a product choice.
struct ProductPart {
  std::string part_id;
  friend bool operator==(const ProductPart&, const ProductPart&) = default;
};
// An alternative of a tagged union.
struct Alternative {
  std::string alternative_id;
  friend bool operator==(const Alternative&, const Alternative&) = default;
};

}  // namespace path_step

// One step of a path into a counting structure.
struct PathStep : std::variant<path_step::ProductPart, path_step::Alternative> {
  using variant::variant;
};

namespace scalar_ref {

// The number as written; the engine that uses it reads it.
struct Literal {
  std::string value;
  friend bool operator==(const Literal&, const Literal&) = default;
};
struct Parameter {
  std::string parameter_id;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};

}  // namespace scalar_ref

// A number given literally or by a parameter.
struct ScalarRef : std::variant<scalar_ref::Literal, scalar_ref::Parameter> {
  using variant::variant;
};

struct EventExpr;

namespace event_expr {

struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
// The whole sample space.
struct Whole {
  friend bool operator==(const Whole&, const Whole&) = default;
};
// The outcomes with these keys.
struct Outcomes {
  std::vector<JsonBox> keys;
  friend bool operator==(const Outcomes&, const Outcomes&) = default;
};
// The outcomes whose value at the path satisfies a counting condition.
struct Primitive {
  std::vector<PathStep> path;
  Predicate predicate;
  friend bool operator==(const Primitive&, const Primitive&) = default;
};
// The outcomes that take this alternative at the path.
struct TagIs {
  std::vector<PathStep> path;
  std::string alternative_id;
  friend bool operator==(const TagIs&, const TagIs&) = default;
};
// Another event of the specification, by id.
struct Ref {
  std::string event_id;
  friend bool operator==(const Ref&, const Ref&) = default;
};
struct Not {
  Box<EventExpr> term;
  friend bool operator==(const Not&, const Not&) = default;
};
struct All {
  std::vector<EventExpr> terms;
  friend bool operator==(const All&, const All&) = default;
};
struct Any {
  std::vector<EventExpr> terms;
  friend bool operator==(const Any&, const Any&) = default;
};
// The outcomes where a random variable compares so with the value.
struct ValueCompare {
  std::string variable_id;
  std::string comparison;
  ScalarRef value;
  friend bool operator==(const ValueCompare&, const ValueCompare&) = default;
};

}  // namespace event_expr

struct EventExpr
    : std::variant<event_expr::Empty, event_expr::Whole, event_expr::Outcomes, event_expr::Primitive, event_expr::TagIs,
                   event_expr::Ref, event_expr::Not, event_expr::All, event_expr::Any, event_expr::ValueCompare> {
  using variant::variant;
};

// A variant boxes directly, as in Not{Whole{}}.
template <typename U>
struct BoxAccepts<EventExpr, U>
    : std::bool_constant<std::is_same_v<U, event_expr::Empty> || std::is_same_v<U, event_expr::Whole> ||
                         std::is_same_v<U, event_expr::Outcomes> || std::is_same_v<U, event_expr::Primitive> ||
                         std::is_same_v<U, event_expr::TagIs> || std::is_same_v<U, event_expr::Ref> ||
                         std::is_same_v<U, event_expr::Not> || std::is_same_v<U, event_expr::All> ||
                         std::is_same_v<U, event_expr::Any> || std::is_same_v<U, event_expr::ValueCompare>> {};

}  // namespace kelvra::core
