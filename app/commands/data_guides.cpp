/*
 * Carries a guide on a data item from its capture to its use. The capture freezes the item and the
 * question into a guide anchor without the item's rows; add_data_guide_chunks loads those rows
 * again for a stored snapshot; applying a case turns a passed card's calculation into a new item
 * view. Applying therefore prepares a view update and no change to the observations. Each store
 * access is a separate call, so the apply step rechecks the stored guide against the current
 * document and item before it prepares its change.
 */
#include "app/commands/data_guides.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/investigation_guides.h"
#include "app/foundation/data/captured.h"
#include "app/foundation/data/views.h"
#include "app/guides/guide_finders.h"
#include "app/identity/data.h"
#include "app/json/command_arguments.h"
#include "app/json/guide_json.h"
#include "app/service/computation.h"
#include "app/store/command_applier.h"
#include "app/store/document_change.h"
#include "app/store/domains/data.h"
#include "app/store/item_review_store.h"
#include "app/store/view_investigation.h"
#include "core/data/filters.h"
#include "core/data/recipe_json.h"
#include "core/data/specification.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// The column ids a data analysis names, in the order the view takes them
// over; a pair's x column is shown as the view's column.
constexpr std::array<std::string_view, 4> kGuidedViewColumns = {"columnId", "groupColumnId", "xColumnId",
                                                                 "yColumnId"};

// The request the item is loaded and captured with: the arguments of the
// selection asked about, on the payload's item of this notebook.
json data_guide_request(const json& args) {
  const json& payload = core::json_member_or_null(args, "payload");
  // A payload without a selection, or without any question context, ends up as null here, and the
  // request then starts from an empty object.
  const json& arguments = core::json_member_or_null(
      core::json_member_or_null(core::json_member_or_null(payload, "questionContext"), "selection"), "arguments");
  json request = arguments.is_object() ? arguments : json::object();
  // The item and the notebook are set after the arguments are copied, so they override whatever
  // the selection carried. Arguments naming item A and column "c", sent with payload item B, give
  // a request on item B with column "c".
  request["item"] = core::json_member_or_null(payload, "item");
  request["notebookId"] = core::json_member_or_null(args, "notebookId");
  return request;
}

// The payload's own data selection when it belongs to the captured item and
// context; else the item in its captured context.
Result<json> data_guide_question_context(const json& payload, const json& captured) {
  const json& item = core::json_member_or_null(payload, "item");
  const json& context_id = core::json_member_or_null(core::json_member_or_null(captured, "context"), "id");
  const json& given = core::json_member_or_null(payload, "questionContext");
  const std::string* kind = core::json_text_member(given, "kind");
  // Any other kind of context, or none, is not refused: the question is then taken to be about the
  // item as a whole.
  if (kind == nullptr || *kind != "dataSelection") {
    return core::json_object_of("contextVersionId", context_id, "itemRef", item, "kind", "item");
  }
  // Both parts have to match. A selection on the right item but from another context is refused,
  // as it may point at something the captured context does not have.
  if (core::json_member_or_null(given, "itemRef") != item || core::json_member_or_null(given, "contextId") != context_id) {
    return std::unexpected(new_app_error("stale_context", "Choose this Data version's selection."));
  }
  return given;
}

// The card's calculation must be one of the captured item: its own item,
// a recipe the item's columns can run, and columns the item has. A stored
// guide may come from a restored copy, so nothing of it is taken on trust.
Result<void> check_guided_recipe(const Item& item, const json& arguments) {
  if (!arguments.is_object()) return std::unexpected(invalid_data_error());
  // The whole reference is compared, so another version of the same item is refused as well.
  if (core::json_member_or_null(arguments, "item") != core::json_object_of("itemId", item.item_id, "versionId", item.id)) {
    return std::unexpected(invalid_data_error());
  }
  auto specification = read_data_item_specification(item);
  if (!specification) return std::unexpected(invalid_data_error());
  auto recipe = core::data::data_read_recipe(arguments);
  if (!recipe) return std::unexpected(invalid_data_error());
  // A filter may be absent or present as null; both mean that there is nothing to validate. Only a
  // real filter is checked against the item's columns.
  if (recipe->filter && !(*recipe->filter)->is_null() &&
      !core::data::data_validate_filter(*specification, **recipe->filter)) {
    return std::unexpected(invalid_data_error());
  }
  // A recipe without a column list gives an empty vector, so the loop does nothing and the recipe
  // passes.
  for (const std::string& column : recipe->selected_columns.value_or(std::vector<std::string>{})) {
    if (!core::data::find_schema_column(*specification, column)) return std::unexpected(invalid_data_error());
  }
  // These are the same keys that guided_data_item_view copies, so a column cannot reach the view
  // unchecked. An absent key is skipped, but one that is present as null or as a number is
  // refused.
  for (std::string_view key : kGuidedViewColumns) {
    const json* column = core::json_member(arguments, key);
    if (column == nullptr) continue;
    if (!column->is_string() || !core::data::find_schema_column(*specification, column->get_ref<const std::string&>())) {
      return std::unexpected(invalid_data_error());
    }
  }
  return {};
}

