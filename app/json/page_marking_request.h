#pragma once

// The arguments of the reads of a notebook's page markings, read once where
// the command arrives: one marking, and a range of the list.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"

namespace kelvra::app {

// The arguments of `read_page_marking`: a marking named directly, or else
// the current marking of a page version, or else of the written page.
struct ReadPageMarkingArguments {
  Result<std::string> notebook_id;
  std::optional<std::string> marking_id;       // only when text
  std::optional<std::string> page_version_id;  // only when text
};

ReadPageMarkingArguments read_page_marking_arguments(const nlohmann::json& args);

// The most summaries one page of the list answers.
inline constexpr std::uint64_t kPageMarkingListPageMax = 200;

// Which summaries of the list to answer: from `offset` (the count of listed
// summaries before it), at most `limit` of them; without a limit, all.
struct PageMarkingListRange {
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> limit;
};

// The optional `offset` and `limit` of `list_page_markings`; a member that is
// no non-negative integer counts as absent, and a limit is held to 1..200.
PageMarkingListRange read_page_marking_list_range(const nlohmann::json& args);

}  // namespace kelvra::app
