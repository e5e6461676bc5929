/*
 * Exercises the four counting commands through apply_counting_command, comparing the returned
 * change or the exact refusal. A CountingItemsBuilder supplies the notebook, and helpers build
 * payloads that name its document as their base. Applying a command does not alter the notebook,
 * so a test can run several commands against the same state and edits the workspace directly when
 * it needs another one. Many cases break two rules at once or sit right at a limit, which pins the
 * order of the checks and the exact bounds.
 */
#include "app/foundation/counting/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/review_request.h"
#include "app/testing/counting_items.h"
#include "core/counting/specification_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;

// Wraps the payload in a command envelope, as the notebook would send it, and returns the change
// without storing it.
Result<MathDocumentChange> apply_counting(CountingItemsBuilder& notebook, std::string_view name, json payload) {
  return apply_counting_command(name, json{{"payload", std::move(payload)}}, notebook.workspace());
}

// An accepted proposal of the roles, or of `specification` with `bindings`.
json accepting_counting(json payload = json::object(),
                        const core::CountingSpecification& specification = testing::assign_roles_specification()) {
  // These three members overwrite whatever the caller passed under the same names, so a test that
  // wants them wrong or absent has to change the result afterwards.
  payload["baseDocumentId"] = "document-1";
  payload["mappingConfirmed"] = true;
  payload["specification"] = core::wire_write_counting_specification_value(specification);
  return payload;
}

// Shared start of the commands that work on an existing item: the base document and a reference to
// the item, added to the caller's members.
json on_counting_item(const std::string& item_id, json payload = json::object()) {
  payload["baseDocumentId"] = "document-1";
  payload["item"] = CountingItemsBuilder::ref(item_id);
  return payload;
}

// Pads the document's item list to `count` entries.
void fill_counting_document(CountingItemsBuilder& notebook, std::size_t count) {
  // The entries are bare references used for their number. Each takes the current list size into
  // its id, so the padded ids differ from one another.
  std::vector<ItemRef>& items = notebook.workspace().document->items;
  while (items.size() < count) items.push_back(ItemRef{"pad" + std::to_string(items.size()), "pad@1"});
}

