#pragma once

// The structural check every probability specification passes before the
// engine works on it: bounded sizes, distinct bounded identities, a sound
// sample space, distinct law rows, and every event and variable definition
// walked under one shared allowance of nodes. It only reads; the first fault
// found is the answer (code "invalid_probability" unless it comes from the
// counting check or the value reader).

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/counting/specification.h"
#include "core/errors.h"
#include "core/probability/specification.h"

namespace kelvra::core {

MathOutcome<void> validate_probability_specification(const ProbabilitySpecification& specification);

// One event by itself: depth 0, nothing being expanded, a fresh allowance.
MathOutcome<void> probability_check_event(const ProbabilitySpecification& specification, const EventExpr& event);

// The weight cells of a weighted law (its `entries`); null for a uniform
// law.
const std::vector<LawEntry>* probability_law_rows(const Law& law);

// The identities the specification expects inputs for, byte-wise ordered:
// every parameter id; the law entries' input ids unless the law is uniform;
// the input ids of value tables and member sums.
std::set<std::string, std::less<>> probability_declared_identities(const ProbabilitySpecification& specification);

// The choice a path names in a counting space, from the root; a constrained
// choice is looked through before each step.
MathOutcome<const Choice*> probability_resolve_path(const ProbabilitySpecification& specification,
                                                    const std::vector<PathStep>& path);

}  // namespace kelvra::core
