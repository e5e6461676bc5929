/*
 * Keeps one JSON state per notebook for each of three workspaces, merges patches into it, and
 * builds read models that pair the state with summaries of the math document. A save reads the row
 * or its default, weighs the patch's generation, checks and copies the known members, and upserts
 * the whole object as its last step. Geometry and algebra share that path through
 * save_selection_view, each passing a SelectionView of its own, while logic has a separate save
 * because it also keeps one entry per proof. The math view readers adjust a selection that no
 * longer fits in the JSON they return and do not write it back.
 */
#include "app/store/view_states.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/connected_json.h"
#include "app/json/geometry_json.h"
#include "app/json/logic_json.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kGeometryViewTable = "geometry_view_state";
// The insert names no columns, so it depends on the table having exactly two, with the notebook id
// before the data. The conflict clause needs a unique key on notebook_id and turns a second save
// into a replacement of the data.
constexpr std::string_view kUpsertGeometryView =
    "INSERT INTO geometry_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data";
constexpr std::string_view kConnectedViewTable = "algebra_view_state";
constexpr std::string_view kUpsertConnectedView =
    "INSERT INTO algebra_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data";
constexpr std::string_view kLogicViewTable = "logic_view_state";
constexpr std::string_view kUpsertLogicView =
    "INSERT INTO logic_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data";

// The panel members each save copies from a patch, in the order they are
// checked; any other patch member is ignored.
constexpr std::array<std::string_view, 9> kGeometryViewMembers = {
    "functionDraft", "constructionDraft", "inputDraft", "operationDraft", "lens",
    "compare",       "bounds",            "tableRows",  "scrollTop"};
constexpr std::array<std::string_view, 5> kConnectedViewMembers = {"reviewDraft", "systemDraft", "operationDraft",
                                                                 "lens", "scrollTop"};
// Copied under the entry of one proof, not to the top level of the state. "lens" must also be one
// of kLogicLenses; the others are checked by size alone.
constexpr std::array<std::string_view, 5> kLogicProofMembers = {"lens", "expandedBlocks", "scrollTop", "draft",
                                                                "blockId"};
// Matched exactly, case included, so "Working" is refused where "working" passes.
constexpr std::array<std::string_view, 4> kLogicLenses = {"truth", "models", "meaning", "working"};

// Built once, on first use, and handed out by const reference. Callers that go on to change the
// state work on a copy, so the shared default keeps its values.
const nlohmann::json& default_selection_state() {
  static const nlohmann::json state = nlohmann::json::object({{"generation", 0}, {"selection", nullptr}});
  return state;
}

// A stored state that is not an object cannot take a merge; no save writes
// one, so it can only come from outside and is read as the default.
nlohmann::json mergeable_state(nlohmann::json state, nlohmann::json default_state) {
  // A stored [1,2] is replaced here because indexing an array by a member name would throw later
  // in the merge.
  return state.is_object() ? std::move(state) : std::move(default_state);
}

// The generation rule of the geometry and algebra saves: a patch without a
// whole non-negative generation is applied without an order check. Answers
// false when the patch is stale and must be dropped.
bool apply_optional_generation(nlohmann::json& state, const nlohmann::json& patch) {
  // A generation of -1 or 2.5 yields no number here, so such a patch is applied and the stored
  // generation stays as it was.
  const auto generation = core::json_as_unsigned(core::json_member_or_null(patch, "generation"));
  if (!generation) return true;
  // An equal generation counts as stale, which makes a repeated delivery harmless. The default
  // state holds 0, so a first patch numbered 0 is dropped as well and leaves no row.
  if (*generation <= stored_view_generation(state)) return false;
  // Set before the selection and drafts are checked, but only in memory. If one of them is
  // refused, the new number is lost with the rest, and a corrected patch may use the same
  // generation again.
  state["generation"] = *generation;
  return true;
}