TEST(CountingCommands, EveryCommandStartsFromTheCurrentDocument) {
  CountingItemsBuilder notebook;
  CountingItemsBuilder fresh;
  // This notebook has no document, the state in which a missing base id is the right one.
  fresh.workspace().document.reset();
  const AppError stale = new_app_error("stale_document", "Review the current document before applying this change.");
  // The base must match in both directions: an id is refused where there is no document, and a
  // missing or null one is refused where there is.
  const struct {
    const char* label;
    CountingItemsBuilder& notebook;
    json base;  // "absent": no member
    bool accepted;
  } cases[] = {
      {"the current document", notebook, "document-1", true},
      {"no member beside a document", notebook, "absent", false},
      {"null beside a document", notebook, nullptr, false},
      {"no member without a document", fresh, "absent", true},
      {"an id without a document", fresh, "document-1", false},
  };
  for (const auto& c : cases) {
    json payload = accepting_counting();
    // The word "absent" removes the member altogether, which keeps that case apart from an
    // explicit null.
    if (c.base == "absent") {
      payload.erase("baseDocumentId");
    } else {
      payload["baseDocumentId"] = c.base;
    }
    auto change = apply_counting(c.notebook, "accept_counting", payload);
    if (!c.accepted) {
      ASSERT_FALSE(change) << c.label;
      EXPECT_EQ(change.error(), stale) << c.label;
      continue;
    }
    ASSERT_TRUE(change) << c.label << ": " << change.error().message;
    ASSERT_TRUE(change->document) << c.label;
    // The id is new on each run, so its length is checked in place of its value.
    EXPECT_EQ(change->document->id.size(), 36U) << c.label;
    const MathDocumentState& workspace = c.notebook.workspace();
    // The first document of a notebook has no parent; a later one points to the document it was
    // made from.
    EXPECT_EQ(change->document->parent_id,
              workspace.document ? std::optional<std::string>(workspace.document->id) : std::nullopt);
    EXPECT_EQ(change->base_document_id,
              workspace.document ? std::optional<std::string>(workspace.document->id) : std::nullopt);
  }
  // The base document is right here, so the refusal can come only from the name.
  auto unknown = apply_counting(notebook, "accept_integer", {{"baseDocumentId", "document-1"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), invalid_request_error("Unknown counting edit."));
}

TEST(CountingAccept, StoresTheReviewedItemWithItsTypedDraft) {
  CountingItemsBuilder notebook;
  json unconfirmed = accepting_counting();
  // The text "true" is not the boolean true and confirms nothing.
  unconfirmed["mappingConfirmed"] = "true";
  unconfirmed.erase("specification");  // the confirmation is asked before any review
  auto refused = apply_counting(notebook, "accept_counting", unconfirmed);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), invalid_request_error("Confirm the names, counting values and bindings."));

  // The empty text makes the item take the specification's name, "Assign roles", checked below.
  auto change = apply_counting(notebook, "accept_counting", accepting_counting({{"text", ""}}));
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->items.size(), 1U);
  ASSERT_EQ(change->counting_contexts.size(), 1U);
  ASSERT_EQ(change->draft_versions.size(), 1U);
  const Item& item = change->items[0];
  const CountingContext& context = change->counting_contexts[0];
  // The one source points at the draft version created in the same change, so the item and its
  // draft have to be stored together.
  const json typed = {{{"draftVersionId", change->draft_versions[0].id}, {"kind", "typed"}}};
  EXPECT_EQ(json(item.sources), typed);
  EXPECT_EQ(json(change->accepted_source_lists), json::array({typed}));
  EXPECT_EQ(item.authored_text, "Assign roles");
  EXPECT_EQ(item.notebook_id, "nb");
  EXPECT_EQ(item.scope_id, context.scope_id);
  // Item and context are new records that refer to each other's ids, and both carry the same
  // scope.
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_FALSE(item.parent_version_id);
  EXPECT_FALSE(item.interpretation_diagnostic);
  EXPECT_TRUE(item.created_at.empty());
  // The meaning holds a versioned family tag beside the specification in wire form, which is what
  // later commands read back.
  EXPECT_EQ(item.meaning,
            json({{"family", {{"id", "counting-investigation-v1"}, {"version", 1}}},
                  {"payload", core::wire_write_counting_specification_value(testing::assign_roles_specification())}}));
  EXPECT_EQ(change->selected_item_id, item.item_id);
  // A new item goes to the end of the document's list, under its item id and its version id.
  EXPECT_EQ(change->document->items.back(), (ItemRef{item.item_id, item.id}));

  // A text that is not empty wins over the specification's name.
  auto titled = apply_counting(notebook, "accept_counting", accepting_counting({{"text", "Roles of three"}}));
  ASSERT_TRUE(titled) << titled.error().message;
  EXPECT_EQ(titled->items[0].authored_text, "Roles of three");
}

TEST(CountingAccept, EqualLabelsNeedTheirConfirmation) {
  CountingItemsBuilder notebook;
  core::CountingSpecification twins = testing::assign_roles_specification();
  // Relabelling the second member of the first pool gives two members one label while their ids
  // stay different.
  std::get<core::pool::Named>(twins.pools[0]).members[1].label = "Ana";
  // Nothing but the boolean true confirms; a missing member, the text "true" and the number 1 are
  // refused alike.
  const struct {
    json confirmed;  // null: absent
    bool accepted;
  } cases[] = {{true, true}, {nullptr, false}, {"true", false}, {1, false}};
  for (const auto& c : cases) {
    json payload = accepting_counting(json::object(), twins);
    if (!c.confirmed.is_null()) payload["distinctLabelsConfirmed"] = c.confirmed;
    auto change = apply_counting(notebook, "accept_counting", payload);
    if (c.accepted) {
      EXPECT_TRUE(change) << c.confirmed;
      continue;
    }
    ASSERT_FALSE(change) << c.confirmed;
    EXPECT_EQ(change.error(), invalid_request_error("Confirm that equal labels represent distinct identities."));
  }
}

