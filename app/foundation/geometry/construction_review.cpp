/*
 * Turns a construction request into a proposed document edit and a JSON answer, leaving the input
 * state as it was. The shared group is settled first. Its symbols and the construction's
 * parameters then fill one map of names, and the object expressions are read through that map, so
 * this order cannot be swapped. The checked objects become new item versions inside the edit. The
 * edit is finally laid over the input, so that inputs, functions and objects are evaluated against
 * the proposed state. Each step hands its error straight back, and one budget runs through the
 * exact steps.
 */
#include "app/foundation/geometry/construction_review.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <utility>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/exact_inputs/value_expressions.h"
#include "app/foundation/geometry/connection_graph.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/foundation/geometry/evaluation.h"
#include "app/foundation/geometry/given_values.h"
#include "app/foundation/geometry/lookups.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/geometry/parameters_and_pieces.h"
#include "app/foundation/geometry/shared_group.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/function_definitions.h"
#include "app/function_items/object_items.h"
#include "app/group_links/scalar_bindings.h"
#include "app/identity/geometry.h"
#include "app/json/command_arguments.h"
#include "app/json/geometry_items.h"
#include "core/functions/function_builders.h"
#include "core/functions/real_domain.h"
#include "core/geometry/construction_check.h"
#include "core/geometry/constructor_lists.h"
#include "core/json/codec_value.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

