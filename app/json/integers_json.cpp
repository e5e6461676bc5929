/*
 * Declares the JSON form of integer contexts, their bindings, specifications and review answers,
 * and offers thin functions that write and read them. Each declaration is found by overload
 * through its `JsonType` argument and serves both directions, so a key is spelled in one place.
 * The functions at the end hand over to the core templates, which look the declaration up by the
 * type they are given. Value writers return generic JSON directly, while text writers and readers
 * return a result that can carry a failure.
 */
#include "app/json/integers_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::json_field;
using core::json_variant;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;

// The first string of a variant is its tag in the JSON; the second is its name for messages. Since
// each variant refuses keys it does not know, a `local` binding that also carries `symbolId` fails
// instead of losing the symbol silently.
const core::JsonTaggedFamily<ValueBinding>& json_tagged(core::JsonType<ValueBinding>) {
  static const core::JsonTaggedFamily<ValueBinding> family(
      "Binding", {
                     json_variant("local", "Local", JsonUnknownKeys::Refuse,
                                  {json_field<&binding::Local::value>("value")}),
                     json_variant("scalar", "Scalar", JsonUnknownKeys::Refuse,
                                  {json_field<&binding::Scalar::symbol_id>("symbolId")}),
                 });
  return family;
}

// `copiedFrom` may be missing when read, and a binding without it is written without the key, not
// with a null. The key has to be declared all the same, because this record refuses unknown ones.
const core::JsonRecord<InputBinding>& json_record(core::JsonType<InputBinding>) {
  static const core::JsonRecord<InputBinding> record(
      "InputBinding", JsonUnknownKeys::Refuse,
      {json_field<&InputBinding::input_id>("inputId"), json_field<&InputBinding::binding>("binding"),
       json_field<&InputBinding::sources>("sources"),
       // Only a binding copied from another item says where from.
       json_field<&InputBinding::copied_from>("copiedFrom",
                                              {JsonPresence::OptionalWithDefault, JsonOmit::WhenAbsent})});
  return record;
}

// Skipping covers the context's own keys. Nested records follow their own declarations, so an
// extra key accepted here can still make the reading fail inside a binding.
const core::JsonRecord<IntegerContext>& json_record(core::JsonType<IntegerContext>) {
  using C = IntegerContext;
  static const core::JsonRecord<C> record(
      "IntegerContext", JsonUnknownKeys::Skip,
      {json_field<&C::id>("id"), json_field<&C::notebook_id>("notebookId"), json_field<&C::scope_id>("scopeId"),
       json_field<&C::parent_id>("parentId"), json_field<&C::profile>("profile"),
       json_field<&C::scalar_scope>("scalarScope"), json_field<&C::bindings>("bindings")});
  return record;
}

const core::JsonRecord<NamedInput>& json_record(core::JsonType<NamedInput>) {
  static const core::JsonRecord<NamedInput> record(
      "NamedInput", JsonUnknownKeys::Refuse,
      {json_field<&NamedInput::id>("id"), json_field<&NamedInput::name>("name")});
  return record;
}

// The record's name in JSON messages is `Specification`, not the C++ type's name, so renaming the
// type leaves those messages as they are.
const core::JsonRecord<IntegerSpecification>& json_record(core::JsonType<IntegerSpecification>) {
  static const core::JsonRecord<IntegerSpecification> record(
      "Specification", JsonUnknownKeys::Refuse,
      {json_field<&IntegerSpecification::kind>("kind"), json_field<&IntegerSpecification::name>("name"),
       json_field<&IntegerSpecification::inputs>("inputs")});
  return record;
}

// The fields come from a shared template that is given the answer type, so a change to them there
// reaches the other answers built with it. The result is held in a static because the function
// returns a reference, which would dangle if it pointed to a temporary.
const core::JsonRecord<IntegerReviewAnswer>& json_record(core::JsonType<IntegerReviewAnswer>) {
  static const core::JsonRecord<IntegerReviewAnswer> record =
      item_review_answer_record<IntegerReviewAnswer>("IntegerReviewAnswer");
  return record;
}

nlohmann::json wire_write_integer_context_value(const IntegerContext& context) {
  return core::write_json_value(context);
}

nlohmann::json wire_write_input_binding_value(const InputBinding& binding) { return core::write_json_value(binding); }

nlohmann::json wire_write_binding_value(const ValueBinding& binding) { return core::write_json_value(binding); }

nlohmann::json wire_write_integer_specification_value(const IntegerSpecification& specification) {
  return core::write_json_value(specification);
}

nlohmann::json wire_write_integer_review_answer_value(const IntegerReviewAnswer& answer) {
  return core::write_json_value(answer);
}

// The text has its keys in the order of the declaration, unlike the value writer's sorted ones, so
// moving a field in the record changes the text written here.
core::JsonResult<std::string> wire_write_integer_context_json(const IntegerContext& context) {
  return core::write_json_text(context);
}

core::JsonResult<std::string> wire_write_binding_json(const ValueBinding& binding) {
  return core::write_json_text(binding);
}

core::JsonResult<IntegerContext> wire_read_integer_context_json(std::string_view text) {
  return core::read_json_text<IntegerContext>(text);
}

// Returns a bare position, not a result, because the context skips unknown keys and such a key is
// therefore no failure.
std::size_t wire_read_integer_context_field(std::string_view key) {
  return core::skipping_record_field<IntegerContext>(key);
}

// A binding refuses unknown keys, so the lookup has to be able to fail and the caller must check
// the result before using the position. Changing either record between skipping and refusing means
// changing its lookup as well.
core::JsonResult<std::size_t> wire_read_input_binding_field(std::string_view key) {
  return core::match_json_record_field<InputBinding>(key);
}

}  // namespace kelvra::app
