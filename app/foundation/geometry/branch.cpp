/*
 * Copies a construction, with the groups, constructions and items its closure holds, into a new
 * document version that keeps the sources beside the copies. The closure is gathered first; then
 * groups are branched, constructions copied, items given identities and items rewritten, in that
 * order, because each stage reads renamings that earlier ones left in BranchMaps. The
 * constructions' member lists are remapped last. The result is a DocumentEdit with the proposed
 * records, and a failure at any stage returns the error in place of the edit.
 */
#include "app/foundation/geometry/branch.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/exact_inputs/value_expressions.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/geometry/captured_review_input.h"
#include "app/foundation/geometry/lookups.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/item_refs.h"
#include "app/function_items/items.h"
#include "app/function_items/object_items.h"
#include "app/group_links/references.h"
#include "app/identity/connected.h"
#include "app/identity/geometry.h"
#include "app/json/document_command.h"
#include "app/json/geometry_items.h"
#include "core/algebra/scalar_family.h"
#include "core/expr.h"
#include "core/functions/declared_functions.h"
#include "core/functions/function_builders.h"
#include "core/geometry/constructor_lists.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/wire/functions_json.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kBranchTitleSuffix = " · branch";

// The renamings a branch builds while it copies, each keyed by the source's
// text and ordered byte-wise.
struct BranchMaps {
  std::map<std::string, Scope, std::less<>> groups;        // source group version id → branched group
  core::FunctionBindings symbols;                          // source symbol or parameter id → new symbol
  std::map<std::string, std::string, std::less<>> symbol_ids;  // the same, as the new id's text
  // Filled from two places: the group members paired in branch_group, then the closure items given
  // identities in branch_construction. A later entry for the same itemId replaces the earlier one.
  core::GeometryRenames objects;                           // source itemId → new itemId
  BranchItemRefMap item_refs;                              // source item version id → new reference
  std::map<std::string, Construction, std::less<>> constructions;  // source version id → copy
};

// Answered when the branch command returns no scope, when the scope's context is not in the
// answer, and when a record names a group version that has no entry in the map.
AppError branch_group_unavailable() { return invalid_request_error("The branch group is unavailable."); }

// A source record that a copy refers to but the closure did not copy. The
// capture visits everything a copy can name, so this is a defect.
AppError missing_branch_entry() { return new_app_error("internal_error", "no entry found for key"); }

// Both maps are written together, so a symbol replaced inside an expression and one held as plain
// text, such as a measurement's parameter, end up with the same new id.
void map_symbol(BranchMaps& maps, const std::string& old_id, const std::string& new_id) {
  maps.symbols.insert_or_assign(old_id, core::functions_make_symbol(new_id));
  maps.symbol_ids.insert_or_assign(old_id, new_id);
}

// Compares the version id, so two versions of one item count as two records and both can enter a
// closure.
template <typename Records>
bool holds_version_id(const Records& records, const std::string& id) {
  for (const auto& record : records) {
    if (record.id == id) return true;
  }
  return false;
}

// The check runs against the growing list, so a duplicate within `added` is dropped as well:
// records [a] with added [b, a, b] becomes [a, b]. The two arguments must be different containers,
// because push_back may reallocate the one being walked.
template <typename Records, typename Added>
void append_new_versions(Records& records, const Added& added) {
  for (const auto& record : added) {
    if (!holds_version_id(records, record.id)) records.push_back(record);
  }
}

// The four lists of one capture appended to the closure, each record once.
void extend_closure(MathDocumentState& closure, const MathDocumentState& captured) {
  for (const Item& item : captured.items) {
    if (!holds_version_id(closure.items, item.id)) closure.items.push_back(item);
  }
  append_new_versions(closure.contexts, captured.contexts);
  append_new_versions(closure.scopes, captured.scopes);
  append_new_versions(closure.constructions, captured.constructions);
}

Result<MathDocumentState> capture_closure(const MathDocumentState& input, const GeometryItemRequest& request,
                                          core::ComputationBudget& budget) {
  auto captured = resolve_geometry_target(input, request, budget);
  if (!captured) return std::unexpected(std::move(captured.error()));
  return captured_geometry_review_input(std::move(*captured));
}

