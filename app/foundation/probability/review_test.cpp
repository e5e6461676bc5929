/*
 * Puts proposals through review_probability_item, and through the command whose answer is written
 * as JSON, against a notebook with a typed weighted item "w" and a counting item "r".
 * weighted_proposal is a complete payload that passes; a test changes the member it is about, and
 * the refusal tables pair such a change with the expected error. What a test needs in the stored
 * state, such as a copy record, a pending derivation or a stop flag, is set on the notebook before
 * the review runs. The size tests measure a written text first and then fill it up to the exact
 * limit.
 */
#include "app/foundation/probability/review.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/finite_items/probability_item.h"
#include "app/testing/probability_items.h"
#include "app/testing/written_answers.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;

// The review command's answer as it is sent.
Result<json> probability_review_answer_of(const MathDocumentState& state, const json& proposal) {
  return testing::written_answer(review_probability_command(state, read_review_request(proposal)),
                                 wire_write_probability_review_answer_value);
}

// The bindings of "Weighted outcomes" as a review payload sends them,
// weights 1, 2, 3 and scores 1, 2, 3 typed.
json weighted_bindings() {
  json bindings = json::array();
  // The order matters to the tests, which address bindings by index: 0 is wA, 3 is sA and 5 is sC.
  for (const auto& [input_id, value] : testing::weighted_outcomes_bindings()) {
    bindings.push_back(ProbabilityItemsBuilder::local(input_id, value));
  }
  return bindings;
}

// The default argument is made anew at each call, so a test can change its proposal freely.
// Unchanged, it is the accepted proposal that the refusal cases spoil.
json weighted_proposal(json bindings = weighted_bindings()) {
  return {{"specification", testing::weighted_outcomes_specification()},
          {"bindings", std::move(bindings)},
          {"text", "three weighted outcomes"}};
}

// "w" is the weighted item with typed inputs, "r" a counting item of roles.
ProbabilityItemsBuilder probability_review_notebook() {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w", false).counting_item("r", testing::assign_roles_specification(), {});
  return notebook;
}

// Folds the kinds of binding into one text, so that one comparison tells a value from "none", a
// local binding without one, and "scalar", a binding that is not local.
std::string local_value(const InputBinding& bound) {
  const auto* local = std::get_if<binding::Local>(&bound.binding);
  if (local == nullptr) return "scalar";
  return local->value.value_or("none");
}

TEST(ProbabilityReview, ANewProposalGetsAFreshContextInCanonicalValues) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  json bindings = weighted_bindings();
  // The review stores values in canonical form: 2/4 is reduced to 1/2, and the decimal 0.250 set
  // next becomes 1/4. Evaluation then starts from the stored text.
  bindings[0]["binding"]["value"] = "2/4";
  bindings[1]["binding"]["value"] = "0.250";
  // Leaves sA a local binding with no value, which a review accepts; it is then reported as
  // missingInput among the values.
  bindings[3]["binding"].erase("value");
  auto review = review_probability_item(notebook.workspace(), read_review_request(weighted_proposal(bindings)));
  ASSERT_TRUE(review) << review.error().message;
  const ProbabilityContext& context = review->context;
  EXPECT_EQ(review->authored_text, "three weighted outcomes");
  EXPECT_EQ(context.id.size(), 36U);
  EXPECT_EQ(context.scope_id.size(), 36U);
  EXPECT_NE(context.scope_id, context.id);
  // Nothing is replaced, copied or linked, so the parent, the group and the derivation stay empty,
  // and the scope id is a new one rather than an original's.
  EXPECT_FALSE(context.parent_id);
  EXPECT_FALSE(context.scalar_scope);
  EXPECT_FALSE(context.copied_from);
  EXPECT_EQ(context.notebook_id, "nb");
  EXPECT_EQ(context.profile, json({{"id", "finite-probability-v1"}, {"version", 1}}));
  ASSERT_EQ(context.bindings.size(), 6U);
  EXPECT_EQ(local_value(context.bindings[0]), "1/2");
  EXPECT_EQ(local_value(context.bindings[1]), "1/4");
  EXPECT_EQ(local_value(context.bindings[3]), "none");
  EXPECT_EQ((*review->values)["wA"], json({{"status", "exact"}, {"value", "1/2"}}));
  EXPECT_EQ((*review->values)["sA"]["status"], "missingInput");
}

