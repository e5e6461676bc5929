/*
 * Reads, checks and merges the saved view state of the probability, integers, counting, sequence
 * and data workspaces. Four of them share one save routine, driven by a constant descriptor that
 * holds the SQL, limits, messages and patch check; the data workspace has its own save built on
 * the same helpers. A save loads the state, ignores an outdated generation, merges the review
 * draft and the item patch in memory, prunes items that left the current document, checks the
 * total size and then writes once. Since the upsert comes last, a refusal at an earlier step
 * leaves the stored row as it was.
 */
#include "app/store/view_investigation.h"

#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/item_family_ids.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/question_context_json.h"
#include "app/store/notebook_state.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// Built once on first use and shared by reference; the readers copy it into their results, so
// merging into a returned state does not alter the default. Its generation 0 lets a first save
// with generation 1 through.
const nlohmann::json& default_investigation_state() {
  static const nlohmann::json state =
      nlohmann::json::object({{"generation", 0}, {"items", nlohmann::json::object()}});
  return state;
}

// The type is tested first because get_ref throws on a value that is not a string. The comparison
// is exact and case-sensitive, and an empty list of names matches nothing.
bool text_is_one_of(const nlohmann::json& value, std::span<const std::string_view> names) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  for (const auto name : names) {
    if (text == name) return true;
  }
  return false;
}

// The limit counts UTF-8 bytes, not characters, so a two-byte letter uses up two. An empty string
// passes.
bool is_text_within_bytes(const nlohmann::json& value, std::size_t max_bytes) {
  return value.is_string() && value.get_ref<const std::string&>().size() <= max_bytes;
}

// ---------------------------------------------------------------------------
// Patch checks of the probability, integers and counting workspaces.

enum class PatchRule {
  BoundedIdentifier,
  // Looks at the JSON type alone; what the value contains is not examined.
  TypedValue,
  Prefix,
  Inputs,
  Compare,
  Scroll,
  Selection,
  Calculations,
  Draft,
  Lens,
  // The list of accepted names differs by workspace, and so does the member it guards: spaceMode
  // for probability, outcomeMode for counting.
  OutcomeView,
  ComparisonView,
};

// Ties a member name to the rule its value must pass. Several members may share a rule, so the
// names live in these tables and the rules in one switch.
struct PatchMember {
  std::string_view name;
  PatchRule rule;
};

// What sets one table-checked workspace apart from another. The instances are filled by position,
// and several neighbouring fields have the same type, so two swapped messages would still compile;
// keep the initializers in this order. The spans do not own their arrays, which therefore need
// static storage.
struct PatchWorkspace {
  std::string_view not_object;
  std::string_view unknown_member;
  std::span<const PatchMember> members;
  std::span<const std::string_view> lenses;
  std::string_view lens_refused;
  std::span<const std::string_view> outcome_views;
  std::span<const std::string_view> comparison_views;
  std::string_view comparison_refused;
  std::size_t draft_max_bytes;
  // Tells whether a non-null selection can be read in this workspace's own form.
  bool (*selection_reads)(const nlohmann::json&);
};

