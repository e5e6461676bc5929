#pragma once

// Which version of which proof: the reference a logic request names a proof
// version by. Its JSON form is declared with the question context's records.

#include <string>

namespace kelvra::app {

struct ProofRef {
  std::string proof_id;
  std::string version_id;

  friend bool operator==(const ProofRef&, const ProofRef&) = default;
};

}  // namespace kelvra::app
