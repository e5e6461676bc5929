#pragma once

// The arguments of the review of a proposed sequence item, and of accepting
// it, read once at the command's edge. Reading never fails: a member given
// in a form the review refuses is kept as given, so the review refuses it
// at its own step and the refusals keep their order (sequences_review_item).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_ref.h"
#include "app/json/question_context_json.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::app {

// One entry of `parameters`; an entry that is not an object holds nothing.
struct SequenceParameterEntry {
  // "name" and "scalarSymbolId" when they are text.
  std::optional<std::string> name;
  std::optional<std::string> scalar_symbol_id;
  // "value" as given (null when left out), read by
  // read_sequence_parameter_value as the parameter command reads its values.
  core::JsonBox value;
};

struct SequenceReviewRequest {
  // "first" when it is an integer in the signed 64-bit range.
  std::optional<std::int64_t> first;
  // "last" as given: null for an unbounded sequence.
  std::optional<core::JsonGiven<std::int64_t>> last;
  // "name", "index", "text" and "mode" when they are text.
  std::optional<std::string> name;
  std::optional<std::string> index;
  std::optional<std::string> text;
  std::optional<std::string> mode;
  // "replaceItem" and "sourceFunction" as given, a reference only from an
  // object; "scopeRef" as given, read as the group reader reads it.
  std::optional<core::JsonGiven<ItemRef>> replace_item;
  std::optional<core::JsonGiven<ItemRef>> source_function;
  std::optional<core::JsonGiven<ScopeRef>> scope_ref;
  // "specification" when it is given at all, null included, with the
  // definition when it reads as one.
  std::optional<core::JsonGiven<core::SequenceSpecification>> specification;
  // "parameters", its value a list of entries when it is an array.
  std::optional<core::JsonGiven<std::vector<SequenceParameterEntry>>> parameters;
  std::optional<core::JsonGiven<std::string>> base_document_id;
  // "mappingConfirmed" and "fromDraft" of an accepted proposal when they
  // are booleans (each counts only as true), and "baseDraftId" when it is
  // text: the draft a proposal read from the draft was reviewed on.
  std::optional<bool> mapping_confirmed;
  std::optional<bool> from_draft;
  std::optional<std::string> base_draft_id;
};

const core::JsonRecord<SequenceParameterEntry>& json_record(core::JsonType<SequenceParameterEntry>);
const core::JsonRecord<SequenceReviewRequest>& json_record(core::JsonType<SequenceReviewRequest>);

// The record of `arguments`; arguments that are not an object name nothing.
SequenceReviewRequest read_sequence_review_request(const nlohmann::json& arguments);

}  // namespace kelvra::app
