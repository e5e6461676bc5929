/*
 * Loads, checks and writes the item versions of a notebook and the context records those versions
 * name, for whichever context type an InvestigationStore describes. The central step is
 * store_collect_investigation_context, which adds one item version and its context to a shared
 * MathDocumentState; resolving a payload's references, reading a question and rechecking a
 * document all go through it. The state must already hold the notebook id, because the reads take
 * it from there. Writing runs the other way, contexts before the items that name them. Failures
 * travel up as unexpected values, except in the lone-item load, which answers with an empty
 * optional.
 */
#include "app/store/domains/investigation_contexts.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "app/document/item_family_ids.h"
#include "app/document/review_batches.h"
#include "app/json/command_arguments.h"
#include "app/json/counting_json.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "app/json/probability_context_json.h"
#include "app/json/sequences_json.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/guide_store.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// A reference member of a payload: none when absent or null, invalid_data
// when present and not a reference.
template <typename Ref>
Result<std::optional<Ref>> read_investigation_ref(const json& value) {
  if (value.is_null()) return std::optional<Ref>();
  auto ref = parse_record_value<Ref>(value);
  // The parser's own error is dropped for the general one, so a caller sees the same refusal for
  // each malformed reference, whatever was wrong inside it.
  if (!ref) return std::unexpected(invalid_data_error());
  return std::optional<Ref>(std::move(*ref));
}

}  // namespace

