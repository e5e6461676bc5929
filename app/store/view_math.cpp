/*
 * Assembles the combined answer about how a notebook's mathematics is being viewed, and applies
 * patches to the stored state behind it. Reading starts from the current document, lists summaries
 * of its items, settles on a selected item and then gathers the domain views, and the first
 * failure among those reads ends the whole read. Saving loads the stored object, works out which
 * item the patch addresses, resets other selections if the patch carries a selection, then checks
 * the values and writes the whole object back. Both paths share one row per notebook in
 * math_view_state. A stale selection in that row is replaced in the answer but stays as it was in
 * the row.
 */
#include "app/store/view_math.h"

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "app/store/view_investigation.h"
#include "app/store/view_states.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The upsert below spells the same table name inside its SQL, so the two must change together.
constexpr std::string_view kMathViewTable = "math_view_state";
// A conflict replaces the whole data column, so the caller must pass the complete state and not
// just a patch.
constexpr std::string_view kUpsertMathView =
    "INSERT INTO math_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data";
// Filtering on the notebook as well as the run id means a run id from another notebook finds no
// row.
constexpr std::string_view kSelectRun = "SELECT data FROM probability_runs WHERE notebook_id=?1 AND id=?2";

// Names are compared whole and case-sensitively, so "graph" passes and "Graph" is refused.
constexpr std::array<std::string_view, 5> kItemLenses = {"graph", "forms", "working", "solutions", "difference"};
constexpr std::array<std::string_view, 7> kWorkingRelations = {"on",      "graph",   "solves",    "implies",
                                                               "comment", "through", "equivalent"};
constexpr std::array<std::string_view, 3> kWorkingRules = {"", "add_both_sides", "multiply_both_sides"};

// The list length is deduced, so a list can grow without touching the callers.
template <std::size_t N>
bool is_one_of(const nlohmann::json& value, const std::array<std::string_view, N>& names) {
  // The type test must come first, because get_ref throws when the value does not hold a string.
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  for (const auto name : names) {
    if (text == name) return true;
  }
  return false;
}

// The first `limit` scalar values of a text.
std::string leading_characters(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so only lead bytes are counted.
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) == 0x80U) continue;
    // The cut falls on the lead byte of the first character past the limit, so no character is
    // split. With 170 two-byte characters and a limit of 160, the loop stops at byte 320.
    if (count == limit) return text.substr(0, i);
    ++count;
  }
  return text;
}

// The limit is in characters and not bytes: 1024 two-byte characters fill 2048 bytes and still
// pass a limit of 1024.
bool is_text_within(const nlohmann::json& value, std::size_t max_characters) {
  return value.is_string() && view_text_characters(value.get_ref<const std::string&>()) <= max_characters;
}

// Both ends are allowed, so 10000000 passes and 10000000.5 does not. Negative zero passes too,
// because it compares equal to 0.0.
bool is_scroll_position(const nlohmann::json& value) {
  if (!value.is_number()) return false;
  const double position = value.get<double>();
  return std::isfinite(position) && position >= 0.0 && position <= kMathViewScrollTopMax;
}

