/*
 * Gathers into a MathDocumentState what a functions or geometry review reads, and appends the
 * records such a review produces. Loading is a depth-first walk: a construction brings its group
 * and member items, and an item brings its context, group, measured construction and linked
 * function, each of which may lead on to more. The walk checks the state before it adds a record,
 * so several loads can fill one state without duplicates. Saving writes the item and construction
 * versions first and the view selection last. Failures are returned at once, leaving earlier
 * additions to the caller's transaction.
 */
#include "app/store/domains/geometry.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/integers.h"
#include "app/identity/logic.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/command_arguments.h"
#include "app/json/geometry_items.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/store/view_states.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Items of these families keep their own domain context, never a scalar one.
constexpr std::array<std::string_view, 6> kOwnContextFamilies = {
    kLogicFamilyId, kSequenceFamilyId, kIntegerFamilyId, kCountingFamilyId, kProbabilityFamilyId, kDataFamilyId};

// Looks at the family's `id` alone, not at its version. An item with no meaning, no family or no
// text `id` answers false, so the walk loads the context it names as a scalar one.
bool has_own_context(const Item& item) {
  if (!item.meaning) return false;
  const json* family = item.meaning->family();
  const std::string* id = family != nullptr ? core::json_text_member(*family, "id") : nullptr;
  return id != nullptr && std::ranges::find(kOwnContextFamilies, *id) != kOwnContextFamilies.end();
}

// One load of a closure. An item version is followed at most once in it:
// the first visit loads everything beneath it, so a second visit, whatever
// its depth, would load nothing new, and a cycle of linked functions ends.
class ClosureWalk {
 public:
  // Keeps references to both arguments, so a walk must not outlive them. The state may already
  // hold records from earlier loads, while the set of followed versions starts empty.
  ClosureWalk(StoreConnection& connection, MathDocumentState& state) : connection_(connection), state_(state) {}

  // The check for a held construction comes before the depth check, so a step back to one already
  // loaded succeeds at whatever depth. A construction in the state counts as done together with
  // its members, and they are not walked again.
  Result<void> construction(const ConstructionRef& ref, std::size_t depth) {
    const bool loaded = std::ranges::any_of(state_.constructions, [&](const Construction& held) {
      return held.construction_id == ref.construction_id && held.id == ref.version_id;
    });
    if (loaded) return {};
    // The limit itself is accepted: with a maximum of 64, a construction first met at depth 64 is
    // read and one at depth 65 is refused.
    if (depth > kGeometryClosureDepthMax) {
      return std::unexpected(invalid_request_error("The construction closure is too deep."));
    }
    auto read = store_read_geometry_construction(connection_, "geometry_constructions", state_.notebook_id,
                                                 ref.version_id);
    if (!read) return std::unexpected(std::move(read.error()));
    // The row is found by its version id alone, so the construction id of the reference still has
    // to be compared. Without this a reference pairing a real version with another construction
    // would load.
    if (read->construction_id != ref.construction_id || read->id != ref.version_id) {
      return std::unexpected(invalid_request_error("The construction identity differs from its version."));
    }
    // Scope and members are copied out first because the record is moved into the state below, and
    // the walk over the members may append further constructions to that same list.
    const ScopeRef scope = read->scope_ref;
    const std::vector<ItemRef> members = read->members;
    // The construction must be in the state before its members are walked. A member measured in
    // this very construction then finds it held and stops; otherwise the two would lead to each
    // other until the depth ran out.
    state_.constructions.push_back(std::move(*read));
    if (auto group = store_load_connected_group(connection_, state_, scope); !group) return group;
    for (const ItemRef& member : members) {
      if (auto item = this->item(member, depth + 1); !item) return item;
    }
    return {};
  }

