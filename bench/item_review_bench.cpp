// What a student waits on around the math document, through the service as
// the IPC wrappers call it: the review of a full 32-line draft on a notebook
// that already holds 50 items, accepting those 32 lines on a real SQLite
// store, and the item read and step listing of a document of 100 items
// joined by a chain of 100 working steps.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/document/review_batches.h"
#include "app/store/math_item_reads.h"
#include "app/store/view_common.h"
// Only the helpers of these that make no test assertion are used: the
// benchmark does not link the test framework.
#include "app/testing/service_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::TestService;

constexpr int kReviewLines = static_cast<int>(kMaxReviewStatements);  // a full review
constexpr int kItemsBeforeReview = 50;
constexpr int kChainLength = 100;  // items of the document, and steps joining them

// Line `index` of a draft: equations and expressions of several shapes, each
// different from the others. Every fourth line is a quadratic equation, the
// last item of the chain of steps below among them, so the item read solves.
std::string draft_line(int index) {
  const std::string n = std::to_string(index + 2);
  switch (index % 4) {
    case 0: return n + "x + 1 = " + std::to_string(2 * index + 7);
    case 1: return "\\frac{x}{" + n + "} + 3 = 1";
    case 2: return "x^3 + " + n + "x^2 - x";
    default: return "x^2 - " + n + "x + 1 = 0";
  }
}

std::string draft_text(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    if (i > first) text += '\n';
    text += draft_line(i);
  }
  return text;
}

json accept_every_line(std::size_t count) {
  return json(std::vector<json>(count, json::object({{"mode", "acceptMeaning"}})));
}

// Saves a draft of `count` lines and prepares its review; the batch id, or
// empty after a failure (already reported to `state`).
std::string prepare_lines(benchmark::State& state, TestService& test, const std::string& notebook, int first,
                          int count) {
  auto saved = test.run("save_expression_draft", test.edit(notebook, {{"expression", draft_text(first, count)}}));
  if (!saved) {
    state.SkipWithError(saved.error().message.c_str());
    return {};
  }
  auto prepared = test.run("prepare_math_items", test.edit(notebook, json::object()));
  if (!prepared) {
    state.SkipWithError(prepared.error().message.c_str());
    return {};
  }
  return (*prepared)["changes"]["mathReviewBatchId"].get<std::string>();
}

CommandAnswer accept_batch(TestService& test, const std::string& notebook, const std::string& batch_id,
                           std::size_t count) {
  return test.run("accept_math_items",
                  test.edit(notebook, {{"batchId", batch_id}, {"choices", accept_every_line(count)}}));
}

// Accepts `count` items into the notebook's document, a full review at a
// time; false after a failure (already reported).
bool accept_items(benchmark::State& state, TestService& test, const std::string& notebook, int count) {
  for (int first = 0; first < count; first += kReviewLines) {
    const int lines = std::min(kReviewLines, count - first);
    const std::string batch_id = prepare_lines(state, test, notebook, first, lines);
    if (batch_id.empty()) return false;
    auto accepted = accept_batch(test, notebook, batch_id, static_cast<std::size_t>(lines));
    if (!accepted) {
      state.SkipWithError(accepted.error().message.c_str());
      return false;
    }
  }
  return true;
}

void BM_review_math_items(benchmark::State& state) {
  TestService test;
  const std::string notebook = test.create_notebook();
  if (!accept_items(state, test, notebook, kItemsBeforeReview)) return;
  const std::string batch_id = prepare_lines(state, test, notebook, kItemsBeforeReview, kReviewLines);
  if (batch_id.empty()) return;
  const json args = {{"notebookId", notebook}, {"batchId", batch_id}, {"choices", accept_every_line(kReviewLines)}};
  for (auto _ : state) {
    auto review = test.run("review_math_items", args);
    if (!review || (*review)["items"].size() != kReviewLines) {
      state.SkipWithError(review ? "the review lost lines" : review.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(review);
  }
}
BENCHMARK(BM_review_math_items)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each run accepts into a notebook of its own, made while the clock stops,
// so every acceptance meets the same 50 items.
void BM_accept_math_items(benchmark::State& state) {
  TestService test;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string notebook = test.create_notebook();
    if (!accept_items(state, test, notebook, kItemsBeforeReview)) return;
    const std::string batch_id = prepare_lines(state, test, notebook, kItemsBeforeReview, kReviewLines);
    if (batch_id.empty()) return;
    state.ResumeTiming();
    auto accepted = accept_batch(test, notebook, batch_id, kReviewLines);
    if (!accepted) {
      state.SkipWithError(accepted.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(accepted);
  }
}
BENCHMARK(BM_accept_math_items)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A notebook whose current document lists 100 accepted items and 100 working
// steps, step k resting on item k and concluding item k + 1 (the last one a
// value): each step's premise is the previous step's conclusion. No command
// appends working steps yet, so they are written straight into the store.
struct ChainedNotebook {
  TestService test;
  std::string notebook = test.create_notebook();
  std::string document_id;
  std::vector<ItemRef> items;

  bool build(benchmark::State& state) {
    if (!accept_items(state, test, notebook, kChainLength)) return false;
    auto guard = lock_notebook_store(*test.service);
    if (!guard) return false;
    StoreConnection& connection = guard->connection();
    auto current = store_read_current_document(connection, notebook);
    if (!current || !*current || (*current)->items.size() != kChainLength) {
      state.SkipWithError("the accepted document is not as expected");
      return false;
    }
    Document document = std::move(**current);
    items = document.items;
    for (int k = 0; k < kChainLength; ++k) {
      const std::string step_id = "step-" + std::to_string(k);
      const json conclusion = k + 1 < kChainLength ? testing::concluding(items[static_cast<std::size_t>(k + 1)])
                                                   : json::object({{"value", 0}});
      testing::insert_test_step(connection, notebook, step_id, {items[static_cast<std::size_t>(k)]}, conclusion);
      document.working_step_ids.push_back(step_id);
    }
    document.parent_id = document.id;
    document.id = new_uuid_text();
    document_id = document.id;
    testing::insert_current_document(connection, std::move(document));
    return true;
  }
};

// The last item of the chain: deciding whether it stands walks every step.
void BM_read_math_item(benchmark::State& state) {
  ChainedNotebook chain;
  if (!chain.build(state)) return;
  const json args = {{"notebookId", chain.notebook}, {"versionId", chain.items.back().version_id}};
  for (auto _ : state) {
    auto read = chain.test.run("read_math_item", args);
    if (!read) {
      state.SkipWithError(read.error().message.c_str());
      return;
    }
    if ((*read)["dependenciesCurrent"] != true || (*read)["capability"]["status"] != "ready") {
      state.SkipWithError("the item does not stand on the whole chain, or was not solved");
      return;
    }
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_read_math_item)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The first and the second page (the argument is the cursor).
void BM_list_working_steps(benchmark::State& state) {
  ChainedNotebook chain;
  if (!chain.build(state)) return;
  const json args = {{"notebookId", chain.notebook}, {"documentId", chain.document_id}, {"cursor", state.range(0)}};
  for (auto _ : state) {
    auto listed = chain.test.run("list_working_steps", args);
    if (!listed || (*listed)["items"].size() != kMathRecordsPageSize) {
      state.SkipWithError(listed ? "the page is not full" : listed.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_list_working_steps)
    ->Arg(0)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app
