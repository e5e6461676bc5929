#pragma once

// How a specification's name is shown, and whether a specification shows one
// display label twice (so the student confirms that equal labels stand for
// distinct things). Neither fails.

#include <string>
#include <string_view>

#include "core/counting/specification.h"
#include "core/probability/specification.h"

namespace kelvra::core {

// "\text{" + the name without its "{", "}" and "\" characters + "}": the
// title of a counting or probability model.
std::string latex_text_of_name(std::string_view name);

// True when a named pool lists two members with one label (each pool on
// its own; ids are not looked at) or a multiset arrangement two types with
// one label.
bool counting_spec_repeats_label(const CountingSpecification& specification);

// An atom space: two outcomes with one label; a counting space: as above.
bool probability_space_has_repeated_labels(const ProbabilitySpecification& specification);

}  // namespace kelvra::core
