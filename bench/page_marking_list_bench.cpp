// The list of marked pages the marking screen opens on: one summary per
// notebook, over 100 notebooks whose first photographed page carries a
// marking of six judged lines in two exercises (its head the third marking
// of the page). Goal: under 20 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/store/notebook_state.h"
#include "app/store/page_markings.h"
#include "app/store/page_store.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"

namespace kelvra::app {
namespace {

// Fills a temporary store through the store's own save calls, then times nothing but the listing
// on that same connection. The marking is built by hand with fixed verdicts, so no reading or
// judging takes part. Setup must finish before the timed loop, and a failed save ends the run with
// an error rather than timing a partly filled store.
constexpr int kNotebooks = 100;

PageMarking six_line_marking(const std::string& page_version_id) {
  PageMarking marking;
  marking.page_version_id = page_version_id;
  marking.rules = 6;
  marking.marker = 22;
  for (int e = 0; e < 2; ++e) {
    MarkedExercise exercise;
    exercise.label = e == 0 ? "a)" : "b)";
    for (int l = 0; l < 3; ++l) {
      MarkedLine line;
      line.text = "2x + " + std::to_string(l) + " = " + std::to_string(5 + l);
      line.kind = "reading";
      line.source = "mathpix";
      line.confidence = 0.9;
      line.box = ReadBox{};
      // Verdicts are assigned, not worked out: the texts are 2x + 0 = 5, 2x + 1 = 6 and 2x + 2 =
      // 7, which agree with each other, yet the middle one is stored as wrong.
      line.mark.verdict = l == 1 ? "wrong" : "ok";
      if (l == 1) line.mark.slip = nlohmann::json{{"kind", "moved-keeps-sign"}};
      exercise.lines.push_back(line);
    }
    exercise.verdict.code = "fault_carried";
    // Matches the index l of the wrong line above, counted from 0; change the two together.
    exercise.verdict.line = 1;
    marking.exercises.push_back(exercise);
  }
  marking.verdict.code = "fault_carried";
  marking.verdict.line = 1;
  marking.practice = nlohmann::json{{"equation", "2x + 1 = 5"}};
  return marking;
}

void BM_list_page_markings_100_notebooks(benchmark::State& state) {
  // Declared before the store, so the store is destroyed first and its folder after it.
  testing::TempFolder folder;
  NotebookStore store = testing::open_test_store(folder);
  StoreConnection& connection = store.connection;
  for (int n = 0; n < kNotebooks; ++n) {
    const std::string notebook_id = testing::add_test_notebook(store, "Notebook " + std::to_string(n));
    const testing::TestPage page = testing::add_test_page(connection, notebook_id);
    if (!store_save_page_collection(connection, notebook_id,
                                    {{.page_id = page.page_id, .page_version_id = page.version.id, .quarter_turns = 0}},
                                    1)) {
      state.SkipWithError("the collection was not saved");
      return;
    }
    for (int version = 0; version < 3; ++version) {
      // Read again before each save, because expectedRevision has to be the notebook's current one
      // and an earlier write may have moved it.
      const std::uint64_t revision = store_read_notebook(connection, notebook_id).value().revision;
      // Notebook and round together keep the 300 command ids distinct, for example mark-7-2.
      const nlohmann::json args = {{"commandId", "mark-" + std::to_string(n) + "-" + std::to_string(version)},
                                   {"notebookId", notebook_id},
                                   {"expectedRevision", revision},
                                   {"payload", nlohmann::json::object()}};
      if (!store_save_page_marking(connection, kMarkPageCommand, read_received_mutation(args),
                                   six_line_marking(page.version.id))) {
        state.SkipWithError("a marking was not saved");
        return;
      }
    }
  }
  // Nothing is written between iterations, so each listing meets an unchanged store.
  for (auto _ : state) {
    auto list = store_list_page_markings(connection);
    // Three saves per page must still give 100 entries, not 300.
    if (!list || list->size() != kNotebooks) {
      state.SkipWithError("the list does not hold every notebook");
      return;
    }
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_list_page_markings_100_notebooks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app
