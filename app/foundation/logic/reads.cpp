#include "app/foundation/logic/reads.h"

#include <utility>

#include "app/foundation/logic/profile.h"
#include "app/json/logic_context_json.h"
#include "app/json/math_document_json.h"

namespace kelvra::app {

nlohmann::json logic_question_facts(const LogicQuestionRecords& records) {
  using nlohmann::json;
  json premises = json::array();
  for (const auto& premise : records.premises) premises.push_back(wire_write_item_value(*premise));
  json step;
  json conclusion;
  json open_assumptions = json::array();
  if (records.line) {
    for (const auto& assumed : records.line->open_assumptions) {
      open_assumptions.push_back(wire_write_item_value(*assumed));
    }
    conclusion = wire_write_item_value(*records.line->conclusion);
    step = wire_write_step_value(*records.line->step);
  }
  return json::object({{"check", records.check},
                       {"conclusion", std::move(conclusion)},
                       {"context", wire_write_logic_context_value(records.context)},
                       {"definitions", load_logic_profile()},
                       {"goal", records.goal ? wire_write_item_value(*records.goal) : json()},
                       {"openAssumptions", std::move(open_assumptions)},
                       {"premises", std::move(premises)},
                       {"proof", wire_write_proof_value(records.proof)},
                       {"sourceMaterialPolicy", kLogicFactsPolicy},
                       {"step", std::move(step)}});
}

}  // namespace kelvra::app
