/*
 * Writes small records for tests. Each record helper fills the fields its caller does not choose
 * with fixed texts, serialises the record and hands it to insert_test_row; those for items,
 * constructions, groups, systems and proofs return the reference by which other records name the
 * new one. A current document takes two rows, the document and then the notebook's head. The
 * stored_view functions read a row's JSON back. Failed setup aborts the process, while parsed and
 * expect_refused report through GoogleTest.
 */
#include "app/testing/view_test_records.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

// The expectation does not stop the test, so after a parse failure the caller goes on with a null
// value.
nlohmann::json parsed(std::string_view text) {
  auto value = core::parse_json_value(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : nlohmann::json();
}

// The ASSERT leaves this function before error() is read, which is undefined on a result that
// succeeded. It does not leave the calling test, which continues.
void expect_refused(const Result<void>& result, std::string_view code, std::string_view message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, code);
  EXPECT_EQ(result.error().message, message);
}

// SQL cannot bind a table name, so it is joined into the text as it stands, while the three values
// are bound. Without a column list the table must have exactly three columns, in the order id,
// notebook, data.
void insert_test_row(StoreConnection& connection, std::string_view table, std::string_view id,
                     std::string_view notebook_id, const std::string& data) {
  const std::string sql = "INSERT INTO " + std::string(table) + " VALUES(?1,?2,?3)";
  if (!store_execute(connection, sql, {id, notebook_id, data})) std::abort();
}

nlohmann::json family_meaning(std::string_view family_id, int version) {
  return nlohmann::json::object({{"family", {{"id", family_id}, {"version", version}}}, {"payload", nullptr}});
}

// The version id follows from the item id, p giving p-v, so a second call with the same item id
// produces the same version id.
ItemRef insert_test_item(StoreConnection& connection, std::string_view notebook_id, std::string item_id,
                         std::optional<nlohmann::json> meaning, std::string authored_text) {
  Item item;
  item.id = item_id + "-v";
  item.notebook_id = std::string(notebook_id);
  item.item_id = item_id;
  item.authored_text = std::move(authored_text);
  item.scope_id = "scope";
  item.meaning = std::move(meaning);
  item.created_at = "2024-01-01T00:00:00.000Z";
  insert_test_row(connection, "math_items", item.id, notebook_id, written_or_abort(wire_write_item_json(item)));
  return ItemRef{item.item_id, item.id};
}

// The upsert keeps one head per notebook: a first call inserts the row, a later one points it at
// another document. SQLite accepts this conflict clause only if notebook_id is unique in the
// table.
void set_test_head(StoreConnection& connection, std::string_view notebook_id, std::string_view document_id) {
  if (!store_execute(connection,
                     "INSERT INTO math_document_heads VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET "
                     "document_id=excluded.document_id",
                     {notebook_id, document_id})) {
    std::abort();
  }
}

void insert_test_step(StoreConnection& connection, std::string_view notebook_id, std::string step_id,
                      std::vector<ItemRef> premises, nlohmann::json conclusion) {
  Step step;
  step.id = std::move(step_id);
  step.notebook_id = std::string(notebook_id);
  step.premises = std::move(premises);
  step.conclusion = std::move(conclusion);
  step.context_version_id = "context-v";
  step.relation = "implies";
  insert_test_row(connection, "math_steps", step.id, notebook_id, written_or_abort(wire_write_step_json(step)));
}

// Builds the reference form of a conclusion for insert_test_step; a conclusion that is a plain
// value has to be built by the caller.
nlohmann::json concluding(const ItemRef& ref) {
  return nlohmann::json::object({{"ref", {{"itemId", ref.item_id}, {"versionId", ref.version_id}}}});
}

// The document row goes in first, so the head is not set to a document whose insert failed. The id
// and notebook are needed again for the head, so the document is not moved away.
void insert_current_document(StoreConnection& connection, Document document) {
  insert_test_row(connection, "math_documents", document.id, document.notebook_id,
                  written_or_abort(wire_write_document_json(document)));
  set_test_head(connection, document.notebook_id, document.id);
}

Document test_document(std::string_view notebook_id, std::string id, std::vector<ItemRef> items) {
  Document document;
  document.id = std::move(id);
  document.notebook_id = std::string(notebook_id);
  document.items = std::move(items);
  return document;
}

