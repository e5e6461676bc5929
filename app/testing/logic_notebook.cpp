#include "app/testing/logic_notebook.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json propositional_signature() {
  return nlohmann::json::parse(R"([
    {"id": "s:P", "name": "P", "role": "predicate", "arity": 0},
    {"id": "s:Q", "name": "Q", "role": "predicate", "arity": 0},
    {"id": "s:R", "name": "R", "role": "predicate", "arity": 0}])");
}

nlohmann::json classical_rule(const char* id) {
  return {{"profile", "logic-classical-v1"}, {"id", id}, {"version", 1}};
}

nlohmann::json logic_guide_plan(const nlohmann::json& proof) {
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

LogicNotebook::LogicNotebook() : id(test.create_notebook("Logic")) {}

std::string LogicNotebook::query_text(const char* sql) { return test.query_text(id, sql); }

std::int64_t LogicNotebook::count(const char* sql) { return test.count(id, sql); }

nlohmann::json LogicNotebook::document() { return test.current_document(id); }

nlohmann::json LogicNotebook::document_id() {
  const nlohmann::json current = document();
  return current.is_object() ? current["id"] : nlohmann::json();
}

nlohmann::json LogicNotebook::proof_ref() { return document()["proofs"].back(); }

nlohmann::json LogicNotebook::edit(nlohmann::json payload) {
  payload["baseDocumentId"] = document_id();
  return test.edit(id, std::move(payload));
}

nlohmann::json LogicNotebook::create_argument(const nlohmann::json& premises, const nlohmann::json& goal,
                                              const nlohmann::json& signature) {
  auto created = test.run("create_logic_proof",
                          edit({{"signature", signature}, {"premises", premises}, {"goal", goal}, {"title", "An argument"}}));
  EXPECT_TRUE(created) << (created ? "" : created.error().message);
  return proof_ref();
}

CommandAnswer LogicNotebook::edit_proof(nlohmann::json action) {
  return test.run("edit_logic_proof", edit({{"proofRef", proof_ref()}, {"action", std::move(action)}}));
}

CommandAnswer LogicNotebook::read_proof(nlohmann::json proof) {
  return test.run("read_logic_proof",
                  {{"notebookId", id}, {"proofRef", proof.is_null() ? proof_ref() : std::move(proof)}});
}

nlohmann::json LogicNotebook::request(nlohmann::json more) {
  const std::string n = std::to_string(++requests_);
  nlohmann::json args = {{"notebookId", id}, {"commandId", "logic-" + n}, {"requestId", "request-" + n}};
  args.update(more);
  return args;
}

CommandAnswer LogicNotebook::check(nlohmann::json proof) {
  return test.run("check_logic_proof", request({{"proofRef", proof.is_null() ? proof_ref() : std::move(proof)}}));
}

std::vector<std::string> LogicNotebook::line_steps() {
  auto read = read_proof();
  std::vector<std::string> ids;
  if (!read) return ids;
  for (const nlohmann::json& entry : (*read)["proof"]["root"]["entries"]) {
    if (entry.is_string()) ids.push_back(entry.get<std::string>());
  }
  return ids;
}

CommandAnswer LogicNotebook::read_proof() { return read_proof(nullptr); }

nlohmann::json LogicNotebook::request() { return request(nlohmann::json::object()); }

CommandAnswer LogicNotebook::check() { return check(nullptr); }

nlohmann::json LogicNotebook::create_argument(const nlohmann::json& premises, const nlohmann::json& goal) {
  return create_argument(premises, goal, propositional_signature());
}

}  // namespace kelvra::app::testing
