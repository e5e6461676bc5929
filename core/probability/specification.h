#pragma once

// The probability specification as a student builds it: an experiment in
// words, named parameters, a sample space, a law over it, named events and
// named random variables. Records own their children. The meaning (whether
// ids resolve, whether inputs are exact numbers, whether the law covers the
// space) is judged by the probability engine, never by these records.

#include <string>
#include <variant>
#include <vector>

#include "core/counting/specification.h"
#include "core/probability/event_expr.h"
#include "core/probability/variable_expr.h"

namespace kelvra::core {

namespace space {

// Outcomes listed one by one, each with its id and label.
struct Atoms {
  std::vector<Member> outcomes;
  friend bool operator==(const Atoms&, const Atoms&) = default;
};
// The outcomes are the arrangements the counting model produces.
struct Counting {
  CountingSpecification specification;
  friend bool operator==(const Counting&, const Counting&) = default;
};

}  // namespace space

// The sample space of a probability specification.
struct Space : std::variant<space::Atoms, space::Counting> {
  using variant::variant;
};

namespace law {

// Every outcome equally likely.
struct Uniform {
  friend bool operator==(const Uniform&, const Uniform&) = default;
};
// Each entry's input gives its outcome's probability.
struct Probabilities {
  std::vector<LawEntry> entries;
  friend bool operator==(const Probabilities&, const Probabilities&) = default;
};
// Each entry's input gives its outcome's relative weight.
struct RelativeWeights {
  std::vector<LawEntry> entries;
  friend bool operator==(const RelativeWeights&, const RelativeWeights&) = default;
};

}  // namespace law

// The probability law over the sample space, before normalization.
struct Law : std::variant<law::Uniform, law::Probabilities, law::RelativeWeights> {
  using variant::variant;
};

// A named event of the specification.
struct Event {
  std::string id;
  std::string name;
  EventExpr expression;
  friend bool operator==(const Event&, const Event&) = default;
};

// A named random variable of the specification.
struct Variable {
  std::string id;
  std::string name;
  VariableExpr definition;
  friend bool operator==(const Variable&, const Variable&) = default;
};

struct ProbabilitySpecification {
  // "probabilityInvestigation" for the probability engine; a plain field, no tag.
  std::string kind;
  std::string name;
  std::string experiment;
  std::vector<CountingParameter> parameters;
  Space space;
  Law law;
  std::vector<Event> events;
  std::vector<Variable> variables;
  friend bool operator==(const ProbabilitySpecification&, const ProbabilitySpecification&) = default;
};

}  // namespace kelvra::core
