#pragma once

// What every branch of the notebook command applier starts from and what it
// hands back. The applier reads the frame inside the command's transaction
// after the revision check; a branch takes the record of the envelope's
// payload (read_payload_then) and reports what it changed; the shared tail
// records the undoable action, raises the revision and answers from fresh
// reads.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/json/notebook_json.h"
#include "app/store/notebook_state.h"
#include "app/store/notebook_store.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct PreparedMathChange;      // app/store/math_revisions.h
struct MathDocumentChange;      // app/document/math_document_change.h
struct PageImportExtra;         // app/store/page_commands.h

// Inputs a caller computed outside the transaction. Each is absent unless the
// command's own service path prepared it.
struct PreparedInputs {
  std::shared_ptr<const PreparedMathChange> math;
  std::optional<core::JsonBox> tutor_context;  // the TutorContext of a request
  std::shared_ptr<const PageImportExtra> page_import;
  std::shared_ptr<const MathDocumentChange> document_change;
};

struct CommandFrame {
  std::string command;  // the kind, which is also the IPC command's name
  std::string command_id;
  std::string payload_hash;
  // The command's envelope, read where the command arrives; none until the
  // applier has found one.
  const Mutation* mutation = nullptr;
  NotebookSummary notebook;  // as read at the start
  std::int64_t base_revision = 0;
  std::int64_t new_revision = 0;  // written by the shared tail only
  Selection before;
  SourceRevision source;
  QuestionDraftVersion question_draft;
  EditingPosition editing_head;
  PreparedInputs prepared;

  const std::string& notebook_id() const { return envelope().notebook_id; }
  const nlohmann::json& payload() const { return envelope().payload; }
  const Mutation& envelope() const {
    static const Mutation kNone;
    return mutation != nullptr ? *mutation : kNone;
  }
};

struct BranchOutcome {
  bool changed = false;
  std::optional<std::string> action_kind;  // kind of the undoable action to record
  std::optional<std::string> request_id;   // a request the branch started
  std::vector<std::string> added_stroke_ids;
  std::optional<AppError> computation_diagnostic;
};

// One branch: runs inside the transaction on the store's connection.
using CommandBranch = Result<BranchOutcome> (*)(CommandFrame& frame, NotebookStore& store);

// The branch of `Apply`, which takes the record of the payload: `Read` (a
// record reader of app/json, which never fails) reads it once before the
// branch runs, so the branch reads no member by key.
template <auto Read, auto Apply>
Result<BranchOutcome> read_payload_then(CommandFrame& frame, NotebookStore& store) {
  return Apply(frame, store, Read(frame.payload()));
}

// What a kind asks of the applier beyond its branch, told by its own row
// rather than by another list of names; a row may give several, joined by
// `|`.
enum class KindTrait : unsigned {
  none = 0,
  // Its answer reports the math view whether or not the revision rose (a
  // saved view, a data upload's step, so the workspace shows what was saved).
  reports_math_view = 1U << 0,
  // It edits the single polynomial revision, which a notebook with a math
  // document refuses.
  edits_single_revision = 1U << 1,
  // Its answer reports, whether or not its branch changed them: the pages
  // (a reading saved, an extraction adopted: the window takes the new ids
  // from them), the current source (a recognition), the expression draft
  // (saved or recovered), the question draft (saved), the guide's position
  // (a guide's view set).
  reports_pages = 1U << 2,
  reports_source = 1U << 3,
  reports_draft = 1U << 4,
  reports_question_draft = 1U << 5,
  reports_guide_view = 1U << 6,
  // It opens a review batch: its answer names the batch, and it is no
  // action an undo takes back.
  opens_review_batch = 1U << 7,
  // Its answer leaves out its request's messages, which the recognition
  // itself answers.
  leaves_messages_out = 1U << 8,
  // Its admission names its request as the guide's id.
  names_guide = 1U << 9,
  // After its branch the document's sources are reviewed again: a page
  // removed or retaken can leave items without the page versions they were
  // read from.
  reviews_sources = 1U << 10,
};

constexpr KindTrait operator|(KindTrait left, KindTrait right) {
  return static_cast<KindTrait>(static_cast<unsigned>(left) | static_cast<unsigned>(right));
}

// Whether `traits` holds `trait`.
constexpr bool holds_trait(KindTrait traits, KindTrait trait) {
  return (static_cast<unsigned>(traits) & static_cast<unsigned>(trait)) != 0;
}

// The kinds one group of branches serves; the applier matches names exactly.
struct CommandKind {
  std::string_view name;
  CommandBranch branch;
  KindTrait trait = KindTrait::none;
};
using CommandKinds = std::span<const CommandKind>;

}  // namespace kelvra::app
