/*
 * Cuts a growing buffer of server-sent events into JSON values, builds the request that opens the
 * notebook event stream, and watches an open stream for silence. Received bytes gather in a
 * `StreamBuffer`; each call takes the finished events out and leaves the unended rest for the
 * next. The silence watch is separate: whoever reads the stream calls `heard`, and its token is
 * stopped once nothing was heard for the whole span.
 */
#include "app/providers/event_stream.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <string_view>
#include <utility>

#include "core/json/parse.h"

namespace kelvra::app {

namespace asio = boost::asio;

namespace {

constexpr std::string_view kStreamEventEnd = "\n\n";
constexpr std::string_view kStreamDataField = "data:";
constexpr std::string_view kStreamLeadingSpace = " \t\f\v\r";

// The JSON value of one event's text (its end excluded), when its data
// lines parse.
std::optional<core::JsonBox> event_value(std::string_view event) {
  std::string data;
  // Tells no data line at all from an empty one: data lines "" and "5" give "\n5", while an event
  // of comments alone gives no value.
  bool first = true;
  while (!event.empty()) {
    const std::size_t end = event.find('\n');
    std::string_view line = event.substr(0, end);
    event = end == std::string_view::npos ? std::string_view() : event.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(kStreamDataField)) continue;
    line.remove_prefix(kStreamDataField.size());
    const std::size_t text = line.find_first_not_of(kStreamLeadingSpace);
    // The check is needed because `substr` throws when given npos as its start.
    line = text == std::string_view::npos ? std::string_view() : line.substr(text);
    if (!first) data += '\n';
    data += line;
    first = false;
  }
  if (first) return std::nullopt;
  auto parsed = core::parse_json_box(data);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

std::vector<core::JsonBox> take_stream_events(StreamBuffer& buffer) {
  std::vector<core::JsonBox> values;
  const std::string_view bytes = buffer.bytes;
  std::size_t taken = 0;
  // An event end may straddle the bytes already looked through.
  std::size_t from = buffer.scanned > 0 ? buffer.scanned - 1 : 0;
  while (true) {
    // Stepping back one byte finds an end cut in half: after "data: 1\n" `scanned` is 8, and when
    // the second line feed arrives the search starts at 7, where the pair begins.
    const std::size_t end = bytes.find(kStreamEventEnd, std::max(from, taken));
    if (end == std::string_view::npos) break;
    if (auto value = event_value(bytes.substr(taken, end - taken))) values.push_back(std::move(*value));
    taken = end + kStreamEventEnd.size();
    from = taken;
  }
  // `bytes` views this string, so erasing must wait until the last event has been parsed.
  buffer.bytes.erase(0, taken);
  buffer.scanned = buffer.bytes.size();
  return values;
}

void send_stream_events(StreamBuffer& buffer, const EventSink& sink) {
  // The buffer is already up to date when the first event reaches the sink.
  for (const core::JsonBox& event : take_stream_events(buffer)) sink(*event);
}

std::optional<ProviderHttpRequest> build_notebook_events_request(const AccountState& account,
                                                                 const std::shared_ptr<const AccountClient>& client) {
  if (client == nullptr) return std::nullopt;
  const AccountSnapshot snapshot = account_snapshot_state(account);
  if (!snapshot.session_token || snapshot.session_token->empty()) return std::nullopt;
  ProviderHttpRequest request;
  request.method = HttpMethod::Get;
  request.url = client->settings.origin + std::string(kNotebookEventsPath);
  request.headers.push_back(HttpHeader{std::string(kServiceVersionHeader), std::string(kServiceClientVersion)});
  request.headers.push_back(HttpHeader{"Authorization", std::string(kBearerPrefix) + *snapshot.session_token});
  return request;
}

struct StreamSilenceWatch::State {
  State(const asio::any_io_executor& executor, std::chrono::steady_clock::duration silence)
      : strand(asio::make_strand(executor)), timer(strand), silence(silence) {}

  // Waits until the silence would be over if nothing more is heard; heard
  // meanwhile, it waits again from the last time.
  static void arm(const std::shared_ptr<State>& state) {
    const auto last = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(state->last_heard.load(std::memory_order_relaxed)));
    // The wait counts from the last sign of life, so `heard` need not touch the timer. With a
    // silence of 30 s and something heard at 20 s, the timer fires at 30, finds 10 s passed, and
    // waits again until 50.
    state->timer.expires_at(last + state->silence);
    state->timer.async_wait(
        asio::bind_executor(state->strand, [weak = std::weak_ptr(state)](const boost::system::error_code& error) {
          if (error) return;
          auto alive = weak.lock();
          if (alive == nullptr) return;
          const auto heard = std::chrono::steady_clock::time_point(
              std::chrono::steady_clock::duration(alive->last_heard.load(std::memory_order_relaxed)));
          if (std::chrono::steady_clock::now() - heard >= alive->silence) {
            alive->dropped.request_stop();
            return;
          }
          arm(alive);
        }));
  }

  // Must stay declared before `timer`, which is constructed from it.
  asio::strand<asio::any_io_executor> strand;
  asio::steady_timer timer;
  std::chrono::steady_clock::duration silence;
  std::atomic<std::chrono::steady_clock::rep> last_heard{std::chrono::steady_clock::now().time_since_epoch().count()};
  std::stop_source dropped;
};

StreamSilenceWatch::StreamSilenceWatch(asio::any_io_executor executor, std::chrono::steady_clock::duration silence)
    : state_(std::make_shared<State>(executor, silence)) {
  // The first use of the timer, before anyone else can reach it; later ones
  // run on its strand.
  State::arm(state_);
}

StreamSilenceWatch::~StreamSilenceWatch() {
  // Copied first because `state_` is moved away in the next statement. The cancel runs on the
  // strand since a timer must not be used from two threads at once, and the posted handler keeps
  // the state alive until then.
  auto strand = state_->strand;
  asio::post(strand, [state = std::move(state_)] { state->timer.cancel(); });
}

std::stop_token StreamSilenceWatch::token() const { return state_->dropped.get_token(); }

void StreamSilenceWatch::heard() {
  state_->last_heard.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

}  // namespace kelvra::app