// The row is keyed by the version id, while the construction id stays inside the JSON. Several
// versions of one construction can thus be stored by repeating construction_id with new version
// ids.
ConstructionRef insert_test_construction(StoreConnection& connection, std::string_view notebook_id,
                                         std::string construction_id, std::string version_id,
                                         std::vector<ItemRef> members) {
  Construction construction;
  construction.id = version_id;
  construction.construction_id = construction_id;
  construction.notebook_id = std::string(notebook_id);
  construction.title = "Triangle";
  construction.scope_ref = ScopeRef{"scope", "scope-v"};
  construction.members = std::move(members);
  construction.created_at = "2024-01-01T00:00:00.000Z";
  insert_test_row(connection, "geometry_constructions", version_id, notebook_id,
                  written_or_abort(wire_write_construction_json(construction)));
  return ConstructionRef{construction_id, version_id};
}

// As with constructions, version_id becomes the record's id and the row's id, and scope_id names
// the group across its versions. The returned ScopeRef is what insert_test_system takes as its
// group.
ScopeRef insert_test_group(StoreConnection& connection, std::string_view notebook_id, std::string scope_id,
                           std::string version_id, std::vector<ItemRef> members) {
  Scope scope;
  scope.id = version_id;
  scope.scope_id = scope_id;
  scope.notebook_id = std::string(notebook_id);
  scope.title = "Group";
  scope.context_version_id = "context-v";
  scope.members = std::move(members);
  scope.created_at = "2024-01-01T00:00:00.000Z";
  insert_test_row(connection, "algebra_scope_versions", version_id, notebook_id,
                  written_or_abort(wire_write_scope_json(scope)));
  return ScopeRef{scope_id, version_id};
}

// The group is stored as given and not looked up, so a test that follows the reference must insert
// that group itself.
SystemRef insert_test_system(StoreConnection& connection, std::string_view notebook_id, std::string system_id,
                             std::string version_id, ScopeRef group) {
  System system;
  system.id = version_id;
  system.system_id = system_id;
  system.notebook_id = std::string(notebook_id);
  system.scope = std::move(group);
  system.created_at = "2024-01-01T00:00:00.000Z";
  insert_test_row(connection, "algebra_system_versions", version_id, notebook_id,
                  written_or_abort(wire_write_system_json(system)));
  return SystemRef{system_id, version_id};
}

// An absent goal stays empty in the record. The root gets an id and is otherwise left at its
// defaults.
ProofRef insert_test_proof(StoreConnection& connection, std::string_view notebook_id, std::string proof_id,
                           std::string version_id, std::vector<ItemRef> premises, std::optional<ItemRef> goal) {
  Proof proof;
  proof.id = version_id;
  proof.notebook_id = std::string(notebook_id);
  proof.proof_id = proof_id;
  proof.title = "Argument";
  proof.context_version_id = "logic-context-v";
  proof.premises = std::move(premises);
  proof.goal = std::move(goal);
  proof.root.id = "root";
  insert_test_row(connection, "logic_proof_versions", version_id, notebook_id,
                  written_or_abort(wire_write_proof_json(proof)));
  return ProofRef{proof_id, version_id};
}

// Three outcomes are kept apart: a failed query aborts, no row gives none, and a row gives its
// text. The query has no ordering, so it suits tables with one row per notebook.
std::optional<std::string> stored_view_text(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id) {
  auto row = store_query_row_if_any<std::string>(
      connection, "SELECT data FROM " + std::string(table) + " WHERE notebook_id=?1", {notebook_id});
  if (!row) std::abort();
  if (!*row) return std::nullopt;
  return std::get<0>(**row);
}

// None means that no row exists; stored text that is not valid JSON aborts instead, so the two
// cannot be confused.
std::optional<nlohmann::json> stored_view_row(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id) {
  auto text = stored_view_text(connection, table, notebook_id);
  if (!text) return std::nullopt;
  auto value = core::parse_json_value(*text);
  if (!value) std::abort();
  return std::move(*value);
}

// The explicit nullopt selects the longer overload, which also supplies the default authored text.
// Without it the call would resolve to this function again and recurse without end.
ItemRef insert_test_item(StoreConnection& connection, std::string_view notebook_id, std::string item_id) {
  return insert_test_item(connection, notebook_id, std::move(item_id), std::nullopt);
}

}  // namespace kelvra::app::testing
