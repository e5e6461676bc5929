/*
 * Answers the four reads of item and working-step records through one entry point, which insists
 * on a notebook id and then hands over to a single-record read or to the shared paged listing. The
 * single reads judge what is current against the notebook's current document; the listings judge
 * steps against the document version named in the request. Errors from the store end the answer at
 * once and are passed up as they are, while a failed grounding test on a premise merely counts as
 * false. A step's conclusion takes one of two forms throughout: a reference to an item version,
 * which is looked up, or a plain value, which is passed on.
 */
#include "app/store/math_item_reads.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/document/item_family_ids.h"
#include "app/identity/data.h"
#include "app/identity/geometry.h"
#include "app/store/item_grounding.h"
#include "app/store/math_document_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "app/store/view_math.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

nlohmann::json item_ref_value(const ItemRef& ref) {
  return nlohmann::json::object({{"itemId", ref.item_id}, {"versionId", ref.version_id}});
}

// The cursor of a listing: a non-negative whole number, anything else 0.
Result<std::size_t> records_page_cursor(std::uint64_t start) {
  // The limit itself is allowed: 100 passes and 101 is refused. Multiples of the page size are not
  // required, so a cursor of 7 yields entries 7 to 56. Keeping the value this small also means the
  // later addition of a page size cannot overflow.
  if (start > kMathRecordsCursorMax) return std::unexpected(invalid_request_error("Invalid metadata page."));
  return static_cast<std::size_t>(start);
}

// The text-valued version id of a conclusion's item reference, or null.
const std::string* conclusion_version_id(const nlohmann::json& conclusion) {
  // A null answer sends the callers to the conclusion's plain value, so a reference without a text
  // `versionId` is treated like no reference at all.
  const nlohmann::json* ref = core::json_member(conclusion, "ref");
  return ref != nullptr ? core::json_text_member(*ref, "versionId") : nullptr;
}

// Copies the value out of the conclusion; a conclusion without one gives JSON null, not an error.
nlohmann::json conclusion_value(const nlohmann::json& conclusion) {
  const nlohmann::json* value = core::json_member(conclusion, "value");
  return value != nullptr ? *value : nlohmann::json();
}

// Every premise stands in the document; a failed test counts as not
// standing.
bool premises_grounded(ItemGrounding& grounding, const Step& step) {
  // Stops at the first premise that does not stand, and is true for a step with no premises.
  return std::ranges::all_of(step.premises, [&](const ItemRef& premise) {
    auto grounded = grounding.is_grounded(premise);
    return grounded && *grounded;
  });
}

// A given `itemId` (null included) must name the item the version belongs
// to; the Data workspace words the refusal its own way.
Result<void> check_item_identity(const ItemVersionArguments& ids, const Item& item) {
  const auto& item_id = ids.item_id;
  // Two levels of optional: an empty outer one means no `itemId` was sent and nothing is checked,
  // while an empty inner one means something was sent that names no item, which is refused.
  if (!item_id || (item_id->value && *item_id->value == item.item_id)) return {};
  return std::unexpected(invalid_request_error(item_has_family_id(item, kDataFamilyId)
                                                   ? "Item and version do not match."
                                                   : "The item identity differs from its version."));
}

// Looks the version up by its own id, not through a document, so a version the current document no
// longer lists can still be read; it then shows up with `dependenciesCurrent` false. An item
// without a context gives a null context and an empty assumptions array.
Result<nlohmann::json> read_math_item_record(StoreConnection& connection, const std::string& notebook_id,
                                             const ItemVersionArguments& ids) {
  auto version_id = require_text_member(ids.version_id, "versionId");
  if (!version_id) return std::unexpected(std::move(version_id.error()));
  auto read = store_read_shared_math_item(connection, "math_items", notebook_id, *version_id);
  if (!read) return std::unexpected(std::move(read.error()));
  const Item& item = **read;
  // Runs before the context and the document are read, so a mismatched pair is refused without
  // further work.
  if (auto identity = check_item_identity(ids, item); !identity) return std::unexpected(std::move(identity.error()));
  std::optional<Context> context;
  if (item.context_version_id) {
    auto read_context = store_read_math_context(connection, "math_contexts", notebook_id, *item.context_version_id);
    if (!read_context) return std::unexpected(std::move(read_context.error()));
    context = std::move(*read_context);
  }
  // Two separate outcomes: an error ends the read, whereas a notebook with no current document
  // gives an empty optional and the read goes on.
  auto document = store_read_current_document(connection, notebook_id);
  if (!document) return std::unexpected(std::move(document.error()));

  nlohmann::json assumptions = nlohmann::json::array();
  if (context) {
    auto assumed = store_read_items_by_ref(connection, notebook_id, context->assumptions);
    if (!assumed) return std::unexpected(std::move(assumed.error()));
    for (const auto& item_version : *assumed) assumptions.push_back(wire_write_item_value(*item_version));
  }
  // Stays false when there is no current document, since there is nothing for the item to stand
  // in.
  bool dependencies_current = false;
  if (*document) {
    // Tests this exact version, built from the item just read. Unlike a premise test, a failure
    // here fails the whole read.
    auto grounded = store_item_ref_is_grounded(connection, notebook_id, **document, ItemRef{item.item_id, item.id});
    if (!grounded) return std::unexpected(std::move(grounded.error()));
    dependencies_current = *grounded;
  }
  return nlohmann::json::object({{"item", wire_write_item_value(item)},
                                 {"context", context ? wire_write_context_value(*context) : nlohmann::json()},
                                 {"dependenciesCurrent", dependencies_current},
                                 {"assumptions", std::move(assumptions)}});
}

