#include "core/logic/term_occurrences.h"

namespace kelvra::core::logic {

namespace {
MathError occurrences_not_ready() { return math_error_with_code("invalid_occurrences", "This rewriting is not available yet."); }
}  // namespace

MathOutcome<Formula> logic_rewrite_occurrences(const Formula&, const Term&, const Term&,
                                               const std::vector<OccurrencePath>&) {
  return std::unexpected(occurrences_not_ready());
}
MathOutcome<void> logic_rewrite_term_path(Term&, std::span<const std::uint64_t>, const Term&, const Term&) {
  return std::unexpected(occurrences_not_ready());
}

}  // namespace kelvra::core::logic
