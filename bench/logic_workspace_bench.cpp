// The logic workspace as the student proves, each call timed alone (the
// 95th percentile over the repetitions), through the service on a notebook
// of a real store:
//
// - one line appended to a proof of 98 lines, the 99-line proof checked and
//   read back, the three calls together; then the check alone split into
//   its loader (the review input with the proof), its kernel (the proof
//   input and the check) and its writes (the check, its evidence and the
//   receipt);
// - line 2 revised in a proof where 90 lines rest on it;
// - one page of list_logic_models from 1,000 saved models.

#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/logic/logic_contexts.h"
#include "app/service/logic_computation.h"
#include "app/store/domains/logic.h"
#include "app/testing/logic_notebook.h"
#include "bench/percentiles.h"
#include "core/logic/proof_kernel.h"

namespace kelvra::app {
namespace {

using bench::percentile_95;
using nlohmann::json;
using testing::classical_rule;
using testing::LogicNotebook;
using Clock = std::chrono::steady_clock;

// Answers fractional seconds, the unit SetIterationTime takes; the steady clock is not moved by
// changes to the system time.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The premise is picked by its position in the proof as read back, and `at` throws when the
// argument has fewer premises than `index` + 1.
json premise_citation(const json& proof, std::size_t index) {
  return {{"kind", "premise"}, {"itemRef", proof["premises"].at(index)}};
}
json step_citation(const std::string& id) { return {{"kind", "step"}, {"stepId", id}}; }

// A line appended to the outermost block of `proof`.
json line_action(const json& proof, const char* conclusion, const char* rule, json citations) {
  // Of `proof` only the root block's id is read, so a copy read before any line was added still
  // serves for every later append.
  return {{"kind", "appendLine"},
          {"blockId", proof["root"]["id"]},
          {"conclusion", conclusion},
          {"rule", classical_rule(rule)},
          {"citations", std::move(citations)}};
}

// The argument from P, with no goal (a document holds 100 items: the
// premise and one conclusion a line), and `lines` lines P citing it.
struct LongProof {
  // Fills the notebook through the same edit call the benchmark times. The first failure leaves
  // its message in `error` and ends the filling, so the proof is then shorter than `lines`.
  explicit LongProof(int lines) {
    notebook.create_argument({"P"}, nullptr);
    proof = (*notebook.read_proof())["proof"];
    for (int i = 0; i < lines; ++i) {
      // Every line cites the premise and none cites another line, so the last line can be removed
      // again without leaving a citation to it behind.
      auto appended = notebook.edit_proof(line_action(proof, "P", "premise", {premise_citation(proof, 0)}));
      if (!appended) {
        error = appended.error().message;
        return;
      }
    }
  }

