/*
 * Starts provider requests through the shared client and reads their answers, with helpers for
 * canceling and timing out. `ProviderRequestRace` joins the caller's cancel and a deadline into
 * one stop token, and `told` later works out which of the two ended the request. `accepted_head`
 * applies that to the response head and refuses failing statuses, while `read_provider_body`
 * collects chunks up to a limit. Once set up, timers are touched only on their strand, because a
 * stop callback runs on whichever thread requests the stop.
 */
#include "app/providers/provider_transport.h"

#include <array>
#include <limits>
#include <memory>
#include <utility>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

namespace kelvra::app {

namespace asio = boost::asio;

namespace {

bool request_id_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool ascii_only(std::string_view text) {
  // Where `char` is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The flag's waiter, run on its own strand so that the stop callback (which
// only posts) and the wait never touch the timer at the same time.
Task<void> wait_on_strand(std::shared_ptr<asio::steady_timer> timer, std::stop_token cancel) {
  while (!cancel.stop_requested()) {
    boost::system::error_code ignored;
    // Moving the expiry aborts a pending wait with an error. Redirecting that error keeps the
    // coroutine from throwing, and the loop then asks the token again.
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
}

}  // namespace

Task<ProviderOutcome<ProviderExchange>> start_provider_request(const ProviderSettings& settings,
                                                               ProviderHttpRequest request, std::stop_token cancel) {
  // Checked first, so a canceled request is told as canceled even when there is no client.
  if (cancel.stop_requested()) co_return std::unexpected(ProviderCanceled{});
  if (settings.http_client == nullptr) co_return std::unexpected(transport_unavailable_failure());
  // The client is held here so that it outlives this request's start.
  auto client = settings.http_client;
  co_return co_await client->start(std::move(request), std::move(cancel));
}

std::optional<std::string> accept_provider_request_id(std::string_view text, const ProviderSettings& settings) {
  if (text.empty() || text.size() > kMaxProviderRequestIdLength) return std::nullopt;
  if (!std::ranges::all_of(text, request_id_character)) return std::nullopt;
  const std::array<const std::optional<std::string>*, 5> secrets{
      &settings.myscript_application_key, &settings.myscript_hmac_key, &settings.deepseek_key,
      &settings.mathpix_application_id, &settings.mathpix_application_key};
  for (const auto* secret : secrets) {
    // An empty key would be found in any text and refuse every id, hence the check. With a key
    // `abc`, the id `req-abc-1` is dropped.
    if (*secret && !(*secret)->empty() && text.find(**secret) != std::string_view::npos) return std::nullopt;
  }
  return std::string(text);
}

std::optional<std::string> provider_request_id(const ProviderResponseHead& head, const ProviderSettings& settings) {
  for (std::string_view name : {std::string_view("x-request-id"), std::string_view("request-id")}) {
    auto value = head.header(name);
    if (!value || !ascii_only(*value)) continue;
    // A refused `x-request-id` does not end the search; `request-id` still gets its turn.
    if (auto accepted = accept_provider_request_id(*value, settings)) return accepted;
  }
  return std::nullopt;
}

Task<ProviderOutcome<std::string>> read_provider_body(ProviderExchange& exchange, std::size_t limit) {
  std::string body;
  while (true) {
    auto chunk = co_await exchange.next_chunk();
    if (!chunk) co_return std::unexpected(std::move(chunk.error()));
    if (!chunk->has_value()) co_return body;
    const std::string& data = **chunk;
    // The sum is capped instead of wrapping, and tested before appending: with 8 bytes held and a
    // limit of 10, a chunk of 2 fits and a chunk of 3 is refused without being stored.
    const std::size_t total =
        data.size() > std::numeric_limits<std::size_t>::max() - body.size() ? std::numeric_limits<std::size_t>::max()
                                                                             : body.size() + data.size();
    if (total > limit) {
      exchange.abandon();
      co_return std::unexpected(response_limit_failure());
    }
    body += data;
  }
}

Task<void> wait_for_request_cancel(std::stop_token cancel) {
  if (cancel.stop_requested()) co_return;
  auto strand = asio::make_strand(co_await asio::this_coro::executor);
  auto timer = std::make_shared<asio::steady_timer>(strand, asio::steady_timer::time_point::max());
  // A timer in the past completes every wait at once, so the order of the
  // post and the next wait does not matter.
  std::stop_callback on_cancel(cancel, [strand, weak = std::weak_ptr(timer)] {
    asio::post(strand, [weak] {
      if (auto alive = weak.lock()) alive->expires_at(asio::steady_timer::time_point::min());
    });
  });
  co_await asio::co_spawn(strand, wait_on_strand(timer, cancel), asio::use_awaitable);
}

// Shared so that work posted to the strand can outlive the race object. `strand` is declared
// before `timer`, which is built from it.
struct ProviderRequestRace::State {
  explicit State(const asio::any_io_executor& executor) : strand(asio::make_strand(executor)), timer(strand) {}
  std::stop_source joined;
  asio::strand<asio::any_io_executor> strand;
  asio::steady_timer timer;
};

void ProviderRequestRace::ForwardCancel::operator()() const { state->joined.request_stop(); }

ProviderRequestRace::ProviderRequestRace(asio::any_io_executor executor, std::stop_token cancel,
                                         std::optional<std::chrono::steady_clock::time_point> deadline)
    : state_(std::make_shared<State>(executor)), cancel_(std::move(cancel)) {
  // If the caller has already canceled, the callback runs during this construction and `token()`
  // is stopped from the start.
  forward_ = std::make_unique<std::stop_callback<ForwardCancel>>(cancel_, ForwardCancel{state_});
  if (!deadline) return;
  if (*deadline <= std::chrono::steady_clock::now()) {
    state_->joined.request_stop();
    return;
  }
  // The first use of the timer, before anyone else can reach it; later ones
  // run on its strand.
  state_->timer.expires_at(*deadline);
  state_->timer.async_wait(
      asio::bind_executor(state_->strand, [weak = std::weak_ptr(state_)](const boost::system::error_code& error) {
        if (error) return;
        if (auto alive = weak.lock()) alive->joined.request_stop();
      }));
}

ProviderRequestRace::~ProviderRequestRace() {
  // Destroying the callback waits for a call still running on another thread, so it comes before
  // `state_` is moved. The posted handler then keeps the state alive until the timer is canceled
  // on its strand.
  forward_.reset();
  auto strand = state_->strand;
  asio::post(strand, [state = std::move(state_)] { state->timer.cancel(); });
}

std::stop_token ProviderRequestRace::token() const { return state_->joined.get_token(); }

// Both causes stop the same joined token, so a cancel alone does not tell them apart. If the
// caller's own token is not stopped, the deadline is taken as the cause and a timeout is told; if
// both happened, the cancel stands.
ProviderInterruption ProviderRequestRace::told(ProviderInterruption interruption) const {
  if (!is_provider_canceled(interruption) || cancel_.stop_requested()) return interruption;
  return request_timeout_failure();
}

Task<ProviderOutcome<ProviderResponseHead>> accepted_head(ProviderExchange& exchange, const ProviderRequestRace& race) {
  auto head = co_await exchange.head();
  if (!head) co_return std::unexpected(race.told(std::move(head.error())));
  if (auto refused = provider_status_failure(head->status)) co_return std::unexpected(std::move(*refused));
  co_return std::move(*head);
}

}  // namespace kelvra::app
