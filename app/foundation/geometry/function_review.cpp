/*
 * Turns a request to create or edit a function item into a proposed document edit and a JSON
 * review of the function. read_function_specification_request sorts the raw arguments first and
 * keeps errors in the name and argument for later. functions_review_specification then settles the
 * shared group and the item's identity, builds the body from a measurement, pieces or an
 * expression, and checks domains and free symbols. It writes the item into the edit, overlays that
 * edit on the input state and analyzes the function as defined there. The first failure ends the
 * call, and the input state is only read.
 */
#include "app/foundation/geometry/function_review.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/exact_inputs/value_expressions.h"
#include "app/foundation/geometry/connection_graph.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/foundation/geometry/given_values.h"
#include "app/foundation/geometry/lookups.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/geometry/parameters_and_pieces.h"
#include "app/foundation/geometry/real_domains.h"
#include "app/foundation/geometry/shared_group.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/function_definitions.h"
#include "app/function_items/items.h"
#include "app/function_items/object_items.h"
#include "app/identity/geometry.h"
#include "app/json/command_arguments.h"
#include "app/json/geometry_items.h"
#include "core/algebra/scalar_family.h"
#include "core/expr.h"
#include "core/functions/declared_functions.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_properties.h"
#include "core/functions/function_reader.h"
#include "core/geometry/measurements.h"
#include "core/json/codec_value.h"
#include "core/wire/functions_json.h"