// The order of entries has no effect, since the lookup scans by name. Positions such as offset and
// groupRank fall under the identifier rule and so travel as text: "5" passes, the JSON number 5 is
// refused.
constexpr std::array kProbabilityMembers = {
    PatchMember{"lens", PatchRule::Lens},
    PatchMember{"path", PatchRule::TypedValue},
    PatchMember{"runId", PatchRule::BoundedIdentifier},
    PatchMember{"given", PatchRule::TypedValue},
    PatchMember{"nodeId", PatchRule::BoundedIdentifier},
    PatchMember{"offset", PatchRule::BoundedIdentifier},
    PatchMember{"prefix", PatchRule::Prefix},
    PatchMember{"inputs", PatchRule::Inputs},
    PatchMember{"eventId", PatchRule::BoundedIdentifier},
    PatchMember{"compare", PatchRule::Compare},
    PatchMember{"spaceMode", PatchRule::OutcomeView},
    PatchMember{"groupRank", PatchRule::BoundedIdentifier},
    PatchMember{"scrollTop", PatchRule::Scroll},
    PatchMember{"selection", PatchRule::Selection},
    PatchMember{"variableId", PatchRule::BoundedIdentifier},
    PatchMember{"claimDraft", PatchRule::Draft},
    PatchMember{"valueDraft", PatchRule::Draft},
    PatchMember{"leftEventId", PatchRule::BoundedIdentifier},
    PatchMember{"trialRecipe", PatchRule::TypedValue},
    PatchMember{"memberOffset", PatchRule::BoundedIdentifier},
    PatchMember{"rightEventId", PatchRule::BoundedIdentifier},
    PatchMember{"calculations", PatchRule::Calculations},
    PatchMember{"comparisonView", PatchRule::ComparisonView},
    PatchMember{"operationDraft", PatchRule::Draft},
};
// No entry uses the OutcomeView rule, which is why the integer workspace can leave its list of
// outcome views empty.
constexpr std::array kIntegerMembers = {
    PatchMember{"lens", PatchRule::Lens},
    PatchMember{"inputs", PatchRule::Inputs},
    PatchMember{"compare", PatchRule::Compare},
    PatchMember{"scrollTop", PatchRule::Scroll},
    PatchMember{"selection", PatchRule::Selection},
    PatchMember{"claimDraft", PatchRule::Draft},
    PatchMember{"valueDraft", PatchRule::Draft},
    PatchMember{"calculations", PatchRule::Calculations},
    PatchMember{"comparisonView", PatchRule::ComparisonView},
    PatchMember{"operationDraft", PatchRule::Draft},
};
constexpr std::array kCountingMembers = {
    PatchMember{"lens", PatchRule::Lens},
    PatchMember{"nodeId", PatchRule::BoundedIdentifier},
    PatchMember{"offset", PatchRule::BoundedIdentifier},
    PatchMember{"prefix", PatchRule::Prefix},
    PatchMember{"inputs", PatchRule::Inputs},
    PatchMember{"compare", PatchRule::Compare},
    PatchMember{"groupRank", PatchRule::BoundedIdentifier},
    PatchMember{"scrollTop", PatchRule::Scroll},
    PatchMember{"selection", PatchRule::Selection},
    PatchMember{"claimDraft", PatchRule::Draft},
    PatchMember{"valueDraft", PatchRule::Draft},
    PatchMember{"outcomeMode", PatchRule::OutcomeView},
    PatchMember{"memberOffset", PatchRule::BoundedIdentifier},
    PatchMember{"calculations", PatchRule::Calculations},
    PatchMember{"comparisonView", PatchRule::ComparisonView},
    PatchMember{"operationDraft", PatchRule::Draft},
};

// These names are part of the saved state. Dropping one makes later patches that carry it fail,
// though a state already stored with it is still read, because reads do not check members.
constexpr std::array<std::string_view, 7> kProbabilityLenses = {"model",   "space",       "events",      "trials",
                                                                "working", "connections", "distribution"};
constexpr std::array<std::string_view, 6> kIntegerLenses = {"euclid",     "numbers",     "factors",
                                                            "working",    "remainders",  "connections"};
constexpr std::array<std::string_view, 5> kCountingLenses = {"model", "working", "outcomes", "reasoning",
                                                             "connections"};
// Differs from the counting list by the extra name "mass", so that value is refused in a counting
// patch.
constexpr std::array<std::string_view, 4> kProbabilitySpaceModes = {"groups", "table", "tree", "mass"};
constexpr std::array<std::string_view, 3> kCountingOutcomeModes = {"groups", "table", "tree"};
constexpr std::array<std::string_view, 2> kReasoningComparisons = {"working", "reasoning"};
constexpr std::array<std::string_view, 2> kEuclidComparisons = {"working", "euclid"};

// The parsed selection is thrown away; what counts is whether reading succeeds. The three wrappers
// give the differently typed readers one signature, so that a plain function pointer can hold
// them.
bool probability_selection_reads(const nlohmann::json& value) {
  return wire_read_probability_selection_value(value).has_value();
}
bool integer_selection_reads(const nlohmann::json& value) {
  return wire_read_integer_selection_value(value).has_value();
}
bool counting_selection_reads(const nlohmann::json& value) {
  return wire_read_counting_selection_value(value).has_value();
}

const PatchWorkspace kProbabilityPatch{
    "Supply a Probability view patch.", "Unknown Probability view field.", kProbabilityMembers,
    kProbabilityLenses,                 "Choose a Probability view.",      kProbabilitySpaceModes,
    kReasoningComparisons,              "Compare with Reasoning or Working.",
    kProbabilityViewDraftMaxBytes,      &probability_selection_reads};
// The empty braces are the outcome views. If an OutcomeView member were added to the integer
// table, its values would be refused until names were listed here.
const PatchWorkspace kIntegerPatch{
    "Supply a Numbers view patch.", "Unknown Numbers view field.", kIntegerMembers,
    kIntegerLenses,                 "Choose a Numbers view.",      {},
    kEuclidComparisons,             "Compare with Euclid or Working.",
    kInvestigationViewDraftMaxBytes, &integer_selection_reads};
