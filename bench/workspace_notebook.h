#pragma once

// The records of an in-memory math document state written into a new
// notebook of the service as the store keeps them, its document the
// notebook's current one: how the benchmarks start from a notebook of a
// real store without making each record through its command.

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/math_document_state.h"
#include "app/service/investigation_computation.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/notebook_store.h"
#include "app/testing/service_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::bench {

// The items, contexts, groups, systems, integer, sequence, counting and
// probability contexts and the document of `workspace`, each moved to the new notebook; answers its
// id, empty when a write failed.
inline std::string write_workspace_notebook(app::testing::TestService& test, app::MathDocumentState workspace) {
  using namespace app;
  const std::string notebook = test.create_notebook();
  auto guard = lock_notebook_store(*test.service);
  if (!guard) return {};
  StoreConnection& connection = guard->connection();
  const std::string created_at = "2024-01-01T00:00:00.000Z";
  for (Item item : workspace.items) {
    item.notebook_id = notebook;
    item.created_at = created_at;
    if (!store_insert_record(connection, "math_items", notebook, item.id, item)) return {};
  }
  for (Context context : workspace.contexts) {
    context.notebook_id = notebook;
    if (!store_insert_record(connection, "math_contexts", notebook, context.id, context)) return {};
  }
  for (Scope scope : workspace.scopes) {
    scope.notebook_id = notebook;
    scope.created_at = created_at;
    if (!store_save_connected_scope(connection, notebook, scope)) return {};
  }
  for (System system : workspace.systems) {
    system.notebook_id = notebook;
    system.created_at = created_at;
    if (!store_save_connected_system(connection, notebook, system)) return {};
  }
  for (IntegerContext& context : workspace.integer_contexts) context.notebook_id = notebook;
  for (SequenceContext& context : workspace.sequence_contexts) context.notebook_id = notebook;
  for (CountingContext& context : workspace.counting_contexts) context.notebook_id = notebook;
  for (ProbabilityContext& context : workspace.probability_contexts) context.notebook_id = notebook;
  if (!IntegerStore::write_contexts(connection, notebook, workspace.integer_contexts) ||
      !SequenceStore::write_contexts(connection, notebook, workspace.sequence_contexts) ||
      !CountingStore::write_contexts(connection, notebook, workspace.counting_contexts) ||
      !ProbabilityStore::write_contexts(connection, notebook, workspace.probability_contexts)) {
    return {};
  }
  if (!workspace.document) return {};
  Document document = *workspace.document;
  document.notebook_id = notebook;
  testing::insert_current_document(connection, std::move(document));
  return notebook;
}

// The review input of an operation request, loaded under the store lock as
// the service loads it before it waits for a permit.
inline app::Result<app::InvestigationRequest> load_request_snapshot(app::testing::TestService& test,
                                                                    const nlohmann::json& request) {
  auto guard = app::lock_notebook_store(*test.service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  return app::load_investigation_request(guard->connection(), app::read_item_request(request),
                                        app::read_review_load_request(request));
}

}  // namespace kelvra::bench