// Checks one patch value of an item's view; the premise needs the store.
Result<void> check_item_view_value(StoreConnection& connection, std::string_view notebook_id, std::string_view key,
                                   const nlohmann::json& value) {
  // A key that matches no branch falls through to success. Each key in kItemViewKeys has a branch
  // at present; a key added there without one here would be stored unchecked.
  if (key == "lens") {
    if (!is_one_of(value, kItemLenses)) return std::unexpected(invalid_request_error("Choose an item view."));
  } else if (key == "scrollTop") {
    if (!is_scroll_position(value)) return std::unexpected(invalid_request_error("Invalid scroll position."));
  } else if (key == "workingDraft") {
    if (!is_text_within(value, kWorkingLineMaxCharacters)) {
      return std::unexpected(invalid_request_error("A working draft holds at most 1024 characters."));
    }
  } else if (key == "workingRelation") {
    if (!is_one_of(value, kWorkingRelations)) return std::unexpected(invalid_request_error("Choose a working relationship."));
  } else if (key == "workingRule") {
    if (!is_one_of(value, kWorkingRules)) return std::unexpected(invalid_request_error("Choose a working rule."));
  } else if (key == "workingTerm") {
    if (!is_text_within(value, kWorkingLineMaxCharacters)) {
      return std::unexpected(invalid_request_error("A rule argument holds at most 1024 characters."));
    }
  } else if (key == "workingPremise") {
    // A value that does not read as an item reference is answered as invalid data, while the other
    // refusals written in this function are invalid requests.
    auto premise = core::read_json_value<ItemRef>(value);
    if (!premise) return std::unexpected(invalid_data_error());
    // The lookup goes by version id within the notebook and does not consult the current document,
    // so a premise may name an item that only an earlier document held.
    auto item = store_read_math_item(connection, "math_items", notebook_id, premise->version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    // The version exists at this point, but the patch's item id is still just a claim; it has to
    // match the item the version was stored under.
    if (item->item_id != premise->item_id) return std::unexpected(invalid_request_error("This premise belongs to another item."));
  }
  return {};
}

// Only these patch members are copied into an item's entry; others are ignored. Their order also
// decides which refusal is reported when several values are bad.
constexpr std::array<std::string_view, 7> kItemViewKeys = {"lens",           "scrollTop",   "workingDraft",
                                                           "workingRelation", "workingRule", "workingTerm",
                                                           "workingPremise"};

// The item ids concluded by the document's proof lines (working steps with
// logic evidence), which the proof shows in place; a step without logic
// evidence leaves its conclusion in the list. A step that does not read is
// passed over, so one damaged step never hides the view.
std::set<std::string> concluded_item_ids(StoreConnection& connection, std::string_view notebook_id,
                                         const Document& document) {
  std::set<std::string> concluded;
  for (const auto& step_id : document.working_step_ids) {
    auto step = store_read_shared_working_step(connection, "math_steps", notebook_id, step_id);
    if (!step || !(*step)->logic) continue;
    // The id sits at conclusion.ref.itemId. A conclusion without that path adds nothing to the
    // set.
    const auto* ref = core::json_member((*step)->conclusion, "ref");
    const auto* item_id = ref ? core::json_member(*ref, "itemId") : nullptr;
    // The item id is collected and not the version id, so the item is left out of the list
    // whichever of its versions the document holds.
    if (item_id && item_id->is_string()) concluded.insert(item_id->get<std::string>());
  }
  return concluded;
}

// Run id → {itemRef, contextId} for every trial selection of the probability
// view whose run is stored.
Result<nlohmann::json> probability_run_targets(StoreConnection& connection, std::string_view notebook_id,
                                               const nlohmann::json& probability_view) {
  // Starting from an object makes the answer {} and not null when no trial is selected.
  nlohmann::json targets = nlohmann::json::object();
  const auto* items = core::json_member(probability_view, "items");
  if (!items || !items->is_object()) return targets;
  for (const auto& [item_id, view] : items->items()) {
    const auto* selection = core::json_member(view, "selection");
    if (!selection) continue;
    const auto* kind = core::json_member(*selection, "kind");
    const auto* run_id = core::json_member(*selection, "runId");
    if (!kind || *kind != "trial" || !run_id || !run_id->is_string()) continue;
    const auto& id = run_id->get_ref<const std::string&>();
    // The result has two layers: an error means the query failed, and an empty optional means the
    // run is not stored. The first ends the read, the second just skips the selection.
    auto row = store_query_row_if_any<std::string>(connection, kSelectRun, {notebook_id, id});
    if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
    if (!*row) continue;
    auto run = parse_stored_json(std::get<0>(**row));
    // A stored run that cannot be parsed fails the whole view, unlike an unreadable working step,
    // which is passed over.
    if (!run) return std::unexpected(std::move(run.error()));
    const auto* item_ref = core::json_member(*run, "itemRef");
    const auto* context_id = core::json_member(*run, "contextId");
    // The run id is the key, so two items that select the same run share one entry. A member the
    // run lacks is written as null, so both names are present in each entry.
    targets[id] = nlohmann::json::object(
        {{"itemRef", item_ref ? *item_ref : nlohmann::json()}, {"contextId", context_id ? *context_id : nlohmann::json()}});
  }
  return targets;
}

}  // namespace

