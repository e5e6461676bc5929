#pragma once

// Test support: a notebook served over a real store in a temporary folder
// with one argument made through the service, and the calls the logic
// workspace makes on it: line edits against the current document, checks,
// reads and model saves, each with a fresh command id.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/store/sql.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

// P, Q, R: propositions.
nlohmann::json propositional_signature();

nlohmann::json classical_rule(const char* id);

// A guide on the argument P, P → Q ⊢ Q read as `proof`: its truth table
// beside that of P ∧ Q ⊢ Q ("case2"), and whether Q follows from the two
// premises in one line.
nlohmann::json logic_guide_plan(const nlohmann::json& proof);

struct LogicNotebook {
  LogicNotebook();

  std::string query_text(const char* sql);
  std::int64_t count(const char* sql);

  // The current document as stored, null before the first.
  nlohmann::json document();

  nlohmann::json document_id();

  // The newest proof the current document lists.
  nlohmann::json proof_ref();

  nlohmann::json edit(nlohmann::json payload);

  // Makes an argument over the signature and answers its proof reference.
  nlohmann::json create_argument(const nlohmann::json& premises, const nlohmann::json& goal,
                                 const nlohmann::json& signature);
  // Over the propositional signature.
  nlohmann::json create_argument(const nlohmann::json& premises, const nlohmann::json& goal);

  // One edit of the newest proof; answers the command's answer.
  CommandAnswer edit_proof(nlohmann::json action);

  // The read of the newest proof version.
  CommandAnswer read_proof(nlohmann::json proof);
  CommandAnswer read_proof();

  // The arguments of a tracked logic request, with fresh command and
  // request ids.
  nlohmann::json request(nlohmann::json more);
  nlohmann::json request();

  CommandAnswer check(nlohmann::json proof);
  CommandAnswer check();

  // The step ids of the newest proof's lines in its outermost block, in
  // proof order.
  std::vector<std::string> line_steps();

  TestService test;
  std::string id;

 private:
  int requests_ = 0;
};

}  // namespace kelvra::app::testing
