/*
 * Turns request JSON into typed context members and refuses what cannot be read. Given values take
 * the longest path: each element is resolved to a symbol of the context, compared with the value
 * already stored for it, and parsed and rewritten only when the two differ. The relation checks
 * read the meanings of items, so they need a workspace in which the group's members can be found,
 * and they run after the inputs because they judge the resulting assumptions and domain. Checks
 * stop at the first error and return it.
 */
#include "app/foundation/connected/context_inputs.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/group_links/references.h"
#include "app/identity/connected.h"
#include "app/json/command_arguments.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// The exact value of a stored given value in either of its forms, or none
// when it is no rational.
std::optional<core::BoundedRational> stored_given_rational(const nlohmann::json& value) {
  const nlohmann::json* rational = &value;
  // A `kind` member marks the wrapped form, and any kind other than "rational" has no exact value
  // here. Without `kind` the whole JSON value is read as a bare rational, so {kind: "real", value:
  // "sqrt(2)"} gives none while both forms of 1/2 give 1/2.
  if (const nlohmann::json* kind = core::json_member(value, "kind")) {
    if (!kind->is_string() || kind->get_ref<const std::string&>() != "rational") return std::nullopt;
    rational = &core::json_member_or_null(value, "value");
  }
  auto read = core::wire_read_rational_struct_value(*rational);
  if (!read) return std::nullopt;
  return std::move(*read);
}

// Accepts a symbol's id or its name, so "S:x" and "x" can reach the same symbol. The first match
// in list order wins. The pointer refers into `context.symbols` and lasts only as long as that
// list is unchanged.
const ContextSymbol* context_symbol_named(const Context& context, const std::string& named) {
  for (const ContextSymbol& symbol : context.symbols) {
    if (symbol.id == named || symbol.name == named) return &symbol;
  }
  return nullptr;
}

const nlohmann::json* stored_given_of(const Context& context, const std::string& symbol_id) {
  for (const nlohmann::json& entry : context.given_values) {
    const std::string* id = core::json_text_member(entry, "symbolId");
    if (id != nullptr && *id == symbol_id) return &entry;
  }
  return nullptr;
}

// Builds the complete replacement list without touching the context, so one bad element refuses
// the whole input. An empty list is valid and yields an empty result, which removes the stored
// values.
Result<std::vector<nlohmann::json>> read_group_given_values(const Context& context, const nlohmann::json& given) {
  if (!given.is_array()) return std::unexpected(invalid_request_error("Supply a list of exact given values."));
  // Counted before any element is read, so an overlong list gets this message even if its elements
  // are also faulty.
  if (given.size() > kGroupGivenValuesMax) {
    return std::unexpected(invalid_request_error("Use at most sixteen given values."));
  }
  std::vector<nlohmann::json> accepted;
  accepted.reserve(given.size());
  for (const nlohmann::json& element : given) {
    auto named = require_text_field(element, "symbolId");
    if (!named) return std::unexpected(std::move(named.error()));
    const ContextSymbol* symbol = context_symbol_named(context, *named);
    if (symbol == nullptr) return std::unexpected(invalid_request_error("Choose a symbol in the shared group."));
    // Compares resolved ids, not the text that was sent; otherwise "x" followed by "S:x" would
    // pass as two symbols.
    const bool repeated = std::ranges::any_of(accepted, [&](const nlohmann::json& earlier) {
      return earlier.at("symbolId") == symbol->id;
    });
    if (symbol->role != "scalar" || repeated) {
      return std::unexpected(invalid_request_error("Supply each scalar value once."));
    }
    const nlohmann::json* value = core::json_member(element, "value");
    if (value == nullptr) return std::unexpected(invalid_data_error());
    nlohmann::json written;
    // A value this editor cannot write (not a rational) comes back as it was
    // stored; it must survive an edit of the other values.
    const nlohmann::json* stored = stored_given_of(context, symbol->id);
    const nlohmann::json* stored_value = stored != nullptr ? core::json_member(*stored, "value") : nullptr;
    // Keeping the stored JSON also keeps its form: a bare 5 sent back unchanged stays bare even
    // where the context version would now write it wrapped.
    if (stored_value != nullptr && same_given_value(*value, *stored_value)) {
      written = *stored_value;
    } else {
      // Only the bare rational form is read here. A wrapped value is accepted solely through the
      // branch above, when it equals the stored one.
      auto exact = core::wire_read_rational_struct_value(*value);
      if (!exact) return std::unexpected(invalid_data_error());
      written = wire_write_given_rational_value(*exact, context.version);
    }
    // Sources are copied as sent, without a check of their content; absent sources become an empty
    // list so that the entry has all three members.
    const nlohmann::json* sources = core::json_member(element, "sources");
    nlohmann::json entry = nlohmann::json::object();
    entry["sources"] = sources != nullptr ? *sources : nlohmann::json::array();
    entry["symbolId"] = symbol->id;
    entry["value"] = std::move(written);
    accepted.push_back(std::move(entry));
  }
  return accepted;
}

