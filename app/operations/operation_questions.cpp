/*
 * Answers typed questions about a document by running an operation and reshaping its outcome for
 * the caller. Errors are passed on unchanged, while an outcome that can't serve as an answer
 * becomes an empty optional. Where a result is moved into the answer, whatever is read out of it
 * has to be copied first.
 */
#include "app/operations/operation_questions.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>

#include "app/operations/registered_operations.h"
#include "core/json/member_lookups.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

Result<std::optional<SlipAnswer>> ask_slip_question(const MathDocumentState& state, const SlipQuestion& question) {
  auto record = run_slip_question(state, question);
  if (!record) return std::unexpected(std::move(record.error()));
  nlohmann::json& result = *record->result;
  if (!result.is_object()) return std::optional<SlipAnswer>();
  SlipAnswer answer;
  // `right` points into `result`, so its text is copied before the move below empties the object.
  if (const std::string* right = core::json_text_member(result, "right")) answer.right = *right;
  answer.slip = std::move(result);
  return std::optional<SlipAnswer>(std::move(answer));
}

// Hands over the result as it is, with no test of its shape, unlike the questions that return an
// optional.
Result<core::JsonBox> ask_value_question(const MathDocumentState& state, const ValueQuestion& question) {
  auto record = run_value_question(state, question);
  if (!record) return std::unexpected(std::move(record.error()));
  return std::move(record->result);
}

Result<std::optional<SmallStepsAnswer>> ask_small_steps_question(const MathDocumentState& state,
                                                                 const SmallStepsQuestion& question) {
  auto record = run_small_steps_question(state, question);
  if (!record) return std::unexpected(std::move(record.error()));
  nlohmann::json& result = *record->result;
  const nlohmann::json& links = core::json_member_or_null(result, "links");
  if (!links.is_array()) return std::optional<SmallStepsAnswer>();
  SmallStepsAnswer answer;
  // Kept apart from the lines because a link without a text "line" is skipped below, so the list
  // of lines can be shorter than the links, or even empty when there are some.
  answer.has_links = !links.empty();
  for (const nlohmann::json& link : links) {
    if (const std::string* line = core::json_text_member(link, "line")) answer.link_lines.push_back(*line);
  }
  answer.chain = std::move(result);
  return std::optional<SmallStepsAnswer>(std::move(answer));
}

Result<std::optional<std::string>> ask_name_step_question(const MathDocumentState& state,
                                                          const NameStepQuestion& question) {
  return run_name_step_question(state, question);
}

Result<std::optional<SolveAnswer>> ask_solve_question(const MathDocumentState& state, const SolveQuestion& question) {
  auto evaluation = prepare_solve_question(state, question);
  if (!evaluation) return std::unexpected(std::move(evaluation.error()));
  if (*evaluation == nullptr) return std::optional<SolveAnswer>();
  const core::ScalarSolutionSet& result = (*evaluation)->exact_solutions;
  // Absent values mean no answer, but a list that is present and empty still gives one, with no
  // values in it.
  if (!result.values) return std::optional<SolveAnswer>();
  SolveAnswer answer;
  answer.set = result.set;
  for (const core::ScalarSolutionValue& value : *result.values) {
    const auto* rational = std::get_if<core::real_root::Rational>(&value.exact);
    // A single value that isn't rational drops the whole answer, since a shortened list would pass
    // for the full solution set. With the solutions 2 and √2 nothing is returned, not just 2.
    if (rational == nullptr) return std::optional<SolveAnswer>();
    answer.rational_values.emplace_back(core::wire_write_rational_value(rational->value));
  }
  answer.target_symbol_id = result.target_symbol_id;
  return std::optional<SolveAnswer>(std::move(answer));
}

Result<std::optional<std::string>> ask_expand_question(const MathDocumentState& state, const ExpandQuestion& question) {
  return run_expand_question(state, question);
}

}  // namespace kelvra::app
