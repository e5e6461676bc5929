/*
 * Turns what went wrong with a provider request into a code and a fixed sentence, and maps those
 * codes onward. Connection failures go through provider_transport_error(), which adds transport
 * details, and HTTP statuses go through provider_status_failure(). The resulting code then picks
 * the stored reason, or travels with its message and transport into an AppError.
 */
#include "app/providers/provider_failure.h"

#include <cerrno>

namespace kelvra::app {
namespace {

constexpr std::string_view kTransportUnavailableMessage =
    "The provider transport could not start. Local editing and saving remain available.";
constexpr std::string_view kTimeoutMessage =
    "The provider request timed out. You can request another attempt explicitly.";
constexpr std::string_view kNetworkErrorMessage =
    "The provider connection failed. Your writing and received text stay saved; you can request another attempt "
    "explicitly.";
constexpr std::string_view kProviderAuthenticationMessage =
    "The provider rejected its credentials. Check the local provider settings.";
constexpr std::string_view kProviderAccessMessage =
    "The provider could not accept this request because of account access, quota or rate limits. Check the account "
    "before requesting another attempt.";
constexpr std::string_view kProviderLimitMessage =
    "The provider rejected the size of this request. Use a smaller expression or question.";
constexpr std::string_view kProviderRequestMessage =
    "The provider could not accept this request. Your local work stays saved.";
constexpr std::string_view kProviderErrorMessage =
    "The provider is temporarily unavailable. You can request another attempt explicitly.";
constexpr std::string_view kResponseLimitMessage = "The provider response exceeded the supported size.";
constexpr std::string_view kInvalidProviderResponseMessage =
    "The provider returned an unreadable response. You can request another response explicitly.";
constexpr std::string_view kRequestCanceledMessage = "The request was interrupted.";
// Shares the code `timeout` with kTimeoutMessage, but tells the student that the received text was
// kept. Code that needs to tell the two endings apart can look at the transport details, which
// only the connection's timeout carries.
constexpr std::string_view kRequestTimeoutMessage =
    "The provider request timed out. The received text has been kept; you can request another attempt explicitly.";
constexpr std::string_view kInvalidInkMessage = "The writing could not be prepared for recognition.";

// Leaves `transport` empty; provider_transport_error() fills it in afterwards.
ProviderFailure fixed_failure(std::string_view code, std::string_view message) {
  return new_provider_failure(std::string(code), std::string(message));
}

// The I/O class of an operating-system error number.
TransportIoKind transport_io_kind_of_errno(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
      return TransportIoKind::PermissionDenied;
    case ECONNREFUSED:
      return TransportIoKind::ConnectionRefused;
    case ECONNRESET:
      return TransportIoKind::ConnectionReset;
    case EHOSTUNREACH:
      return TransportIoKind::HostUnreachable;
    case ENETUNREACH:
      return TransportIoKind::NetworkUnreachable;
    case ECONNABORTED:
      return TransportIoKind::ConnectionAborted;
    case ENOTCONN:
      return TransportIoKind::NotConnected;
    case EADDRINUSE:
      return TransportIoKind::AddressInUse;
    case EADDRNOTAVAIL:
      return TransportIoKind::AddressNotAvailable;
    case EPIPE:
      return TransportIoKind::BrokenPipe;
    case ETIMEDOUT:
      return TransportIoKind::TimedOut;
    default:
      // A number without a class of its own, such as ENETDOWN, ends here. The caller still keeps
      // the raw number in `os_code`, so the detail is not lost.
      return TransportIoKind::Other;
  }
}

}  // namespace

ProviderFailure transport_unavailable_failure() {
  return fixed_failure(kTransportUnavailableCode, kTransportUnavailableMessage);
}

ProviderFailure response_limit_failure() { return fixed_failure(kResponseLimitCode, kResponseLimitMessage); }

ProviderFailure invalid_provider_response_failure() {
  return fixed_failure(kInvalidProviderResponseCode, kInvalidProviderResponseMessage);
}

ProviderFailure request_canceled_failure() { return fixed_failure(kCanceledCode, kRequestCanceledMessage); }

ProviderFailure request_timeout_failure() { return fixed_failure(kTimeoutCode, kRequestTimeoutMessage); }

ProviderFailure provider_transport_error(const HttpClientFailure& failure, TransportPhase caller_phase) {
  TransportDetails details;
  // The caller's phase counts only for a transfer failure. A connect failure reported by a caller
  // that was sending still comes out as Connect.
  switch (failure.stage) {
    case HttpFailureStage::Build:
      details.phase = TransportPhase::Build;
      break;
    case HttpFailureStage::Connect:
      details.phase = TransportPhase::Connect;
      break;
    case HttpFailureStage::Transfer:
      details.phase = caller_phase;
      break;
  }
  // An operating-system error outranks an early end: ECONNRESET with `ended_early` set gives
  // ConnectionReset, not UnexpectedEof. Zero counts as no error, so it falls through to the
  // `ended_early` check.
  if (failure.os_error && *failure.os_error != 0) {
    details.io_kind = transport_io_kind_of_errno(*failure.os_error);
    details.os_code = static_cast<std::int32_t>(*failure.os_error);
  } else if (failure.ended_early) {
    details.io_kind = TransportIoKind::UnexpectedEof;
  }
  // ETIMEDOUT makes this a `timeout` even when the client did not flag one, so the code and the
  // I/O kind agree.
  const bool timed_out = failure.timed_out || details.io_kind == TransportIoKind::TimedOut;
  ProviderFailure result =
      timed_out ? fixed_failure(kTimeoutCode, kTimeoutMessage) : fixed_failure(kNetworkErrorCode, kNetworkErrorMessage);
  result.transport = details;
  return result;
}

std::optional<ProviderFailure> provider_status_failure(long status) {
  if (status >= 200 && status <= 299) return std::nullopt;
  // The specific statuses must be tested before the general 4xx range, which would otherwise take
  // them. So 429 gives `provider_access`, 404 gives `provider_request`, and whatever is left, such
  // as 302 or 503, gives `provider_error`.
  if (status == 401) return fixed_failure(kProviderAuthenticationCode, kProviderAuthenticationMessage);
  if (status == 402 || status == 403 || status == 429) return fixed_failure(kProviderAccessCode, kProviderAccessMessage);
  if (status == 413) return fixed_failure(kProviderLimitCode, kProviderLimitMessage);
  if (status >= 400 && status <= 499) return fixed_failure(kProviderRequestCode, kProviderRequestMessage);
  return fixed_failure(kProviderErrorCode, kProviderErrorMessage);
}

std::string_view provider_failure_reason(std::string_view failure_code) {
  if (failure_code == kTimeoutCode || failure_code == kNetworkErrorCode) return "network_error";
  if (failure_code == kCanceledCode) return "user_canceled";
  if (failure_code == kResponseLimitCode) return "response_limit";
  if (failure_code == kProviderErrorCode) return "provider_interrupted";
  // Codes not named above share this reason, among them the refusals for authentication, access
  // and size, and an unreadable response.
  return "protocol_incomplete";
}

ProviderFailure invalid_ink_error(std::string_view /*cause*/) { return fixed_failure(kInvalidInkCode, kInvalidInkMessage); }

AppError provider_failure_to_app_error(const ProviderFailure& failure) {
  AppError error = new_app_error(failure.code, failure.message);
  // new_app_error() is given just the code and message, so the transport details have to be copied
  // separately.
  error.transport = failure.transport;
  return error;
}

}  // namespace kelvra::app