// Stops at the first value that is too large, when earlier members may already have been copied
// into the state. The caller must therefore discard the state on an error and not write it.
Result<void> copy_bounded_members(nlohmann::json& state, const nlohmann::json& patch,
                                  std::span<const std::string_view> members, std::string_view too_long) {
  if (!patch.is_object()) return {};
  for (const auto name : members) {
    const auto found = patch.find(name);
    // An absent member keeps its stored value, whereas one present as null is copied and
    // overwrites it.
    if (found == patch.end()) continue;
    // The limit applies to the value as JSON text, so a plain string of 32,766 characters just
    // fits with its two quotes, and one more character is refused.
    if (view_json_size(*found) > kWorkspaceViewValueMaxBytes) return std::unexpected(invalid_request_error(too_long));
    state[std::string(name)] = *found;
  }
  return {};
}

// Reduces three outcomes to two: a failed read keeps its own error, and a notebook without a
// current document becomes an invalid request with the caller's wording.
Result<Document> require_document(StoreConnection& connection, std::string_view notebook_id,
                                   std::string_view no_document) {
  auto document = store_read_current_document(connection, notebook_id);
  if (!document) return std::unexpected(std::move(document.error()));
  if (!*document) return std::unexpected(invalid_request_error(no_document));
  // The first dereference opens the result and the second the optional inside it; both are known
  // to be filled at this point.
  return std::move(**document);
}

// Looks the construction up through the current document's references, so one that exists in the
// store but is not listed there is refused. The object is then checked against the members of
// exactly the version the document names.
Result<void> check_geometry_selection(StoreConnection& connection, std::string_view notebook_id,
                                      const nlohmann::json& selection) {
  auto document = require_document(connection, notebook_id, "Open a mathematical document.");
  if (!document) return std::unexpected(std::move(document.error()));
  const auto* construction_id = core::json_text_member(selection, "constructionId");
  const ConstructionRef* entry = nullptr;
  if (construction_id) {
    for (const auto& ref : document->constructions) {
      if (ref.construction_id == *construction_id) {
        // Points into the document's own list, so the document must outlive the use of entry
        // below.
        entry = &ref;
        break;
      }
    }
  }
  // A constructionId that is missing or not text never starts the search and ends in the same
  // refusal as an unknown id.
  if (!entry) return std::unexpected(invalid_request_error("Choose an active construction."));
  auto construction = store_read_geometry_construction(connection, "geometry_constructions", notebook_id,
                                                       entry->version_id);
  if (!construction) return std::unexpected(std::move(construction.error()));
  // The object is optional. Only a text id is compared with the members; a number such as 5 skips
  // the check and is stored as sent.
  if (const auto* object_id = core::json_text_member(selection, "objectId")) {
    bool member = false;
    for (const auto& item : construction->members) member = member || item.item_id == *object_id;
    if (!member) return std::unexpected(invalid_request_error("Select an object in this construction."));
  }
  return {};
}

// Checks from the outside in: the group must be listed in the current document, then an item must
// belong to that group's version, then a system must be listed and built on that same version.
// Item and system are optional, and each is checked only when its id is text.
Result<void> check_connected_selection(StoreConnection& connection, std::string_view notebook_id,
                                     const nlohmann::json& selection) {
  auto document = require_document(connection, notebook_id, "Open a document first.");
  if (!document) return std::unexpected(std::move(document.error()));
  const auto* scope_id = core::json_text_member(selection, "scopeId");
  const ScopeRef* group_ref = nullptr;
  if (scope_id) {
    for (const auto& ref : document->connected_scopes) {
      if (ref.scope_id == *scope_id) {
        group_ref = &ref;
        break;
      }
    }
  }
  if (!group_ref) return std::unexpected(invalid_request_error("Select an active algebra group."));
  auto group = store_read_connected_scope(connection, "algebra_scope_versions", notebook_id, group_ref->version_id);
  if (!group) return std::unexpected(std::move(group.error()));
  if (const auto* item_id = core::json_text_member(selection, "itemId")) {
    bool member = false;
    for (const auto& item : group->members) member = member || item.item_id == *item_id;
    if (!member) return std::unexpected(invalid_request_error("Select an item in this group."));
  }
  // The system is first sought among the document's references, since the record read below needs
  // the version id found there.
  if (const auto* system_id = core::json_text_member(selection, "systemId")) {
    const SystemRef* system_ref = nullptr;
    for (const auto& ref : document->connected_systems) {
      if (ref.system_id == *system_id) {
        system_ref = &ref;
        break;
      }
    }
    if (!system_ref) return std::unexpected(invalid_request_error("Select an active system."));
    auto system =
        store_read_connected_system(connection, "algebra_system_versions", notebook_id, system_ref->version_id);
    if (!system) return std::unexpected(std::move(system.error()));
    // The group's id alone is not enough. If the document lists g at version g-v2, a system built
    // on g at g-v1 is refused although both name the same group.
    if (system->scope.scope_id != group->scope_id || system->scope.version_id != group->id) {
      return std::unexpected(invalid_request_error("The system belongs to another group."));
    }
  }
  return {};
}

