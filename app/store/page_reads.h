#pragma once

// Read-only page commands for the front end: a stored image in slices, the
// history of a page's versions, one reading of a page, and the open imports. They read over the
// caller's connection without a transaction of their own, so they see what
// the last finished command left.

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_command_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// One answer carries at most 256 KiB of an image: a 20 MiB original takes
// 80 calls, and no answer holds more than about 350 KB of Base64.
inline constexpr std::size_t kPageAssetSliceBytes = 262144;
// One page of a page's version history.
inline constexpr std::size_t kPageVersionListLimit = 50;

// read_page_asset, read_page_reading, list_page_versions and
// list_page_imports with their arguments; the notebook is looked up before
// any other argument is refused, and an unknown name is invalid_request
// "Unknown page read.".
Result<nlohmann::json> store_run_page_read_command(StoreConnection& connection, const PageReadArguments& args);

// One stored page version (the `data` text of its row) as its history entry:
// {preview: the ImageAsset of its unturned preview, readingId: its current
// reading id or null, version: the PageVersion}. A version without its
// preview is a storage failure.
Result<nlohmann::json> build_page_version_entry(StoreConnection& connection, std::string_view notebook_id,
                                                std::string_view data);

}  // namespace kelvra::app
