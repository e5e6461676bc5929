/*
 * Turns the references a request carries into records of the loaded workspace, and converts an
 * item's meaning to and from its stored JSON. A caller first resolves the group, then passes that
 * group on to find its context or one of its members. Lookups match a stable id together with a
 * version id, so another version of the same thing doesn't count. The pointers returned point into
 * the workspace's vectors and last only while those stay unchanged.
 */
#include "app/group_links/references.h"

#include <utility>

#include "core/errors.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::app {

namespace {

// The member when it was given and not null.
const nlohmann::json* present_member(const nlohmann::json& member) {
  // An explicit null is treated like an absent key, which lets the caller fall through to the next
  // way of naming the group.
  return core::json_is_null(member) ? nullptr : &member;
}

}  // namespace

core::JsonBox load_connected_profile() {
  auto read = core::read_json_text<core::JsonBox>(connected_algebra_profile_text());
  if (!read) {
    // The text ships with the program, so a failed read is a broken invariant and not an error the
    // caller could handle; that is why no Result is returned.
    core::broken_invariant("the checked-in connected algebra profile", read.error().message);
  }
  return std::move(*read);
}

Result<const Scope*> resolve_connected_group_ref(const MathDocumentState& workspace,
                                                 const ConnectedGroupNaming& naming) {
  ScopeRef reference;
  // A scope takes precedence: when one is given, the system is not looked at, even if it names
  // nothing that exists.
  if (const nlohmann::json* scope = present_member(naming.scope)) {
    auto read = core::read_json_value<ScopeRef>(*scope);
    if (!read) return std::unexpected(invalid_data_error());
    reference = std::move(*read);
  } else if (const nlohmann::json* system = present_member(naming.system)) {
    auto read = core::read_json_value<SystemRef>(*system);
    if (!read) return std::unexpected(invalid_data_error());
    const System* found = find_ref_pair(workspace.systems, *read);
    if (found == nullptr) return std::unexpected(invalid_request_error("Select an existing system version."));
    // A system only supplies a reference to its group. That reference goes through the same search
    // below, so a system that exists can still end in "unavailable".
    reference = found->scope;
  } else {
    return std::unexpected(invalid_request_error("Choose the exact algebra group version."));
  }
  for (const Scope& group : workspace.scopes) {
    if (group.scope_id == reference.scope_id && group.id == reference.version_id) return &group;
  }
  return std::unexpected(invalid_request_error("This algebra group version is unavailable."));
}

Result<const Context*> find_connected_group_context(const MathDocumentState& workspace, const Scope& group) {
  for (const Context& context : workspace.contexts) {
    // The version id alone is not enough; the context must also belong to the group's own scope.
    if (context.id == group.context_version_id && context.scope_id == group.scope_id) return &context;
  }
  return std::unexpected(invalid_request_error("The group context is unavailable."));
}

Result<const Item*> find_connected_group_member(const MathDocumentState& workspace, const Scope& group,
                                              const ItemRef& member) {
  bool listed = false;
  // Being listed is checked before the item is looked up, so an item that exists but isn't in this
  // version is refused as a wrong choice, not as unavailable.
  for (const ItemRef& listed_member : group.members) {
    if (listed_member == member) {
      listed = true;
      break;
    }
  }
  if (!listed) return std::unexpected(invalid_request_error("Choose a member of this exact group version."));
  for (const Item& item : workspace.items) {
    // A listed member must also carry the group's scope id, or it counts as unavailable.
    if (item.item_id == member.item_id && item.id == member.version_id && item.scope_id == group.scope_id) {
      return &item;
    }
  }
  return std::unexpected(invalid_request_error("The recorded member is unavailable."));
}

Result<core::Meaning> read_connected_item_meaning(const Item& item) {
  if (!item.meaning) return std::unexpected(invalid_request_error("Interpret this item before connecting it."));
  const nlohmann::json& family = core::json_member_or_null(*item.meaning, "family");
  // A missing family reads as null here and is refused like any other family. The payload is not
  // decoded until the family matches.
  if (!core::json_strictly_equal(family, connected_meaning_family())) {
    return std::unexpected(invalid_request_error("Choose a connected algebra item."));
  }
  auto read = core::wire_read_meaning_value(core::json_member_or_null(*item.meaning, "payload"));
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

core::JsonBox write_connected_item_meaning(const core::Meaning& meaning) {
  core::JsonBox written;
  // This refers to the JSON inside the box, so the writes below fill the value that is returned.
  nlohmann::json& value = *written;
  core::json_put_object(value);
  core::json_write_value_into<core::JsonCodec<nlohmann::json>>(connected_meaning_family(),
                                                               core::json_put_member(value, "family"));
  core::json_write_value_into<core::JsonCodec<core::Meaning>>(meaning, core::json_put_member(value, "payload"));
  return written;
}

// Takes the first system matching both ids, or null; the caller chooses the error.
const System* find_ref_pair(const std::vector<System>& systems, const SystemRef& reference) {
  for (const System& system : systems) {
    if (system.system_id == reference.system_id && system.id == reference.version_id) return &system;
  }
  return nullptr;
}

bool list_contains_name(const std::vector<ScopeBinding>& bindings, std::string_view symbol_id) {
  for (const ScopeBinding& binding : bindings) {
    if (binding.symbol_id == symbol_id) return true;
  }
  return false;
}

}  // namespace kelvra::app
