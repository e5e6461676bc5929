/*
 * Walks a choice tree by recursion, either to find a choice by id or to gather multiset type ids.
 * Both walks go down through a constrained choice's base and through the parts that
 * choice_lookup_parts gives for products and unions. The tree is only read, and a found choice is
 * returned as a pointer into it, valid no longer than the tree itself.
 */
#include "app/foundation/counting/choice_lookups.h"

#include <variant>
#include <vector>

namespace kelvra::app {

namespace {

// Gives the choice as its plain std::variant, by reference, so pointers that std::get_if takes
// from it point into the choice itself.
const core::Choice::variant& choice_variant(const core::Choice& choice) {
  return static_cast<const core::Choice::variant&>(choice);
}

// The parts of a product or the alternatives of a tagged union; null for
// any other choice.
const std::vector<core::Part>* choice_lookup_parts(const core::Choice& choice) {
  if (const auto* product = std::get_if<core::choice::Product>(&choice_variant(choice))) return &product->parts;
  if (const auto* tagged = std::get_if<core::choice::TaggedUnion>(&choice_variant(choice))) {
    return &tagged->alternatives;
  }
  return nullptr;
}

}  // namespace

const core::Choice* find_choice_by_id(const core::Choice& root, std::string_view id) {
  // Testing the node before its children lets the outer choice win when an id occurs twice.
  if (core::counting_choice_id(root) == id) return &root;
  if (const auto* constrained = std::get_if<core::choice::Constrained>(&choice_variant(root))) {
    return find_choice_by_id(*constrained->base, id);
  }
  if (const std::vector<core::Part>* parts = choice_lookup_parts(root)) {
    for (const core::Part& part : *parts) {
      if (const core::Choice* found = find_choice_by_id(part.choice, id)) return found;
    }
  }
  // Reached when no part matched, or when the choice has neither a base nor parts.
  return nullptr;
}

void counting_collect_multiset_types(const core::Choice& root, std::set<std::string>& ids) {
  if (const auto* constrained = std::get_if<core::choice::Constrained>(&choice_variant(root))) {
    counting_collect_multiset_types(*constrained->base, ids);
  } else if (const std::vector<core::Part>* parts = choice_lookup_parts(root)) {
    for (const core::Part& part : *parts) counting_collect_multiset_types(part.choice, ids);
  } else if (const auto* arrangement = std::get_if<core::choice::MultisetArrangement>(&choice_variant(root))) {
    // The set absorbs repeats: two arrangements with types x, y and y, z add three ids.
    for (const core::Inventory& type : arrangement->types) ids.insert(type.id);
  }
}

}  // namespace kelvra::app
