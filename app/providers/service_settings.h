#pragma once

// Where the product's service is and the key it signs with. Both come from
// the environment, read once while the notebook service is built; the
// build's own defaults are empty, so a program started without them works on
// the device alone and never makes an account request.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/environment.h"
#include "app/providers/test_provider_origin.h"

namespace kelvra::app {

// The header every request to the service names the client's version in.
inline constexpr std::string_view kServiceVersionHeader = "kelvra-version", kServiceClientVersion = "0.1.7";

inline constexpr std::string_view kServiceUrlVariable = "KELVRA_SERVICE_URL",
                                  kServicePublicKeyVariable = "KELVRA_SERVICE_PUBLIC_KEY";

// The line said when the variables are set but cannot be used.
inline constexpr std::string_view kUnusableServiceSettingsLine =
    "kelvra: the product service settings are not usable; this device works on "
    "its own.";

struct ServiceSettings {
  // "https://host[:port]" without a trailing "/": every request's path is
  // appended to it.
  std::string origin;
  // The service's Ed25519 public key: 43 characters of URL-safe base64.
  std::string public_key;
  // The origin is a loopback fake over plain http (the test tree's build only).
  bool plain_loopback = false;
  bool operator==(const ServiceSettings&) const = default;
};

// The origin of a service address: "https://" and a host of letters, digits,
// "." and "-" (or a bracketed IPv6 literal), with an optional port from 1 to
// 65535 without leading zeros, and nothing after it but one optional "/",
// which is dropped. No user, path, query or fragment. With `admit_loopback`
// a loopback origin over plain http (`loopback_origin`) is taken too.
std::optional<std::string> read_service_origin(std::string_view url, bool admit_loopback);

// Whether the text is 43 characters of URL-safe base64 without padding that
// decode to exactly 32 bytes.
bool is_service_public_key(std::string_view text);

// The settings from `KELVRA_SERVICE_URL` and `KELVRA_SERVICE_PUBLIC_KEY`.
// Neither set (or both empty): none, silently. One missing or either
// unusable: none, and `kUnusableServiceSettingsLine` is said once (through
// `say`, else on standard error). `plain_loopback` is set only when a
// loopback origin was admitted.
std::optional<ServiceSettings> read_service_settings(const EnvironmentLookup& environment,
                                                     bool admit_loopback = test_provider_origin_allowed(),
                                                     const std::function<void(std::string_view)>& say = {});

}  // namespace kelvra::app