// Collects the evidence, the conclusion and the premise state of one step. The step is found by
// its id alone and need not be listed in the current document.
Result<nlohmann::json> read_working_step_record(StoreConnection& connection, const std::string& notebook_id,
                                                const std::optional<std::string>& given_step_id) {
  auto step_id = require_text_member(given_step_id, "stepId");
  if (!step_id) return std::unexpected(std::move(step_id.error()));
  auto read = store_read_shared_working_step(connection, "math_steps", notebook_id, *step_id);
  if (!read) return std::unexpected(std::move(read.error()));
  const Step& step = **read;
  auto evidence = store_read_evidence_list(connection, notebook_id, step.evidence_ids);
  if (!evidence) return std::unexpected(std::move(evidence.error()));
  nlohmann::json conclusion;
  // A referenced conclusion is answered as the whole item, where the listing gives only its text
  // and reference. If that item cannot be read, the step read fails too.
  if (const std::string* version_id = conclusion_version_id(step.conclusion)) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, *version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    conclusion = wire_write_item_value(**item);
  } else {
    conclusion = conclusion_value(step.conclusion);
  }
  auto document = store_read_current_document(connection, notebook_id);
  if (!document) return std::unexpected(std::move(document.error()));

  bool premises_current = false;
  // The order of these branches matters. Outdated algebra evidence decides first, so it makes even
  // a step without premises not current; next, a step without premises is current even with no
  // document; only then are premises tested, and without a document they stay false.
  if (step.algebra && !connected_evidence_is_current(*document, *step.algebra)) {
    premises_current = false;
  } else if (step.premises.empty()) {
    premises_current = true;
  } else if (*document) {
    ItemGrounding grounding(connection, notebook_id, **document);
    premises_current = premises_grounded(grounding, step);
  }
  return nlohmann::json::object({{"step", wire_write_step_value(step)},
                                 {"evidence", std::move(*evidence)},
                                 {"conclusion", std::move(conclusion)},
                                 {"premisesCurrent", premises_current}});
}

// One listing page: the entries [cursor, cursor + page) of `total`, each
// summarised by `summarise`; the first failure answers no page at all.
template <typename Summarise>
Result<nlohmann::json> records_page(const Document& document, std::size_t cursor, std::size_t total,
                                    Summarise summarise) {
  // With 120 entries and cursor 100, the loop covers 100 to 119, and `next` is 150, which is past
  // the total, so `nextCursor` is null. A cursor at or beyond the total gives an empty page with a
  // null `nextCursor`.
  nlohmann::json entries = nlohmann::json::array();
  for (std::size_t index = cursor; index < total && index < cursor + kMathRecordsPageSize; ++index) {
    auto entry = summarise(index);
    if (!entry) return std::unexpected(std::move(entry.error()));
    entries.push_back(std::move(*entry));
  }
  const std::size_t next = cursor + kMathRecordsPageSize;
  return nlohmann::json::object({{"documentId", document.id},
                                 {"items", std::move(entries)},
                                 {"nextCursor", next < total ? nlohmann::json(next) : nlohmann::json()}});
}

