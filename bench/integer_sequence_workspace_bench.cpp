// The Numbers and sequence workspaces as the student waits on them, through
// the notebook service on a real store. Each call is timed alone; the
// reported p95 is over the repetitions, and every benchmark's name carries
// its goal.
//
// The notebook: one algebra group "S" of sixteen members (a := -7,
// b := 5/2, c := 1 ... p := 14) and the items of the benchmark, linked to it.
//
// - run_math_operation: integer_divisors of 2^12·3^12·5^12, 256 rows, and
//   sequence_terms from 3,800, 256 rows, on a running service (one notebook
//   kept across the repetitions, its answers forgotten before each call, as
//   a student's calls meet it), the first call of a fresh service (which
//   also pays for the new threads' first memory) and the split (loading the
//   review input, the foundation's operation, and the inputs snapshot it
//   holds; the engine is the operation less the snapshot);
// - review_integer and accept_integer of an item of sixteen linked inputs,
//   the accept split into loading, preparing the change and writing it;
// - read_math_item of a sequence item whose totality scans 4,096 terms;
// - set_algebra_context on the group when 40 integer and 40 sequence items
//   link it: the command, and its split into loading, the group's own
//   change, the pass that re-versions the linked items and the writes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/item_request.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/router.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/foundation/sequences/state.h"
#include "app/service/investigation_computation.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"
#include "app/store/notebook_store.h"
#include "app/testing/number_items.h"
#include "app/testing/operation_documents.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_answers.h"
#include "bench/percentiles.h"
#include "bench/workspace_notebook.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;
using testing::TestService;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// 2^12 · 3^12 · 5^12 = 30^12, which has 13^3 = 2,197 divisors.
constexpr const char* kSmoothInteger = "531441000000000000";
constexpr int kWindowRows = 256;
constexpr int kTermsFrom = 3800;
constexpr int kLinkedInputs = 16;
constexpr int kFollowingItemsPerFamily = 40;

json parameter_expr(const std::string& id) { return {{"kind", "parameter"}, {"id", id}}; }
json index_expr() { return {{"kind", "index"}, {"id", "n"}}; }
json binary_expr(const char* kind, json left, json right) {
  return {{"kind", kind}, {"left", std::move(left)}, {"right", std::move(right)}};
}

json explicit_sequence(json body, json last = nullptr) {
  return {{"kind", "sequence"},
          {"name", "a"},
          {"index", "n"},
          {"first", 0},
          {"last", std::move(last)},
          {"definition", {{"kind", "explicit"}, {"body", std::move(body)}}}};
}

// a_n = k·n² + m·n from n = 0: a polynomial, so its totality is proved
// without a scan and the window's time is the terms and running sums.
json quadratic_sequence() {
  return explicit_sequence(binary_expr("add",
                                       binary_expr("multiply", parameter_expr("k"),
                                                   binary_expr("multiply", index_expr(), index_expr())),
                                       binary_expr("multiply", parameter_expr("m"), index_expr())));
}

// a_n = k/(n + m) for n = 0 ... 4,095: the index in a denominator is no
// polynomial and no geometric progression, so every one of the 4,096 terms
// is evaluated for the totality verdict.
json scanned_sequence() {
  return explicit_sequence(binary_expr("divide", parameter_expr("k"), binary_expr("add", index_expr(), parameter_expr("m"))),
                           4095);
}

