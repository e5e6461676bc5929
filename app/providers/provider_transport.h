#pragma once

// The pieces every provider request is built from: the start of a request
// over the shared client, the head with an accepted status, the provider's
// request id, the body read under a byte limit, the wait for a cancel flag and the copy of token usage.
//
// A request races its cancel flag (the request table's `std::stop_source`
// holds the sending side): every await of an exchange looks at the flag
// first, and a set flag drops the connection at once.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <nlohmann/json_fwd.hpp>

#include "app/providers/provider_failure.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/provider_settings.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// Request ids are short tokens; anything longer is not an id worth keeping.
inline constexpr std::size_t kMaxProviderRequestIdLength = 128;

// Starts a POST over the settings' client: `transport_unavailable` when the
// settings hold none.
Task<ProviderOutcome<ProviderExchange>> start_provider_request(const ProviderSettings& settings,
                                                               ProviderHttpRequest request, std::stop_token cancel);

// The provider's id of this answer: the first "x-request-id", else the
// first "request-id", when it is ASCII and accepted.
std::optional<std::string> provider_request_id(const ProviderResponseHead& head, const ProviderSettings& settings);

// The text when it is 1 to 128 letters, digits, "-", "." or "_" and holds
// none of the configured provider values: a key echoed back in a header must
// never be stored or shown.
std::optional<std::string> accept_provider_request_id(std::string_view text, const ProviderSettings& settings);

// The whole body, at most `limit` bytes (a body of exactly the limit is
// kept); past it `response_limit`, and the transfer is dropped.
Task<ProviderOutcome<std::string>> read_provider_body(ProviderExchange& exchange, std::size_t limit);

// Completes once the flag is set. When the sending side is gone (the flag
// can no longer be set) it never completes: the request then runs to its
// own end.
Task<void> wait_for_request_cancel(std::stop_token cancel);

// A request's cancel flag joined with its deadline. The joined flag, handed
// to the client in place of the cancel flag, is set as soon as either one
// ends the request, so a stalled transfer is dropped at once whichever comes
// first. The deadline is a timer of the run time; the cancel flag is only
// watched (its callback sets the joined flag and nothing else).
class ProviderRequestRace {
 public:
  // Without a deadline only the cancel flag can end the request early. A
  // deadline already passed sets the joined flag at once.
  ProviderRequestRace(boost::asio::any_io_executor executor, std::stop_token cancel,
                      std::optional<std::chrono::steady_clock::time_point> deadline);
  ProviderRequestRace(const ProviderRequestRace&) = delete;
  ProviderRequestRace& operator=(const ProviderRequestRace&) = delete;
  ~ProviderRequestRace();

  std::stop_token token() const;

  // What an interruption of an await over the joined flag stands for: with
  // the cancel flag set, canceled (the flag is looked at first); with the
  // deadline passed, `request_timeout_failure`; a failure stays as it is.
  ProviderInterruption told(ProviderInterruption interruption) const;

  struct State;
  struct ForwardCancel {
    std::shared_ptr<State> state;
    void operator()() const;
  };

 private:
  std::shared_ptr<State> state_;
  std::stop_token cancel_;
  std::unique_ptr<std::stop_callback<ForwardCancel>> forward_;
};

// The head of the answer once its status is accepted: a failure of the wait
// comes as the race tells it, and a refused status ends the request before
// any of the body is read.
Task<ProviderOutcome<ProviderResponseHead>> accepted_head(ProviderExchange& exchange, const ProviderRequestRace& race);

}  // namespace kelvra::app
