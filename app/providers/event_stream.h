#pragma once

// The product service's stream of notebook events, as the device reads it:
// the request that opens it, the events cut out of the bytes as they arrive,
// and the watch that drops a stream gone silent.
//
// The stream is a server-sent event stream. An event ends with an empty line
// (two line feeds); its lines beginning "data:" carry its JSON value, every
// other line (names, ids, retry hints, comments) is ignored.

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/account/account_state.h"
#include "app/providers/account_requests.h"
#include "app/providers/provider_http_client.h"
#include "app/run_time/event_sink.h"
#include "core/json/json_box.h"

namespace kelvra::app {

inline constexpr std::string_view kNotebookEventsPath = "/v1/notebook/events";
// The bytes one event may take before its end arrives; a stream that holds
// more unfinished is not one worth following, and is dropped.
inline constexpr std::size_t kMaxUnfinishedEventBytes = 1 << 20;

// The bytes received on one connection that do not form a whole event yet.
struct StreamBuffer {
  std::string bytes;
  // How far `bytes` is known to hold no event end, so a long event that
  // arrives in many pieces is looked through once.
  std::size_t scanned = 0;
};

// Takes every whole event off the front of the buffer and answers the JSON
// values of those whose joined data lines parse, in order. One carriage
// return at the end of a line is dropped, and the text after "data:" is
// read without its leading white space. What follows the last event end
// stays in the buffer.
std::vector<core::JsonBox> take_stream_events(StreamBuffer& buffer);
// The same events, each handed to the sink in order, for a follower that
// only passes them on.
void send_stream_events(StreamBuffer& buffer, const EventSink& sink);

// The GET of the account's notebook events, with the version header and the
// session token; none without the service's client or a session. It has no
// time limit of its own: the stream is open for as long as the service
// keeps it, and its silence is watched instead.
std::optional<ProviderHttpRequest> build_notebook_events_request(const AccountState& account,
                                                                 const std::shared_ptr<const AccountClient>& client);

// Drops a stream that has gone silent: its token, handed to the client in
// place of a cancel flag, is set once `silence` has passed since the last
// `heard` (or since the watch was made). The timer runs on a strand of its
// own; `heard` only notes the time.
class StreamSilenceWatch {
 public:
  StreamSilenceWatch(boost::asio::any_io_executor executor, std::chrono::steady_clock::duration silence);
  StreamSilenceWatch(const StreamSilenceWatch&) = delete;
  StreamSilenceWatch& operator=(const StreamSilenceWatch&) = delete;
  ~StreamSilenceWatch();

  std::stop_token token() const;
  void heard();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace kelvra::app
