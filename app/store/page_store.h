#pragma once

// The page records of a notebook as the notebook store reads and moves them:
// the current page collection and page review state, named by head rows.

#include <string_view>

#include "app/errors.h"
#include "app/json/page_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

Result<PageCollection> store_read_page_collection(StoreConnection& connection, std::string_view notebook_id);
Result<PageReviewState> store_read_page_review_state(StoreConnection& connection, std::string_view notebook_id);

}  // namespace kelvra::app