TEST(CountingAccept, TheValuesRoleGivesTheReadingToTheTypedValues) {
  CountingItemsBuilder notebook;
  // Item s is not used by the first acceptance. It is the item whose outcome total is copied
  // further down.
  notebook.counting("s", testing::assign_roles_specification(), {}, false);
  const json ink = {{"kind", "ink"}, {"sourceRevisionId", "r1"}};
  notebook.workspace().current_draft.id = "draft-7";
  // The batch belongs to draft-7, the draft that the payload names as its base, and its result
  // holds the ink as source.
  notebook.workspace().batch = Batch{"batch", "nb", std::nullopt, "draft-7", {{{"sources", {ink}}}}, ""};
  // One binding of each kind: n has a value typed locally, and k is linked to the group's letter
  // c.
  const json bindings = {CountingItemsBuilder::local("n", "9"), notebook.scalar("k", "c")};
  json payload = accepting_counting({{"fromDraft", true},
                                     {"baseDraftId", "draft-7"},
                                     {"sourceRole", "values"},
                                     {"scopeRef", {{"scopeId", "S"}, {"versionId", "S@1"}}},
                                     {"bindings", bindings}},
                                    testing::choose_from_numbers_specification());
  auto change = apply_counting(notebook, "accept_counting", payload);
  ASSERT_TRUE(change) << change.error().message;
  // In the values role the ink explains the typed number and not the item, so the item itself
  // keeps no sources.
  EXPECT_TRUE(change->items[0].sources.empty());
  // One list with one source: the ink is recorded as accepted even though it went to a binding.
  EXPECT_EQ(json(change->accepted_source_lists), json::array({json::array({ink})}));
  const std::vector<CountingInputBinding>& bound = change->counting_contexts[0].bindings;
  // The ink belongs to n, whose value was given here. The linked k takes its value from the group
  // and gets no sources.
  EXPECT_EQ(bound[0].sources, std::vector<core::JsonBox>{ink});
  EXPECT_TRUE(bound[1].sources.empty());

  // A copied value keeps its copy record in place of sources.
  payload["sourceValue"] = {{"item", CountingItemsBuilder::ref("s")},
                            {"operationArguments", {{"operation", "counting_outcomes"}, {"count", 1}}},
                            {"resultValuePath", "/result/total"},
                            {"parameterId", "n"}};
  // The role and the draft are still in the payload, so this acceptance shows the copy taking
  // precedence over the reading.
  auto copy = apply_counting(notebook, "accept_counting", payload);
  ASSERT_TRUE(copy) << copy.error().message;
  EXPECT_TRUE(copy->items[0].sources.empty());
  // There is still one accepted list, now empty.
  EXPECT_EQ(json(copy->accepted_source_lists), json::array({json::array()}));
  const CountingInputBinding& copied = copy->counting_contexts[0].bindings[0];
  // The copied total 60 replaces the 9 that the binding in the payload still gives for n.
  EXPECT_EQ(copied.binding, ValueBinding(binding::Local{"60"}));
  EXPECT_TRUE(copied.sources.empty());
  EXPECT_TRUE(copied.copied_from);
  // Without the role the copy alone still keeps the item free of sources, and no typed draft is
  // created for it.
  payload.erase("sourceRole");
  copy = apply_counting(notebook, "accept_counting", payload);
  ASSERT_TRUE(copy) << copy.error().message;
  EXPECT_TRUE(copy->items[0].sources.empty());
  EXPECT_TRUE(copy->draft_versions.empty());
}

