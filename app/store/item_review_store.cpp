/*
 * Gathers from the store what a review of proposed items, or an operation on current ones, needs
 * to know about a notebook, and hands it over as one state value. The full review load runs in a
 * fixed order: document with items, contexts and steps, then references, draft, batch,
 * replacement, further references, and last the revision and ink. Later stages read what earlier
 * ones put into the shared state, so the order matters. The lighter operation load takes the
 * document, its items and contexts only, and keeps the result with the connection for reuse. A
 * failed read ends either load with its error, and the partly filled state is dropped.
 */
#include "app/store/item_review_store.h"

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/draft_text.h"
#include "app/document/item_family_ids.h"
#include "app/document/review_batches.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/data.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/logic.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/drafts.h"
#include "app/store/math_document_store.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/text/text_memo.h"

namespace kelvra::app {

namespace {

// A stored scalar context, or nothing for a context of kind "logic", which
// belongs to the logic workspace.
Result<std::optional<Context>> parse_document_context(std::string_view text) {
  // The result depends on the stored text alone, so one memo can serve calls from different
  // notebooks and connections.
  static core::TextMemo<std::optional<Context>> memo;
  return memo.parse(text, [](std::string_view stored) -> Result<std::optional<Context>> {
    auto generic = parse_stored_json(stored);
    if (!generic) return std::unexpected(std::move(generic.error()));
    // The kind is looked at in the generic JSON first, so that a logic context does not reach the
    // scalar record parser below. Text without a kind goes on to that parser.
    if (const std::string* kind = core::json_text_member(*generic, "kind"); kind != nullptr && *kind == "logic") {
      // An empty optional is a success here, distinct from the error of a failed parse; callers
      // have to test for it before using the context.
      return std::optional<Context>();
    }
    auto context = parse_stored_record<Context>(stored);
    if (!context) return std::unexpected(std::move(context.error()));
    return std::optional<Context>(std::move(*context));
  });
}

// Contexts are versioned rows, written once: a context read on a
// connection is kept with it, as the items are.
Result<std::shared_ptr<const std::optional<Context>>> read_document_context(StoreConnection& connection,
                                                                            const std::string& notebook_id,
                                                                            const std::string& context_id) {
  // The separator keeps the parts apart: without it, notebook "a" with context "bc" and notebook
  // "ab" with context "c" would share a key.
  std::string key = "document context\x1f" + notebook_id + "\x1f" + context_id;
  // Only the pointer is tested. A kept logic context is a non-null pointer to an empty optional,
  // so it counts as found and is not read again.
  if (auto kept = store_find_derived_as<std::optional<Context>>(connection, key)) return kept;
  auto text = store_read_record_text(connection, "math_contexts", notebook_id, context_id);
  if (!text) return std::unexpected(std::move(text.error()));
  auto context = parse_document_context(*text);
  if (!context) return std::unexpected(std::move(context.error()));
  auto shared = std::make_shared<const std::optional<Context>>(std::move(*context));
  // Errors have returned by now, so a failed read or parse is not kept and the next call tries
  // again. The table named here is the one the value was read from; a value built from more tables
  // has to name them too.
  store_keep_derived(connection, {"math_contexts"}, std::move(key), shared);
  return shared;
}

// The document's items and their scalar contexts, in document order.
Result<void> load_document_items(StoreConnection& connection, const std::string& notebook_id,
                                 MathDocumentState& state) {
  auto document = store_read_current_document(connection, notebook_id);
  if (!document) return std::unexpected(std::move(document.error()));
  state.document = std::move(*document);
  // A notebook without a document is a success that leaves the items and contexts empty, so
  // callers must check state.document before they rely on it.
  if (!state.document) return {};
  state.items.reserve(state.document->items.size());
  for (const ItemRef& ref : state.document->items) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, ref.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    state.items.push_back(std::move(*item));
  }
  // The contexts do not line up with the items by index: items without a scalar context add
  // nothing, and two items naming the same context version add it twice. For items scalar, logic,
  // scalar the list holds at most two entries.
  for (const Item& item : state.items) {
    if (!has_scalar_context(item)) continue;
    auto context = read_document_context(connection, notebook_id, *item.context_version_id);
    if (!context) return std::unexpected(std::move(context.error()));
    // The layers are the result, the shared pointer and the optional. The context is copied
    // because the kept one is const and shared with other readers of this connection.
    if (**context) state.contexts.push_back(***context);
  }
  return {};
}

// The document's items, their scalar contexts and its steps.
Result<void> load_review_document(StoreConnection& connection, const std::string& notebook_id,
                                  MathDocumentState& state) {
  // One return covers two cases: the error of a failed load, and the success of a notebook without
  // a document, which has no steps to read.
  if (auto loaded = load_document_items(connection, notebook_id, state); !loaded || !state.document) return loaded;
  state.steps.reserve(state.document->working_step_ids.size());
  for (const std::string& step_id : state.document->working_step_ids) {
    auto step = store_read_working_step(connection, "math_steps", notebook_id, step_id);
    // One step that can't be read fails the whole load, so a state that is returned holds a step
    // for each listed id, in the same order.
    if (!step) return std::unexpected(std::move(step.error()));
    state.steps.push_back(std::move(*step));
  }
  return {};
}

// The batch of the selected passages: each passage's text is prepared on its
// own, citing only that passage, and the proposed items are gathered under
// the id of one preparation.
Result<Batch> batch_from_passages(StoreConnection& connection, const std::string& notebook_id,
                                  const std::optional<std::string>& base_document_id, const nlohmann::json& given) {
  auto passages = core::read_json_value<std::vector<PagePassage>>(given);
  if (!passages) return std::unexpected(invalid_data_error());
  // The texts are matched to the passages by index in the loop below, so both lists must have the
  // same order and length.
  auto texts = store_check_page_passages(connection, notebook_id, *passages, true);
  if (!texts) return std::unexpected(std::move(texts.error()));
  // Prepared from an empty text, this batch supplies the id and everything else outside the items;
  // of the later parts only the items are used. An empty passage list returns it as it is.
  auto batch = review_batch_from_reading(notebook_id, base_document_id, std::nullopt, "", {});
  if (!batch) return batch;
  for (std::size_t index = 0; index < passages->size(); ++index) {
    nlohmann::json source = wire_write_page_passage_value((*passages)[index]);
    source["kind"] = "page";
    auto part = review_batch_from_reading(notebook_id, base_document_id, std::nullopt, (*texts)[index],
                                          {std::move(source)});
    if (!part) return part;
    // The sum is checked before anything is appended, so a part goes in whole or the request is
    // refused. With the limit of 32, 30 gathered items and a part of 2 pass, while a part of 3
    // makes 33 and fails.
    if (batch->items.size() + part->items.size() > kMaxReviewStatements) {
      return std::unexpected(
          new_app_error("review_limit", "Select at most 32 items per review. The complete reading stays saved."));
    }
    for (nlohmann::json& item : part->items) batch->items.push_back(std::move(item));
  }
  return batch;
}

// Picks the batch by precedence: a named stored batch, then selected passages, then the text of
// the draft. The state must already hold the document, whose id becomes the base of a new batch,
// and the draft.
Result<Batch> load_review_batch(StoreConnection& connection, const std::string& notebook_id,
                                const ReviewLoadPayload& payload, const MathDocumentState& state) {
  const std::optional<std::string> base_document_id =
      state.document ? std::optional<std::string>(state.document->id) : std::nullopt;
  if (payload.batch_id) return store_read_review_batch(connection, notebook_id, *payload.batch_id);
  // The test is for an array, not for content: an empty array still takes this branch and does not
  // fall back to the draft.
  if (payload.passages->is_array()) {
    return batch_from_passages(connection, notebook_id, base_document_id, payload.passages);
  }
  return review_batch_from_reading(notebook_id, base_document_id, state.current_draft.id, state.current_draft.text,
                                   source_refs_of_input(state.current_draft));
}

// Marks the batch's only proposed item as the new version of a current item:
// it keeps the replaced version's scope and sources, and its context as it
// was.
Result<void> mark_replacement(StoreConnection& connection, const std::string& notebook_id,
                              const nlohmann::json& replace_item, MathDocumentState& state) {
  auto version_id = require_text_field(replace_item, "versionId");
  if (!version_id) return std::unexpected(std::move(version_id.error()));
  auto replaced = store_read_math_item(connection, "math_items", notebook_id, *version_id);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  const std::string* item_id = core::json_text_member(replace_item, "itemId");
  const ItemRef ref{replaced->item_id, replaced->id};
  // The version's row can be read even after the document has moved on, so reading it proves
  // nothing about being current. The requested item id must match the row, and the pair must be
  // listed: version "a-v" of item "a" asked for as item "b" is stale, as is an older version of
  // "a". The document is tested before its items are searched.
  const bool current = item_id != nullptr && *item_id == replaced->item_id && state.document &&
                       std::ranges::find(state.document->items, ref) != state.document->items.end();
  if (!current) return std::unexpected(new_app_error("stale_item", "Choose a current item to review."));
  // Exactly one item is required, which also makes the front() below valid; an empty batch is
  // refused like one of two.
  if (!state.batch || state.batch->items.size() != 1) {
    return std::unexpected(invalid_request_error("Review one replacement item at a time."));
  }
  nlohmann::json& proposed = state.batch->items.front();
  if (!proposed.is_object()) return std::unexpected(invalid_data_error());
  // These assignments overwrite what the proposal held under the same names. Scope and sources
  // come from the stored row, not from the request.
  proposed["replaceItem"] = replace_item;
  proposed["scopeId"] = replaced->scope_id;
  proposed["sources"] = nlohmann::json(replaced->sources);
  if (replaced->context_version_id) {
    // The context is carried over as stored JSON, without going through the scalar parser, so its
    // kind does not matter here.
    auto context = store_read_record_json(connection, "math_contexts", notebook_id, *replaced->context_version_id);
    if (!context) return std::unexpected(std::move(context.error()));
    proposed["previousContext"] = std::move(*context);
  }
  return {};
}

}  // namespace