// The group with the context naming its sixteen letters (and the measured
// q), before any item.
NumberItemsBuilder group_notebook() {
  NumberItemsBuilder builder;
  builder.group.symbols({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q"});
  return builder;
}

// A notebook of the service holding the builder's items.
struct NumberNotebook {
  explicit NumberNotebook(NumberItemsBuilder builder) : id(bench::write_workspace_notebook(test, std::move(builder.workspace()))) {}

  // A notebook command envelope with the current document as its base.
  json edit(json payload) {
    payload["baseDocumentId"] = test.current_document(id)["id"];
    return test.edit(id, std::move(payload));
  }

  void forget_answers() { test.forget_answers(); }

  TestService test;
  std::string id;
};

// The operation request as the window sends it.
json operation_request(const NumberNotebook& notebook, const char* profile, const std::string& item_id, json fields) {
  json request = NumberItemsBuilder::request(item_id, fields["operation"].get<std::string>());
  request.update(fields);
  request["notebookId"] = notebook.id;
  request["requestId"] = "bench";
  request["profile"] = profile;
  return request;
}

// The integer "d": n = 30^12 and a second input bound to the group's a.
NumberItemsBuilder divisors_builder() {
  NumberItemsBuilder builder = group_notebook();
  builder.integer("d", {{"n", kSmoothInteger}, {"l", "@a"}});
  return builder;
}
json divisors_fields() {
  return {{"operation", "integer_divisors"}, {"n", "d:n"}, {"offset", "0"}, {"count", kWindowRows}};
}

// The sequence "w" with k and m bound to the group's c (1) and d (2).
NumberItemsBuilder terms_builder() {
  NumberItemsBuilder builder = group_notebook();
  builder.sequence("w", quadratic_sequence(), {{"k", "@c"}, {"m", "@d"}});
  return builder;
}
json terms_fields() { return {{"operation", "sequence_terms"}, {"fromIndex", kTermsFrom}, {"count", kWindowRows}}; }

std::size_t result_rows(const json& answer) {
  const json& result = answer["result"];
  return result.is_object() && result.contains("rows") ? result["rows"].size() : 0;
}

// The whole command through the service, computed afresh every time.
void run_operation_through_the_service(benchmark::State& state, NumberNotebook& notebook, const json& request) {
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  for (auto _ : state) {
    notebook.forget_answers();
    const auto start = Clock::now();
    auto answer = notebook.test.run("run_math_operation", request);
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (result_rows(*answer) != kWindowRows) return state.SkipWithError("the window lost rows");
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

using ItemOperation = Result<json> (*)(const MathDocumentState&, const ItemRequest&, core::ComputationBudget&);
using ItemSnapshot = Result<json> (*)(const MathDocumentState&, const ItemRequest&);
using AnswerCheck = bool (*)(const json&);

bool holds_the_window(const json& answer) { return result_rows(answer) == kWindowRows; }

// An operation with its answer written as its reply writes it.
template <auto Run>
Result<json> written_operation(const MathDocumentState& workspace, const ItemRequest& request,
                               core::ComputationBudget& budget) {
  return testing::written_answer(Run(workspace, request, budget));
}

// The same command's work in its parts, each reported in milliseconds: the
// review input loaded under the store lock, the foundation's answer (engine
// and snapshot) and the snapshot alone; the engine's share is the answer
// less the snapshot. The time is the load and the answer.
void split_operation(benchmark::State& state, NumberNotebook& notebook, const json& request, ItemOperation operation,
                     ItemSnapshot snapshot, AnswerCheck check) {
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  for (auto _ : state) {
    auto start = Clock::now();
    auto loaded = bench::load_request_snapshot(notebook.test, request);
    const double load = seconds_since(start);
    if (!loaded) return state.SkipWithError(loaded.error().message.c_str());

    start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    auto answer = operation(loaded->state, loaded->request, budget);
    const double computed = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (!check(*answer)) return state.SkipWithError("the answer is not the one measured");

    start = Clock::now();
    auto inputs = snapshot(loaded->state, loaded->request);
    const double snapshotted = seconds_since(start);
    if (!inputs) return state.SkipWithError(inputs.error().message.c_str());

    state.SetIterationTime(load + computed);
    state.counters["load_ms"] = load * 1e3;
    state.counters["answer_ms"] = computed * 1e3;
    state.counters["snapshot_ms"] = snapshotted * 1e3;
    state.counters["engine_ms"] = (computed - snapshotted) * 1e3;
    benchmark::DoNotOptimize(answer);
  }
}

void BM_integer_divisors_256_rows_linked__goal_4ms(benchmark::State& state) {
  static NumberNotebook notebook(divisors_builder());
  run_operation_through_the_service(state, notebook,
                                    operation_request(notebook, "integer-number-theory-v1", "d", divisors_fields()));
}

void BM_integer_divisors_256_rows_linked_first_call(benchmark::State& state) {
  NumberNotebook notebook(divisors_builder());
  run_operation_through_the_service(state, notebook,
                                    operation_request(notebook, "integer-number-theory-v1", "d", divisors_fields()));
}

void BM_integer_divisors_256_rows_linked_split(benchmark::State& state) {
  NumberNotebook notebook(divisors_builder());
  split_operation(state, notebook, operation_request(notebook, "integer-number-theory-v1", "d", divisors_fields()),
                  written_operation<run_integer_operation>, load_integer_item_context, holds_the_window);
}

void BM_sequence_terms_256_rows_from_3800_linked__goal_7ms(benchmark::State& state) {
  static NumberNotebook notebook(terms_builder());
  run_operation_through_the_service(state, notebook,
                                    operation_request(notebook, "rational-sequences-v1", "w", terms_fields()));
}

void BM_sequence_terms_256_rows_from_3800_linked_first_call(benchmark::State& state) {
  NumberNotebook notebook(terms_builder());
  run_operation_through_the_service(state, notebook,
                                    operation_request(notebook, "rational-sequences-v1", "w", terms_fields()));
}

void BM_sequence_terms_256_rows_from_3800_linked_split(benchmark::State& state) {
  NumberNotebook notebook(terms_builder());
  split_operation(state, notebook, operation_request(notebook, "rational-sequences-v1", "w", terms_fields()),
                  written_operation<run_sequence_operation>, load_sequence_item_context, holds_the_window);
}

// An integer item of sixteen inputs n_1 ... n_16, bound to the group's
// letters a ... p in turn (b, 5/2, reads as no integer).
json sixteen_linked_inputs() {
  json inputs = json::array();
  for (int k = 0; k < kLinkedInputs; ++k) {
    inputs.push_back({{"name", "n_" + std::to_string(k + 1)},
                      {"scalarSymbolId", "S:" + std::string(1, static_cast<char>('a' + k))}});
  }
  return {{"name", "Sixteen letters"},
          {"scopeRef", {{"scopeId", "S"}, {"versionId", "S@1"}}},
          {"inputs", std::move(inputs)}};
}

void BM_review_integer_of_16_linked_inputs__goal_8ms(benchmark::State& state) {
  NumberNotebook notebook(group_notebook());
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  json request = sixteen_linked_inputs();
  request["notebookId"] = notebook.id;
  request["baseDocumentId"] = notebook.test.current_document(notebook.id)["id"];
  for (auto _ : state) {
    const auto start = Clock::now();
    auto review = notebook.test.run("review_integer", request);
    const double took = seconds_since(start);
    if (!review) return state.SkipWithError(review.error().message.c_str());
    if ((*review)["specification"]["inputs"].size() != kLinkedInputs) {
      return state.SkipWithError("the review lost inputs");
    }
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(review);
  }
}

// Runs the command once per repetition, timed alone; the undo after it,
// which brings the notebook back to where it was, is not timed.
void run_command_and_undo(benchmark::State& state, NumberNotebook& notebook, const char* name, const json& payload) {
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  for (auto _ : state) {
    json command = notebook.edit(payload);
    const auto start = Clock::now();
    auto receipt = notebook.test.run(name, std::move(command));
    const double took = seconds_since(start);
    if (!receipt) return state.SkipWithError(receipt.error().message.c_str());
    state.SetIterationTime(took);
    if (auto undone = notebook.test.run("undo_edit", notebook.test.edit(notebook.id, json::object())); !undone) {
      return state.SkipWithError(("undo: " + undone.error().message).c_str());
    }
  }
}

json accept_payload() {
  json payload = sixteen_linked_inputs();
  payload["mappingConfirmed"] = true;
  return payload;
}

void BM_accept_integer_of_16_linked_inputs__goal_20ms(benchmark::State& state) {
  NumberNotebook notebook(group_notebook());
  run_command_and_undo(state, notebook, "accept_integer", accept_payload());
}

struct SplitTimes {
  double load = 0, prepare = 0, pass = 0, writes = 0;
  std::size_t reversioned = 0;
};

// A document command's work as the service does it, each part timed: the
// review input loaded under the store lock; the change prepared (for a
// group change, the group's own change and then the pass of the families
// that follow it); the change written in a transaction rolled back after it.
Result<SplitTimes> split_command(NumberNotebook& notebook, const char* name, const json& payload, bool follow_ups) {
  SplitTimes times;
  const json command = notebook.edit(payload);
  auto guard = lock_notebook_store(*notebook.test.service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  StoreConnection& connection = guard->connection();

  auto start = Clock::now();
  auto review = store_load_item_review(connection, read_review_load_request(command));
  times.load = seconds_since(start);
  if (!review) return std::unexpected(std::move(review.error()));
  const MathDocumentState& loaded = review->state;

  start = Clock::now();
  auto change = follow_ups ? apply_family_command(DocumentFamily::scalar, name, command, loaded)
                           : route_math_document_command(name, command, loaded);
  times.prepare = seconds_since(start);
  if (!change) return std::unexpected(std::move(change.error()));
  if (follow_ups) {
    const std::size_t own = change->items.size();
    start = Clock::now();
    for (const FamilyRoute& route : family_routes()) {
      if (route.follow_scalar_change == nullptr) continue;
      if (auto followed = route.follow_scalar_change(loaded, *change); !followed) {
        return std::unexpected(std::move(followed.error()));
      }
    }
    times.pass = seconds_since(start);
    times.reversioned = change->items.size() - own;
  }

  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(new_app_error("store_error", "The bench transaction did not begin."));
  start = Clock::now();
  auto saved = store_save_math_change(connection, notebook.id, *change);
  times.writes = seconds_since(start);
  if (!saved) return std::unexpected(std::move(saved.error()));
  return times;  // the transaction rolls back here
}

void report_split(benchmark::State& state, NumberNotebook& notebook, const char* name, const json& payload,
                  bool follow_ups) {
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  for (auto _ : state) {
    auto times = split_command(notebook, name, payload, follow_ups);
    if (!times) return state.SkipWithError(times.error().message.c_str());
    state.SetIterationTime(times->load + times->prepare + times->pass + times->writes);
    state.counters["load_ms"] = times->load * 1e3;
    state.counters["prepare_ms"] = times->prepare * 1e3;
    state.counters["writes_ms"] = times->writes * 1e3;
    if (follow_ups) {
      state.counters["pass_ms"] = times->pass * 1e3;
      state.counters["reversioned"] = static_cast<double>(times->reversioned);
    }
  }
}

void BM_accept_integer_of_16_linked_inputs_split(benchmark::State& state) {
  NumberNotebook notebook(group_notebook());
  report_split(state, notebook, "accept_integer", accept_payload(), false);
}

NumberItemsBuilder scanned_builder() {
  NumberItemsBuilder builder = group_notebook();
  builder.sequence("t", scanned_sequence(), {{"k", "@c"}, {"m", "@d"}});
  return builder;
}

// The verdict only a scan of all 4,096 terms gives.
bool scanned_every_term(const json& state) {
  const json& totality = state["totality"];
  return totality.is_object() && totality.value("detail", "") == "Every term in this finite domain was evaluated exactly.";
}

void BM_read_sequence_item_scanning_4096_terms__goal_10ms(benchmark::State& state) {
  NumberNotebook notebook(scanned_builder());
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  const json request = {{"notebookId", notebook.id}, {"itemId", "t"}, {"versionId", "t@1"}};
  for (auto _ : state) {
    const auto start = Clock::now();
    auto read = notebook.test.run("read_math_item", request);
    const double took = seconds_since(start);
    if (!read) return state.SkipWithError(read.error().message.c_str());
    if (!scanned_every_term(*read)) return state.SkipWithError("the totality was not scanned");
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(read);
  }
}

void BM_read_sequence_item_scanning_4096_terms_split(benchmark::State& state) {
  NumberNotebook notebook(scanned_builder());
  const json request = {{"notebookId", notebook.id}, {"itemId", "t"}, {"versionId", "t@1"}};
  split_operation(
      state, notebook, request,
      [](const MathDocumentState& workspace, const ItemRequest& read, core::ComputationBudget&) -> Result<json> {
        auto state = read_sequence_item_state(workspace, read);
        if (!state) return std::unexpected(std::move(state.error()));
        return wire_write_sequence_item_state_value(*state);
      },
      load_sequence_item_context, scanned_every_term);
}

// The group followed by 40 integer items (x bound to a) and 40 sequence
// items (a_n = k·n, k bound to c): with the group's sixteen members, 96 of
// the document's 100 items.
NumberItemsBuilder followed_group_builder() {
  NumberItemsBuilder builder = group_notebook();
  const json multiple = explicit_sequence(binary_expr("multiply", parameter_expr("k"), index_expr()));
  for (int k = 0; k < kFollowingItemsPerFamily; ++k) {
    builder.integer("i" + std::to_string(k), {{"x", "@a"}, {"y", std::to_string(k + 2)}});
    builder.sequence("s" + std::to_string(k), multiple, {{"k", "@c"}});
  }
  return builder;
}

// The group gives q (measured so far) the exact value 3.
json given_q_payload() {
  return {{"scope", {{"scopeId", "S"}, {"versionId", "S@1"}}},
          {"givenValues", json::array({{{"symbolId", "S:q"}, {"value", testing::exact_value(3)}}})}};
}

void BM_set_algebra_context_followed_by_80_items__goal_60ms(benchmark::State& state) {
  NumberNotebook notebook(followed_group_builder());
  run_command_and_undo(state, notebook, "set_algebra_context", given_q_payload());
}

// The pass's goal is 15 ms for the 80 re-versioned items.
void BM_set_algebra_context_followed_by_80_items_split__pass_goal_15ms(benchmark::State& state) {
  NumberNotebook notebook(followed_group_builder());
  report_split(state, notebook, "set_algebra_context", given_q_payload(), true);
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_integer_divisors_256_rows_linked__goal_4ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_integer_divisors_256_rows_linked_first_call);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_integer_divisors_256_rows_linked_split);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_sequence_terms_256_rows_from_3800_linked__goal_7ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_sequence_terms_256_rows_from_3800_linked_first_call);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_sequence_terms_256_rows_from_3800_linked_split);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_review_integer_of_16_linked_inputs__goal_8ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_accept_integer_of_16_linked_inputs__goal_20ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_accept_integer_of_16_linked_inputs_split);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_sequence_item_scanning_4096_terms__goal_10ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_sequence_item_scanning_4096_terms_split);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_set_algebra_context_followed_by_80_items__goal_60ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_set_algebra_context_followed_by_80_items_split__pass_goal_15ms);

}  // namespace
}  // namespace kelvra::app