TEST(ProbabilityReview, RefusesTheFirstFailingCheck) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  // A change starts from a new valid proposal, so the refusal is due to that change alone and one
  // case does not leak into the next.
  const auto with = [&](std::function<void(json&)> change) {
    json proposal = weighted_proposal();
    change(proposal);
    return proposal;
  };
  // Shared by two cases that fail on the same check: an id used twice and an id the specification
  // does not declare. Both send six bindings and so pass the check on their number.
  const AppError identities = invalid_request_error("Choose declared parameter identities.");
  const struct {
    const char* label;
    json payload;
    AppError refusal;  // an empty code: any refusal of that code's absence is checked below
  } cases[] = {
      {"over 128 KiB", with([](json& p) { p["text"] = std::string(131'072, 't'); }),
       invalid_request_error("Keep a Probability review within 128 KiB.")},
      {"no specification", with([](json& p) { p.erase("specification"); }), invalid_data_error()},
      // A wrapped counting copy sent before a law was chosen.
      {"a law of null", with([](json& p) { p["specification"]["law"] = nullptr; }), invalid_data_error()},
      {"a version the state lacks", with([](json& p) { p["replaceItem"] = {{"itemId", "w"}, {"versionId", "w@9"}}; }),
       new_app_error("stale_item", "This item version is absent from the selected document.")},
      {"an item of another family", with([](json& p) { p["replaceItem"] = ProbabilityItemsBuilder::ref("r"); }),
       invalid_request_error("Review the current Probability version.")},
      {"a group the document does not list",
       with([](json& p) { p["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@2"}}; }),
       invalid_request_error("Select a current shared group.")},
      {"bindings null", with([](json& p) { p["bindings"] = nullptr; }), invalid_data_error()},
      {"a binding naming parameterId", with([](json& p) { p["bindings"][0]["parameterId"] = "wA"; }),
       invalid_data_error()},
      {"one binding short", with([](json& p) { p["bindings"].erase(5); }),
       invalid_request_error("Supply exactly one binding for each parameter.")},
      {"an input bound twice", with([](json& p) { p["bindings"][5]["inputId"] = "wA"; }), identities},
      {"an undeclared input", with([](json& p) { p["bindings"][5]["inputId"] = "sD"; }), identities},
      {"a new copy record", with([](json& p) { p["bindings"][0]["copiedFrom"] = {{"value", "1"}}; }),
       invalid_request_error("Copy a value through its captured operation.")},
      {"a symbol without a group", with([&](json& p) { p["bindings"][0] = notebook.scalar("wA", "c"); }),
       invalid_request_error("Select a shared group for this binding.")},
      {"no receiving input",
       with([](json& p) {
         // The source itself can be resolved, as a later test shows with the same members and a
         // declared input, so what is refused is "x" as the receiver.
         p["sourceValue"] = {{"item", ProbabilityItemsBuilder::ref("r")},
                             {"operationArguments", {{"operation", "counting_outcomes"}, {"count", 1}}},
                             {"resultValuePath", "/result/total"},
                             {"inputId", "x"}};
       }),
       invalid_request_error("Choose the receiving parameter.")},
      {"a model estimated from data, which the data family proposes again",
       with([](json& p) { p["sourceData"] = json::object(); }),
       new_app_error("stale_item", "This item version is absent from the selected document.")},
      {"a copied model of another version",
       with([](json& p) { p["sourceModel"] = {{"item", {{"itemId", "w"}, {"versionId", "w@2"}}}}; }),
       new_app_error("stale_item", "This item version is absent from the selected document.")},
  };
  for (const auto& c : cases) {
    auto review = review_probability_item(notebook.workspace(), read_review_request(c.payload));
    ASSERT_FALSE(review) << c.label;
    // Compares code and message, so a case that fails at an earlier check than intended is caught
    // even when both errors carry invalid_request.
    EXPECT_EQ(review.error(), c.refusal) << c.label << ": " << review.error().message;
  }

  // The engine's own refusals keep their codes: the specification check, an
  // empty typed value, and a model its limits refuse (a negative weight).
  const struct {
    const char* label;
    json payload;
  } engine_cases[] = {
      {"a specification of another kind", with([](json& p) { p["specification"]["kind"] = "counting"; })},
      {"an empty value", with([](json& p) { p["bindings"][0]["binding"]["value"] = ""; })},
      {"a negative weight", with([](json& p) { p["bindings"][0]["binding"]["value"] = "-1"; })},
  };
  for (const auto& c : engine_cases) {
    auto review = review_probability_item(notebook.workspace(), read_review_request(c.payload));
    ASSERT_FALSE(review) << c.label;
    // Shows that the engine's error was passed on: the review's own checks of the payload and its
    // bindings answer with one of these two codes.
    EXPECT_NE(review.error().code, "invalid_request") << c.label << ": " << review.error().message;
    EXPECT_NE(review.error().code, "invalid_data") << c.label;
  }

  // No declared inputs and no `bindings` pass the binding checks.
  json single = weighted_proposal();
  single.erase("bindings");
  // A uniform law has no weights and without variables there are no scores, so zero inputs are
  // declared and zero bindings is the right number.
  single["specification"]["law"] = {{"kind", "uniform"}};
  single["specification"]["variables"] = json::array();
  EXPECT_TRUE(review_probability_item(notebook.workspace(), read_review_request(single)));
}

TEST(ProbabilityReview, AProposalOfExactly128KiBIsReviewed) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  json proposal = weighted_proposal();
  // The text is emptied first so that the measured size already holds its key and quotes. A letter
  // then adds one byte: with 1,000 bytes measured, 130,072 letters would reach 131,072.
  proposal["text"] = "";
  proposal["text"] = std::string(kProbabilityReviewMaxBytes - core::print_json_value(proposal).size(), 't');
  ASSERT_EQ(core::print_json_value(proposal).size(), kProbabilityReviewMaxBytes);
  EXPECT_TRUE(review_probability_item(notebook.workspace(), read_review_request(proposal)));
  proposal["text"] = proposal["text"].get<std::string>() + "t";
  EXPECT_FALSE(review_probability_item(notebook.workspace(), read_review_request(proposal)));
}

