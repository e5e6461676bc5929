/*
 * Sets up a notebook in which removing one page reaches a geometry construction and the items of
 * other domains linked to it. The constructor saves two pages, accepts the construction, then
 * edits the stored rows so that B and one given value cite the second page. Next it writes the
 * linked and plain items and makes a new document listing them current. Pages, acceptance and
 * removal go through the store's own operations, each with the revision read just before; the
 * remaining rows are written directly. A setup step that fails aborts the process, so no test runs
 * on a half-built notebook.
 */
#include "app/testing/linked_domain_book.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json page_passage_source(const std::string& page_version_id) {
  return {{"kind", "page"}, {"pageVersionId", page_version_id}, {"readingVersionId", "r"}, {"start", 0}, {"end", 1}};
}

void write_linked_context(StoreConnection& connection, const std::string& notebook_id, const LinkedDomain& domain,
                          const std::string& context_id, const ScopeRef& group, const nlohmann::json& source) {
  // The four context types share these fields by name only, so a generic lambda fills whichever
  // one it is given.
  auto fill = [&](auto& context) {
    context.id = context_id;
    context.notebook_id = notebook_id;
    context.scope_id = "linked";
    context.scalar_scope = group;
  };
  Result<void> written;
  if (domain.family_id == kSequenceFamilyId) {
    SequenceContext context;
    fill(context);
    written = SequenceStore::write_contexts(connection, notebook_id, {context});
  } else if (domain.family_id == kIntegerFamilyId) {
    IntegerContext context;
    fill(context);
    written = IntegerStore::write_contexts(connection, notebook_id, {context});
  } else if (domain.family_id == kCountingFamilyId) {
    CountingContext context;
    fill(context);
    // Only the counting context uses `source`; for the other three domains the argument has no
    // effect.
    context.bindings = {CountingInputBinding{"n", binding::Local{"4"}, {source}, std::nullopt}};
    written = CountingStore::write_contexts(connection, notebook_id, {context});
  } else {
    // Takes every family not matched above, so a fifth domain in kLinkedDomains would be written
    // as probability unless it gets its own branch.
    ProbabilityContext context;
    fill(context);
    written = ProbabilityStore::write_contexts(connection, notebook_id, {context});
  }
  if (!written) std::abort();
}

ItemRef write_linked_item(StoreConnection& connection, const std::string& notebook_id, const LinkedDomain& domain,
                          const std::string& item_id, const std::string& context_id, std::string authored_text) {
  Item item;
  item.id = item_id + "-v1";
  item.notebook_id = notebook_id;
  item.item_id = item_id;
  item.authored_text = std::move(authored_text);
  item.scope_id = "linked";
  item.meaning = family_meaning(domain.family_id);
  item.context_version_id = context_id;
  item.created_at = "2024-01-01T00:00:00.000Z";
  insert_test_row(connection, "math_items", item.id, notebook_id, written_or_abort(wire_write_item_json(item)));
  return ItemRef{item.item_id, item.id};
}

LinkedDomainBook::LinkedDomainBook(std::size_t linked_items, std::size_t plain_items) {
  StoreConnection& connection = db();
  const std::string& id = fixture.notebook_id;
  kept = add_test_page(connection, id, "Kept");
  removed = add_test_page(connection, id, "Removed");
  // The revision is read after both pages were added, so it includes any change that adding them
  // made.
  if (!store_save_page_collection(connection, id,
                                  {PageEntry{kept.page_id, kept.version.id, 0},
                                   PageEntry{removed.page_id, removed.version.id, 0}},
                                  revision())) {
    std::abort();
  }
  accept_circle_and_line();

  // B as if read from the page to be removed.
  Document document = current_document();
  // B is found by the label in its meaning, as its ids come from the acceptance and are not known
  // here.
  for (const ItemRef& ref : document.items) {
    Item item = store_read_math_item(connection, "math_items", id, ref.version_id).value();
    const nlohmann::json& payload = item.meaning ? core::json_member_or_null(*item.meaning, "payload") : nullptr;
    if (core::json_member_or_null(payload, "label") != "B") continue;
    item.sources = {page_passage_source(removed.version.id)};
    // The row is updated in place under the same version id, so the document's reference to B
    // still holds.
    must(store_execute(connection, "UPDATE math_items SET data=?1 WHERE id=?2",
                       {written_or_abort(wire_write_item_json(item)), item.id})
             .has_value());
    from_page = ref;
  }
  group = document.connected_scopes.at(0);

  // And a given value of the group, so that the group moves without it.
  const Scope scope = store_read_connected_scope(connection, "algebra_scope_versions", id, group.version_id).value();
  Context context = store_read_math_context(connection, "math_contexts", id, scope.context_version_id).value();
  nlohmann::json given = connected_given_value(group.scope_id + ":k", exact_value(3));
  given["sources"] = nlohmann::json::array({page_passage_source(removed.version.id)});
  context.given_values.push_back(std::move(given));
  must(store_execute(connection, "UPDATE math_contexts SET data=?1 WHERE id=?2",
                     {written_or_abort(core::write_json_text(context)), context.id})
           .has_value());

  // Deals the domains out in turn: six items become sequence-0, integer-1, counting-2,
  // probability-3, sequence-4 and integer-5. The index keeps names unique when a domain comes
  // round again.
  for (std::size_t i = 0; i < linked_items; ++i) {
    const LinkedDomain& domain = kLinkedDomains[i % kLinkedDomains.size()];
    const std::string name = std::string(domain.name) + "-" + std::to_string(i);
    write_linked_context(connection, id, domain, name + "-context", group,
                         page_passage_source(removed.version.id));
    linked.push_back(write_linked_item(connection, id, domain, name, name + "-context"));
    document.items.push_back(linked.back());
  }
  for (std::size_t i = 0; i < plain_items; ++i) {
    // Plain items enter the document but not `linked`, which holds just the items tied to the
    // group.
    document.items.push_back(insert_test_item(connection, id, "plain-" + std::to_string(i)));
  }
  // The parent must be taken before the id is overwritten; the other way round, the document would
  // name itself as its parent.
  document.parent_id = document.id;
  document.id = "linked-document";
  insert_current_document(connection, std::move(document));
}