// Sets `key` of an object selection to the first member's item id, or null
// when there is no member.
void point_at_first_member(nlohmann::json& selection, std::string_view key, const nlohmann::json& members) {
  // The empty check comes first because front() must not be called on an empty array. The source
  // member is "itemId" even when the key written is "objectId".
  if (members.is_array() && !members.empty()) {
    selection[std::string(key)] = core::json_member_or_null(members.front(), "itemId");
  } else {
    selection[std::string(key)] = nullptr;
  }
}

// Compares whole JSON values, so an id that is null or a number matches no member whose itemId is
// text.
bool members_hold_item(const nlohmann::json& members, const nlohmann::json& item_id) {
  if (!members.is_array()) return false;
  for (const auto& member : members) {
    if (core::json_member_or_null(member, "itemId") == item_id) return true;
  }
  return false;
}

// The geometry and algebra views share one way of saving: the stored state
// (or the default) takes the patch's generation, its checked selection and
// its bounded members, and is written back whole.
struct SelectionView {
  // Gives the stored state, or the default when the notebook has no row.
  Result<nlohmann::json> (*read)(StoreConnection&, std::string_view);
  // Called only for a selection that is not null; a failure ends the save before anything is
  // written.
  Result<void> (*check_selection)(StoreConnection&, std::string_view, const nlohmann::json&);
  // This span and the two texts below do not own their data. The callers pass constants that live
  // for the whole program, so a temporary SelectionView is enough.
  std::span<const std::string_view> members;
  std::string_view size_message;
  std::string_view upsert;
};

// The "selection" member of a view state; a state without one (or one that
// is null) selects nothing.
Result<std::optional<core::JsonBox>> read_view_selection(Result<nlohmann::json> state) {
  // Takes the result of a read directly, so that the public readers can pass it on unopened and a
  // read error comes out unchanged.
  if (!state) return std::unexpected(std::move(state.error()));
  if (!state->is_object()) return std::nullopt;
  const auto found = state->find("selection");
  if (found == state->end() || found->is_null()) return std::nullopt;
  // The state was passed by value and ends with this function, so its selection can be moved out
  // instead of copied.
  return std::optional<core::JsonBox>(std::move(*found));
}

// The order of steps decides the outcome: generation first, so that a stale patch succeeds without
// its contents being judged; then the selection; then the bounded members; and the write only once
// all have passed.
Result<void> save_selection_view(StoreConnection& connection, std::string_view notebook_id,
                                 const nlohmann::json& patch, const SelectionView& view) {
  auto read = view.read(connection, notebook_id);
  if (!read) return std::unexpected(std::move(read.error()));
  auto state = mergeable_state(std::move(*read), default_selection_state());
  // Dropping a stale patch reports success, so the caller cannot tell it from an applied one by
  // the result.
  if (!apply_optional_generation(state, patch)) return {};

  if (patch.is_object()) {
    if (const auto selection = patch.find("selection"); selection != patch.end()) {
      // A null selection clears the stored one without looking for a document, so it works even in
      // a notebook that has none.
      if (!selection->is_null()) {
        auto checked = view.check_selection(connection, notebook_id, *selection);
        if (!checked) return checked;
      }
      // Stored exactly as sent, with any members the check does not know. The filtering by name
      // applies only to the top level of the patch.
      state["selection"] = *selection;
    }
  }
  auto copied = copy_bounded_members(state, patch, view.members, view.size_message);
  if (!copied) return copied;
  // Writes the merged state even if the patch held no known member. For a notebook without a row,
  // this stores the default members too, such as "selection" as null.
  return store_upsert_view_row(connection, view.upsert, notebook_id, state);
}

}  // namespace

