#include "app/providers/tutor_chat_call.h"

#include <chrono>
#include <utility>

#include "app/guides/guide_family.h"
#include "app/providers/provider_transport.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {
namespace {

using Clock = std::chrono::steady_clock;

ProviderHttpRequest tutor_chat_request(const ProviderSettings& settings, const std::string& key, std::string body) {
  return ProviderHttpRequest{
      settings.chat_endpoint,
      {
          {"Authorization", "Bearer " + key},
          {"Accept", "text/event-stream"},
          {"Content-Type", "application/json"},
      },
      std::move(body),
  };
}

ProviderFailure failure_of(const ProviderRequestRace& race, ProviderInterruption interruption) {
  ProviderInterruption told = race.told(std::move(interruption));
  if (is_provider_canceled(told)) return request_canceled_failure();
  return std::get<ProviderFailure>(std::move(told));
}

// Sends the built body and reads the stream to its end marker. Every await
// goes over the race's joined flag, so the cancel flag and the deadline end
// it wherever it waits; the reader itself also looks at the cancel flag
// between the events of one chunk.
Task<ProviderResult<ChatStreamResult>> stream_tutor_chat(const ProviderSettings& settings, ProviderHttpRequest request,
                                                         std::stop_token cancel, Clock::time_point started,
                                                         ChatDeltaCallback on_delta) {
  ProviderRequestRace race(co_await boost::asio::this_coro::executor, cancel, started + settings.chat_deadline);
  auto exchange = co_await start_provider_request(settings, std::move(request), race.token());
  if (!exchange) co_return std::unexpected(failure_of(race, std::move(exchange.error())));
  auto head = co_await accepted_head(*exchange, race);
  // The head's interruption is told already; telling it again changes nothing.
  if (!head) co_return std::unexpected(failure_of(race, std::move(head.error())));
  std::optional<std::string> request_id = provider_request_id(*head, settings);
  if (auto checked = check_chat_content_type(head->header("content-type")); !checked) {
    co_return std::unexpected(std::move(checked.error()));
  }

  ChatStreamReader reader(settings, std::move(request_id), started, std::move(on_delta),
                          [cancel] { return cancel.stop_requested(); });
  while (true) {
    auto chunk = co_await exchange->next_chunk();
    if (!chunk) co_return std::unexpected(failure_of(race, std::move(chunk.error())));
    if (!chunk->has_value()) co_return reader.finish_body();
    auto step = reader.consume(**chunk);
    if (!step) {
      exchange->abandon();
      co_return std::unexpected(std::move(step.error()));
    }
    if (step->has_value()) {
      // Nothing after the end marker is read.
      exchange->abandon();
      co_return std::move(**step);
    }
  }
}

// The guide instruction for the profile the context's anchor names.
ProviderResult<std::string> guide_instruction_of(const nlohmann::json& context) {
  const nlohmann::json& profile = core::json_member_or_null(core::json_member_or_null(context, "guideAnchor"), "profile");
  auto read = core::read_json_value<ProfileId>(profile);
  if (!read) return std::unexpected(new_provider_failure("invalid_context", "The mathematical profile is unavailable."));
  // The registry's own refusal speaks of the profile, not of this request.
  auto family = guide_family_for_profile(*read);
  if (!family) return std::unexpected(new_provider_failure("invalid_context", "The guide profile is unavailable."));
  return render_guide_instruction(**family);
}

}  // namespace

Task<ProviderResult<ChatStreamResult>> send_tutor_chat(const ProviderSettings& settings, ChatRequestInput input) {
  if (input.cancel.stop_requested()) co_return std::unexpected(request_canceled_failure());
  std::optional<std::string> guide_instruction;
  if (input.guide) {
    auto instruction = guide_instruction_of(input.question_context);
    if (!instruction) co_return std::unexpected(std::move(instruction.error()));
    guide_instruction = std::move(*instruction);
  }
  if (!tutor_configured(settings)) co_return std::unexpected(tutor_unavailable_failure());
  auto body = write_tutor_chat_body(settings.tutor_model_id, std::move(input.question_context), input.history,
                                    input.question, std::move(guide_instruction));
  if (!body) co_return std::unexpected(std::move(body.error()));
  ProviderHttpRequest request = tutor_chat_request(settings, *settings.deepseek_key, std::move(*body));
  const Clock::time_point started = Clock::now();
  co_return co_await stream_tutor_chat(settings, std::move(request), std::move(input.cancel), started,
                                       std::move(input.on_delta));
}

}  // namespace kelvra::app
