// A long tutor answer as it streams in (bench/streamed_pieces.h), each piece
// stored in the request's tutor message and announced, on a real store.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/commands/reply_pieces.h"
#include "app/store/command_applier.h"
#include "app/store/requests.h"
#include "app/testing/service_fixture.h"
#include "bench/streamed_pieces.h"

namespace kelvra::app {
namespace {

// Admits a tutor question and answers its request id.
Result<std::string> admit_question(testing::TestService& test, const std::string& notebook_id) {
  nlohmann::json args = test.edit(notebook_id, {{"question", "Why is the derivative of x^2 equal to 2x?"}});
  auto admitted = with_store(*test.service, [&](NotebookStore& store) {
    return apply_notebook_command(store, "ask_tutor", read_received_mutation(std::move(args)), PreparedInputs{});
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
  if (piece.size() != bench::kStreamedPieceCharacters) {
    state.SkipWithError("the piece is not 16 characters");
    return;
  }
  bench::StreamedPieceTimes times;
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
    times.time_pieces([&] { delta(piece); });
    state.PauseTiming();
    {
      std::lock_guard lock(test.events_mutex);
      if (test.events.size() != bench::kStreamedPieces || test.events.back()["kind"] != "tutorDelta") {
        state.SkipWithError("a piece was not announced");
        return;
      }
    }
    if (auto finished = finish_answer(test, *request_id); !finished) {
      state.SkipWithError(finished.error().message.c_str());
      return;
    }
    times.keep_iteration();
    state.ResumeTiming();
  }
  times.report(state);
}
BENCHMARK(BM_tutor_reply_64000_characters_in_16_character_pieces)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvra::app
