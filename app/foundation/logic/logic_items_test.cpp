/*
 * Covers the path of a logic item from a typed line to a recorded version and back to its formula,
 * then the citations that lead to items and the workspace answer for one item. Most tests build a
 * new chain_proof() state, so changes made in one do not reach another. Requests are given as JSON
 * and pass through read_logic_line, which means that the treatment of wrongly typed members is
 * tested along with the making of items. Where an error comes from the reader or checker, the
 * expected value is obtained by calling that code directly.
 */
#include "app/foundation/logic/logic_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/profile.h"
#include "app/testing/logic_documents.h"
#include "core/logic/formula_checks.h"
#include "core/logic/formula_reader.h"
#include "core/logic/testing/formula_builders.h"

namespace kelvra::app::logic_items_test {
namespace {

using nlohmann::json;
using namespace core::logic::testing;
using testing::chain_proof;
using testing::ref_of;

AppError error_of(const char* code, const char* message) { return new_app_error(code, message); }

TEST(LogicItemFormula, OnlyAnExactLogicFamilyWithAFormulaPayloadReads) {
  // The formula is written by the wire writer, so the cases that fail do so because of the family,
  // the kind or the replaced formula, not because of a badly formed payload.
  const json formula = core::wire_write_formula_value(atom("s:A"));
  const json payload = {{"kind", "formula"}, {"formula", formula}};
  // An empty error means that the meaning must read. The family cases each differ from the exact
  // value in one way: a member too many, a number of another type, or no family at all.
  const struct {
    const char* name;
    std::optional<json> meaning;
    std::optional<AppError> error;
  } cases[] = {
      {"reads", json{{"family", {{"id", "logic-v1"}, {"version", 1}}}, {"payload", payload}}, std::nullopt},
      {"no meaning", std::nullopt, error_of("interpretation_needed", "This line needs a formal reading.")},
      {"a third family member", json{{"family", {{"id", "logic-v1"}, {"version", 1}, {"x", 0}}}, {"payload", payload}},
       error_of("family_unavailable", "Use a formula in the logic-v1 family.")},
      {"version 1.0", json{{"family", {{"id", "logic-v1"}, {"version", 1.0}}}, {"payload", payload}},
       error_of("family_unavailable", "Use a formula in the logic-v1 family.")},
      {"no family", json{{"payload", payload}}, error_of("family_unavailable", "Use a formula in the logic-v1 family.")},
      {"another payload kind",
       json{{"family", {{"id", "logic-v1"}, {"version", 1}}}, {"payload", {{"kind", "term"}, {"formula", formula}}}},
       error_of("family_unavailable", "Use a formula in the logic-v1 family.")},
      {"an unreadable formula",
       json{{"family", {{"id", "logic-v1"}, {"version", 1}}}, {"payload", {{"kind", "formula"}, {"formula", 3}}}},
       invalid_data_error()},
  };
  for (const auto& c : cases) {
    // Only the meaning is set on an otherwise default item, which shows that reading the formula
    // needs no ids, text or context.
    Item item;
    item.meaning = c.meaning;
    const auto read = read_logic_item_formula(item);
    if (c.error) {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(read) << c.name;
      EXPECT_EQ(*read, atom("s:A"));
    }
  }
}

TEST(LogicItemFormula, VersionsAreFoundByBothIds) {
  const auto chain = chain_proof();
  const auto found = find_logic_item_version(chain.state, ItemRef{"l2", "l2@1"});
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)->id, "l2@1");
  // Each pair has one id that exists, l2 in the first and l2@1 in the second, so a lookup by only
  // one of the ids would wrongly find an item in one of them.
  for (const ItemRef& missing : {ItemRef{"l2", "l1@1"}, ItemRef{"l9", "l2@1"}}) {
    EXPECT_EQ(find_logic_item_version(chain.state, missing).error(),
              error_of("not_found", "This formula version is unavailable in the notebook."));
  }
}

// Keeps the change beside the result, so a test can see what was added to it even when the line
// was refused.
struct Made {
  Result<Item> item;
  MathDocumentChange change;
};

