#pragma once

// The counting specification as a student builds it: named parameters, pools
// of members and one root choice describing how an arrangement is made.
// Records own their children; the base of a constrained choice is boxed.
// The meaning (whether ids resolve, whether literals are numbers) is judged
// by the counting engine, never by these records.

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/counting/predicate.h"
#include "core/expr.h"

namespace kelvra::core {

// A named parameter; its value is bound outside the specification. Also the
// parameter record of a probability specification.
struct CountingParameter {
  std::string id;
  std::string name;
  friend bool operator==(const CountingParameter&, const CountingParameter&) = default;
};

// A member of a named pool; also an outcome of a probability atom space.
struct Member {
  std::string id;
  std::string label;
  friend bool operator==(const Member&, const Member&) = default;
};

namespace pool {

struct Named {
  std::string id;
  std::string name;
  std::vector<Member> members;
  friend bool operator==(const Named&, const Named&) = default;
};
// `size` members referred to by their index.
struct Indexed {
  std::string id;
  std::string name;
  SizeRef size;
  friend bool operator==(const Indexed&, const Indexed&) = default;
};

}  // namespace pool

struct Pool : std::variant<pool::Named, pool::Indexed> {
  using variant::variant;
};

// One member type of a multiset arrangement and how many copies take part.
struct Inventory {
  std::string id;
  std::string label;
  SizeRef multiplicity;
  friend bool operator==(const Inventory&, const Inventory&) = default;
};

struct Choice;
struct Part;

namespace choice {

// `length` members drawn from the pool; `order` "ordered"/"unordered",
// `repetition` "allowed"/"forbidden" as written.
struct Draw {
  std::string id;
  std::string pool_id;
  SizeRef length;
  std::string order;
  std::string repetition;
  // Absent and empty differ: an empty list is written back as [].
  std::optional<std::vector<std::string>> slot_labels;
  friend bool operator==(const Draw&, const Draw&) = default;
};
struct MultisetArrangement {
  std::string id;
  std::vector<Inventory> types;
  friend bool operator==(const MultisetArrangement&, const MultisetArrangement&) = default;
};
// One arrangement of every part, taken together.
struct Product {
  std::string id;
  std::vector<Part> parts;
  friend bool operator==(const Product&, const Product&) = default;
};
// One arrangement of exactly one alternative, tagged by it.
struct TaggedUnion {
  std::string id;
  std::vector<Part> alternatives;
  friend bool operator==(const TaggedUnion&, const TaggedUnion&) = default;
};
// The arrangements of `base` that satisfy `predicate`.
struct Constrained {
  std::string id;
  Box<Choice> base;
  Predicate predicate;
  friend bool operator==(const Constrained&, const Constrained&) = default;
};

}  // namespace choice

struct Choice : std::variant<choice::Draw, choice::MultisetArrangement, choice::Product, choice::TaggedUnion,
                             choice::Constrained> {
  using variant::variant;
};

// A variant boxes directly, as in Constrained{.base = Draw{...}}.
template <typename U>
struct BoxAccepts<Choice, U>
    : std::bool_constant<std::is_same_v<U, choice::Draw> || std::is_same_v<U, choice::MultisetArrangement> ||
                         std::is_same_v<U, choice::Product> || std::is_same_v<U, choice::TaggedUnion> ||
                         std::is_same_v<U, choice::Constrained>> {};

// One part of a product or one alternative of a tagged union.
struct Part {
  std::string id;
  std::string label;
  Choice choice;
  friend bool operator==(const Part&, const Part&) = default;
};

struct CountingSpecification {
  // "countingInvestigation" for the counting engine; a plain field, no tag.
  std::string kind;
  std::string name;
  std::vector<CountingParameter> parameters;
  std::vector<Pool> pools;
  Choice root;
  friend bool operator==(const CountingSpecification&, const CountingSpecification&) = default;
};

// The id every choice variant carries.
inline const std::string& counting_choice_id(const Choice& choice) {
  return std::visit([](const auto& node) -> const std::string& { return node.id; }, choice);
}

}  // namespace kelvra::core
