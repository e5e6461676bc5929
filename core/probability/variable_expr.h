#pragma once

// The random variables of a probability specification and the two small
// records they hold. Outcomes and members are carried as the JSON values
// that identify them, kept out of line; the probability engine gives them
// meaning.

#include <string>
#include <variant>
#include <vector>

#include "core/json/json_box.h"
#include "core/probability/event_expr.h"

namespace kelvra::core {

// One entry of a law or of a value table: the outcome and the bound input
// that gives its probability, weight or value.
struct LawEntry {
  JsonBox outcome;
  std::string input_id;
  friend bool operator==(const LawEntry&, const LawEntry&) = default;
};

// One member of a member sum and the bound input that gives its value.
struct MemberValue {
  JsonBox member;
  std::string input_id;
  friend bool operator==(const MemberValue&, const MemberValue&) = default;
};

namespace variable_expr {

// The variable's value at each outcome.
struct ValueTable {
  std::vector<LawEntry> entries;
  friend bool operator==(const ValueTable&, const ValueTable&) = default;
};
// The indicator of another event of the specification, by id.
struct Indicator {
  std::string event_id;
  friend bool operator==(const Indicator&, const Indicator&) = default;
};
// The occurrences of a member in the value at the path.
struct Occurrences {
  std::vector<PathStep> path;
  JsonBox member;
  friend bool operator==(const Occurrences&, const Occurrences&) = default;
};
// A sum over the members found at the path, each member with the input
// that gives its value.
struct MemberSum {
  std::vector<PathStep> path;
  std::vector<MemberValue> values;
  friend bool operator==(const MemberSum&, const MemberSum&) = default;
};

}  // namespace variable_expr

struct VariableExpr : std::variant<variable_expr::ValueTable, variable_expr::Indicator, variable_expr::Occurrences,
                                   variable_expr::MemberSum> {
  using variant::variant;
};

}  // namespace kelvra::core