const PatchWorkspace kCountingPatch{
    "Supply a Counting view patch.", "Unknown Counting view field.", kCountingMembers,
    kCountingLenses,                 "Choose a Counting view.",      kCountingOutcomeModes,
    kReasoningComparisons,           "Compare with Reasoning or Working.",
    kInvestigationViewDraftMaxBytes, &counting_selection_reads};

// Applies one rule to one value. The cases return by themselves and there is no default label,
// which lets a compiler warn about an enumerator without a case; without that case the value would
// fall through to the last return and be accepted.
Result<void> check_patch_value(const PatchWorkspace& workspace, PatchRule rule, const nlohmann::json& value) {
  switch (rule) {
    case PatchRule::BoundedIdentifier:
      if (!is_text_within_bytes(value, kViewIdentifierMaxBytes)) return std::unexpected(invalid_request_error("Use a bounded selection."));
      return {};
    case PatchRule::TypedValue:
      // Numbers and booleans are what this refuses. Null is allowed, so a patch can clear such a
      // member, which the identifier rule does not permit.
      if (!(value.is_null() || value.is_string() || value.is_array() || value.is_object())) {
        return std::unexpected(invalid_request_error("Supply a typed view selection."));
      }
      return {};
    case PatchRule::Prefix:
      // Bounds the number of entries, not their type or size; the limit on the whole patch in the
      // save covers large entries.
      if (!value.is_array() || value.size() > kViewPrefixMaxEntries) {
        return std::unexpected(invalid_request_error("Choose a bounded prefix."));
      }
      return {};
    case PatchRule::Inputs:
      if (!value.is_object()) return std::unexpected(invalid_request_error("Supply selected input IDs."));
      // Input names are free and just their ids are checked. An empty object passes, which leaves
      // no input selected.
      for (const auto& [name, id] : value.items()) {
        if (!is_text_within_bytes(id, kViewIdentifierMaxBytes)) return std::unexpected(invalid_request_error("Use bounded input IDs."));
      }
      return {};
    case PatchRule::Compare:
      if (!value.is_boolean()) return std::unexpected(invalid_request_error("Choose a comparison state."));
      return {};
    case PatchRule::Scroll:
      // Written as a negated "at least zero" so that NaN is refused too: comparisons with NaN are
      // false, and a plain "below zero" test would let it through.
      if (!value.is_number() || !(value.get<double>() >= 0.0)) {
        return std::unexpected(invalid_request_error("Choose a valid scroll offset."));
      }
      return {};
    case PatchRule::Selection:
      // Null means nothing is selected and skips the reader. Other values must read in the
      // workspace's own form, and a failure is reported as invalid data, not as an invalid
      // request.
      if (!value.is_null() && !workspace.selection_reads(value)) return std::unexpected(invalid_data_error());
      return {};
    case PatchRule::Calculations: {
      // The array test has to come first, because size() on an object would count its members.
      // Once one entry is not an object, bounded stays false for the rest of the loop.
      bool bounded = value.is_array() && value.size() <= kViewCalculationsMax;
      if (bounded) {
        for (const auto& request : value) bounded = bounded && request.is_object();
      }
      if (!bounded) return std::unexpected(invalid_request_error("Retain at most four calculation requests."));
      return {};
    }
    case PatchRule::Draft:
      if (!value.is_object()) return std::unexpected(invalid_request_error("Keep draft fields in an object."));
      // The limit holds for one string at a time, not for their sum. The save then measures the
      // compact JSON of the whole patch, names and quotes included, so several drafts that pass
      // here can still be refused together.
      for (const auto& [name, text] : value.items()) {
        if (!is_text_within_bytes(text, workspace.draft_max_bytes)) {
          return std::unexpected(invalid_request_error("Keep bounded draft strings."));
        }
      }
      return {};
    case PatchRule::Lens:
      if (!text_is_one_of(value, workspace.lenses)) return std::unexpected(invalid_request_error(workspace.lens_refused));
      return {};
    case PatchRule::OutcomeView:
      if (!text_is_one_of(value, workspace.outcome_views)) return std::unexpected(invalid_request_error("Choose an outcome view."));
      return {};
    case PatchRule::ComparisonView:
      if (!text_is_one_of(value, workspace.comparison_views)) {
        return std::unexpected(invalid_request_error(workspace.comparison_refused));
      }
      return {};
  }
  return {};
}