  // Unlike a construction, an item is tested for depth before the test for an earlier visit, so
  // even a version already followed is refused at depth 65. The identity is also compared on a
  // repeated visit, since a second reference may pair the same version with another item id.
  Result<void> item(const ItemRef& ref, std::size_t depth) {
    if (depth > kGeometryClosureDepthMax) {
      return std::unexpected(invalid_request_error("The captured dependency closure is too deep."));
    }
    auto read = store_read_shared_math_item(connection_, "math_items", state_.notebook_id, ref.version_id);
    if (!read) return std::unexpected(std::move(read.error()));
    std::shared_ptr<const Item> item = std::move(*read);
    if (item->item_id != ref.item_id || item->id != ref.version_id) {
      return std::unexpected(invalid_request_error("The item identity differs from its version."));
    }
    // Marked before anything beneath it is loaded, which is what ends a cycle: when a names b and
    // b names a, the second visit of a returns here.
    if (!followed_.insert(item->id).second) return {};
    // An item can be listed in the state without its dependencies, as the items of a document are.
    // It is then not added twice, but its context, group and links are still followed below.
    const bool listed = std::ranges::any_of(state_.items, [&](const Item& held) { return held.id == item->id; });
    if (!listed) state_.items.push_back(item);

    if (item->context_version_id && !has_own_context(*item)) {
      const std::string& context_id = *item->context_version_id;
      const bool held = std::ranges::any_of(state_.contexts, [&](const Context& c) { return c.id == context_id; });
      if (!held) {
        auto context = store_read_math_context(connection_, "math_contexts", state_.notebook_id, context_id);
        if (!context) return std::unexpected(std::move(context.error()));
        state_.contexts.push_back(std::move(*context));
      }
    }

    // Group and measurement are read for function items alone. One whose scope reference does not
    // read fails the whole load rather than being loaded without its group.
    if (is_scalar_family_v3(*item)) {
      auto scope = read_function_scope_ref(*item);
      if (!scope) return std::unexpected(std::move(scope.error()));
      if (auto group = store_load_connected_group(connection_, state_, *scope); !group) return group;
      auto measurement = read_item_measurement(*item);
      if (!measurement) return std::unexpected(std::move(measurement.error()));
      // The result holds an optional: the outer check above is for a measurement that does not
      // read, this one for an item that has none.
      if (*measurement) {
        if (auto measured = construction((*measurement)->construction_ref, depth + 1); !measured) return measured;
      }
    }

    // The link is looked up in an interpreted item of whatever family. A missing payload or a
    // missing `functionRef` comes out as null and ends the branch quietly, while one that is
    // present but malformed is an error.
    if (item->meaning) {
      const json& linked = core::json_member_or_null(core::json_member_or_null(*item->meaning, "payload"),
                                                     "functionRef");
      if (!core::json_is_null(linked)) {
        auto function = parse_record_value<ItemRef>(linked);
        if (!function) return std::unexpected(std::move(function.error()));
        if (auto loaded = this->item(*function, depth + 1); !loaded) return loaded;
      }
    }
    return {};
  }

 private:
  StoreConnection& connection_;
  MathDocumentState& state_;
  // Version ids followed by this walk. It is kept apart from the state's item list because being
  // listed does not mean that the dependencies were loaded.
  std::set<std::string> followed_;
};

}  // namespace

// Each call starts a new walk. A later call on the same state may therefore read an item again,
// but the checks against the state keep it from being listed twice.
Result<void> store_load_construction_closure(StoreConnection& connection, MathDocumentState& state,
                                             const ConstructionRef& ref, std::size_t depth) {
  return ClosureWalk(connection, state).construction(ref, depth);
}

Result<void> store_load_item_closure(StoreConnection& connection, MathDocumentState& state, const ItemRef& ref,
                                     std::size_t depth) {
  return ClosureWalk(connection, state).item(ref, depth);
}