// Looks in two places before loading: first under the notebook alone, valid while the store is
// unchanged, then under the notebook, document head and notation. The state returned has no steps,
// draft or batch filled in.
Result<std::shared_ptr<const MathDocumentState>> store_load_operation_state(StoreConnection& connection,
                                                                            const ItemVersionArguments& ids) {
  auto notebook_id = require_text_member(ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  // Questions asked one after another of a store that has not changed
  // between them share the state the first one loaded.
  std::string unchanged_key = "operation state\x1f" + *notebook_id;
  // A hit here answers without reading even the notebook row or the document head.
  if (auto kept = store_find_unchanged_as<MathDocumentState>(connection, unchanged_key)) return kept;
  auto notebook = store_read_notebook(connection, *notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  auto head = store_read_document_head(connection, *notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  // The notation is the notebook's, which can change; the rest follows from
  // the document version alone.
  std::string key = "operation-state\x1f";
  // A notebook without a document has an empty head part. Since the notation is in the key,
  // changing it leads to another entry, and the list of tables below needs no notebook table.
  key.append(*notebook_id).append(1, '\x1f').append(head->value_or("")).append(1, '\x1f').append(notebook->notation);
  if (auto kept = store_find_derived_as<MathDocumentState>(connection, key)) {
    // Puts the state back under the shorter key, so that the next question can skip the two reads
    // above until the store changes again.
    store_keep_unchanged(connection, std::move(unchanged_key), kept);
    return kept;
  }
  auto state = std::make_shared<MathDocumentState>();
  state->notebook_id = *notebook_id;
  state->notation = notebook->notation;
  if (auto loaded = load_document_items(connection, *notebook_id, *state); !loaded) {
    return std::unexpected(std::move(loaded.error()));
  }
  // From here on the state is const, because later callers on this connection receive the same
  // object.
  std::shared_ptr<const MathDocumentState> shared = std::move(state);
  store_keep_derived(connection, {"math_documents", "math_items", "math_contexts"}, std::move(key),
                     shared);
  store_keep_unchanged(connection, std::move(unchanged_key), shared);
  return shared;
}

// Loads the review with an item reference written into the request by the given setter, and
// returns that reference beside the review. Without a reference the request is loaded as it came
// and the setter is not called.
Result<NamedItemReview> store_load_item_review_naming(StoreConnection& connection, const ReviewLoadRequest& request,
                                                      std::optional<ItemRef> named,
                                                      void (ReviewLoadRequest::*name)(const ItemRef&)) {
  auto review = [&] {
    if (!named) return store_load_item_review(connection, request);
    // The setter changes the request, so it works on a copy and the caller's stays as it was.
    ReviewLoadRequest naming = request;
    (naming.*name)(*named);
    return store_load_item_review(connection, naming);
  }();
  if (!review) return std::unexpected(std::move(review.error()));
  return NamedItemReview{.review = std::move(*review), .named = std::move(named)};
}

// Builds the whole review input afresh on each call; unlike the operation state, the assembled
// result is not kept.
Result<ItemReviewInput> store_load_item_review(StoreConnection& connection, const ReviewLoadRequest& request) {
  auto notebook_id = require_text_member(request.ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto notebook = store_read_notebook(connection, *notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));

  ItemReviewInput input;
  input.notebook = std::move(*notebook);
  // An alias into the input: what the stages below write to the state is already part of the value
  // returned.
  MathDocumentState& state = input.state;
  state.notebook_id = *notebook_id;
  if (auto loaded = load_review_document(connection, *notebook_id, state); !loaded) {
    return std::unexpected(std::move(loaded.error()));
  }

  const ReviewLoadPayload& payload = request.payload;
  // These three resolvers run once the document, items and steps are loaded, while the draft and
  // batch are still unset.
  if (auto proofs = store_resolve_logic_proof_refs(connection, state, std::nullopt); !proofs) {
    return std::unexpected(std::move(proofs.error()));
  }
  if (auto groups = store_resolve_connected_refs(connection, state, payload); !groups) {
    return std::unexpected(std::move(groups.error()));
  }
  if (auto constructions = store_resolve_construction_refs(connection, state, payload); !constructions) {
    return std::unexpected(std::move(constructions.error()));
  }

  // A draft version named by the payload wins over the notebook's current draft.
  auto draft = payload.draft_version_id
                   ? store_read_draft_version(connection, "draft_versions", *notebook_id, *payload.draft_version_id)
                   : store_read_current_draft(connection, *notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  state.current_draft = std::move(*draft);

  // Has to follow the draft, whose id, text and sources it may use, and precede the replacement,
  // which edits the batch's item.
  auto batch = load_review_batch(connection, *notebook_id, payload, state);
  if (!batch) return std::unexpected(std::move(batch.error()));
  state.batch = std::move(*batch);

  if (const std::optional<nlohmann::json> replace_item = replace_item_when_plain(payload)) {
    if (auto marked = mark_replacement(connection, *notebook_id, *replace_item, state); !marked) {
      return std::unexpected(std::move(marked.error()));
    }
  }

  // The investigation items come after a plain replacement is marked, so a
  // scalar item's replacement is refused in its own words first.
  if (auto sequences = SequenceStore::resolve_payload_refs(connection, state, payload); !sequences) {
    return std::unexpected(std::move(sequences.error()));
  }
  if (auto integers = IntegerStore::resolve_payload_refs(connection, state, payload); !integers) {
    return std::unexpected(std::move(integers.error()));
  }
  if (auto counting = store_resolve_counting_payload_refs(connection, state, payload); !counting) {
    return std::unexpected(std::move(counting.error()));
  }
  if (auto probability = store_resolve_probability_payload_refs(connection, state, payload); !probability) {
    return std::unexpected(std::move(probability.error()));
  }
  if (auto data = store_resolve_data_payload_refs(connection, input, payload); !data) {
    return std::unexpected(std::move(data.error()));
  }
  // The current revision is looked up only for a notebook that has a math revision but no
  // document; otherwise the field stays unset.
  if (!state.document && input.notebook.current_math_revision_id) {
    auto found = store_find_draft_for_math(connection, *notebook_id, *input.notebook.current_math_revision_id);
    if (!found) return std::unexpected(std::move(found.error()));
    // The found sources are moved one by one into boxes, as the bundle holds them in another
    // element type; found is owned here and not read for them again.
    std::vector<core::JsonBox> sources(std::make_move_iterator(found->sources.begin()),
                                       std::make_move_iterator(found->sources.end()));
    state.current_revision = CurrentRevisionBundle{
        .revision = std::move(found->revision), .source_refs = std::move(sources), .draft = std::move(found->new_draft)};
  }

  auto ink = store_read_current_source(connection, *notebook_id);
  if (!ink) return std::unexpected(std::move(ink.error()));
  input.ink_source = std::move(*ink);
  // The source revision and notation are filled in last, so a stage above that needs the notation
  // has to take it from the notebook.
  state.source_revision_id = input.ink_source.id;
  state.notation = input.notebook.notation;
  return input;
}

}  // namespace kelvra::app