namespace kelvra::app {

namespace {

// Joins the item id and the argument name into the id of the input symbol: item "i1" with argument
// "x" gives "i1:argument:x". Two functions that both call their input x therefore keep distinct
// symbols.
constexpr const char* kArgumentInfix = ":argument:";

// The member under `key` when it is present and not null.
std::optional<nlohmann::json> present_member(const std::optional<nlohmann::json>& member) {
  if (!member || member->is_null()) return std::nullopt;
  return member;
}

// Whether the text reads in expression notation as one symbol.
bool reads_as_one_symbol(std::string_view text) {
  // The whole text must be the symbol: "x" passes, while "x+1" reads without error but as a sum,
  // and is refused.
  const auto read = core::functions_read_expression(text);
  return read && std::holds_alternative<core::function_expr::Symbol>(*read);
}

// What a measured body is built from: the construction, its objects and the
// functions those stand on.
struct MeasuredBody {
  // The driving parameter is already replaced by the function's input symbol here.
  core::FunctionExpr body;
  // Not owned. The caller still needs it after the body is built, to accept the construction's
  // other parameters as free symbols.
  const Construction* construction = nullptr;
};

// Checks that the measured objects and the driving parameter belong to the current construction
// before any geometry is read. It then reads the measurement as an expression in the parameters
// and renames the driving one to input_id. The other parameters stay in the body as free symbols.
Result<MeasuredBody> measured_body(const MathDocumentState& input, const Measurement& measurement,
                                   const std::string& input_id, core::ComputationBudget& budget) {
  auto construction = require_current_construction(input, measurement.construction_ref);
  if (!construction) return std::unexpected(std::move(construction.error()));
  const Construction& measured = **construction;
  if (!reference_listed(measurement.object_ref, measured.members) ||
      (measurement.second_object_ref && !reference_listed(*measurement.second_object_ref, measured.members))) {
    return std::unexpected(invalid_request_error("Choose measured points in this construction."));
  }
  if (!has_parameter_with_id(measured.parameters, measurement.parameter_id)) {
    return std::unexpected(invalid_request_error("Choose the construction's driving parameter."));
  }
  auto objects = geometry_members_from_items(input, measured);
  if (!objects) return std::unexpected(std::move(objects.error()));
  DefinitionPath path;
  auto functions = collect_measured_object_functions(input, measured, measurement, budget, path);
  if (!functions) return std::unexpected(std::move(functions.error()));
  // Reads one quantity of one object as an expression. The objects and the declared functions must
  // both be collected first, since every reading uses them.
  const auto reading = [&](const ItemRef& object, std::string_view selector) -> Result<core::FunctionExpr> {
    auto read = core::geometry_read_measurement(*objects, object.item_id, selector, *functions, budget);
    if (!read) return std::unexpected(math_error_to_app_error(read.error()));
    return std::move(*read);
  };
  core::FunctionExpr body;
  if (measurement.selector == "distance") {
    if (!measurement.second_object_ref) return std::unexpected(invalid_request_error("Choose a second point."));
    auto x1 = reading(measurement.object_ref, "x");
    if (!x1) return std::unexpected(std::move(x1.error()));
    auto y1 = reading(measurement.object_ref, "y");
    if (!y1) return std::unexpected(std::move(y1.error()));
    auto x2 = reading(*measurement.second_object_ref, "x");
    if (!x2) return std::unexpected(std::move(x2.error()));
    auto y2 = reading(*measurement.second_object_ref, "y");
    if (!y2) return std::unexpected(std::move(y2.error()));
    const auto square_of_difference = [](core::FunctionExpr a, core::FunctionExpr b) {
      return core::functions_make_integer_power(
          core::functions_make_add(std::move(a), core::functions_make_negate(std::move(b))), 2);
    };
    // The distance is sqrt((x1 - x2)^2 + (y1 - y2)^2), kept as an expression: (0, 0) and (3, 4)
    // give sqrt(9 + 16). Squaring makes the order of the two points irrelevant to the value.
    body = core::functions_make_elementary_call(
        "sqrt", core::functions_make_add(square_of_difference(std::move(*x1), std::move(*x2)),
                                         square_of_difference(std::move(*y1), std::move(*y2))));
  } else {
    // Any other selector goes to the geometry reader as it is. A second object plays no part in
    // the result here, though it must still be a member of the construction.
    auto read = reading(measurement.object_ref, measurement.selector);
    if (!read) return std::unexpected(std::move(read.error()));
    body = std::move(*read);
  }
  // If the driving parameter is t, a reading of 2*t becomes 2*input_id, which makes the
  // measurement a function of the item's own argument.
  core::FunctionBindings to_input;
  to_input.emplace(measurement.parameter_id, core::functions_make_symbol(input_id));
  return MeasuredBody{core::functions_substitute_symbols(body, to_input), &measured};
}

// The item's sources: the studied item's, the replaced item's, or
// the review batch's items when the function comes from the draft.
Result<std::vector<nlohmann::json>> function_sources(const MathDocumentState& input,
                                                     const FunctionSpecificationRequest& request,
                                                     const Item* replaced) {
  // The order decides when several origins apply: a named source item wins over the replaced item,
  // and that one over the draft. With none of them the list is empty, which is not an error.
  if (request.source_item) {
    auto source = find_item_by_ref_value(input, *request.source_item);
    if (!source) return std::unexpected(std::move(source.error()));
    const Item& item = **source;
    // The source must be the version the document lists now and must carry no interpretation
    // diagnostic, so a superseded version is refused even though the lookup found it.
    if (!input.document || !reference_listed(item_ref_of_version(item), input.document->items) ||
        item.interpretation_diagnostic) {
      return std::unexpected(invalid_request_error("Review the current source item before studying it as a function."));
    }
    return item.sources;
  }
  if (replaced != nullptr) return replaced->sources;
  if (const auto batch = filter_from_draft(input.batch, request)) return batch->items;
  return std::vector<nlohmann::json>{};
}

}  // namespace

FunctionSpecificationRequest read_function_specification_request(const GeometryItemRequest& given) {
  FunctionSpecificationRequest read;
  // Reading the two texts from JSON null first gives them the result for a missing field, which
  // every early return below then keeps. The review reports such an error later, after the steps
  // on the shared group.
  const nlohmann::json no_specification;
  read.name = require_text_field(no_specification, "name");
  read.argument = require_text_field(no_specification, "argument");
  // Arguments that are no object name nothing, nor are they kept.
  if (!given.as_received().is_object()) return read;
  read.request = given;
  read.replace_item = present_member(given.replace_item);
  read.measurement = present_member(given.measurement);
  read.source_item = present_member(given.source_item);
  read.from_draft = given.from_draft.value_or(false);
  const std::optional<nlohmann::json>& specification = given.specification;
  if (!specification || !specification->is_object()) return read;
  read.name = require_text_field(*specification, "name");
  read.argument = require_text_field(*specification, "argument");
  // Pieces that are not an array are ignored and the body is read instead.
  if (const auto pieces = specification->find("pieces"); pieces != specification->end() && pieces->is_array()) {
    read.pieces = *pieces;
  }
  // A present "expression" wins over "body" even when it is null, because only the key's presence
  // is tested.
  if (const auto expression = specification->find("expression"); expression != specification->end()) {
    read.body = *expression;
  } else if (const auto body = specification->find("body"); body != specification->end()) {
    read.body = *body;
  }
  // A missing domain or codomain becomes JSON null and is judged by read_real_domain_value in the
  // review. The call to value() needs an object, which the check above ensures.
  read.domain = specification->value("domain", nlohmann::json());
  read.codomain = specification->value("codomain", nlohmann::json());
  return read;
}

Result<ReviewedFunctionSpecification> functions_review_specification(const MathDocumentState& input,
                                                                     const FunctionSpecificationRequest& request,
                                                                     core::ComputationBudget& budget) {
  const GeometryItemRequest& payload = request.request;
  auto start = begin_geometry_document_edit(input, payload);
  if (!start) return std::unexpected(std::move(start.error()));
  DocumentEdit edit = std::move(start->edit);
  // The edit and the next document are filled separately from here on. The document is moved into
  // the edit only once the item is listed in it.
  Document next = std::move(start->next_document);

  auto shared = select_shared_group(input, payload, edit, next);
  if (!shared) return std::unexpected(std::move(shared.error()));
  auto givens_changed = review_shared_given_values(payload, shared->context, budget);
  if (!givens_changed) return std::unexpected(std::move(givens_changed.error()));

  const Item* replaced = nullptr;
  std::string item_id;
  if (request.replace_item) {
    auto found = find_item_by_ref_value(input, *request.replace_item);
    if (!found) return std::unexpected(std::move(found.error()));
    replaced = *found;
    // An edit keeps the item id, so the item must already be a function specification and be the
    // version the document lists. An older version ends in stale_item, which keeps an edit from
    // overwriting a newer one.
    if (!is_scalar_family_v3(*replaced)) {
      return std::unexpected(invalid_request_error("Create a function specification from this item before editing it."));
    }
    if (!input.document || !reference_listed(item_ref_of_version(*replaced), input.document->items)) {
      return std::unexpected(new_app_error("stale_item", "Review the current item."));
    }
    item_id = replaced->item_id;
  } else {
    item_id = new_uuid_text();
  }

  if (!request.name) return std::unexpected(request.name.error());
  if (!request.argument) return std::unexpected(request.argument.error());
  const std::string argument_name(core::symbol_display_name(*request.argument));
  if (!reads_as_one_symbol(argument_name)) return std::unexpected(invalid_request_error("Choose a valid input identifier."));
  const std::string input_id = item_id + kArgumentInfix + argument_name;

  NamesInScope names;
  for (const ContextSymbol& symbol : shared->context.symbols) {
    names.insert_or_assign(symbol.name, core::functions_make_symbol(symbol.id));
  }
  // Entered after the shared symbols, so the argument hides a shared symbol of the same name: with
  // a shared x, the x in the body x + 1 is the function's input. Both the display name and the
  // text as received lead to the same symbol.
  names.insert_or_assign(argument_name, core::functions_make_symbol(input_id));
  names.insert_or_assign(*request.argument, core::functions_make_symbol(input_id));

  std::optional<Measurement> measurement;
  const Construction* measured_construction = nullptr;
  core::FunctionExpr body;
  // A measurement takes precedence over pieces, and pieces over a plain body; the ones passed over
  // are not read. All three branches must leave a body written in input_id.
  if (request.measurement) {
    auto read = read_measurement_value(*request.measurement);
    if (!read) return std::unexpected(std::move(read.error()));
    measurement = std::move(*read);
    auto measured = measured_body(input, *measurement, input_id, budget);
    if (!measured) return std::unexpected(std::move(measured.error()));
    body = std::move(measured->body);
    measured_construction = measured->construction;
  } else if (request.pieces) {
    // Checked before any piece is read, so an overlong list costs no reading work. An empty array
    // still takes this branch and yields a piecewise body without cases, which goes on to
    // functions_check_spec.
    if ((*request.pieces)->size() > kFunctionPiecesMax) {
      return std::unexpected(invalid_request_error("Use at most sixteen interval pieces."));
    }
    core::function_expr::Piecewise piecewise;
    for (const nlohmann::json& element : **request.pieces) {
      auto piece = read_function_piece(element, input_id, names, budget);
      if (!piece) return std::unexpected(std::move(piece.error()));
      piecewise.cases.push_back(std::move(*piece));
    }
    body = core::FunctionExpr(std::move(piecewise));
  } else {
    auto read = read_geometry_value_expression(request.body.value_or(nlohmann::json()), names);
    if (!read) return std::unexpected(std::move(read.error()));
    body = std::move(*read);
  }

  auto domain = read_real_domain_value(request.domain, budget);
  if (!domain) return std::unexpected(std::move(domain.error()));
  auto codomain = read_real_domain_value(request.codomain, budget);
  if (!codomain) return std::unexpected(std::move(codomain.error()));
  // The argument field holds the full input id and not the display name, because the body refers
  // to its input by that id.
  core::FunctionSpec spec{"functionSpec", *request.name, input_id, std::move(body), std::move(*domain),
                          std::move(*codomain)};
  if (auto checked = core::functions_check_spec(spec, budget); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }

  // Shared symbols and the input may stay free in the body. A measured body may also hold the
  // construction's remaining parameters, so their ids are added. Other symbols are gathered into
  // one message, such as "b, c", instead of stopping at the first.
  std::set<std::string, std::less<>> allowed;
  for (const ContextSymbol& symbol : shared->context.symbols) allowed.insert(symbol.id);
  allowed.insert(input_id);
  if (measured_construction != nullptr) collect_parameter_ids(measured_construction->parameters, allowed);
  std::string unbound;
  for (const std::string& symbol : core::functions_free_symbols(spec.body)) {
    if (allowed.contains(symbol)) continue;
    if (!unbound.empty()) unbound += ", ";
    unbound += symbol;
  }
  if (!unbound.empty()) {
    return std::unexpected(new_app_error_with_message("unbound_symbols", "Review shared bindings for " + unbound + "."));
  }

  // Copied before the shared group is handed on to be recorded, so the review lists the symbols
  // the body was read against.
  const std::vector<ContextSymbol> symbols = shared->context.symbols;
  record_shared_group_change(input, edit, next, *shared, *givens_changed);
  const ScopeRef scope_ref{shared->group.scope_id, shared->group.id};
  const std::string context_version_id = shared->context.id;

  auto sources = function_sources(input, request, replaced);
  if (!sources) return std::unexpected(std::move(sources.error()));

  const nlohmann::json written_spec = core::wire_write_function_spec_value(spec);
  const nlohmann::json written_measurement =
      measurement ? wire_write_measurement_value(*measurement) : nlohmann::json();
  const nlohmann::json written_scope_ref = core::write_json_value(scope_ref);
  nlohmann::json item_payload = written_spec;
  item_payload["scopeRef"] = written_scope_ref;
  item_payload["measurement"] = written_measurement;

  Item item;
  // Each review makes a new version id, while item_id stays the same across versions. For an edit,
  // parent_version_id links back to the version being replaced.
  item.id = new_uuid_text();
  item.notebook_id = input.notebook_id;
  item.item_id = item_id;
  if (replaced != nullptr) item.parent_version_id = replaced->id;
  item.authored_text = core::functions_display_expression(spec);
  // Copied and not moved, because the same list is moved into accepted_source_lists further down.
  item.sources = *sources;
  item.scope_id = scope_ref.scope_id;
  item.meaning =
      nlohmann::json{{"family", {{"id", core::kScalarFamilyId}, {"version", 3}}}, {"payload", std::move(item_payload)}};
  item.context_version_id = context_version_id;

  const ItemRef listed = item_ref_of_version(item);
  // An edited item keeps its position in the document and only its reference changes. A new item
  // goes to the end.
  const auto same = std::ranges::find_if(next.items, [&](const ItemRef& ref) { return ref.item_id == item_id; });
  if (same != next.items.end()) {
    *same = listed;
  } else {
    next.items.push_back(listed);
  }
  if (request.from_draft) {
    edit.review_batch = input.batch;
    next.review_batch_id = input.batch ? std::optional<std::string>(input.batch->id) : std::nullopt;
  }
  // Taken before the item is moved into the edit, since the review still needs the text.
  const std::string notation = item.authored_text;
  edit.accepted_source_lists.push_back(std::move(*sources));
  edit.selected_item_id = item_id;
  edit.items.push_back(std::move(item));
  edit.document = std::move(next);

  // Shows the state as it would be with the edit applied, so it has to come after the item and the
  // document are stored in the edit. The graph itself is dropped; only a failure to build it
  // matters.
  const MathDocumentState overlaid = overlay_proposed_records(input, edit);
  if (auto graph = build_connection_graph(overlaid, budget); !graph) return std::unexpected(std::move(graph.error()));
  auto defined = define_function_item(overlaid, edit.items.back(), budget);
  if (!defined) return std::unexpected(std::move(defined.error()));
  // Analyzes the definition found through the overlaid document, with its bindings, and not the
  // local spec, which has no values for the shared symbols.
  auto properties = core::functions_analyze_properties(defined->spec, defined->bindings, budget);
  if (!properties) return std::unexpected(math_error_to_app_error(properties.error()));
  if (auto graph = build_connection_graph(overlaid, budget); !graph) return std::unexpected(std::move(graph.error()));

  nlohmann::json written_symbols = nlohmann::json::array();
  for (const ContextSymbol& symbol : symbols) written_symbols.push_back(wire_write_context_symbol_value(symbol));
  FunctionSpecificationReview review{{"analysis", core::wire_write_function_properties_value(*properties)},
                                     {"measurement", written_measurement},
                                     {"notation", notation},
                                     {"scopeRef", written_scope_ref},
                                     {"specification", written_spec},
                                     {"symbols", std::move(written_symbols)}};
  return ReviewedFunctionSpecification{std::move(edit), std::move(review)};
}

Result<Measurement> read_measurement_value(const nlohmann::json& value) {
  auto measurement = wire_read_measurement_value(value);
  // The reader's own error is replaced by the general invalid-data error, so callers learn only
  // that the measurement could not be read.
  if (!measurement) return std::unexpected(invalid_data_error());
  return std::move(*measurement);
}

Result<const Item*> find_item_by_ref_value(const MathDocumentState& input, const nlohmann::json& value) {
  return find_document_item(input, item_naming_of(value));
}

}  // namespace kelvra::app
