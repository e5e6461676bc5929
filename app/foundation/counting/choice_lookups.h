#pragma once

// Two walks over the choice tree of a counting specification, depth first in
// the order the tree is written: a constrained choice before its base, the
// parts of a product and the alternatives of a tagged union in turn.

#include <set>
#include <string>
#include <string_view>

#include "core/counting/specification.h"

namespace kelvra::app {

// The first choice whose own id is `id`, byte for byte (a constrained choice
// is itself compared before its base; part and alternative ids are not
// compared), or null.
const core::Choice* find_choice_by_id(const core::Choice& root, std::string_view id);

// Adds the id of every type of every multiset arrangement in the tree.
void counting_collect_multiset_types(const core::Choice& root, std::set<std::string>& ids);

}  // namespace kelvra::app
