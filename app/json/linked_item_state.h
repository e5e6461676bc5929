#pragma once

// The state of a stored investigation item whose values come from its
// linked inputs (an integer, counting or probability item), as its
// workspace shows it, written only, keys sorted: {capability, context,
// dependenciesCurrent, inputs, item, notation, specification, values}; for
// an item whose payload does not read only {capability, context, item,
// notation}. The three families' states are declared below, from
// linked_item_state_record.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/json/counting_json.h"
#include "app/json/integers_json.h"
#include "app/json/item_answers.h"
#include "app/json/item_operation_answer.h"
#include "app/json/math_document_json.h"
#include "app/json/probability_context_json.h"
#include "core/counting/specification.h"
#include "core/integers/integer_records.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/probability/specification.h"

namespace kelvra::app {

// The members after `item` and `notation` are none for an item whose
// payload does not read, whose notation is then its authored text.
template <typename Context, typename Specification, typename Values>
struct LinkedItemState {
  ItemCapability capability;
  Context context;
  std::optional<bool> dependencies_current;  // whether the current document lists the item
  std::optional<InvestigationInputs> inputs;  // what a result depends on, as captured
  Item item;
  std::string notation;
  std::optional<Specification> specification;
  std::optional<Values> values;  // input id -> its value record
};

// Captured inputs written as their value (the text is not kept).
struct InvestigationInputsCodec {
  static bool read(const core::JsonNode& node, core::JsonReadContext& context, InvestigationInputs& out);
  static void write_text(const InvestigationInputs& inputs, core::JsonTextWriter& writer);
  static nlohmann::json write_value(const InvestigationInputs& inputs);
  static void write_value_into(const InvestigationInputs& inputs, nlohmann::json& out);
};

// The declaration of a family's state, `name` as failures show it;
// `ValuesCodec` writes its values.
template <typename State, typename ValuesCodec = core::JsonCodec<typename decltype(State::values)::value_type>>
core::JsonRecord<State> linked_item_state_record(std::string_view name) {
  using core::json_field;
  using core::kJsonLeftOutWhenAbsent;
  return core::JsonRecord<State>(
      name, core::JsonUnknownKeys::Refuse,
      {json_field<&State::capability>("capability"), json_field<&State::context>("context"),
       json_field<&State::dependencies_current>("dependenciesCurrent", kJsonLeftOutWhenAbsent),
       json_field<&State::inputs, core::JsonOptionalCodec<InvestigationInputsCodec>>("inputs",
                                                                                       kJsonLeftOutWhenAbsent),
       json_field<&State::item>("item"), json_field<&State::notation>("notation"),
       json_field<&State::specification>("specification", kJsonLeftOutWhenAbsent),
       json_field<&State::values, core::JsonOptionalCodec<ValuesCodec>>("values", kJsonLeftOutWhenAbsent)});
}

// The families' states. An integer item's values are the engine's inputs;
// a counting or probability item's are the value records its reader
// answers, kept as the engine wrote them.
using IntegerItemState = LinkedItemState<IntegerContext, IntegerSpecification, core::IntegerInputs>;
using CountingItemState = LinkedItemState<CountingContext, core::CountingSpecification, core::JsonBox>;
using ProbabilityItemState = LinkedItemState<ProbabilityContext, core::ProbabilitySpecification, core::JsonBox>;

const core::JsonRecord<IntegerItemState>& json_record(core::JsonType<IntegerItemState>);
const core::JsonRecord<CountingItemState>& json_record(core::JsonType<CountingItemState>);
const core::JsonRecord<ProbabilityItemState>& json_record(core::JsonType<ProbabilityItemState>);

// A state's values as it writes them.
nlohmann::json wire_write_linked_item_values(const core::IntegerInputs& values);
nlohmann::json wire_write_linked_item_values(const core::JsonBox& values);

nlohmann::json wire_write_integer_item_state_value(const IntegerItemState& state);
nlohmann::json wire_write_counting_item_state_value(const CountingItemState& state);
nlohmann::json wire_write_probability_item_state_value(const ProbabilityItemState& state);

}  // namespace kelvra::app