TEST(CountingAccept, AReplacementFreesItsPlaceBeforeTheCount) {
  CountingItemsBuilder notebook;
  notebook.counting("r", testing::assign_roles_specification(), {}, false);
  // The page source marks the old version, so the test can see that the replacement inherits it in
  // place of a typed draft.
  notebook.item("r").sources = {json{{"kind", "page"}, {"pageId", "p"}}};
  notebook.workspace().document->items.push_back(ItemRef{"r", "r@0"});  // a stray second entry of the item
  // The list is now full at 100 entries, two of which belong to r.
  fill_counting_document(notebook, 100);
  auto replaced = apply_counting(notebook, "accept_counting",
                                 accepting_counting({{"replaceItem", CountingItemsBuilder::ref("r")}}));
  ASSERT_TRUE(replaced) << replaced.error().message;
  const Item& item = replaced->items[0];
  EXPECT_EQ(item.item_id, "r");
  // A replacement keeps the item id and takes the replaced version as parent; its context likewise
  // follows r-context within the same scope.
  EXPECT_EQ(item.parent_version_id, "r@1");
  EXPECT_EQ(item.sources, notebook.item("r").sources);
  EXPECT_TRUE(replaced->draft_versions.empty());
  EXPECT_EQ(replaced->counting_contexts[0].parent_id, "r-context");
  EXPECT_EQ(replaced->counting_contexts[0].scope_id, "r-scope");
  const std::vector<ItemRef>& listed = replaced->document->items;
  // Both entries of r are removed and one is added: 100 - 2 + 1 = 99. Counting before the removal
  // would have refused the command.
  EXPECT_EQ(listed.size(), 99U);
  // The new version is listed last and does not take over the old position.
  EXPECT_EQ(listed.back(), (ItemRef{"r", item.id}));
  EXPECT_EQ(std::ranges::count(listed, std::string("r"), &ItemRef::item_id), 1);

  // The notebook still has its 100 entries, because the change above was not stored, so an item
  // that replaces nothing finds no room.
  auto added = apply_counting(notebook, "accept_counting", accepting_counting());
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), invalid_request_error("Keep at most 100 active mathematical items."));
}

TEST(CountingSetParameters, NewLocalValuesMakeNewVersionsInPlace) {
  CountingItemsBuilder notebook;
  // The value of n is local and can be changed here; k is linked to the group's letter c and
  // cannot.
  notebook.counting("r", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", "@c"}});
  // The old value gets a source and a copy record so that their removal along with the value can
  // be seen.
  notebook.context("r").bindings[0].sources = {json{{"kind", "page"}, {"pageId", "p"}}};
  notebook.context("r").bindings[0].copied_from = json{{"value", "5"}};
  const std::size_t place = notebook.workspace().document->items.size() - 1;
  // Builds a payload for item r with the given parameters. The context id defaults to the current
  // one and can be replaced by an older id or null.
  const auto setting = [](json parameters, json context = "r-context") {
    return on_counting_item("r", {{"contextId", std::move(context)}, {"parameters", std::move(parameters)}});
  };
  // The value is stored in plain decimal form: "007" becomes "7".
  auto change = apply_counting(notebook, "set_counting_parameters", setting({{"n", "007"}}));
  ASSERT_TRUE(change) << change.error().message;
  const Item& item = change->items.at(0);
  const CountingContext& context = change->counting_contexts.at(0);
  EXPECT_EQ(item.parent_version_id, "r@1");
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_EQ(item.item_id, "r");
  EXPECT_EQ(context.parent_id, "r-context");
  EXPECT_EQ(context.scope_id, "r-scope");
  // The new version takes the position of the old one, unlike an accepted replacement, which moves
  // to the end.
  EXPECT_EQ(change->document->items.at(place), (ItemRef{"r", item.id}));
  EXPECT_FALSE(change->selected_item_id);
  // Sources and copy record described the old value 5, so they do not carry over to the new one.
  EXPECT_EQ(context.bindings[0], (CountingInputBinding{"n", binding::Local{"7"}, {}, std::nullopt}));
  // A parameter that the payload does not name keeps its binding unchanged.
  EXPECT_EQ(context.bindings[1], notebook.context("r").bindings[1]);

  // An empty text is accepted and leaves the parameter without a value.
  auto cleared = apply_counting(notebook, "set_counting_parameters", setting({{"n", ""}}));
  ASSERT_TRUE(cleared) << cleared.error().message;
  EXPECT_EQ(cleared->counting_contexts.at(0).bindings[0].binding, ValueBinding(binding::Local{}));

  const AppError stale = new_app_error("stale_item", "Use the current Counting item and its captured inputs.");
  // JSON object keys are visited in byte order, not in the order written. With n and k given, k
  // comes first and its link to the group decides the answer, although n alone would have been
  // accepted.
  const struct {
    const char* label;
    json payload;
    AppError refusal;
  } cases[] = {
      {"an older context", setting({{"n", "1"}}, "r-context-0"), stale},
      {"no context named", setting({{"n", "1"}}, nullptr), stale},
      {"parameters as a list", setting(json::array()), invalid_request_error("Supply explicit local counting values.")},
      {"the first key in byte order decides", setting({{"n", "1"}, {"k", "2"}}),
       invalid_request_error("Edit a linked value in its shared group.")},
      {"an undeclared parameter", setting({{"j", "1"}, {"n", "1"}}),
       invalid_request_error("Choose a declared named input.")},
      {"a number", setting({{"n", 5}}), invalid_request_error("Use exact counting text.")},
      {"a negative text", setting({{"n", "-5"}}),
       new_app_error("nonnegative_integer_required", "Use an exact nonnegative decimal integer.")},
  };
  for (const auto& c : cases) {
    auto refused = apply_counting(notebook, "set_counting_parameters", c.payload);
    ASSERT_FALSE(refused) << c.label;
    EXPECT_EQ(refused.error(), c.refusal) << c.label;
  }
  // The records of r stay in the workspace; losing its place in the document is enough to make the
  // item outdated.
  std::erase(notebook.workspace().document->items, ItemRef{"r", "r@1"});
  auto dropped = apply_counting(notebook, "set_counting_parameters", setting({{"n", "1"}}));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), stale);
}

