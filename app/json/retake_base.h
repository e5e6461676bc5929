#pragma once

// Finding the page entry a retake was based on: the request names the page
// version it started from under `basePageVersionId`, and the retake may only
// replace that exact entry of the current page collection.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

// The payload's `basePageVersionId` when it is a JSON string; anything else
// names no version.
const std::string* retake_base_version_id(const nlohmann::json& payload);

// The position of the first entry whose page id is `page_id` and whose page
// version id is the payload's base version, compared byte for byte; none
// when nothing matches. `Entry` is a page collection entry with `page_id`
// and `page_version_id` texts.
template <typename Entry>
std::optional<std::size_t> find_retake_base_entry(std::span<const Entry> entries, std::string_view page_id,
                                                  const nlohmann::json& payload) {
  const std::string* base = retake_base_version_id(payload);
  if (base == nullptr) return std::nullopt;
  for (std::size_t position = 0; position < entries.size(); ++position) {
    const Entry& entry = entries[position];
    if (std::string_view(entry.page_id) == page_id && std::string_view(entry.page_version_id) == *base) {
      return position;
    }
  }
  return std::nullopt;
}

}  // namespace kelvra::app