TEST(ProbabilityReview, AReplacementKeepsItsScopeAndTheCopyRecordsOfItsOriginal) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  const json record = {{"source", "earlier"}, {"value", "1"}};
  ProbabilityContext& original = notebook.context("w");
  original.bindings[0].copied_from = record;
  original.copied_from = json{{"kind", "copiedModel"}};
  json proposal = weighted_proposal();
  // The record sent equals the one on the original's binding of the same input, which is what lets
  // it through the check on new copy records.
  proposal["bindings"][0]["copiedFrom"] = record;
  proposal["replaceItem"] = ProbabilityItemsBuilder::ref("w");
  auto review = review_probability_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ(review->context.scope_id, "w-scope");
  // A replacement goes on in the same scope and points back to the context it came from, where a
  // new item gets a scope of its own and no parent.
  EXPECT_EQ(review->context.parent_id, "w-context");
  EXPECT_EQ(review->context.copied_from, original.copied_from);
  EXPECT_EQ(review->context.bindings[0].copied_from, record);

  // The same binding on a new item is refused.
  proposal.erase("replaceItem");
  // Without a replaced item there is no earlier binding to compare with, so the same record counts
  // as a new one.
  auto refused = review_probability_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), invalid_request_error("Copy a value through its captured operation."));
}

TEST(ProbabilityReview, ACopiedValueTurnsAScalarBindingIntoALocalOne) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  const json source = {{"item", ProbabilityItemsBuilder::ref("r")},
                       {"operationArguments", {{"operation", "counting_outcomes"}, {"count", 1}}},
                       {"resultValuePath", "/result/total"},
                       {"inputId", "sC"}};
  json proposal = weighted_proposal();
  // The group is needed because the binding for sC starts out linked to its symbol c; without it
  // the binding check would refuse before the copy is made.
  proposal["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
  proposal["bindings"][5] = notebook.scalar("sC", "c");
  proposal["sourceValue"] = source;
  auto review = review_probability_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  const InputBinding& received = review->context.bindings[5];
  EXPECT_EQ(local_value(received), "60");
  // The link's sources go with the link. What remains is the value 60 and a record with the source
  // request, enough to tell where it came from.
  EXPECT_TRUE(received.sources.empty());
  EXPECT_EQ(received.copied_from, json({{"source", source}, {"value", "60"}}));
  EXPECT_EQ((*review->values)["sC"], json({{"status", "exact"}, {"value", "60"}}));
}

