#include "app/service/notebook_events.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/providers/event_stream.h"

namespace kelvra::app {

namespace {

constexpr long kFirstEventsStatus = 200;
constexpr long kFirstRefusedEventsStatus = 300;

// Reads one stream to its end, handing each event to the sink in order.
// Once the stream is open only the transfer, the sink and the watch are
// held, not the service: a service let go closes its client, which ends the
// transfer, so a stream never keeps the service alive.
Task<void> follow_one_stream(std::weak_ptr<NotebookService> weak) {
  EventSink sink;
  std::unique_ptr<StreamSilenceWatch> silence;
  std::optional<ProviderExchange> exchange;
  {
    ServiceHandle service = weak.lock();
    if (service == nullptr) co_return;
    auto request = build_notebook_events_request(service->account, service->account_client);
    if (!request || service->account_client->http == nullptr) co_return;
    std::shared_ptr<ProviderHttpClient> http = service->account_client->http;
    sink = service->events;
    silence = std::make_unique<StreamSilenceWatch>(co_await boost::asio::this_coro::executor,
                                                   service->events_following.silence);
    service.reset();
    auto started = co_await http->start(std::move(*request), silence->token());
    if (!started) co_return;
    exchange.emplace(std::move(*started));
  }
  auto head = co_await exchange->head();
  if (!head || head->status < kFirstEventsStatus || head->status >= kFirstRefusedEventsStatus) co_return;
  StreamBuffer buffer;
  while (true) {
    auto chunk = co_await exchange->next_chunk();
    if (!chunk || !chunk->has_value()) co_return;
    silence->heard();
    buffer.bytes += **chunk;
    send_stream_events(buffer, sink);
    if (buffer.bytes.size() > kMaxUnfinishedEventBytes) co_return;
  }
}

}  // namespace

Task<void> follow_service_events(std::weak_ptr<NotebookService> weak) {
  while (true) {
    std::chrono::milliseconds reconnect{};
    {
      const ServiceHandle service = weak.lock();
      if (service == nullptr || !has_carried_mark(service->account)) co_return;
      reconnect = service->events_following.reconnect;
    }
    co_await follow_one_stream(weak);
    // A stream ended by the service's going has no one to wait for.
    if (weak.expired()) co_return;
    co_await sleep_for(reconnect);
  }
}

}  // namespace kelvra::app