StoreConnection& LinkedDomainBook::db() { return fixture.connection(); }

// Cites the kept page, so a counting item added here has a binding that does not rest on the page
// remove_page takes away. `name` forms the item, context and document ids, so each call needs a
// new one.
ItemRef LinkedDomainBook::add_linked_item(const LinkedDomain& domain, const std::string& name,
                                          std::string authored_text) {
  write_linked_context(db(), fixture.notebook_id, domain, name + "-context", group,
                       page_passage_source(kept.version.id));
  linked.push_back(write_linked_item(db(), fixture.notebook_id, domain, name, name + "-context",
                                     std::move(authored_text)));
  Document document = current_document();
  document.items.push_back(linked.back());
  document.parent_id = document.id;
  document.id = "document-with-" + name;
  insert_current_document(db(), std::move(document));
  return linked.back();
}

std::int64_t LinkedDomainBook::revision() {
  return store_query_value<std::int64_t>(db(), "SELECT revision FROM notebooks WHERE id=?1", {fixture.notebook_id})
      .value();
}

// Follows the notebook's head to its document; each call reads the store again, so a copy taken
// earlier does not show later changes.
Document LinkedDomainBook::current_document() {
  const auto head = store_read_document_head(db(), fixture.notebook_id).value().value();
  return store_read_math_document(db(), "math_documents", fixture.notebook_id, head).value();
}

// The counter gives each call its own command id, remove-1 and then remove-2, so a second call is
// a new command and not a repeat of the first. The page version sent is the one recorded at
// construction.
Result<nlohmann::json> LinkedDomainBook::remove_page() {
  return apply_notebook_command(
      fixture.store, "remove_page",
      read_received_mutation({{"commandId", "remove-" + std::to_string(++commands)},
                             {"notebookId", fixture.notebook_id},
                             {"expectedRevision", revision()},
                             {"payload", {{"pageId", removed.page_id}, {"basePageVersionId", removed.version.id}}}}));
}

// Loads the review state, computes the change from it and applies that change, all from the same
// `args`. The expected revision is fixed when `args` is built, so nothing may write to the
// notebook between that point and the apply.
void LinkedDomainBook::accept_circle_and_line() {
  nlohmann::json proposal = circle_and_line_proposal();
  proposal["baseDocumentId"] = nullptr;
  proposal["mappingConfirmed"] = true;
  const nlohmann::json args = {{"commandId", "accept"},
                               {"notebookId", fixture.notebook_id},
                               {"expectedRevision", revision()},
                               {"payload", std::move(proposal)}};
  auto review = store_load_geometry_item_review(db(), read_review_load_request(args));
  if (!review) std::abort();
  auto change = apply_geometry_command_with_budget("accept_geometry_construction", args, review->state);
  if (!change) std::abort();
  auto accepted = store_apply_command(fixture.store, "accept_geometry_construction", read_received_mutation(args),
                                      std::make_shared<const MathDocumentChange>(std::move(*change)));
  if (!accepted) std::abort();
}

}  // namespace kelvra::app::testing
