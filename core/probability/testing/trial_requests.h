#pragma once

// Trial requests for the tests of runs and replays: one seed, trials from
// index 0, and the measurements as (id, kind) pairs in order; and the die
// of the operation tests under a weighted law.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/probability/specification.h"
#include "core/probability/testing/model_fixtures.h"

namespace kelvra::test_support {

nlohmann::json trial_request(std::uint64_t count, const std::vector<std::pair<std::string, std::string>>& measurements);

// Puts the die's faces "d1" to "d6" under relative weights read from the
// inputs "w1" to "w6", set to `weights` in turn.
void weigh_trial_die(core::ProbabilitySpecification& specification, nlohmann::json& statuses,
                     const std::vector<std::string>& weights);

}  // namespace kelvra::test_support
