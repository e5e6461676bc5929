#pragma once

// Captured observations set beside a probability model of the same
// notebook: for every outcome, what was observed in one column of a data
// item's captured dataset and what the model expects of as many
// observations. Both sides meet on canonical outcome keys: "b:true" and
// "b:false" for event membership, "n:<exact number>" for values of a
// variable (data_cell_key_text's form), the atom's id (else the outcome's
// compact JSON text) for outcomes of the sample space, and
// "outside:<category>" for observed categories mapped outside the model.
// Nothing here writes; a failure leaves no trace.

#include <cstddef>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_json.h"
#include "app/json/data_request.h"
#include "app/json/item_request.h"
#include "core/budget.h"
#include "core/data/exact_number.h"
#include "core/data/records.h"

namespace kelvra::app {

struct CapturedRowView;

// Outcomes either side may hold: the model's page asked of the probability
// engine, and the observed bins of four frequency pages.
inline constexpr std::size_t kModelComparisonValueLimit = 256;
// Comparison rows one answer lists, from its `offset` on.
inline constexpr std::size_t kModelComparisonBinWindow = 64;
// Longest result path a claim on a comparison may give, in bytes.
inline constexpr std::size_t kComparisonClaimPathByteLimit = 512;

// Whether the probability context's `copiedFrom` says its model was
// estimated from exactly this comparison's observations: kind
// "estimatedFromData", captured.context.datasetVersionId the data
// context's dataset version, source.columnId the column's id, and
// source.recipe the request's `recipe` as JSON values (an absent member is
// null; 1 is not 1.0).
bool data_is_estimated_from_same_data(const DataContext& context, const core::data::Column& column,
                                      const DataRequest& request, const nlohmann::json& copied_from);

// "data_model_comparison" of the request's data `item`, `columnId`,
// `recipe` (handed to the frequency analysis; absent is null, which it
// refuses), `offset` (a non-negative integer, else 0) and `model` {item,
// contextId, mappingConfirmed, kind ("event", "variable" or "outcomes"),
// given, eventId, variableId, categoryMapping}. Answers the sorted-key
// object {bins (up to kModelComparisonBinWindow rows from `offset`), counts
// (the frequency analysis' counts), estimatedFromSameData, model (the
// request's), modelEvidence (the probability operation's whole result),
// modelSpecification, offset, totalBins, unitLabel (null when empty)}.
// Each row is {count, countDifference, expectedCount, frequency (null when
// nothing contributed), key, memberCount, outsideSupport, probability,
// rowIds (at most 256), value}, exact numbers as {numerator, denominator};
// rows come in byte-wise key order, a numeric column's by exact value.
// `bins` and `modelSpecification` come as prepared texts (core/json/format.h),
// which parse_prepared_json_texts reads back into those values.
// The confirmation is checked before the probability item's
// specification is read; the captured rows after the model's distribution
// is known. Engine failures keep their code and message.
Result<nlohmann::json> compare_data_with_model(const MathDocumentState& workspace, const DataRequest& request,
                                               core::ComputationBudget& budget);

// The same on `rows`, the rows view_captured_rows gave of the item's
// captured context (a data operation views them before it knows its
// kind), with the length of its JSON text (json_value_text_size) in
// `text_size`, counted from the lengths of its written members and of the
// evidence's rows, so the answer's size is checked without a walk over
// every row id it lists.
Result<nlohmann::json> compare_data_with_model(const MathDocumentState& workspace, const DataRequest& request,
                                               const CapturedRowView& rows, core::ComputationBudget& budget,
                                               std::size_t& text_size);

// The places of the shown values (each {kind, value}) in ascending exact
// value, equal values (0.5 and 1/2) in their given order. Each number is
// read once before sorting; a value without one fails with invalid_data.
Result<std::vector<std::size_t>> comparison_value_order(const std::vector<const nlohmann::json*>& shown);

// The rows of a numeric column in ascending exact value, equal values in
// their given order. Each row's number is read once before sorting; a row
// without one fails with invalid_data and leaves the rows as they were.
Result<void> sort_comparison_rows_by_value(std::vector<nlohmann::json>& rows);

// "check_data_claim" with a claim on a model comparison: the request's
// `item` and `claim` {arguments, path, value, relation}. The comparison
// runs first on the claim's `arguments` (an object, else invalid_request
// "Supply comparison arguments.") with the request's `item` in place of
// theirs; then the JSON Pointer `path` (at most
// kComparisonClaimPathByteLimit bytes) picks the actual number out of its
// result, and the proposed `value` (an exact data number's text or pair)
// is compared with it under `relation` ("eq" when absent or not text).
// Answers {actual, evidence (the comparison), proposed, relation, status
// "checked" | "refuted"}.
Result<nlohmann::json> check_data_comparison_claim(const MathDocumentState& workspace, const DataRequest& request,
                                                   core::ComputationBudget& budget);

}  // namespace kelvra::app
