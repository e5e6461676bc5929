/*
 * Applies a request's givens to the context of a shared group, one after another and in place.
 * Each given is resolved to a symbol, declared if it is new; the symbol's earlier value is
 * dropped, and a value that is present is read exactly and appended. Entries the request did not
 * name are then reshaped along with the new ones, so the whole list leaves in one form.
 */
#include "app/foundation/geometry/given_values.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/exact_inputs/request_inputs.h"
#include "app/identity/connected.h"
#include "app/identity/geometry.h"
#include "app/scalar_items/review_helpers.h"
#include "core/expr.h"
#include "core/functions/function_expr_json.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The ASCII ranges are compared directly, so the result does not depend on the locale, and a
// letter outside ASCII is refused by its bytes.
bool given_name_is_identifier(std::string_view name) {
  if (name.empty() || name.size() > kSharedGivenNameBytesMax) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_') return false;
  }
  return true;
}

// The symbol a given names: the first whose id is the key or whose name is
// the key's display name, else a new scalar symbol of the group.
Result<std::string> given_symbol_id(const std::string& key, Context& context) {
  const std::string_view display = core::symbol_display_name(key);
  for (const ContextSymbol& symbol : context.symbols) {
    // In group S the keys a and S:a both find the symbol S:a. Just the display name is compared
    // with the symbol's name, so the prefix of the key need not be that of the group.
    if (symbol.id != key && symbol.name != display) continue;
    if (symbol.role != "scalar") return std::unexpected(invalid_request_error("Give a value to a scalar symbol."));
    return symbol.id;
  }
  // Only a new symbol gets this check; a key that matched an existing symbol has already returned
  // above.
  if (!given_name_is_identifier(display)) {
    return std::unexpected(invalid_request_error("Choose an identifier for this given."));
  }
  // The id is built from the group's scope and the display name, so b given to group S becomes S:b
  // whatever prefix the key had.
  ContextSymbol declared{.id = context.scope_id + ":" + std::string(display),
                         .name = std::string(display),
                         .role = "scalar"};
  context.symbols.push_back(declared);
  return declared.id;
}

// Older entries hold a bare exact rational; every entry leaves in expression
// form. An entry without a value is dropped: a null rational would not read,
// and the whole group would fail with it.
std::vector<nlohmann::json> given_values_in_expression_form(std::vector<nlohmann::json> values) {
  // A missing key and a null value look the same here. This has to run before the loop below,
  // where value["value"] would insert a null under a missing key and wrap it as a rational.
  std::erase_if(values, [](const nlohmann::json& value) {
    const nlohmann::json& given = core::json_member_or_null(value, "value");
    return given.is_null();
  });
  for (nlohmann::json& value : values) {
    nlohmann::json& given = value["value"];
    // A `kind` marks a value already in expression form. A bare rational is moved into the new
    // object before the assignment overwrites it.
    if (!given.is_object() || !given.contains("kind")) {
      given = nlohmann::json{{"kind", "rational"}, {"value", std::move(given)}};
    }
  }
  return values;
}

}  // namespace

Result<bool> review_shared_given_values(const GeometryItemRequest& request, Context& context,
                                        core::ComputationBudget& budget) {
  const nlohmann::json& givens = request.given_values;
  if (!givens.is_array()) return false;
  if (givens.size() > kGroupGivenValuesMax) {
    return std::unexpected(invalid_request_error("Use at most sixteen shared givens."));
  }
  // Holds resolved symbol ids instead of the names as written, so a and S:a in one request count
  // as the same given.
  std::set<std::string, std::less<>> named;
  for (const nlohmann::json& given : givens) {
    const std::string* key = core::json_text_member(given, "name");
    if (key == nullptr) key = core::json_text_member(given, "symbolId");
    if (key == nullptr) return std::unexpected(invalid_request_error("Name the shared given."));
    auto symbol_id = given_symbol_id(*key, context);
    if (!symbol_id) return std::unexpected(std::move(symbol_id.error()));
    if (!named.insert(*symbol_id).second) return std::unexpected(invalid_request_error("Supply each given once."));

    // The old value goes before the new one is looked at, so that a given without a value still
    // clears it and a given with one never leaves two entries.
    remove_given_values_for(context, *symbol_id);
    const nlohmann::json& value = core::json_member_or_null(given, "value");
    if (value.is_null()) continue;
    auto read = read_function_input_value(value, budget);
    if (!read) return std::unexpected(std::move(read.error()));
    const nlohmann::json& sources = core::json_member_or_null(given, "sources");
    nlohmann::json entry = nlohmann::json::object();
    entry["symbolId"] = *symbol_id;
    entry["value"] = core::wire_write_function_expr_value(*read);
    entry["sources"] = given.contains("sources") ? sources : nlohmann::json::array();
    context.given_values.push_back(std::move(entry));
  }
  // This also runs when the list of givens is empty, as the older entries may still need
  // reshaping.
  context.given_values = given_values_in_expression_form(std::move(context.given_values));
  context.version = 2;
  return true;
}

}  // namespace kelvra::app
