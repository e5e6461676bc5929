/*
 * Drives argument making through `edit_logic_document`, the way a command reaches it, not by
 * calling the two functions directly. `create` sends typed formulas; `with_review` and `accept`
 * prepare a review and then send choices for its rows. Both start from the same ready-made chain
 * notebook, whose existing items and proof enter into the expected counts. Success cases look at
 * the resulting change, refusals at the exact error.
 */
#include "app/foundation/logic/argument_edits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/commands.h"
#include "app/testing/logic_documents.h"

namespace kelvra::app::argument_edits_test {
namespace {

using nlohmann::json;
using testing::logic_command;
using testing::typed_chain_proof;

// Two predicates without arguments, so "A", "B" and "A → B" read as formulas while "Z" does not.
const json kSignature = json::parse(R"([
  {"id": "s:A", "name": "A", "role": "predicate", "arity": 0},
  {"id": "s:B", "name": "B", "role": "predicate", "arity": 0}])");

Result<MathDocumentChange> create(MathDocumentState state, json payload) {
  // The base document follows the state passed in, so these requests are not refused for naming
  // another document.
  payload["baseDocumentId"] = state.document ? json(state.document->id) : json(nullptr);
  // A payload may bring its own signature; the shared one fills in when it has none.
  if (!payload.contains("signature")) payload["signature"] = kSignature;
  return edit_logic_document("create_logic_proof", logic_command(std::move(payload)), std::move(state));
}

// The chain's notebook with a prepared review of these rows.
MathDocumentState with_review(std::vector<json> rows) {
  // The review names the document and draft that the state holds, so it counts as current. A test
  // makes it stale by changing one of the two afterwards.
  MathDocumentState state = typed_chain_proof().state;
  state.current_draft.id = "draft@3";
  state.batch = Batch{"review@1", state.notebook_id, "doc@1", "draft@3", std::move(rows), ""};
  return state;
}

// `extra` carries further request members, such as `argument`; the three members set below
// overwrite any of the same name.
Result<MathDocumentChange> accept(MathDocumentState state, json choices, json extra = json::object()) {
  json payload = std::move(extra);
  payload["baseDocumentId"] = "doc@1";
  payload["signature"] = kSignature;
  payload["choices"] = std::move(choices);
  return edit_logic_document("accept_math_items", logic_command(std::move(payload)), std::move(state));
}

// Gives a JSON array of `count` equal entries, for going just past a limit.
json repeated(const json& value, std::size_t count) { return json(std::vector<json>(count, value)); }

TEST(CreateLogicProof, AnArgumentOverItsOwnFormulasAndContext) {
  auto change = create(typed_chain_proof().state, {{"premises", {"A", "A → B"}}, {"goal", "B"}, {"title", "MP"}});
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->proof_versions.size(), 1u);
  ASSERT_EQ(change->logic_contexts.size(), 1u);
  // Two premises and a goal make three items, in that order: 0 and 1 are the premises, 2 is the
  // goal.
  ASSERT_EQ(change->items.size(), 3u);
  const Proof& argument = change->proof_versions[0];
  EXPECT_EQ(argument.title, "MP");
  EXPECT_EQ(argument.context_version_id, change->logic_contexts[0].id);
  EXPECT_EQ(argument.premises, (std::vector<ItemRef>{testing::ref_of(change->items[0]), testing::ref_of(change->items[1])}));
  EXPECT_EQ(argument.goal, testing::ref_of(change->items[2]));
  EXPECT_EQ(argument.root.kind, core::logic::BlockKind::Root);
  EXPECT_TRUE(argument.root.entries.empty());
  EXPECT_FALSE(argument.parent_version_id);
  // The argument's own id must differ from the id of its first version.
  EXPECT_NE(argument.proof_id, argument.id);
  EXPECT_EQ(change->selected_proof_id, argument.proof_id);
  // The new argument goes after the proofs that the chain already had.
  EXPECT_EQ(change->document->proofs.back(), (ProofRef{argument.proof_id, argument.id}));
  // A typed argument does not come from a review, so the document names none.
  EXPECT_FALSE(change->document->review_batch_id);

