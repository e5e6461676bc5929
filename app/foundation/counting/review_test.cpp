/*
 * Exercises the counting review through JSON proposals against a small notebook built in memory.
 * Tests start from a proposal that passes and change one thing, so that a refusal or a changed
 * field can be traced to that change. They cover fresh and replaced contexts, the order of
 * refusals, copied values, the choice of derivation and both size limits at their exact edge. The
 * last test goes through the command and compares the answer in its written form. Helpers build
 * the notebook and the proposals, and each test makes its own notebook, so changes to its state do
 * not leak into another test.
 */
#include "app/foundation/counting/review.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/testing/counting_items.h"
#include "app/testing/written_answers.h"
#include "core/counting/specification_json.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;

// The review command's answer as it is sent.
Result<json> counting_review_answer_of(const MathDocumentState& state, const json& proposal) {
  // The proposal takes the route of a received request, and the answer is written back to JSON, so
  // the tests compare member names and forms as a client sees them.
  return testing::written_answer(review_counting_command(state, read_review_request(proposal)),
                                 wire_write_counting_review_answer_value);
}

// The engine's own writer produces the value, so the proposal has the form that the review reads
// back.
json counting_specification_value(const core::CountingSpecification& specification) {
  return core::wire_write_counting_specification_value(specification);
}

// A proposal of k of the numbers 1 to n with the bindings given.
json numbers_proposal(json bindings) {
  // The specification declares n and k, so the bindings given must cover both unless a test is
  // after that refusal.
  return {{"specification", counting_specification_value(testing::choose_from_numbers_specification())},
          {"bindings", std::move(bindings)},
          {"text", "k of n"}};
}