// The source construction's capture, then that of every current function of
// its group.
Result<MathDocumentState> branch_closure(const MathDocumentState& input, const GeometryItemRequest& request,
                                         const Construction& source, core::ComputationBudget& budget) {
  // This capture is the base the functions' captures are merged into, so its records keep their
  // place at the front.
  auto closure = capture_closure(input, request, budget);
  if (!closure) return closure;
  for (const Item& item : input.items) {
    // Records the current document does not list are passed over, so an older version of a
    // function brings nothing into the branch. The line dereferences input.document, which the
    // caller must have found set.
    if (!is_scalar_family_v3(item) || !reference_listed(item_ref_of_version(item), input.document->items)) continue;
    auto group = read_function_scope_ref(item);
    if (!group) return std::unexpected(std::move(group.error()));
    if (*group != source.scope_ref) continue;
    // The request for a function is built from its item reference alone, so the title and other
    // arguments of the person's request do not reach these captures.
    auto function = capture_closure(
        input, read_geometry_item_request(json{{"item", core::write_json_value(item_ref_of_version(item))}}), budget);
    if (!function) return function;
    extend_closure(*closure, *function);
  }
  return closure;
}

// Branches one group of the closure with the connected-algebra command on
// the records branched so far, and records how its symbols and members map.
Result<void> branch_group(const MathDocumentState& input, const MathDocumentState& closure, const Scope& group,
                          DocumentEdit& edit, BranchMaps& maps) {
  // Built again for every group, because the edit grows with each one. With two groups, the first
  // command is based on the input's document and the second on the document the first one
  // answered.
  const MathDocumentState working = overlay_proposed_records(input, edit);
  const DocumentCommand branch =
      document_command_of_payload({{"scope", core::write_json_value(ScopeRef{group.scope_id, group.id})},
                                   {"baseDocumentId", working.document ? json(working.document->id) : json(nullptr)},
                                   {"title", group.title + std::string(kBranchTitleSuffix)}});
  auto answered = apply_family_command(DocumentFamily::connected, "branch_algebra_scope", branch, working);
  if (!answered) return std::unexpected(std::move(answered.error()));
  if (answered->scopes.empty()) return std::unexpected(branch_group_unavailable());
  // The last scope of the answer is taken as the branched group. Its context is then searched by
  // version id, since the answer may hold more than one.
  const Scope& branched = answered->scopes.back();
  const Context* branched_context = nullptr;
  for (const Context& context : answered->contexts) {
    if (context.id == branched.context_version_id) {
      branched_context = &context;
      break;
    }
  }
  // Without its context the branched group's symbols cannot be matched, and
  // copies pointing at a context the edit does not hold would not read.
  if (branched_context == nullptr) return std::unexpected(branch_group_unavailable());

  auto source_context = find_connected_group_context(closure, group);
  if (!source_context) return std::unexpected(std::move(source_context.error()));
  // The branched symbols have new ids, so the name is what pairs them: a source symbol s1 named x
  // and a branched t9 named x give s1 → t9. A symbol without a namesake gets no entry.
  for (const ContextSymbol& symbol : (*source_context)->symbols) {
    for (const ContextSymbol& candidate : branched_context->symbols) {
      if (candidate.name == symbol.name) {
        map_symbol(maps, symbol.id, candidate.id);
        break;
      }
    }
  }
  // Members are paired by position, which relies on the command keeping their order. The smaller
  // size bounds the loop, so lists of 3 and 2 pair the first two and neither is read past its end.
  const std::size_t paired = std::min(group.members.size(), branched.members.size());
  for (std::size_t k = 0; k < paired; ++k) {
    maps.objects.insert_or_assign(group.members[k].item_id, branched.members[k].item_id);
  }
  // The map takes its own copy of the scope, and must do so before the moves below: `branched` and
  // `branched_context` point into `answered`, whose records are left moved-from after them.
  maps.groups.insert_or_assign(group.id, branched);

  for (Item& item : answered->items) edit.items.push_back(std::move(item));
  for (Context& context : answered->contexts) edit.contexts.push_back(std::move(context));
  for (Scope& scope : answered->scopes) edit.scopes.push_back(std::move(scope));
  // The answered document replaces the edit's, so the next group is branched on top of this one
  // and its references add up.
  edit.document = std::move(answered->document);
  return {};
}

// The pointer leads into the map's own entry. Entries of a std::map stay in place when others are
// added, so it holds for as long as the entry does.
Result<const Scope*> branched_group_of(const BranchMaps& maps, const std::string& source_version_id) {
  const auto found = maps.groups.find(source_version_id);
  if (found == maps.groups.end()) return std::unexpected(branch_group_unavailable());
  return &found->second;
}