// Each call has its own state, which is gone on return. The item and the change hold their own
// values, so tests can use them afterwards.
Made make(const json& request, bool keep = false, const core::logic::ParameterIdsByName& parameters = {}) {
  const auto chain = chain_proof();
  // A Result must hold something before the real call, and this empty error is overwritten on the
  // next line.
  Made made{std::unexpected(AppError{}), {}};
  made.item = make_logic_line_item(chain.state, chain.context, read_logic_line(request), parameters, made.change, keep);
  return made;
}

TEST(LogicLineItem, TypedTextIsReadIntoANewItemCitingANewDraft) {
  const Made made = make("P(c) → Q(c)");
  ASSERT_TRUE(made.item) << made.item.error().message;
  const Item& item = *made.item;
  // The names typed by the student come back as signature ids: P becomes s:P and c becomes s:c.
  EXPECT_EQ(read_logic_item_formula(item), implies(pred("s:P", {cnst("s:c")}), pred("s:Q", {cnst("s:c")})));
  EXPECT_EQ(item.authored_text, "P(c) → Q(c)");
  EXPECT_EQ(item.notebook_id, "n1");
  // Scope and context are two different values of the chain's context, "scope-ctx" and "ctx", so
  // swapping the two fields would be noticed.
  EXPECT_EQ(item.scope_id, "scope-ctx");
  EXPECT_EQ(item.context_version_id, "ctx");
  EXPECT_EQ(item.id.size(), 36u);
  EXPECT_EQ(item.item_id.size(), 36u);
  EXPECT_NE(item.item_id, item.id);
  // A typed line starts an item of its own, so there is no earlier version to point to.
  EXPECT_FALSE(item.parent_version_id);
  EXPECT_FALSE(item.interpretation_diagnostic);
  // The maker of the item leaves the time unset.
  EXPECT_EQ(item.created_at, "");
  ASSERT_EQ(made.change.draft_versions.size(), 1u);
  const DraftVersion& draft = made.change.draft_versions[0];
  EXPECT_EQ(draft.text, "P(c) → Q(c)");
  EXPECT_EQ(draft.notebook_id, "n1");
  EXPECT_FALSE(draft.parent_id);
  EXPECT_TRUE(std::holds_alternative<input_origin::Typed>(draft.origin));
  // The one source names the draft by its id. This ties the item to the text it was typed as, and
  // the draft must be stored along with the item for the source to lead anywhere.
  const std::vector<json> sources{{{"draftVersionId", draft.id}, {"kind", "typed"}}};
  EXPECT_EQ(item.sources, sources);
  // The change receives the same list as the item, once, as a single entry.
  EXPECT_EQ(made.change.accepted_source_lists, std::vector<std::vector<json>>{sources});
  EXPECT_TRUE(made.change.items.empty());  // added by add_new_item_version
}

