#pragma once

// What the sequence workspace is answered about one sequence item, written
// only, keys sorted.
//
//   SequenceReviewAnswer: the review of a proposed item shown before it is
//     accepted: {authoredText, baseDocumentId (null without a document),
//     baseDraftId, context, notation, preview, specification, totality}.
//   SequenceItemState: the state of a stored item: {capability, context,
//     dependenciesCurrent, inputs, item, notation, specification, totality,
//     values}; for an item whose definition does not read only {capability,
//     context, item, notation}.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_answers.h"
#include "app/json/math_document_json.h"
#include "app/json/sequences_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"
#include "core/sequences/totality.h"

namespace kelvra::app {

// What accepting the proposal would store, the document and draft it was
// made on, its first terms and whether every term has a value.
struct SequenceReviewAnswer {
  std::string authored_text;
  std::optional<std::string> base_document_id;
  std::string base_draft_id;
  SequenceContext context;
  std::string notation;  // the definition in LaTeX
  // The engine's "sequence_terms" of the first terms, or {diagnostic} when
  // they are not computed.
  core::JsonBox preview;
  core::SequenceSpecification specification;
  core::SequenceTotality totality;
};

// The item with its recorded context and what its definition gives; the
// members after `item` and `notation` are none for an item whose definition
// does not read, whose notation is then its authored text.
struct SequenceItemState {
  ItemCapability capability;
  SequenceContext context;
  std::optional<bool> dependencies_current;  // whether the current document lists the item
  std::optional<core::JsonBox> inputs;       // what a result depends on, as captured
  Item item;
  std::string notation;  // the definition in LaTeX
  std::optional<core::SequenceSpecification> specification;
  std::optional<core::SequenceTotality> totality;
  std::optional<core::ParameterValues> values;
};

const core::JsonRecord<SequenceReviewAnswer>& json_record(core::JsonType<SequenceReviewAnswer>);
const core::JsonRecord<SequenceItemState>& json_record(core::JsonType<SequenceItemState>);

nlohmann::json wire_write_sequence_review_answer_value(const SequenceReviewAnswer& answer);
nlohmann::json wire_write_sequence_item_state_value(const SequenceItemState& state);

}  // namespace kelvra::app
