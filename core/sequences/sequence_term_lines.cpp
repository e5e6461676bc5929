#include "core/sequences/sequence_term_lines.h"

#include <gmpxx.h>

#include "core/sequences/sequence_latex.h"

namespace kelvra::core {

std::vector<std::string> format_sequence_term_lines(std::string_view sequence_name, std::string_view index_name,
                                                    std::int64_t first, const std::vector<SequenceExpr>& terms) {
  std::vector<std::string> lines;
  lines.reserve(terms.size());
  // Counted in GMP, so a list that starts near the end of the signed range
  // still shows its true indices.
  mpz_class index(static_cast<long>(first));
  for (const SequenceExpr& term : terms) {
    std::string line(sequence_name);
    line += "_{" + index.get_str() + "}=";
    line += sequences_expression_latex(term, index_name, sequence_name);
    lines.push_back(std::move(line));
    ++index;
  }
  return lines;
}

}  // namespace kelvra::core
