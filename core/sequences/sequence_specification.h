#pragma once

// What the sequences engine works on: one sequence, named, over the whole
// numbers from `first` (to `last`, when it ends), with its terms given by a
// list, an explicit rule in the index, or a recurrence from initial terms.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/expr.h"
#include "core/json/json_box.h"
#include "core/sequences/sequence_expr.h"

namespace kelvra::core {

// The variants, in their wire order (tag key "kind": "terms", "explicit",
// "recurrence").
namespace sequence_definition {

// The finite list of terms, from `first` on.
struct Terms {
  std::vector<SequenceExpr> values;
  friend bool operator==(const Terms&, const Terms&) = default;
};
// The general term, in the index.
struct Explicit {
  SequenceExpr body;
  friend bool operator==(const Explicit&, const Explicit&) = default;
};
// The initial terms, then the rule that reaches back to earlier terms.
struct Recurrence {
  std::vector<SequenceExpr> seeds;
  SequenceExpr body;
  friend bool operator==(const Recurrence&, const Recurrence&) = default;
};

}  // namespace sequence_definition

struct SequenceDefinition
    : std::variant<sequence_definition::Terms, sequence_definition::Explicit, sequence_definition::Recurrence> {
  using variant::variant;
};

struct SequenceSpecification {
  std::string kind;   // "sequence"; the engine's validation refuses anything else
  std::string name;   // shown in displays ("a")
  std::string index;  // the bound index ("n")
  std::int64_t first = 0;
  std::optional<std::int64_t> last;  // none: the sequence has no end
  Box<SequenceDefinition> definition;
  // The record of a conversion from a function, kept for the foundation and
  // never read by the engine.
  std::optional<JsonBox> conversion;

  friend bool operator==(const SequenceSpecification&, const SequenceSpecification&) = default;
};

}  // namespace kelvra::core
