/*
 * Replaces chosen occurrences of a term in a copy of a formula. The path list is checked as a
 * whole first; then each path is walked through formula nodes until it enters a term, where
 * logic_rewrite_term_path takes over for the rest. Any error discards the copy, so the caller's
 * formula never changes.
 */
#include "core/logic/term_occurrences.h"

#include <algorithm>

namespace kelvra::core::logic {

namespace {

MathError occurrence_error(std::string_view message) { return math_error_with_code("invalid_occurrences", message); }
MathError not_a_term_error() { return occurrence_error("This path does not identify a term."); }
MathError ends_at_formula_error() { return occurrence_error("Select a term inside the formula."); }

// Equal paths count as prefixes of each other, which is how duplicates are caught. [0] is a prefix
// of [0, 1], but not the reverse.
bool is_prefix(const OccurrencePath& prefix, const OccurrencePath& path) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// Follows `path` from `formula` down to a term and rewrites it there.
MathOutcome<void> rewrite_at(Formula& formula, std::span<const std::uint64_t> path, const Term& sought,
                             const Term& replacement) {
  Formula* node = &formula;
  while (true) {
    // Reached when the indices run out on a formula, as with an empty path, which passes the
    // length check. It also guards the front() below.
    if (path.empty()) return std::unexpected(ends_at_formula_error());
    const std::uint64_t index = path.front();
    path = path.subspan(1);
    Term* term = nullptr;
    Formula* child = nullptr;
    std::visit(
        [&](auto& n) {
          using Node = std::decay_t<decltype(n)>;
          if constexpr (std::is_same_v<Node, formula::Predicate>) {
            if (index < n.arguments.size()) term = &n.arguments[index];
          } else if constexpr (std::is_same_v<Node, formula::Equal>) {
            // Equal has a left member too, but its sides are terms, so it must be handled before
            // the generic left/right branch, which expects subformulas.
            if (index == 0) term = &n.left;
            if (index == 1) term = &n.right;
          } else if constexpr (requires { n.left; }) {
            if (index == 0) child = &*n.left;
            if (index == 1) child = &*n.right;
          } else if constexpr (requires { n.body; }) {
            if (index == 0) child = &*n.body;
          }
        },
        static_cast<Formula::variant&>(*node));
    if (term != nullptr) return logic_rewrite_term_path(*term, path, sought, replacement);
    // Both pointers stay null for an index out of range and for nodes without children.
    if (child == nullptr) return std::unexpected(not_a_term_error());
    node = child;
  }
}

}  // namespace

MathOutcome<Formula> logic_rewrite_occurrences(const Formula& formula, const Term& sought, const Term& replacement,
                                               const std::vector<OccurrencePath>& paths) {
  const bool bounded = !paths.empty() && paths.size() <= kLogicMaxOccurrencePaths &&
                       std::ranges::all_of(paths, [](const OccurrencePath& path) {
                         return path.size() <= kLogicMaxOccurrencePathLength;
                       });
  if (!bounded) return std::unexpected(occurrence_error("Select one or more bounded term paths."));
  // The prefix test is one-sided, so both orders of each pair are tried.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (std::size_t j = 0; j < paths.size(); ++j) {
      if (i != j && is_prefix(paths[i], paths[j])) {
        return std::unexpected(occurrence_error("Term occurrences must be distinct and nonoverlapping."));
      }
    }
  }
  Formula rewritten = formula;
  // With no path a prefix of another, one replacement cannot remove or shift the target of a later
  // path, so the order of paths does not affect a successful result.
  for (const OccurrencePath& path : paths) {
    if (auto done = rewrite_at(rewritten, path, sought, replacement); !done) return std::unexpected(done.error());
  }
  return rewritten;
}

MathOutcome<void> logic_rewrite_term_path(Term& term, std::span<const std::uint64_t> remaining, const Term& sought,
                                          const Term& replacement) {
  Term* node = &term;
  // For P(f(a, b)) and path [0, 1], the formula walk uses 0 to reach f(a, b) and this loop uses 1
  // to reach b. With nothing remaining, the term itself is the target.
  for (const std::uint64_t index : remaining) {
    auto* application = std::get_if<term::Apply>(node);
    if (application == nullptr || index >= application->arguments.size()) {
      return std::unexpected(not_a_term_error());
    }
    node = &application->arguments[index];
  }
  // Compared before the assignment, so a mismatch leaves the term as it was.
  if (!(*node == sought)) return std::unexpected(occurrence_error("The selected term does not match the equality."));
  *node = replacement;
  return {};
}

}  // namespace kelvra::core::logic