// ---------------------------------------------------------------------------
// Geometry.

Result<nlohmann::json> store_read_geometry_view(StoreConnection& connection, std::string_view notebook_id) {
  return store_read_view_row(connection, kGeometryViewTable, notebook_id, default_selection_state());
}

Result<void> store_save_geometry_view(StoreConnection& connection, std::string_view notebook_id,
                                      const nlohmann::json& patch) {
  return save_selection_view(connection, notebook_id, patch,
                             {store_read_geometry_view, check_geometry_selection, kGeometryViewMembers,
                              "Keep each view draft within 32 KiB.", kUpsertGeometryView});
}

Result<std::optional<core::JsonBox>> store_read_geometry_view_selection(StoreConnection& connection,
                                                                        std::string_view notebook_id) {
  return read_view_selection(store_read_geometry_view(connection, notebook_id));
}

// Each summary describes the version named by its reference, which need not be the newest one in
// the store.
Result<std::vector<nlohmann::json>> summarise_document_constructions(StoreConnection& connection,
                                                                     std::string_view notebook_id,
                                                                     const std::vector<ConstructionRef>& refs) {
  std::vector<nlohmann::json> summaries;
  summaries.reserve(refs.size());
  for (const auto& ref : refs) {
    auto construction =
        store_read_geometry_construction(connection, "geometry_constructions", notebook_id, ref.version_id);
    if (!construction) return std::unexpected(std::move(construction.error()));
    // The full wire form is built for the sake of two members, "parameters" and "currentValues",
    // which are moved out of it below; the other parts of the summary come from the record itself.
    auto whole = wire_write_construction_value(*construction);
    nlohmann::json members = nlohmann::json::array();
    for (const auto& member : construction->members) members.push_back(core::write_json_value(member));
    summaries.push_back(nlohmann::json::object({
        {"ref", wire_write_construction_ref_value(ref)},
        {"title", construction->title},
        {"scopeRef", core::write_json_value(construction->scope_ref)},
        {"members", std::move(members)},
        {"parameters", std::move(whole["parameters"])},
        {"currentValues", std::move(whole["currentValues"])},
        {"branchOf", construction->branch_of ? wire_write_construction_ref_value(*construction->branch_of)
                                             : nlohmann::json()},
    }));
  }
  return summaries;
}

// Lists the given constructions and fits the stored selection to them. Because the summaries are
// made first, one unreadable construction fails the whole answer before the view state is read.
Result<nlohmann::json> store_read_geometry_math_view(StoreConnection& connection, std::string_view notebook_id,
                                                     const std::vector<ConstructionRef>& constructions) {
  auto summaries = summarise_document_constructions(connection, notebook_id, constructions);
  if (!summaries) return std::unexpected(std::move(summaries.error()));
  auto state = store_read_geometry_view(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));

  // A stored state that is not an object is returned as it is; only a save replaces it with the
  // default.
  if (state->is_object()) {
    const auto selection = state->find("selection");
    if (selection != state->end() && !selection->is_null()) {
      const auto& construction_id = core::json_member_or_null(*selection, "constructionId");
      // Points into the summaries, so it must not be used after they are moved into the answer at
      // the end.
      const nlohmann::json* found = nullptr;
      for (const auto& summary : *summaries) {
        // Indexing a const JSON object requires the key to exist, which holds because each summary
        // is built with "ref" and "members".
        if (core::json_member_or_null(summary["ref"], "constructionId") == construction_id) {
          found = &summary;
          break;
        }
      }
      // When the construction is gone, the whole selection becomes null; no other construction is
      // chosen in its place.
      if (!found) {
        *selection = nullptr;
      } else {
        const auto& members = (*found)["members"];
        // A missing, null or outdated objectId falls back to the first member. With members a and
        // b, a selection of the construction alone comes back with objectId a, and in an empty
        // construction it comes back null.
        if (!members_hold_item(members, core::json_member_or_null(*selection, "objectId"))) {
          point_at_first_member(*selection, "objectId", members);
        }
      }
    }
  }
  return nlohmann::json::object({{"constructions", std::move(*summaries)}, {"viewState", std::move(*state)}});
}