// `is_source`: the construction the person branched, titled by the request.
Result<Construction> copy_construction(const Construction& source, bool is_source,
                                       const std::optional<std::string>& title, BranchMaps& maps) {
  auto group = branched_group_of(maps, source.scope_ref.version_id);
  if (!group) return std::unexpected(std::move(group.error()));
  // Fields not set below carry over from the source. That includes `members`, which still names
  // the source's items until branch_construction remaps it at the end.
  Construction copy = source;
  copy.id = new_uuid_text();
  copy.construction_id = new_uuid_text();
  // The copy has a new construction id and so starts a line of versions of its own. The tie to the
  // source is kept in branch_of, not as a parent version.
  copy.parent_version_id.reset();
  copy.branch_of = ConstructionRef{source.construction_id, source.id};
  copy.scope_ref = ScopeRef{(*group)->scope_id, (*group)->id};
  copy.created_at.clear();
  if (is_source) {
    copy.title = title.value_or("Construction branch");
  } else {
    copy.title = source.title + std::string(kBranchTitleSuffix);
  }
  for (ConstructionParameter& parameter : copy.parameters) {
    const std::string old_id = parameter.id;
    // The new id is made from the copy's construction id, so parameters of the same name in two
    // copies stay apart: construction c7 with parameter t gives c7:parameter:t. The mapping is
    // recorded for the items, whose expressions and constructors may name the parameter.
    parameter.id = copy.construction_id + ":parameter:" + parameter.name;
    map_symbol(maps, old_id, parameter.id);
    // The map node is taken out and put back under the new key, so the value itself is untouched.
    // A parameter without a current value gives an empty node and stays without one.
    if (auto value = copy.current_values.extract(old_id); !value.empty()) {
      value.key() = parameter.id;
      copy.current_values.insert(std::move(value));
    }
  }
  return copy;
}

Result<ItemRef> mapped_item_ref(const BranchMaps& maps, const ItemRef& source) {
  const auto found = maps.item_refs.find(source.version_id);
  if (found == maps.item_refs.end()) return std::unexpected(missing_branch_entry());
  return found->second;
}

// Works on its own copy of the measurement. The construction and the objects must already have
// entries in the maps, so constructions are copied and item identities given before this runs.
Result<Measurement> repoint_measurement(Measurement measurement, const BranchMaps& maps) {
  const auto construction = maps.constructions.find(measurement.construction_ref.version_id);
  if (construction == maps.constructions.end()) return std::unexpected(missing_branch_entry());
  measurement.construction_ref = ConstructionRef{construction->second.construction_id, construction->second.id};
  auto object = mapped_item_ref(maps, measurement.object_ref);
  if (!object) return std::unexpected(std::move(object.error()));
  measurement.object_ref = std::move(*object);
  if (measurement.second_object_ref) {
    auto second = mapped_item_ref(maps, *measurement.second_object_ref);
    if (!second) return std::unexpected(std::move(second.error()));
    measurement.second_object_ref = std::move(*second);
  }
  // A parameter id without an entry is kept as it is, unlike a missing construction or object,
  // which is an error.
  if (const auto parameter = maps.symbol_ids.find(measurement.parameter_id); parameter != maps.symbol_ids.end()) {
    measurement.parameter_id = parameter->second;
  }
  return measurement;
}

// A function item's copy: its argument and body on the branched group's
// symbols, its measurement on the copied construction and objects.
Result<void> rewrite_function_copy(const Item& source, Item& copy, const BranchMaps& maps) {
  auto group_ref = read_function_scope_ref(source);
  if (!group_ref) return std::unexpected(std::move(group_ref.error()));
  auto group = branched_group_of(maps, group_ref->version_id);
  if (!group) return std::unexpected(std::move(group.error()));
  auto spec = read_function_spec(source);
  if (!spec) return std::unexpected(std::move(spec.error()));

  // A local copy of the shared bindings, because the argument added next belongs to this function
  // alone and must not reach the items rewritten after it.
  core::FunctionBindings symbols = maps.symbols;
  // Uses the copy's new item id, which the caller must therefore have set: item f2 with an
  // argument shown as x gives f2:argument:x.
  const std::string argument = copy.item_id + ":argument:" + std::string(core::symbol_display_name(spec->argument));
  // The binding is keyed by the old argument, so it has to be made before the next line overwrites
  // that id. The body is then substituted with it, which keeps argument and body in step.
  symbols.insert_or_assign(spec->argument, core::functions_make_symbol(argument));
  spec->argument = argument;
  spec->body = bind_function_call_names(core::functions_substitute_symbols(spec->body, symbols), symbols);

  auto measurement = read_item_measurement(source);
  if (!measurement) return std::unexpected(std::move(measurement.error()));
  // Stays null for a function without a measurement, and the payload then carries the key with a
  // null value.
  json measurement_value = nullptr;
  if (*measurement) {
    auto repointed = repoint_measurement(**measurement, maps);
    if (!repointed) return std::unexpected(std::move(repointed.error()));
    measurement_value = wire_write_measurement_value(*repointed);
  }

  copy.scope_id = (*group)->scope_id;
  copy.context_version_id = (*group)->context_version_id;
  // The text is made again from the rewritten spec, so this must follow the substitution above;
  // the source's text is not kept.
  copy.authored_text = core::functions_display_expression(*spec);
  json payload = core::wire_write_function_spec_value(*spec);
  payload["scopeRef"] = core::write_json_value(ScopeRef{(*group)->scope_id, (*group)->id});
  payload["measurement"] = std::move(measurement_value);
  payload["branchOf"] = core::write_json_value(item_ref_of_version(source));
  copy.meaning = json{{"family", {{"id", core::kScalarFamilyId}, {"version", 3}}}, {"payload", std::move(payload)}};
  return {};
}

