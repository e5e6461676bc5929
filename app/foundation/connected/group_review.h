#pragma once

// The review of a proposed algebra group, line by line: what each line is (a
// meaning, a definition, a given value, text kept in the draft), its text and
// how its symbol names map onto the group's letters. The review builds
// everything accepting would create and stores nothing; the accepting command
// runs it again over the same request and stores what it builds.

#include <cstddef>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// A review connects between one and this many items.
inline constexpr std::size_t kGroupReviewItemsMax = 32;
// A group title has at most this many characters.
inline constexpr std::size_t kGroupTitleMax = 120;

struct GroupReview {
  // Only its items, accepted source lists and selected item id are filled.
  MathDocumentChange change;
  Scope group;      // the new group version
  Context context;  // its new context version
  ConnectedGroupGraph graph;  // the new version's dependency report
  std::vector<ConnectedReviewLine> lines;  // one record per line, in order
};

Result<GroupReview> review_connected_group(const MathDocumentState& workspace, const ConnectedGroupRequest& request);

// The answers of the read commands review_algebra_scope and
// review_algebra_system.
Result<ConnectedGroupReviewAnswer> answer_connected_group_review(const MathDocumentState& workspace,
                                                                 const ConnectedGroupRequest& request);
Result<ConnectedSystemReviewAnswer> answer_connected_system_review(const MathDocumentState& workspace,
                                                                   const ConnectedGroupRequest& request);

}  // namespace kelvra::app
