#pragma once

// Stored versions of the probability contexts. A context's input bindings
// are the integer inputs' InputBinding records (integers_json.h): the same
// keys and the same Binding, whose local value the probability foundation
// reads as an exact rational text.
//
//   ProbabilityContext: copiedFrom (left out when absent), id, notebookId,
//     scopeId, parentId, profile, scalarScope, bindings. Unknown keys
//     skipped; parentId and scalarScope written as null when absent.
//   InputBinding: inputId, binding, sources, copiedFrom (left out when
//     absent). Unknown keys refused.
//
// So `copiedFrom` is the first key of a context and the last of a binding.
//
//   ProbabilityReviewAnswer: authoredText, baseDocumentId (null without a
//     document), baseDraftId, context, lawPreview, notation, specification,
//     values; an answer, written only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/integers_json.h"
#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/probability/specification.h"

namespace kelvra::app {

struct ProbabilityContext {
  std::optional<core::JsonBox> copied_from;  // not inspected here
  std::string id;
  std::string notebook_id;
  std::string scope_id;
  std::optional<std::string> parent_id;
  core::JsonBox profile;  // compared whole by the probability foundation; null included
  std::optional<ScopeRef> scalar_scope;
  std::vector<InputBinding> bindings;

  friend bool operator==(const ProbabilityContext&, const ProbabilityContext&) = default;
};

// What a review of a proposed probability item answers and an accepted
// proposal stores.
struct ReviewedProbabilityItem {
  core::ProbabilitySpecification specification;
  ProbabilityContext context;  // a new version: fresh id, the replaced context as parent
  std::string authored_text;   // the payload's `text` when a text, else empty
  core::JsonBox values;        // the input statuses of `context` the model was checked with
};

// The review shown before it is accepted: the reviewed item, the document
// and draft it was made on, and the first page of its law.
struct ProbabilityReviewAnswer {
  ReviewedProbabilityItem review;
  std::optional<std::string> base_document_id;
  std::string base_draft_id;
  core::JsonBox law_preview;  // the engine's "probability_law" page
  std::string notation;       // the specification's name in LaTeX
};

const core::JsonRecord<ProbabilityContext>& json_record(core::JsonType<ProbabilityContext>);

nlohmann::json wire_write_probability_context_value(const ProbabilityContext& context);
nlohmann::json wire_write_probability_review_answer_value(const ProbabilityReviewAnswer& answer);

// The stored text; it fails only past the nesting limit.
core::JsonResult<std::string> wire_write_probability_context_json(const ProbabilityContext& context);

// Either form: the object written above or the array of the eight values in
// declared order.
core::JsonResult<ProbabilityContext> wire_read_probability_context_json(std::string_view text);
core::JsonResult<ProbabilityContext> wire_read_probability_context_value(const nlohmann::json& value);
core::JsonResult<InputBinding> wire_read_probability_input_binding_value(const nlohmann::json& value);
core::JsonResult<ValueBinding> wire_read_probability_binding_json(std::string_view text);
core::JsonResult<ValueBinding> wire_read_probability_binding_value(const nlohmann::json& value);

// A key's position in declared order, or the field count for a key the
// context skips. The counting context has the same eight keys.
std::size_t wire_read_probability_context_field(std::string_view key);

}  // namespace kelvra::app