// An empty object passes, as no member is required. For integers, {"zoom":1,"lens":"x"} is refused
// for its lens and not for the unknown zoom, because lens sorts first.
Result<void> check_workspace_patch(const PatchWorkspace& workspace, const nlohmann::json& patch) {
  if (!patch.is_object()) return std::unexpected(invalid_request_error(workspace.not_object));
  // Members come in byte-wise order of their names; the first failure wins.
  for (const auto& [name, value] : patch.items()) {
    const PatchMember* member = nullptr;
    for (const auto& candidate : workspace.members) {
      if (candidate.name == name) {
        member = &candidate;
        break;
      }
    }
    // Unknown names are refused instead of skipped; otherwise the merge would copy them into the
    // stored state.
    if (!member) return std::unexpected(invalid_request_error(workspace.unknown_member));
    auto checked = check_patch_value(workspace, member->rule, value);
    if (!checked) return checked;
  }
  return {};
}

// ---------------------------------------------------------------------------
// The sequence patch: read as a record first (any departure is invalid
// data), then its values checked against their ranges.

constexpr std::array<std::string_view, 6> kSequenceLenses = {"plot",    "sums",     "terms",
                                                             "working", "sequence", "connections"};
constexpr std::array<std::string_view, 2> kSequenceComparisonViews = {"working", "plot"};
// Has to agree with the branches of read_sequence_member. A name listed here without a branch
// there is refused as invalid data unless its value is null.
constexpr std::array<std::string_view, 12> kSequenceViewMembers = {
    "lens",         "compare",      "comparisonView", "window",    "selection", "bounds",
    "sumDraft",     "formulaDraft", "parameterDraft", "scrollTop", "stems",     "comparisonItems"};
constexpr std::array<std::string_view, 2> kWindowDraftFields = {"from", "count"};
constexpr std::array<std::string_view, 5> kFormulaDraftFields = {"claim", "candidate", "scope", "from", "count"};

// Fields may be missing, but an unknown field or a value that is not a string fails. The text
// itself is not parsed, so a half-typed count such as "1e" can be kept as a draft.
bool reads_as_draft(const nlohmann::json& value, std::span<const std::string_view> fields) {
  if (!value.is_object()) return false;
  for (const auto& [name, text] : value.items()) {
    bool known = false;
    for (const auto field : fields) known = known || name == field;
    if (!known || !text.is_string()) return false;
  }
  return true;
}

// Whether one member reads in its form; `in_range` is cleared when its value
// is outside what the view accepts.
bool read_sequence_member(std::string_view name, const nlohmann::json& value, bool& in_range) {
  // A false return means the wrong form and ends the check, while a bad value just clears in_range
  // and reading goes on. With {"lens":"other","stems":1} the lens clears the flag, then stems
  // fails to read, so the caller reports invalid data and not the range message.
  if (name == "lens") {
    if (!value.is_string()) return false;
    in_range = in_range && text_is_one_of(value, kSequenceLenses);
    return true;
  }
  if (name == "comparisonView") {
    if (!value.is_string()) return false;
    in_range = in_range && text_is_one_of(value, kSequenceComparisonViews);
    return true;
  }
  if (name == "compare" || name == "stems") return value.is_boolean();
  if (name == "window" || name == "sumDraft") return reads_as_draft(value, kWindowDraftFields);
  if (name == "formulaDraft") return reads_as_draft(value, kFormulaDraftFields);
  if (name == "selection") return wire_read_sequence_selection_value(value).has_value();
  if (name == "bounds") {
    // Exactly four numbers make up the form; anything else does not read. Their order and
    // finiteness are questions of range and are judged below.
    if (!value.is_array() || value.size() != 4) return false;
    std::array<double, 4> bounds{};
    for (std::size_t i = 0; i < 4; ++i) {
      if (!value[i].is_number()) return false;
      bounds[i] = value[i].get<double>();
    }
    bool valid = true;
    // Finiteness needs its own test, because minus infinity is below infinity and would satisfy
    // the ordering. The numbers form two pairs, each strictly rising: [0,10,-1,1] is in range,
    // [5,5,0,1] reads but is not, since 5 < 5 is false.
    for (const double bound : bounds) valid = valid && std::isfinite(bound);
    in_range = in_range && valid && bounds[0] < bounds[1] && bounds[2] < bounds[3];
    return true;
  }
  if (name == "parameterDraft") {
    // Parameter names are not known here, so any name is accepted as long as its value is text.
    if (!value.is_object()) return false;
    for (const auto& [parameter, text] : value.items()) {
      if (!text.is_string()) return false;
    }
    return true;
  }
  if (name == "scrollTop") {
    if (!value.is_number()) return false;
    const double position = value.get<double>();
    // Negative zero compares equal to zero and passes.
    in_range = in_range && std::isfinite(position) && position >= 0.0;
    return true;
  }
  if (name == "comparisonItems") {
    if (!value.is_array()) return false;
    // Entries are checked before the count, so an overlong list that also holds a number is
    // reported as invalid data, not as out of range.
    for (const auto& item : value) {
      if (!item.is_string()) return false;
    }
    in_range = in_range && value.size() <= kSequenceComparisonItemsMax;
    return true;
  }
  // Reached by a name that has no branch above.
  return false;
}

