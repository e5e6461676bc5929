#pragma once

// Sequence definitions typeset for KaTeX. Sums are always parenthesised,
// products, quotients and powers never, a power's base always; nothing is
// parsed back from this text.

#include <string>
#include <string_view>

#include "core/sequences/sequence_expr.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// One expression; earlier terms are written as name_{index-offset}.
std::string sequences_expression_latex(const SequenceExpr& expression, std::string_view index_name,
                                       std::string_view sequence_name);

// The whole definition: a_{n}=..., a list (..)_{n=first}^{last}, or the
// initial terms over the rule with its starting index.
std::string sequences_definition_latex(const SequenceSpecification& spec);

}  // namespace kelvra::core