// The item view that opens the card's analysis.
json guided_data_item_view(const json& arguments) {
  json view = core::json_object_of("calculations", json::array({arguments}), "lens", "distribution", "recipe",
                                   core::json_member_or_null(arguments, "recipe"));
  // The order of the keys matters, because "columnId" and "xColumnId" write to the same member and
  // the later one wins. Arguments with columnId "a", xColumnId "b" and yColumnId "c" give a view
  // with columnId "b" and yColumnId "c", and no xColumnId.
  for (std::string_view key : kGuidedViewColumns) {
    const json* column = core::json_member(arguments, key);
    if (column == nullptr) continue;
    view[key == "xColumnId" ? std::string("columnId") : std::string(key)] = *column;
  }
  return view;
}

// The stored view generation plus one; 1 when none is stored or it is no
// count.
std::uint64_t next_data_view_generation(const json& state) {
  const std::optional<std::uint64_t> stored = core::json_as_unsigned(core::json_member_or_null(state, "generation"));
  // A stored 4 gives 5; a stored 0 gives 1, the same as no stored generation.
  return stored ? *stored + 1 : 1;
}

}  // namespace

// `args` and `view` are references that are used again after the computation has been awaited, so
// the caller has to keep both alive until this task is done.
Task<Result<std::optional<nlohmann::json>>> capture_data_guide(ServiceHandle service, const nlohmann::json& args,
                                                               const OpenNotebookView& view) {
  auto named = payload_names_family_item(*service, args, &read_item_version_then<store_is_data_item>);
  if (!named) co_return std::unexpected(std::move(named.error()));
  // An empty optional is no failure: it says that the payload's item is not a data item.
  if (!*named) co_return std::nullopt;

  const json& payload = core::json_member_or_null(args, "payload");
  json request = data_guide_request(args);
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_data_item_review(store.connection, read_review_load_request(request));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  // The item is read at the notebook's current ink.
  if (review->state.source_revision_id.empty()) review->state.source_revision_id = review->ink_source.id;
  // The state and the request are moved into the closure, so the blocking worker owns all it reads
  // and the store is not held while it runs. Nothing below may use review->state.
  auto capture = [state = std::move(review->state), request = std::move(request)]() {
    return build_data_guide_kernel(state, read_data_request(request));
  };
  auto captured = co_await run_blocking_computation(*service, std::move(capture));
  if (!captured) co_return std::unexpected(std::move(captured.error()));
  // The rows stay out of the stored request; the check gets them afresh.
  captured->erase("localChunks");
  // The version is taken from what was captured, not from the payload, so the anchor names the
  // item that was really read.
  auto version = require_text_field(core::json_member_or_null(*captured, "item"), "id");
  if (!version) co_return std::unexpected(std::move(version.error()));
  // This has to come before the snapshot takes `captured` over, since the context id is read out
  // of it.
  auto question = data_guide_question_context(payload, *captured);
  if (!question) co_return std::unexpected(std::move(question.error()));

  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(kFiniteDataProfileId), 1};
  // The item's version id fills this field. apply_data_guided_case later compares the caller's
  // expected revision with the same id in the snapshot's item.
  anchor.math_revision_id = std::move(*version);
  anchor.source_revision_id = view.source_revision.id;
  anchor.snapshot = std::move(*captured);
  // The revision beside the anchor is null because the anchor holds an item version, not a
  // revision of the mathematics.
  co_return core::json_object_of("guideAnchor", wire_write_guide_anchor_value(anchor), "mathematicalRevisionId",
                                 nullptr, "questionContext", std::move(*question));
}

// The snapshot is changed in place, and only in the last step, so an error leaves it as it was.
Result<void> add_data_guide_chunks(StoreConnection& connection, const std::string& notebook_id,
                                   nlohmann::json& snapshot) {
  const json& item = core::json_member_or_null(snapshot, "item");
  // The snapshot's item keeps its version under `id`, while a request names it `versionId`. The
  // rows are thus loaded for the captured version, not for whichever is current.
  const json request = core::json_object_of(
      "item",
      core::json_object_of("itemId", core::json_member_or_null(item, "itemId"), "versionId",
                           core::json_member_or_null(item, "id")),
      "notebookId", notebook_id);
  auto review = store_load_data_item_review(connection, read_review_load_request(request));
  if (!review) return std::unexpected(std::move(review.error()));
  // Assigning by key would throw on an array or a text and would turn a null into a new object, so
  // anything but an object is refused first.
  if (!snapshot.is_object()) return std::unexpected(invalid_data_error());
  snapshot["localChunks"] = write_data_guide_chunks(review->state);
  return {};
}

