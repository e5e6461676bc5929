#pragma once

// The guide records of a notebook as the notebook store reads them: question
// contexts of question drafts.

#include <string_view>

#include "app/errors.h"
#include "app/json/question_context_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The context stored for a question draft version; a version without one is
// about the current mathematics.
Result<QuestionContext> store_read_question_context(StoreConnection& connection, std::string_view notebook_id,
                                                    std::string_view draft_id);

}  // namespace kelvra::app
