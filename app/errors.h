#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::app {

// The stage at which a request to an outside service failed.
enum class TransportPhase { Build, Connect, Send, Read };

// The class of operating-system I/O failure behind a transport failure.
enum class TransportIoKind {
  PermissionDenied,
  ConnectionRefused,
  ConnectionReset,
  ConnectionAborted,
  NotConnected,
  TimedOut,
  UnexpectedEof,
  AddressInUse,
  AddressNotAvailable,
  HostUnreachable,
  NetworkUnreachable,
  BrokenPipe,
  Other,
};

struct TransportDetails {
  TransportPhase phase = TransportPhase::Build;
  std::optional<TransportIoKind> io_kind;
  std::optional<std::int32_t> os_code;

  friend bool operator==(const TransportDetails&, const TransportDetails&) = default;
};

// The one error record of every service call and command: a stable code the
// front end branches on and one English sentence for the user.
struct AppError {
  std::string code;
  std::string message;
  std::optional<TransportDetails> transport;
  std::optional<std::uint64_t> statement_index;
  std::optional<std::string> statement_text;
  // Copied from a refusal of the product's web service; never interpreted.
  std::optional<std::int64_t> until;

  friend bool operator==(const AppError&, const AppError&) = default;
};

template <typename T>
using Result = std::expected<T, AppError>;

AppError new_app_error(std::string_view code, std::string_view message);
AppError new_app_error_with_message(std::string_view code, std::string message);

// A notebook command payload or stored JSON record that does not encode or
// decode. The reader's own text is dropped on purpose: the user never sees it.
AppError invalid_data_error();

}  // namespace kelvra::app
