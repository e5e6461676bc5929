// The connected algebra workspace as the student waits on it.
//
// A group of 68 members extended by 32 lines to 100 members whose
// dependency graph has 1,464 edges: sixteen letters defined by members,
// each from the letters before it, and 84 equations each using all sixteen. Its review in the foundation, its
// acceptance through the service on a real store (each call timed alone,
// the 95th percentile over the calls), and the read of the group it makes.
//
// A branch of a group of 32 members with two saved systems, adopting the
// solved value of one member, through the service.
//
// The refresh of the 8 groups of a notebook of 100 items (each with a saved
// system) after one member got a new version.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/connected/group_graph.h"
#include "app/foundation/connected/group_review.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/connected.h"
#include "app/store/math_document_store.h"
#include "app/store/notebook_store.h"
#include "app/testing/connected_groups.h"
#include "app/testing/service_fixture.h"
#include "app/testing/view_test_records.h"
#include "bench/algebra_notebooks.h"
#include "bench/percentiles.h"
#include "bench/workspace_notebook.h"

namespace kelvra::app {
namespace {

using bench::percentile_95;
using nlohmann::json;
using testing::ConnectedGroupBuilder;
using testing::TestService;

// Sixteen letters members define, each from all the letters before it:
// an item holds at most sixteen symbols, so each equation in all sixteen
// depends on the most members one member can.
constexpr std::string_view kDefinedLetters = "abcdfghjkmnpqrst";
constexpr int kGroupEquations = 52;
constexpr int kReviewedLines = 32;
constexpr std::size_t kExtendedMembers = 100;

// (k + 2)a + b + c + … + t = k.
std::string equation_in_defined_letters(int k) {
  std::string text = std::to_string(k + 2);
  for (char letter : kDefinedLetters) {
    if (letter != kDefinedLetters.front()) text += " + ";
    text += letter;
  }
  return text + " = " + std::to_string(k);
}

// The group "S": the sixteen definitions and 52 equations in all of them.
ConnectedGroupBuilder extension_workspace() {
  ConnectedGroupBuilder builder;
  std::string earlier;
  for (char letter : kDefinedLetters) {
    const std::string name(1, letter);
    builder.member("d_" + name, name + " := " + (earlier.empty() ? "1" : earlier + " + 1")).bind(name, "d_" + name);
    earlier += earlier.empty() ? name : " + " + name;
    builder.context().symbols.push_back(ContextSymbol{builder.symbol(name), name, "scalar"});
  }
  for (int i = 0; i < kGroupEquations; ++i) builder.member("q" + std::to_string(i), equation_in_defined_letters(i));
  return builder;
}

// The 32 lines that extend it, each an equation in all sixteen letters.
std::vector<std::string> extension_lines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kReviewedLines; ++i) lines.push_back(equation_in_defined_letters(kGroupEquations + i));
  return lines;
}

// The lines as a review batch prepared against the document and typed into
// the draft version.
Batch extension_batch(const Document& document, std::string draft_version_id) {
  Batch batch;
  const json sources = json::array({{{"kind", "typed"}, {"draftVersionId", draft_version_id}}});
  batch.draft_version_id = std::move(draft_version_id);
  batch.id = "extension-batch";
  batch.notebook_id = document.notebook_id;
  batch.base_document_id = document.id;
  for (const std::string& line : extension_lines()) {
    batch.items.push_back({{"text", line}, {"scopeId", "loose"}, {"sources", sources}});
  }
  return batch;
}

// The review request of the lines in the batch `batch_id`.
json extension_request(const ConnectedGroupBuilder& builder, const json& batch_id) {
  json request = builder.request();
  request["batchId"] = batch_id;
  request["choices"] = json::array();
  for (int i = 0; i < kReviewedLines; ++i) request["choices"].push_back({{"mode", "acceptMeaning"}});
  return request;
}

std::size_t edge_count(const ConnectedGroupGraph& graph) {
  std::size_t edges = 0;
  for (const auto& [member, providers] : graph.edges) edges += providers.size();
  return edges;
}

// The current document of the notebook as stored.
json current_document(TestService& test, const std::string& notebook) {
  auto guard = lock_notebook_store(*test.service);
  if (!guard) return json();
  auto text = store_query_value<std::string>(
      guard->connection(),
      "SELECT data FROM math_documents WHERE id=(SELECT document_id FROM math_document_heads WHERE notebook_id=?1)",
      {notebook});
  return text ? json::parse(*text) : json();
}

json scope_ref_json(const json& entry) {
  return entry.is_array() ? json{{"scopeId", entry[0]}, {"versionId", entry[1]}} : entry;
}

// A notebook command of the service, with the document current when it is
// sent as its base.
json envelope(TestService& test, const std::string& notebook, json payload) {
  payload["baseDocumentId"] = current_document(test, notebook)["id"];
  return test.edit(notebook, std::move(payload));
}