  LogicNotebook notebook;
  // Read before the first line was added: good for the root block's id and the premises, while its
  // entries stay those of the empty proof.
  json proof;
  // Empty when the filling succeeded; a benchmark tests it before it touches the notebook.
  std::string error;
};

// Each notebook is made once for all repetitions, and kept to the end.
void BM_append_check_and_read_at_99_lines(benchmark::State& state) {
  static LongProof& proof = *new LongProof(98);
  if (!proof.error.empty()) return state.SkipWithError(proof.error.c_str());
  LogicNotebook& notebook = proof.notebook;
  for (auto _ : state) {
    // The three results are tested only after the clock is read, so the timed stretch holds the
    // calls and the building of the appended line.
    const auto start = Clock::now();
    auto appended = notebook.edit_proof(line_action(proof.proof, "P", "premise", {premise_citation(proof.proof, 0)}));
    auto checked = notebook.check();
    auto read = notebook.read_proof();
    const double took = seconds_since(start);
    if (!appended || !checked || !read) return state.SkipWithError("a call of the proof failed");
    // 98 lines and the appended one; any other count means that an earlier repetition did not
    // leave the notebook as it found it.
    if ((*read)["proof"]["root"]["entries"].size() != 99) return state.SkipWithError("the proof is not of 99 lines");
    state.SetIterationTime(took);
    // Back to 98 lines for the next repetition.
    const std::string last = notebook.line_steps().back();
    // This runs after SetIterationTime, and under manual time only what is passed there counts, so
    // the removal costs the result nothing.
    if (!notebook.edit_proof({{"kind", "removeLine"}, {"blockId", proof.proof["root"]["id"]}, {"entryId", last}})) {
      return state.SkipWithError("the line could not be removed");
    }
  }
}

// Takes the check apart by calling the store, the kernel and the recording directly, under one
// hold of the store, with the clock restarted for each share. Checking adds no line, so the proof
// is filled with all 99 at once and needs no reset between repetitions.
void BM_check_at_99_lines_split(benchmark::State& state) {
  static LongProof& proof = *new LongProof(99);
  if (!proof.error.empty()) return state.SkipWithError(proof.error.c_str());
  LogicNotebook& notebook = proof.notebook;
  const json proof_ref = notebook.proof_ref();
  for (auto _ : state) {
    const json args = notebook.request({{"proofRef", proof_ref}});
    auto guard = lock_notebook_store(*notebook.test.service);
    if (!guard) return state.SkipWithError("the store is unavailable");
    // Started once the store is held, so waiting for the lock is not counted as loading.
    auto start = Clock::now();
    auto review = store_load_logic_item_review(guard->connection(), read_review_load_request(args));
    const double load = seconds_since(start);
    if (!review) return state.SkipWithError(review.error().message.c_str());

    // The kernel share also covers finding the proof version among those loaded and building the
    // kernel's input from it.
    start = Clock::now();
    const Proof* version = nullptr;
    for (const Proof& candidate : review->state.proof_versions) {
      if (candidate.id == proof_ref["versionId"]) version = &candidate;
    }
    if (version == nullptr) return state.SkipWithError("the proof version is not loaded");
    auto input = load_item_logic_context(review->state, *version);
    if (!input) return state.SkipWithError(input.error().message.c_str());
    core::VisitBudget budget = core::start_visit_budget();
    auto checked = core::logic::logic_check_proof(*input, budget);
    const double kernel = seconds_since(start);
    if (!checked) return state.SkipWithError(checked.error().message.c_str());

    LogicOperationInput operation{std::move(*review), *version, std::nullopt, "check_logic_proof", read_logic_operation_request(args), true};
    // The reply gets a budget of its own, apart from the one the direct check above has drawn on.
    core::VisitBudget reply_budget = core::start_visit_budget();
    auto reply = run_logic_operation(operation, reply_budget);
    if (!reply) return state.SkipWithError(reply.error().message.c_str());
    // Restarting here leaves the making of the reply out of all three shares; only the recording
    // is timed as writes.
    start = Clock::now();
    auto recorded = store_record_logic_command(guard->connection(), "check_logic_proof", read_logic_operation_request(args),
                                               std::move(*reply));
    const double writes = seconds_since(start);
    if (!recorded) return state.SkipWithError(recorded.error().message.c_str());

    // The iteration time is the sum of the shares in seconds, while the counters are in
    // milliseconds: a load of 0.002 s shows as 2. Each counter gets its own 95th percentile over
    // the repetitions, so the three need not add up to that of the total.
    state.SetIterationTime(load + kernel + writes);
    state.counters["loader_ms"] = load * 1e3;
    state.counters["kernel_ms"] = kernel * 1e3;
    state.counters["writes_ms"] = writes * 1e3;
  }
}

// P, Q ⊢ P: line 1 P, line 2 P ∧ Q from it, and 90 lines P from line 2.
struct DependentLines {
  DependentLines() {
    notebook.create_argument({"P", "Q"}, "P");
    proof = (*notebook.read_proof())["proof"];
    if (!notebook.edit_proof(line_action(proof, "P", "premise", {premise_citation(proof, 0)}))) {
      error = "line 1 failed";
      return;
    }
    // A citation names a step by its id, so the id of each new line is read back before a later
    // line can cite it.
    const std::string line_1 = notebook.line_steps().at(0);
    if (!notebook.edit_proof(line_action(proof, "P ∧ Q", "and_intro", {step_citation(line_1), premise_citation(proof, 1)}))) {
      error = "line 2 failed";
      return;
    }
    const std::string line_2 = notebook.line_steps().at(1);
    for (int i = 0; i < 90; ++i) {
      if (!notebook.edit_proof(line_action(proof, "P", "and_elim_left", {step_citation(line_2)}))) {
        error = "a dependent line failed";
        return;
      }
    }
  }