Result<void> store_resolve_construction_refs(StoreConnection& connection, MathDocumentState& state,
                                             const ReviewLoadPayload& payload) {
  // One walk serves all the references below, so an item reached from the document and named again
  // by the payload is followed once.
  ClosureWalk walk(connection, state);
  if (state.document) {
    const std::vector<ConstructionRef> constructions = state.document->constructions;
    for (const ConstructionRef& ref : constructions) {
      if (auto loaded = walk.construction(ref, 0); !loaded) return loaded;
    }
  }
  // The references are collected before the first is followed, because following appends to
  // `state.items` and would disturb a loop running over it. Functions appended meanwhile need no
  // turn of their own, as the walk that added them has followed them.
  std::vector<ItemRef> functions;
  for (const Item& item : state.items) {
    if (is_scalar_family_v3(item)) functions.push_back(ItemRef{item.item_id, item.id});
  }
  for (const ItemRef& ref : functions) {
    if (auto loaded = walk.item(ref, 0); !loaded) return loaded;
  }

  if (const json& value = payload.construction_ref; !core::json_is_null(value)) {
    auto ref = parse_record_value<ConstructionRef>(value);
    if (!ref) return std::unexpected(std::move(ref.error()));
    if (auto loaded = walk.construction(*ref, 0); !loaded) return loaded;
  }
  for (const json* named : {&*payload.item, &*payload.source_item, &*payload.source_function}) {
    const json& value = *named;
    if (core::json_is_null(value)) continue;
    auto ref = parse_record_value<ItemRef>(value);
    if (!ref) return std::unexpected(std::move(ref.error()));
    // An item the notebook does not hold is left to the command, which
    // refuses it in its own words (an item of no current document is stale
    // there, not missing from the store).
    auto held = store_read_shared_math_item(connection, "math_items", state.notebook_id, ref->version_id);
    // Just `not_found` is passed over, and just for an item the payload names directly. Other read
    // failures fall through to the walk, which reads the version again and returns its own result;
    // an item missing deeper in the closure fails the load.
    if (!held && held.error().code == "not_found") continue;
    if (auto loaded = walk.item(*ref, 0); !loaded) return loaded;
  }
  // This tests whether the member is present, not whether it is null. An explicit null therefore
  // reaches the parser and is refused, whereas a null `constructionRef` at the top of the payload
  // is skipped.
  if (payload.measured_construction) {
    auto ref = parse_record_value<ConstructionRef>(*payload.measured_construction);
    if (!ref) return std::unexpected(std::move(ref.error()));
    if (auto loaded = walk.construction(*ref, 0); !loaded) return loaded;
  }
  if (const json& value = payload.scope_ref; !core::json_is_null(value)) {
    auto ref = parse_record_value<ScopeRef>(value);
    if (!ref) return std::unexpected(std::move(ref.error()));
    return store_load_connected_group(connection, state, *ref);
  }
  return {};
}

Result<void> store_append_geometry_constructions(StoreConnection& connection, std::string_view notebook_id,
                                                 const MathDocumentChange& change, const std::string& created_at) {
  for (const Construction& version : change.constructions) {
    // A version names its notebook in its own text; one that names another
    // would be read back into the wrong notebook's closures.
    if (version.notebook_id != notebook_id) return std::unexpected(invalid_data_error());
    // The stamp goes on a copy, since the change is const, and before the text is made, so the
    // stored record carries the shared time in place of whatever the version held.
    Construction stamped = version;
    stamped.created_at = created_at;
    auto text = record_json_text(stamped);
    if (!text) return std::unexpected(std::move(text.error()));
    if (auto saved = store_insert_geometry_record_text(connection, "geometry_constructions", notebook_id,
                                                       stamped.id, *text);
        !saved) {
      return saved;
    }
  }
  // Reached once all versions are stored, so a refused version also keeps the selection from being
  // saved.
  if (change.geometry_selection) {
    return store_save_geometry_view(connection, notebook_id,
                                    core::write_json_box(ViewSelectionPatch{*change.geometry_selection}));
  }
  return {};
}

namespace {

// Whether a document without constructions has anything for the follow-up:
// a function item, or an item that does not read, whose refusal the full
// load then answers.
bool lists_function_or_unreadable_item(StoreConnection& connection, std::string_view notebook_id,
                                       const Document& document) {
  // Stops at the first match, so a document of plain geometry objects has all its items read, and
  // one with no items answers false without a read. The error test must stand first, because the
  // second half dereferences the result.
  return std::ranges::any_of(document.items, [&](const ItemRef& ref) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, ref.version_id);
    return !item || is_scalar_family_v3(**item);
  });
}

}  // namespace

