// The paths a student waits on between lifting the pen and seeing the row
// marked: the strokes of the largest row the command takes, read from the
// parsed arguments and written as the strokes body; the text steps of the
// answer for a long row under a row above; and read_hand end to end on a
// real service whose reader (a loopback fake) answers at once.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/commands/hand_reading_arms.h"
#include "app/providers/row_reading.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "bench/percentiles.h"
#include "core/json/codec_value.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

using bench::percentile_95;

// `count` strokes of `points` points each, the coordinates wandering over a
// sheet with fractions, as a pen writes them.
json row_strokes(int count, int points) {
  json strokes = json::array();
  for (int s = 0; s < count; ++s) {
    json x = json::array();
    json y = json::array();
    for (int i = 0; i < points; ++i) {
      x.push_back(24.5 * s + 0.25 * i + 0.125);
      y.push_back(i % 2 == 0 ? json(20 + i % 17) : json(20.5 + (i % 13) * 0.75));
    }
    strokes.push_back({{"x", std::move(x)}, {"y", std::move(y)}});
  }
  return strokes;
}

void BM_strokes_at_the_limit_read_and_written(benchmark::State& state) {
  const json args = {{"strokes", row_strokes(400, 50)}, {"notebookId", "nb"}, {"above", "2x+1=5"}};
  for (auto _ : state) {
    auto read = read_hand_row_arguments(args);
    if (!read) {
      state.SkipWithError("the strokes were refused");
      return;
    }
    std::string body = mathpix_strokes_body(read->strokes);
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_strokes_at_the_limit_read_and_written)->Unit(benchmark::kMillisecond);

void BM_answer_of_a_60_character_row_under_a_row_above(benchmark::State& state) {
  const HandRecognition reading{"\\frac{3x+12}{4}-\\frac{x-2}{2}=\\left(2x+1\\right)^{2}-4x^{2}+7", 0.93};
  const std::optional<std::string> above = "\\frac{3x+12}{4}-\\frac{x-2}{2}=\\left(2x+1\\right)^{2}-4x^{2}";
  for (auto _ : state) {
    auto answer = hand_row_answer(reading, above);
    if (!answer) {
      state.SkipWithError("the row was not read");
      return;
    }
    nlohmann::json written = core::write_json_value(*answer);
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_answer_of_a_60_character_row_under_a_row_above)->Unit(benchmark::kMicrosecond);

void BM_read_hand_through_a_reader_answering_at_once(benchmark::State& state) {
  testing::FakeHttpServer fake;
  testing::TestService test;
  ProviderSettings settings = testing::loopback_provider_settings(fake);
  settings.mathpix_application_id = "bench-id";
  settings.mathpix_application_key = "bench-key";
  test.service->providers = std::move(settings);
  const json args = {{"strokes", row_strokes(40, 50)}, {"above", "2x+1=5"}};
  testing::FakeResponse reading;
  reading.headers = {{"Content-Type", "application/json"}};
  reading.chunks = {R"({"latex_styled":"2x=5-1","confidence":0.9})"};
  for (auto _ : state) {
    state.PauseTiming();
    fake.respond(reading);
    state.ResumeTiming();
    auto answer = test.run("read_hand", args);
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }
  }
}
BENCHMARK(BM_read_hand_through_a_reader_answering_at_once)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("p95", percentile_95)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app
