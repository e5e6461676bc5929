#pragma once

// Expression and question drafts: saving, recovering and clearing them with
// their history. Neither draft is ever overwritten: a save appends a version
// whose parent is the current one and moves the notebook's head row to it, so
// every text a person wrote can be brought back. The store operations run on
// the caller's connection, inside the caller's transaction when there is one,
// and never commit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/question_context_json.h"
#include "app/store/command_frame.h"
#include "app/store/sql.h"

namespace kelvra::app {

// A tutor question fits a few paragraphs; the model's context stays bounded.
inline constexpr std::size_t kQuestionDraftMaxChars = 6000;
// Versions answered per history page; one more row is read to tell whether
// an older page exists.
inline constexpr std::size_t kDraftHistoryPageSize = 100;

// Makes (text, origin) the current expression draft: answers the current
// version unchanged when it already holds exactly this text and an equal
// origin (nothing is written), else appends a version with the current one
// as parent at `ordinal` and switches the head to it.
Result<DraftVersion> store_save_draft_version(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view text, const InputOrigin& origin,
                                              std::int64_t ordinal);

// Makes a version of the notebook's draft history current and mirrors its
// text into the older single-row `drafts` table; not_found when the version
// is not the notebook's.
Result<void> store_switch_current_draft(StoreConnection& connection, std::string_view notebook_id,
                                        std::string_view draft_id);

// The origin of a loaded version; the rest of the record is dropped.
InputOrigin take_draft_origin(DraftVersion&& draft);

// The optimistic check of a draft edit: a `baseDraftId` text in the payload
// (`base_draft_id`) must name the current draft (`current_id`), else
// draft_conflict. An absent or non-text `baseDraftId` skips the check.
Result<void> store_check_base_draft(const std::optional<std::string>& base_draft_id, std::string_view current_id);

// Makes (text, context) the current question draft: unchanged current version
// when text and context are equal, else a new version at `ordinal` with its
// context row.
Result<QuestionDraftVersion> store_save_question_draft(StoreConnection& connection, std::string_view notebook_id,
                                                       std::string_view text, std::int64_t ordinal,
                                                       const QuestionContext& context);

// One page of the expression draft history, newest first: {hasMore,
// versions}. With `before_version_id`, only versions of a lower ordinal than
// that version's (which must be the notebook's; otherwise invalid_request
// "The history page is unavailable.", as for the other histories).
Result<nlohmann::json> store_list_draft_versions(StoreConnection& connection, std::string_view notebook_id,
                                                 const std::optional<std::string>& before_version_id);

// The draft a math revision came from: the revision, the item sources that
// name the draft, and the draft itself when none was stored (`new_draft`, not
// yet written: the caller stores it when it keeps the result).
struct MathRevisionDraft {
  MathRevision revision;
  std::vector<nlohmann::json> sources;
  std::optional<DraftVersion> new_draft;
};

Result<MathRevisionDraft> store_find_draft_for_math(StoreConnection& connection, std::string_view notebook_id,
                                                    std::string_view math_revision_id);

// The branches save_expression_draft, recover_draft, save_question_draft and
// clear_thought.
CommandKinds draft_command_kinds();

}  // namespace kelvra::app
