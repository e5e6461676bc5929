#pragma once

// One registered operation run on one version of a scalar item in its
// recorded context: the catalogue check, the item's evaluation, the handler,
// and the rewriting of the record's shown texts into the notebook's notation.
// A run reads the document state and the request and changes neither, so
// runs may go on side by side.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/scalar_operation_request.h"
#include "app/operations/operation_questions.h"
#include "app/operations/operation_record.h"
#include "app/scalar_items/evaluation.h"
#include "core/notation.h"

namespace kelvra::app {

// True when some element of the catalogue `operations` has a text member
// "id" equal to `id`; the element's version is not looked at.
bool catalogue_has_operation_id(const nlohmann::json& operations, std::string_view id);

// Answers true once whoever asked for a run no longer wants its answer.
using OperationCancelCheck = std::function<bool()>;

// The run of the request {item, contextVersionId?, operation {id, version},
// arguments?} on the state. Refusals of the request are errors; failures of
// the mathematics come back inside the record. `notation` is handed to the
// handlers that write texts; the record returned is not yet localised.
// `canceled`, when given, is asked before the run starts its work and again
// once the item's evaluation is charged: a run asked to stop answers
// "canceled" and computes nothing further.
Result<OperationRecord> run_registered_operation(const MathDocumentState& state, const ScalarOperationRequest& request,
                                                 const core::Notation& notation,
                                                 const OperationCancelCheck& canceled = {});

// The identity checks answered on one working's document, kept for its
// judging: the marker asks whether a line follows from the last before it
// records the line as a step, and the step's handler asks the same check
// again. A check's record follows from the document version, the notation,
// the item and the arguments alone (no budget outlives a run), so the second
// asking is answered from the first. At most kKeptIdentityChecks are kept,
// and beside them at most kKeptItemEvaluations evaluations of the item
// versions questions were asked about.
inline constexpr std::size_t kKeptIdentityChecks = 512;
inline constexpr std::size_t kKeptItemEvaluations = 512;
std::shared_ptr<KeptIdentityChecks> new_kept_identity_checks();

// The run in the document's notation, the record localised on success. With
// `kept`, an identity check asked before on the same document version is
// answered as it was, and a new one is kept.
Result<OperationRecord> run_operation_in_notation(const MathDocumentState& state, const ScalarOperationRequest& request,
                                                  KeptIdentityChecks* kept = nullptr);
// The same, the record shared: a kept identity check is handed out, and a
// new one kept, without copying its record.
Result<std::shared_ptr<const OperationRecord>> share_operation_in_notation(const MathDocumentState& state,
                                                                           const ScalarOperationRequest& request,
                                                                           KeptIdentityChecks* kept = nullptr);

// find_slip as the question asks it, in the document's notation, without a
// request: the record run_operation_in_notation answers for the same one.
Result<OperationRecord> run_slip_question(const MathDocumentState& state, const SlipQuestion& question);
// check_value the same way.
Result<OperationRecord> run_value_question(const MathDocumentState& state, const ValueQuestion& question);
// small_steps the same way.
Result<OperationRecord> run_small_steps_question(const MathDocumentState& state, const SmallStepsQuestion& question);
// name_step the same way, answered by the name its record holds as
// `result`: none when the result is null.
Result<std::optional<std::string>> run_name_step_question(const MathDocumentState& state,
                                                          const NameStepQuestion& question);
// expand the same way, answered by the shown text of its record's result
// in the document's notation: none when the record holds no result.
Result<std::optional<std::string>> run_expand_question(const MathDocumentState& state, const ExpandQuestion& question);
// solve as the question asks it: the item's evaluation, whose complete
// solution set is the `result` solve's record holds (its shown texts not
// yet localised); null when the preparation fails and the record would
// hold no result. An item that is no equation is refused as solve refuses
// it.
Result<std::shared_ptr<const ScalarEvaluation>> prepare_solve_question(const MathDocumentState& state,
                                                                       const SolveQuestion& question);

// Rewrites in place every string member named "notation", at any depth, for
// the row; everything else is left as it is.
void localise_notation_members(nlohmann::json& value, const core::Notation& notation);
// The same in every generic value the record holds.
void localise_operation_record(OperationRecord& record, const core::Notation& notation);

}  // namespace kelvra::app
