#pragma once

// Reading a typed sequence definition: a list of supplied terms, one explicit
// formula, or a recurrence rule with its initial values, any of them with
// parameter equations (c = 3). The result is a validated specification, its
// LaTeX and the parameters' exact values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

struct ParsedSequenceDefinition {
  SequenceSpecification specification;
  std::string latex;
  ParameterValues parameter_values;  // empty for supplied terms
};

// `mode` is "terms", "explicit" or "recurrence"; any other text is refused
// once every statement has been read. Supplied terms fix their own last
// index. The parameter evaluations of one call share one meter on a budget
// of their own.
MathOutcome<ParsedSequenceDefinition> sequences_read_definition(std::string_view text,
                                                                std::string_view sequence_name,
                                                                std::string_view index_name, std::int64_t first,
                                                                std::optional<std::int64_t> last,
                                                                std::string_view mode);

}  // namespace kelvra::core
