/*
 * Brings a notebook's current math document in line with the pages and ink that are still in use.
 * The entry point reads the document and a snapshot of the current sources, passes each listed
 * item through one review object, and then lets the domains review their own records. An item may
 * leave the document, be flagged, or get a new version together with its context. Existing records
 * are not edited: a changed record is stored under a fresh id with the old one as its parent. The
 * new document is stored after the records it lists, and the head moves last, only if something
 * changed.
 */
#include "app/store/math_document_store.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/document/item_family_ids.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/integers.h"
#include "app/identity/logic.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "app/json/probability_context_json.h"
#include "app/json/question_context_json.h"
#include "app/store/document_change.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "core/json/codec.h"

namespace kelvra::app {

namespace {

// Families whose values live in their own context tables, not in a scalar
// context of math_contexts.
constexpr std::array<std::string_view, 6> kNonScalarFamilies = {
    kLogicFamilyId, kSequenceFamilyId, kIntegerFamilyId, kCountingFamilyId, kProbabilityFamilyId, kDataFamilyId};

// An empty list counts as current, so a binding without sources is never reset.
bool all_current(const std::vector<core::JsonBox>& sources, const CurrentSources& current) {
  return std::all_of(sources.begin(), sources.end(),
                     [&](const nlohmann::json& source) { return current.refers_to(source); });
}

// A value rests on a removed source when its `sources` is an array holding
// one; a value without such an array rests on nothing the review knows.
bool cites_removed_source(const nlohmann::json& value, const CurrentSources& current) {
  if (!value.is_object()) return false;
  const auto sources = value.find("sources");
  if (sources == value.end() || !sources->is_array()) return false;
  // One removed source is enough. A given value citing one current page and one removed page is
  // dropped, while an item with the same two sources stays and is flagged.
  return std::any_of(sources->begin(), sources->end(),
                     [&](const nlohmann::json& source) { return !current.refers_to(source); });
}

// The successor of a record version: the old id becomes its parent, and it
// takes a fresh id of its own; every other member stays.
template <typename Record, typename Parent>
void start_new_version(Record& record, Parent Record::* parent) {
  // The id has to move into the parent before a new one is made; the other way round the record
  // would name itself as its parent. The previous parent is overwritten, so each version points
  // only one step back.
  record.*parent = std::move(record.id);
  record.id = new_uuid_text();
}

// Resets every binding that rests on a removed source to a local binding
// without a value and without sources; answers whether one was reset.
bool reset_removed_bindings(std::vector<InputBinding>& bindings, const CurrentSources& current) {
  bool reset = false;
  for (InputBinding& binding : bindings) {
    // A binding is kept or reset as a whole: if one of its two sources is gone, its value and both
    // sources go. The caller uses the answer to decide whether a new context version is due.
    if (all_current(binding.sources, current)) continue;
    binding.binding = binding::Local{};
    binding.sources.clear();
    reset = true;
  }
  return reset;
}

// One object reviews all items of one document and gathers in a single flag whether anything
// changed. It keeps the notebook id as a view and the current sources by reference, so both must
// outlive it.
class DocumentReview {
 public:
  DocumentReview(StoreConnection& connection, std::string_view notebook_id, const CurrentSources& current)
      : connection_(connection), notebook_id_(notebook_id), current_(current) {}