namespace {

// The constructor keys that hold expressions, read with the names in scope.
constexpr std::array<const char*, 6> kExpressionKeys = {"x", "y", "radius", "angle", "input", "factor"};

// Sits between the construction id and the rest of a parameter id. Parameter a of construction k
// has the id "k:parameter:a".
constexpr const char* kParameterInfix = ":parameter:";

// A key sent as JSON null counts as not sent, so a null constructionRef starts a new construction
// instead of failing a lookup.
bool present_and_not_null(const std::optional<nlohmann::json>& member) { return member && !member->is_null(); }

// The title, parameters and current values of the new version, and the
// names its expressions may use: the shared symbols and the parameters.
Result<void> review_inputs(const ConstructionReviewRequest& request, const Context& context,
                           Construction& construction, NamesInScope& names, core::ComputationBudget& budget) {
  if (request.title) {
    std::string title = core::trimmed_utf8(*request.title);
    // The length is taken after trimming and in Unicode scalars, not bytes: 60 one-byte and 60
    // two-byte letters take 180 bytes but count as 120 and pass. A title of blanks trims to
    // nothing and is refused.
    if (title.empty() || core::count_scalars(title) > kConstructionTitleCharactersMax) {
      return std::unexpected(invalid_request_error("Give the construction a title of 1–120 characters."));
    }
    construction.title = std::move(title);
  }
  if (request.parameters) {
    if ((*request.parameters)->size() > kParametersPerConstructionMax) {
      return std::unexpected(invalid_request_error("Use at most eight construction parameters."));
    }
    // The list given replaces the old one as a whole, so a parameter left out of it is gone from
    // the new version.
    std::vector<ConstructionParameter> parameters;
    NameSet read_names;
    for (const nlohmann::json& element : **request.parameters) {
      auto parameter = read_construction_parameter(element, read_names, construction.construction_id, budget);
      if (!parameter) return std::unexpected(std::move(parameter.error()));
      parameters.push_back(std::move(*parameter));
    }
    construction.parameters = std::move(parameters);
  }
  for (const ContextSymbol& symbol : context.symbols) {
    names.insert_or_assign(symbol.name, core::functions_make_symbol(symbol.id));
  }
  // This runs over kept parameters as well as new ones, so a parameter from an earlier version is
  // refused if the group now has a symbol of its name. Each accepted name joins the map, which
  // makes a second parameter of the same name fail here too.
  for (const ConstructionParameter& parameter : construction.parameters) {
    if (names.contains(parameter.name)) {
      return std::unexpected(invalid_request_error("A construction parameter needs a name distinct from the shared symbols."));
    }
    names.emplace(parameter.name, core::functions_make_symbol(parameter.id));
  }
  if (request.current_values) {
    // Values are merged into those carried over, and parameters not mentioned keep theirs. A key
    // may be the parameter's id or its name. If both forms address one parameter, the one visited
    // later wins.
    for (const auto& [key, value] : (*request.current_values)->items()) {
      const auto parameter = std::ranges::find_if(construction.parameters, [&](const ConstructionParameter& p) {
        return p.id == key || p.name == key;
      });
      if (parameter == construction.parameters.end()) {
        return std::unexpected(invalid_request_error("Set a declared construction parameter."));
      }
      // The empty entry overwrites the value carried from the previous version. Skipping the key
      // instead would let that old value survive the rebuild below.
      if (value.is_null()) {
        construction.current_values.insert_or_assign(parameter->id, std::nullopt);
        continue;
      }
      auto read = read_function_input_value(value, budget);
      if (!read) return std::unexpected(std::move(read.error()));
      // The domain is that of the parameter list as it now stands, after any replacement above.
      // With a declared on [0, 1], the value 2 ends the review.
      const auto inside =
          core::domain_contains_value_exact(parameter->domain, core::functions_expr_from_expr(*read), budget);
      if (!inside) return std::unexpected(math_error_to_app_error(inside.error()));
      // Only a value proven inside is kept: an undecided one could break
      // every later evaluation of the construction.
      if (*inside != core::DomainMembership::inside) {
        return std::unexpected(
            new_app_error("outside_domain", "The construction input is outside its admitted domain."));
      }
      construction.current_values.insert_or_assign(parameter->id, std::move(*read));
    }
  }
  // Ids are the keys of the current values and the symbols inside expressions, so two parameters
  // sharing one would share a value. The prefix ties each id to this construction:
  // "elsewhere:parameter:a" is refused.
  const std::string prefix = construction.construction_id + kParameterInfix;
  std::set<std::string, std::less<>> ids;
  for (const ConstructionParameter& parameter : construction.parameters) {
    if (!parameter.id.starts_with(prefix) || !ids.insert(parameter.id).second) {
      return std::unexpected(invalid_request_error("Each construction parameter needs a distinct local identity."));
    }
  }
  // The map is rebuilt to hold exactly one entry per declared parameter. If a and b had entries
  // and the list now holds b alone, a's entry goes. A declared parameter without a value gets an
  // empty entry.
  std::map<std::string, std::optional<core::FunctionExpr>> current_values;
  for (const ConstructionParameter& parameter : construction.parameters) {
    const auto known = construction.current_values.find(parameter.id);
    current_values.emplace(parameter.id,
                           known == construction.current_values.end() ? std::nullopt : known->second);
  }
  construction.current_values = std::move(current_values);
  return {};
}

// One object of the request: its expressions read with the names in scope,
// then its id, label and constructor.
Result<core::GeometryObject> read_request_object(const nlohmann::json& element, const NamesInScope& names) {
  // The nesting limit comes first, before the element is copied or its expressions are read.
  if (auto nested = require_json_nesting_limit(element); !nested) return std::unexpected(std::move(nested.error()));
  // This is a copy, so rewriting the expressions below leaves the request untouched. It stays null
  // when the element is no object or has no constructor. The decoder then refuses it, but after
  // the id and label checks, so a missing id is reported first.
  nlohmann::json constructor;
  if (element.is_object()) {
    if (const auto found = element.find("constructor"); found != element.end()) constructor = *found;
  }
  if (constructor.is_object()) {
    for (const char* key : kExpressionKeys) {
      const auto held = constructor.find(key);
      if (held == constructor.end()) continue;
      // Replaces what the request wrote with the wire form that the decoder below reads. Names
      // become symbol ids on the way: "a+1" turns into an add node whose left side is the symbol
      // with a's parameter id.
      auto expression = read_geometry_value_expression(*held, names);
      if (!expression) return std::unexpected(std::move(expression.error()));
      *held = core::wire_write_function_expr_value(*expression);
    }
  }
  auto id = require_text_field(element, "id");
  if (!id) return std::unexpected(std::move(id.error()));
  auto label = require_text_field(element, "label");
  if (!label) return std::unexpected(std::move(label.error()));
  auto decoded = core::wire_read_geometry_constructor_value(constructor);
  if (!decoded) return std::unexpected(invalid_data_error());
  return core::GeometryObject{std::move(*id), std::move(*label), std::move(*decoded)};
}

// The pointer leads into `constructor` and lasts no longer than it does. Null means the object
// stands on no function.
const std::string* function_reference(const core::Constructor& constructor) {
  if (const auto* point = std::get_if<core::construct::PointOnFunction>(&constructor)) return &point->function;
  if (const auto* curve = std::get_if<core::construct::FunctionCurve>(&constructor)) return &curve->function;
  return nullptr;
}

// The listed function item a pointOnFunction or functionCurve
// stands on, as its reference's JSON; null for every other kind.
Result<nlohmann::json> function_ref_of(const MathDocumentState& input, const core::Constructor& constructor) {
  // The search runs over the document as it was before this review, so the function must already
  // be listed there. Without a document nothing is listed, and a curve is refused.
  const std::string* function = function_reference(constructor);
  if (function == nullptr) return nlohmann::json();
  const ItemRef* listed = nullptr;
  if (input.document) listed = find_member_ref_by_item_id(*function, input.document->items);
  if (listed == nullptr) return std::unexpected(invalid_request_error("Choose an active function specification."));
  const nlohmann::json ref = core::write_json_value(*listed);
  auto item = find_document_item(input, item_naming_of(ref));
  if (!item) return std::unexpected(std::move(item.error()));
  // Being listed is not enough: an ordinary group item such as "a := 2" is found above and refused
  // here.
  if (!is_scalar_family_v3(**item)) {
    return std::unexpected(invalid_request_error("Choose an explicit real function specification."));
  }
  return ref;
}

// The constructor names its function by item id alone. The functionRef beside it adds the version
// id, which fixes the function version this object version was made with.
nlohmann::json object_meaning(const std::string& construction_id, const core::GeometryObject& object,
                              nlohmann::json function_ref) {
  return {{"family", {{"id", kPlaneGeometryFamilyId}, {"version", 1}}},
          {"payload",
           {{"constructionId", construction_id},
            {"constructor", core::wire_write_geometry_constructor_value(object.constructor)},
            {"functionRef", std::move(function_ref)},
            {"kind", "geometryObject"},
            {"label", object.label}}}};
}

}  // namespace