// The padding has no part in the count but is kept with the arguments, which lets a test choose
// the size of the stored record.
json roles_count_step(const std::string& padding = "") {
  return on_counting_item("r", {{"operation", "counting_count"}, {"explanation", "all roles"}, {"padding", padding}});
}

TEST(CountingWorkingStep, KeepsTheOperationAnswerAsEvidence) {
  CountingItemsBuilder notebook;
  notebook.counting("r", testing::assign_roles_specification(), {}, false);
  auto change = apply_counting(notebook, "append_working_step", roles_count_step());
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->steps.size(), 1U);
  ASSERT_EQ(change->evidence.size(), 1U);
  const Step& step = change->steps[0];
  const json& evidence = change->evidence[0];
  // The premise names the exact item version, so the step still refers to what was counted after
  // the item gets newer versions.
  EXPECT_EQ(step.premises, std::vector<ItemRef>{(ItemRef{"r", "r@1"})});
  // The conclusion repeats the evidence's result, and the step's evidence id leads back to the
  // full record.
  EXPECT_EQ(step.conclusion, json({{"kind", "result"}, {"value", evidence["result"]}}));
  EXPECT_EQ(step.context_version_id, "r-context");
  EXPECT_EQ(step.relation, "countingResult");
  EXPECT_EQ(step.rule, json({{"id", "counting_count"}, {"version", 1}}));
  EXPECT_EQ(step.explanation, "all roles");
  EXPECT_EQ(step.evidence_ids, std::vector<std::string>{evidence["id"].get<std::string>()});
  // The arguments are kept as the payload came in, padding included, next to the inputs that the
  // operation used.
  EXPECT_EQ(step.counting, json({{"arguments", roles_count_step()}, {"inputs", evidence["inputs"]}}));
  EXPECT_FALSE(step.integer);
  EXPECT_EQ(evidence["notebookId"], "nb");
  // The count is an exact text, not a JSON number.
  EXPECT_EQ(evidence["result"]["value"], "60");
  // The new document version lists the step, while the selection stays as it was.
  EXPECT_EQ(change->document->working_step_ids, std::vector<std::string>{step.id});
  EXPECT_FALSE(change->selected_item_id);
}