  // Reviews one listed item; answers the reference to keep, or none when the
  // item leaves the document.
  Result<std::optional<ItemRef>> review_item(const ItemRef& listed, bool clear) {
    auto read = store_read_math_item(connection_, "math_items", notebook_id_, listed.version_id);
    if (!read) return std::unexpected(std::move(read.error()));
    Item& item = *read;

    // Only page and ink sources can fail this test, so typed sources count as current and keep an
    // item in the document.
    const std::size_t current_count = static_cast<std::size_t>(
        std::count_if(item.sources.begin(), item.sources.end(),
                      [&](const nlohmann::json& source) { return current_.refers_to(source); }));
    // An item without sources stays unless everything is cleared. With two page sources it leaves
    // once both pages are gone; with one gone it goes on to the flagging below.
    if (clear || (!item.sources.empty() && current_count == 0)) {
      changed = true;
      return std::optional<ItemRef>();
    }

    // The flagged version keeps its full source list, the removed source included. Without the
    // check for the flag, each later review would find that source again and store one more
    // version.
    if (current_count < item.sources.size() && !flagged_for_source_review(item)) {
      start_new_version(item, &Item::parent_version_id);
      // The new diagnostic takes the place of any other diagnostic the item had; the previous
      // version still holds the old one.
      item.interpretation_diagnostic = new_app_error(kSourceReviewRequiredCode, kSourceReviewRequiredMessage);
      if (auto saved = store_insert_record(connection_, "math_items", notebook_id_, item.id, item); !saved) {
        return std::unexpected(std::move(saved.error()));
      }
      changed = true;
    }

    // Starts out as success, so an item that matches no branch, such as a logic or sequence item,
    // passes with its context untouched.
    Result<void> reviewed;
    // The item may already be the flagged version made above. If its context changes too, a second
    // version follows: v1 leads to the flagged v2, and v2 to v3 with the new context. Both are
    // stored, so the chain of parents has no gap.
    if (item_has_family_id(item, kIntegerFamilyId)) {
      reviewed = review_integer_context(item);
    } else if (item_has_family_id(item, kCountingFamilyId)) {
      // This call answers whether it changed something, where the review methods below set the
      // flag themselves; the answer is therefore added to the flag here.
      auto released = store_release_counting_bindings(connection_, notebook_id_, item, current_);
      if (!released) return std::unexpected(std::move(released.error()));
      changed = changed || *released;
    } else if (item_has_family_id(item, kProbabilityFamilyId)) {
      reviewed = review_probability_context(item);
    } else if (item_has_family_id(item, kDataFamilyId)) {
      reviewed = review_data_context(item);
    } else if (item.context_version_id && !has_non_scalar_family(item)) {
      // A scalar item may have no context at all and is then left alone. The families with their
      // own context tables are kept out, since their context ids must not be looked up among the
      // scalar contexts.
      reviewed = review_scalar_context(item);
    }
    if (!reviewed) return std::unexpected(std::move(reviewed.error()));
    // The reviews change the item in place, so this id is that of the last version stored, or the
    // listed one if nothing changed.
    return std::optional<ItemRef>(ItemRef{item.item_id, item.id});
  }

  // Once set it stays set for the rest of the document. The entry point reads it after the last
  // item to decide whether a new document version is needed.
  bool changed = false;

 private:
  static bool has_non_scalar_family(const Item& item) {
    return std::any_of(kNonScalarFamilies.begin(), kNonScalarFamilies.end(),
                       [&](std::string_view family) { return item_has_family_id(item, family); });
  }

  // Given values and the evaluation argument citing a removed source leave
  // the context. Removing any of them changes the context's JSON text, so the
  // removal itself tells whether a new version is due.
  Result<void> review_scalar_context(Item& item) {
    // The caller has already checked that the item names a context, which is what allows the
    // optional to be read here.
    auto context = store_read_math_context(connection_, "math_contexts", notebook_id_, *item.context_version_id);
    if (!context) return std::unexpected(std::move(context.error()));
    // Removal is detected by size: three given values, one of them citing a removed page, leave
    // two, and 2 differs from 3.
    const std::size_t given = context->given_values.size();
    context->given_values = retain_current_source_values(std::move(context->given_values), current_);
    bool removed = context->given_values.size() != given;
    if (context->evaluation_argument && cites_removed_source(*context->evaluation_argument, current_)) {
      context->evaluation_argument.reset();
      removed = true;
    }
    if (!removed) return {};

    // The context gets its new id first because the item is then pointed at it. The context is
    // also stored before the item, so the stored item refers to a record that exists.
    start_new_version(*context, &Context::parent_id);
    start_new_version(item, &Item::parent_version_id);
    item.context_version_id = context->id;
    if (auto saved = store_insert_record(connection_, "math_contexts", notebook_id_, context->id, *context); !saved) {
      return saved;
    }
    if (auto saved = store_insert_record(connection_, "math_items", notebook_id_, item.id, item); !saved) return saved;
    changed = true;
    return {};
  }