// ---------------------------------------------------------------------------
// Connected algebra.

Result<nlohmann::json> store_read_connected_view(StoreConnection& connection, std::string_view notebook_id) {
  return store_read_view_row(connection, kConnectedViewTable, notebook_id, default_selection_state());
}

Result<void> store_save_connected_view(StoreConnection& connection, std::string_view notebook_id,
                                     const nlohmann::json& patch) {
  return save_selection_view(connection, notebook_id, patch,
                             {store_read_connected_view, check_connected_selection, kConnectedViewMembers,
                              "Keep this view draft within 32 KiB.", kUpsertConnectedView});
}

Result<std::optional<core::JsonBox>> store_read_connected_view_selection(StoreConnection& connection,
                                                                       std::string_view notebook_id) {
  return read_view_selection(store_read_connected_view(connection, notebook_id));
}

Result<std::vector<nlohmann::json>> summarise_document_groups(StoreConnection& connection,
                                                              std::string_view notebook_id,
                                                              const std::vector<ScopeRef>& refs) {
  std::vector<nlohmann::json> summaries;
  summaries.reserve(refs.size());
  for (const auto& ref : refs) {
    // The group is read at the version the document names, so its members are those of that
    // version, whatever other versions of the group are stored.
    auto group = store_read_connected_scope(connection, "algebra_scope_versions", notebook_id, ref.version_id);
    if (!group) return std::unexpected(std::move(group.error()));
    nlohmann::json members = nlohmann::json::array();
    for (const auto& member : group->members) members.push_back(core::write_json_value(member));
    summaries.push_back(nlohmann::json::object({
        {"branchOf", group->branch_of ? core::write_json_value(*group->branch_of) : nlohmann::json()},
        {"contextVersionId", group->context_version_id},
        {"members", std::move(members)},
        {"ref", core::write_json_value(ref)},
        {"title", group->title},
    }));
  }
  return summaries;
}

// Needs the whole document because it lists both groups and systems, and the selection may refer
// to either. Any group or system that cannot be read fails the whole answer.
Result<nlohmann::json> store_read_connected_math_view(StoreConnection& connection, std::string_view notebook_id,
                                                    const Document& document) {
  auto summaries = summarise_document_groups(connection, notebook_id, document.connected_scopes);
  if (!summaries) return std::unexpected(std::move(summaries.error()));
  nlohmann::json systems = nlohmann::json::array();
  // Collected beside the JSON so that the selection can be compared with plain ids below without
  // reopening the written systems.
  std::vector<std::string> system_ids;
  system_ids.reserve(document.connected_systems.size());
  // Systems are listed as the document names them, including one built on an earlier version of
  // its group.
  for (const auto& ref : document.connected_systems) {
    auto system = store_read_connected_system(connection, "algebra_system_versions", notebook_id, ref.version_id);
    if (!system) return std::unexpected(std::move(system.error()));
    system_ids.push_back(system->system_id);
    systems.push_back(wire_write_system_value(*system));
  }
  auto state = store_read_connected_view(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));

  if (state->is_object()) {
    const auto selection = state->find("selection");
    if (selection != state->end() && !selection->is_null()) {
      const auto& scope_id = core::json_member_or_null(*selection, "scopeId");
      const nlohmann::json* found = nullptr;
      for (const auto& summary : *summaries) {
        if (core::json_member_or_null(summary["ref"], "scopeId") == scope_id) {
          found = &summary;
          break;
        }
      }
      if (!found) {
        *selection = nullptr;
      } else {
        const auto& members = (*found)["members"];
        const auto& item_id = core::json_member_or_null(*selection, "itemId");
        // Unlike in the geometry view, an absent or null item stays as it is, since a group may be
        // selected as a whole. Only an item that is named but not a member is replaced, so z
        // becomes a in a group of a and b.
        if (!item_id.is_null() && !members_hold_item(members, item_id)) {
          point_at_first_member(*selection, "itemId", members);
        }
        const auto& system_id = core::json_member_or_null(*selection, "systemId");
        if (!system_id.is_null()) {
          bool current = false;
          // Reading a reference to a string from another JSON type would throw, so an id that is
          // not text goes straight to being not current.
          if (system_id.is_string()) {
            for (const auto& id : system_ids) current = current || id == system_id.get_ref<const std::string&>();
          }
          // Losing the system also resets the item, even one that is still a member: item b with a
          // system that is gone comes back as item a and a null systemId.
          if (!current) {
            (*selection)["systemId"] = nullptr;
            point_at_first_member(*selection, "itemId", members);
          }
        }
      }
    }
  }
  return nlohmann::json::object(
      {{"groups", std::move(*summaries)}, {"systems", std::move(systems)}, {"viewState", std::move(*state)}});
}

