// The provider paths a student waits on while an answer arrives or ink is
// sent: a long chat answer read from its event stream in 4 KiB chunks, and
// the MyScript body with its signature for a large page of ink.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/providers/chat_stream.h"
#include "app/providers/recognition_request.h"

namespace kelvra::app {
namespace {

constexpr std::size_t kStreamChunkBytes = 4096;

// A recorded answer just under the 2 MiB body limit, in events shaped as the
// chat service sends them (six characters a piece keep the whole answer
// under its character limit), then the finish and the end marker.
std::string recorded_stream() {
  const std::string piece =
      "data: {\"id\":\"7c1f3b2a-4d5e-4f60-8a9b-0c1d2e3f4a5b\",\"object\":\"chat.completion.chunk\","
      "\"created\":1766000000,\"model\":\"deepseek-chat\",\"system_fingerprint\":\"fp_1234567890\","
      "\"choices\":[{\"index\":0,\"delta\":{\"content\":\"x^2 - \"},\"logprobs\":null,"
      "\"finish_reason\":null}]}\n\n";
  const std::string ending =
      "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\ndata: [DONE]\n\n";
  std::string stream;
  while (stream.size() + piece.size() + ending.size() <= kChatResponseMaxBytes) stream += piece;
  return stream + ending;
}

void BM_ChatStreamTwoMebibytesIn4KiBChunks(benchmark::State& state) {
  const std::string stream = recorded_stream();
  const ProviderSettings settings;
  for (auto _ : state) {
    std::size_t pieces = 0;
    ChatStreamReader reader(
        settings, std::nullopt, std::chrono::steady_clock::now(), [&pieces](std::string_view) { ++pieces; },
        [] { return false; });
    bool finished = false;
    for (std::size_t at = 0; at < stream.size() && !finished; at += kStreamChunkBytes) {
      auto read = reader.consume(std::string_view(stream).substr(at, kStreamChunkBytes));
      if (!read) {
        state.SkipWithError("the recorded stream failed");
        return;
      }
      finished = read->has_value();
    }
    if (!finished) {
      state.SkipWithError("the recorded stream did not finish");
      return;
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ChatStreamTwoMebibytesIn4KiBChunks)->Unit(benchmark::kMillisecond);

// 1,000 strokes of 100 samples each: the most ink one request takes, with
// short coordinates so that the body stays inside its 2 MiB limit.
std::vector<Stroke> page_of_ink() {
  std::vector<Stroke> strokes;
  strokes.reserve(1000);
  for (int s = 0; s < 1000; ++s) {
    Stroke stroke;
    stroke.id = "stroke-" + std::to_string(s);
    stroke.pointer_type = "pen";
    stroke.surface.width = 800;
    stroke.surface.height = 800;
    stroke.samples.reserve(100);
    for (int i = 0; i < 100; ++i) {
      stroke.samples.push_back(Sample{static_cast<double>((s * 7 + i) % 90 + 1),
                                      static_cast<double>((s * 3 + i * 2) % 90 + 1), static_cast<double>(i), 0.5});
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

void BM_MyScriptBodyAndSignatureThousandStrokes(benchmark::State& state) {
  const std::vector<Stroke> strokes = page_of_ink();
  for (auto _ : state) {
    auto body = build_recognition_request_body(strokes);
    if (!body) {
      state.SkipWithError("the ink was refused");
      return;
    }
    auto signature = sign_recognition_request_body("application-key", "hmac-key", *body);
    benchmark::DoNotOptimize(signature);
  }
}
BENCHMARK(BM_MyScriptBodyAndSignatureThousandStrokes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app