// ---------------------------------------------------------------------------
// The shared save of the probability, integers, counting and sequence views.

struct InvestigationWorkspace {
  // The table that is read. It must be the one named in upsert_sql, or saves would go to one table
  // while reads and the generation test look at another.
  std::string_view table;
  std::string_view upsert_sql;
  std::size_t review_draft_max_bytes;
  std::string_view review_draft_refused;
  // Runs before the item is looked up, so it judges the patch alone, without the notebook or the
  // database.
  Result<void> (*check_patch)(const nlohmann::json&);
  std::string_view no_document;
  std::string_view not_active;
  std::string_view family_id;
  std::string_view wrong_family;
  // Measured on the compact JSON of the whole patch, not on a single draft inside it.
  std::size_t patch_max_bytes;
  std::string_view patch_refused;
  std::string_view state_refused;
};

// The upsert replaces the whole data column when the notebook already has a row, so it must be
// given the full merged state and not a patch. The refusal messages spell out their limits in KiB,
// so a changed limit constant needs its message changed as well.
constexpr InvestigationWorkspace kProbabilityView{
    "probability_view_state",
    "INSERT INTO probability_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data",
    kProbabilityViewDraftMaxBytes,
    "Keep the review draft within 128 KiB.",
    &store_check_probability_view_patch,
    "Choose an accepted probability.",
    "Choose an active probability.",
    kProbabilityFamilyId,
    "Choose a Probability item.",
    kProbabilityViewDraftMaxBytes,
    "Keep each probability view draft within 128 KiB.",
    "The probability view state exceeds 512 KiB."};
constexpr InvestigationWorkspace kIntegerView{
    "integer_view_state",
    "INSERT INTO integer_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data",
    kInvestigationViewDraftMaxBytes,
    "Keep the review draft within 32 KiB.",
    &store_check_integer_view_patch,
    "Choose an accepted integer.",
    "Choose an active integer.",
    kIntegerFamilyId,
    "Choose a Numbers item.",
    kInvestigationViewDraftMaxBytes,
    "Keep each integer view draft within 32 KiB.",
    "The integer view state exceeds 512 KiB."};
constexpr InvestigationWorkspace kCountingView{
    "counting_view_state",
    "INSERT INTO counting_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data",
    kInvestigationViewDraftMaxBytes,
    "Keep the review draft within 32 KiB.",
    &store_check_counting_view_patch,
    "Choose an accepted counting.",
    "Choose an active counting.",
    kCountingFamilyId,
    "Choose a Counting item.",
    kInvestigationViewDraftMaxBytes,
    "Keep each counting view draft within 32 KiB.",
    "The counting view state exceeds 512 KiB."};
// Its patch check does not use a PatchWorkspace table; it goes through the sequence reader, which
// separates wrong form from wrong range.
constexpr InvestigationWorkspace kSequenceView{
    "sequence_view_state",
    "INSERT INTO sequence_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data",
    kInvestigationViewDraftMaxBytes,
    "Keep the review draft within 32 KiB.",
    &store_check_sequence_view_patch,
    "Choose an accepted sequence.",
    "Choose an active sequence.",
    kSequenceFamilyId,
    "Choose a sequence item.",
    kInvestigationViewDraftMaxBytes,
    "Keep each sequence view draft within 32 KiB.",
    "The sequence view state exceeds 512 KiB."};

// The data workspace has no descriptor because its save follows other rules: the size limit is on
// the text of the request, patch members are checked by name alone, and a save without an item id
// leaves the items unpatched.
constexpr std::string_view kDataViewTable = "data_view_state";
constexpr std::string_view kUpsertDataView =
    "INSERT INTO data_view_state VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data";
// Just the names are checked; the values are stored as they arrive, bounded by the payload limit
// and the limit on the whole state.
constexpr std::array<std::string_view, 17> kDataViewMembers = {
    "lens",      "sort",       "model",      "recipe",     "offset",      "compare",       "columnId",
    "yColumnId", "selection",  "editDraft",  "scrollTop",  "edgesDraft",  "claimDraft",    "membership",
    "calculations", "groupColumnId", "comparisonView"};

