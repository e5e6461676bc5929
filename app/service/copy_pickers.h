#pragma once

// What a copy carries of an account besides its store, and what comes back:
// the front end's learning and settings values, picked by fixed key lists
// out of the account's local values, and the copied readings that belong to
// the notebooks a restore has just brought in.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/copy_json.h"

namespace kelvra::app {

inline constexpr std::string_view kCopyLearningKeys[] = {"kelvra-practice-pages", "kelvra-lesson-pages",
                                                         "kelvra-lessons-seen", "kelvra-paths"};
inline constexpr std::string_view kCopySettingsKeys[] = {"kelvra-learning-help", "kelvra-voz", "kelvra-appearance",
                                                         "kelvra-keep-camera-photos", "kelvra-copy-reminders"};

// The key and a copy of its value when the "values" object of the local
// values holds it (a stored null included); nothing otherwise.
std::optional<std::pair<std::string, nlohmann::json>> pick_local_value(const nlohmann::json& local_values,
                                                                       std::string_view key);

// The object of those `keys` that the local values hold, each value copied
// whole; possibly empty.
nlohmann::json pick_local_values(const nlohmann::json& local_values, std::span<const std::string_view> keys);
nlohmann::json pick_copy_learning(const nlohmann::json& local_values);
nlohmann::json pick_copy_settings(const nlohmann::json& local_values);

// A copied reading worth keeping: its name a signed 64-bit decimal number
// (an optional sign, ASCII digits, leading zeros allowed), its value a text,
// its number unknown to the account's `known` readings and its text one of
// the `entered` notebooks.
std::optional<Reading> pick_copied_reading(const ReadingsMap& known, const std::set<std::string>& entered,
                                           std::string_view name, const nlohmann::json& value);

// The readings of a copy's readings object that qualify, in member order;
// anything but an object gives none.
std::vector<Reading> pick_copied_readings(const ReadingsMap& known, const std::set<std::string>& entered,
                                          const nlohmann::json& copied);

}  // namespace kelvra::app