  Result<void> review_integer_context(Item& item) {
    // An item of this family without a context is an error and ends the whole review, unlike a
    // scalar item, for which the context is optional.
    if (!item.context_version_id) {
      return std::unexpected(new_app_error("invalid_request", "Missing Numbers context."));
    }
    auto context = store_read_integer_context(connection_, "integer_contexts", notebook_id_, *item.context_version_id);
    if (!context) return std::unexpected(std::move(context.error()));
    // Nothing has been written yet, so an item whose bindings all rest on current sources keeps
    // its version and its context.
    if (!reset_removed_bindings(context->bindings, current_)) return {};

    start_new_version(*context, &IntegerContext::parent_id);
    start_new_version(item, &Item::parent_version_id);
    item.context_version_id = context->id;
    if (auto saved = store_insert_integer_record(connection_, "integer_contexts", notebook_id_, context->id, *context);
        !saved) {
      return saved;
    }
    if (auto saved = store_insert_integer_record(connection_, "math_items", notebook_id_, item.id, item); !saved) {
      return saved;
    }
    changed = true;
    return {};
  }

  Result<void> review_probability_context(Item& item) {
    if (!item.context_version_id) {
      return std::unexpected(new_app_error("invalid_request", "Missing Probability context."));
    }
    // The context is read from the family's own table. The steps that follow mirror those for
    // integers: reset the bindings, then store the context and after it the item that names it.
    auto context = store_read_typed_record<ProbabilityContext>(connection_, "probability_contexts",
                                                               notebook_id_, *item.context_version_id);
    if (!context) return std::unexpected(std::move(context.error()));
    if (!reset_removed_bindings(context->bindings, current_)) return {};

    start_new_version(*context, &ProbabilityContext::parent_id);
    start_new_version(item, &Item::parent_version_id);
    // The item must take the context's new id after the context's version was started; before
    // that, it would still point at the old context.
    item.context_version_id = context->id;
    if (auto saved =
            store_insert_probability_record(connection_, "probability_contexts", notebook_id_, context->id, *context);
        !saved) {
      return saved;
    }
    if (auto saved = store_insert_probability_record(connection_, "math_items", notebook_id_, item.id, item);
        !saved) {
      return saved;
    }
    changed = true;
    return {};
  }

