/*
 * Wraps names for LaTeX and looks for display labels that occur twice, stopping at the first
 * repeat. The check on a probability space hands counting spaces to the counting check.
 */
#include "core/probability/names.h"

#include <set>
#include <variant>

#include "core/counting/checks.h"

namespace kelvra::core {

std::string latex_text_of_name(std::string_view name) {
  std::string text = "\\text{";
  for (const char c : name) {
    // Dropping braces keeps the outer pair balanced: "a{b}" becomes "\text{ab}".
    if (c != '{' && c != '}' && c != '\\') text += c;
  }
  text += '}';
  return text;
}

bool counting_spec_repeats_label(const CountingSpecification& specification) {
  for (const Pool& pool : specification.pools) {
    const auto* named = std::get_if<pool::Named>(&pool);
    if (named == nullptr) continue;
    std::set<std::string_view> labels;
    for (const Member& member : named->members) {
      if (!labels.insert(member.label).second) return true;
    }
  }
  return counting_tree_has_duplicate_type_labels(specification.root);
}

bool probability_space_has_repeated_labels(const ProbabilitySpecification& specification) {
  if (const auto* counting = std::get_if<space::Counting>(&specification.space)) {
    return counting_spec_repeats_label(counting->specification);
  }
  std::set<std::string_view> labels;
  // std::get throws for any alternative other than Atoms, so a new kind of space needs its own
  // branch before this loop.
  for (const Member& outcome : std::get<space::Atoms>(specification.space).outcomes) {
    if (!labels.insert(outcome.label).second) return true;
  }
  return false;
}

}  // namespace kelvra::core