  LogicNotebook notebook;
  json proof;
  std::string error;
};

void BM_revise_line_2_with_90_dependents(benchmark::State& state) {
  static DependentLines& lines = *new DependentLines();
  if (!lines.error.empty()) return state.SkipWithError(lines.error.c_str());
  LogicNotebook& notebook = lines.notebook;
  const json& proof = lines.proof;
  // Static because each repetition calls this function anew for a single iteration. A local flag
  // would start at false every time and send "(P ∧ Q)" again, the text already there; this way the
  // texts alternate and each revision changes the line.
  static bool parenthesised = false;
  for (auto _ : state) {
    const std::vector<std::string> steps = notebook.line_steps();
    if (steps.size() != 92) return state.SkipWithError("the proof is not of 92 lines");
    parenthesised = !parenthesised;
    const json action = {{"kind", "reviseLine"},
                         {"blockId", proof["root"]["id"]},
                         {"stepId", steps[1]},
                         {"conclusion", parenthesised ? "(P ∧ Q)" : "P ∧ Q"},
                         {"rule", classical_rule("and_intro")},
                         {"citations", {step_citation(steps[0]), premise_citation(proof, 1)}}};
    const auto start = Clock::now();
    auto revised = notebook.edit_proof(action);
    const double took = seconds_since(start);
    if (!revised) return state.SkipWithError(revised.error().message.c_str());
    state.SetIterationTime(took);
  }
}

// A notebook of 1,000 models saved through the service.
struct SavedModels {
  SavedModels() {
    notebook.create_argument({"P"}, "P");
    const json context = (*notebook.read_proof())["context"]["id"];
    // One object, and a list of argument rows for each predicate: s:P has a single empty row,
    // which makes the sentence letter P true, while s:Q and s:R have no rows.
    const json interpretation = {
        {"domain", {"o1"}},
        {"constants", json::object()},
        {"variables", json::object()},
        {"predicates", {{"s:P", {json::array()}}, {"s:Q", json::array()}, {"s:R", json::array()}}},
        {"functions", json::object()}};
    // The same interpretation is saved each time, since the listing needs many models and not
    // different ones. The loop ends at the first save that fails.
    for (int i = 0; i < 1000 && error.empty(); ++i) {
      auto saved = notebook.test.run(
          "save_logic_model", notebook.request({{"contextVersionId", context}, {"interpretation", interpretation}}));
      if (!saved) error = saved.error().message;
    }
  }

  LogicNotebook notebook;
  std::string error;
};

void BM_list_one_page_of_1000_models(benchmark::State& state) {
  static SavedModels& models = *new SavedModels();
  if (!models.error.empty()) return state.SkipWithError(models.error.c_str());
  LogicNotebook& notebook = models.notebook;
  for (auto _ : state) {
    const auto start = Clock::now();
    // No position is passed, so every repetition asks for the same page, and as listing adds no
    // model nothing has to be put back.
    auto page = notebook.test.run("list_logic_models", {{"notebookId", notebook.id}});
    const double took = seconds_since(start);
    if (!page) return state.SkipWithError(page.error().message.c_str());
    // A short page would make the listing look faster than it is, so its time is not recorded.
    if ((*page)["items"].size() != kLogicModelPageSize) return state.SkipWithError("the page is not full");
    state.SetIterationTime(took);
  }
}

// One iteration a repetition makes each of the 30 samples a single call; with more, a repetition
// would report a mean and the percentile would be one of means. Manual time also keeps the filling
// of the notebook, done in a benchmark's first call, out of the figures.
#define KELVRA_LOGIC_WORKSPACE_BENCHMARK(name) \
  BENCHMARK(name)                              \
      ->Unit(benchmark::kMillisecond)          \
      ->UseManualTime()                        \
      ->Iterations(1)                          \
      ->Repetitions(30)                        \
      ->ComputeStatistics("p95", percentile_95) \
      ->ReportAggregatesOnly(true)

// Each benchmark fills and keeps a notebook of its own, so they can run in any order or be
// filtered singly.
KELVRA_LOGIC_WORKSPACE_BENCHMARK(BM_append_check_and_read_at_99_lines);
KELVRA_LOGIC_WORKSPACE_BENCHMARK(BM_check_at_99_lines_split);
KELVRA_LOGIC_WORKSPACE_BENCHMARK(BM_revise_line_2_with_90_dependents);
KELVRA_LOGIC_WORKSPACE_BENCHMARK(BM_list_one_page_of_1000_models);

}  // namespace
}  // namespace kelvra::app