// The stored state of a workspace. A row whose text is not JSON reads as the
// default: a view state is only where the student left the workspace, and
// refusing it would refuse every later save of that workspace too.
Result<nlohmann::json> read_investigation_state(StoreConnection& connection, std::string_view table,
                                                std::string_view notebook_id) {
  auto state = store_read_view_row(connection, table, notebook_id, default_investigation_state());
  // Other errors, such as a failed query, are passed on, so a database failure is not mistaken for
  // an empty state. The default has generation 0, so the next accepted save replaces the
  // unreadable row.
  if (!state && state.error().code == "invalid_data") return default_investigation_state();
  return state;
}

// The stored state ready for a merge. A state that is not an object is never
// written by a save; one that arrives from outside is read as the default
// rather than crashing the merge.
Result<nlohmann::json> read_mergeable_state(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id) {
  auto state = read_investigation_state(connection, table, notebook_id);
  if (!state) return state;
  // Assigning a named member to a JSON array, string or number throws, and the saves do just that
  // with "generation". Plain reads skip this step and hand back whatever valid JSON is stored.
  if (!state->is_object()) return default_investigation_state();
  return state;
}

// Drops the views of items the current document no longer holds, so a
// notebook's removed items do not fill the state until every save is
// refused at its bound. Without a current document no item is active.
Result<void> drop_departed_item_views(StoreConnection& connection, std::string_view notebook_id,
                                      nlohmann::json& state) {
  // Changes the state in memory and leaves the writing to the caller. The early return also spares
  // loading the document when there are no item views to judge.
  auto items = state.find("items");
  if (items == state.end() || !items->is_object() || items->empty()) return {};
  auto document = store_read_current_document(connection, notebook_id);
  if (!document) return std::unexpected(std::move(document.error()));
  // The loop header has no increment because erase already returns the entry after the removed
  // one, and the old iterator is no longer valid. With views of a, b and c and a document holding
  // a and c, it keeps a, erases b, and carries on at c.
  for (auto entry = items->begin(); entry != items->end();) {
    bool active = false;
    // The item patched in the same save survives this, since check_view_item has just found it in
    // the current document.
    if (*document) {
      for (const auto& ref : (*document)->items) active = active || ref.item_id == entry.key();
    }
    entry = active ? std::next(entry) : items->erase(entry);
  }
  return {};
}

// The item the patch is for: it must be in the current document and of the
// workspace's family.
Result<void> check_view_item(StoreConnection& connection, std::string_view notebook_id, std::string_view item_id,
                             std::string_view no_document, std::string_view not_active, std::string_view family_id,
                             std::string_view wrong_family) {
  // The refusals come in a fixed order: no document, item not in it, wrong family. The messages
  // are passed in so that the data save, which has no descriptor, can use this check too.
  auto document = store_read_current_document(connection, notebook_id);
  if (!document) return std::unexpected(std::move(document.error()));
  if (!*document) return std::unexpected(invalid_request_error(no_document));
  const ItemRef* entry = nullptr;
  for (const auto& ref : (*document)->items) {
    if (ref.item_id == item_id) {
      entry = &ref;
      break;
    }
  }
  if (!entry) return std::unexpected(invalid_request_error(not_active));
  // The family is read from the version that the current document refers to, not from some other
  // version of the same item.
  auto item = store_read_math_item(connection, "math_items", notebook_id, entry->version_id);
  if (!item) return std::unexpected(std::move(item.error()));
  if (!item_has_family_id(*item, family_id)) return std::unexpected(invalid_request_error(wrong_family));
  return {};
}

// Returns the item's object inside state, creating what is missing: operator[] adds an absent
// member as null, and a value that is not an object is replaced by an empty one. The reference
// points into state, so do not keep it past a step that may erase the entry.
nlohmann::json& item_entry(nlohmann::json& state, const std::string& item_id) {
  auto& items = state["items"];
  if (!items.is_object()) items = nlohmann::json::object();
  auto& entry = items[item_id];
  if (!entry.is_object()) entry = nlohmann::json::object();
  return entry;
}

