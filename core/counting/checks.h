#pragma once

// Whether a counting specification is well formed, judged before anything
// is resolved or counted: its limits (parameters, pools, choices and their
// depth, condition nodes, named objects), one set of distinct identities for
// everything that has an id, and references that name what exists. Parameter
// values are not looked at; a specification that passes may still fail to
// resolve.

#include <cstddef>
#include <set>
#include <string>

#include "core/counting/model.h"
#include "core/counting/predicate.h"
#include "core/counting/specification.h"
#include "core/errors.h"

namespace kelvra::core {

// Nothing, or the first fault (code invalid_counting, or a refusal of the
// integer reader for a literal).
MathOutcome<void> validate_counting_specification(const CountingSpecification& specification);

// True when some multiset arrangement reachable from `choice` (through
// constrained bases, parts and alternatives) has two types with one label.
bool counting_tree_has_duplicate_type_labels(const Choice& choice);

// The walk of one choice and everything below it, at `depth` (the root has
// depth 1). The identity set, the choice counter, the named-object count and
// the condition counter are shared by the whole specification.
MathOutcome<void> counting_check_choice_tree(const CountingSpecification& specification, const Choice& choice,
                                             std::size_t depth, std::set<std::string>& identities,
                                             std::size_t& choice_count, std::size_t& named_objects,
                                             std::size_t& condition_count);

// The walk of one condition over `base` (a draw or a multiset arrangement) at
// `condition_depth`: the specification check starts at 1, the probability
// engine at 0. `bound_check` is applied to every occurrence bound.
MathOutcome<void> counting_check_predicate(const CountingSpecification& specification, const Choice& base,
                                           const Predicate& predicate, std::size_t condition_depth,
                                           std::size_t& condition_count,
                                           const CountingSizeArgumentCheck& bound_check);

}  // namespace kelvra::core
