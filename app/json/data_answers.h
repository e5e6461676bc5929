#pragma once

// Answers of the data family, written only, keys sorted.
//
//   CapturedDataContext: what a data item's analyses depend on, the inputs
//     every answer about it carries: {context, dataset, documentId (null
//     without a current document), item, profile {id, version 1},
//     sourceRevisionId}. The rows are not in it, nor the specification.
//   DataItemView: the answer of reading a data item: {capability (the seven
//     views, status "ready"), context, dataset, inputs (the captured
//     context), item, notation (the item's authored text), specification}.
//   DataReviewAnswer: the review of a proposed dataset, before it is
//     accepted: {baseDocumentId (null without a current document),
//     baseDraftId, importId (the request's, as it gave it), quality,
//     rowCount, rows (the first rows), specification}.
//   EmpiricalModelAnswer: a probability model proposed from one column of
//     the captured data: {bindings, estimatedFrom (the captured context),
//     sourceData {columnId, contextId, item, recipe (null when absent)},
//     specification}.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/data_json.h"
#include "app/json/data_request.h"
#include "app/json/integers_json.h"
#include "app/json/item_ref.h"
#include "app/json/math_document_json.h"
#include "core/data/records.h"
#include "core/json/json_box.h"
#include "core/probability/specification.h"

namespace kelvra::app {

struct CapturedDataContext {
  DataContext context;
  DataVersion dataset;                     // the version the context reads
  std::optional<std::string> document_id;  // none without a current document
  Item item;
  std::string source_revision_id;
};

nlohmann::json write_captured_data_context_value(const CapturedDataContext& captured);

struct DataItemView {
  CapturedDataContext inputs;
  core::data::DataSpecification specification;
};

nlohmann::json write_data_item_view(const DataItemView& view);

struct DataReviewAnswer {
  std::optional<std::string> base_document_id;  // none without a current document
  std::string base_draft_id;
  core::JsonBox quality;    // the engine's data_quality result over every row
  std::size_t row_count = 0;
  std::vector<core::data::Row> rows;  // the excerpt shown
  core::data::DataSpecification specification;
};

// The answer with the request it reviewed, whose importId it echoes.
nlohmann::json write_data_review_answer(const DataReviewAnswer& answer, const DataRequest& request);

struct EmpiricalModelAnswer {
  core::ProbabilitySpecification specification;
  std::vector<InputBinding> bindings;  // each weight, then each value of a numeric column
  // The request the model was proposed from: sourceData echoes its recipe.
  DataRequest request;
  // sourceData's item (the version found) and column; its contextId is the
  // captured context's.
  ItemRef item;
  std::string column_id;
  CapturedDataContext estimated_from;
};

nlohmann::json write_empirical_model_answer(const EmpiricalModelAnswer& answer);

}  // namespace kelvra::app