TEST(CountingWorkingStep, StepsAndTheirEvidenceAreBounded) {
  CountingItemsBuilder notebook;
  notebook.counting("r", testing::assign_roles_specification(), {}, false);
  auto base = apply_counting(notebook, "append_working_step", roles_count_step());
  ASSERT_TRUE(base) << base.error().message;
  json stamped = base->evidence[0];
  // The bound applies to the evidence with its creation time filled in, so the time has to be in
  // place before the record is measured.
  stamped["createdAt"] = "2026-01-31T12:00:00.000Z";
  // Each p adds one byte to the record. Padding of this length brings it to exactly 262,144 bytes,
  // which passes, and one more byte makes 262,145, which does not.
  const std::size_t room = 262'144 - stamped.dump().size();
  EXPECT_TRUE(apply_counting(notebook, "append_working_step", roles_count_step(std::string(room, 'p'))));
  auto over = apply_counting(notebook, "append_working_step", roles_count_step(std::string(room + 1, 'p')));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "result_limit");

  // At 99 listed steps there is room for one more, so the next command succeeds with the
  // hundredth.
  std::vector<std::string>& steps = notebook.workspace().document->working_step_ids;
  while (steps.size() < 99) steps.push_back("step" + std::to_string(steps.size()));
  EXPECT_TRUE(apply_counting(notebook, "append_working_step", roles_count_step()));
  // The list now holds 100 steps and is full.
  steps.push_back("step99");
  json unknown_item = roles_count_step();
  // This version of r does not exist. Getting the step limit as the answer shows that the limit is
  // checked before the item is looked up.
  unknown_item["item"]["versionId"] = "r@9";
  auto full = apply_counting(notebook, "append_working_step", unknown_item);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), invalid_request_error("Keep at most 100 active Working steps."));
}

