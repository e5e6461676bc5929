/*
 * Opens, fills and closes edits of a notebook's math document, and builds new item versions for
 * it. Opening checks that the caller's base is the current document, takes a copy of it or makes
 * the first one, and gives the result a fresh id. Listing an accepted item then updates the edited
 * document and the change together, and closing joins the two into what is to be stored. Until
 * then new items and contexts gather in the change, while the state passed in is only read.
 */
#include "app/foundation/seeding.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/document/ids.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "app/scalar_items/context_inputs.h"
#include "app/store/receipts.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// A revision holds a bare polynomial in x or an equation. The bare
// polynomial becomes the definition of p so that it reads as a function of
// x, as the revision meant it.
std::string seed_text(const std::string& expression) {
  // "x^2+1" becomes "p(x)=x^2+1", while "y=2x" already has its equals sign and stays as it is.
  return expression.find('=') == std::string::npos ? "p(x)=" + expression : expression;
}

// The revision's own context. Its parameter is the value of c in the
// polynomial; the letter is looked for anywhere in the text, which also
// finds it inside a word such as "cos": that seed is then refused and kept as
// text.
ContextInputs seed_context_inputs(const MathRevision& revision) {
  ContextInputs inputs;
  inputs.domain = core::JsonGiven<core::Domain>{false, revision.domain};
  // Starts as given-but-null, so a revision without an evaluation argument says so outright; the
  // block below overwrites it when there is one.
  inputs.evaluation_argument = core::JsonGiven<EvaluationArgumentInput>{true, std::nullopt};
  if (revision.evaluation_argument) {
    inputs.evaluation_argument = core::JsonGiven<EvaluationArgumentInput>{
        false, EvaluationArgumentInput{*revision.evaluation_argument, core::JsonBox(nlohmann::json::array())}};
  }
  // The value is passed only when the letter occurs, because a context that gives a value to a
  // symbol absent from the item is refused. Without this test "x^2+1" would lose its meaning and
  // be kept as text.
  if (revision.expression.find('c') != std::string::npos) {
    inputs.given_values = core::JsonGiven<std::vector<GivenValueInput>>{
        false, std::vector<GivenValueInput>{{"c", revision.parameter, std::nullopt}}};
  }
  return inputs;
}

}  // namespace

Result<Document> ensure_math_document(const MathDocumentState& state, MathDocumentChange& change) {
  // An existing document wins even when a current revision is present, so a revision is not seeded
  // a second time, and the change stays untouched.
  if (state.document) return *state.document;

  Document document;
  document.id = new_uuid_text();
  document.notebook_id = state.notebook_id;
  if (!state.current_revision) return document;

  const CurrentRevisionBundle& bundle = *state.current_revision;
  const MathRevision& revision = bundle.revision;
  ProposedScalarItem request_item;
  request_item.text = seed_text(revision.expression);
  request_item.scope_id = new_uuid_text();
  // Written out as a JSON list because new_scalar_item_version refuses sources that are not an
  // array.
  request_item.sources = core::JsonBox(core::write_json_value(bundle.source_refs));

  const ContextInputs inputs = seed_context_inputs(revision);
  const ScalarLine line = read_proposed_line(request_item, inputs);
  auto seeded = new_scalar_item_version(state.notebook_id, request_item, inputs, line);
  if (!seeded) {
    // Starts from empty inputs rather than a copy of the refused ones, and carries only the mode,
    // so neither the value of c nor the evaluation argument is offered again. The same line serves
    // both tries, since text and scope id are unchanged.
    ContextInputs keep_text;
    keep_text.mode = core::JsonGiven<std::string>{false, "keepText"};
    seeded = new_scalar_item_version(state.notebook_id, request_item, keep_text, line);
    if (!seeded) return std::unexpected(std::move(seeded.error()));
  }
  // The student wrote the revision, not the definition made of it.
  seeded->item.authored_text = revision.accepted_input.value_or(revision.expression);

  // The change is appended to only from here on, after the seed has succeeded, so a returned error
  // leaves it as it was.
  if (bundle.draft) change.draft_versions.push_back(*bundle.draft);
  // The reference must be taken before the next line moves the item away.
  document.items.push_back(item_ref_of_version(seeded->item));
  change.items.push_back(std::move(seeded->item));
  if (seeded->context) change.contexts.push_back(std::move(*seeded->context));
  return document;
}

