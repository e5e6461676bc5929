#pragma once

// Answers about an investigation item that its families share, written
// only, keys sorted.
//
//   ItemReviewAnswer: the review of a proposed item whose values come from
//     its inputs (an integer or a counting item), shown before it is
//     accepted: {authoredText, baseDocumentId (null without a document),
//     baseDraftId, context, notation, specification, values}. Each family
//     names its answer and declares it beside its records, from
//     item_review_answer_record.
//   ItemCapability: what a workspace can show of an item: {availableViews
//     (left out for an item whose definition does not read), diagnostic
//     (null when nothing blocks), status}.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/errors.h"
#include "app/json/errors_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

template <typename Context, typename Specification>
struct ItemReviewAnswer {
  std::string authored_text;
  std::optional<std::string> base_document_id;
  std::string base_draft_id;
  Context context;
  std::string notation;
  Specification specification;
  core::JsonBox values;  // input id -> its value record, as the engine takes them
};

// The declaration of a family's answer, `name` as failures show it.
template <typename Answer>
core::JsonRecord<Answer> item_review_answer_record(std::string_view name) {
  using core::json_field;
  return core::JsonRecord<Answer>(
      name, core::JsonUnknownKeys::Refuse,
      {json_field<&Answer::authored_text>("authoredText"), json_field<&Answer::base_document_id>("baseDocumentId"),
       json_field<&Answer::base_draft_id>("baseDraftId"), json_field<&Answer::context>("context"),
       json_field<&Answer::notation>("notation"), json_field<&Answer::specification>("specification"),
       json_field<&Answer::values>("values")});
}

struct ItemCapability {
  std::optional<std::vector<std::string>> available_views;  // in tab order
  std::optional<AppError> diagnostic;                       // what blocks the item
  std::string status;                                       // "ready" | "unavailable"
};

// The capability of a readable item: "unavailable" with what blocks it,
// else "ready".
inline ItemCapability readable_item_capability(std::optional<AppError> blocking,
                                               std::vector<std::string> available_views) {
  const bool ready = !blocking;
  return ItemCapability{std::move(available_views), std::move(blocking), ready ? "ready" : "unavailable"};
}
// The capability of an item whose definition does not read: `failure`
// blocks it.
inline ItemCapability unreadable_item_capability(AppError failure) {
  return ItemCapability{std::nullopt, std::move(failure), "unavailable"};
}

inline const core::JsonRecord<ItemCapability>& json_record(core::JsonType<ItemCapability>) {
  using core::json_field;
  static const core::JsonRecord<ItemCapability> record(
      "ItemCapability", core::JsonUnknownKeys::Refuse,
      {json_field<&ItemCapability::available_views>("availableViews", core::kJsonLeftOutWhenAbsent),
       json_field<&ItemCapability::diagnostic>("diagnostic"), json_field<&ItemCapability::status>("status")});
  return record;
}

}  // namespace kelvra::app
