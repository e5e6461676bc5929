#include "app/scalar_items/context_inputs.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/document/ids.h"
#include "app/store/receipts.h"
#include "core/algebra/periodic_description.h"
#include "core/algebra/scalar_family.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

const core::item::FunctionDefinition* function_definition(const core::ScalarItem& item) {
  return std::get_if<core::item::FunctionDefinition>(&item);
}

// A given value or evaluation argument rebuilt from its input: the exact
// value in normal form and the sources as given, an empty list without them.
// invalid_data when the value is absent or not an exact rational in bounds.
Result<nlohmann::json> rebuilt_value(const nlohmann::json* value, const nlohmann::json& holder) {
  if (value == nullptr) return std::unexpected(invalid_data_error());
  auto exact = core::wire_read_rational_struct_value(*value);
  if (!exact) return std::unexpected(invalid_data_error());
  const nlohmann::json* sources = core::json_member(holder, "sources");
  nlohmann::json rebuilt = nlohmann::json::object();
  rebuilt["value"] = core::wire_write_rational_value(*exact);
  rebuilt["sources"] = sources != nullptr ? *sources : nlohmann::json::array();
  return rebuilt;
}

// The target a context gets unless the inputs choose one: a function's
// argument; else the first scalar symbol that is not a periodic counter,
// falling back to the first scalar symbol when every one is.
std::optional<std::string> default_target(const core::ScalarReading& reading) {
  if (const auto* function = function_definition(reading.item)) return function->argument;
  const std::vector<std::string> set_aside = periodic_set_aside_symbols(reading.item);
  const core::ScalarSymbol* first_scalar = nullptr;
  for (const core::ScalarSymbol& symbol : reading.symbols) {
    if (symbol.role != "scalar") continue;
    if (std::ranges::find(set_aside, symbol.id) == set_aside.end()) return symbol.id;
    if (first_scalar == nullptr) first_scalar = &symbol;
  }
  if (first_scalar != nullptr) return first_scalar->id;
  return std::nullopt;
}

Result<void> check_target(const core::ScalarReading& reading, const std::optional<std::string>& target) {
  if (const auto* function = function_definition(reading.item); function && target != function->argument) {
    return std::unexpected(invalid_request_error("The target of this function is its declared argument."));
  }
  if (!target) return {};
  const bool belongs = std::ranges::any_of(reading.symbols, [&](const core::ScalarSymbol& symbol) {
    return symbol.id == *target && symbol.role != "function";
  });
  if (!belongs) return std::unexpected(invalid_request_error("Choose a symbol belonging to this item."));
  return {};
}

