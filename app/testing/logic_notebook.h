#pragma once

// Test support: a notebook served over a real store in a temporary folder
// with one argument made through the service, and the calls the logic
// workspace makes on it: line edits against the current document, checks,
// reads and model saves, each with a fresh command id.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/sql.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

// P, Q, R: propositions.
inline nlohmann::json propositional_signature() {
  return nlohmann::json::parse(R"([
    {"id": "s:P", "name": "P", "role": "predicate", "arity": 0},
    {"id": "s:Q", "name": "Q", "role": "predicate", "arity": 0},
    {"id": "s:R", "name": "R", "role": "predicate", "arity": 0}])");
}

inline nlohmann::json classical_rule(const char* id) {
  return {{"profile", "logic-classical-v1"}, {"id", id}, {"version", 1}};
}

// A guide on the argument P, P → Q ⊢ Q read as `proof`: its truth table
// beside that of P ∧ Q ⊢ Q ("case2"), and whether Q follows from the two
// premises in one line.
inline nlohmann::json logic_guide_plan(const nlohmann::json& proof) {
  const nlohmann::json premise = {{"kind", "premise"}, {"itemRef", proof["premises"].at(0)}};
  const nlohmann::json implication = {{"kind", "premise"}, {"itemRef", proof["premises"].at(1)}};
  return {{"version", 1},
          {"profile", {{"id", "logic-classical-v1"}, {"version", 1}}},
          {"title", "Two arguments for Q"},
          {"cases", nlohmann::json::array({{{"id", "case2"}, {"values", {{"premises", {"P ∧ Q"}}, {"goal", "Q"}}}}})},
          {"steps", nlohmann::json::array({{{"id", "step1"},
                                            {"title", "Tables"},
                                            {"explanation", "Every assignment."},
                                            {"operation",
                                             {{"ruleId", "truth_table"},
                                              {"ruleVersion", 1},
                                              {"caseIds", {"current", "case2"}},
                                              {"arguments", nlohmann::json::object()}}}},
                                           {{"id", "step2"},
                                            {"title", "One line"},
                                            {"explanation", "Modus ponens."},
                                            {"operation",
                                             {{"ruleId", "propose_step"},
                                              {"ruleVersion", 1},
                                              {"caseIds", {"current"}},
                                              {"arguments",
                                               {{"blockId", proof["root"]["id"]},
                                                {"conclusion", "Q"},
                                                {"rule", classical_rule("implies_elim")},
                                                {"citations", {implication, premise}}}}}}}})}};
}

struct LogicNotebook {
  LogicNotebook() : id(test.create_notebook("Logic")) {}

  std::string query_text(const char* sql) { return test.query_text(id, sql); }
  std::int64_t count(const char* sql) { return test.count(id, sql); }

  // The current document as stored, null before the first.
  nlohmann::json document() { return test.current_document(id); }

  nlohmann::json document_id() {
    const nlohmann::json current = document();
    return current.is_object() ? current["id"] : nlohmann::json();
  }

  // The newest proof the current document lists.
  nlohmann::json proof_ref() { return document()["proofs"].back(); }

  nlohmann::json edit(nlohmann::json payload) {
    payload["baseDocumentId"] = document_id();
    return test.edit(id, std::move(payload));
  }

  // Makes an argument over the signature and answers its proof reference.
  nlohmann::json create_argument(const nlohmann::json& premises, const nlohmann::json& goal,
                                 const nlohmann::json& signature = propositional_signature()) {
    auto created = test.run("create_logic_proof",
                            edit({{"signature", signature}, {"premises", premises}, {"goal", goal}, {"title", "An argument"}}));
    EXPECT_TRUE(created) << (created ? "" : created.error().message);
    return proof_ref();
  }

  // One edit of the newest proof; answers the command's answer.
  CommandAnswer edit_proof(nlohmann::json action) {
    return test.run("edit_logic_proof", edit({{"proofRef", proof_ref()}, {"action", std::move(action)}}));
  }

  // The read of the newest proof version.
  CommandAnswer read_proof(nlohmann::json proof = nullptr) {
    return test.run("read_logic_proof",
                    {{"notebookId", id}, {"proofRef", proof.is_null() ? proof_ref() : std::move(proof)}});
  }

  // The arguments of a tracked logic request, with fresh command and
  // request ids.
  nlohmann::json request(nlohmann::json more = nlohmann::json::object()) {
    const std::string n = std::to_string(++requests_);
    nlohmann::json args = {{"notebookId", id}, {"commandId", "logic-" + n}, {"requestId", "request-" + n}};
    args.update(more);
    return args;
  }

  CommandAnswer check(nlohmann::json proof = nullptr) {
    return test.run("check_logic_proof", request({{"proofRef", proof.is_null() ? proof_ref() : std::move(proof)}}));
  }

  // The step ids of the newest proof's lines in its outermost block, in
  // proof order.
  std::vector<std::string> line_steps() {
    auto read = read_proof();
    std::vector<std::string> ids;
    if (!read) return ids;
    for (const nlohmann::json& entry : (*read)["proof"]["root"]["entries"]) {
      if (entry.is_string()) ids.push_back(entry.get<std::string>());
    }
    return ids;
  }

  TestService test;
  std::string id;

 private:
  int requests_ = 0;
};

}  // namespace kelvra::app::testing
