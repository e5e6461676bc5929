// A photographed page on the road a student waits on, against a loopback
// reader that answers at once with six lines: extract_pages admits the job,
// the reading task takes the page's attempt with its 300 KB preview, sends
// it, and saves the reading as the page's; mark_page then reads the reading
// into lines, marks them and stores the marking. The road is timed from the
// command to the stored marking, split by the task's own events into
// admission, take, and read-and-save, and the marking after them; the round
// trip and the save are also timed alone, so the reading stage can be told
// apart.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/providers/mathpix_call.h"
#include "app/store/extraction_jobs.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPreviewBytes = 300 * 1024;

double percentile_95(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
}

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// Six lines of working as Mathpix answers a page with line data.
testing::FakeResponse six_line_answer() {
  const std::vector<std::string> lines = {"2x + 1 = 5", "2x = 5 - 1", "2x = 4", "x = 2", "3y = 9", "y = 3"};
  json line_data = json::array();
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int top = static_cast<int>(40 + 60 * i);
    line_data.push_back({{"type", "math"},
                         {"cnt", {{20, top}, {320, top}, {320, top + 40}, {20, top + 40}}},
                         {"included", true},
                         {"is_printed", false},
                         {"is_handwritten", true},
                         {"text", "\\( " + lines[i] + " \\)"},
                         {"confidence", 0.97},
                         {"confidence_rate", 0.99}});
    text += "\\( " + lines[i] + " \\)\n";
  }
  testing::FakeResponse response;
  response.headers = {{"Content-Type", "application/json"}, {"x-request-id", "bench-page"}};
  response.chunks = {json{{"text", text}, {"line_data", line_data}, {"confidence", 0.97}}.dump()};
  return response;
}

// A service with Mathpix keys aimed at the fake, one notebook and one
// photographed page whose upright preview is 300 KB.
struct PageBench {
  testing::FakeHttpServer reader;
  testing::TestService test;
  std::string notebook = test.create_notebook();
  std::string page;

  PageBench() {
    ProviderSettings settings = testing::loopback_provider_settings(reader);
    settings.mathpix_application_id = "bench-mathpix-id";
    settings.mathpix_application_key = "bench-mathpix-key";
    test.service->providers = std::move(settings);
    page = add_page();
  }

  std::string add_page() {
    const std::string version =
        testing::add_photographed_page(test, notebook, "bench-photo", testing::seeded_photograph(13));
    auto guard = lock_notebook_store(*test.service);
    (void)store_execute(guard->connection(),
                        "UPDATE image_assets SET bytes=randomblob(?1) WHERE id IN (SELECT asset_id FROM "
                        "page_derivatives WHERE page_version_id=?2 AND purpose='preview' AND quarter_turns=0)",
                        {static_cast<std::int64_t>(kPreviewBytes), version});
    return version;
  }

  // The envelope of a forced extraction of the page, as it arrives over IPC.
  json extraction_args() {
    return json::parse(test.edit(notebook, {{"pageVersionIds", {page}}, {"force", true}}).dump());
  }
};

// When each stage of one road ended.
struct PageRoad {
  Clock::time_point asked;
  Clock::time_point admitted;
  std::optional<Clock::time_point> started;  // the task's first event
  std::optional<Clock::time_point> taken;    // the attempt was taken
  std::optional<Clock::time_point> saved;    // its reading was saved
  std::optional<Clock::time_point> ended;    // the task left
  std::optional<Clock::time_point> marked;   // mark_page stored the marking
};

