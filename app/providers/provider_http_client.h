#pragma once

// The one HTTPS client of every provider request. A single libcurl multi
// handle is driven by the service's asynchronous run time: curl tells the
// client which sockets to watch and when to wake it, the run time waits on
// them, and no thread ever blocks on the network. All curl calls run on one
// strand. A request is awaited from any task; its cancel flag abandons the
// transfer at once (the connection is dropped, nothing more is read), and a
// dropped exchange does the same.
//
// Fixed behaviour: connect timeout 10 s, redirects never followed (a 3xx
// answer reaches the caller unchanged), no retries by the client, TLS
// certificates and host names verified, https only, TCP keep-alive probes on
// quiet connections. Deadlines of whole requests belong to the callers.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/providers/provider_failure.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// How long establishing a connection (TLS included) may take.
inline constexpr std::chrono::milliseconds kProviderConnectTimeout{10'000};
// Body bytes held for a reader that has not caught up; past this the transfer
// is paused until the reader takes some, so a slow reader never makes the
// client hold an unbounded answer.
inline constexpr std::size_t kMaxBufferedBodyBytes = 1 << 20;

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// The request methods the client speaks. Provider requests are POSTs; the
// product's service also reads, replaces and deletes.
enum class HttpMethod { Post, Get, Put, Delete };

// A request's headers carry provider keys and session tokens: it is handed
// to the client and nowhere else, never logged, stored or put into a failure.
// A POST or PUT sends `body` even when empty, a DELETE only when it is not,
// a GET never.
struct ProviderHttpRequest {
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  HttpMethod method = HttpMethod::Post;
  friend bool operator==(const ProviderHttpRequest&, const ProviderHttpRequest&) = default;
};

// The status and headers of the final answer (interim 1xx answers skipped),
// available as soon as the head has arrived.
struct ProviderResponseHead {
  long status = 0;
  std::vector<HttpHeader> headers;  // in arrival order

  // The first value of a header; names compare without regard to case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// The text without the spaces and tabs at either end, as header values are
// read.
std::string_view trim_header_spaces(std::string_view text);

struct ProviderHttpClientOptions {
  // Plain http to a loopback address (127.0.0.1 or ::1). Only tests that put
  // a loopback fake's address in the settings set this; production clients
  // speak https to the build's fixed endpoints.
  bool allow_plain_loopback = false;
};

struct ProviderTransfer;
struct ProviderCancelWatch;

// One request in flight. Move-only; dropping it abandons the transfer.
// Awaits are made by one task at a time. Each wake-up looks at the cancel
// flag first: once it is set every await answers `ProviderCanceled`.
class ProviderExchange {
 public:
  ProviderExchange(std::shared_ptr<ProviderTransfer> transfer, std::stop_token cancel);
  ProviderExchange(ProviderExchange&&) noexcept;
  ProviderExchange& operator=(ProviderExchange&&) noexcept;
  ~ProviderExchange();

  // Completes when the head of the answer has arrived. A failure before
  // that is a transport failure of phase send (or build, connect).
  Task<ProviderOutcome<ProviderResponseHead>> head();
  // The next piece of the body as it arrives; none at the end of the body.
  // A failure while the body is read is a transport failure of phase read.
  Task<ProviderOutcome<std::optional<std::string>>> next_chunk();
  // Drops the transfer now; later awaits answer `ProviderCanceled`.
  void abandon();

 private:
  // The cancel flag is looked at first on every wake-up: once it is set (or
  // the exchange was dropped) the transfer is abandoned.
  bool canceled_now();

  std::shared_ptr<ProviderTransfer> transfer_;
  std::stop_token cancel_;
  std::unique_ptr<ProviderCancelWatch> watch_;
};

class ProviderHttpClient {
 public:
  struct Core;
  explicit ProviderHttpClient(std::shared_ptr<Core> core);
  ProviderHttpClient(const ProviderHttpClient&) = delete;
  ProviderHttpClient& operator=(const ProviderHttpClient&) = delete;
  ~ProviderHttpClient();

  // Starts the request. The client binds itself to the run time of the first task
  // that starts a request; that run time must outlive the client. A flag
  // that is already set answers `ProviderCanceled` without any network work;
  // an address the client may not reach fails with phase build.
  Task<ProviderOutcome<ProviderExchange>> start(ProviderHttpRequest request, std::stop_token cancel);

 private:
  std::shared_ptr<Core> core_;
};

// The shared client, or none when it cannot be built (every provider request
// then fails with `transport_unavailable`).
std::shared_ptr<ProviderHttpClient> build_provider_http_client(ProviderHttpClientOptions options = {});

}  // namespace kelvra::app
