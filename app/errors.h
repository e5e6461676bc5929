#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/results/expected.h"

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
using Result = core::Expected<T, AppError>;

AppError new_app_error(std::string_view code, std::string_view message);
AppError new_app_error_with_message(std::string_view code, std::string message);
// The refusal of a request whose arguments or target do not hold.
AppError invalid_request_error(std::string_view message);

// A notebook command payload or stored JSON record that does not encode or
// decode. The reader's own text is dropped on purpose: the user never sees it.
AppError invalid_data_error();

// An item or command of a mathematical family this build cannot read.
AppError family_unavailable_error();

// An engine failure shown to the user: its message alone; the code is for the
// front end to branch on, never part of the sentence.
std::string engine_error_display(const core::MathError& error);

// An engine failure passed on as a command error: the engine's code and its
// display text, nothing else.
AppError math_error_to_app_error(const core::MathError& error);

// Points an error at one statement of a typed block (counted from 0), so the
// front end can mark the line the user has to change. Any earlier statement
// is replaced.
AppError app_error_with_statement(AppError error, std::uint64_t statement_index, std::string_view statement_text);

}  // namespace kelvra::app