// The task's events, stamped as they arrive.
class RoadEvents {
 public:
  void record(const json& event) {
    std::lock_guard lock(mutex_);
    if (!event.contains("error")) return;
    if (!event["error"].is_null()) failed_ = true;
    stamps_.push_back(Clock::now());
    changed_.notify_all();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    stamps_.clear();
    failed_ = false;
  }
  // The stamps once `count` events came; none when one carried an error
  // or they did not come within a second.
  std::optional<std::vector<Clock::time_point>> wait(std::size_t count) {
    std::unique_lock lock(mutex_);
    const bool came = changed_.wait_for(lock, std::chrono::seconds(1),
                                        [&] { return failed_ || stamps_.size() >= count; });
    if (!came || failed_) return std::nullopt;
    return stamps_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Clock::time_point> stamps_;
  bool failed_ = false;
};

void report_stages(benchmark::State& state, const std::vector<PageRoad>& roads) {
  double admission = 0, take = 0, read_and_save = 0, marking = 0;
  for (const PageRoad& road : roads) {
    admission += milliseconds(road.admitted - road.asked);
    take += milliseconds(*road.taken - *road.started);
    read_and_save += milliseconds(*road.saved - *road.taken);
    marking += milliseconds(*road.marked - *road.ended);
  }
  const double count = static_cast<double>(std::max<std::size_t>(roads.size(), 1));
  state.counters["admission_ms"] = admission / count;
  state.counters["take_ms"] = take / count;
  state.counters["read_and_save_ms"] = read_and_save / count;
  state.counters["marking_ms"] = marking / count;
}

void BM_page_reading_road(benchmark::State& state) {
  PageBench bench;
  auto events = std::make_shared<RoadEvents>();
  bench.test.service->events = EventSink([events](const json& event) { events->record(event); });
  std::vector<PageRoad> roads;
  for (auto _ : state) {
    // The iteration's time is the road's own, set below.
    bench.reader.respond(six_line_answer());
    events->clear();
    json args = bench.extraction_args();

    PageRoad road;
    road.asked = Clock::now();
    auto admitted = bench.test.run("extract_pages", std::move(args));
    road.admitted = Clock::now();
    if (!admitted) {
      state.SkipWithError(admitted.error().message.c_str());
      return;
    }
    // Started, taken, saved, ended.
    auto stamps = events->wait(4);
    if (!stamps) {
      state.SkipWithError("the page was not read and saved");
      return;
    }
    road.started = (*stamps)[0];
    road.taken = (*stamps)[1];
    road.saved = (*stamps)[2];
    road.ended = (*stamps)[3];
    // The page's newest attempt is the one just read.
    std::string attempt;
    {
      auto guard = lock_notebook_store(*bench.test.service);
      auto row = store_query_value<std::string>(
          guard->connection(), "SELECT id FROM page_extraction_attempts WHERE page_version_id=?1 ORDER BY rowid DESC",
          {bench.page});
      if (!row) {
        state.SkipWithError("the page's attempt is unavailable");
        return;
      }
      attempt = std::move(*row);
    }
    const auto ended = Clock::now();
    auto marked = bench.test.run("mark_page", json::parse(bench.test
                                                              .edit(bench.notebook, {{"pageVersionId", bench.page},
                                                                                     {"extractionId", attempt}})
                                                              .dump()));
    road.marked = Clock::now();
    if (!marked) {
      state.SkipWithError(marked.error().message.c_str());
      return;
    }
    // The wait for the task to leave is the bench's, not the student's.
    road.ended = ended;
    state.SetIterationTime(
        std::chrono::duration<double>((*road.saved - road.asked) + (*road.marked - ended)).count());
    roads.push_back(road);
  }
  report_stages(state, roads);
}
BENCHMARK(BM_page_reading_road)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

// The request alone: the 300 KB preview to the fake and its answer read.
void BM_page_round_trip(benchmark::State& state) {
  PageBench bench;
  const std::vector<std::uint8_t> preview(kPreviewBytes, 0x5a);
  const ProviderSettings& settings = bench.test.service->providers;
  for (auto _ : state) {
    state.PauseTiming();
    bench.reader.respond(six_line_answer());
    state.ResumeTiming();
    const auto start = Clock::now();
    auto read = bench.test.run_time.run(read_page_with_mathpix(settings, *settings.mathpix_application_id,
                                                               *settings.mathpix_application_key, preview, {}, start,
                                                               start + settings.page_reading_deadline));
    if (!read) {
      state.SkipWithError("the round trip failed");
      return;
    }
  }
}
BENCHMARK(BM_page_round_trip)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The save alone: a six-line reading onto a taken attempt, becoming the
// page's reading.
void BM_page_reading_save(benchmark::State& state) {
  PageBench bench;
  PageRecognition reading;
  {
    const json answer = json::parse(six_line_answer().chunks.front());
    reading.text = answer["text"];
    reading.lines = answer["line_data"];
    reading.confidence = 0.97;
    reading.provider_request_id = "bench-page";
  }
  for (auto _ : state) {
    state.PauseTiming();
    const json args = bench.extraction_args();
    auto guard = lock_notebook_store(*bench.test.service);
    auto admitted = store_start_extraction_job(guard->connection(), read_received_command(args),
                                               read_extract_pages_request(args), true);
    auto taken = admitted ? store_take_next_extraction_attempt(guard->connection(),
                                                               (*admitted)["jobId"].get<std::string>())
                          : Result<std::optional<NextExtractionAttempt>>(std::unexpect, admitted.error());
    if (!taken || !*taken) {
      state.SkipWithError("no attempt to save");
      return;
    }
    state.ResumeTiming();
    auto saved = store_save_extraction_attempt(guard->connection(), (*taken)->data.id, reading);
    state.PauseTiming();
    if (!saved) {
      state.SkipWithError(saved.error().message.c_str());
      return;
    }
    // The job ends at its next take, so the next admission finds none active.
    (void)store_take_next_extraction_attempt(guard->connection(), (*admitted)["jobId"].get<std::string>());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_page_reading_save)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app