  // Neither premises nor goal, and a goal given as null, make a bare argument.
  for (const json& payload : {json{{"premises", json::array()}}, json{{"premises", json::array()}, {"goal", nullptr}}}) {
    auto bare = create(typed_chain_proof().state, payload);
    ASSERT_TRUE(bare) << bare.error().message;
    EXPECT_TRUE(bare->proof_versions[0].premises.empty());
    EXPECT_FALSE(bare->proof_versions[0].goal);
    EXPECT_EQ(bare->proof_versions[0].title, "An argument");
  }
}

TEST(CreateLogicProof, TitlesAndLimits) {
  // The title has 250 characters. The "é" is the 200th and takes two bytes, so a cut at 200 bytes
  // would break it, while a cut by characters keeps it and drops the 50 letters after it.
  const std::string long_title = std::string(199, 'a') + "é" + std::string(50, 'b');
  auto titled = create(typed_chain_proof().state, {{"premises", json::array()}, {"title", long_title}});
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->proof_versions[0].title, std::string(199, 'a') + "é");
  // A title that is not text counts as no title and is not refused.
  auto numbered = create(typed_chain_proof().state, {{"premises", json::array()}, {"title", 7}});
  EXPECT_EQ(numbered->proof_versions[0].title, "An argument");

  struct Case {
    const char* what;
    json payload;
    // An empty refusal means that just the error code is compared, because the message comes from
    // the formula reader.
    AppError refusal;
  };
  // Each limit is passed by one. 17 premises are within the 32 rows, so they reach the premise
  // limit; 33 rows stop at the row limit.
  const std::vector<Case> cases{
      {"premises not a list", {{"premises", "A"}}, invalid_request_error("Supply the premise list, which may be empty.")},
      // 33 rows are refused before any is read: none of these would read.
      {"33 rows", {{"premises", repeated("Z", 33)}}, invalid_request_error("Review at most 32 formulas at a time.")},
      {"17 premises", {{"premises", repeated("A", 17)}}, invalid_request_error("An argument admits at most 16 premises.")},
      {"a premise that does not read", {{"premises", {"A ∧"}}}, AppError{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto refused = create(typed_chain_proof().state, c.payload);
    ASSERT_FALSE(refused);
    if (c.refusal.code.empty()) {
      EXPECT_EQ(refused.error().code, "invalid_formula");
    } else {
      EXPECT_EQ(refused.error(), c.refusal);
    }
  }

  MathDocumentState eight = typed_chain_proof().state;
  // The chain already has a proof, and seven more fill the document to the limit of eight.
  for (int i = 1; i < 8; ++i) eight.document->proofs.push_back(ProofRef{"p" + std::to_string(i), "v"});
  EXPECT_EQ(create(eight, {{"premises", json::array()}}).error(),
            invalid_request_error("A document admits at most eight active proofs."));
}

TEST(AcceptLogicItems, EachRowBecomesWhatItsRoleSays) {
  // All three texts read under the signature, so the roles alone decide the outcome.
  const std::vector<json> rows{{{"text", "A"}}, {{"text", "B"}}, {{"text", "A → B"}}};
  struct Case {
    const char* what;
    json choices;
    json extra;
    std::size_t items;
    // Looked at only in rows where `argument` is true.
    std::size_t premises;  // of the argument, when one is made
    bool goal;
    bool argument;
  };
  // A choice without a mode, or with one that is not text such as 7, leaves its row a plain
  // formula. Three such rows make three items and no argument, unless the request asks for one.
  const std::vector<Case> cases{
      {"premise, goal, formula", {{{"mode", "premise"}}, {{"mode", "goal"}}, {{"mode", "formula"}}}, {}, 3, 1, true, true},
      {"all formulas", {json::object(), {{"mode", 7}}, {{"mode", "formula"}}}, {}, 3, 0, false, false},
      {"all formulas, argument asked",
       {json::object(), json::object(), json::object()}, {{"argument", true}}, 3, 0, false, true},
      {"retained drafts", {{{"mode", "retainDraft"}}, {{"mode", "retainDraft"}}, {{"mode", "retainDraft"}}}, {}, 0, 0,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An `extra` written as `{}` is a JSON null here and is replaced by an empty object before the
    // request is filled.
    auto change = accept(with_review(rows), c.choices, c.extra.is_null() ? json::object() : c.extra);
    ASSERT_TRUE(change) << change.error().message;
    EXPECT_EQ(change->items.size(), c.items);
    // The review is recorded even when the rows add no item and no argument.
    EXPECT_EQ(change->document->review_batch_id, "review@1");
    EXPECT_EQ(change->logic_contexts.size(), 1u);
    const std::vector<ItemRef>& items = change->document->items;
    // The chain brings eight items, so three new ones make eleven and three retained drafts leave
    // eight.
    EXPECT_EQ(items.size(), 8 + c.items);
    ASSERT_EQ(change->proof_versions.size(), c.argument ? 1u : 0u);
    if (c.argument) {
      EXPECT_EQ(change->proof_versions[0].premises.size(), c.premises);
      EXPECT_EQ(change->proof_versions[0].goal.has_value(), c.goal);
      EXPECT_EQ(change->selected_proof_id, change->proof_versions[0].proof_id);
      // With an argument made, the proof is selected and the item selection stays unset.
      EXPECT_FALSE(change->selected_item_id);
    } else {
      // For the retained drafts this is the chain's own last item, as none was added.
      EXPECT_EQ(change->selected_item_id, items.back().item_id);
    }
  }
}

TEST(AcceptLogicItems, KeptTextAndReplacedText) {
  // The choice's text replaces the row's; a kept text has no meaning even
  // when it reads.
  auto change = accept(with_review({{{"text", "Z"}}, {{"text", "A"}}}),
                       {{{"mode", "premise"}, {"text", "A → B"}}, {{"mode", "keepText"}}});
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->items.size(), 2u);
  // "Z" would not read, so success already shows that the choice's text was the one used.
  EXPECT_EQ(change->items[0].authored_text, "A → B");
  EXPECT_TRUE(change->items[0].meaning);
  // The kept text is stored as written even though it has no meaning.
  EXPECT_EQ(change->items[1].authored_text, "A");
  EXPECT_FALSE(change->items[1].meaning);
}

TEST(AcceptLogicItems, Refusals) {
  const std::vector<json> rows{{{"text", "A"}}, {{"text", "B"}}};
  // Two choices without a mode, enough for the two rows, so a case using them is refused for its
  // state alone.
  const json two = {json::object(), json::object()};
  MathDocumentState moved = with_review(rows);
  // The review's base is changed, not the request's, so the refusal comes from the review check.
  moved.batch->base_document_id = "doc@0";
  MathDocumentState redrafted = with_review(rows);
  // The current draft moves on while the review still names `draft@3`.
  redrafted.current_draft.id = "draft@4";
  MathDocumentState unprepared = with_review(rows);
  unprepared.batch.reset();
  MathDocumentState eight = with_review(rows);
  for (int i = 1; i < 8; ++i) eight.document->proofs.push_back(ProofRef{"p" + std::to_string(i), "v"});

  struct Case {
    const char* what;
    MathDocumentState state;
    json choices;
    AppError refusal;
  };
  const AppError stale = new_app_error("stale_review", "Review the current source and document.");
  // Each case breaks one condition and leaves the rest valid, so the expected error can come from
  // that condition alone. The last one is refused although its two formulas would make no
  // argument, because room is checked first.
  const std::vector<Case> cases{
      {"no review", unprepared, two, invalid_request_error("Prepare the review first.")},
      {"another document", moved, two, stale},
      {"another draft", redrafted, two, stale},
      {"one choice short", with_review(rows), {json::object()}, invalid_request_error("Confirm every row's role.")},
      {"choices not a list", with_review(rows), json::object(), invalid_request_error("Confirm every row's role.")},
      {"a role in capitals", with_review(rows), {{{"mode", "Premise"}}, json::object()},
       invalid_request_error("Choose premise, goal, formula or retained text.")},
      {"two goals", with_review(rows), {{{"mode", "goal"}}, {{"mode", "goal"}}},
       invalid_request_error("One argument has one goal. Keep other formulas separately.")},
      {"eight proofs, only formulas", eight, two, invalid_request_error("A document admits at most eight active proofs.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto refused = accept(c.state, c.choices);
    ASSERT_FALSE(refused);
    // Code and message are compared together, as several of these refusals share the same code.
    EXPECT_EQ(refused.error(), c.refusal);
  }
}

}  // namespace
}  // namespace kelvra::app::argument_edits_test