// A symbol is named by its id, or else by its written name.
const core::ScalarSymbol* named_symbol(const std::vector<core::ScalarSymbol>& symbols, const std::string& name) {
  for (const core::ScalarSymbol& symbol : symbols) {
    if (symbol.id == name) return &symbol;
  }
  for (const core::ScalarSymbol& symbol : symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

Result<std::vector<nlohmann::json>> read_given_value_inputs(const core::ScalarReading& reading,
                                                            const std::optional<std::string>& target,
                                                            const nlohmann::json& inputs) {
  std::vector<nlohmann::json> accepted;
  const nlohmann::json* given = core::json_member(inputs, "givenValues");
  if (given == nullptr || !given->is_array()) return accepted;
  for (const nlohmann::json& entry : *given) {
    auto named = require_text_field(entry, "symbolId");
    if (!named) return std::unexpected(std::move(named.error()));
    const core::ScalarSymbol* symbol = named_symbol(reading.symbols, *named);
    if (symbol == nullptr) return std::unexpected(invalid_request_error("The given symbol is absent from this item."));
    if (symbol->role != "scalar" || symbol->id == target) {
      return std::unexpected(
          invalid_request_error("A given value cannot overwrite a function, its bound argument, or the selected target."));
    }
    auto rebuilt = rebuilt_value(core::json_member(entry, "value"), entry);
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
    const bool repeated = std::ranges::any_of(
        accepted, [&](const nlohmann::json& earlier) { return earlier.at("symbolId") == symbol->id; });
    if (repeated) return std::unexpected(invalid_request_error("Choose one given value per symbol."));
    nlohmann::json value = nlohmann::json::object();
    value["symbolId"] = symbol->id;
    value["value"] = std::move((*rebuilt)["value"]);
    value["sources"] = std::move((*rebuilt)["sources"]);
    accepted.push_back(std::move(value));
  }
  return accepted;
}

}  // namespace

std::vector<std::string> periodic_set_aside_symbols(const core::ScalarItem& item) {
  return core::periodic_parameter_names(item);
}

Result<nlohmann::json> merge_context_inputs(const nlohmann::json& request_item, const nlohmann::json& explicit_inputs) {
  nlohmann::json merged = nlohmann::json::object();
  if (const nlohmann::json* previous = core::json_member(request_item, "previousContext")) {
    // Anything else could carry no context members, so the request is not
    // one the front end makes.
    if (!previous->is_object() && !previous->is_null()) return std::unexpected(invalid_data_error());
    if (previous->is_object()) merged = *previous;
  }

  const std::string* text = core::json_text_member(explicit_inputs, "text");
  if (text == nullptr) text = core::json_text_member(request_item, "text");
  const std::string* scope_id = core::json_text_member(request_item, "scopeId");
  auto reading = core::read_scalar_item(text != nullptr ? *text : std::string_view(),
                                        scope_id != nullptr ? *scope_id : std::string_view());
  if (reading) {
    const auto is_new_symbol = [&](const nlohmann::json& id, bool scalar_only) {
      return id.is_string() && std::ranges::any_of(reading->symbols, [&](const core::ScalarSymbol& symbol) {
               return symbol.id == id.get_ref<const std::string&>() && (!scalar_only || symbol.role == "scalar");
             });
    };
    nlohmann::json previous_target_value = nullptr;
    if (const auto previous_target = merged.find("targetSymbolId"); previous_target != merged.end()) {
      previous_target_value = *previous_target;
    }
    nlohmann::json kept_target = nullptr;
    if (const auto* function = function_definition(reading->item)) {
      kept_target = function->argument;
    } else if (is_new_symbol(previous_target_value, false)) {
      kept_target = previous_target_value;
    }
    if (kept_target != previous_target_value) merged["evaluationArgument"] = nullptr;
    merged["targetSymbolId"] = kept_target;

    if (auto given = merged.find("givenValues"); given != merged.end() && given->is_array()) {
      nlohmann::json kept = nlohmann::json::array();
      for (const nlohmann::json& entry : *given) {
        const nlohmann::json* symbol_id = core::json_member(entry, "symbolId");
        if (symbol_id != nullptr && is_new_symbol(*symbol_id, true) && *symbol_id != kept_target) kept.push_back(entry);
      }
      *given = std::move(kept);
    }
  }

  if (explicit_inputs.is_object()) {
    for (const auto& [key, value] : explicit_inputs.items()) merged[key] = value;
  }
  return merged;
}

Result<Context> read_context_inputs(std::string_view notebook_id, std::string_view scope_id,
                                    const core::ScalarReading& reading, const nlohmann::json& inputs) {
  core::Domain domain = core::Domain::Real;
  if (const nlohmann::json* member = core::json_member(inputs, "domain")) {
    auto read = core::wire_read_domain_value(*member);
    if (!read) return std::unexpected(invalid_data_error());
    domain = *read;
  }
  // Only equality and inequality make sense between complex numbers; joined
  // relations and definitions are left to the engines.
  if (const auto* relation = std::get_if<core::item::Relation>(&reading.item);
      domain == core::Domain::Complex && relation != nullptr && relation->op != "eq" && relation->op != "ne") {
    return std::unexpected(invalid_request_error("Order relations require the real domain."));
  }

  Context context;
  context.id = new_uuid_text();
  context.notebook_id = std::string(notebook_id);
  context.scope_id = std::string(scope_id);
  context.domain = domain;
  for (const core::ScalarSymbol& symbol : reading.symbols) {
    context.symbols.push_back(ContextSymbol{symbol.id, symbol.name, symbol.role});
  }

  context.target_symbol_id = default_target(reading);
  if (const std::string* chosen = core::json_text_member(inputs, "targetSymbolId")) context.target_symbol_id = *chosen;
  if (auto checked = check_target(reading, context.target_symbol_id); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  auto given = read_given_value_inputs(reading, context.target_symbol_id, inputs);
  if (!given) return std::unexpected(std::move(given.error()));
  context.given_values = std::move(*given);

  if (const nlohmann::json* argument = core::json_member(inputs, "evaluationArgument");
      argument != nullptr && !argument->is_null()) {
    const nlohmann::json* value = core::json_member(*argument, "value");
    auto rebuilt = rebuilt_value(value != nullptr ? value : argument, *argument);
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
    context.evaluation_argument = std::move(*rebuilt);
  }

  if (const nlohmann::json* assumptions = core::json_member(inputs, "assumptions");
      assumptions != nullptr && assumptions->is_array()) {
    auto refs = core::read_json_value<std::vector<ItemRef>>(*assumptions);
    if (!refs) return std::unexpected(invalid_data_error());
    context.assumptions = std::move(*refs);
  }
  return context;
}

core::ScalarReading scalar_reading_in_context(const core::ScalarItem& meaning, const Context& context) {
  core::ScalarReading reading;
  for (const ContextSymbol& symbol : context.symbols) reading.symbols.push_back({symbol.id, symbol.name, symbol.role});
  reading.item = meaning;
  return reading;
}

const nlohmann::json& scalar_meaning_family() {
  static const nlohmann::json family = {{"id", core::kScalarFamilyId}, {"version", 1}};
  return family;
}

nlohmann::json scalar_meaning_of_payload(nlohmann::json item_value) {
  return nlohmann::json{{"family", scalar_meaning_family()}, {"payload", std::move(item_value)}};
}

nlohmann::json scalar_context_meaning_value(const core::ScalarItem& item) {
  return scalar_meaning_of_payload(core::wire_write_scalar_item_value(item));
}

}  // namespace kelvra::app
