#pragma once

// The failure of one request to an outside provider (Mathpix, MyScript, the
// chat service): a code and a sentence for the student and, for failures of
// the connection itself, what the connection was doing.

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "app/errors.h"

namespace kelvra::app {

struct ProviderFailure {
  std::string code;
  std::string message;
  std::optional<TransportDetails> transport;
  friend bool operator==(const ProviderFailure&, const ProviderFailure&) = default;
};

template <typename T>
using ProviderResult = std::expected<T, ProviderFailure>;

inline ProviderFailure new_provider_failure(std::string code, std::string message) {
  return ProviderFailure{std::move(code), std::move(message), std::nullopt};
}

}  // namespace kelvra::app