// The notebook of the counting items: "r" chooses numbers with n typed and
// k bound to the group's letter c; "s" assigns roles.
CountingItemsBuilder counting_review_notebook() {
  // The first versions are named after their items, such as "r@1", and the group is "S" at "S@1".
  // Its letter c is worth 1, which the command test sees as the value of k.
  CountingItemsBuilder notebook;
  notebook.counting("r", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", "@c"}})
      .counting("s", testing::assign_roles_specification(), {}, false);
  return notebook;
}

// Folds three states into one string for comparison: "scalar" for a binding that is not typed,
// "none" for a typed one left without a value, and otherwise the value itself.
std::string local_value(const CountingInputBinding& bound) {
  const auto* local = std::get_if<binding::Local>(&bound.binding);
  if (local == nullptr) return "scalar";
  return local->value.value_or("none");
}

// With nothing replaced, no group and no source, the context must start its own scope and have
// neither parent nor derivation.
TEST(CountingReview, ANewProposalGetsAFreshContext) {
  CountingItemsBuilder notebook = counting_review_notebook();
  // The two bindings test different paths: "007" must be stored in its canonical form "7", and a
  // null value must be accepted as not yet given.
  json proposal =
      numbers_proposal({CountingItemsBuilder::local("n", "007"), CountingItemsBuilder::local("k", nullptr)});
  auto review = review_counting_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  const CountingContext& context = review->context;
  EXPECT_EQ(review->specification, testing::choose_from_numbers_specification());
  EXPECT_EQ(review->authored_text, "k of n");
  // The ids differ from run to run, so the test can check just their length and that the two are
  // not the same.
  EXPECT_EQ(context.id.size(), 36U);
  EXPECT_EQ(context.scope_id.size(), 36U);
  EXPECT_NE(context.scope_id, context.id);
  EXPECT_FALSE(context.parent_id);
  EXPECT_FALSE(context.scalar_scope);
  EXPECT_FALSE(context.copied_from);
  EXPECT_EQ(context.notebook_id, "nb");
  EXPECT_EQ(context.profile, json({{"id", "finite-counting-v1"}, {"version", 1}}));
  ASSERT_EQ(context.bindings.size(), 2U);
  // Bindings are looked up by position here, in the order in which the proposal lists them.
  EXPECT_EQ(local_value(context.bindings[0]), "7");
  EXPECT_EQ(local_value(context.bindings[1]), "none");

  // No parameters and no bindings; a text that is no text is empty.
  json roles = {{"specification", counting_specification_value(testing::assign_roles_specification())},
                {"text", 12}};
  // Assigning to `review` also changes what the reference `context` above shows, so the checks on
  // the first review have to come before this.
  review = review_counting_item(notebook.workspace(), read_review_request(roles));
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ(review->authored_text, "");
  // The request has no `bindings` member, which is accepted as an empty list because this
  // specification declares no parameters.
  EXPECT_TRUE(review->context.bindings.empty());
}

// The cases follow the order of the review's checks, from the size limit to the grouped model.
TEST(CountingReview, RefusesTheFirstFailingCheck) {
  CountingItemsBuilder notebook = counting_review_notebook();
  // An integer item, used where a case needs an item that exists but belongs to another family.
  notebook.numbers.integer("i", {{"x", "3"}}, false);
  // Valid bindings for both parameters, so a case that leaves them alone cannot fail on them.
  const json good_bindings = {CountingItemsBuilder::local("n", "5"), CountingItemsBuilder::local("k", "2")};
  // Builds a new proposal on each call, so one case's change never reaches another.
  const auto with = [&](std::function<void(json&)> change) {
    json proposal = numbers_proposal(good_bindings);
    change(proposal);
    return proposal;
  };
  // Shared by two cases: binding n twice leaves the number of bindings right, and so does naming
  // "K". Both pass the count check and fail on the identity.
  const AppError identities = invalid_request_error("Choose declared parameter identities.");
  // Shaped like a copy record. It is refused in a new proposal because no replaced binding holds
  // it.
  const json record = {{"source", "earlier"}, {"value", "2"}};
  // The refusal is a whole error, so the comparison below covers its code as well as its message.
  const struct {
    const char* label;
    json payload;
    AppError refusal;
  } cases[] = {
      {"over 32 KiB", with([](json& p) { p["text"] = std::string(32'768, 't'); }),
       invalid_request_error("Keep a Counting review within 32 KiB.")},
      {"no specification", with([](json& p) { p.erase("specification"); }), invalid_data_error()},
      {"an unknown specification key", with([](json& p) { p["specification"]["extra"] = 1; }), invalid_data_error()},
      {"a specification the engine refuses", with([](json& p) { p["specification"]["kind"] = "counting"; }),
       new_app_error("invalid_counting", "Name the counting space and use at most sixteen pools and parameters.")},
      {"a version the state lacks", with([](json& p) { p["replaceItem"] = {{"itemId", "r"}, {"versionId", "r@9"}}; }),
       new_app_error("stale_item", "This item version is absent from the selected document.")},
      {"an item of another family", with([](json& p) { p["replaceItem"] = CountingItemsBuilder::ref("i"); }),
       invalid_request_error("Review the current Counting version.")},
      {"a malformed group", with([](json& p) { p["scopeRef"] = {{"scopeId", "S"}}; }), invalid_data_error()},
      {"a group the document does not list",
       with([](json& p) { p["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@2"}}; }),
       invalid_request_error("Select a current shared group.")},
      {"bindings null", with([](json& p) { p["bindings"] = nullptr; }), invalid_data_error()},
      {"a binding naming inputId", with([](json& p) { p["bindings"][0]["inputId"] = "n"; }), invalid_data_error()},
      {"one binding short", with([](json& p) { p["bindings"].erase(1); }),
       invalid_request_error("Supply exactly one binding for each parameter.")},
      {"a parameter bound twice", with([](json& p) { p["bindings"][1]["parameterId"] = "n"; }), identities},
      {"an undeclared parameter", with([](json& p) { p["bindings"][1]["parameterId"] = "K"; }), identities},
      {"a new source", with([](json& p) { p["bindings"][0]["sources"] = {{{"kind", "ink"}}}; }),
       invalid_request_error("Source references are captured through the reviewed original.")},
      {"a new copy record", with([&](json& p) { p["bindings"][1]["copiedFrom"] = record; }),
       invalid_request_error("Copy a value through its captured operation.")},
      {"a symbol without a group",
       with([&](json& p) { p["bindings"][1] = notebook.scalar("k", "c"); }),
       invalid_request_error("Select a shared group for this binding.")},
      {"a symbol of no group",
       with([&](json& p) {
         // The group is current and can be selected, which leaves the letter z as the one thing
         // wrong.
         p["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
         p["bindings"][1] = notebook.scalar("k", "z");
       }),
       invalid_request_error("Choose a symbol of this shared group.")},
      {"a negative value", with([](json& p) { p["bindings"][1]["binding"]["value"] = "-1"; }),
       new_app_error("nonnegative_integer_required", "Use an exact nonnegative decimal integer.")},
      {"no receiving parameter",
       with([](json& p) {
         // This source resolves; the copied value test takes 60 from the same operation and path.
         // The refusal therefore comes from "j", which is not a declared parameter.
         p["sourceValue"] = {{"item", CountingItemsBuilder::ref("s")},
                             {"operationArguments", {{"operation", "counting_outcomes"}, {"count", 1}}},
                             {"resultValuePath", "/result/total"},
                             {"parameterId", "j"}};
       }),
       invalid_request_error("Choose the receiving parameter.")},
      {"a grouped model without a node",
       with([](json& p) { p["sourceModel"] = {{"item", CountingItemsBuilder::ref("s")}}; }),
       invalid_request_error("Missing nodeId.")},
      {"a grouped model of an item of another family",
       with([](json& p) { p["sourceModel"] = {{"item", CountingItemsBuilder::ref("i")}, {"nodeId", "group"}}; }),
       new_app_error("family_unavailable", "This counting needs a compatible family reader.")},
  };
  // The label is printed with a failure, since the cases share these same lines.
  for (const auto& c : cases) {
    auto review = review_counting_item(notebook.workspace(), read_review_request(c.payload));
    ASSERT_FALSE(review) << c.label;
    EXPECT_EQ(review.error(), c.refusal) << c.label;
  }

  // An empty typed value is read as a number, unlike an absent one.
  auto empty = review_counting_item(
      notebook.workspace(), read_review_request(with([](json& p) { p["bindings"][1]["binding"]["value"] = ""; })));
  // The refusal comes from the integer reader, so it does not carry the code of the review's own
  // request errors. An absent value would have been accepted.
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.error().code, "invalid_request");

  // The replaced item must be a current counting version with its context.
  std::erase(notebook.workspace().document->items, ItemRef{"r", "r@1"});
  auto dropped = review_counting_item(
      notebook.workspace(),
      read_review_request(with([](json& p) { p["replaceItem"] = CountingItemsBuilder::ref("r"); })));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), invalid_request_error("Review the current Counting version."));
  // Listed again, so that the next refusal can come from the context alone.
  notebook.workspace().document->items.push_back(ItemRef{"r", "r@1"});
  // The recorded context no longer carries the scope that the item expects, so it cannot be found
  // for the item.
  notebook.context("r").scope_id = "elsewhere";
  auto lost = review_counting_item(
      notebook.workspace(),
      read_review_request(with([](json& p) { p["replaceItem"] = CountingItemsBuilder::ref("r"); })));
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), invalid_request_error("The recorded Counting context is unavailable."));
}