// Runs the command once per iteration, timed alone; the undo after it, which
// brings the notebook back to where it was, is not timed.
void run_command_and_undo(benchmark::State& state, TestService& test, const std::string& notebook, const char* name,
                          const json& payload) {
  for (auto _ : state) {
    state.PauseTiming();
    json command = envelope(test, notebook, payload);
    state.ResumeTiming();
    auto receipt = test.run(name, std::move(command));
    state.PauseTiming();
    if (!receipt) {
      state.SkipWithError(receipt.error().message.c_str());
      return;
    }
    auto undone = test.run("undo_edit", test.edit(notebook, json::object()));
    if (!undone) {
      state.SkipWithError(("undo: " + undone.error().message).c_str());
      return;
    }
    state.ResumeTiming();
  }
}

void BM_review_32_lines_extending_a_group(benchmark::State& state) {
  ConnectedGroupBuilder builder = extension_workspace();
  builder.workspace.current_draft.id = "draft";
  builder.workspace.batch = extension_batch(*builder.workspace.document, "draft");
  const ConnectedGroupRequest request =
      read_connected_group_request(extension_request(builder, builder.workspace.batch->id));
  for (auto _ : state) {
    auto review = review_connected_group(builder.workspace, request);
    if (!review || review->group.members.size() != kExtendedMembers) {
      state.SkipWithError(review ? "the group does not hold every member" : review.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(review);
  }
  auto review = review_connected_group(builder.workspace, request);
  if (review) state.counters["edges"] = static_cast<double>(edge_count(review->graph));
}

// The dependency graph of the extended group alone, which the review and
// every read of the group build.
void BM_graph_of_the_extended_group(benchmark::State& state) {
  ConnectedGroupBuilder builder = extension_workspace();
  int k = kGroupEquations;
  for (const std::string& line : extension_lines()) builder.member("n" + std::to_string(k++), line);
  const Scope& group = builder.workspace.scopes.front();
  for (auto _ : state) {
    auto graph = build_connected_group_graph(builder.workspace, group);
    if (!graph || edge_count(*graph) != 1464) {
      state.SkipWithError(graph ? "the graph lost edges" : graph.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(graph);
  }
}

// The group written to a notebook of the service with the lines stored as
// its review batch; answers the accept payload, or the store's refusal.
Result<json> prepare_extension(TestService& test, const std::string& notebook, const ConnectedGroupBuilder& builder) {
  auto opened = test.run("open_notebook", {{"notebookId", notebook}});
  if (!opened) return std::unexpected(std::move(opened.error()));
  auto guard = lock_notebook_store(*test.service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  Batch batch = extension_batch(*builder.workspace.document, (*opened)["draft"]["id"].get<std::string>());
  batch.notebook_id = notebook;
  auto stored = store_insert_record(guard->connection(), "math_review_batches", notebook, batch.id, batch);
  if (!stored) return std::unexpected(std::move(stored.error()));
  json payload = extension_request(builder, batch.id);
  payload["mappingConfirmed"] = true;
  return payload;
}

void BM_accept_32_lines_through_the_service(benchmark::State& state) {
  TestService test;
  const ConnectedGroupBuilder builder = extension_workspace();
  const std::string notebook = bench::write_workspace_notebook(test, builder.workspace);
  auto payload = prepare_extension(test, notebook, builder);
  if (!payload) {
    state.SkipWithError(payload.error().message.c_str());
    return;
  }
  run_command_and_undo(state, test, notebook, "accept_algebra_scope", *payload);
}

void BM_read_algebra_scope_of_the_extended_group(benchmark::State& state) {
  TestService test;
  const ConnectedGroupBuilder builder = extension_workspace();
  const std::string notebook = bench::write_workspace_notebook(test, builder.workspace);
  auto payload = prepare_extension(test, notebook, builder);
  if (!payload || !test.run("accept_algebra_scope", envelope(test, notebook, *payload))) {
    state.SkipWithError("the group was not extended");
    return;
  }
  const json request = {{"notebookId", notebook},
                        {"scope", scope_ref_json(current_document(test, notebook)["algebraScopes"][0])}};
  for (auto _ : state) {
    auto read = test.run("read_algebra_scope", request);
    if (!read || (*read)["members"].size() != kExtendedMembers || !(*read)["dependenciesCurrent"].get<bool>()) {
      state.SkipWithError(read ? "the read lost members" : read.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(read);
  }
}

// The group "S" of 32 members: the pair x + y = a, x − y = 1 and the pair
// 2x + 3y = 12, x − 2y = −1 saved as the systems "T" and "U" of x and y,
// a := 3 bound to a, 2z − 1 = a, and 26 more equations and expressions in
// x, y and a; the branch adopts the value of z solved from 2z − 1 = a.
ConnectedGroupBuilder branch_workspace() {
  ConnectedGroupBuilder builder;
  builder.saved_system({"x + y = a", "x - y = 1"}, "xy");
  builder.member("u0", "2x + 3y = 12").member("u1", "x - 2y = -1");
  System second = builder.workspace.systems.front();
  second.id = "U@1";
  second.system_id = "U";
  second.equations = {ConnectedGroupBuilder::ref("u0"), ConnectedGroupBuilder::ref("u1")};
  builder.workspace.systems.push_back(std::move(second));
  builder.workspace.document->connected_systems = {SystemRef{"T", "T@1"}, SystemRef{"U", "U@1"}};
  builder.member("d", "a := 3").bind("a", "d");
  builder.member("w", "2z - 1 = a");
  for (int i = 0; i < 26; ++i) {
    const std::string n = std::to_string(i + 2);
    builder.member("m" + std::to_string(i), i % 3 == 0   ? n + "x - y = a"
                                            : i % 3 == 1 ? "x^2 + " + n + "y = a"
                                                         : "(x + " + n + ")/(y - a)");
  }
  builder.symbols({"a", "x", "y", "z"});
  return builder;
}

void BM_branch_32_members_two_systems_and_an_adopted_result(benchmark::State& state) {
  TestService test;
  const ConnectedGroupBuilder builder = branch_workspace();
  const std::string notebook = bench::write_workspace_notebook(test, builder.workspace);
  if (notebook.empty()) {
    state.SkipWithError("the notebook was not written");
    return;
  }
  json payload = builder.request();
  payload["title"] = "Solved for z";
  payload["adoptResult"] = {{"operation", {{"id", "solve"}, {"version", 1}}},
                            {"item", core::write_json_value(ConnectedGroupBuilder::ref("w"))},
                            {"arguments", {{"targetSymbolId", "z"}}}};
  run_command_and_undo(state, test, notebook, "branch_algebra_scope", payload);
}

// Member 0 of group g3 (x + y = a) gets a new version in the document: the
// refresh re-points group g3 and its system and reads the other seven
// groups, which stay. Each refresh runs in a transaction rolled back after
// it, which is not timed.
void BM_refresh_eight_groups_after_one_member_changed(benchmark::State& state) {
  TestService test;
  const std::string notebook = bench::write_group_notebook(test);
  auto guard = lock_notebook_store(*test.service);
  if (notebook.empty() || !guard) {
    state.SkipWithError("the notebook was not written");
    return;
  }
  StoreConnection& connection = guard->connection();
  auto stored = store_query_value<std::string>(
      connection,
      "SELECT data FROM math_documents WHERE id=(SELECT document_id FROM math_document_heads WHERE notebook_id=?1)",
      {notebook});
  if (!stored) {
    state.SkipWithError("the document was not written");
    return;
  }
  auto document = wire_read_document_json(*stored);
  Item changed;
  changed.id = "g3-m0-v2";
  changed.notebook_id = notebook;
  changed.item_id = "g3-m0";
  changed.parent_version_id = "g3-m0-v";
  changed.authored_text = "x + y = a";
  changed.scope_id = "g3";
  changed.meaning = testing::connected_meaning_of(changed.authored_text, "g3", "g3-m0");
  changed.created_at = "2024-01-02T00:00:00.000Z";
  auto sources = store_read_current_sources(connection, notebook);
  if (!document || !sources || !store_insert_record(connection, "math_items", notebook, changed.id, changed)) {
    state.SkipWithError("the changed member was not written");
    return;
  }
  for (ItemRef& entry : document->items) {
    if (entry.item_id == changed.item_id) entry.version_id = changed.id;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<StoreTransaction> transaction;
    if (auto begun = store_begin(connection)) transaction.emplace(std::move(*begun));
    Document revised = *document;
    state.ResumeTiming();
    auto refreshed = store_refresh_connected_groups(connection, notebook, revised, false, *sources);
    state.PauseTiming();
    if (!transaction || !refreshed || !*refreshed || revised.connected_scopes[3].version_id == "g3@1" ||
        revised.connected_scopes[2].version_id != "g2@1") {
      state.SkipWithError(refreshed ? "the refresh missed the change" : refreshed.error().message.c_str());
      return;
    }
    transaction.reset();
    state.ResumeTiming();
  }
}

// Each call is timed alone: the 95th percentile is over the calls.
#define KELVRA_WORKSPACE_BENCHMARK(name)                                                                   \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->ComputeStatistics(        \
      "p95", percentile_95)->ReportAggregatesOnly(true)
#define KELVRA_WORKSPACE_COMMAND_BENCHMARK(name)                                                           \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(40)            \
      ->ComputeStatistics("p95", percentile_95)->ReportAggregatesOnly(true)

KELVRA_WORKSPACE_BENCHMARK(BM_review_32_lines_extending_a_group);
KELVRA_WORKSPACE_BENCHMARK(BM_graph_of_the_extended_group);
KELVRA_WORKSPACE_COMMAND_BENCHMARK(BM_accept_32_lines_through_the_service);
KELVRA_WORKSPACE_BENCHMARK(BM_read_algebra_scope_of_the_extended_group);
KELVRA_WORKSPACE_COMMAND_BENCHMARK(BM_branch_32_members_two_systems_and_an_adopted_result);
KELVRA_WORKSPACE_BENCHMARK(BM_refresh_eight_groups_after_one_member_changed);

}  // namespace
}  // namespace kelvra::app
