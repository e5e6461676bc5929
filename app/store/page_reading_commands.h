#pragma once

// The page edits that leave the page collection alone: saving a page
// version's reading as the student wrote it, adopting a finished
// extraction's text as the reading, saving the page view, and turning
// passages of saved readings into the expression draft. They run inside the
// notebook command applier's transaction and record no undoable action: a
// reading or a draft is a new version the student keeps, not a step to take
// back. Readings and drafts end the redo branch; the page view does not.

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/extraction_json.h"
#include "app/json/page_command_json.h"
#include "app/json/page_json.h"
#include "app/store/page_commands.h"
#include "app/store/sql.h"

namespace kelvra::app {

Result<PageCommandOutcome> store_save_page_reading_edit(StoreConnection& connection, std::string_view notebook_id,
                                                        const SavePageReadingArguments& arguments,
                                                        std::int64_t new_revision);

Result<PageCommandOutcome> store_adopt_page_extraction(StoreConnection& connection, std::string_view notebook_id,
                                                       const AdoptPageExtractionArguments& arguments,
                                                       std::int64_t new_revision);

// `collection` is the current collection, read at the start of the command.
Result<PageCommandOutcome> store_save_page_view(StoreConnection& connection, std::string_view notebook_id,
                                                const SavePageReviewStateArguments& arguments,
                                                const PageCollection& collection, std::int64_t new_revision);

Result<PageCommandOutcome> store_prepare_page_draft(StoreConnection& connection, std::string_view notebook_id,
                                                    const PreparePageDraftArguments& arguments,
                                                    const PageCollection& collection, std::int64_t new_revision);

}  // namespace kelvra::app