Task<CommandAnswer> apply_data_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                           nlohmann::json attempt) {
  const json& payload = core::json_member_or_null(args, "payload");
  const json& captured = core::json_member_or_null(
      core::json_member_or_null(core::json_member_or_null(attempt, "anchor"), "snapshot"), "item");
  // Two missing values are both null and compare equal, so a guide without a captured item gets
  // past this line; the required `itemId` and `id` below are what stop it.
  if (core::json_member_or_null(payload, "expectedMathRevisionId") != core::json_member_or_null(captured, "id")) {
    co_return std::unexpected(new_app_error("stale_guide", "Choose the captured Data guide."));
  }
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  auto item_id = require_text_field(captured, "itemId");
  if (!item_id) co_return std::unexpected(std::move(item_id.error()));
  auto version_id = require_text_field(captured, "id");
  if (!version_id) co_return std::unexpected(std::move(version_id.error()));
  const std::optional<Document>& document = review->state.document;
  const ItemRef reference{*item_id, *version_id};
  // The document has to list this very version. When the dataset has since been given a new
  // version the pair is no longer found, and a notebook without a document is treated the same
  // way.
  if (!document || std::ranges::find(document->items, reference) == document->items.end()) {
    co_return std::unexpected(
        new_app_error("stale_guide", "The observations changed. Start a guide for the current dataset."));
  }

  // A guide whose check never finished has no recipe, as a stored record
  // that cannot be read has none.
  const json& result = core::json_member_or_null(attempt, "result");
  // An object is needed before the cases and steps are looked up, so that an unfinished guide is
  // reported as invalid data and not as a wrong choice.
  if (!result.is_object()) co_return std::unexpected(invalid_data_error());
  const json* chosen =
      guide_find_case_by_id(core::json_member_or_null(result, "cases"), core::json_member_or_null(payload, "caseId"));
  if (chosen == nullptr) co_return std::unexpected(new_app_error("not_found", "Choose a checked recipe."));
  const json* step =
      guide_find_step_by_id(core::json_member_or_null(result, "steps"), core::json_member_or_null(payload, "stepId"));
  // The card is found by the chosen case's label among the step's passed cards. An unknown step, a
  // case without a card and a card that did not pass all leave `card` null and get the same answer
  // below.
  const json* card =
      step == nullptr ? nullptr : guide_find_passed_case_by_label(core::json_member_or_null(*step, "cards"), *chosen);
  if (card == nullptr) {
    co_return std::unexpected(new_app_error("unchecked_recipe", "Choose a successfully calculated recipe."));
  }
  const json& arguments = core::json_member_or_null(core::json_member_or_null(*card, "evidence"), "arguments");
  const Item* item = nullptr;
  // The document check above compared references only; the item itself, whose columns the recipe
  // is checked against, still has to be found among the loaded items by both ids.
  for (const Item& held : review->state.items) {
    if (held.id == reference.version_id && held.item_id == reference.item_id) item = &held;
  }
  if (item == nullptr) co_return std::unexpected(invalid_data_error());
  // The recipe is checked against the item just loaded from the store, not against the copy in the
  // guide's snapshot.
  if (auto fits = check_guided_recipe(*item, arguments); !fits) co_return std::unexpected(std::move(fits.error()));

  auto state = with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_data_view(store.connection, review->notebook.id);
  });
  if (!state) co_return std::unexpected(std::move(state.error()));
  auto change = std::make_shared<MathDocumentChange>();
  // Names the document the reference was found in, so the change records what it was prepared
  // against.
  change->base_document_id = document->id;
  change->data_records.view_update = core::json_object_of(
      "generation", next_data_view_generation(*state), "itemId", reference.item_id, "itemView",
      guided_data_item_view(arguments));
  // The change is complete here and is shared as const from now on, so it cannot be altered while
  // it is applied.
  std::shared_ptr<const MathDocumentChange> prepared = std::move(change);
  co_return with_store(*service, [&](NotebookStore& store) {
    // `args` is moved only here, at its last use. `payload` refers into it and may not be read
    // afterwards, while `arguments` refers into `attempt` and was already copied into the view.
    return store_apply_command(store, name, read_received_mutation(std::move(args)), prepared);
  });
}

}  // namespace kelvra::app
