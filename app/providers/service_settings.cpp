/*
 * Turns two environment values into usable service settings, or into none. `read_service_settings`
 * looks both up, has the address checked by `read_service_origin` and the key by
 * `is_service_public_key`, and accepts them only together. The address is judged by its text
 * alone; nothing here contacts the host.
 */
#include "app/providers/service_settings.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "core/text/decimal_integer.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kServiceScheme = "https://";
// A DNS name is at most 253 characters; a longer host is no address.
constexpr std::size_t kMaxServiceHostLength = 253;
constexpr std::int64_t kMaxServicePort = 65535;
// The public key: 32 bytes, 43 characters of base64 without padding.
constexpr std::size_t kServicePublicKeyBytes = 32;
// 43 characters carry 258 bits and the key needs 256, so two bits are left over in the last
// character.
constexpr std::size_t kServicePublicKeyLength = 43;

// What is left out matters: without "/", "@", "?", "#" and "_", a path, user, query or fragment
// makes the host fail.
bool is_service_host_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool is_ipv6_literal_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// Digits of a port from 1 to 65535, without a sign or leading zeros.
bool is_service_port(std::string_view digits) {
  // The first digit settles signs, leading zeros and port 0 at once, so only the upper bound
  // remains to be checked.
  if (digits.empty() || digits.front() < '1' || digits.front() > '9') return false;
  const std::optional<std::int64_t> port = core::read_signed_decimal_int64(digits);
  return port && *port <= kMaxServicePort;
}

// "host", "host:port", "[v6]" or "[v6]:port".
bool is_service_authority(std::string_view authority) {
  std::string_view rest;
  // Brackets are handled first, because the colons inside an IPv6 literal would otherwise be taken
  // for the start of a port.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view literal = authority.substr(1, close - 1);
    // Requiring a colon refuses "[]" and an IPv4 address in brackets.
    if (literal.find(':') == std::string_view::npos || !std::ranges::all_of(literal, is_ipv6_literal_character)) {
      return false;
    }
    rest = authority.substr(close + 1);
  } else {
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.size() > kMaxServiceHostLength || !std::ranges::all_of(host, is_service_host_character)) {
      return false;
    }
    // Keeps the colon, so both branches leave either nothing or ":port" in `rest`. For "[::1]x" it
    // is "x", which the last line refuses.
    rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
  }
  if (rest.empty()) return true;
  return rest.front() == ':' && is_service_port(rest.substr(1));
}

void say_on_standard_error(std::string_view line) {
  // Written by length, since a string view need not end in a zero.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

std::optional<std::string> read_service_origin(std::string_view url, bool admit_loopback) {
  if (url.ends_with('/')) url.remove_suffix(1);
  if (admit_loopback) {
    if (const auto origin = loopback_origin(url)) return std::string(*origin);
  }
  if (!url.starts_with(kServiceScheme) || !is_service_authority(url.substr(kServiceScheme.size()))) {
    return std::nullopt;
  }
  return std::string(url);
}

bool is_service_public_key(std::string_view text) {
  if (text.size() != kServicePublicKeyLength) return false;
  // A negative result is the only failure; a repeated call returns 1, so calling it for each check
  // is fine.
  if (sodium_init() < 0) return false;
  std::array<unsigned char, kServicePublicKeyBytes> key{};
  std::size_t length = 0;
  const char* end = nullptr;
  // The decoder refuses stray characters and trailing bits that are not
  // zero, so only the one text of each key passes.
  const int decoded = sodium_base642bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, &end,
                                        sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // When given an end pointer, the decoder can stop at a foreign character without an error, so
  // the end must be compared as well.
  return decoded == 0 && length == kServicePublicKeyBytes && end == text.data() + text.size();
}

std::optional<ServiceSettings> read_service_settings(const EnvironmentLookup& environment, bool admit_loopback,
                                                     const std::function<void(std::string_view)>& say) {
  const auto read = [&](std::string_view name) {
    std::optional<std::string> value = environment(name);
    // From here on an empty variable equals an unset one, so a URL with an empty key counts as
    // half set.
    if (value && value->empty()) value.reset();
    return value;
  };
  const std::optional<std::string> url = read(kServiceUrlVariable);
  const std::optional<std::string> key = read(kServicePublicKeyVariable);
  if (!url && !key) return std::nullopt;
  std::optional<std::string> origin;
  if (url) origin = read_service_origin(*url, admit_loopback);
  if (!origin || !key || !is_service_public_key(*key)) {
    // An empty `std::function` would throw if called.
    if (say) {
      say(kUnusableServiceSettingsLine);
    } else {
      say_on_standard_error(kUnusableServiceSettingsLine);
    }
    return std::nullopt;
  }
  // Worked out before the next line moves the origin away.
  const bool plain = !origin->starts_with(kServiceScheme);
  return ServiceSettings{std::move(*origin), *key, plain};
}

}  // namespace kelvra::app
