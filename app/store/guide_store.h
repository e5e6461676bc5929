#pragma once

// The guide records of a notebook as the notebook store reads and moves
// them: guide attempts (joined with the request that produced them), the
// guide position the notebook shows, question contexts of question drafts
// and the guide contexts of tutor messages. The operations run on the
// caller's connection, inside the caller's transaction when they write.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/guide_case_request.h"
#include "app/json/guide_json.h"
#include "app/json/question_context_json.h"
#include "app/store/math_revisions.h"
#include "app/store/question_context_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The stored attempt object with rawResponse, result, status, terminalReason
// and diagnostic set from its row and its request; not_found "This guide
// does not belong to the notebook." when the notebook has no such guide.
Result<nlohmann::json> store_read_guide_attempt(StoreConnection& connection, std::string_view notebook_id,
                                                std::string_view guide_id);

// The first of `cases` whose `id` equals the value's `caseId` as JSON values
// (a missing member counts as null on either side, so a value without
// `caseId` finds the first case without `id`); none when no case matches.
const nlohmann::json* find_case_by_case_id(const nlohmann::json& value, const std::vector<nlohmann::json>& cases);

// Passes only when the payload's `guideId` names a guide of the notebook
// whose anchor carries the payload's `expectedMathRevisionId`, and that id
// is the notebook's current math revision; otherwise stale_guide.
Result<void> store_check_guide_anchor(StoreConnection& connection, std::string_view notebook_id,
                                      const GuideCaseRequest& payload,
                                      const std::optional<std::string>& current_math_revision_id);

// The records a question about `context` is answered from: those of
// store_read_question_records, except that a guide-step context, which must
// name a step of a prepared guide of this notebook, is answered whole
// (Answered) with {cases, guideTitle, mathematicalRevisionId, profile,
// questionContext, sourceOrigin, step}.
Result<QuestionRecords> store_read_guide_question_records(StoreConnection& connection, std::string_view notebook_id,
                                                          const QuestionContext& context);

// Checks a question context against the notebook inside the caller's
// transaction and answers the context value to use for a question (built
// from store_read_guide_question_records by build_question_object), or none
// when the context needs none (the current mathematics) or its object is a
// domain's computed facts (question_facts_are_computed): those records are
// read and checked here, and their object is built off the store.
Result<std::optional<nlohmann::json>> store_resolve_guide_step(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const QuestionContext& context);

// Stores {guideId, open, stepId} from the payload as the notebook's guide
// position, after checking that the step resolves.
Result<void> store_set_guide_position(StoreConnection& connection, std::string_view notebook_id,
                                      const GuideCaseRequest& payload);

// The stored guide position, or JSON null when the notebook has none.
Result<nlohmann::json> store_read_guide_position(StoreConnection& connection, std::string_view notebook_id);

// The context stored for a question draft version; a version without one is
// about the current mathematics.
Result<QuestionContext> store_read_question_context(StoreConnection& connection, std::string_view notebook_id,
                                                    std::string_view draft_id);

// What a question draft's saved context is answered from: the context (the
// current mathematics when none was saved) and its records as
// store_read_guide_question_records reads them. The draft version must
// belong to the notebook.
struct QuestionDraftRecords {
  QuestionContext context;
  QuestionRecords records;
};
Result<QuestionDraftRecords> store_read_question_draft_records(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               std::string_view draft_id);

// The longest raw answer kept for a guide request, in characters.
inline constexpr std::size_t kGuideRawResponseMaxChars = 64000;

// Keeps the raw text received so far for a pending guide request (nothing
// is written once the request has ended); response_limit "The guide
// response exceeds its size limit." past kGuideRawResponseMaxChars.
Result<void> store_save_guide_raw_response(StoreConnection& connection, std::string_view request_id,
                                           std::string_view raw_response);

// Records how a pending guide request ended, in one transaction: the raw
// text, the checked guide (or none), the tutor message standing for it, the
// request's status and metadata and the notebook revision. False when the
// request had already ended (nothing is written).
Result<bool> store_finish_guide_attempt(StoreConnection& connection, std::string_view request_id,
                                        std::string_view raw_response, const std::optional<ResolvedGuide>& guide,
                                        std::string_view status, const nlohmann::json& metadata);

// What applying one case of a guide needs, read for the arguments of
// `apply_guided_case`: the notebook's math state, the guide's anchor and the
// chosen case.
struct GuidedCaseLoad {
  MathState state;
  GuideAnchor anchor;
  GuideCase chosen;
};
Result<GuidedCaseLoad> store_load_guided_case(StoreConnection& connection, const GuidedCaseArguments& arguments);

// Whether the request id is a guide attempt's, to tell a guide request from
// the other requests.
Result<bool> store_guide_attempt_exists(StoreConnection& connection, std::string_view request_id);

// One summary {checkStatus, diagnostic, id, mathRevisionId, status, title}
// per given tutor message that started a guide, in the order of the ids;
// messages without a guide are skipped.
Result<nlohmann::json> store_list_guide_summaries(StoreConnection& connection, std::string_view notebook_id,
                                                  const std::vector<std::string>& message_ids);

// Adds `guides`, `guidePositions`, `questionContexts` and
// `guideMessageContexts` to a whole-notebook state object.
Result<void> store_export_guides(StoreConnection& connection, std::string_view notebook_id, nlohmann::json& state);

}  // namespace kelvra::app
