// mark_page end to end on a real store: a photographed page whose finished
// reading holds 20 lines in 5 groups of 4 (a gap between the groups), each
// group's first line a right step from the line above, so all five join one
// exercise and the exercise is re-judged as each joins. Every iteration is a
// new command at the notebook's revision: the checks, the reading, the page
// marker and the save of the marking.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/testing/page_store_records.h"
#include "app/testing/service_fixture.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

using bench::percentile_95;

// Lines 30 pixels high, 10 apart inside a group and 50 between groups (more
// than 1.5 line heights) on a 1000 by 1000 image.
json continuing_reading() {
  json elements = json::array();
  for (int g = 0; g < 5; ++g) {
    const std::vector<std::string> texts{"2x + 1 = 5", "2x = 4", "x = 2",
                                         std::to_string(g + 3) + "x = " + std::to_string(2 * (g + 3))};
    for (int k = 0; k < 4; ++k) {
      const int top = 20 + 200 * g + 40 * k;
      elements.push_back({{"type", "math"},
                          {"text", "\\(" + texts[static_cast<std::size_t>(k)] + "\\)"},
                          {"cnt", {{100, top}, {600, top}, {600, top + 30}, {100, top + 30}}},
                          {"confidence", 0.95}});
    }
  }
  return elements;
}

json photographed_page(testing::TestService& test, const std::string& notebook) {
  auto guard = lock_notebook_store(*test.service);
  if (!guard) std::abort();
  StoreConnection& connection = guard->connection();
  const testing::TestPage page = testing::add_test_page(connection, notebook);
  const ImageAsset image = testing::add_test_image(connection, notebook);
  const std::string attempt = testing::add_test_extraction_attempt(connection, notebook, page.version.id, "complete");
  const json data = {{"assetId", image.id}, {"lines", continuing_reading()}};
  const bool stored =
      store_execute(connection, "UPDATE image_assets SET data=json_set(data,'$.width',1000,'$.height',1000) WHERE id=?1",
                    {image.id})
          .has_value() &&
      store_execute(connection, "UPDATE page_extraction_attempts SET data=?1 WHERE id=?2", {data.dump(), attempt})
          .has_value();
  if (!stored) std::abort();
  return {{"pageVersionId", page.version.id}, {"extractionId", attempt}};
}

void BM_mark_page_continuing_groups(benchmark::State& state) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  const json payload = photographed_page(test, notebook);
  for (auto _ : state) {
    state.PauseTiming();
    const json args = test.edit(notebook, payload);
    state.ResumeTiming();
    auto marked = test.run("mark_page", args);
    if (!marked) {
      state.SkipWithError(marked.error().message.c_str());
      return;
    }
    if ((*marked)["exercises"].size() != 1 || (*marked)["exercises"][0]["lines"].size() != 20) {
      state.SkipWithError("the groups did not all join one exercise of 20 lines");
      return;
    }
  }
}
BENCHMARK(BM_mark_page_continuing_groups)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app