Result<ScalarItemVersion> new_scalar_item_version(std::string_view notebook_id, const ProposedScalarItem& request_item,
                                                  const ContextInputs& explicit_inputs, const ScalarLine& line) {
  auto merged = merge_context_inputs(request_item, line, explicit_inputs);
  if (!merged) return std::unexpected(std::move(merged.error()));
  // The request must carry a text of its own even when the explicit inputs replace it.
  auto request_text = require_text_member(request_item.text, "text");
  if (!request_text) return std::unexpected(std::move(request_text.error()));
  auto scope_id = require_text_member(request_item.scope_id, "scopeId");
  if (!scope_id) return std::unexpected(std::move(scope_id.error()));

  // An explicit text given as null does not count as a replacement: the request's text is used.
  std::string text = merged->text && merged->text->value ? *merged->text->value : std::move(*request_text);
  const bool keep_text = merged->mode && merged->mode->value == "keepText";

  ScalarItemVersion version;
  // Storage for a second reading when the line belongs to another text. The reference below may
  // point into it, so it has to live as long as that reference.
  std::optional<ScalarLine> read_again;
  const ScalarLine& read = scalar_line_as(line, text, *scope_id, read_again);
  // An unreadable text is refused, or with keepText leaves its error as the diagnostic. A readable
  // text under keepText passes both branches and gets no meaning, context or diagnostic.
  if (!read.reading) {
    if (!keep_text) return std::unexpected(math_error_to_app_error(read.reading.error()));
    version.item.interpretation_diagnostic = math_error_to_app_error(read.reading.error());
  } else if (!keep_text) {
    auto context = read_context_inputs(notebook_id, *scope_id, *read.reading, *merged);
    if (!context) return std::unexpected(std::move(context.error()));
    version.item.meaning = scalar_item_meaning(read.reading->item);
    version.item.context_version_id = context->id;
    version.context = std::move(*context);
  }

  // Checked after the reading and the context so that their refusals are answered first, and
  // outside the branches so that it binds kept text too.
  if (!request_item.sources || !(*request_item.sources)->is_array()) return std::unexpected(invalid_data_error());

  // This id names the version and item_id below names the item across its versions. With no parent
  // version set, this is the first version of a new item.
  version.item.id = new_uuid_text();
  version.item.notebook_id = std::string(notebook_id);
  version.item.item_id = new_uuid_text();
  version.item.authored_text = std::move(text);
  version.item.sources.assign((*request_item.sources)->begin(), (*request_item.sources)->end());
  version.item.scope_id = std::move(*scope_id);
  return version;
}

namespace {

Result<MathDocumentEdit> open_current_document_edit(const MathDocumentState& state) {
  MathDocumentEdit edit;
  auto document = ensure_math_document(state, edit.change);
  if (!document) return std::unexpected(std::move(document.error()));
  edit.document = std::move(*document);
  // The document may be a copy that still has the current document's id, so it needs a new one to
  // become a separate version. A first document also gets its id replaced here, and has no parent.
  edit.document.id = new_uuid_text();
  edit.document.parent_id = state.document ? std::optional<std::string>(state.document->id) : std::nullopt;
  return edit;
}

}  // namespace

Result<MathDocumentEdit> open_math_document_edit_at(const MathDocumentState& state, const nlohmann::json& base,
                                                    std::string_view stale) {
  // The comparison is between JSON values: null matches only when there is no document, and a base
  // of another type, such as a number, matches nothing and is answered as stale.
  const nlohmann::json current = state.document ? nlohmann::json(state.document->id) : nlohmann::json(nullptr);
  if (base != current) return std::unexpected(new_app_error("stale_document", stale));
  return open_current_document_edit(state);
}

Result<MathDocumentEdit> open_math_document_edit_at(const MathDocumentState& state,
                                                    const std::optional<core::JsonGiven<std::string>>& base,
                                                    std::string_view stale) {
  if (!base_names_current_document(state, base)) return std::unexpected(new_app_error("stale_document", stale));
  return open_current_document_edit(state);
}

MathDocumentChange close_math_document_edit(const MathDocumentState& state, MathDocumentEdit edit) {
  // Left unset when the notebook had no document, so the change then names no base.
  if (state.document) edit.change.base_document_id = state.document->id;
  edit.change.document = std::move(edit.document);
  // The change is a member of the parameter, not a local of its own, so without std::move it would
  // be copied.
  return std::move(edit.change);
}

Result<const Item*> find_given_item(const MathDocumentState& state,
                                    const std::optional<core::JsonGiven<ItemRef>>& reference) {
  // A null pointer is a successful answer meaning that no item was named, so callers must test the
  // result for an error and then the pointer. A value that is no reference goes on as an empty
  // naming for the lookup to judge.
  if (!core::json_given_not_null(reference)) return nullptr;
  return find_document_item(state, reference->value ? item_naming_of(*reference->value) : ItemNaming{});
}

Result<void> list_accepted_item(const MathDocumentState& state, const Item* replaced, Item item,
                                MathDocumentEdit& edit, std::string_view full) {
  // Ids and notebook set by the caller are overwritten. A replacement keeps the item_id of the old
  // version and names that version as its parent.
  item.id = new_uuid_text();
  item.notebook_id = state.notebook_id;
  item.item_id = replaced != nullptr ? replaced->item_id : new_uuid_text();
  if (replaced != nullptr) item.parent_version_id = replaced->id;
  std::vector<ItemRef>& listed = edit.document.items;
  // The old reference goes before the limit is tested, so a full list still accepts a replacement:
  // with a limit of 100 and 100 listed, it drops to 99 and ends at 100. A new item on the same
  // list is refused.
  if (replaced != nullptr) std::erase_if(listed, [&](const ItemRef& ref) { return ref.item_id == replaced->item_id; });
  if (listed.size() >= state.items_max) {
    return std::unexpected(invalid_request_error(full));
  }
  // The reference and the selected id are read from the item before it is moved into the change.
  listed.push_back(item_ref_of_version(item));
  edit.change.selected_item_id = item.item_id;
  edit.change.items.push_back(std::move(item));
  return {};
}

}  // namespace kelvra::app
