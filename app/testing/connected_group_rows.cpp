/*
 * Builds connected-algebra rows step by step and remembers a reference to each item, group and
 * system it saves. Those references feed the later steps: items go into groups and equations, a
 * context's id into a group, and a group into a system. current_document() comes last, since it
 * names only what has been written by then. write_pair_system() runs the whole sequence for one
 * small example.
 */
#include "app/testing/connected_group_rows.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json given_value(std::string_view letter, std::int64_t numerator, std::int64_t denominator) {
  // The prefix is fixed, so the value fits only contexts of scope "s": the letter "a" with 3 and 1
  // gives "s:a" the value 3/1.
  return connected_given_value("s:" + std::string(letter), exact_value(numerator, denominator));
}

ConnectedGroupRows::ConnectedGroupRows(StoreConnection& connection, std::string notebook_id)
    : connection_(connection), notebook_id_(std::move(notebook_id)) {}

ItemRef ConnectedGroupRows::item(std::string item_id, std::string_view text, std::string scope_id) {
  Item item;
  // Derived from the item id alone: "sum" gives "sum-v", so an item id has just one version id
  // here.
  item.id = item_id + "-v";
  item.notebook_id = notebook_id_;
  item.item_id = item_id;
  item.authored_text = std::string(text);
  item.scope_id = std::move(scope_id);
  item.created_at = "2024-01-01T00:00:00.000Z";
  // Read from the item's own fields, because `scope_id` has already been moved from; both ids must
  // be set before this.
  item.meaning = connected_meaning_of(text, item.scope_id, item.item_id);
  must(store_insert_record(connection_, "math_items", notebook_id_, item.id, item));
  items_.push_back(ItemRef{item.item_id, item.id});
  return items_.back();
}

std::string ConnectedGroupRows::context(std::string id, std::vector<nlohmann::json> given_values,
                                        std::string scope_id) {
  Context context;
  context.id = std::move(id);
  context.notebook_id = notebook_id_;
  // Built before `scope_id` is moved below, since each symbol id starts with it: scope "s" gives
  // "s:a", "s:x" and "s:y".
  context.symbols = {
      {scope_id + ":a", "a", "scalar"}, {scope_id + ":x", "x", "scalar"}, {scope_id + ":y", "y", "scalar"}};
  context.scope_id = std::move(scope_id);
  context.given_values = std::move(given_values);
  must(store_insert_record(connection_, "math_contexts", notebook_id_, context.id, context));
  return context.id;
}

ScopeRef ConnectedGroupRows::group(std::string version_id, std::string context_id, std::vector<ItemRef> members,
                                 std::vector<ScopeBinding> bindings, std::string scope_id) {
  Scope scope;
  scope.id = std::move(version_id);
  scope.scope_id = std::move(scope_id);
  scope.notebook_id = notebook_id_;
  scope.title = "Group";
  scope.context_version_id = std::move(context_id);
  scope.members = std::move(members);
  scope.bindings = std::move(bindings);
  scope.created_at = "2024-01-01T00:00:00.000Z";
  must(store_save_connected_scope(connection_, notebook_id_, scope));
  // Reached only after a successful save, as must() ends the process otherwise; the document
  // therefore never names a group that failed to save.
  groups_.push_back(ScopeRef{scope.scope_id, scope.id});
  return groups_.back();
}

SystemRef ConnectedGroupRows::system(std::string system_id, std::string version_id, ScopeRef group,
                                   std::vector<ItemRef> equations, std::vector<std::string> unknowns) {
  System system;
  system.id = std::move(version_id);
  system.system_id = std::move(system_id);
  system.notebook_id = notebook_id_;
  system.scope = std::move(group);
  system.equations = std::move(equations);
  system.unknowns = std::move(unknowns);
  system.created_at = "2024-01-01T00:00:00.000Z";
  must(store_save_connected_system(connection_, notebook_id_, system));
  systems_.push_back(SystemRef{system.system_id, system.id});
  return systems_.back();
}

void ConnectedGroupRows::current_document(std::string id) {
  Document document = test_document(notebook_id_, std::move(id), items_);
  // The lists are copied, not moved, so a later call names these groups and systems again together
  // with newer ones.
  document.connected_scopes = groups_;
  document.connected_systems = systems_;
  insert_current_document(connection_, std::move(document));
}

void ConnectedGroupRows::must(const Result<void>& done) {
  // Aborts instead of reporting, so the writing methods can return plain references and callers
  // have no setup error to check.
  if (!done) std::abort();
}

nlohmann::json write_pair_system(StoreConnection& connection, const std::string& notebook_id) {
  ConnectedGroupRows rows(connection, notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef difference = rows.item("difference", "x - y = 1");
  // The context is written while the arguments are evaluated, so its row exists before the group
  // that refers to it. With a = 3 the equations have one solution, x = 2 and y = 1.
  const ScopeRef group = rows.group("g1", rows.context("c", {given_value("a", 3)}), {sum, difference});
  // Only x and y are unknowns; "s:a" gets its value from the context.
  rows.system("sys", "sys-v", group, {sum, difference}, {"s:x", "s:y"});
  rows.current_document("doc");
  // These ids repeat the ones used above, with "s" being the default scope of group(); change them
  // together.
  return {{"notebookId", notebook_id},
          {"scope", {{"scopeId", "s"}, {"versionId", "g1"}}},
          {"system", {{"systemId", "sys"}, {"versionId", "sys-v"}}},
          {"operation", {{"id", "solve_system"}, {"version", 1}}}};
}

std::string ConnectedGroupRows::context(std::string id) { return context(std::move(id), {}); }

}  // namespace kelvra::app::testing