Result<nlohmann::json> list_math_records(StoreConnection& connection, const std::string& notebook_id,
                                         const MathRecordsRequest& request, bool steps) {
  auto document_id = require_text_member(request.document_id, "documentId");
  if (!document_id) return std::unexpected(std::move(document_id.error()));
  // Read before the cursor is checked, so an unknown document is reported ahead of a bad cursor.
  auto document = store_read_math_document(connection, "math_documents", notebook_id, *document_id);
  if (!document) return std::unexpected(std::move(document.error()));
  auto cursor = records_page_cursor(request.cursor);
  if (!cursor) return std::unexpected(std::move(cursor.error()));

  if (!steps) {
    // The return type is spelled out because the lambda returns an error on one path and a value
    // on the other, which deduction would reject.
    return records_page(*document, *cursor, document->items.size(), [&](std::size_t index) -> Result<nlohmann::json> {
      auto item = store_read_shared_math_item(connection, "math_items", notebook_id, document->items[index].version_id);
      if (!item) return std::unexpected(std::move(item.error()));
      return math_item_summary(**item);
    });
  }
  // One grounding for the page: premises shared by its steps are decided
  // once, against the listed document version, and the steps and items it
  // reads serve the summaries too.
  ItemGrounding grounding(connection, notebook_id, *document);
  return records_page(*document, *cursor, document->working_step_ids.size(),
                      [&](std::size_t index) -> Result<nlohmann::json> {
    auto steps = grounding.steps();  // read on the first entry, then kept
    if (!steps) return std::unexpected(std::move(steps.error()));
    // Depends on `steps()` keeping the order of `working_step_ids`: the id in the summary is taken
    // from that list at the same index.
    const Step& step = *(**steps)[index];
    nlohmann::json conclusion;
    if (const std::string* version_id = conclusion_version_id(step.conclusion)) {
      // Goes through the grounding rather than the store, so an item it has already read is
      // reused.
      auto item = grounding.item(*version_id);
      if (!item) return std::unexpected(std::move(item.error()));
      conclusion = nlohmann::json::object({{"authoredText", (*item)->authored_text},
                                           {"ref", item_ref_value(ItemRef{(*item)->item_id, (*item)->id})}});
    } else {
      conclusion = conclusion_value(step.conclusion);
    }
    nlohmann::json premises = nlohmann::json::array();
    for (const ItemRef& premise : step.premises) premises.push_back(item_ref_value(premise));
    // A premise whose test fails shows as `premisesCurrent` false and does not spoil the rest of
    // the page.
    return nlohmann::json::object({{"id", document->working_step_ids[index]},
                                   {"relation", step.relation},
                                   {"premises", std::move(premises)},
                                   {"conclusion", std::move(conclusion)},
                                   {"premisesCurrent", premises_grounded(grounding, step)}});
  });
}

// Every element of `wanted` (objects with `id` and `key_name`) names a
// version listed in `listed`; a missing or non-array member matches nothing.
template <typename Ref>
bool all_listed(const nlohmann::json& inputs, std::string_view member, std::string_view key_name,
                const std::vector<Ref>& listed, std::string Ref::*key) {
  const nlohmann::json* wanted = core::json_member(inputs, member);
  if (wanted == nullptr || !wanted->is_array()) return false;
  // An empty array is satisfied, as it asks for nothing. Both `id`, compared with the version id,
  // and the identity under `key_name` must match the same listed entry; an element lacking either
  // matches none, which makes the whole answer false.
  return std::ranges::all_of(*wanted, [&](const nlohmann::json& element) {
    const nlohmann::json* id = core::json_member(element, "id");
    const nlohmann::json* named = core::json_member(element, key_name);
    return std::ranges::any_of(listed, [&](const Ref& ref) {
      return id != nullptr && named != nullptr && *id == ref.version_id && *named == ref.*key;
    });
  });
}

}  // namespace

bool connected_evidence_is_current(const std::optional<Document>& document, const nlohmann::json& algebra) {
  if (!document) return false;
  const std::string* family = core::json_text_member(algebra, "family");
  // Evidence with a missing or non-text family falls through to the single-scope test below.
  if (family != nullptr && *family == kFunctionsGeometryProfileId) {
    const nlohmann::json* inputs = core::json_member(algebra, "inputs");
    if (inputs == nullptr) return false;
    return all_listed(*inputs, "items", "itemId", document->items, &ItemRef::item_id) &&
           all_listed(*inputs, "constructions", "constructionId", document->constructions,
                      &ConstructionRef::construction_id) &&
           all_listed(*inputs, "scopes", "scopeId", document->connected_scopes, &ScopeRef::scope_id);
  }
  const nlohmann::json* scope = core::json_member(algebra, "scope");
  if (scope == nullptr) return false;
  // Compares whole objects, so the order of the two members is irrelevant, but an extra member in
  // the evidence's scope makes it unequal.
  return std::ranges::any_of(document->connected_scopes, [&](const ScopeRef& ref) {
    return *scope == nlohmann::json::object({{"scopeId", ref.scope_id}, {"versionId", ref.version_id}});
  });
}

Result<nlohmann::json> store_read_math_records(StoreConnection& connection, MathRecordsRead read,
                                               const MathRecordsRequest& request) {
  // Checked ahead of the dispatch, so a missing notebook is reported before any other missing id.
  auto notebook_id = require_text_member(request.ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  switch (read) {
    case MathRecordsRead::read_item:
      return read_math_item_record(connection, *notebook_id, request.ids);
    case MathRecordsRead::list_items:
      return list_math_records(connection, *notebook_id, request, false);
    case MathRecordsRead::read_step:
      return read_working_step_record(connection, *notebook_id, request.step_id);
    case MathRecordsRead::list_steps:
      return list_math_records(connection, *notebook_id, request, true);
  }
  // Reached only when `read` holds a value outside the four enumerators. With no default label
  // above, compilers that warn about unhandled enumerators can point to a newly added one.
  return std::unexpected(invalid_request_error("Unknown mathematical read."));
}

}  // namespace kelvra::app
