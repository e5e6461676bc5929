/*
 * Answers a probability operation from a specification, its inputs and its arguments, and attaches
 * evidence of the law, normalization and condition used. The public functions differ in whether
 * they check the specification first, take the inputs as JSON statuses or already read, and take
 * the arguments as JSON or already read. They all narrow down to one template that prepares the
 * model, runs the evaluation on it and adds the evidence. An invalid specification or an unknown
 * operation name fails the call, while a model that cannot be prepared or an evaluation that fails
 * becomes an ordinary answer with the status "unavailable".
 */
#include "core/probability/entry.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/check.h"
#include "core/probability/distribution.h"
#include "core/probability/errors.h"
#include "core/probability/evaluator.h"
#include "core/probability/model.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// {"diagnostic": {"code", "message"}, "status": "unavailable"}: how a model
// that cannot be prepared, or an operation that cannot be answered, is shown
// beside its item instead of failing the call.
nlohmann::json probability_unavailable_status(const MathError& error) {
  // Built as a plain value, so the caller of the public functions sees a successful outcome and
  // has to look at "status" to notice the failure.
  nlohmann::json status = nlohmann::json::object();
  status["diagnostic"] = {{"code", error.code}, {"message", error.message}};
  status["status"] = "unavailable";
  return status;
}

// How the evidence carries the law: as a value, or as its written text
// beside an answer's rows written as text.
enum class EvidenceLaw { Value, Text };

// Under which law, normalization and condition an answer was computed. The
// condition is the top-level "given" exactly as sent, not its reading. A law
// written as text is the caller's `kept_law_text` where it has one.
nlohmann::json probability_operation_evidence(const ProbabilitySpecification& specification,
                                              const ProbabilityModel& model, const ProbabilityArguments& arguments,
                                              EvidenceLaw law_form, std::string_view kept_law_text) {
  // Owns a law text written here. It is declared outside the branch because `law_text` only views
  // it and is read again when the object is built.
  std::string written;
  std::string_view law_text = kept_law_text;
  // A kept text saves writing the law again. If the writing fails, `law_text` stays empty and the
  // law goes in as a value instead, so a failed write costs the text form but not the answer.
  if (law_form == EvidenceLaw::Text && law_text.empty()) {
    if (auto text = write_json_sorted_text(specification.law)) {
      // The view is taken from `written` after the move, since `text` ends with this branch.
      written = std::move(*text);
      law_text = written;
    }
  }
  // A law text is never empty.
  const bool as_text = law_form == EvidenceLaw::Text && !law_text.empty();
  // Without a "given" the condition is stated as {"kind":"whole"}; a "given" of "odd" appears as
  // "odd", not as the event it names.
  return json_object_of("checkerVersion", 1, "condition",
                        arguments.given ? **arguments.given : json_object_of("kind", "whole"), "law",
                        as_text ? prepared_json_text(law_text) : wire_write_law_value(specification.law),
                        "normalization", wire_write_rational_value(model.normalization), "rule", "exactFiniteLaw");
}

}  // namespace

MathOutcome<nlohmann::json> probability_evaluate_operation(const ProbabilitySpecification& specification,
                                                           const nlohmann::json& input_statuses,
                                                           std::string_view name, const ProbabilityArguments& arguments,
                                                           ComputationBudget& budget) {
  // A failed check is returned as the error of the call, before any model is prepared, and is not
  // turned into an "unavailable" answer.
  if (auto checked = validate_probability_specification(specification); !checked) {
    return std::unexpected(checked.error());
  }
  return probability_evaluate_checked_operation(specification, input_statuses, name, arguments, budget);
}

namespace {

// The model prepared of the inputs (read once, or a statuses object) and
// `evaluate` run on it, either failing as the unavailable status; the
// evidence is added to the answer.
template <typename Inputs, typename Evaluate>
MathOutcome<nlohmann::json> evaluate_on_prepared_model(const ProbabilitySpecification& specification,
                                                       const Inputs& inputs, const ProbabilityArguments& arguments,
                                                       ComputationBudget& budget, EvidenceLaw law_form,
                                                       std::string_view kept_law_text, Evaluate&& evaluate) {
  // The model refers to the specification and the inputs, both the
  // caller's, and is dropped before the answer leaves.
  auto model = prepare_validated_probability_model(specification, inputs, budget);
  // No evidence goes with this answer, because there is no model to take the normalization from.
  if (!model) return probability_unavailable_status(model.error());
  // The model lives only in this function, so `evaluate` must not keep a reference to it or return
  // one inside its answer.
  auto answer = evaluate(*model);
  if (!answer) return probability_unavailable_status(answer.error());
  (*answer)["evidence"] = probability_operation_evidence(specification, *model, arguments, law_form, kept_law_text);
  // An answer that reports "partial" is a success here as well and carries the evidence like an
  // exact one.
  return answer;
}

// `Inputs` is either the JSON statuses or a ProbabilityInputs; the template passes it on
// untouched, so both forms share one path.
template <typename Inputs>
MathOutcome<nlohmann::json> evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                       const Inputs& inputs, std::string_view name,
                                                       const ProbabilityArguments& arguments,
                                                       ComputationBudget& budget) {
  // Looked up before the model is prepared, so an unknown name spends none of the budget on
  // preparation and fails the call.
  if (probability_find_operation(name) == nullptr) return std::unexpected(probability_unknown_operation_error());
  // The law goes in as a value here, and the empty text is not used in that form.
  return evaluate_on_prepared_model(specification, inputs, arguments, budget, EvidenceLaw::Value, {},
                                    [&](const ProbabilityModel& model) {
                                      // The same budget serves the preparation and the evaluation,
                                      // so what the first spends is no longer there for the
                                      // second.
                                      return probability_evaluate_on_model(model, name, arguments, budget);
                                    });
}