ConstructionReviewRequest read_construction_review_request(const GeometryItemRequest& given) {
  ConstructionReviewRequest read;
  // Arguments that are no object name nothing, nor are they kept.
  if (!given.as_received().is_object()) return read;
  read.request = given;
  // Filters by JSON type at one place, so the review can iterate the kept members without checking
  // again. Parameters sent as an object instead of an array become absent, and the stored
  // parameters stay.
  const auto of_type = [](const std::optional<nlohmann::json>& member, auto is_type) {
    return member && is_type(*member) ? member : std::nullopt;
  };
  const auto is_array = [](const nlohmann::json& value) { return value.is_array(); };
  const auto is_object = [](const nlohmann::json& value) { return value.is_object(); };
  read.title = given.title;
  read.parameters = of_type(given.parameters, is_array);
  read.current_values = of_type(given.current_values, is_object);
  read.objects = of_type(given.objects, is_array);
  read.remove_object_id = given.remove_object_id;
  return read;
}

Result<ReviewedConstruction> geometry_review_construction(const MathDocumentState& input,
                                                          const ConstructionReviewRequest& request,
                                                          core::ComputationBudget& budget) {
  const GeometryItemRequest& payload = request.request;
  // `edit` gathers the new records and `next` becomes the next document. They grow side by side
  // and are joined near the end, once the members are known.
  auto start = begin_geometry_document_edit(input, payload);
  if (!start) return std::unexpected(std::move(start.error()));
  DocumentEdit edit = std::move(start->edit);
  Document next = std::move(start->next_document);

  // Null means a first version. Otherwise this is the version being replaced, and it supplies the
  // defaults, the old members and the parent links below.
  const Construction* under_review = nullptr;
  if (present_and_not_null(payload.construction_ref)) {
    auto current = require_current_construction(input, payload);
    if (!current) return std::unexpected(std::move(current.error()));
    under_review = *current;
    // The store refuses a version of another notebook; refusing it here
    // keeps the review from answering what could never be accepted.
    if (under_review->notebook_id != input.notebook_id) return std::unexpected(invalid_data_error());
  }

  // A request that names no group falls back to the group of the construction under review. The
  // default goes into a copy, since `payload` refers to the caller's request.
  GeometryItemRequest group_request = payload;
  if (under_review != nullptr && !present_and_not_null(payload.scope_ref)) {
    group_request.scope_ref = core::write_json_value(under_review->scope_ref);
  }
  auto shared = select_shared_group(input, group_request, edit, next);
  if (!shared) return std::unexpected(std::move(shared.error()));
  // Given values are settled before any object is read, so one request can declare b = 3/4 and use
  // b in a coordinate.
  auto givens_changed = review_shared_given_values(payload, shared->context, budget);
  if (!givens_changed) return std::unexpected(std::move(givens_changed.error()));
  const std::vector<ContextSymbol> symbols = shared->context.symbols;
  record_shared_group_change(input, edit, next, *shared, *givens_changed);
  // The ids are read after the group change is recorded, so the construction and its items name
  // the group version the edit leaves in force. When a given is added to S@1, the edit holds a new
  // version of S with S@1 as its parent, and scope_ref names that new one.
  const ScopeRef scope_ref{shared->group.scope_id, shared->group.id};
  const std::string context_version_id = shared->context.id;

  Construction construction;
  if (under_review != nullptr) {
    construction = *under_review;
    construction.parent_version_id = under_review->id;
  } else {
    // The limit applies to new constructions alone, because a further version replaces its own
    // entry in the list. Seven listed leave room for an eighth; with eight listed, a ninth is
    // refused.
    if (input.document && input.document->constructions.size() >= kConstructionsPerDocumentMax) {
      return std::unexpected(invalid_request_error("Use at most eight constructions."));
    }
    // The construction id has to exist before the inputs are reviewed, since parameter ids start
    // with it. It stays the same across versions.
    construction.construction_id = new_uuid_text();
    construction.notebook_id = input.notebook_id;
    construction.title = "Construction";
  }
  // This id names the version and is fresh on each review, even if nothing else changed.
  construction.id = new_uuid_text();
  construction.scope_ref = scope_ref;

  // Filled by the input review and read by the object reader; reading objects earlier would find
  // no names in it.
  NamesInScope names;
  if (auto reviewed = review_inputs(request, shared->context, construction, names, budget); !reviewed) {
    return std::unexpected(std::move(reviewed.error()));
  }

  std::vector<core::GeometryObject> objects;
  // A list given here replaces the objects as a whole, and an empty array empties the
  // construction. With no list, the stored members are taken again; a new construction then starts
  // with no objects.
  if (request.objects) {
    for (const nlohmann::json& element : **request.objects) {
      auto object = read_request_object(element, names);
      if (!object) return std::unexpected(std::move(object.error()));
      objects.push_back(std::move(*object));
    }
  } else if (under_review != nullptr) {
    auto members = geometry_members_from_items(input, *under_review);
    if (!members) return std::unexpected(std::move(members.error()));
    objects = std::move(*members);
  }
  // Applies to a given list as well as to stored members. An id that matches no object removes
  // nothing and raises no error.
  if (request.remove_object_id) {
    std::erase_if(objects, [&](const core::GeometryObject& object) { return object.id == *request.remove_object_id; });
  }

  // Comes after the removal, so it judges the list that would be stored.
  if (auto valid = core::validate_geometry_construction(std::span<const core::GeometryObject>(objects), budget);
      !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  // Every read plots the curves; a construction with more could be stored
  // but never shown.
  const auto curves = std::ranges::count_if(objects, [](const core::GeometryObject& object) {
    return std::holds_alternative<core::construct::FunctionCurve>(object.constructor);
  });
  if (static_cast<std::size_t>(curves) > kFunctionCurvesMax) {
    return std::unexpected(new_app_error("plot_limit", "Show at most four function curves."));
  }

  // An undeclared name gets through the expression reader and is refused here. Stored objects are
  // not read by name again, so this also stops a review that drops parameter a while a kept object
  // still uses it.
  std::set<std::string, std::less<>> allowed;
  for (const ContextSymbol& symbol : shared->context.symbols) allowed.insert(symbol.id);
  collect_parameter_ids(construction.parameters, allowed);
  for (const core::GeometryObject& object : objects) {
    for (const core::FunctionExpr* expression : core::geometry_constructor_expressions(object.constructor)) {
      for (const std::string& symbol : core::functions_free_symbols(*expression)) {
        if (!allowed.contains(symbol)) {
          return std::unexpected(new_app_error(
              "unbound_symbols", "Declare every shared symbol or driving parameter before accepting."));
        }
      }
    }
  }

  // A copied version still lists its old members, which would otherwise stand beside the new ones.
  construction.members.clear();
  for (const core::GeometryObject& object : objects) {
    // An object that was already a member gets its old version as parent and keeps its sources. An
    // object new to this construction has neither.
    const Item* previous = nullptr;
    if (under_review != nullptr) {
      if (const ItemRef* member = find_member_ref_by_item_id(object.id, under_review->members)) {
        previous = find_item_version_by_ref(input.items, *member);
      }
    }
    auto function_ref = function_ref_of(input, object.constructor);
    if (!function_ref) return std::unexpected(std::move(function_ref.error()));
    Item item;
    // `id` names this version and is fresh, while `item_id` is the object's own id and links its
    // versions.
    item.id = new_uuid_text();
    item.notebook_id = input.notebook_id;
    item.item_id = object.id;
    if (previous != nullptr) {
      item.parent_version_id = previous->id;
      item.sources = previous->sources;
    }
    item.authored_text = object.label;
    // The construction acts as the scope of its objects. The ownership check below compares
    // against this same id, so an object may return to its own construction but not move in from
    // another scope.
    item.scope_id = construction.construction_id;
    item.meaning = object_meaning(construction.construction_id, object, std::move(*function_ref));
    item.context_version_id = context_version_id;
    if (item_claimed_by_other_scope(input.items, object.id, construction.construction_id)) {
      return std::unexpected(invalid_request_error("An object already belongs to another construction or item."));
    }
    construction.members.push_back(item_ref_of_version(item));
    edit.items.push_back(std::move(item));
  }

  // The old references go out by item id, whatever their version, and the new ones are appended
  // after. Without this, an object would be listed in two versions, and a removed object would
  // stay listed. The old member list is used because the new one no longer names the removed
  // objects.
  if (under_review != nullptr) {
    std::erase_if(next.items, [&](const ItemRef& ref) {
      return find_member_ref_by_item_id(ref.item_id, under_review->members) != nullptr;
    });
  }
  next.items.insert(next.items.end(), construction.members.begin(), construction.members.end());
  const ConstructionRef listed{construction.construction_id, construction.id};
  const auto same = std::ranges::find_if(next.constructions, [&](const ConstructionRef& ref) {
    return ref.construction_id == construction.construction_id;
  });
  // Overwriting in place keeps the construction's position in the document's list; a new one goes
  // to the end.
  if (same != next.constructions.end()) {
    *same = listed;
  } else {
    next.constructions.push_back(listed);
  }
  // Selects the first object, or no object (null) when the construction is empty.
  edit.geometry_selection = nlohmann::json{
      {"constructionId", construction.construction_id},
      {"objectId", construction.members.empty() ? nlohmann::json() : nlohmann::json(construction.members.front().item_id)}};
  // Copied, not moved, because the evaluation and the answer below still read `construction`.
  edit.constructions.push_back(construction);
  edit.document = std::move(next);

  // From here on the proposed records are read as if they were stored, so the evaluation sees the
  // new group, items and construction.
  const MathDocumentState overlaid = overlay_proposed_records(input, edit);
  // The graph itself is dropped; the build is run for its failure, which ends the review.
  if (auto graph = build_connection_graph(overlaid, budget); !graph) return std::unexpected(std::move(graph.error()));
  auto bindings = resolve_construction_inputs(overlaid, construction, budget);
  if (!bindings) return std::unexpected(std::move(bindings.error()));
  auto functions = collect_construction_functions(overlaid, construction, budget);
  if (!functions) return std::unexpected(std::move(functions.error()));
  auto evaluated = evaluate_construction_nominal(objects, *bindings, *functions, budget);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));
  // An entry reported as invalid ends the review, for example a circle of radius -1. One that is
  // merely absent, such as the intersection of two circles that do not meet, stays in the answer.
  if (const core::GeometryObjectReport* invalid = find_first_invalid_entry(evaluated->reports)) {
    return std::unexpected(new_app_error_with_message(
        "invalid_geometry", invalid->diagnostic ? invalid->diagnostic->message : std::string()));
  }
  nlohmann::json evaluation = write_construction_evaluation_value(evaluated->reports, evaluated->measured);

  nlohmann::json written_objects = nlohmann::json::array();
  for (const core::GeometryObject& object : objects) {
    written_objects.push_back(core::wire_write_geometry_object_value(object));
  }
  nlohmann::json written_symbols = nlohmann::json::array();
  for (const ContextSymbol& symbol : symbols) written_symbols.push_back(wire_write_context_symbol_value(symbol));
  ConstructionReview review{{"construction", wire_write_construction_value(construction)},
                            {"evaluation", std::move(evaluation)},
                            {"objects", std::move(written_objects)},
                            {"symbols", std::move(written_symbols)}};
  return ReviewedConstruction{std::move(edit), std::move(review)};
}

// Returns a pointer into `refs`, which is valid until that vector changes or goes away; callers
// must test it for null.
const ItemRef* find_member_ref_by_item_id(std::string_view item_id, const std::vector<ItemRef>& refs) {
  for (const ItemRef& ref : refs) {
    if (ref.item_id == item_id) return &ref;
  }
  return nullptr;
}

}  // namespace kelvra::app