// Equality and inequality need no ordering, so they are the two relations that keep a meaning over
// the complex numbers.
bool is_equality_relation(const core::item::Relation& relation) {
  return relation.op == "eq" || relation.op == "ne";
}

}  // namespace

bool same_given_value(const nlohmann::json& left, const nlohmann::json& right) {
  const std::optional<core::BoundedRational> left_exact = stored_given_rational(left);
  const std::optional<core::BoundedRational> right_exact = stored_given_rational(right);
  // When at least one side has no exact value, the JSON itself decides: two identical "sqrt(2)"
  // records are the same, a "sqrt(2)" record and 1/2 are not.
  if (left_exact && right_exact) return *left_exact == *right_exact;
  return left == right;
}

Result<void> apply_group_context_inputs(Context& context, const GroupContextInputs& inputs) {
  // A supplied JSON null differs from an absent input: it fills the optional, reaches the reader
  // and is refused, while an absent input leaves the member alone.
  if (const std::optional<nlohmann::json>& domain = inputs.domain) {
    auto read = core::wire_read_domain_value(*domain);
    if (!read) return std::unexpected(invalid_data_error());
    context.domain = *read;
  }
  if (const std::optional<nlohmann::json>& given = inputs.given_values) {
    // The reader still needs the old `given_values` to recognise unchanged entries, so the list is
    // replaced only after the whole input has been accepted.
    auto accepted = read_group_given_values(context, *given);
    if (!accepted) return std::unexpected(std::move(accepted.error()));
    context.given_values = std::move(*accepted);
  }
  if (const std::optional<nlohmann::json>& assumptions = inputs.assumptions) {
    auto read = core::read_json_value<std::vector<ItemRef>>(*assumptions);
    if (!read) return std::unexpected(invalid_data_error());
    context.assumptions = std::move(*read);
    if (context.assumptions.size() > kGroupAssumptionsMax) {
      return std::unexpected(invalid_request_error("Use at most sixteen assumptions."));
    }
  }
  return {};
}

Result<void> check_group_context_relations(const MathDocumentState& workspace, const Scope& group,
                                           const Context& context) {
  for (const ItemRef& assumption : context.assumptions) {
    auto item = find_connected_group_member(workspace, group, assumption);
    if (!item) return std::unexpected(std::move(item.error()));
    auto meaning = read_connected_item_meaning(**item);
    if (!meaning) return std::unexpected(std::move(meaning.error()));
    if (!std::holds_alternative<core::item::Relation>(*meaning)) {
      return std::unexpected(invalid_request_error("Choose a relation in this group as an assumption."));
    }
  }
  // Assumptions are checked in every domain; the pass over all members below matters only for the
  // complex one.
  if (context.domain != core::Domain::Complex) return {};
  // Goes through the members rather than the assumptions, because an order relation such as x < 1
  // is refused even when nobody assumes it. Expressions and definitions hold no relation and pass.
  for (const ItemRef& member : group.members) {
    auto item = find_connected_group_member(workspace, group, member);
    if (!item) return std::unexpected(std::move(item.error()));
    auto meaning = read_connected_item_meaning(**item);
    if (!meaning) return std::unexpected(std::move(meaning.error()));
    const auto* relation = std::get_if<core::item::Relation>(&*meaning);
    if (relation != nullptr && !is_equality_relation(*relation)) {
      return std::unexpected(invalid_request_error("Order relations require the real domain."));
    }
  }
  return {};
}

// Writes the item as LaTeX and reads that text again. Only the success of the reading counts; the
// meaning read back is not compared with the original.
Result<void> check_scalar_item_roundtrip(const core::Meaning& item) {
  const std::string latex = core::scalar_item_latex(item);
  if (auto read_back = core::read_scalar_definition(latex, "review", "review", false); !read_back) {
    return std::unexpected(math_error_to_app_error(read_back.error()));
  }
  const auto* relation = std::get_if<core::item::Relation>(&item);
  if (relation == nullptr) return {};
  static constexpr std::string_view kScalarComparisons[] = {"eq", "ne", "lt", "le", "gt", "ge"};
  // Looks at the operator of the item itself, since text that reads back may still carry another
  // comparison: "approx" gets past the reading and is refused here.
  if (std::ranges::find(kScalarComparisons, relation->op) == std::end(kScalarComparisons)) {
    return std::unexpected(invalid_request_error("Choose a scalar relation."));
  }
  return {};
}

}  // namespace kelvra::app
