#pragma once

// What the tutor is told of a data item, or of one element of an analysis
// of it that the student selected: the item's notation and captured inputs,
// the analysis with its counts and conventions, the selected element and a
// short excerpt of the rows behind it. Built from the loaded workspace, sent
// with the question and never stored.

#include <cstddef>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/json/item_request.h"

namespace kelvra::app {

// Rows of the excerpt, and the bytes each row's preview may take.
inline constexpr std::size_t kDataQuestionExcerptRows = 32;
inline constexpr std::size_t kDataQuestionExcerptRowBytes = 32768;
// A selection's result path longer than this is refused.
inline constexpr std::size_t kDataQuestionPathMaxBytes = 512;
// The compact text of the context, before `excerptLimit` joins it.
inline constexpr std::size_t kDataQuestionContextMaxBytes = 65536;

// The request names the data `item`; the selection, when there is one, may
// hold `arguments` (the analysis, "data_quality" when it is not an object)
// and `resultPath` (a JSON pointer into that analysis's result, the whole
// result when it is not a text or empty). Answers {analysis {convention,
// counts, operation, recipe, unitLabel}, excerptLimit 32, inputs (the
// captured context), interpretationState "accepted-data", notation,
// rowExcerpt (the first 32 rows the analysis's recipe keeps, previewed:
// the element's member rows when the path names an element of an analysis
// with members), selectedResult,
// selection (null without one)}. Refusals in order: the item lookup, the
// captured context, "Selection cannot replace its captured target." (an
// analysis naming item, notebookId or contextId), the analysis, "Use a
// bounded selection." (a path past 512 bytes), "Choose a captured result.",
// "The captured dataset context is unavailable.", the row listing, "Choose
// a smaller aggregate or row selection for the Companion." past 64 KiB. Each run has a budget of its
// own.
Result<nlohmann::json> build_data_question_context(const MathDocumentState& workspace, const DataRequest& request,
                                                   const std::optional<nlohmann::json>& selection);

}  // namespace kelvra::app
