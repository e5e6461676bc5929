/*
 * Checks a prepared math change against the notebook and writes it through one connection, record
 * by record, stopping at the first failure. The save compares document heads first, reads one
 * timestamp, then walks the change from draft versions to data records, with small helpers that
 * pair source checks with inserts. References checked here go through one routine that picks a
 * checker by kind; records held as JSON reach it after a shape check. No transaction is begun,
 * committed or rolled back, so rows written before a failure stay until the caller undoes them.
 * Order matters because later steps read what earlier ones inserted.
 */
#include "app/store/document_change.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/notebook_state.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/data.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/logic.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "app/store/view_common.h"
#include "app/store/view_math.h"
#include "app/store/view_states.h"

namespace kelvra::app {

namespace {

// Values are positional and must follow the table's column order. The last one is computed at
// insert from the notebook's revision: at revision 1 the row gets 2, and several drafts of one
// change get the same number while the revision stands still.
constexpr std::string_view kInsertChangedDraftVersion =
    "INSERT INTO draft_versions VALUES(?1,?2,NULL,?3,(SELECT revision FROM notebooks WHERE id=?2)+1)";
// A second write for the same notebook replaces document_id instead of failing, so a notebook has
// one head row. ?2 may be NULL, which keeps the row but names no document.
constexpr std::string_view kUpsertDocumentHead =
    "INSERT INTO math_document_heads VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET "
    "document_id=excluded.document_id";

AppError unknown_source_reference() { return new_app_error("invalid_request", "Unknown source reference."); }

// Reading the draft is the whole check; the row itself is dropped. The lookup is scoped to the
// notebook, so a draft of another one is not_found. There is no currency rule for drafts, and ink
// references pass through here too because they also name a draft.
Result<void> check_draft_reference(StoreConnection& connection, std::string_view notebook_id,
                                   const nlohmann::json& reference) {
  auto draft_id = require_text_field(reference, "draftVersionId");
  if (!draft_id) return std::unexpected(std::move(draft_id.error()));
  auto draft = store_read_draft_version(connection, "draft_versions", notebook_id, *draft_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  return {};
}

// Existence is settled before currency, so an unknown revision reports not_found and never
// stale_source, whatever require_current says.
Result<void> check_ink_reference(StoreConnection& connection, std::string_view notebook_id,
                                 const nlohmann::json& reference, bool require_current) {
  auto revision_id = require_text_field(reference, "sourceRevisionId");
  if (!revision_id) return std::unexpected(std::move(revision_id.error()));
  auto revision = store_read_source_revision(connection, "sources", notebook_id, *revision_id);
  if (!revision) return std::unexpected(std::move(revision.error()));
  if (auto draft = check_draft_reference(connection, notebook_id, reference); !draft) return draft;
  if (!require_current) return {};

  auto current = store_read_current_resolved_source(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // Only ids are compared. With revision A followed by B, a reference to A passes the lookup above
  // and is refused here.
  if ((*current)->revision.id != *revision_id) {
    return std::unexpected(new_app_error("stale_source", "Review the current ink before accepting."));
  }
  return {};
}

Result<void> check_page_reference(StoreConnection& connection, std::string_view notebook_id,
                                  const nlohmann::json& reference, bool require_current) {
  // Works on a copy because the reference is const and `kind`, which only routes the reference,
  // must be gone before the rest is read as a passage.
  nlohmann::json passage_value = reference;
  passage_value.erase("kind");
  auto passage = core::read_json_value<PagePassage>(passage_value);
  // The reader's own error is replaced by invalid_data, so a badly typed field, such as a number
  // for pageVersionId, looks the same to callers as any other unreadable record.
  if (!passage) return std::unexpected(invalid_data_error());
  auto checked = store_check_page_passages(connection, notebook_id, {std::move(*passage)}, require_current);
  if (!checked) return std::unexpected(std::move(checked.error()));
  return {};
}

// The `sources` member of a record kept as generic JSON, checked; a missing
// member or one that is not a list is a record that cannot be read.
Result<void> check_sources_member(StoreConnection& connection, std::string_view notebook_id,
                                  const nlohmann::json& holder, bool require_current) {
  if (!holder.is_object()) return std::unexpected(invalid_data_error());
  const auto sources = holder.find("sources");
  if (sources == holder.end() || !sources->is_array()) return std::unexpected(invalid_data_error());
  // Borrows the array in place. get_ref throws on any other JSON type, so the is_array test above
  // has to stay ahead of it. An empty list passes.
  return store_check_source_refs(connection, notebook_id, sources->get_ref<const nlohmann::json::array_t&>(),
                                 require_current);
}

// Drafts are stored as they arrive, without a timestamp being filled in. This only adds rows;
// nothing here changes which draft is current.
Result<void> save_draft_versions(StoreConnection& connection, std::string_view notebook_id,
                                 const std::vector<DraftVersion>& drafts) {
  for (const DraftVersion& draft : drafts) {
    auto text = wire_write_draft_version_json(draft);
    if (!text) return std::unexpected(invalid_data_error());
    if (auto done = store_execute(connection, kInsertChangedDraftVersion, {draft.id, notebook_id, std::move(*text)}); !done) {
      return std::unexpected(storage_error_to_app_error(std::move(done.error())));
    }
  }
  return {};
}

// Every entry must cite current ink and active pages, and all entries are checked before the batch
// is inserted. The copy exists because the change is const while created_at has to be replaced by
// the save's timestamp.
Result<void> save_review_batch(StoreConnection& connection, std::string_view notebook_id, const Batch& stored,
                               const std::string& created_at) {
  Batch batch = stored;
  batch.created_at = created_at;
  for (const nlohmann::json& entry : batch.items) {
    if (auto checked = check_sources_member(connection, notebook_id, entry, true); !checked) return checked;
  }
  return store_insert_record(connection, "math_review_batches", notebook_id, batch.id, batch);
}

// Given values and the evaluation argument are checked without the currency rule, so a context may
// rest on older ink. The context is written unchanged.
Result<void> save_context(StoreConnection& connection, std::string_view notebook_id, const Context& context) {
  for (const nlohmann::json& given : context.given_values) {
    if (auto checked = check_sources_member(connection, notebook_id, given, false); !checked) return checked;
  }
  if (context.evaluation_argument) {
    if (auto checked = check_sources_member(connection, notebook_id, *context.evaluation_argument, false); !checked) {
      return checked;
    }
  }
  if (auto saved = store_insert_record(connection, "math_contexts", notebook_id, context.id, context); !saved) {
    return saved;
  }
  // Runs only once the insert has succeeded and takes the very value that was written, so what is
  // kept agrees with the row.
  store_keep_inserted_record(connection, "math_contexts", notebook_id, context);
  return {};
}

// Overwrites whatever created_at the preparation left. Sources must exist but may be older ink,
// and an item with no sources is accepted.
Result<void> save_item(StoreConnection& connection, std::string_view notebook_id, const Item& stored,
                       const std::string& created_at) {
  Item item = stored;
  item.created_at = created_at;
  if (auto checked = store_check_source_refs(connection, notebook_id, item.sources, false); !checked) return checked;
  if (auto saved = store_insert_record(connection, "math_items", notebook_id, item.id, item); !saved) return saved;
  store_keep_inserted_record(connection, "math_items", notebook_id, item);
  return {};
}

Result<void> save_evidence(StoreConnection& connection, std::string_view notebook_id, const nlohmann::json& stored,
                           const std::string& created_at) {
  // Anything but an object has no id to store it under.
  auto id = require_text_field(stored, "id");
  if (!id) return std::unexpected(std::move(id.error()));
  nlohmann::json evidence = stored;
  // Adds the member or replaces an existing one, so a createdAt sent with the evidence never
  // reaches the row. Other members are stored untouched, and no sources are checked for evidence.
  evidence["createdAt"] = created_at;
  if (auto saved = store_insert_record(connection, "math_evidence", notebook_id, *id, evidence); !saved) return saved;
  store_keep_inserted_json(connection, "math_evidence", notebook_id, *id, evidence);
  return {};
}

}  // namespace

Result<void> store_check_source_refs(StoreConnection& connection, std::string_view notebook_id,
                                     const std::vector<nlohmann::json>& references, bool require_current) {
  // The limit counts entries, not distinct sources: twenty copies of one reference pass and
  // twenty-one are refused.
  if (references.size() > kSourceReferencesMax) {
    return std::unexpected(new_app_error("invalid_request", "Use at most twenty source references."));
  }
  for (const nlohmann::json& reference : references) {
    if (!reference.is_object()) return std::unexpected(unknown_source_reference());
    const auto kind = reference.find("kind");
    // get_ref below throws on a value that is not a string, so this test must come first.
    if (kind == reference.end() || !kind->is_string()) return std::unexpected(unknown_source_reference());
    const auto& name = kind->get_ref<const std::string&>();
    Result<void> checked;
    if (name == "page") {
      checked = check_page_reference(connection, notebook_id, reference, require_current);
    } else if (name == "typed") {
      // require_current is not passed on: a typed reference needs an existing draft of the
      // notebook, even in a list that must be current.
      checked = check_draft_reference(connection, notebook_id, reference);
    } else if (name == "ink") {
      checked = check_ink_reference(connection, notebook_id, reference, require_current);
    } else {
      return std::unexpected(unknown_source_reference());
    }
    if (!checked) return checked;
  }
  return {};
}

Result<void> store_write_document_head(StoreConnection& connection, std::string_view notebook_id,
                                       const std::optional<std::string>& document_id) {
  if (document_id) {
    // Looked up before the write so that a refused id leaves the head alone. The result serves
    // only as proof that the row exists in this notebook; with no id the lookup is skipped and
    // NULL is written.
    auto document = store_read_shared_math_document(connection, "math_documents", notebook_id, *document_id);
    if (!document) return std::unexpected(std::move(document.error()));
  }
  if (auto done = store_execute(connection, kUpsertDocumentHead, {notebook_id, document_id}); !done) {
    return std::unexpected(storage_error_to_app_error(std::move(done.error())));
  }
  return {};
}

Result<void> store_save_math_change(StoreConnection& connection, std::string_view notebook_id,
                                    const MathDocumentChange& change) {
  // Compared before any write, so a stale change adds no rows. A head of doc-1 with a base of
  // doc-0 is refused, and so is a head of doc-1 with no base.
  auto head = store_read_document_head(connection, notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  // No head and no base document count as the same document.
  if (*head != change.base_document_id) {
    return std::unexpected(new_app_error("stale_document", "The document changed during preparation."));
  }

  // SQLite's clock is read once, in UTC with milliseconds, and the text is passed to every helper
  // that stamps a record. Reading it again per record could give one change several times.
  auto now = store_query_value<std::string>(connection, "SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')");
  if (!now) return std::unexpected(storage_error_to_app_error(std::move(now.error())));
  const std::string& created_at = *now;

  // Drafts go first because the source checks below look them up in the same table; a reference
  // may name a draft that this change brings.
  if (auto saved = save_draft_versions(connection, notebook_id, change.draft_versions); !saved) return saved;
  // These lists are checked and not stored. They hold newly accepted sources to the current ink, a
  // rule the item check further down does not apply.
  for (const auto& sources : change.accepted_source_lists) {
    if (auto checked = store_check_source_refs(connection, notebook_id, sources, true); !checked) return checked;
  }
  if (change.review_batch) {
    if (auto saved = save_review_batch(connection, notebook_id, *change.review_batch, created_at); !saved) {
      return saved;
    }
  }
  for (const Context& context : change.contexts) {
    if (auto saved = save_context(connection, notebook_id, context); !saved) return saved;
  }
  if (auto saved = IntegerStore::write_contexts(connection, notebook_id, change.integer_contexts); !saved) {
    return saved;
  }
  if (auto saved = SequenceStore::write_contexts(connection, notebook_id, change.sequence_contexts); !saved) {
    return saved;
  }
  if (auto saved = CountingStore::write_contexts(connection, notebook_id, change.counting_contexts); !saved) {
    return saved;
  }
  if (auto saved = ProbabilityStore::write_contexts(connection, notebook_id, change.probability_contexts); !saved) {
    return saved;
  }
  for (const Item& item : change.items) {
    if (auto saved = save_item(connection, notebook_id, item, created_at); !saved) return saved;
  }
  for (const nlohmann::json& evidence : change.evidence) {
    if (auto saved = save_evidence(connection, notebook_id, evidence, created_at); !saved) return saved;
  }
  // Steps are written as prepared, with neither a timestamp nor a source check of their own.
  for (const Step& step : change.steps) {
    if (auto saved = store_insert_record(connection, "math_steps", notebook_id, step.id, step); !saved) return saved;
    store_keep_inserted_record(connection, "math_steps", notebook_id, step);
  }
  // Without a new document the head stays where it was, while the other records are still saved.
  // With one, the row must be inserted before the head moves, since the head write reads it back.
  if (change.document) {
    if (auto saved = store_insert_record(connection, "math_documents", notebook_id, change.document->id,
                                         *change.document);
        !saved) {
      return saved;
    }
    store_keep_inserted_record(connection, "math_documents", notebook_id, *change.document);
    if (auto moved = store_write_document_head(connection, notebook_id, change.document->id); !moved) return moved;
  }
  if (auto appended = store_append_connected_versions(connection, notebook_id, change, created_at); !appended) {
    return appended;
  }
  if (auto appended = store_append_geometry_constructions(connection, notebook_id, change, created_at); !appended) {
    return appended;
  }

  // With no selected item this whole block is skipped, the connected selection inside it included.
  // Saving that selection before the item would let the item's save clear it.
  if (change.selected_item_id) {
    if (auto selected = store_save_math_view(connection, notebook_id,
                                             nlohmann::json::object({{"selectedItemId", *change.selected_item_id}}));
        !selected) {
      return selected;
    }
    // Selecting an item clears the algebra selection; one the change carries
    // is what the algebra view shows afterwards.
    if (change.connected_selection) {
      if (auto selected = store_save_connected_view(connection, notebook_id,
                                                  nlohmann::json::object({{"selection", *change.connected_selection}}));
          !selected) {
        return selected;
      }
    }
  }
  if (auto logic = store_write_logic_changes(connection, notebook_id, change); !logic) return logic;
  // Last step, so its result is the result of the whole save.
  return store_write_data_records(connection, notebook_id, change.data_records);
}

}  // namespace kelvra::app
