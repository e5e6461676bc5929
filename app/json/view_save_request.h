#pragma once

// The payload of a save of an investigation workspace's view (probability,
// integers, counting, sequences, data), read once at the command's edge.
// Reading never fails: the save refuses a missing generation or a patch
// without its item in its own words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/json_box.h"

namespace kelvra::app {

struct InvestigationViewSave {
  // "generation" when it is a whole number 0 or more.
  std::optional<std::uint64_t> generation;
  // "reviewDraft" and "itemView" when they are given at all, as given: the
  // view keeps them as sent.
  std::optional<core::JsonBox> review_draft;
  std::optional<core::JsonBox> item_view;
  // "itemId" when it is text.
  std::optional<std::string> item_id;
  // The length of the payload's printed text, which a data view holds to
  // its limit.
  std::size_t text_size = 0;
};

// The record of `payload`; a payload that is not an object gives nothing
// but its size.
InvestigationViewSave read_investigation_view_save(const nlohmann::json& payload);

}  // namespace kelvra::app
