#pragma once

// A finite interpretation (a model) of a logic signature: a small, explicitly
// listed domain of objects and the meaning of every symbol over it. Objects
// are referred to by their 0-based position in `domain`, the object index.
// The maps are ordered by symbol id, byte-wise, so every writer gives their
// entries in key order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelvra::core {

// An object index: a position in the domain.
using ObjectIndex = std::uint64_t;

struct Interpretation {
  // The objects' labels, in domain order.
  std::vector<std::string> domain;
  // Constant symbol id → the object it denotes.
  std::map<std::string, ObjectIndex> constants;
  // Free-variable symbol id → the object it denotes.
  std::map<std::string, ObjectIndex> variables;
  // Predicate symbol id → the tuples it holds of, in the order given.
  std::map<std::string, std::vector<std::vector<ObjectIndex>>> predicates;
  // Function symbol id → its table: d^k values in lexicographic argument
  // order (d objects, arity k).
  std::map<std::string, std::vector<ObjectIndex>> functions;

  friend bool operator==(const Interpretation&, const Interpretation&) = default;
};

}  // namespace kelvra::core