// A geometry object item's copy: a member of its owner's copy, its
// constructor naming the copied objects, functions and symbols.
Result<void> rewrite_object_copy(const MathDocumentState& closure, const Item& source, Item& copy,
                                 const BranchMaps& maps) {
  // The owner is looked up among the closure's source constructions, and its version id then leads
  // to the copy.
  const Construction* owner = find_member_owner(closure.constructions, source);
  if (owner == nullptr) return std::unexpected(invalid_request_error("The branch object owner is unavailable."));
  const auto owner_copy = maps.constructions.find(owner->id);
  if (owner_copy == maps.constructions.end()) return std::unexpected(missing_branch_entry());
  auto group = branched_group_of(maps, owner->scope_ref.version_id);
  if (!group) return std::unexpected(std::move(group.error()));

  // The payload starts as the source's own, so members not replaced below carry over. An item
  // without a meaning gives null here and is refused as invalid data.
  json payload = source.meaning ? core::json_member_or_null(*source.meaning, "payload") : json(nullptr);
  if (!payload.is_object()) return std::unexpected(invalid_data_error());
  auto constructor = core::wire_read_geometry_constructor_value(core::json_member_or_null(payload, "constructor"));
  if (!constructor) return std::unexpected(invalid_data_error());
  // Rewrites the constructor in place. Objects are matched by item id, and symbols through the
  // bindings of both the groups and the construction parameters.
  core::geometry_rewrite_constructor(*constructor, maps.objects, maps.symbols);
  payload["constructor"] = core::wire_write_geometry_constructor_value(*constructor);
  payload["constructionId"] = owner_copy->second.construction_id;
  payload["branchOf"] = core::write_json_value(item_ref_of_version(source));
  // An absent functionRef and a null one both mean there is no defining function, and the payload
  // keeps them as they are.
  if (const json* function = core::json_member(payload, "functionRef"); function != nullptr && !function->is_null()) {
    auto reference = core::read_json_value<ItemRef>(*function);
    if (!reference) return std::unexpected(invalid_data_error());
    const auto mapped = maps.item_refs.find(reference->version_id);
    if (mapped == maps.item_refs.end()) {
      return std::unexpected(invalid_request_error("The defining function must belong to this branch closure."));
    }
    payload["functionRef"] = core::write_json_value(mapped->second);
  }

  // An object's scope is the construction that owns it, whereas a function copy takes its group's
  // scope. The context comes from the group in both cases.
  copy.scope_id = owner_copy->second.construction_id;
  copy.context_version_id = (*group)->context_version_id;
  copy.meaning = json{{"family", {{"id", kPlaneGeometryFamilyId}, {"version", 1}}}, {"payload", std::move(payload)}};
  return {};
}

// Decides which closure items get a new identity and a copy. Items of other kinds are skipped, so
// they have no entry in item_refs from here.
bool is_branchable_item(const Item& item) { return is_scalar_family_v3(item) || is_plane_geometry_family_v1(item); }

}  // namespace