// Tests both sides of the limit, which counts the whole proposal as compact JSON and not just the
// text.
TEST(CountingReview, AProposalOfExactly32KiBIsReviewed) {
  CountingItemsBuilder notebook = counting_review_notebook();
  json proposal = numbers_proposal({CountingItemsBuilder::local("n", "5"), CountingItemsBuilder::local("k", "2")});
  // The empty text is put in before measuring, so the key, the quotes and the comma are already
  // counted.
  proposal["text"] = "";
  // Fills the remaining room. The letter t needs no escape, so each one adds one byte and the
  // proposal comes to exactly 32768.
  proposal["text"] = std::string(kCountingReviewMaxBytes - core::print_json_value(proposal).size(), 't');
  ASSERT_EQ(core::print_json_value(proposal).size(), kCountingReviewMaxBytes);
  EXPECT_TRUE(review_counting_item(notebook.workspace(), read_review_request(proposal)));
  // One more byte, 32769 in all, must be refused.
  proposal["text"] = proposal["text"].get<std::string>() + "t";
  EXPECT_FALSE(review_counting_item(notebook.workspace(), read_review_request(proposal)));
}

// A replacement may repeat the sources and copy records of the version it replaces, but may not
// add to them or alter them.
TEST(CountingReview, AReplacementKeepsItsScopeAndWhatWasCapturedThroughIt) {
  CountingItemsBuilder notebook = counting_review_notebook();
  const json ink = {{"kind", "ink"}, {"sourceRevisionId", "r1"}};
  const json record = {{"source", "earlier"}, {"value", "5"}};
  // A reference into the notebook: the changes below alter the stored context that the review will
  // compare with.
  CountingContext& original = notebook.context("r");
  original.bindings[0].sources = {ink};
  original.bindings[0].copied_from = record;
  // A derivation on the replaced context, to see it carried over when the proposal names no other.
  original.copied_from = json{{"kind", "groupedModel"}};
  // Repeats for n what the stored binding holds. The proposal must send these members itself, and
  // they are accepted because they are equal to the recorded ones.
  json kept = CountingItemsBuilder::local("n", "5");
  kept["sources"] = {ink};
  kept["copiedFrom"] = record;
  json proposal = numbers_proposal({kept, notebook.scalar("k", "c")});
  proposal["replaceItem"] = CountingItemsBuilder::ref("r");
  // Needed because k is bound to a letter; without a group that binding would be refused.
  proposal["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
  auto review = review_counting_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  // The scope stays that of the replaced item, while its context becomes the parent of the new
  // version.
  EXPECT_EQ(review->context.scope_id, "r-scope");
  EXPECT_EQ(review->context.parent_id, "r-context");
  EXPECT_EQ(review->context.scalar_scope, (ScopeRef{"S", "S@1"}));
  // Neither a source model nor a pending derivation is present, so the replaced context's
  // derivation is kept.
  EXPECT_EQ(review->context.copied_from, original.copied_from);
  EXPECT_EQ(review->context.bindings[0].sources, std::vector<core::JsonBox>{ink});
  EXPECT_EQ(review->context.bindings[0].copied_from, record);

  // Anything else than the original's sources or copy record is refused.
  const struct {
    const char* label;
    std::function<void(json&)> change;
    std::string refusal;
  } cases[] = {
      {"another source", [](json& p) { p["bindings"][0]["sources"][0]["sourceRevisionId"] = "r2"; },
       "Source references are captured through the reviewed original."},
      {"one source more", [&](json& p) { p["bindings"][0]["sources"].push_back(ink); },
       "Source references are captured through the reviewed original."},
      {"another copy record", [](json& p) { p["bindings"][0]["copiedFrom"]["value"] = "6"; },
       "Copy a value through its captured operation."},
      {"a copy record on a binding that had none", [&](json& p) { p["bindings"][1]["copiedFrom"] = record; },
       "Copy a value through its captured operation."},
  };
  // Each change starts from the accepted proposal. Adding the same ink a second time is refused
  // too, so the source lists must match as a whole. The last case shows that a record held by n
  // gives k no right to carry it.
  for (const auto& c : cases) {
    json changed = proposal;
    c.change(changed);
    auto refused = review_counting_item(notebook.workspace(), read_review_request(changed));
    ASSERT_FALSE(refused) << c.label;
    EXPECT_EQ(refused.error(), invalid_request_error(c.refusal)) << c.label;
  }
}

// The value comes from a calculation on "s" and lands in the parameter that the source names.
TEST(CountingReview, ACopiedValueReplacesTheReceivingBinding) {
  CountingItemsBuilder notebook = counting_review_notebook();
  // The operation runs on item "s", the path picks the total out of its result, and `parameterId`
  // names n as the receiver.
  const json source = {{"item", CountingItemsBuilder::ref("s")},
                       {"operationArguments", {{"operation", "counting_outcomes"}, {"count", 1}}},
                       {"resultValuePath", "/result/total"},
                       {"parameterId", "n"}};
  // Here n is first bound to the letter c. This binding has to be present for the count check and
  // must be gone after the copy.
  json proposal = numbers_proposal({notebook.scalar("n", "c"), CountingItemsBuilder::local("k", "2")});
  proposal["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
  proposal["sourceValue"] = source;
  auto review = review_counting_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  const CountingInputBinding& received = review->context.bindings[0];
  // A typed value and not "scalar", so the letter has been replaced by the total, 60.
  EXPECT_EQ(local_value(received), "60");
  EXPECT_TRUE(received.sources.empty());
  // The record keeps the source exactly as sent, `parameterId` included, beside the copied value.
  EXPECT_EQ(received.copied_from, json({{"source", source}, {"value", "60"}}));
  // The other parameter is left without a copy record.
  EXPECT_FALSE(review->context.bindings[1].copied_from);
}

// The sources of a derivation are added one at a time, weakest first, so each check shows the
// newer one winning over those already there.
TEST(CountingReview, TheDerivationIsTheGroupedModelThenTheGuideCaseThenTheReplacedOne) {
  CountingItemsBuilder notebook;
  notebook.counting("g", testing::groups_without_ana_specification(), {}, false)
      .counting("r", testing::choose_from_numbers_specification(), {{"n", "5"}, {"k", "2"}}, false);
  // The weakest candidate: it is used as long as nothing else offers a derivation.
  notebook.context("r").copied_from = json{{"kind", "earlier"}};
  json proposal = numbers_proposal({CountingItemsBuilder::local("n", "5"), CountingItemsBuilder::local("k", "2")});
  proposal["replaceItem"] = CountingItemsBuilder::ref("r");
  // Returns the derivation, null when there is none, or the refusal's message as a JSON string, so
  // that successes and refusals can be compared in the same way.
  auto derived = [&](const json& payload) -> json {
    auto review = review_counting_item(notebook.workspace(), read_review_request(payload));
    if (!review) return review.error().message;
    return review->context.copied_from.value_or(nullptr);
  };
  EXPECT_EQ(derived(proposal), json({{"kind", "earlier"}}));
  // Stays set for the rest of the test, so the grouped model below has to win over both this and
  // the replaced context.
  notebook.workspace().pending_derivation = json{{"guideCase", "case"}, {"snapshot", 1}};
  EXPECT_EQ(derived(proposal), json({{"guideCase", "case"}, {"snapshot", 1}}));

  // The node "group" is an unconstrained draw of item "g", which is what forgetting the order
  // requires.
  const json model = {{"item", CountingItemsBuilder::ref("g")}, {"nodeId", "group"}};
  proposal["sourceModel"] = model;
  // The expected capture is loaded from the same notebook by the function the review uses, so this
  // test does not fix the contents of the capture.
  const json captured =
      *load_counting_item_context(notebook.workspace(), read_item_request(json{{"item", model["item"]}}));
  EXPECT_EQ(derived(proposal),
            json({{"captured", captured},
                  {"kind", "groupedModel"},
                  {"mapping", {{"rule", "forgetOrder"}, {"sourceNodeId", "group"}, {"version", 1}}},
                  {"source", model}}));
  // A node that exists but is not an unconstrained draw. The review refuses it and does not fall
  // back to the pending derivation.
  proposal["sourceModel"]["nodeId"] = "without-ana";
  EXPECT_EQ(derived(proposal), "Choose an unconstrained draw to forget its order.");
  // No choice has this id, and the refusal is the same as for the wrong kind of node.
  proposal["sourceModel"]["nodeId"] = "nothing";
  EXPECT_EQ(derived(proposal), "Choose an unconstrained draw to forget its order.");
}

// The pending derivation becomes part of the context, so its text can be used to bring the stored
// size to an exact number of bytes.
TEST(CountingReview, TheContextIsBoundedAsItIsStored) {
  CountingItemsBuilder notebook = counting_review_notebook();
  json proposal = numbers_proposal({CountingItemsBuilder::local("n", "5"), CountingItemsBuilder::local("k", "2")});
  // An empty snapshot first, so that the measured size includes everything but the filling.
  notebook.workspace().pending_derivation = json{{"snapshot", ""}};
  auto review = review_counting_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  // The room left under the limit. Ids are made anew for each review but keep their length, so the
  // size measured here also holds for the next one.
  const std::size_t room = kCountingContextMaxBytes - wire_write_counting_context_json(review->context)->size();
  notebook.workspace().pending_derivation = json{{"snapshot", std::string(room, 's')}};
  review = review_counting_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_TRUE(review) << review.error().message;
  // Confirms that the filling reaches the limit exactly; otherwise the refusal below could come
  // from being further over it.
  EXPECT_EQ(wire_write_counting_context_json(review->context)->size(), kCountingContextMaxBytes);
  // One byte more than fits.
  notebook.workspace().pending_derivation = json{{"snapshot", std::string(room + 1, 's')}};
  review = review_counting_item(notebook.workspace(), read_review_request(proposal));
  ASSERT_FALSE(review);
  EXPECT_EQ(review.error(), invalid_request_error("The captured Counting context exceeds 256 KiB."));
}

// Follows the command's whole answer, then its check of the base document with and without a
// document loaded.
TEST(CountingReviewCommand, AnswersTheReviewWithItsValues) {
  CountingItemsBuilder notebook = counting_review_notebook();
  // Set to a value of its own, so the answer can be seen to take the draft id from the state.
  notebook.workspace().current_draft.id = "draft-3";
  json proposal = numbers_proposal({CountingItemsBuilder::local("n", "5"), notebook.scalar("k", "c")});
  proposal["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
  // The name holds braces and a backslash, which have a meaning in LaTeX. The notation must come
  // out as plain text without them, while the returned specification keeps the name as sent.
  proposal["specification"]["name"] = "Cards {A}\\B";
  // No `baseDocumentId` is sent here, and the command accepts that and answers with the current
  // id.
  auto answer = counting_review_answer_of(notebook.workspace(), proposal);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["authoredText"], "k of n");
  EXPECT_EQ((*answer)["baseDocumentId"], "document-1");
  EXPECT_EQ((*answer)["baseDraftId"], "draft-3");
  EXPECT_EQ((*answer)["notation"], "\\text{Cards AB}");
  EXPECT_EQ((*answer)["specification"], proposal["specification"]);
  // The stored symbol id joins the group's id and the letter.
  EXPECT_EQ((*answer)["context"]["bindings"][1]["binding"]["symbolId"], "S:c");
  // Values are keyed by parameter: n is the typed 5, and k takes 1 from the letter c.
  EXPECT_EQ((*answer)["values"], json::parse(R"({"k":{"status":"exact","value":"1"},
                                                 "n":{"status":"exact","value":"5"}})"));

  // While a document is loaded, null counts as stale just like another id, and a value that is no
  // text gets the same refusal and not an invalid data error.
  const struct {
    json base;
    bool stale;
  } cases[] = {{"document-1", false}, {nullptr, true}, {"document-0", true}, {json::array(), true}};
  for (const auto& c : cases) {
    json sent = proposal;
    sent["baseDocumentId"] = c.base;
    auto reviewed = counting_review_answer_of(notebook.workspace(), sent);
    if (!c.stale) {
      EXPECT_TRUE(reviewed) << c.base;
      continue;
    }
    ASSERT_FALSE(reviewed) << c.base;
    EXPECT_EQ(reviewed.error(), new_app_error("stale_document", "Review the current notebook.")) << c.base;
  }
  // Without a document there is no list of groups to select from, so the next lines drop the group
  // and give k a typed value.
  notebook.workspace().document.reset();
  proposal.erase("scopeRef");
  proposal["bindings"][1] = CountingItemsBuilder::local("k", "2");
  // Null was stale above but is the matching base now that no document is loaded.
  proposal["baseDocumentId"] = nullptr;
  answer = counting_review_answer_of(notebook.workspace(), proposal);
  ASSERT_TRUE(answer) << answer.error().message;
  // The answer states the missing document as null too.
  EXPECT_TRUE((*answer)["baseDocumentId"].is_null());
}

}  // namespace
}  // namespace kelvra::app