// Does not test the family itself; it hands back the shared item for the caller to test. The
// notebook id is required before the version id, so a request lacking both is refused for
// notebookId.
Result<std::shared_ptr<const Item>> store_read_family_tested_item(StoreConnection& connection,
                                                                  const ItemVersionArguments& ids) {
  auto notebook_id = require_text_member(ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto version_id = require_text_member(ids.version_id, "versionId");
  if (!version_id) return std::unexpected(std::move(version_id.error()));
  return store_read_shared_math_item(connection, "math_items", *notebook_id, *version_id);
}

// False means that the item was read and belongs to another family. An absent id or a failed read
// is an error, so callers must not treat the two alike.
Result<bool> store_names_item_of_family(StoreConnection& connection, const ItemVersionArguments& ids,
                                        std::string_view family_id) {
  auto item = store_read_family_tested_item(connection, ids);
  if (!item) return std::unexpected(std::move(item.error()));
  return item_has_family_id(**item, family_id);
}

// The version id decides which item is meant, and both ids of the returned reference come from the
// stored record. Without a version id the answer is an empty optional, given before the notebook
// id is even looked at, so that case reads nothing and cannot fail.
Result<std::optional<ItemRef>> store_name_investigation_item(StoreConnection& connection,
                                                             const ReviewLoadRequest& request,
                                                             std::string_view mismatch) {
  const std::optional<std::string>& version_id = request.ids.version_id;
  if (!version_id) return std::optional<ItemRef>();
  auto notebook_id = require_text_member(request.ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto item = store_read_shared_math_item(connection, "math_items", *notebook_id, *version_id);
  if (!item) return std::unexpected(std::move(item.error()));
  // The item id is optional, but once given it has to agree with the version. If version v7 is
  // stored under item i2, a request for v7 with i2 or with no item id passes, while i3 is refused.
  // An item id that is present but holds no value is refused as well.
  if (const auto& item_id = request.ids.item_id; item_id && !(item_id->value && *item_id->value == (*item)->item_id)) {
    return std::unexpected(invalid_request_error(mismatch));
  }
  return std::optional<ItemRef>(ItemRef{(*item)->item_id, (*item)->id});
}

// The name is settled first, so a mismatched pair of ids fails with the caller's text before the
// review load begins. The load then receives the resolved reference, which may be empty, and the
// request member through which it is to be named.
Result<NamedItemReview> store_load_named_item_review(StoreConnection& connection, const ReviewLoadRequest& request,
                                                     std::string_view mismatch) {
  auto named = store_name_investigation_item(connection, request, mismatch);
  if (!named) return std::unexpected(std::move(named.error()));
  return store_load_item_review_naming(connection, request, std::move(*named), &ReviewLoadRequest::name_item);
}

// Same load for callers that need only the review; the resolved item reference is discarded.
Result<ItemReviewInput> store_load_investigation_item_review(StoreConnection& connection,
                                                             const ReviewLoadRequest& request,
                                                             std::string_view mismatch) {
  auto loaded = store_load_named_item_review(connection, request, mismatch);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return std::move(loaded->review);
}

namespace {

// Whether a request names nothing a review stands on beyond its item: no
// payload of its own, and none of the records a full load looks up for a
// payload.
bool names_item_alone(const ReviewLoadRequest& request) {
  const ReviewLoadPayload& payload = request.payload;
  // The first test compares addresses, not contents: a request whose own_payload() refers to any
  // other object is turned down even if that object is empty. The JSON proof_ref differs from the
  // optionals beside it, since a null there counts as not given.
  if (&request.own_payload() != &payload || request.proof_ref || payload.batch_id || payload.draft_version_id ||
      payload.replace_item || payload.measured_construction || payload.run_id || payload.import_id ||
      core::json_given_not_null(payload.proof_ref)) {
    return false;
  }
  // The stated size must match the list. With fewer entries than 13 the array would end in null
  // pointers, which the test below would dereference. The payload's item is left out on purpose of
  // the rule: it is the one thing the request may name, and the lone-item load reads it.
  const std::array<const core::JsonBox*, 13> named = {
      &payload.passages,         &payload.scope_ref,   &payload.scope,           &payload.system,
      &payload.construction_ref, &payload.source_item, &payload.source_function, &payload.copied_item,
      &payload.data_item,        &payload.membership_model_item, &payload.claim_model_item,
      &payload.model_item,       &payload.guide_case};
  return std::ranges::all_of(named, [](const core::JsonBox* box) { return (*box)->is_null(); });
}

}  // namespace

// Builds the review input from the few records that a lone item needs. Each refusal or failed read
// on the way, including a mismatch of ids, becomes an empty optional, so the result tells that
// this route gave nothing but not why. The notebook id is tested up front because it is
// dereferenced right after.
std::optional<NamedItemReview> store_load_named_item_alone(StoreConnection& connection,
                                                           const ReviewLoadRequest& request,
                                                           NamedItemCollector collect) {
  if (!names_item_alone(request) || !request.ids.notebook_id) return std::nullopt;
  const std::string& notebook_id = *request.ids.notebook_id;
  auto named = store_name_investigation_item(connection, request);
  if (!named) return std::nullopt;
  // This has to be a copy, because the original is moved into the result further down. When the
  // ids name no version, the payload's item fills the copy only, so the result's named member
  // stays empty although an item was collected.
  std::optional<ItemRef> ref = *named;
  if (!ref) {
    auto given = read_investigation_ref<ItemRef>(request.payload.item);
    if (!given || !*given) return std::nullopt;
    ref = std::move(**given);
  }
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::nullopt;
  NamedItemReview loaded{.review = {}, .named = std::move(*named)};
  ItemReviewInput& input = loaded.review;
  input.notebook = std::move(*notebook);
  MathDocumentState& state = input.state;
  state.notebook_id = notebook_id;
  auto document = store_read_current_document(connection, notebook_id);
  // Two different cases end here: the read failed, or it succeeded and found no current document.
  if (!document || !*document) return std::nullopt;
  state.document = std::move(*document);
  // The collector runs when the state holds only the notebook id and the document. Draft, source
  // revision and notation are filled in afterwards, so a collector must not depend on them.
  if (!collect(connection, state, *ref)) return std::nullopt;
  // The full load prepares a batch from the current draft, which refuses a
  // draft of too many statements.
  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft || !review_statements_of(draft->text)) return std::nullopt;
  state.current_draft = std::move(*draft);
  auto ink = store_read_current_source(connection, notebook_id);
  if (!ink) return std::nullopt;
  input.ink_source = std::move(*ink);
  // The id is copied from the source's new place in the input, since the local value has just been
  // moved from. The notation is likewise copied, because the notebook stays in the result.
  state.source_revision_id = input.ink_source.id;
  state.notation = input.notebook.notation;
  return loaded;
}

// Gives the base that a question is checked against: the current draft, the id of the current
// source and the notebook's notation. It sets no document and collects no items; callers add what
// they need. The first failed read ends it, and no partly filled state is returned.
Result<MathDocumentState> store_fresh_question_state(StoreConnection& connection, std::string_view notebook_id) {
  MathDocumentState state;
  state.notebook_id = std::string(notebook_id);
  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  state.current_draft = std::move(*draft);
  auto ink = store_read_current_source(connection, notebook_id);
  if (!ink) return std::unexpected(std::move(ink.error()));
  state.source_revision_id = std::move(ink->id);
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  state.notation = std::move(notebook->notation);
  return state;
}

// Adds one item version to the state and, if the version is of the store's family, the context it
// names together with that context's connected group. Calling it again for the same version adds
// neither a second time. The state is changed step by step, so an error can leave the item in it
// without its context.
template <typename Context>
Result<void> store_collect_investigation_context(StoreConnection& connection, MathDocumentState& state,
                                                 const ItemRef& ref, const InvestigationStore<Context>& store) {
  auto item = store_read_shared_math_item(connection, "math_items", state.notebook_id, ref.version_id);
  if (!item) return std::unexpected(std::move(item.error()));
  const Item& version = **item;
  // The read went by version id alone, so the item id still has to be compared. A reference
  // pairing item i3 with a version stored under i2 is refused here, before anything is added to
  // the state.
  if (version.item_id != ref.item_id || version.id != ref.version_id) {
    return std::unexpected(invalid_request_error("The item identity differs from its version."));
  }
  // This comes before the family test, so items of other families are kept in the state too; they
  // just end successfully on the next line without a context. A family item that names no context,
  // by contrast, is refused.
  if (std::ranges::find(state.items, version.id, &Item::id) == state.items.end()) state.items.push_back(*item);
  if (!item_has_family_id(version, store.family_id)) return {};
  if (!version.context_version_id) return std::unexpected(invalid_request_error(store.absent_context));

  std::vector<Context>& contexts = state.*store.contexts;
  // Several item versions may name one context. If two versions both name c4, the first call reads
  // c4 and its group and the second returns here, so the state lists c4 once.
  if (std::ranges::find(contexts, *version.context_version_id, &Context::id) != contexts.end()) return {};
  auto context = store.read(connection, store.table, state.notebook_id, *version.context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  // The group is loaded before the context is appended. If it fails, the context stays out of the
  // list, and a later call cannot mistake it for one already complete.
  if (context->scalar_scope) {
    if (auto group = store_load_connected_group(connection, state, *context->scalar_scope); !group) return group;
  }
  contexts.push_back(std::move(*context));
  return {};
}

// Collects in a fixed order: family items already in the state, the store's own named items, the
// payload's item and the item it replaces, the store's named records, and last the scope. The
// first failure stops the rest, and what was collected before it remains in the state.
template <typename Context>
Result<void> store_resolve_investigation_refs(StoreConnection& connection, MathDocumentState& state,
                                              const ReviewLoadPayload& payload,
                                              const InvestigationStore<Context>& store) {
  // The list is fixed first: the items collected below are not revisited.
  std::vector<ItemRef> family_items;
  // Collecting may append to state.items, which could invalidate a loop running over that same
  // list, so the ids are copied out and the second loop walks the copy.
  for (const Item& item : state.items) {
    if (item_has_family_id(item, store.family_id)) family_items.push_back(ItemRef{item.item_id, item.id});
  }
  for (const ItemRef& ref : family_items) {
    if (auto collected = store_collect_investigation_context(connection, state, ref, store); !collected) {
      return collected;
    }
  }
  if (store.named_items != nullptr) {
    if (auto named = store.named_items(connection, state, payload); !named) return named;
  }
  const json& replace_item = payload.replace_item ? **payload.replace_item : core::json_null();
  // A missing replace_item stands in as JSON null, and a null reference is skipped, so either or
  // both may be absent. If both name the same version, the second pass reads it again but adds
  // nothing.
  for (const json* named : {&*payload.item, &replace_item}) {
    auto ref = read_investigation_ref<ItemRef>(*named);
    if (!ref) return std::unexpected(std::move(ref.error()));
    if (!*ref) continue;
    if (auto collected = store_collect_investigation_context(connection, state, **ref, store); !collected) {
      return collected;
    }
  }
  // Both hooks are optional, hence the null tests. This one runs after the items, so it can use
  // the items and contexts collected so far.
  if (store.named_records != nullptr) {
    if (auto named = store.named_records(connection, state, payload); !named) return named;
  }
  auto scope = read_investigation_ref<ScopeRef>(payload.scope_ref);
  if (!scope) return std::unexpected(std::move(scope.error()));
  if (*scope) return store_load_connected_group(connection, state, **scope);
  return {};
}

template <typename Context>
Result<void> store_resolve_investigation_source(StoreConnection& connection, MathDocumentState& state,
                                                const ReviewLoadPayload& payload,
                                                const InvestigationStore<Context>& store,
                                                std::span<const InvestigationPayloadResolver> handovers) {
  // More lenient than the other references: any value that is not an object, null or otherwise,
  // means no copied item and succeeds. Only an object that does not parse as a reference is an
  // error.
  if (!payload.copied_item->is_object()) return {};
  auto ref = parse_record_value<ItemRef>(payload.copied_item);
  if (!ref) return std::unexpected(invalid_data_error());
  if (auto collected = store_collect_investigation_context(connection, state, *ref, store); !collected) {
    return collected;
  }
  // The handovers get a payload built from the copied item's two ids alone, not the request's
  // payload. They run in the order given, on the state that already holds the copied item, and the
  // first failure ends the run.
  const ReviewLoadPayload named =
      review_load_payload_of_item(json{{"itemId", ref->item_id}, {"versionId", ref->version_id}});
  for (const InvestigationPayloadResolver handover : handovers) {
    if (auto handed = handover(connection, state, named); !handed) return handed;
  }
  return {};
}

// Puts the chosen guide case and its snapshot into the state's pending derivation, provided the
// attempt belongs to the given profile. No guide case, or an attempt of another profile, leaves
// the state untouched and still succeeds, so success does not mean that something was captured.
Result<void> store_capture_investigation_guide_case(StoreConnection& connection, MathDocumentState& state,
                                                    const ReviewLoadPayload& payload, std::string_view profile_id) {
  const json& guide_case = payload.guide_case;
  if (guide_case.is_null()) return {};
  auto guide_id = require_text_field(guide_case, "guideId");
  if (!guide_id) return std::unexpected(std::move(guide_id.error()));
  auto attempt = store_read_guide_attempt(connection, state.notebook_id, *guide_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  const json& profile = core::json_member_or_null(core::json_member_or_null(*attempt, "anchor"), "profile");
  const std::string* attempt_profile = core::json_text_member(profile, "id");
  // Tested before the cases are searched, so a case from another profile is passed over instead of
  // being refused as not captured. An attempt for which no profile id is found counts as another
  // profile.
  if (attempt_profile == nullptr || *attempt_profile != profile_id) return {};
  const json& cases = core::json_member_or_null(core::json_member_or_null(*attempt, "result"), "cases");
  // A cases member that is not an array is handled like a list without the chosen case: both give
  // a null pointer and the refusal below.
  const json* found =
      cases.is_array() ? find_case_by_case_id(guide_case, cases.get_ref<const json::array_t&>()) : nullptr;
  if (found == nullptr) return std::unexpected(invalid_request_error("Choose a captured guide case."));
  state.pending_derivation =
      json{{"guideCase", guide_case}, {"snapshot", core::json_member_or_null(*found, "snapshot")}};
  return {};
}

// Each context is checked for its notebook and turned into text before its own insert, not all of
// them ahead of the first. With three contexts of which the second belongs elsewhere, the first
// has been inserted, the second is refused and the third is not reached; nothing is undone here.
template <typename Context>
Result<void> store_write_investigation_contexts(StoreConnection& connection, std::string_view notebook_id,
                                                const std::vector<Context>& contexts,
                                                const InvestigationStore<Context>& store) {
  for (const Context& context : contexts) {
    if (context.notebook_id != notebook_id) return std::unexpected(invalid_request_error(store.other_notebook));
    auto text = record_json_text(context);
    if (!text) return std::unexpected(std::move(text.error()));
    if (auto saved = store.insert(connection, store.table, notebook_id, context.id, *text); !saved) return saved;
  }
  return {};
}

// Looks only at items already in the state, so the item must have been collected first. A version
// that is not there and one that names another context get the same refusal, and so does one with
// no context, because an empty optional never equals a filled one. The item id is not compared;
// collecting does that.
Result<void> check_question_item_context(const MathDocumentState& state, const ItemRef& item,
                                         std::string_view context_id, std::string_view mismatch) {
  const auto found = std::ranges::find(state.items, item.version_id, &Item::id);
  if (found == state.items.end() || found->context_version_id != std::optional<std::string>(context_id)) {
    return std::unexpected(invalid_request_error(mismatch));
  }
  return {};
}

namespace {

// Whether the document lists an item version of the family that reads; the
// scan stops at the first.
bool lists_readable_item_of_family(StoreConnection& connection, std::string_view notebook_id,
                                   const Document& document, std::string_view family_id) {
  // A failed read counts as no match and its error is dropped, so one unreadable item does not
  // stop the search for a readable one.
  return std::ranges::any_of(document.items, [&](const ItemRef& ref) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, ref.version_id);
    return item && item_has_family_id(**item, family_id);
  });
}

}  // namespace

// Lets the given check revise a document's items against the current draft, source and notation,
// then stores the new contexts and items it produced. The caller's document is replaced only after
// all writes have succeeded, so on an error it is as it was.
template <typename Context>
Result<bool> store_recheck_investigation_items(StoreConnection& connection, std::string_view notebook_id,
                                               Document& document, const InvestigationStore<Context>& store,
                                               std::vector<Context> MathDocumentChange::*written,
                                               InvestigationLinkCheck check) {
  // A document without a readable item of this family ends here, before the state is built. Once
  // there is one, the loop below collects each listed item of whatever family, and a read that
  // fails there is reported, not skipped.
  if (!lists_readable_item_of_family(connection, notebook_id, document, store.family_id)) return false;
  auto state = store_fresh_question_state(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  state->document = document;
  for (const ItemRef& ref : document.items) {
    if (auto collected = store_collect_investigation_context(connection, *state, ref, store); !collected) {
      return std::unexpected(std::move(collected.error()));
    }
  }
  MathDocumentChange change;
  // The change starts from a copy of the document, so a check that alters nothing gives the same
  // document back. The check must leave this member filled, because it is dereferenced at the end.
  change.document = document;
  if (auto checked = check(*state, change); !checked) return std::unexpected(std::move(checked.error()));
  // A new item version names its new context, so the contexts go first.
  if (auto saved = store_write_investigation_contexts(connection, notebook_id, change.*written, store); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  for (const Item& item : change.items) {
    auto text = wire_write_item_json(item);
    if (!text) return std::unexpected(invalid_data_error());
    // Items go through the same insert function as the contexts, with the table name telling them
    // apart.
    if (auto saved = store.insert(connection, "math_items", notebook_id, item.id, *text); !saved) {
      return std::unexpected(std::move(saved.error()));
    }
  }
  document = std::move(*change.document);
  // Only new item versions count. A check that adds contexts but no items has them written, yet
  // the answer is false.
  return !change.items.empty();
}

// Gives the state for one question: the fresh base plus the item and, for an item of the store's
// family, its context. Collecting has to precede the check, which searches the state's items. The
// state's document is not filled in, unlike in the recheck.
template <typename Context>
Result<MathDocumentState> store_read_investigation_question(StoreConnection& connection,
                                                            std::string_view notebook_id, const ItemRef& item,
                                                            std::string_view context_id,
                                                            const InvestigationStore<Context>& store,
                                                            std::string_view mismatch) {
  auto state = store_fresh_question_state(connection, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  if (auto collected = store_collect_investigation_context(connection, *state, item, store); !collected) {
    return std::unexpected(std::move(collected.error()));
  }
  if (auto checked = check_question_item_context(*state, item, context_id, mismatch); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return state;
}

// The templates are defined in this source file, so other source files can link only against the
// instantiations listed from here on. A new context type needs its own line for each template that
// is called with it.
template Result<void> store_collect_investigation_context(StoreConnection&, MathDocumentState&, const ItemRef&,
                                                          const InvestigationStore<IntegerContext>&);
template Result<void> store_collect_investigation_context(StoreConnection&, MathDocumentState&, const ItemRef&,
                                                          const InvestigationStore<SequenceContext>&);
template Result<void> store_resolve_investigation_refs(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&,
                                                       const InvestigationStore<IntegerContext>&);
template Result<void> store_resolve_investigation_refs(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&,
                                                       const InvestigationStore<SequenceContext>&);
template Result<void> store_write_investigation_contexts(StoreConnection&, std::string_view,
                                                         const std::vector<IntegerContext>&,
                                                         const InvestigationStore<IntegerContext>&);
template Result<void> store_write_investigation_contexts(StoreConnection&, std::string_view,
                                                         const std::vector<SequenceContext>&,
                                                         const InvestigationStore<SequenceContext>&);
template Result<MathDocumentState> store_read_investigation_question(StoreConnection&, std::string_view,
                                                                     const ItemRef&, std::string_view,
                                                                     const InvestigationStore<IntegerContext>&,
                                                                     std::string_view);
template Result<MathDocumentState> store_read_investigation_question(StoreConnection&, std::string_view,
                                                                     const ItemRef&, std::string_view,
                                                                     const InvestigationStore<SequenceContext>&,
                                                                     std::string_view);
template Result<void> store_collect_investigation_context(StoreConnection&, MathDocumentState&, const ItemRef&,
                                                          const InvestigationStore<CountingContext>&);
template Result<MathDocumentState> store_read_investigation_question(StoreConnection&, std::string_view,
                                                                     const ItemRef&, std::string_view,
                                                                     const InvestigationStore<CountingContext>&,
                                                                     std::string_view);
template Result<MathDocumentState> store_read_investigation_question(StoreConnection&, std::string_view,
                                                                     const ItemRef&, std::string_view,
                                                                     const InvestigationStore<ProbabilityContext>&,
                                                                     std::string_view);
template Result<void> store_resolve_investigation_refs(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&,
                                                       const InvestigationStore<CountingContext>&);
template Result<void> store_write_investigation_contexts(StoreConnection&, std::string_view,
                                                         const std::vector<CountingContext>&,
                                                         const InvestigationStore<CountingContext>&);
// The copied-item step is instantiated for counting and probability contexts only; using it with
// integer or sequence contexts elsewhere would fail at link time until a line is added.
template Result<void> store_resolve_investigation_source(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&,
                                                         const InvestigationStore<CountingContext>&,
                                                         std::span<const InvestigationPayloadResolver>);
template Result<void> store_collect_investigation_context(StoreConnection&, MathDocumentState&, const ItemRef&,
                                                          const InvestigationStore<ProbabilityContext>&);
template Result<void> store_resolve_investigation_refs(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&,
                                                       const InvestigationStore<ProbabilityContext>&);
template Result<void> store_write_investigation_contexts(StoreConnection&, std::string_view,
                                                         const std::vector<ProbabilityContext>&,
                                                         const InvestigationStore<ProbabilityContext>&);
template Result<void> store_resolve_investigation_source(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&,
                                                         const InvestigationStore<ProbabilityContext>&,
                                                         std::span<const InvestigationPayloadResolver>);

// The member pointer must have the same context type as the store, since both are deduced from one
// template parameter; mixing two families therefore does not compile.
template Result<bool> store_recheck_investigation_items(StoreConnection&, std::string_view, Document&,
                                                        const InvestigationStore<SequenceContext>&,
                                                        std::vector<SequenceContext> MathDocumentChange::*,
                                                        InvestigationLinkCheck);
template Result<bool> store_recheck_investigation_items(StoreConnection&, std::string_view, Document&,
                                                        const InvestigationStore<IntegerContext>&,
                                                        std::vector<IntegerContext> MathDocumentChange::*,
                                                        InvestigationLinkCheck);
template Result<bool> store_recheck_investigation_items(StoreConnection&, std::string_view, Document&,
                                                        const InvestigationStore<CountingContext>&,
                                                        std::vector<CountingContext> MathDocumentChange::*,
                                                        InvestigationLinkCheck);
template Result<bool> store_recheck_investigation_items(StoreConnection&, std::string_view, Document&,
                                                        const InvestigationStore<ProbabilityContext>&,
                                                        std::vector<ProbabilityContext> MathDocumentChange::*,
                                                        InvestigationLinkCheck);

}  // namespace kelvra::app