// There is no name to look up, since the operation is fixed. The law is carried as text to match
// the rows, which this variant also gives as written text. With no kept text the law is written
// afresh for the answer.
template <typename Inputs>
MathOutcome<nlohmann::json> evaluate_checked_distribution(const ProbabilitySpecification& specification,
                                                          const Inputs& inputs, const ProbabilityArguments& arguments,
                                                          ComputationBudget& budget,
                                                          std::vector<ProbabilityDistributionRow>& listed,
                                                          std::string_view kept_law_text = {}) {
  return evaluate_on_prepared_model(specification, inputs, arguments, budget, EvidenceLaw::Text, kept_law_text,
                                    [&](const ProbabilityModel& model) {
                                      // Rows are appended to `listed`, which is not cleared in
                                      // this file, so a caller that reuses the vector empties it
                                      // first.
                                      return probability_evaluate_distribution_on_model(model, arguments, budget,
                                                                                        listed);
                                    });
}

}  // namespace

// Takes the specification as already checked: nothing below validates it again, so a caller that
// has not done so goes through probability_evaluate_operation.
MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const nlohmann::json& input_statuses,
                                                                   std::string_view name,
                                                                   const ProbabilityArguments& arguments,
                                                                   ComputationBudget& budget) {
  return evaluate_checked_operation(specification, input_statuses, name, arguments, budget);
}

// Offers no way to pass a kept law text, so the law is written on each call.
MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const nlohmann::json& input_statuses,
    const ProbabilityArguments& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed) {
  return evaluate_checked_distribution(specification, input_statuses, arguments, budget, listed);
}

// For a caller that runs several operations on the same inputs: they are read once and passed in
// again, while the model is still prepared for each call.
MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const ProbabilityInputs& inputs,
                                                                   std::string_view name,
                                                                   const ProbabilityArguments& arguments,
                                                                   ComputationBudget& budget) {
  return evaluate_checked_operation(specification, inputs, name, arguments, budget);
}

// `law_text` is to be the sorted JSON text of this specification's law. It is put into the
// evidence without being compared with the law, so the caller keeps the two in step. It has to
// stay valid during the call, and an empty one means the law is written here.
MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const ProbabilityInputs& inputs,
    const ProbabilityArguments& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed,
    std::string_view law_text) {
  return evaluate_checked_distribution(specification, inputs, arguments, budget, listed, law_text);
}

// The arguments read from the JSON are a temporary that lives until the inner call returns, which
// covers the whole evaluation.
MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const ProbabilityInputs& inputs,
                                                                   std::string_view name,
                                                                   const nlohmann::json& arguments,
                                                                   ComputationBudget& budget) {
  return probability_evaluate_checked_operation(specification, inputs, name, read_probability_arguments(arguments),
                                                budget);
}

MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const ProbabilityInputs& inputs, const nlohmann::json& arguments,
    ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed, std::string_view law_text) {
  return probability_evaluate_checked_distribution(specification, inputs, read_probability_arguments(arguments),
                                                   budget, listed, law_text);
}

// The arguments are read before the specification is checked, then the function taking read
// arguments does the check and the rest.
MathOutcome<nlohmann::json> probability_evaluate_operation(const ProbabilitySpecification& specification,
                                                           const nlohmann::json& input_statuses,
                                                           std::string_view name, const nlohmann::json& arguments,
                                                           ComputationBudget& budget) {
  return probability_evaluate_operation(specification, input_statuses, name, read_probability_arguments(arguments),
                                        budget);
}

MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const nlohmann::json& input_statuses,
                                                                   std::string_view name,
                                                                   const nlohmann::json& arguments,
                                                                   ComputationBudget& budget) {
  return probability_evaluate_checked_operation(specification, input_statuses, name,
                                                read_probability_arguments(arguments), budget);
}

MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const nlohmann::json& input_statuses,
    const nlohmann::json& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed) {
  return probability_evaluate_checked_distribution(specification, input_statuses,
                                                   read_probability_arguments(arguments), budget, listed);
}

}  // namespace kelvra::core