// ---------------------------------------------------------------------------
// Logic.

Result<nlohmann::json> store_read_logic_view(StoreConnection& connection, std::string_view notebook_id) {
  // The default has no "selection" member, so readers must allow for its absence.
  return store_read_view_row(connection, kLogicViewTable, notebook_id, nlohmann::json::object({{"generation", 0}}));
}

// Merges up to three parts of a patch in memory: the generation, the selection, and the settings
// of one named proof. A refusal in any of them returns before the single write at the end, so
// parts already merged are not kept.
Result<void> store_save_logic_view(StoreConnection& connection, std::string_view notebook_id,
                                   const nlohmann::json& patch) {
  auto read = store_read_logic_view(connection, notebook_id);
  if (!read) return std::unexpected(std::move(read.error()));
  auto state = mergeable_state(std::move(*read), nlohmann::json::object({{"generation", 0}}));
  // There is nothing to merge from a patch that is not an object, yet the state is still written,
  // which gives a notebook without a row its default one.
  if (!patch.is_object()) return store_upsert_view_row(connection, kUpsertLogicView, notebook_id, state);

  if (const auto member = patch.find("generation"); member != patch.end()) {
    const auto generation = core::json_as_unsigned(*member);
    // Stricter than the other two workspaces: a generation that is present must be a whole
    // non-negative number, and even 2.0 is refused. Only leaving it out skips the order check.
    if (!generation) return std::unexpected(invalid_request_error("Use a view generation number."));
    // Returns before the selection is examined, so a late patch succeeds even if its contents
    // would now be refused.
    if (*generation <= stored_view_generation(state)) return {};
    state["generation"] = *generation;
  }

  // The current document is read once, and only when a proof is named.
  std::optional<Document> document;
  // Returns a pointer to the document held in this function, valid until the save returns. A
  // selection and a proofId in the same patch thus share one read; a failed read is not kept, but
  // both callers return on it.
  auto current_document = [&]() -> Result<const Document*> {
    if (!document) {
      auto read_document = require_document(connection, notebook_id, "Open an argument first.");
      if (!read_document) return std::unexpected(std::move(read_document.error()));
      document = std::move(*read_document);
    }
    return &*document;
  };
  // Compares proof ids only, so a view entry stays usable when the document moves on to a new
  // version of the same proof.
  auto document_has_proof = [](const Document& doc, std::string_view proof_id) {
    for (const auto& ref : doc.proofs) {
      if (ref.proof_id == proof_id) return true;
    }
    return false;
  };

  if (const auto selection = patch.find("selection"); selection != patch.end()) {
    const auto* kind = core::json_text_member(*selection, "kind");
    // A null selection has no kind and is refused too, so a patch can replace a logic selection
    // but not clear it.
    if (!kind || (*kind != "item" && *kind != "proof")) {
      return std::unexpected(invalid_request_error("Choose an item or proof selection."));
    }
    // An item selection is stored without any lookup and therefore works in a notebook that has no
    // current document.
    if (*kind == "proof") {
      auto doc = current_document();
      if (!doc) return std::unexpected(std::move(doc.error()));
      const auto* proof_id = core::json_text_member(*selection, "proofId");
      if (!proof_id || !document_has_proof(**doc, *proof_id)) {
        return std::unexpected(invalid_request_error("Select an active proof."));
      }
    }
    state["selection"] = *selection;
  }

  // Acts as the gate for the per-proof members: without a text proofId, "lens", "draft" and the
  // rest are passed over unchecked, and the save still succeeds.
  if (const auto* proof_id = core::json_text_member(patch, "proofId")) {
    // The form of the id is checked before the document is read and before the id becomes a key in
    // the stored JSON.
    auto valid = validate_record_id(*proof_id);
    if (!valid) return std::unexpected(std::move(valid.error()));
    auto doc = current_document();
    if (!doc) return std::unexpected(std::move(doc.error()));
    if (!document_has_proof(**doc, *proof_id)) return std::unexpected(invalid_request_error("This proof is no longer active."));
    auto& proofs = state["proofs"];
    // Indexing a missing member creates it as null, so this covers both the first proof saved and
    // a stored value of another type. The entry below is handled the same way. Both references
    // point into the state that is written at the end.
    if (!proofs.is_object()) proofs = nlohmann::json::object();
    auto& entry = proofs[*proof_id];
    if (!entry.is_object()) entry = nlohmann::json::object();
    for (const auto name : kLogicProofMembers) {
      const auto found = patch.find(name);
      if (found == patch.end()) continue;
      if (name == "lens") {
        bool known = false;
        if (found->is_string()) {
          for (const auto lens : kLogicLenses) known = known || found->get_ref<const std::string&>() == lens;
        }
        if (!known) return std::unexpected(invalid_request_error("Choose a logic view."));
      }
      // As with the other drafts, the JSON text is measured: 16,382 plain characters and two
      // quotes make the allowed 16,384 bytes.
      if (view_json_size(*found) > kLogicViewValueMaxBytes) {
        return std::unexpected(invalid_request_error("The unfinished input exceeds its 16 KiB allowance."));
      }
      entry[std::string(name)] = *found;
    }
  }
  return store_upsert_view_row(connection, kUpsertLogicView, notebook_id, state);
}

