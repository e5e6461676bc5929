/*
 * Builds the JSON of a trial request and swaps the law of a die specification for a weighted one.
 */
#include "core/probability/testing/trial_requests.h"

#include <nlohmann/json.hpp>

namespace kelvra::test_support {

nlohmann::json trial_request(std::uint64_t count,
                             const std::vector<std::pair<std::string, std::string>>& measurements) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [id, kind] : measurements) list.push_back({{"id", id}, {"kind", kind}});
  return {{"measurements", std::move(list)},
          {"requestedCount", count},
          {"seed", "000102030405060708090a0b0c0d0e0f"},
          {"startIndex", 0}};
}

void weigh_trial_die(core::ProbabilitySpecification& specification, nlohmann::json& statuses,
                     const std::vector<std::string>& weights) {
  core::law::RelativeWeights law;
  // Faces count from 1 and `weights` from 0: weights {"3", "1"} set "w1" to 3 for "d1" and "w2" to
  // 1 for "d2". With fewer than six weights the later faces get no entry.
  for (std::size_t face = 1; face <= weights.size(); ++face) {
    const std::string number = std::to_string(face);
    law.entries.push_back(core::LawEntry{probability_model_fixture_atom("d" + number), "w" + number});
    statuses["w" + number] = probability_model_fixture_exact(weights[face - 1]);
  }
  // The old law is replaced whole; statuses already set under other keys stay.
  specification.law = std::move(law);
}

}  // namespace kelvra::test_support
