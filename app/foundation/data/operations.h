#pragma once

// The one road by which any analysis of a data item is computed: the item's
// captured context is proven intact and current, the operation runs on the
// rows of the captured dataset version, and the answer records what was run
// on what. Nothing is stored.

#include <cstddef>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/json/item_operation_answer.h"
#include "app/json/item_request.h"
#include "core/budget.h"

namespace kelvra::app {

// An answer's compact JSON text may take this many bytes; one more is
// result_limit "Use a smaller result window within 256 KiB.".
inline constexpr std::size_t kDataOperationAnswerMaxBytes = kRecordMaxBytes;

// Runs the request's `operation` on its item's captured rows and answers
// its record: the request as run, its inputs (the captured context, with the
// probability model's captured context under `model` for
// "data_model_comparison"), the operation, the data profile and the result. In order: the item
// lookup, the item's stored diagnostic, the captured context, the
// specification, a `contextId` other than the context's (invalid_request
// "Choose the captured context."), a `datasetVersionId` other than its
// version's ("Use the captured dataset version."), the captured rows, the
// membership rewrite of a "data_rows" request with a `membership` object
// (its recipe replaces the request's), "Missing operation.", a context
// profile other than data_profile_value() ("This Data context requires a
// compatible profile."), then the row selections of the claim's recipe
// filter and of the request's recipe filter (check_row_selection_versions).
// "data_model_comparison" is compare_data_with_model's and a claim naming
// it check_data_comparison_claim's (comparison.h), both on the request as
// run; every other name goes to the data engine, whose failures keep their
// code and message. The model's captured context (load_probability_item_context_written
// of `model`.`item`) is built after the result, its refusal last but for the
// size.
// A comparison's answer comes as values all through, for a caller inside
// the program that reads its members.
Result<ItemOperationAnswer> run_data_operation(const MathDocumentState& workspace, const DataRequest& request,
                                               core::ComputationBudget& budget);

// The same answer for the reply writer: a comparison's largest members come
// as the prepared texts compare_data_with_model writes, which the reply
// copies as they are.
Result<ItemOperationAnswer> run_data_operation_written(const MathDocumentState& workspace, const DataRequest& request,
                                                       core::ComputationBudget& budget);

// run_data_operation_written given the request's captured context as
// build_captured_data_context made it, which its answer takes as its
// `inputs` (the model's context added) instead of writing it again.
Result<ItemOperationAnswer> run_data_operation_on_inputs(const MathDocumentState& workspace,
                                                         const DataRequest& request, InvestigationInputs inputs,
                                                         core::ComputationBudget& budget);

// The most captured rows of a summary that is computed where its request is
// held, not handed to a blocking thread: a summary sorts its values once, and
// this many take well under a millisecond.
inline constexpr std::uint64_t kShortDataSummaryRowLimit = 500;

// Whether the request's work is small before it starts: a summary of an item
// whose captured dataset version has at most kShortDataSummaryRowLimit rows.
// False for anything the operation would refuse, which then refuses in its
// own words.
bool data_operation_runs_short(const MathDocumentState& workspace, const DataRequest& request);

}  // namespace kelvra::app