  // The sources a dataset was built from that are gone are recorded as
  // inactive in the item's data context, each once.
  Result<void> review_data_context(Item& item) {
    // Unlike the other families, no value is removed here. The context keeps its dataset and only
    // notes which of the dataset's sources are gone.
    if (!item.context_version_id) {
      return std::unexpected(new_app_error("invalid_request", "Missing Data context."));
    }
    auto context = store_read_data_context(connection_, "data_contexts", notebook_id_, *item.context_version_id);
    if (!context) return std::unexpected(std::move(context.error()));
    // The sources are found in two steps: the context names a dataset version, and the dependency
    // record is stored under that version's id.
    auto version = store_read_record_json(connection_, "data_versions", notebook_id_, context->dataset_version_id);
    if (!version) return std::unexpected(std::move(version.error()));
    const auto version_id = version->find("id");
    // The id is read as a string reference just below, which throws on any other type, so a
    // malformed record is turned into an ordinary error here.
    if (!version->is_object() || version_id == version->end() || !version_id->is_string()) {
      return std::unexpected(invalid_data_error());
    }
    auto dependencies = store_read_record_json(connection_, "data_source_dependencies", notebook_id_,
                                               version_id->get_ref<const std::string&>());
    if (!dependencies) return std::unexpected(std::move(dependencies.error()));

    bool appended = false;
    // A dependency record that is no object, or has no array of sources, counts as having no
    // sources and is not a failure.
    const auto sources = dependencies->is_object() ? dependencies->find("sources") : dependencies->end();
    if (sources != dependencies->end() && sources->is_array()) {
      std::vector<core::JsonBox>& inactive = context->inactive_value_sources;
      for (const nlohmann::json& source : *sources) {
        // Checking the growing list handles repeats both within this run and from earlier ones.
        // With sources A, B, B and only B gone, B is noted once; the next review finds it noted
        // and stores no new version.
        if (current_.refers_to(source) || std::find(inactive.begin(), inactive.end(), source) != inactive.end()) {
          continue;
        }
        inactive.push_back(source);
        appended = true;
      }
    }
    if (!appended) return {};

    start_new_version(*context, &DataContext::parent_id);
    start_new_version(item, &Item::parent_version_id);
    item.context_version_id = context->id;
    // The context goes in before the item that points at it, as in the other families.
    if (auto saved = store_insert_immutable_record(connection_, "data_contexts", notebook_id_, context->id, *context);
        !saved) {
      return saved;
    }
    if (auto saved = store_insert_immutable_record(connection_, "math_items", notebook_id_, item.id, item); !saved) {
      return saved;
    }
    changed = true;
    return {};
  }

