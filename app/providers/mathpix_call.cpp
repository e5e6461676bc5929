/*
 * Sends one recognition request to Mathpix, for a page image or for a row of strokes, and turns
 * the answer into a reading or a failure. Both coroutines take the same path: set up the race,
 * build the request, start it, accept the head, read the body up to a size limit, parse it. The
 * first step that fails ends the call with its error.
 */
#include "app/providers/mathpix_call.h"

#include <utility>

#include "app/providers/provider_transport.h"

namespace kelvra::app {

Task<ProviderOutcome<PageRecognition>> read_page_with_mathpix(
    const ProviderSettings& settings, std::string application_id, std::string application_key,
    std::span<const std::uint8_t> jpeg, std::stop_token cancel, std::chrono::steady_clock::time_point start,
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  // Made before the request is started, since the exchange runs under the race's token rather than
  // the caller's own. Transport errors from starting and from reading the body go through
  // race.told; accepted_head is given the race itself, so its error is passed on as it is.
  ProviderRequestRace race(co_await boost::asio::this_coro::executor, std::move(cancel), deadline);
  ProviderHttpRequest request = mathpix_page_request(settings, application_id, application_key, jpeg);
  auto exchange = co_await start_provider_request(settings, std::move(request), race.token());
  if (!exchange) co_return std::unexpected(race.told(std::move(exchange.error())));
  auto head = co_await accepted_head(*exchange, race);
  if (!head) co_return std::unexpected(std::move(head.error()));
  std::optional<std::string> request_id = provider_request_id(*head, settings);
  auto body = co_await read_provider_body(*exchange, kMaxMathpixPageAnswerBytes);
  if (!body) co_return std::unexpected(race.told(std::move(body.error())));
  // The end time is taken once the whole body is in, so the span from `start` includes the
  // download.
  auto read = read_mathpix_page_answer(*body, std::move(request_id), application_id, application_key, start,
                                       std::chrono::steady_clock::now());
  if (!read) co_return std::unexpected(std::move(read.error()));
  co_return std::move(*read);
}

Task<ProviderOutcome<HandRecognition>> read_line_with_mathpix(
    const ProviderSettings& settings, std::string strokes_address, std::string application_id,
    std::string application_key, std::string strokes_body, std::stop_token cancel,
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  ProviderRequestRace race(co_await boost::asio::this_coro::executor, std::move(cancel), deadline);
  // The address comes from the caller, while `settings` is used just to start the request. The
  // body is moved into the request and must not be used afterwards.
  ProviderHttpRequest request =
      mathpix_line_request(strokes_address, application_id, application_key, std::move(strokes_body));
  auto exchange = co_await start_provider_request(settings, std::move(request), race.token());
  if (!exchange) co_return std::unexpected(race.told(std::move(exchange.error())));
  auto head = co_await accepted_head(*exchange, race);
  if (!head) co_return std::unexpected(std::move(head.error()));
  auto body = co_await read_provider_body(*exchange, kMaxMathpixLineAnswerBytes);
  if (!body) co_return std::unexpected(race.told(std::move(body.error())));
  auto read = read_mathpix_line_answer(*body);
  if (!read) co_return std::unexpected(std::move(read.error()));
  co_return std::move(*read);
}

}  // namespace kelvra::app
