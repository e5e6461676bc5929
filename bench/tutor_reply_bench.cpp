// A long tutor answer as it streams in: one answer grown to 64,000
// characters in 4,000 pieces of 16, each piece stored in the request's tutor
// message and announced, on a real store. The student waits on every piece,
// and the last pieces rewrite the longest message, so besides the average
// piece the average of the last 100 is reported.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/service/reply_pieces.h"
#include "app/store/command_applier.h"
#include "app/store/requests.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app {
namespace {

constexpr std::size_t kPieces = 4000;
constexpr std::size_t kPieceCharacters = 16;
constexpr std::size_t kLastPieces = 100;

// Admits a tutor question and answers its request id.
Result<std::string> admit_question(testing::TestService& test, const std::string& notebook_id) {
  nlohmann::json args = test.edit(notebook_id, {{"question", "Why is the derivative of x^2 equal to 2x?"}});
  auto admitted = with_store(*test.service, [&](NotebookStore& store) {
    return apply_notebook_command(store, "ask_tutor", std::move(args), PreparedInputs{});
  });
  if (!admitted) return std::unexpected(std::move(admitted.error()));
  return (*admitted)["requestId"].get<std::string>();
}

// Ends the answer, so that the next question is admitted (one answer streams
// at a time).
Result<bool> finish_answer(testing::TestService& test, const std::string& request_id) {
  return with_store(*test.service, [&](NotebookStore& store) {
    return store_finish_request(store.connection, request_id, "complete", nlohmann::json::object());
  });
}

void BM_tutor_reply_64000_characters_in_16_character_pieces(benchmark::State& state) {
  testing::TestService test;
  const std::string notebook_id = test.create_notebook();
  // LaTeX as the tutor writes it, with a character to escape.
  const std::string piece = "\\frac{d}{dx} x^2";
  if (piece.size() != kPieceCharacters) {
    state.SkipWithError("the piece is not 16 characters");
    return;
  }
  std::vector<double> piece_ms(kPieces);
  double all_ms = 0;
  double last_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto request_id = admit_question(test, notebook_id);
    if (!request_id) {
      state.SkipWithError(request_id.error().message.c_str());
      return;
    }
    const TutorReplyDelta delta(test.service, *request_id, notebook_id, std::nullopt);
    {
      std::lock_guard lock(test.events_mutex);
      test.events.clear();
    }
    state.ResumeTiming();
    for (std::size_t i = 0; i < kPieces; ++i) {
      const auto started = std::chrono::steady_clock::now();
      delta(piece);
      piece_ms[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    state.PauseTiming();
    {
      std::lock_guard lock(test.events_mutex);
      if (test.events.size() != kPieces || test.events.back()["kind"] != "tutorDelta") {
        state.SkipWithError("a piece was not announced");
        return;
      }
    }
    if (auto finished = finish_answer(test, *request_id); !finished) {
      state.SkipWithError(finished.error().message.c_str());
      return;
    }
    for (std::size_t i = 0; i < kPieces; ++i) {
      all_ms += piece_ms[i];
      if (i >= kPieces - kLastPieces) last_ms += piece_ms[i];
    }
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["piece_ms"] = all_ms / (iterations * kPieces);
  state.counters["last_100_piece_ms"] = last_ms / (iterations * kLastPieces);
}
BENCHMARK(BM_tutor_reply_64000_characters_in_16_character_pieces)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvra::app