Result<MathDocumentState> store_read_geometry_question(StoreConnection& connection, std::string_view notebook_id,
                                                       const ReviewLoadPayload& payload) {
  auto state = store_fresh_question_state(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  if (auto resolved = store_resolve_construction_refs(connection, *state, payload); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  return state;
}

Result<std::optional<MathDocumentState>> store_load_geometry_link_review(StoreConnection& connection,
                                                                         std::string_view notebook_id,
                                                                         const Document& document) {
  // A document that lists constructions skips the scan of its items. Returning none here, before
  // the state is built, spares the documents without links the rest of the load.
  if (document.constructions.empty() && !lists_function_or_unreadable_item(connection, notebook_id, document)) {
    return std::nullopt;
  }
  auto state = store_fresh_question_state(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  // Must be set before the references are resolved, because store_resolve_construction_refs takes
  // the constructions from the state's document.
  state->document = document;
  // Items of all families are loaded here, while the later step starts from function items alone.
  // An item the notebook does not hold fails the load, unlike one named by a payload.
  for (const ItemRef& ref : document.items) {
    if (auto loaded = store_load_item_closure(connection, *state, ref, 0); !loaded) {
      return std::unexpected(std::move(loaded.error()));
    }
  }
  // An empty payload names nothing, so the two calls below work from the document and the items
  // already in the state.
  const ReviewLoadPayload everything;
  if (auto groups = store_resolve_connected_refs(connection, *state, everything); !groups) {
    return std::unexpected(std::move(groups.error()));
  }
  if (auto constructions = store_resolve_construction_refs(connection, *state, everything); !constructions) {
    return std::unexpected(std::move(constructions.error()));
  }
  return std::move(*state);
}

Result<void> store_save_geometry_link_review(StoreConnection& connection, std::string_view notebook_id,
                                             const MathDocumentChange& review) {
  for (const Item& item : review.items) {
    auto text = wire_write_item_json(item);
    // The writer's own error is replaced, so an item that cannot be written is reported as invalid
    // data.
    if (!text) return std::unexpected(invalid_data_error());
    if (auto saved = store_insert_geometry_record_text(connection, "math_items", notebook_id, item.id, *text);
        !saved) {
      return saved;
    }
  }
  // The time is asked for just when something will use it. A change with a selection and no
  // constructions still goes on: the loop over versions is then empty and the selection is saved.
  if (review.constructions.empty() && !review.geometry_selection) return {};
  auto now = store_now_timestamp(connection);
  if (!now) return std::unexpected(std::move(now.error()));
  return store_append_geometry_constructions(connection, notebook_id, review, *now);
}

Result<std::optional<ItemRef>> store_name_geometry_item(StoreConnection& connection,
                                                        const ReviewLoadRequest& request) {
  const std::optional<std::string>& version_id = request.payload.named.version_id;
  // Tested before the notebook id is required, so a request that names no version succeeds with
  // none even when it has no notebook id.
  if (!version_id) return std::optional<ItemRef>();
  auto notebook_id = require_text_member(request.ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto item = store_read_named_math_item(connection, *notebook_id, request.payload.named);
  if (!item) return std::unexpected(std::move(item.error()));
  // The item id comes from the stored record, which fills it in when the request gave the version
  // alone.
  return std::optional<ItemRef>(ItemRef{(*item)->item_id, *version_id});
}

Result<bool> store_is_scalar_v3_item(StoreConnection& connection, const ItemVersionArguments& ids) {
  auto item = store_read_family_tested_item(connection, ids);
  if (!item) return std::unexpected(std::move(item.error()));
  const Item& read = **item;
  return is_scalar_family_v3(read);
}

Result<NamedItemReview> store_load_named_geometry_item_review(StoreConnection& connection,
                                                              const ReviewLoadRequest& request) {
  auto named = store_name_geometry_item(connection, request);
  if (!named) return std::unexpected(std::move(named.error()));
  // The request itself stays unchanged here. The loader gets the item found, or none, along with
  // the member function that rewrites the arguments to name it.
  return store_load_item_review_naming(connection, request, std::move(*named), &ReviewLoadRequest::name_item_in_place_of_version);
}

Result<ItemReviewInput> store_load_geometry_item_review(StoreConnection& connection, const ReviewLoadRequest& request) {
  auto loaded = store_load_named_geometry_item_review(connection, request);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return std::move(loaded->review);
}

}  // namespace kelvra::app
