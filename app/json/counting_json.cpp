/*
 * Ties the counting types to their JSON keys and offers reading and writing as text or as a parsed
 * value, each call passing straight to the core codec. The tables decide what happens to unknown
 * keys and which keys may be left out, so a change of format is made there and not in the
 * functions below them. Two lookups expose the matching of a single key to callers that need it
 * alone.
 */
#include "app/json/counting_json.h"

#include "core/counting/specification_json.h"
#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

// Refuse makes an unknown key an error in a binding, whereas the context below passes over its own
// unknown keys. The name given to the table is "InputBinding", without the type's prefix.
const core::JsonRecord<CountingInputBinding>& json_record(core::JsonType<CountingInputBinding>) {
  using B = CountingInputBinding;
  static const core::JsonRecord<B> record(
      "InputBinding", JsonUnknownKeys::Refuse,
      {json_field<&B::parameter_id>("parameterId"), json_field<&B::binding>("binding"),
       json_field<&B::sources>("sources"),
       // Only a value copied from another item says where from.
       json_field<&B::copied_from>("copiedFrom", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<CountingContext>& json_record(core::JsonType<CountingContext>) {
  using C = CountingContext;
  // copiedFrom comes first, yet an array may leave it out: an empty array
  // then fails at the id, the first element it must hold.
  static const core::JsonRecord<C> record(
      "CountingContext", JsonUnknownKeys::Skip,
      {json_field<&C::copied_from>("copiedFrom", core::kJsonLeftOutWhenAbsent), json_field<&C::id>("id"),
       json_field<&C::notebook_id>("notebookId"), json_field<&C::scope_id>("scopeId"),
       json_field<&C::parent_id>("parentId"), json_field<&C::profile>("profile"),
       json_field<&C::scalar_scope>("scalarScope"), json_field<&C::bindings>("bindings")});
  return record;
}

const core::JsonRecord<CountingReviewAnswer>& json_record(core::JsonType<CountingReviewAnswer>) {
  // The fields come from the shared template; only the type and the record's name are set here.
  static const core::JsonRecord<CountingReviewAnswer> record =
      item_review_answer_record<CountingReviewAnswer>("CountingReviewAnswer");
  return record;
}

// Returns the value itself, with no error to check, while the text writers return a result that
// the caller must test.
nlohmann::json wire_write_counting_context_value(const CountingContext& context) {
  return core::write_json_value(context);
}

nlohmann::json wire_write_counting_review_answer_value(const CountingReviewAnswer& answer) {
  return core::write_json_value(answer);
}

core::JsonResult<std::string> wire_write_counting_context_json(const CountingContext& context) {
  return core::write_json_text(context);
}

core::JsonResult<std::string> wire_write_counting_input_binding_json(const CountingInputBinding& binding) {
  return core::write_json_text(binding);
}

core::JsonResult<CountingContext> wire_read_counting_context_json(std::string_view text) {
  return core::read_json_text<CountingContext>(text);
}

core::JsonResult<CountingContext> wire_read_counting_context_value(const nlohmann::json& value) {
  return core::read_json_value<CountingContext>(value);
}

core::JsonResult<CountingInputBinding> wire_read_counting_input_binding_json(std::string_view text) {
  return core::read_json_text<CountingInputBinding>(text);
}

// None of the tables above describes ValueBinding itself, so its keys are not set here.
core::JsonResult<ValueBinding> wire_read_counting_binding_json(std::string_view text) {
  return core::read_json_text<ValueBinding>(text);
}

core::JsonResult<ValueBinding> wire_read_counting_binding_value(const nlohmann::json& value) {
  return core::read_json_value<ValueBinding>(value);
}

// Returns a bare index because the context's table skips unknown keys, so one is no error.
std::size_t wire_read_counting_context_field(std::string_view key) {
  return core::skipping_record_field<CountingContext>(key);
}

// Returns a result because the binding's table refuses unknown keys, so the caller must check it
// before using the index.
core::JsonResult<std::size_t> wire_read_counting_input_binding_field(std::string_view key) {
  return core::match_json_record_field<CountingInputBinding>(key);
}

}  // namespace kelvra::app