TEST(ProbabilityReview, TheDerivationIsTheCopiedModelThenThePendingOneThenTheReplacedOne) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  // Sources are added from the weakest to the strongest while the earlier ones stay in place, so a
  // new answer shows which one wins.
  notebook.context("w").copied_from = json{{"kind", "earlier"}};
  json proposal = weighted_proposal();
  proposal["replaceItem"] = ProbabilityItemsBuilder::ref("w");
  // A refusal comes back as its message text, so a failed review shows up in the comparison
  // instead of ending the test; a missing derivation comes back as null.
  auto derived = [&](const json& payload) -> json {
    auto review = review_probability_item(notebook.workspace(), read_review_request(payload));
    if (!review) return review.error().message;
    return review->context.copied_from.value_or(nullptr);
  };
  EXPECT_EQ(derived(proposal), json({{"kind", "earlier"}}));
  notebook.workspace().pending_derivation = json{{"guideCase", "case"}, {"snapshot", 1}};
  EXPECT_EQ(derived(proposal), json({{"guideCase", "case"}, {"snapshot", 1}}));

  // A copied model records the captured context of its source, counting or
  // probability, in that family's own form.
  for (const char* source : {"r", "w"}) {
    // mapping plays no part in finding the item. It is in the record as sent, null included,
    // because the whole source model is stored.
    const json model = {{"item", ProbabilityItemsBuilder::ref(source)}, {"mapping", nullptr}};
    proposal["sourceModel"] = model;
    const json request = {{"item", model["item"]}};
    const json captured = std::string_view(source) == "r"
                              ? *load_counting_item_context(notebook.workspace(), read_item_request(request))
                              : *load_probability_item_context(notebook.workspace(), read_item_request(request));
    const json copied = derived(proposal);
    EXPECT_EQ(copied, json({{"captured", captured}, {"kind", "copiedModel"}, {"source", model}})) << source;
    // The profile id tells the two forms apart, so it shows that the source's own family captured
    // the context and not the probability loader in both cases.
    EXPECT_EQ(copied["captured"]["profile"]["id"],
              std::string_view(source) == "r" ? "finite-counting-v1" : "finite-probability-v1");
  }
}

TEST(ProbabilityReview, TheContextIsBoundedAsItIsStored) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  const json proposal = weighted_proposal();
  // An empty snapshot is measured first, so that the room left is a plain count of letters. The
  // ids are new at each review but keep their length, so the measured size still holds for the
  // next one.
  notebook.workspace().pending_derivation = json{{"snapshot", ""}};
  auto review = review_probability_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  // A context of 2,144 bytes would leave 262,144 - 2,144 = 260,000 letters.
  const std::size_t room = 262'144 - wire_write_probability_context_json(review->context)->size();
  notebook.workspace().pending_derivation = json{{"snapshot", std::string(room, 's')}};
  review = review_probability_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ(wire_write_probability_context_json(review->context)->size(), 262'144U);
  notebook.workspace().pending_derivation = json{{"snapshot", std::string(room + 1, 's')}};
  review = review_probability_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_FALSE(review);
  EXPECT_EQ(review.error(), invalid_request_error("The captured Probability context exceeds 256 KiB."));
}

