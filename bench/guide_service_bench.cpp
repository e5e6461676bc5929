// A guide through the service, on a real store, as the student waits on it:
// the receipt of start_guide on the current mathematics, and a long raw
// answer streaming into a pending guide (bench/streamed_pieces.h: 64,000
// characters, the most a guide keeps), the whole text so far kept by the
// store and announced with every piece. The chat provider is a loopback fake
// that reads each request and never answers, so the guide stays pending
// while its generation task waits.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/reply_pieces.h"
#include "app/store/guide_store.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "bench/streamed_pieces.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

// How long the fake may take to hold a request, and a canceled guide to end.
constexpr std::chrono::milliseconds kSettleWait{5000};

// The text at `path` inside a command's answer.
Result<std::string> text_member(const CommandAnswer& answer, std::initializer_list<std::string_view> path) {
  if (!answer) return std::unexpected(answer.error());
  const json* at = &*answer;
  for (std::string_view key : path) {
    if (!at->is_object() || !at->contains(key)) return std::unexpected(new_app_error("bench", "unexpected answer"));
    at = &(*at)[key];
  }
  if (!at->is_string()) return std::unexpected(new_app_error("bench", "unexpected answer"));
  return at->get<std::string>();
}

// A service whose chat provider reads each request and never answers.
class StalledGuides {
 public:
  StalledGuides() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    // The stall must outlast an iteration: a request past its deadline ends,
    // and the store keeps no more text for it.
    settings.chat_deadline = kChatDeadline;
    settings.deepseek_key = std::string("sk-bench-guide");
    test.service->providers = std::move(settings);
  }

  // A new notebook whose current mathematics is p(x) = x^2 - c; answers the
  // notebook id and sets `revision`.
  Result<std::string> notebook_with_mathematics(std::string& revision) {
    const std::string notebook = test.create_notebook();
    const json expression{{"expression", "p(x) = x^2 - c"}};
    if (auto saved = test.run("save_expression_draft", test.edit(notebook, expression)); !saved) {
      return std::unexpected(saved.error());
    }
    auto accepted = text_member(test.run("accept_expression", test.edit(notebook, expression)),
                                {"changes", "mathematics", "revision", "id"});
    if (!accepted) return std::unexpected(accepted.error());
    revision = std::move(*accepted);
    return notebook;
  }

  // The envelope of start_guide for a newly saved question about the
  // current mathematics; the fake is told to hold the request it brings.
  Result<json> start_args(const std::string& notebook, const std::string& revision) {
    auto draft = text_member(test.run("save_question_draft", test.edit(notebook, {{"text", "Guide me through p."}})),
                             {"changes", "questionDraft", "id"});
    if (!draft) return std::unexpected(draft.error());
    testing::FakeResponse stall;
    stall.no_head = true;
    fake.respond(std::move(stall));
    return test.edit(notebook, {{"questionDraftVersionId", *draft}, {"mathRevisionId", revision}});
  }

  // The request id of a start_guide receipt, once the fake holds the
  // guide's chat request: the guide is then pending on it.
  Result<std::string> held_request(const CommandAnswer& receipt) {
    auto request_id = text_member(receipt, {"requestId"});
    if (request_id && !fake.wait_for_requests(++started_, kSettleWait)) {
      return std::unexpected(new_app_error("bench", "the chat request did not arrive"));
    }
    return request_id;
  }

  // Cancels the guide and waits for its task to record the end, so that the
  // next guide of the service is admitted; then forgets the events so far.
  Result<void> end(const std::string& notebook, const std::string& request_id) {
    if (auto canceled = test.run("cancel_request", {{"requestId", request_id}, {"notebookId", notebook}}); !canceled) {
      return std::unexpected(canceled.error());
    }
    const auto until = std::chrono::steady_clock::now() + kSettleWait;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(test.events_mutex);
        for (const json& event : test.events) {
          if (event.value("requestId", "") == request_id && event.value("kind", "") == "guideComplete") {
            test.events.clear();
            return {};
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::unexpected(new_app_error("bench", "the canceled guide did not end"));
  }

  // Declared first, so that it stops after the service whose requests it
  // holds.
  testing::FakeHttpServer fake;
  testing::TestService test;

 private:
  std::size_t started_ = 0;
};

void BM_start_guide_receipt_on_the_current_mathematics(benchmark::State& state) {
  StalledGuides guides;
  for (auto _ : state) {
    // A notebook of its own for every guide, so that no iteration reads the
    // questions and guides of the ones before.
    state.PauseTiming();
    std::string revision;
    auto notebook = guides.notebook_with_mathematics(revision);
    auto args = notebook ? guides.start_args(*notebook, revision) : Result<json>(std::unexpect, notebook.error());
    if (!args) {
      state.SkipWithError(args.error().message.c_str());
      return;
    }
    state.ResumeTiming();
    auto receipt = guides.test.run("start_guide", std::move(*args));
    state.PauseTiming();
    auto request_id = guides.held_request(receipt);
    auto ended = request_id ? guides.end(*notebook, *request_id) : Result<void>(std::unexpect, request_id.error());
    if (!ended) {
      state.SkipWithError(ended.error().message.c_str());
      return;
    }
    state.ResumeTiming();
  }
}
// The command waits on the store and the blocking pool, not on its own
// thread, so the count of iterations follows the time on the clock.
BENCHMARK(BM_start_guide_receipt_on_the_current_mathematics)->Unit(benchmark::kMillisecond)->UseRealTime();

// The guide's progress events of one request, in order.
std::vector<std::uint64_t> progress_sequence(StalledGuides& guides, const std::string& request_id) {
  std::vector<std::uint64_t> sequence;
  std::lock_guard lock(guides.test.events_mutex);
  for (const json& event : guides.test.events) {
    if (event.value("requestId", "") == request_id && event.value("kind", "") == "guideProgress") {
      sequence.push_back(event.value("sequence", std::uint64_t{0}));
    }
  }
  return sequence;
}

void BM_guide_answer_64000_characters_in_16_character_pieces(benchmark::State& state) {
  StalledGuides guides;
  std::string revision;
  auto notebook = guides.notebook_with_mathematics(revision);
  if (!notebook) {
    state.SkipWithError(notebook.error().message.c_str());
    return;
  }
  // A member of a plan as the model writes it, with quotes to escape.
  const std::string piece = "\"title\":\"Roots\",";
  if (piece.size() != bench::kStreamedPieceCharacters ||
      bench::kStreamedPieces * bench::kStreamedPieceCharacters != kGuideRawResponseMaxChars) {
    state.SkipWithError("the pieces do not make the longest answer");
    return;
  }
  bench::StreamedPieceTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    auto args = guides.start_args(*notebook, revision);
    auto request_id = args ? guides.held_request(guides.test.run("start_guide", std::move(*args)))
                           : Result<std::string>(std::unexpect, args.error());
    if (!request_id) {
      state.SkipWithError(request_id.error().message.c_str());
      return;
    }
    auto buffer = std::make_shared<GuideReplyBuffer>();
    const GuideReplyChunk chunk(guides.test.service, *request_id, *notebook, buffer);
    state.ResumeTiming();
    times.time_pieces([&] { chunk(piece); });
    state.PauseTiming();
    if (buffer->save_error || buffer->response_limit || buffer->saved_text.size() != kGuideRawResponseMaxChars) {
      state.SkipWithError("the store did not keep every piece");
      return;
    }
    if (const auto sequence = progress_sequence(guides, *request_id);
        sequence.size() != bench::kStreamedPieces || sequence.back() != bench::kStreamedPieces) {
      state.SkipWithError("a piece was not announced");
      return;
    }
    // Text for a request that is no longer pending is dropped without a
    // refusal, so the stored attempt itself is looked at.
    auto attempt = guides.test.run("open_guide", {{"notebookId", *notebook}, {"guideId", *request_id}});
    if (!attempt || (*attempt)["status"] != "pending" ||
        (*attempt)["rawResponse"].get_ref<const std::string&>().size() != kGuideRawResponseMaxChars) {
      state.SkipWithError("the stored attempt does not hold the whole answer");
      return;
    }
    if (auto ended = guides.end(*notebook, *request_id); !ended) {
      state.SkipWithError(ended.error().message.c_str());
      return;
    }
    times.keep_iteration();
    state.ResumeTiming();
  }
  times.report(state);
}
BENCHMARK(BM_guide_answer_64000_characters_in_16_character_pieces)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvra::app
