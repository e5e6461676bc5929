#pragma once

// A probability model proposed from the observed distribution of one column
// of a data item's captured dataset: one atomic outcome for each distinct
// complete value, weighted by its exact relative frequency, and, for a
// numeric column, a random variable "X" taking each observed value. The
// proposal is shown to the student by prepare_empirical_probability and
// computed again when a probability review says it was estimated from data,
// so that only the exact frequencies can be accepted. Nothing is stored.

#include <cstddef>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_answers.h"
#include "app/json/data_request.h"
#include "app/json/item_request.h"

namespace kelvra::app {

// Distinct complete values an empirical model may have: the atom outcomes a
// probability space holds.
inline constexpr std::size_t kEmpiricalModelValueLimit = 256;
// The frequency table is read in pages of this many bins, always
// kEmpiricalModelValueLimit / kEmpiricalModelPageBins pages.
inline constexpr std::size_t kEmpiricalModelPageBins = 64;

// The request names the data `item` (optional `contextVersionId`), the
// `columnId` and optional `recipe` (null counts as absent, as the proposal's
// own `sourceData` records it); its other keys go with every frequency
// page. Answers the proposal with the data it was estimated from. The
// name ("Empirical " and the data's name), the experiment ("Estimated from
// observations: " and the observation unit), the outcome labels and the
// variable's name are cut between characters to what a probability
// specification may hold; weights and values stay exact.
// Refusals in order: the item lookup, the specification, "Missing
// columnId.", the column lookup (missing_column), each page's analysis,
// "An empirical model supports at most 256 complete values.", "An empirical
// model needs at least one contributing observation.", "Invalid empirical
// value." (a bin value that is no exact number), invalid_data (a frequency
// that is none), then the captured context lookups. Each page runs on a
// budget of its own.
Result<EmpiricalModelAnswer> build_empirical_model(const MathDocumentState& workspace, const DataRequest& request);

}  // namespace kelvra::app
