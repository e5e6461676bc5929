#pragma once

// The listed terms of a sequence as LaTeX lines, one per term:
// a_{3}=\frac{1}{2}.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sequences/sequence_expr.h"

namespace kelvra::core {

// Line k: name, "_{", first + k in signed decimal, "}=", the term's LaTeX
// (earlier terms written with the index and sequence names).
std::vector<std::string> format_sequence_term_lines(std::string_view sequence_name, std::string_view index_name,
                                                    std::int64_t first, const std::vector<SequenceExpr>& terms);

}  // namespace kelvra::core