Result<nlohmann::json> store_read_logic_math_view(StoreConnection& connection, std::string_view notebook_id,
                                                  const std::vector<ProofRef>& proofs) {
  nlohmann::json summaries = nlohmann::json::array();
  for (const auto& ref : proofs) {
    auto proof = store_read_logic_proof(connection, notebook_id, ref.version_id);
    if (!proof) return std::unexpected(std::move(proof.error()));
    summaries.push_back(nlohmann::json::object({
        {"contextVersionId", proof->context_version_id},
        {"hasGoal", proof->goal.has_value()},
        {"premiseCount", proof->premises.size()},
        {"proofId", proof->proof_id},
        {"title", proof->title},
        {"versionId", proof->id},
    }));
  }
  auto state = store_read_logic_view(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  if (state->is_object()) {
    const auto selection = state->find("selection");
    // No test for null is needed, because a null selection has no kind and passes through
    // unchanged.
    if (selection != state->end()) {
      const auto* kind = core::json_text_member(*selection, "kind");
      // Only proof selections are compared with the given list. An item selection is returned as
      // stored.
      if (kind && *kind == "proof") {
        const auto* proof_id = core::json_text_member(*selection, "proofId");
        bool current = false;
        // A proof selection without a text proofId cannot match and is hidden like one whose proof
        // has left.
        if (proof_id) {
          for (const auto& ref : proofs) current = current || ref.proof_id == *proof_id;
        }
        if (!current) *selection = nullptr;
      }
    }
  }
  return nlohmann::json::object({{"proofs", std::move(summaries)}, {"viewState", std::move(*state)}});
}

}  // namespace kelvra::app