Result<DocumentEdit> branch_construction(const MathDocumentState& input, const GeometryItemRequest& request,
                                         core::ComputationBudget& budget) {
  auto found = find_requested_construction(input, request);
  if (!found) return std::unexpected(std::move(found.error()));
  const Construction& source = **found;
  if (!input.document) return std::unexpected(invalid_request_error("Open a document."));
  // Construction and version must both match the document's list, so a request for an older
  // version of a listed construction is refused.
  if (!reference_listed(ConstructionRef{source.construction_id, source.id}, input.document->constructions)) {
    return std::unexpected(invalid_request_error("Branch the current construction."));
  }

  auto closure = branch_closure(input, request, source, budget);
  if (!closure) return std::unexpected(std::move(closure.error()));
  // The sources stay in the document, so the copies must fit beside them.
  if (input.document->constructions.size() + closure->constructions.size() > kConstructionsPerDocumentMax ||
      input.document->connected_scopes.size() + closure->scopes.size() > kDocumentGroupsMax) {
    return std::unexpected(invalid_request_error("The branch must fit within eight constructions and eight groups."));
  }

  DocumentEdit edit;
  edit.base_document_id = input.document->id;
  // The edit starts from a copy of the current document, so the group commands have one to build
  // on and the source references stay listed.
  edit.document = *input.document;
  BranchMaps maps;
  // Groups come first, because copying a construction looks up its branched group and fails
  // without one.
  for (const Scope& group : closure->scopes) {
    if (auto branched = branch_group(input, *closure, group, edit, maps); !branched) {
      return std::unexpected(std::move(branched.error()));
    }
  }

  for (const Construction& construction : closure->constructions) {
    // The flag is set for the requested version alone, so the person's title goes to that copy and
    // other constructions get the branch suffix.
    auto copy = copy_construction(construction, construction.id == source.id, request.title, maps);
    if (!copy) return std::unexpected(std::move(copy.error()));
    maps.constructions.insert_or_assign(construction.id, std::move(*copy));
  }

  // Every identity is given before any copy is written, so a copy can name
  // an item copied after it.
  std::vector<std::pair<const Item*, ItemRef>> branchable;
  for (const Item& item : closure->items) {
    if (!is_branchable_item(item)) continue;
    ItemRef renamed{new_uuid_text(), new_uuid_text()};
    maps.objects.insert_or_assign(item.item_id, renamed.item_id);
    maps.item_refs.insert_or_assign(item.id, renamed);
    // The pointers lead into closure->items, which must not change until the copies are written.
    // The identity is moved last, after both maps have taken what they need from it.
    branchable.emplace_back(&item, std::move(renamed));
  }
  for (const auto& [item, renamed] : branchable) {
    // Each copied item costs one unit of the same budget the captures were given, so a large
    // closure can run out here and no edit is returned.
    if (auto charged = core::check_computation_budget(budget, 1); !charged) {
      return std::unexpected(math_error_to_app_error(charged.error()));
    }
    Item copy = *item;
    // The ids are set before the rewriting, because a function's argument id is built from the
    // copy's item id.
    copy.item_id = renamed.item_id;
    copy.id = renamed.version_id;
    copy.parent_version_id.reset();
    copy.created_at.clear();
    auto rewritten = is_scalar_family_v3(*item) ? rewrite_function_copy(*item, copy, maps)
                                                : rewrite_object_copy(*closure, *item, copy, maps);
    if (!rewritten) return std::unexpected(std::move(rewritten.error()));
    edit.items.push_back(std::move(copy));
  }

  Document& document = *edit.document;
  // The group commands may have replaced the edit's document, so its parent and id are set here:
  // the result descends directly from the input's document, whatever ids came in between.
  document.parent_id = input.document->id;
  document.id = new_uuid_text();
  for (const Item& item : edit.items) {
    const ItemRef reference = item_ref_of_version(item);
    // edit.items also holds the items the group commands answered, which their document may list
    // already. The check keeps a reference from being listed twice.
    if (!reference_listed(reference, document.items)) document.items.push_back(reference);
  }
  // The map's order, ascending by the source versions' ids, so the copies
  // come out the same whatever order the capture met them in.
  for (auto& [source_id, copy] : maps.constructions) {
    // Possible only now that item_refs is complete. It also has to come before the selection
    // below, which reads the first member of the remapped list.
    copy.members = branch_map_item_refs(copy.members, maps.item_refs);
    if (source_id == source.id) {
      // The requested construction's copy becomes the selection, with its first member as the
      // object, or null when it has no members.
      edit.geometry_selection = json{
          {"constructionId", copy.construction_id},
          {"objectId", copy.members.empty() ? json(nullptr) : json(copy.members.front().item_id)}};
    }
    document.constructions.push_back(ConstructionRef{copy.construction_id, copy.id});
    // The copy is moved out of the map, so its ids are read for the selection and the document's
    // list before this line.
    edit.constructions.push_back(std::move(copy));
  }
  return edit;
}

}  // namespace kelvra::app