  StoreConnection& connection_;
  std::string_view notebook_id_;
  const CurrentSources& current_;
};

}  // namespace

// Only the code decides, not the message. An item with some other diagnostic counts as not flagged
// and can still be flagged by a review.
bool flagged_for_source_review(const Item& item) {
  return item.interpretation_diagnostic && item.interpretation_diagnostic->code == kSourceReviewRequiredCode;
}

// Takes a snapshot: later changes to the pages or the ink are not seen by this object. The
// connection is kept as a pointer, because ink revisions are read on demand, and so must outlive
// the object.
CurrentSources::CurrentSources(StoreConnection& connection, std::string notebook_id, const PageCollection& pages,
                               const SourceRevision& ink)
    : connection_(&connection), notebook_id_(std::move(notebook_id)) {
  // Pages are known by version id, so once a page in the collection gets a new version, references
  // to its old version count as removed.
  for (const PageEntry& entry : pages.entries) page_versions_.insert(entry.page_version_id);
  active_strokes_.insert(ink.active_stroke_ids.begin(), ink.active_stroke_ids.end());
}

// Answers true whenever it cannot tell: a reference that is no object, has no text kind or has
// another kind, such as typed, counts as current. Only page and ink references can be found
// removed.
bool CurrentSources::refers_to(const nlohmann::json& reference) const {
  if (!reference.is_object()) return true;
  const auto kind = reference.find("kind");
  if (kind == reference.end() || !kind->is_string()) return true;
  if (*kind == "page") {
    const auto version = reference.find("pageVersionId");
    // A page reference without a text version id names no page in use and therefore counts as
    // removed.
    return version != reference.end() && version->is_string() &&
           page_versions_.contains(version->get_ref<const std::string&>());
  }
  if (*kind == "ink") {
    const auto revision = reference.find("sourceRevisionId");
    return ink_revision_current(revision != reference.end() && revision->is_string()
                                    ? revision->get_ref<const std::string&>()
                                    : std::string());
  }
  return true;
}

// Each revision is read from the store at most once per object, however many items cite it; later
// questions are answered from the remembered result.
bool CurrentSources::ink_revision_current(const std::string& revision_id) const {
  if (const auto known = ink_answers_.find(revision_id); known != ink_answers_.end()) return known->second;
  bool current = false;
  // A revision that cannot be read (unknown, of another notebook, malformed)
  // supports nothing; the failure itself is of no use to the caller.
  if (auto revision = store_read_source_revision(*connection_, "sources", notebook_id_, revision_id)) {
    // One surviving stroke is enough. A revision with strokes s1 and s2 stays current after s1 is
    // erased and stops once both are gone; a revision without strokes is not current.
    current = std::any_of(revision->active_stroke_ids.begin(), revision->active_stroke_ids.end(),
                          [&](const std::string& id) { return active_strokes_.contains(id); });
  }
  // Failed reads are remembered as not current as well, so an unreadable revision is not tried
  // again.
  ink_answers_.emplace(revision_id, current);
  return current;
}

// Reads the pages and the ink once for a whole review, so all items and domains are judged against
// the same state. The result holds on to the connection but has its own copy of the notebook id.
Result<CurrentSources> store_read_current_sources(StoreConnection& connection, std::string_view notebook_id) {
  auto pages = store_read_page_collection(connection, notebook_id);
  if (!pages) return std::unexpected(std::move(pages.error()));
  auto ink = store_read_current_source(connection, notebook_id);
  if (!ink) return std::unexpected(std::move(ink.error()));
  return CurrentSources(connection, std::string(notebook_id), *pages, *ink);
}

bool source_refers_to(const CurrentSources& current, const nlohmann::json& reference) {
  return current.refers_to(reference);
}

std::vector<nlohmann::json> retain_current_source_values(std::vector<nlohmann::json> values,
                                                         const CurrentSources& current) {
  // The values that stay keep their order, and values without an array of sources are among them.
  std::erase_if(values, [&](const nlohmann::json& value) { return cites_removed_source(value, current); });
  return values;
}

Result<void> store_review_document_sources(StoreConnection& connection, std::string_view notebook_id, bool clear) {
  auto head = store_read_document_head(connection, notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  // A notebook without a document has nothing to review, which is success and not an error.
  if (!*head) return {};

  auto document = store_read_math_document(connection, "math_documents", notebook_id, **head);
  if (!document) return std::unexpected(std::move(document.error()));
  auto current = store_read_current_sources(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));

  DocumentReview review(connection, notebook_id, *current);
  std::vector<ItemRef> kept;
  kept.reserve(document->items.size());
  for (const ItemRef& listed : document->items) {
    auto reviewed = review.review_item(listed, clear);
    if (!reviewed) return std::unexpected(std::move(reviewed.error()));
    // An empty answer means the item leaves the document; the others are added in their listed
    // order, possibly with a new version id.
    if (*reviewed) kept.push_back(std::move(**reviewed));
  }
  bool changed = review.changed;
  Document next = std::move(*document);
  // The revised list is put in place before the domains run, so they see the item versions that
  // will be stored. The document still has its old id at this point.
  next.items = std::move(kept);

  // The domains review their own records of the revised document, in the
  // order of their table, each on the document as the one before left it
  // and each answering whether it changed anything (its failure is
  // returned).
  for (const DomainSourceReview& domain : document_source_reviews()) {
    auto reviewed = domain.review(connection, notebook_id, next, clear, *current);
    if (!reviewed) return std::unexpected(std::move(reviewed.error()));
    // The domain has already run when its answer is added, so an earlier change does not keep a
    // later domain from being reviewed.
    changed = changed || *reviewed;
  }

  if (!changed) return {};
  // However many items and domains changed, the document gets one new version, whose parent is the
  // version read at the start.
  start_new_version(next, &Document::parent_id);
  if (clear) {
    next.working_step_ids.clear();
    next.proofs.clear();
  }
  // The document is stored before the head is moved to it; if the insert fails, the head still
  // names the previous version.
  if (auto saved = store_insert_record(connection, "math_documents", notebook_id, next.id, next); !saved) {
    return saved;
  }
  return store_write_document_head(connection, notebook_id, next.id);
}

}  // namespace kelvra::app