// Each lookup depends on the one before, so an item without a meaning or payload ends with null
// pointers and gets kind "text" and null for the domain and family. A kind that is not a string,
// such as 4, also becomes "text".
nlohmann::json math_item_summary(const Item& item) {
  const nlohmann::json* payload = item.meaning ? core::json_member(*item.meaning, "payload") : nullptr;
  const nlohmann::json* kind = payload ? core::json_member(*payload, "kind") : nullptr;
  const nlohmann::json* domain = payload ? core::json_member(*payload, "domain") : nullptr;
  const nlohmann::json* family = item.meaning ? item.meaning->family() : nullptr;
  // The domain is reported for this kind alone: a "relation" payload with domain [0,1] still gets
  // a null functionDomain.
  const bool function_spec = kind && kind->is_string() && kind->get_ref<const std::string&>() == "functionSpec";
  return nlohmann::json::object({
      {"itemId", item.item_id},
      {"versionId", item.id},
      {"authoredText", leading_characters(item.authored_text, kItemSummaryTextCharacters)},
      {"kind", kind && kind->is_string() ? *kind : nlohmann::json("text")},
      {"functionDomain", function_spec && domain ? *domain : nlohmann::json()},
      {"contextVersionId", item.context_version_id ? nlohmann::json(*item.context_version_id) : nlohmann::json()},
      {"scopeId", item.scope_id},
      {"family", family ? *family : nlohmann::json()},
  });
}