TEST(CountingBranch, AnUnboundItemBecomesANewItemAlone) {
  CountingItemsBuilder notebook;
  // The binding of k is empty, so the item has no link to a group and can be branched without one.
  notebook.counting("r", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", ""}}, false);
  notebook.context("r").copied_from = json{{"kind", "groupedModel"}};
  // A title that is no text is not refused, and without a group branch there is nothing to name.
  auto change = apply_counting(notebook, "branch_counting", on_counting_item("r", {{"title", 5}}));
  ASSERT_TRUE(change) << change.error().message;
  // No scope is added, and the item is the change's only one.
  EXPECT_TRUE(change->scopes.empty());
  ASSERT_EQ(change->items.size(), 1U);
  const Item& item = change->items[0];
  const CountingContext& context = change->counting_contexts.at(0);
  EXPECT_NE(item.item_id, "r");
  // The branch has an item id of its own but keeps r@1 as parent version, which records where it
  // came from.
  EXPECT_EQ(item.parent_version_id, "r@1");
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_EQ(item.scope_id, context.scope_id);
  EXPECT_EQ(item.meaning, notebook.item("r").meaning);
  // Unlike the item, the context starts with no parent and in a scope of its own, so later edits
  // of the branch do not continue r's context.
  EXPECT_FALSE(context.parent_id);
  EXPECT_NE(context.scope_id, "r-scope");
  // Bindings and the context's copy record are taken over as they are.
  EXPECT_EQ(context.bindings, notebook.context("r").bindings);
  EXPECT_EQ(context.copied_from, notebook.context("r").copied_from);
  EXPECT_EQ(change->selected_item_id, item.item_id);
  EXPECT_EQ(change->document->items.back(), (ItemRef{item.item_id, item.id}));
  EXPECT_EQ(change->document->parent_id, "document-1");
}

TEST(CountingBranch, ABoundItemFollowsTheGroupBranchToTheFirstSymbolOfItsName) {
  CountingItemsBuilder notebook;
  // Two symbols now share the name d, so finding a symbol by name needs a rule for which one to
  // take.
  notebook.numbers.group.symbols({"d"});  // a second symbol named d
  notebook.numbers.group.context().given_values.clear();
  notebook.counting("r", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", "@d"}});
  auto change = apply_counting(notebook, "branch_counting", on_counting_item("r", {{"title", 5}}));
  ASSERT_TRUE(change) << change.error().message;
  // The branch is recognised by its branch_of, which points at the group version it was made from.
  const auto branch =
      std::ranges::find(change->scopes, std::optional<ScopeRef>(ScopeRef{"S", "S@1"}), &Scope::branch_of);
  ASSERT_NE(branch, change->scopes.end());
  // The title 5 is no text, so the default title is used.
  EXPECT_EQ(branch->title, "Counting branch");
  const auto renamed = std::ranges::find(change->contexts, branch->context_version_id, &Context::id);
  ASSERT_NE(renamed, change->contexts.end());
  const CountingContext& context = change->counting_contexts.at(0);
  // The item's context now reads its scalars from the branch and no longer from S@1.
  EXPECT_EQ(context.scalar_scope, (ScopeRef{branch->scope_id, branch->id}));
  // A local value does not depend on the group and passes through unchanged.
  EXPECT_EQ(context.bindings[0].binding, ValueBinding(binding::Local{"5"}));
  const auto& bound = std::get<binding::Scalar>(context.bindings[1].binding);
  // The search stops at the first d in the branch's context, and the link has to point there even
  // though a second symbol has that name.
  const auto first_d = std::ranges::find(renamed->symbols, std::string("d"), &ContextSymbol::name);
  ASSERT_NE(first_d, renamed->symbols.end());
  EXPECT_EQ(bound.symbol_id, first_d->id);
  const Item& item = change->items.back();
  EXPECT_EQ(item.context_version_id, context.id);
  // The branched item comes last in the list, and the group branch is itself listed as a connected
  // scope of the new document.
  EXPECT_EQ(change->document->items.back(), (ItemRef{item.item_id, item.id}));
  EXPECT_NE(std::ranges::find(change->document->connected_scopes, ScopeRef{branch->scope_id, branch->id}),
            change->document->connected_scopes.end());

  // This symbol id is not in the group, so there is no name to follow into the branch and the
  // command is refused.
  notebook.context("r").bindings[1].binding = binding::Scalar{"S:zz"};
  auto unbound = apply_counting(notebook, "branch_counting", on_counting_item("r", {{"title", "Mine"}}));
  ASSERT_FALSE(unbound);
  EXPECT_EQ(unbound.error(), invalid_request_error("The original binding is unavailable."));
}

TEST(CountingBranch, TheItemMustBeCurrentAndTheDocumentHaveRoom) {
  CountingItemsBuilder notebook;
  notebook.numbers.group.context().given_values.clear();
  // Item r has no link to the group while b is linked to c, so the two take different paths to the
  // limit on items.
  notebook.counting("r", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", ""}}, false)
      .counting("b", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", "@c"}});
  // With 99 entries the branch of r becomes the hundredth and is still accepted.
  fill_counting_document(notebook, 99);
  EXPECT_TRUE(apply_counting(notebook, "branch_counting", on_counting_item("r")));
  // One more entry fills the list, and the same command is now refused.
  fill_counting_document(notebook, 100);
  auto full = apply_counting(notebook, "branch_counting", on_counting_item("r"));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), invalid_request_error("The branch exceeds the 100-item limit."));
  // A bound item's group branch brings its members along, so the group
  // command finds the document full first.
  auto bound = apply_counting(notebook, "branch_counting", on_counting_item("b"));
  ASSERT_FALSE(bound);
  EXPECT_EQ(bound.error().code, "document_limit");
  // Removing r brings the list down to 99 entries, so there is room again and the refusal can come
  // only from r no longer being current.
  std::erase(notebook.workspace().document->items, ItemRef{"r", "r@1"});
  auto dropped = apply_counting(notebook, "branch_counting", on_counting_item("r"));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), invalid_request_error("Branch the current Counting item."));
}

}  // namespace
}  // namespace kelvra::app
