/*
 * Filters two kinds of data a provider sends beside its result. A request id is passed on whole or
 * refused, while token usage is rebuilt into a new object from a fixed list of counters, so other
 * fields fall away. Unusable input is dropped without an error, and both functions return nothing
 * when nothing usable is left.
 */
#include "app/providers/provider_answer_fields.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/json/member.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

bool is_request_id_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// A counter is a JSON integer of at least zero; a fraction, a text or a
// negative number is not a count.
std::optional<std::uint64_t> usage_counter(const json& value) {
  // Unsigned values are taken as they are, so counts above the signed range, up to
  // 18446744073709551615, are kept.
  if (value.is_number_unsigned()) return value.get_ref<const json::number_unsigned_t&>();
  if (value.is_number_integer() && value.get_ref<const json::number_integer_t&>() >= 0) {
    return static_cast<std::uint64_t>(value.get_ref<const json::number_integer_t&>());
  }
  return std::nullopt;
}

// Copies the counter `key` of `from`, when usable, into `to`.
void copy_usage_counter(const json& from, std::string_view key, json& to) {
  // A missing key reads as null, which is no counter, so it is left out and not stored as 0.
  if (const auto counter = usage_counter(core::json_member_or_null(from, key))) to[std::string(key)] = *counter;
}

}  // namespace

std::optional<std::string> accept_provider_request_id(std::string_view id, const ProviderSettings& settings) {
  // Only ASCII characters pass, so the byte length is the character count.
  if (id.empty() || id.size() > kProviderRequestIdMaxChars || !std::ranges::all_of(id, is_request_id_character)) {
    return std::nullopt;
  }
  const std::array<const std::optional<std::string>*, 5> keys = {
      &settings.myscript_application_key, &settings.myscript_hmac_key, &settings.deepseek_key,
      &settings.mathpix_application_id, &settings.mathpix_application_key};
  for (const auto* key : keys) {
    // An empty key has to be skipped: an empty text is found in every id and would refuse them
    // all.
    if (*key && !(*key)->empty() && id.find(**key) != std::string_view::npos) return std::nullopt;
  }
  return std::string(id);
}

std::optional<json> extract_token_usage(const json& usage) {
  json record = json::object();
  for (const std::string_view key :
       {"prompt_tokens", "completion_tokens", "total_tokens", "prompt_cache_hit_tokens", "prompt_cache_miss_tokens"}) {
    copy_usage_counter(usage, key, record);
  }
  const std::array<std::pair<std::string_view, std::string_view>, 2> details = {
      {{"prompt_tokens_details", "cached_tokens"}, {"completion_tokens_details", "reasoning_tokens"}}};
  for (const auto& [details_key, counter_key] : details) {
    json copied = json::object();
    copy_usage_counter(core::json_member_or_null(usage, details_key), counter_key, copied);
    // The details object is added only when its counter was usable, so the record never holds an
    // empty one.
    if (!copied.empty()) record[std::string(details_key)] = std::move(copied);
  }
  if (record.empty()) return std::nullopt;
  return record;
}

}  // namespace kelvra::app