Result<std::optional<nlohmann::json>> store_read_math_view(StoreConnection& connection,
                                                           std::string_view notebook_id) {
  auto current = store_read_current_document(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // Having no current document is a successful, empty answer and not an error.
  if (!*current) return std::optional<nlohmann::json>();
  const Document& document = **current;

  auto view_state = store_read_view_row(connection, kMathViewTable, notebook_id, nlohmann::json::object());
  if (!view_state) return std::unexpected(std::move(view_state.error()));

  const auto concluded = concluded_item_ids(connection, notebook_id, document);
  nlohmann::json summaries = nlohmann::json::array();
  for (const auto& ref : document.items) {
    // The page is measured in summaries written, not in items looked at, so skipped conclusions do
    // not use up places. With 51 items of which the first is concluded, the page still holds 50.
    if (summaries.size() == kMathViewSummaryPage) break;
    if (concluded.contains(ref.item_id)) continue;
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, ref.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    summaries.push_back(math_item_summary(**item));
  }

  nlohmann::json selected_item_id;
  if (const auto* stored = core::json_member(*view_state, "selectedItemId"); stored && stored->is_string()) {
    // The stored selection counts only while its item is in the document. The search covers items
    // left out of the summaries as well, so the selected id may have no summary on this page.
    for (const auto& ref : document.items) {
      if (ref.item_id == stored->get_ref<const std::string&>()) {
        selected_item_id = ref.item_id;
        break;
      }
    }
  }
  // Without a usable stored selection the first item is shown as selected; in a document with no
  // items the value stays null.
  if (selected_item_id.is_null() && !document.items.empty()) selected_item_id = document.items.front().item_id;

  auto data = store_read_data_view(connection, notebook_id);
  if (!data) return std::unexpected(std::move(data.error()));
  auto probability = store_read_probability_view(connection, notebook_id);
  if (!probability) return std::unexpected(std::move(probability.error()));
  auto counting = store_read_counting_view(connection, notebook_id);
  if (!counting) return std::unexpected(std::move(counting.error()));
  auto integers = store_read_integer_view(connection, notebook_id);
  if (!integers) return std::unexpected(std::move(integers.error()));
  auto sequences = store_read_sequence_view(connection, notebook_id);
  if (!sequences) return std::unexpected(std::move(sequences.error()));
  auto geometry = store_read_geometry_math_view(connection, notebook_id, document.constructions);
  if (!geometry) return std::unexpected(std::move(geometry.error()));
  auto connected = store_read_connected_math_view(connection, notebook_id, document);
  if (!connected) return std::unexpected(std::move(connected.error()));
  auto logic = store_read_logic_math_view(connection, notebook_id, document.proofs);
  if (!logic) return std::unexpected(std::move(logic.error()));
  // This needs the probability view read above, and must run before that view is moved into the
  // answer.
  auto run_targets = probability_run_targets(connection, notebook_id, *probability);
  if (!run_targets) return std::unexpected(std::move(run_targets.error()));

  // The entry is looked up by the selection settled above, not the stored one, and is copied out
  // here because view_state is moved away below.
  nlohmann::json item_view;
  if (selected_item_id.is_string()) {
    if (const auto* items = core::json_member(*view_state, "items")) {
      if (const auto* entry = core::json_member(*items, selected_item_id.get_ref<const std::string&>())) item_view = *entry;
    }
  }
  // The count includes concluded items. With 50 items and one concluded, the answer has 49
  // summaries, a count of 50 and a null cursor; the cursor appears from 51 items on.
  const std::size_t item_count = document.items.size();
  return std::optional<nlohmann::json>(nlohmann::json::object({
      {"document", wire_write_document_value(document)},
      {"items", std::move(summaries)},
      {"itemCount", item_count},
      {"nextItemCursor", item_count > kMathViewSummaryPage ? nlohmann::json(kMathViewSummaryPage) : nlohmann::json()},
      {"selectedItemId", std::move(selected_item_id)},
      {"viewState", std::move(*view_state)},
      {"itemView", std::move(item_view)},
      {"data", std::move(*data)},
      {"probability",
       nlohmann::json::object({{"viewState", std::move(*probability)}, {"runTargets", std::move(*run_targets)}})},
      {"counting", std::move(*counting)},
      {"integers", std::move(*integers)},
      {"sequences", std::move(*sequences)},
      {"geometry", std::move(*geometry)},
      {"connected", std::move(*connected)},
      {"logic", std::move(*logic)},
  }));
}

Result<void> store_save_math_view(StoreConnection& connection, std::string_view notebook_id,
                                  const nlohmann::json& patch) {
  auto read = store_read_view_row(connection, kMathViewTable, notebook_id, nlohmann::json::object());
  if (!read) return std::unexpected(std::move(read.error()));
  // No save writes anything but an object; another stored shape cannot take
  // the patch and is read as the empty state.
  nlohmann::json state = read->is_object() ? std::move(*read) : nlohmann::json::object();

  // A string selectedItemId wins over itemId, and both win over the stored selection. A null or
  // other non-string value is passed over here, so the search goes on to the next source.
  std::optional<std::string> addressed;
  for (const auto key : {"selectedItemId", "itemId"}) {
    if (const auto* member = core::json_member(patch, key); member && member->is_string()) {
      addressed = member->get<std::string>();
      break;
    }
  }
  if (!addressed) {
    if (const auto* stored = core::json_member(state, "selectedItemId"); stored && stored->is_string()) {
      addressed = stored->get<std::string>();
    }
  }

  // Presence is what counts here, not type: a null selectedItemId still resets the other views.
  const auto* selected = core::json_member(patch, "selectedItemId");
  if (selected) {
    auto algebra = store_save_connected_view(connection, notebook_id, nlohmann::json::object({{"selection", nullptr}}));
    if (!algebra) return algebra;
    auto geometry =
        store_save_geometry_view(connection, notebook_id, nlohmann::json::object({{"selection", nullptr}}));
    if (!geometry) return geometry;
    auto logic = store_save_logic_view(
        connection, notebook_id,
        nlohmann::json::object({{"selection", nlohmann::json::object(
                                                  {{"kind", "item"},
                                                   {"itemId", addressed ? nlohmann::json(*addressed) : nlohmann::json()}})}}));
    if (!logic) return logic;
  }

  // This check comes after the resets above, so a refusal from here on can leave them written
  // within the open transaction.
  if (addressed) {
    auto document = store_read_current_document(connection, notebook_id);
    if (!document) return std::unexpected(std::move(document.error()));
    if (!*document) return std::unexpected(invalid_request_error("Open a mathematical document first."));
    bool active = false;
    for (const auto& ref : (*document)->items) active = active || ref.item_id == *addressed;
    if (!active) return std::unexpected(invalid_request_error("Select an active mathematical item."));

    // The patch's own value is stored, not the addressed id. A null therefore clears the selection
    // although the check ran against the item stored before.
    if (selected) state["selectedItemId"] = *selected;
    // Indexing creates a missing member as null, and the test below turns that, or any other
    // non-object, into an empty object before it is indexed by item id.
    auto& items = state["items"];
    if (!items.is_object()) items = nlohmann::json::object();
    // The entry is created even if the patch has no view key, so selecting item a alone leaves
    // {"a":{}} under items.
    auto& entry = items[*addressed];
    if (!entry.is_object()) entry = nlohmann::json::object();
    for (const auto key : kItemViewKeys) {
      const auto* value = core::json_member(patch, key);
      if (!value) continue;
      // A bad value returns before the upsert below. Values already copied live only in the local
      // state, so this row does not receive half a patch.
      auto checked = check_item_view_value(connection, notebook_id, key, *value);
      if (!checked) return checked;
      entry[std::string(key)] = *value;
    }
  }
  // The write also happens when no item is addressed. View keys such as lens are then dropped, and
  // a notebook without a row gets one holding {}.
  return store_upsert_view_row(connection, kUpsertMathView, notebook_id, state);
}

}  // namespace kelvra::app
