#pragma once

// The failure of one request to an outside provider (Mathpix, MyScript, the
// chat service): a code and a sentence for the student and, for failures of
// the connection itself, what the connection was doing. Every message says
// that local work stays saved and that another attempt is the student's
// choice: nothing is retried automatically.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/errors.h"
#include "core/results/expected.h"

namespace kelvra::app {

struct ProviderFailure {
  std::string code;
  std::string message;
  std::optional<TransportDetails> transport;
  friend bool operator==(const ProviderFailure&, const ProviderFailure&) = default;
};

template <typename T>
using ProviderResult = core::Expected<T, ProviderFailure>;

inline ProviderFailure new_provider_failure(std::string code, std::string message) {
  return ProviderFailure{std::move(code), std::move(message), std::nullopt};
}

// A request abandoned because its cancel flag was set. Not a failure: each
// caller words it with its own code and message.
struct ProviderCanceled {
  friend bool operator==(const ProviderCanceled&, const ProviderCanceled&) = default;
};

// How a provider request ended without its answer.
using ProviderInterruption = std::variant<ProviderCanceled, ProviderFailure>;

template <typename T>
using ProviderOutcome = core::Expected<T, ProviderInterruption>;

inline bool is_provider_canceled(const ProviderInterruption& interruption) {
  return std::holds_alternative<ProviderCanceled>(interruption);
}

// The failure codes of the shared transport.
inline constexpr std::string_view kTransportUnavailableCode = "transport_unavailable";
inline constexpr std::string_view kTimeoutCode = "timeout";
inline constexpr std::string_view kNetworkErrorCode = "network_error";
inline constexpr std::string_view kProviderAuthenticationCode = "provider_authentication";
inline constexpr std::string_view kProviderAccessCode = "provider_access";
inline constexpr std::string_view kProviderLimitCode = "provider_limit";
inline constexpr std::string_view kProviderRequestCode = "provider_request";
inline constexpr std::string_view kProviderErrorCode = "provider_error";
inline constexpr std::string_view kResponseLimitCode = "response_limit";
inline constexpr std::string_view kInvalidProviderResponseCode = "invalid_provider_response";
inline constexpr std::string_view kInvalidInkCode = "invalid_ink";
inline constexpr std::string_view kCanceledCode = "canceled";

// The failures with fixed wording.
ProviderFailure transport_unavailable_failure();
ProviderFailure response_limit_failure();
ProviderFailure invalid_provider_response_failure();
// A request ended by its cancel flag, and one ended by its own deadline (as
// opposed to a time limit of the connection, which carries its transport
// details): the wording every request worker gives these two endings.
ProviderFailure request_canceled_failure();
ProviderFailure request_timeout_failure();

// A failure of the HTTPS client, stated without the client library's own
// types: where it arose and what the operating system said.
enum class HttpFailureStage {
  Build,     // the request did not parse (address, header value)
  Connect,   // establishing the connection (TLS included) failed
  Transfer,  // sending the request or reading the answer failed
};

struct HttpClientFailure {
  HttpFailureStage stage = HttpFailureStage::Transfer;
  // The client's own time limit or a timer of the connection layer.
  bool timed_out = false;
  // The operating system's error number behind the failure, when there is one.
  std::optional<int> os_error;
  // The peer closed the connection before the answer was complete, with no
  // operating-system error behind it.
  bool ended_early = false;
  friend bool operator==(const HttpClientFailure&, const HttpClientFailure&) = default;
};

// `timeout` or `network_error` with the transport details of `failure`.
// `caller_phase` (send or read) stands unless the failure arose while the
// request was built or the connection established.
ProviderFailure provider_transport_error(const HttpClientFailure& failure, TransportPhase caller_phase);

// None for a status from 200 to 299; otherwise the refusal it stands for.
// Redirects are never followed, so a 3xx answer is a `provider_error`.
std::optional<ProviderFailure> provider_status_failure(long status);

// The short terminal reason stored with a finished tutor message or guide.
std::string_view provider_failure_reason(std::string_view failure_code);

// Ink that cannot be turned into a recognition request; the cause is not
// shown to the student.
ProviderFailure invalid_ink_error(std::string_view cause);

// The command or stored-message form: the same code, message and transport.
AppError provider_failure_to_app_error(const ProviderFailure& failure);

}  // namespace kelvra::app