TEST(LogicLineItem, RequestFormsAndTheirRefusals) {
  const struct {
    const char* name;
    json request;
    std::optional<AppError> error;
    // The number of drafts the change must hold afterwards. It is one only where a text comes
    // without sources.
    std::size_t drafts;
  } cases[] = {
      {"an object's text", {{"text", "P(c)"}}, std::nullopt, 1},
      {"given sources", {{"text", "P(c)"}, {"sources", json::array()}}, std::nullopt, 0},
      {"a text that is a number", {{"text", 5}}, invalid_request_error("Write a formula."), 0},
      {"neither item nor text", json::object(), invalid_request_error("Write a formula."), 0},
      {"sources null", {{"text", "P(c)"}, {"sources", nullptr}}, invalid_data_error(), 0},
      {"an item that does not read", {{"item", "l1"}}, invalid_data_error(), 0},
      {"an unknown item", {{"item", {{"itemId", "l1"}, {"versionId", "l9"}}}},
       error_of("not_found", "This formula version is unavailable in the notebook."), 0},
  };
  for (const auto& c : cases) {
    const Made made = make(c.request);
    // Checked before the case splits into success and refusal, so the refused requests are also
    // shown to leave no draft.
    EXPECT_EQ(made.change.draft_versions.size(), c.drafts) << c.name;
    if (c.error) {
      ASSERT_FALSE(made.item) << c.name;
      EXPECT_EQ(made.item.error(), *c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(made.item) << c.name;
    EXPECT_EQ(read_logic_item_formula(*made.item), pred("s:P", {cnst("s:c")})) << c.name;
  }
  // An empty list counts as given sources: it is kept as it is and not replaced by a reference to
  // a draft.
  EXPECT_EQ(make({{"text", "P(c)"}, {"sources", json::array()}}).item->sources, std::vector<json>{});
}

TEST(LogicLineItem, ACurrentItemLendsItsTextAndSourcesToANewIdentity) {
  auto chain = chain_proof();
  MathDocumentChange change;
  // l2 is a current item, so this request passes the lookup and fails only when its authored text
  // is read.
  const json request = {{"item", {{"itemId", "l2"}, {"versionId", "l2@1"}}}};
  auto item = make_logic_line_item(chain.state, chain.context, read_logic_line(request), {}, change, false);
  ASSERT_FALSE(item);  // "typed" is no formula of the signature
  // This item has a text but no meaning. It can still serve as a source, because the text is read
  // anew and the stored reading is not consulted.
  chain.state.items.push_back([] {
    Item typed = testing::logic_item("t", "t@1", std::nullopt);
    typed.authored_text = "B";
    return typed;
  }());
  // The item must be in the state to be found and in the document to be current; one without the
  // other is refused.
  chain.state.document->items.push_back(ItemRef{"t", "t@1"});
  item =
      make_logic_line_item(chain.state, chain.context,
                           read_logic_line(json{{"item", {{"itemId", "t"}, {"versionId", "t@1"}}}}), {}, change, false);
  ASSERT_TRUE(item) << item.error().message;
  EXPECT_EQ(item->authored_text, "B");
  // The sources are handed on as they are, which is also why no draft is added to the change
  // below.
  EXPECT_EQ(item->sources, chain.state.items.back().sources);
  EXPECT_NE(item->item_id, "t");
  EXPECT_NE(item->id, "t@1");
  EXPECT_FALSE(item->parent_version_id);
  EXPECT_TRUE(change.draft_versions.empty());
  // The request's text stands over the item's.
  item = make_logic_line_item(chain.state, chain.context,
                              read_logic_line(json{{"item", {{"itemId", "t"}, {"versionId", "t@1"}}}, {"text", "C"}}),
                              {}, change, false);
  ASSERT_TRUE(item);
  // The formula is C although the item says B. The item still has to be current, since its sources
  // are used in either case.
  EXPECT_EQ(read_logic_item_formula(*item), atom("s:C"));

  // A version the current document does not list is refused, as is any
  // item while there is no document.
  chain.state.document->items.pop_back();
  const AppError not_current = invalid_request_error("Select a current source formula for the reviewed mapping.");
  EXPECT_EQ(
      make_logic_line_item(chain.state, chain.context,
                           read_logic_line(json{{"item", {{"itemId", "t"}, {"versionId", "t@1"}}}}), {}, change, false)
          .error(),
      not_current);
  chain.state.document.reset();
  // The request for l2 failed earlier because its text did not read. Now it fails for want of a
  // document, which shows that currency is settled before the text is read.
  EXPECT_EQ(make_logic_line_item(chain.state, chain.context, read_logic_line(request), {}, change, false).error(),
            not_current);
}

TEST(LogicLineItem, LengthIsCountedInCharactersNotBytes) {
  const std::string formula = "P(c) ∧ Q(c)";  // 11 characters, 13 bytes
  // 11 characters and 1013 spaces make exactly 1024 characters, and 1026 bytes. The trailing
  // spaces do not disturb the reading.
  const std::string at_limit = formula + std::string(1024 - 11, ' ');
  // Makes sure the example can tell the two counts apart: a limit counted in bytes would refuse
  // this text.
  ASSERT_GT(at_limit.size(), 1024u);
  EXPECT_TRUE(make(at_limit).item);
  // One more space makes 1025 characters. The limit applies to the text as typed, so spaces at the
  // end count too.
  EXPECT_EQ(make(at_limit + " ").item.error(), invalid_request_error("A logical line holds at most 1,024 characters."));
}

TEST(LogicLineItem, UnreadTextIsKeptOnlyWhenAskedWithTheReadersError) {
  // Gives the reader's own error for the same text, so the test pins that it is carried over and
  // not how it is worded. The "x" stands where the version id would go.
  const auto reader = core::logic::logic_read_formula("P(", testing::small_signature(), {}, "x");
  ASSERT_FALSE(reader);
  const AppError expected = new_app_error(reader.error().code, reader.error().message);
  const Made kept = make("P(", true);
  ASSERT_TRUE(kept.item);
  EXPECT_FALSE(kept.item->meaning);
  EXPECT_EQ(kept.item->interpretation_diagnostic, expected);
  // A kept line counts as accepted even though it has no meaning, so its source list is recorded.
  EXPECT_EQ(kept.change.accepted_source_lists.size(), 1u);
  const Made refused = make("P(", false);
  // The same error reaches the caller either way: as the diagnostic of the kept item, or as the
  // failure of the call.
  EXPECT_EQ(refused.item.error(), expected);
}

TEST(LogicLineItem, BindersTakeTheVersionIdAndLocalObjectsComeFromTheScope) {
  const Made quantified = make("∀x P(x)");
  ASSERT_TRUE(quantified.item);
  // The first binder is numbered 0 after the version id. Two items made from the same text
  // therefore never share a binder id, since each has its own version id.
  const std::string binder = quantified.item->id + ":b0";
  EXPECT_EQ(read_logic_item_formula(*quantified.item), forall(binder, pred("s:P", {var(binder)}), "x"));
  // The name a is in scope here under the id blk:a, so it is read as a parameter with that id and
  // not as a constant like c.
  const Made local = make("P(a)", false, {{"a", "blk:a"}});
  ASSERT_TRUE(local.item) << local.item.error().message;
  EXPECT_EQ(read_logic_item_formula(*local.item), pred("s:P", {param("blk:a")}));
}

TEST(LogicLineItem, AddingAVersionAppendsItsReferenceAndTheItem) {
  Document document;
  // The document starts with one item, so the test shows that the new reference goes after those
  // already there.
  document.items = {ItemRef{"x", "x@1"}};
  MathDocumentChange change;
  const ItemRef added = add_new_item_version(document, change, testing::logic_item("y", "y@2", atom("s:A")));
  EXPECT_EQ(added, (ItemRef{"y", "y@2"}));
  EXPECT_EQ(document.items, (std::vector<ItemRef>{{"x", "x@1"}, {"y", "y@2"}}));
  ASSERT_EQ(change.items.size(), 1u);
  EXPECT_EQ(change.items[0].id, "y@2");
}

TEST(LogicCitations, EachKindResolvesToTheItemItCitesInOrder) {
  auto chain = chain_proof();
  ProofBlock arbitrary;
  arbitrary.id = "any";
  arbitrary.kind = core::logic::BlockKind::Arbitrary;
  ProofBlock assumed;
  assumed.id = "hyp";
  assumed.kind = core::logic::BlockKind::Assumption;
  assumed.assumption = ref_of(chain.l1);
  // The assumption block sits inside the arbitrary one, so finding "hyp" takes a search through
  // nested blocks and not just the entries of the root.
  arbitrary.entries.push_back(ProofEntry{assumed});
  chain.proof.root.entries.push_back(ProofEntry{arbitrary});
  // A line whose conclusion names no item.
  chain.state.steps.push_back(testing::logic_line("s5", "proof", ItemRef{}, "premise", json::array()));
  // The line still belongs to the proof, but its conclusion has no `ref`. Citing it must succeed
  // and add nothing.
  chain.state.steps.back().conclusion = json::object();
  chain.proof.root.entries.push_back(ProofEntry{std::string("s5")});

  // Seven citations give five items: bc, l2 through s2, l1 through hyp, nothing for the block
  // "any", nothing for s5, then l3, and bc a second time, as repeats are kept.
  const json citations = json::array({testing::premise_citation(ref_of(chain.bc)), testing::step_citation("s2"),
                                      testing::assumption_citation("hyp"), testing::assumption_citation("any"),
                                      testing::step_citation("s5"), testing::premise_citation(ref_of(chain.l3)),
                                      testing::premise_citation(ref_of(chain.bc))});
  const auto cited = resolve_logic_citations(chain.state, chain.proof, citations);
  ASSERT_TRUE(cited) << cited.error().message;
  EXPECT_EQ(*cited, (std::vector<ItemRef>{ref_of(chain.bc), ref_of(chain.l2), ref_of(chain.l1), ref_of(chain.l3),
                                          ref_of(chain.bc)}));
  // An empty list is a valid answer to "what is cited" and must not be confused with a value that
  // is no list.
  EXPECT_EQ(resolve_logic_citations(chain.state, chain.proof, json::array()), std::vector<ItemRef>{});
}

TEST(LogicCitations, Refusals) {
  auto chain = chain_proof();
  // A line of another proof, and an older version of one of this proof's
  // own lines: both are working steps of the notebook.
  chain.state.steps.push_back(testing::logic_line("other", "proof-2", ref_of(chain.l1), "premise", json::array()));
  chain.state.steps.push_back(testing::logic_line("s2-old", "proof", ref_of(chain.l2), "premise", json::array()));
  chain.state.steps.push_back(testing::logic_line("no-logic", "proof", ref_of(chain.l2), "premise", json::array()));
  // Without its logic evidence the step names no proof. It is found by its id and then refused as
  // foreign, not reported as unavailable.
  chain.state.steps.back().logic.reset();
  const AppError foreign = invalid_request_error("Cite a line belonging to this proof.");
  const AppError kinds = invalid_request_error("Choose premise, assumption or step citations.");
  // The cases follow the order of the checks: the list itself, the kind, the lookup, and last
  // whether the line belongs to the proof. In the final case s1 resolves, "other" fails, and the
  // bad kind after it is never reached.
  const struct {
    const char* name;
    json citations;
    AppError error;
  } cases[] = {
      {"not a list", json{{"kind", "step"}}, invalid_request_error("Supply citations as a list.")},
      {"a kind in capitals", json::array({{{"kind", "Premise"}}}), kinds},
      {"no kind", json::array({json::object()}), kinds},
      {"a kind that is no text", json::array({{{"kind", 1}}}), kinds},
      {"an assumption without its block", json::array({{{"kind", "assumption"}}}),
       invalid_request_error("Missing blockId.")},
      {"an unknown block", json::array({testing::assumption_citation("nowhere")}),
       invalid_request_error("This assumption is unavailable.")},
      {"a premise reference that does not read", json::array({{{"kind", "premise"}, {"itemRef", "a@1"}}}),
       invalid_data_error()},
      {"an unknown premise", json::array({testing::premise_citation(ItemRef{"a", "a@9"})}),
       error_of("not_found", "This formula version is unavailable in the notebook.")},
      {"an unknown step", json::array({testing::step_citation("s9")}),
       invalid_request_error("This step is unavailable in the notebook.")},
      {"a step id that is no text", json::array({{{"kind", "step"}, {"stepId", 2}}}),
       invalid_request_error("This step is unavailable in the notebook.")},
      {"a line of another proof", json::array({testing::step_citation("other")}), foreign},
      {"a superseded line of this proof", json::array({testing::step_citation("s2-old")}), foreign},
      {"a step without logic evidence", json::array({testing::step_citation("no-logic")}), foreign},
      {"the first failure", json::array({testing::step_citation("s1"), testing::step_citation("other"), {{"kind", 1}}}),
       foreign},
  };
  for (const auto& c : cases) {
    // The proof and state are the same for all cases, which works because resolving citations
    // changes neither.
    const auto cited = resolve_logic_citations(chain.state, chain.proof, c.citations);
    ASSERT_FALSE(cited) << c.name;
    EXPECT_EQ(cited.error(), c.error) << c.name;
  }
}

TEST(LogicCitations, TheEditsOwnStepsAreFoundBeforeTheStates) {
  auto chain = chain_proof();
  Step revised = testing::logic_line("s2-new", "proof", ref_of(chain.l3), "premise", json::array());
  // Entry 1 of the root is the line s2. The tree now names its replacement, as it does while an
  // edit is being made and the new step is not yet in the state.
  chain.proof.root.entries[1] = ProofEntry{std::string("s2-new")};
  const json citations = json::array({testing::step_citation("s2-new")});
  // The tree lists s2-new, but that gives only an id. Without the pending steps there is no step
  // to take a conclusion from.
  EXPECT_EQ(resolve_logic_citations(chain.state, chain.proof, citations).error(),
            invalid_request_error("This step is unavailable in the notebook."));
  const std::vector<Step> pending{revised};
  // The conclusion comes from the pending step, which was given l3 so that the result differs from
  // what the old s2 concludes.
  EXPECT_EQ(resolve_logic_citations(chain.state, chain.proof, citations, pending),
            std::vector<ItemRef>{ref_of(chain.l3)});
  // The line it replaced is no line of this version any more.
  EXPECT_EQ(resolve_logic_citations(chain.state, chain.proof, json::array({testing::step_citation("s2")}), pending)
                .error(),
            invalid_request_error("Cite a line belonging to this proof."));
}

TEST(LogicItemWorkspace, ViewsFollowWhatTheFormulaAllows) {
  const auto chain = chain_proof();
  // Read from the profile, so the test follows any change to the operations it lists.
  const json operations = (*load_logic_profile())["operations"];
  // Both formulas use symbols of the chain's signature and are ready; the quantified one merely
  // loses the "truth" view.
  const struct {
    const char* name;
    core::logic::Formula formula;
    json views;
  } cases[] = {
      {"propositional", conj(atom("s:B"), atom("s:C")), json{"meaning", "working", "truth", "models"}},
      {"quantified", forall("x", pred("s:P", {var("x")})), json{"meaning", "working", "models"}},
  };
  for (const auto& c : cases) {
    // The answer is compared as JSON after the writer has added the context's profile, so the
    // whole set of members is pinned, including a null diagnostic and result.
    const json answer = write_logic_item_capability_value(
        logic_item_workspace(testing::logic_item("i", "i@1", c.formula), chain.context), chain.context);
    EXPECT_EQ(answer, (json{{"availableViews", c.views},
                            {"diagnostic", nullptr},
                            {"operations", operations},
                            {"profile", chain.context.profile},
                            {"result", nullptr},
                            {"status", "ready"}}))
        << c.name;
  }
}

TEST(LogicItemWorkspace, AnItemThatDoesNotReadOrCheckIsUnavailable) {
  const auto chain = chain_proof();
  // An empty code means that the loop does not check it. That case is compared in full with the
  // checker's own error further down.
  const struct {
    const char* name;
    Item item;
    const char* code;
  } cases[] = {
      {"no reading", testing::logic_item("i", "i@1", std::nullopt), "interpretation_needed"},
      {"an undeclared predicate", testing::logic_item("i", "i@1", atom("s:Z")), ""},
  };
  for (const auto& c : cases) {
    const json answer = write_logic_item_capability_value(logic_item_workspace(c.item, chain.context), chain.context);
    EXPECT_EQ(answer["status"], "unavailable") << c.name;
    EXPECT_EQ(answer["availableViews"], (json{"meaning", "working"})) << c.name;
    EXPECT_TRUE(answer["result"].is_null()) << c.name;
    // Unavailable answers leave these members out entirely, while a ready answer carries both. A
    // client must test for their presence and not for null.
    EXPECT_FALSE(answer.contains("profile") || answer.contains("operations")) << c.name;
    ASSERT_TRUE(answer["diagnostic"].is_object()) << c.name;
    if (*c.code != '\0') {
      EXPECT_EQ(answer["diagnostic"]["code"], c.code) << c.name;
    }
  }
  // Runs the same check the workspace makes, so the expected diagnostic is the checker's code and
  // message, whatever they say.
  const auto checked = core::logic::logic_check_formula(atom("s:Z"), chain.context.signature, {});
  ASSERT_FALSE(checked);
  const LogicItemCapability undeclared =
      logic_item_workspace(testing::logic_item("i", "i@1", atom("s:Z")), chain.context);
  EXPECT_EQ(write_logic_item_capability_value(undeclared, chain.context)["diagnostic"],
            (json{{"code", checked.error().code}, {"message", checked.error().message}}));
}

}  // namespace
}  // namespace kelvra::app::logic_items_test