Result<void> save_investigation_view(const InvestigationWorkspace& workspace, StoreConnection& connection,
                                     std::string_view notebook_id, const InvestigationViewSave& save) {
  auto state = read_mergeable_state(connection, workspace.table, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  const std::optional<std::uint64_t>& generation = save.generation;
  // A missing generation is an error, whereas an outdated one is not.
  if (!generation) return std::unexpected(invalid_request_error("Qualify this view update with its generation."));
  // A late or repeated save ends here as a success with nothing written. With 7 stored, saves
  // numbered 5 and 7 change nothing and 8 goes on. This comes before the patch checks, so a faulty
  // patch in an outdated save is not reported.
  if (*generation <= stored_view_generation(*state)) return {};
  (*state)["generation"] = *generation;

  // The review draft belongs to the workspace and not to an item, so it sits at the top level of
  // the state and can be saved without a patch.
  if (const std::optional<nlohmann::json>& review_draft = save.review_draft) {
    if (view_json_size(*review_draft) > workspace.review_draft_max_bytes) {
      return std::unexpected(invalid_request_error(workspace.review_draft_refused));
    }
    (*state)["reviewDraft"] = *review_draft;
  }

  if (const std::optional<nlohmann::json>& patch = save.item_view) {
    // Comes before the item id and the document lookups, so a malformed patch is reported first
    // and costs no query.
    auto checked = workspace.check_patch(*patch);
    if (!checked) return checked;
    auto item_id = require_text_member(save.item_id, "itemId");
    if (!item_id) return std::unexpected(std::move(item_id.error()));
    auto item = check_view_item(connection, notebook_id, *item_id, workspace.no_document, workspace.not_active,
                                workspace.family_id, workspace.wrong_family);
    if (!item) return item;
    if (view_json_size(*patch) > workspace.patch_max_bytes) return std::unexpected(invalid_request_error(workspace.patch_refused));
    if (!patch->is_object()) return std::unexpected(invalid_request_error("Supply a view patch."));
    auto& entry = item_entry(*state, *item_id);
    // The merge is one level deep: named members are replaced whole and the others stay. An entry
    // {"lens":"plot","stems":true} patched with {"lens":"sums"} becomes
    // {"lens":"sums","stems":true}. A null is stored as null and does not remove the member.
    for (const auto& [name, value] : patch->items()) entry[name] = value;
  }

  // Pruning comes before the size check so that views of departed items do not count against the
  // limit. It also runs for a save that carries nothing but a generation.
  if (auto dropped = drop_departed_item_views(connection, notebook_id, *state); !dropped) return dropped;
  // Measures the whole merged state, review draft included, so a small patch can be refused when
  // the views already kept take up the room.
  if (view_json_size(*state) > kInvestigationViewStateMaxBytes) {
    return std::unexpected(invalid_request_error(workspace.state_refused));
  }
  return store_upsert_view_row(connection, workspace.upsert_sql, notebook_id, *state);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reads.

Result<nlohmann::json> store_read_probability_view(StoreConnection& connection, std::string_view notebook_id) {
  return read_investigation_state(connection, kProbabilityView.table, notebook_id);
}

Result<nlohmann::json> store_read_view_of_named_notebook(StoreConnection& connection, const ItemVersionArguments& ids,
                                                         InvestigationViewRead read) {
  // The notebook is looked up just to make sure it can be read. Without this step an unknown id
  // would simply yield the default state, because a missing view row is not an error.
  auto notebook_id = require_text_member(ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  return read(connection, *notebook_id);
}

Result<nlohmann::json> store_read_integer_view(StoreConnection& connection, std::string_view notebook_id) {
  return read_investigation_state(connection, kIntegerView.table, notebook_id);
}

Result<nlohmann::json> store_read_counting_view(StoreConnection& connection, std::string_view notebook_id) {
  return read_investigation_state(connection, kCountingView.table, notebook_id);
}

Result<nlohmann::json> store_read_data_view(StoreConnection& connection, std::string_view notebook_id) {
  // Shares the fallback for unreadable rows with the other workspaces, although its save is
  // separate.
  return read_investigation_state(connection, kDataViewTable, notebook_id);
}

Result<nlohmann::json> store_read_sequence_view(StoreConnection& connection, std::string_view notebook_id) {
  return read_investigation_state(connection, kSequenceView.table, notebook_id);
}

// ---------------------------------------------------------------------------
// Saves.

Result<void> store_save_probability_view(StoreConnection& connection, std::string_view notebook_id,
                                         const InvestigationViewSave& save) {
  // The wrapper does no more than choose the descriptor, from which the table, limits, family and
  // messages follow.
  return save_investigation_view(kProbabilityView, connection, notebook_id, save);
}

Result<void> store_save_integer_view(StoreConnection& connection, std::string_view notebook_id,
                                     const InvestigationViewSave& save) {
  return save_investigation_view(kIntegerView, connection, notebook_id, save);
}

Result<void> store_save_counting_view(StoreConnection& connection, std::string_view notebook_id,
                                      const InvestigationViewSave& save) {
  return save_investigation_view(kCountingView, connection, notebook_id, save);
}

Result<void> store_save_sequence_view(StoreConnection& connection, std::string_view notebook_id,
                                      const InvestigationViewSave& save) {
  return save_investigation_view(kSequenceView, connection, notebook_id, save);
}

Result<void> store_save_data_view(StoreConnection& connection, std::string_view notebook_id,
                                  const InvestigationViewSave& save) {
  auto state = read_mergeable_state(connection, kDataViewTable, notebook_id);
  if (!state) return std::unexpected(std::move(state.error()));
  const std::optional<std::uint64_t>& generation = save.generation;
  if (!generation) return std::unexpected(invalid_request_error("Qualify the saved view with a generation."));
  if (*generation <= stored_view_generation(*state)) return {};
  // The size comes with the save and is not measured here. As the test follows the generation
  // test, an outdated save returns success whatever its size.
  if (save.text_size > kDataViewPayloadMaxBytes) {
    return std::unexpected(invalid_request_error("Keep view drafts within 256 KiB; use an import for larger tables."));
  }

  // Has no limit of its own, unlike in the shared save; the payload limit and the total state
  // limit are what bound it.
  if (save.review_draft) (*state)["reviewDraft"] = *save.review_draft;

  const std::optional<nlohmann::json>& patch = save.item_view;
  // A patch is applied when an item id comes with it. With either one missing this block is
  // skipped, and the generation and review draft are still saved.
  if (save.item_id && patch) {
    const std::string& id = *save.item_id;
    auto item = check_view_item(connection, notebook_id, id, "Open a document.", "Choose an active Data item.",
                                kDataFamilyId, "Choose a Data view.");
    if (!item) return item;
    if (!patch->is_object()) return std::unexpected(invalid_request_error("Supply a view patch."));
    auto& entry = item_entry(*state, id);
    // Names are checked while merging, so an unknown one may turn up after others were copied.
    // That does no harm to the stored row: the half-merged state is local and is discarded with
    // the error.
    for (const auto& [name, value] : patch->items()) {
      bool known = false;
      for (const auto member : kDataViewMembers) known = known || name == member;
      if (!known) return std::unexpected(invalid_request_error("Unknown Data view field."));
      entry[name] = value;
    }
  }

  (*state)["generation"] = *generation;
  // As in the shared save, departed items go first, then the size is measured, then the row is
  // written.
  if (auto dropped = drop_departed_item_views(connection, notebook_id, *state); !dropped) return dropped;
  if (view_json_size(*state) > kInvestigationViewStateMaxBytes) {
    return std::unexpected(invalid_request_error("Data view state exceeds 512 KiB."));
  }
  return store_upsert_view_row(connection, kUpsertDataView, notebook_id, *state);
}

// ---------------------------------------------------------------------------
// Patch checks.

Result<void> store_check_probability_view_patch(const nlohmann::json& patch) {
  // The public checks work on the JSON alone and need no connection. The save reaches this one
  // through the check_patch pointer of its descriptor.
  return check_workspace_patch(kProbabilityPatch, patch);
}

Result<void> store_check_integer_view_patch(const nlohmann::json& patch) {
  return check_workspace_patch(kIntegerPatch, patch);
}

Result<void> store_check_counting_view_patch(const nlohmann::json& patch) {
  return check_workspace_patch(kCountingPatch, patch);
}

Result<void> store_check_sequence_view_patch(const nlohmann::json& patch) {
  // Reported as invalid data, where the table-driven workspaces answer a patch that is not an
  // object with a message of their own.
  if (!patch.is_object()) return std::unexpected(invalid_data_error());
  // Collects range failures over the whole loop and is judged after it, so that a malformed member
  // found later takes precedence.
  bool in_range = true;
  for (const auto& [name, value] : patch.items()) {
    bool known = false;
    for (const auto member : kSequenceViewMembers) known = known || name == member;
    if (!known) return std::unexpected(invalid_data_error());
    if (value.is_null()) continue;  // a null member counts as absent
    if (!read_sequence_member(name, value, in_range)) return std::unexpected(invalid_data_error());
  }
  // One message stands for every range failure, be it lens, comparison view, bounds, scroll
  // position or too many comparison items.
  if (!in_range) return std::unexpected(invalid_request_error("Choose a valid sequence view and plot bounds."));
  return {};
}

}  // namespace kelvra::app