TEST(ProbabilityReviewCommand, AnswersTheReviewWithTheFirstPageOfItsLaw) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  notebook.workspace().current_draft.id = "draft-3";
  json proposal = weighted_proposal();
  proposal["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
  // wA now takes its value from the symbol c, so the answer has to show the link in the binding
  // and the value 1 among the values.
  proposal["bindings"][0] = notebook.scalar("wA", "c");
  auto answer = probability_review_answer_of(notebook.workspace(), proposal);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["authoredText"], "three weighted outcomes");
  EXPECT_EQ((*answer)["baseDocumentId"], "document-1");
  EXPECT_EQ((*answer)["baseDraftId"], "draft-3");
  EXPECT_EQ((*answer)["notation"], "\\text{Weighted outcomes}");
  EXPECT_EQ((*answer)["specification"], proposal["specification"]);
  EXPECT_EQ((*answer)["context"]["bindings"][0]["binding"]["symbolId"], "S:c");
  EXPECT_EQ((*answer)["values"]["wA"], json({{"status", "exact"}, {"value", "1"}}));
  // "Law checked. Normalization: 6."
  const json& law = (*answer)["lawPreview"];
  EXPECT_EQ(law["kind"], "law");
  EXPECT_EQ(law["normalization"], json({{"denominator", "1"}, {"numerator", "6"}}));
  // Three outcomes are fewer than the 256 asked for, so the preview is the whole law. The third,
  // C, has 3 of the weight 6, that is 1/2.
  EXPECT_EQ(law["rows"].size(), 3U);
  EXPECT_EQ(law["rows"][2]["probability"], json({{"denominator", "2"}, {"numerator", "1"}}));

  // A null base stands for no document, so it is stale while the notebook has one.
  const struct {
    json base;
    bool stale;
  } cases[] = {{"document-1", false}, {nullptr, true}, {"document-0", true}};
  for (const auto& c : cases) {
    json sent = proposal;
    sent["baseDocumentId"] = c.base;
    auto reviewed = probability_review_answer_of(notebook.workspace(), sent);
    if (!c.stale) {
      EXPECT_TRUE(reviewed) << c.base;
      continue;
    }
    ASSERT_FALSE(reviewed) << c.base;
    EXPECT_EQ(reviewed.error(), new_app_error("stale_document", "Review the current notebook.")) << c.base;
  }
  notebook.workspace().document.reset();
  // Without a document there is no group to select, so the link goes and wA is typed again. The
  // null base now agrees with the state, and the answer gives null back.
  proposal.erase("scopeRef");
  proposal["bindings"][0] = ProbabilityItemsBuilder::local("wA", "1");
  proposal["baseDocumentId"] = nullptr;
  answer = probability_review_answer_of(notebook.workspace(), proposal);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_TRUE((*answer)["baseDocumentId"].is_null());
}

// A review whose caller has gone stops at its budgets' first check, which
// share the state's flag: the cancel is its answer, never a law worked out
// in part. The same review with the flag down is answered whole.
TEST(ProbabilityReviewCommand, AReviewWhoseFlagIsRaisedAnswersTheCancel) {
  ProbabilityItemsBuilder notebook = probability_review_notebook();
  json proposal = weighted_proposal();
  proposal["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
  proposal["bindings"][0] = notebook.scalar("wA", "c");
  notebook.workspace().stop = core::make_cancel_flag();
  // Run first with the flag down, to show that the proposal passes and that the later refusal is
  // due to the flag.
  ASSERT_TRUE(review_probability_command(notebook.workspace(), read_review_request(proposal)));
  notebook.workspace().stop->store(true);
  auto stopped = review_probability_command(notebook.workspace(), read_review_request(proposal));
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), new_app_error("canceled", "The calculation was canceled."));
}

}  // namespace
}  // namespace kelvra::app
