#pragma once

// Fields that providers answer beside their results and that we keep: the
// provider's id of a request, and the token usage of a chat answer. Both come
// from outside, so each is checked before it is stored or shown.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/providers/provider_settings.h"

namespace kelvra::app {

// Providers' request ids are short tokens; a longer text is not one of them.
inline constexpr std::size_t kProviderRequestIdMaxChars = 128;

// The id when it is 1 to 128 ASCII letters, digits, "-", "." or "_" and holds
// none of the configured provider keys: a key echoed back by a provider must
// never be stored or shown as an id.
std::optional<std::string> accept_provider_request_id(std::string_view id, const ProviderSettings& settings);

// The counters of a provider's "usage" value that are non-negative whole
// numbers ("prompt_tokens", "completion_tokens", "total_tokens",
// "prompt_cache_hit_tokens", "prompt_cache_miss_tokens", and "cached_tokens"
// and "reasoning_tokens" inside their details objects), as a generic object;
// none when not one counter is usable.
std::optional<nlohmann::json> extract_token_usage(const nlohmann::json& usage);

}  // namespace kelvra::app
