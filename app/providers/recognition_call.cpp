/*
 * Sends one signed body to MyScript and turns the answer into LaTeX or a failure, in a fixed
 * order: head, content type, body, then reading. One race object spans the exchange, so cancel and
 * deadline apply until the body is in.
 */
#include "app/providers/recognition_call.h"

#include <utility>

#include "app/providers/provider_transport.h"

namespace kelvra::app {

Task<ProviderOutcome<RecognitionAnswer>> recognize_with_myscript(const ProviderSettings& settings,
                                                                 std::string application_key, std::string signature,
                                                                 std::string body, std::stop_token cancel,
                                                                 std::chrono::steady_clock::time_point start,
                                                                 std::chrono::steady_clock::time_point deadline) {
  ProviderRequestRace race(co_await boost::asio::this_coro::executor, std::move(cancel), deadline);
  ProviderHttpRequest request =
      myscript_recognition_request(settings, application_key, signature, std::move(body));
  auto exchange = co_await start_provider_request(settings, std::move(request), race.token());
  // A cancel or a passed deadline surfaces here as a failed exchange; the race turns that into the
  // ending that really came first.
  if (!exchange) co_return std::unexpected(race.told(std::move(exchange.error())));
  auto head = co_await accepted_head(*exchange, race);
  if (!head) co_return std::unexpected(std::move(head.error()));
  std::optional<std::string> request_id = provider_request_id(*head, settings);
  if (auto checked = check_recognition_content_type(head->header("content-type")); !checked) {
    co_return std::unexpected(std::move(checked.error()));
  }
  auto answer = co_await read_provider_body(*exchange, kMaxRecognitionAnswerBytes);
  if (!answer) co_return std::unexpected(race.told(std::move(answer.error())));
  // The clock is read after the whole body has arrived, so the measured duration includes its
  // transfer.
  auto read = read_recognition_answer(*answer, std::move(request_id), start, std::chrono::steady_clock::now());
  if (!read) co_return std::unexpected(std::move(read.error()));
  co_return std::move(*read);
}

}  // namespace kelvra::app
