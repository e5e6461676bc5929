/*
 * Picks out of an account's local values and a copied readings object what qualifies, building new
 * values and leaving the inputs unchanged. Both list pickers go through pick_local_value key by
 * key, so a missing or misshapen "values" member ends as an empty object rather than an error.
 * Readings go member by member through pick_copied_reading, which drops a misfit without stopping
 * the rest.
 */
#include "app/service/copy_pickers.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace kelvra::app {

namespace {

// An optional single sign, then one or more ASCII digits, within the signed
// 64-bit range.
std::optional<std::int64_t> parse_reading_number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further than the positive: the bound is 9223372036854775808
  // after a minus sign and 9223372036854775807 otherwise.
  const std::uint64_t bound = negative ? kLimit + 1 : kLimit;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication so that the next magnitude cannot pass the bound. Without a
    // minus sign, 922337203685477580 still takes a 7, since (bound - 7) / 10 is that same number,
    // but refuses an 8, which lowers the quotient by one.
    if (magnitude > (bound - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // The magnitude of the smallest value has no positive signed counterpart to negate, so that
  // value is returned directly.
  return magnitude == kLimit + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::pair<std::string, nlohmann::json>> pick_local_value(const nlohmann::json& local_values,
                                                                       std::string_view key) {
  if (!local_values.is_object()) return std::nullopt;
  const auto values = local_values.find("values");
  if (values == local_values.end() || !values->is_object()) return std::nullopt;
  const auto found = values->find(key);
  if (found == values->end()) return std::nullopt;
  return std::pair{std::string(key), *found};
}

nlohmann::json pick_local_values(const nlohmann::json& local_values, std::span<const std::string_view> keys) {
  nlohmann::json picked = nlohmann::json::object();
  for (const std::string_view key : keys) {
    if (auto pair = pick_local_value(local_values, key)) picked[pair->first] = std::move(pair->second);
  }
  return picked;
}

nlohmann::json pick_copy_learning(const nlohmann::json& local_values) {
  return pick_local_values(local_values, kCopyLearningKeys);
}

nlohmann::json pick_copy_settings(const nlohmann::json& local_values) {
  return pick_local_values(local_values, kCopySettingsKeys);
}

std::optional<Reading> pick_copied_reading(const ReadingsMap& known, const std::set<std::string>& entered,
                                           std::string_view name, const nlohmann::json& value) {
  const auto number = parse_reading_number(name);
  if (!number || !value.is_string()) return std::nullopt;
  if (known.contains(*number)) return std::nullopt;
  // get_ref throws on a value of another type, so the is_string test has to come first.
  const auto& notebook = value.get_ref<const std::string&>();
  if (!entered.contains(notebook)) return std::nullopt;
  return Reading{*number, notebook};
}

std::vector<Reading> pick_copied_readings(const ReadingsMap& known, const std::set<std::string>& entered,
                                          const nlohmann::json& copied) {
  std::vector<Reading> picked;
  if (!copied.is_object()) return picked;
  for (const auto& [name, value] : copied.items()) {
    if (auto reading = pick_copied_reading(known, entered, name, value)) picked.push_back(std::move(*reading));
  }
  return picked;
}

}  // namespace kelvra::app
