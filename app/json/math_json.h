#pragma once

// The notebook's current mathematics: the chain of math revisions, the
// evaluation at a chosen argument, and the two answers built around the
// polynomial analysis (the review of typed input and the parameter preview).
// The analysis itself, MathResult, is a core record (core/wire/math_result_json.h).
//
//   MathRevision      id, parentId (null), candidateId (null), expression, acceptedInput,
//                     inputProfile, evaluationArgument (each left out), parameter, domain,
//                     reason, createdAt (left out)
//   Evaluation        argument, value
//   ExpressionReview  expression, proposedParameter (null), inputProfile, statements,
//                     proposedEvaluationArgument (null), evaluation (null), result
//   InputStatement    kind "polynomial" {text, expression} | "parameter" {text, name, value}
//                     | "evaluation" {text, variable, value}
//   MathPreview       mathRevisionId, result, evaluation (null)
//   EquationSolution  targetSymbolId, targetName, notation, result, left, right, evaluation
//                     (each null when absent), exactSolutions, verification; an answer
//                     only, never stored

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/polynomial_lines/math_result.h"
#include "core/rational.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

struct MathRevision {
  std::string id;
  std::optional<std::string> parent_id;     // the previous revision
  std::optional<std::string> candidate_id;  // the recognition candidate it came from
  std::string expression;
  std::optional<std::string> accepted_input;
  std::optional<std::string> input_profile;
  std::optional<core::BoundedRational> evaluation_argument;
  core::BoundedRational parameter;
  core::Domain domain = core::Domain::Real;
  std::string reason;  // why the revision was made, as the command applier names it
  std::optional<std::string> created_at;

  friend bool operator==(const MathRevision&, const MathRevision&) = default;
};

struct Evaluation {
  core::BoundedRational argument;
  core::BoundedRational value;

  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

namespace input_statement {

struct Polynomial {
  std::string text;
  std::string expression;

  friend bool operator==(const Polynomial&, const Polynomial&) = default;
};

struct Parameter {
  std::string text;
  std::string name;
  core::BoundedRational value;

  friend bool operator==(const Parameter&, const Parameter&) = default;
};

struct Evaluation {
  std::string text;
  std::string variable;
  core::BoundedRational value;

  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

}  // namespace input_statement

// One statement read from typed input.
struct InputStatement
    : std::variant<input_statement::Polynomial, input_statement::Parameter, input_statement::Evaluation> {
  using variant::variant;
};

// The review of typed input against the current mathematics.
struct ExpressionReview {
  std::string expression;
  std::optional<core::BoundedRational> proposed_parameter;
  std::string input_profile;
  std::vector<InputStatement> statements;
  std::optional<core::BoundedRational> proposed_evaluation_argument;
  std::optional<Evaluation> evaluation;
  core::MathResult result;

  friend bool operator==(const ExpressionReview&, const ExpressionReview&) = default;
};

// The analysis of the current revision under another parameter or domain.
struct MathPreview {
  std::string math_revision_id;
  core::MathResult result;
  std::optional<Evaluation> evaluation;

  friend bool operator==(const MathPreview&, const MathPreview&) = default;
};

// A scalar item solved for its target symbol: the analysis of the whole
// relation and of each side, the value at the evaluation argument, the
// solution set as the solving engine gave it, and the verification lines.
struct EquationSolution {
  std::string target_symbol_id;
  std::string target_name;
  std::string notation;
  core::MathResult result;
  std::optional<core::MathResult> left;
  std::optional<core::MathResult> right;
  std::optional<core::BoundedRational> evaluation;
  core::JsonBox exact_solutions;  // passed through unchanged
  std::vector<std::string> verification;

  friend bool operator==(const EquationSolution&, const EquationSolution&) = default;
};

const core::JsonRecord<MathRevision>& json_record(core::JsonType<MathRevision>);
const core::JsonRecord<Evaluation>& json_record(core::JsonType<Evaluation>);
const core::JsonTaggedFamily<InputStatement>& json_tagged(core::JsonType<InputStatement>);
const core::JsonRecord<ExpressionReview>& json_record(core::JsonType<ExpressionReview>);
const core::JsonRecord<MathPreview>& json_record(core::JsonType<MathPreview>);
const core::JsonRecord<EquationSolution>& json_record(core::JsonType<EquationSolution>);

nlohmann::json wire_write_math_revision_value(const MathRevision& revision);
core::JsonResult<std::string> wire_write_math_revision_json(const MathRevision& revision);
nlohmann::json wire_write_evaluation_value(const Evaluation& evaluation);
core::JsonResult<std::string> wire_write_evaluation_json(const Evaluation& evaluation);
nlohmann::json wire_write_expression_review_value(const ExpressionReview& review);
nlohmann::json wire_write_math_preview_value(const MathPreview& preview);
nlohmann::json wire_write_equation_solution_value(const EquationSolution& solution);

}  // namespace kelvra::app
