#include "app/json/math_json.h"

#include "core/json/codec_value.h"

namespace kelvra::app {

using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<MathRevision>& json_record(core::JsonType<MathRevision>) {
  static const core::JsonRecord<MathRevision> record(
      "MathRevision", JsonUnknownKeys::Skip,
      {json_field<&MathRevision::id>("id"), json_field<&MathRevision::parent_id>("parentId"),
       json_field<&MathRevision::candidate_id>("candidateId"), json_field<&MathRevision::expression>("expression"),
       json_field<&MathRevision::accepted_input>("acceptedInput", core::kJsonLeftOutWhenAbsent),
       json_field<&MathRevision::input_profile>("inputProfile", core::kJsonLeftOutWhenAbsent),
       json_field<&MathRevision::evaluation_argument>("evaluationArgument", core::kJsonLeftOutWhenAbsent),
       json_field<&MathRevision::parameter>("parameter"), json_field<&MathRevision::domain>("domain"),
       json_field<&MathRevision::reason>("reason"),
       json_field<&MathRevision::created_at>("createdAt", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<Evaluation>& json_record(core::JsonType<Evaluation>) {
  static const core::JsonRecord<Evaluation> record(
      "Evaluation", JsonUnknownKeys::Skip,
      {json_field<&Evaluation::argument>("argument"), json_field<&Evaluation::value>("value")});
  return record;
}

const core::JsonTaggedFamily<InputStatement>& json_tagged(core::JsonType<InputStatement>) {
  namespace is = input_statement;
  static const core::JsonTaggedFamily<InputStatement> family(
      "InputStatement",
      {core::json_variant("polynomial", "Polynomial", JsonUnknownKeys::Skip,
                          {json_field<&is::Polynomial::text>("text"),
                           json_field<&is::Polynomial::expression>("expression")}),
       core::json_variant("parameter", "Parameter", JsonUnknownKeys::Skip,
                          {json_field<&is::Parameter::text>("text"), json_field<&is::Parameter::name>("name"),
                           json_field<&is::Parameter::value>("value")}),
       core::json_variant("evaluation", "Evaluation", JsonUnknownKeys::Skip,
                          {json_field<&is::Evaluation::text>("text"),
                           json_field<&is::Evaluation::variable>("variable"),
                           json_field<&is::Evaluation::value>("value")})});
  return family;
}

const core::JsonRecord<ExpressionReview>& json_record(core::JsonType<ExpressionReview>) {
  static const core::JsonRecord<ExpressionReview> record(
      "ExpressionReview", JsonUnknownKeys::Skip,
      {json_field<&ExpressionReview::expression>("expression"),
       json_field<&ExpressionReview::proposed_parameter>("proposedParameter"),
       json_field<&ExpressionReview::input_profile>("inputProfile"),
       json_field<&ExpressionReview::statements>("statements"),
       json_field<&ExpressionReview::proposed_evaluation_argument>("proposedEvaluationArgument"),
       json_field<&ExpressionReview::evaluation>("evaluation"), json_field<&ExpressionReview::result>("result")});
  return record;
}

const core::JsonRecord<MathPreview>& json_record(core::JsonType<MathPreview>) {
  static const core::JsonRecord<MathPreview> record(
      "MathPreview", JsonUnknownKeys::Skip,
      {json_field<&MathPreview::math_revision_id>("mathRevisionId"), json_field<&MathPreview::result>("result"),
       json_field<&MathPreview::evaluation>("evaluation")});
  return record;
}

const core::JsonRecord<EquationSolution>& json_record(core::JsonType<EquationSolution>) {
  static const core::JsonRecord<EquationSolution> record(
      "EquationSolution", JsonUnknownKeys::Skip,
      {json_field<&EquationSolution::target_symbol_id>("targetSymbolId"),
       json_field<&EquationSolution::target_name>("targetName"), json_field<&EquationSolution::notation>("notation"),
       json_field<&EquationSolution::result>("result"), json_field<&EquationSolution::left>("left"),
       json_field<&EquationSolution::right>("right"), json_field<&EquationSolution::evaluation>("evaluation"),
       json_field<&EquationSolution::exact_solutions>("exactSolutions"),
       json_field<&EquationSolution::verification>("verification")});
  return record;
}

nlohmann::json wire_write_math_revision_value(const MathRevision& revision) {
  return core::write_json_value(revision);
}
core::JsonResult<std::string> wire_write_math_revision_json(const MathRevision& revision) {
  return core::write_json_text(revision);
}
nlohmann::json wire_write_evaluation_value(const Evaluation& evaluation) { return core::write_json_value(evaluation); }
core::JsonResult<std::string> wire_write_evaluation_json(const Evaluation& evaluation) {
  return core::write_json_text(evaluation);
}
nlohmann::json wire_write_expression_review_value(const ExpressionReview& review) {
  return core::write_json_value(review);
}
nlohmann::json wire_write_math_preview_value(const MathPreview& preview) { return core::write_json_value(preview); }
nlohmann::json wire_write_equation_solution_value(const EquationSolution& solution) {
  return core::write_json_value(solution);
}

}  // namespace kelvra::app
