/*
 * Checks the state and the selection context of a sequence item, and the rebuilding of a workspace
 * from a result's snapshot. The items use s_n = k·n + h, mostly with k and h bound to the group's
 * letters a = -7 and b = 5/2, so the expected fractions can be worked out by hand. The tests
 * separate failures that end the call, such as a stale item or a missing context, from those that
 * must appear inside an otherwise complete answer. The last test feeds the inputs of one run back
 * in and expects the same result from them alone.
 */
#include "app/foundation/sequences/state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/foundation/sequences/captured_inputs.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/json/errors_json.h"
#include "app/json/math_document_json.h"
#include "app/testing/number_items.h"
#include "app/testing/written_answers.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// s_n = k·n + h from n = `first`.
json sequence_linear_in_index(int first) {
  // The parts are named because the body nests them: add(multiply(k, n), h). Both parameters must
  // have a value before a term can be computed.
  const json index = {{"kind", "index"}, {"id", "n"}};
  const json k = {{"kind", "parameter"}, {"id", "k"}};
  const json h = {{"kind", "parameter"}, {"id", "h"}};
  return {{"kind", "sequence"},
          {"name", "s"},
          {"index", "n"},
          {"first", first},
          {"last", nullptr},
          {"definition",
           {{"kind", "explicit"},
            {"body", {{"kind", "add"}, {"left", {{"kind", "multiply"}, {"left", k}, {"right", index}}}, {"right", h}}}}}};
}

// Names the item version "s@1" and no context, so the item's recorded context is used. The tests
// for stale requests change one of these two things.
json sequence_state_request() { return {{"item", {{"itemId", "s"}, {"versionId", "s@1"}}}}; }

// Both halves are text, and a whole number still has its denominator: -7 is written as "-7" over
// "1".
json sequence_rational(const char* numerator, const char* denominator) {
  return {{"numerator", numerator}, {"denominator", denominator}};
}

// The state of an item as the read answers it.
Result<json> written_sequence_state(const MathDocumentState& workspace, const ItemRequest& request) {
  return testing::written_answer(read_sequence_item_state(workspace, request), wire_write_sequence_item_state_value);
}

Result<json> sequence_state_of(NumberItemsBuilder& notebook) {
  return written_sequence_state(notebook.workspace(), read_item_request(sequence_state_request()));
}

TEST(SequenceItemState, AnswersALinkedItemInFull) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", sequence_linear_in_index(1), {{"k", "@a"}, {"h", "@b"}});
  auto state = sequence_state_of(notebook);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ((*state)["capability"],
            json({{"status", "ready"},
                  {"diagnostic", nullptr},
                  {"availableViews", {"sequence", "terms", "plot", "sums", "working", "connections"}}}));
  // Values are keyed by the sequence's own k and h, not by the letters a and b they are bound to.
  EXPECT_EQ((*state)["values"], json({{"k", sequence_rational("-7", "1")}, {"h", sequence_rational("5", "2")}}));
  EXPECT_EQ((*state)["totality"]["outcome"], "established");
  EXPECT_EQ((*state)["dependenciesCurrent"], true);
  EXPECT_EQ((*state)["item"], wire_write_item_value(notebook.item("s")));
  EXPECT_EQ((*state)["context"], wire_write_sequence_context_value(notebook.sequence_context("s")));
  EXPECT_EQ((*state)["specification"], sequence_linear_in_index(1));
  // The state must carry the very snapshot that load_sequence_item_context gives for the same
  // request.
  EXPECT_EQ((*state)["inputs"],
            *load_sequence_item_context(notebook.workspace(), read_item_request(sequence_state_request())));
  EXPECT_EQ((*state)["inputs"]["members"].size(), 16U);
  EXPECT_TRUE((*state)["notation"].is_string() && !(*state)["notation"].get<std::string>().empty());

  // The same version, no longer listed by the current document (or with no
  // document at all), is still answered in full.
  notebook.workspace().document->items.clear();
  auto unlisted = sequence_state_of(notebook);
  ASSERT_TRUE(unlisted) << unlisted.error().message;
  EXPECT_EQ((*unlisted)["dependenciesCurrent"], false);
  EXPECT_EQ((*unlisted)["capability"]["status"], "ready");
  NumberItemsBuilder typed;
  typed.sequence("s", sequence_linear_in_index(1), {{"k", "2"}, {"h", "0"}}, false);
  // Without a document there is no list to compare with, which counts as not current and not as an
  // error. Typed values and no linked group keep everything else computable.
  typed.workspace().document.reset();
  auto alone = sequence_state_of(typed);
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_EQ((*alone)["dependenciesCurrent"], false);
  EXPECT_EQ((*alone)["values"]["k"], sequence_rational("2", "1"));
}

TEST(SequenceItemState, AnUnreadableDefinitionShowsTheAuthoredText) {
  const AppError unavailable = new_app_error("family_unavailable", "This sequence needs a compatible family reader.");
  const struct {
    const char* label;
    json family;
  } cases[] = {
      {"version 2", {{"id", "sequence-v1"}, {"version", 2}}},
      {"an extra member", {{"id", "sequence-v1"}, {"version", 1}, {"extra", true}}},
      {"version 1.0", {{"id", "sequence-v1"}, {"version", 1.0}}},
  };
  // Both parameters are linked and resolvable here, so the family is the sole reason for the
  // unavailable state.
  for (const auto& c : cases) {
    NumberItemsBuilder notebook;
    notebook.sequence("s", sequence_linear_in_index(1), {{"k", "@a"}, {"h", "@b"}});
    (**notebook.item("s").meaning)["family"] = c.family;
    // Set so that the notation can be recognised as the authored text, since no notation can be
    // produced from a definition that was not read.
    notebook.item("s").authored_text = "s_n = kn + h";
    auto state = sequence_state_of(notebook);
    ASSERT_TRUE(state) << c.label << ": " << state.error().message;
    // Compares the whole object, so it also proves what is absent: no specification, values,
    // totality or inputs, and no availableViews in the capability.
    EXPECT_EQ(*state, json({{"capability", {{"status", "unavailable"}, {"diagnostic", wire_write_app_error_value(unavailable)}}},
                            {"context", wire_write_sequence_context_value(notebook.sequence_context("s"))},
                            {"item", wire_write_item_value(notebook.item("s"))},
                            {"notation", "s_n = kn + h"}}))
        << c.label;
  }
}

TEST(SequenceItemState, ABlockingDiagnosticLeavesTheItemShown) {
  const AppError removed =
      new_app_error("missing_dependency", "The sequence's shared group was removed. Review its bindings.");
  const AppError measured =
      new_app_error("exact_value_required", "h needs an exact rational value for sequence calculation.");
  const struct {
    const char* label;
    const char* h;
    bool group_removed;
    AppError expected;
    json values;
  } cases[] = {
      // The group is gone: its letters have no value, the typed one keeps
      // its own, and the removal, not the missing version, is the reason.
      {"a removed group", "3", true, removed, {{"h", sequence_rational("3", "1")}}},
      {"a measured letter", "@q", false, measured, json::object()},
  };
  for (const auto& c : cases) {
    NumberItemsBuilder notebook;
    // k is bound to a in both cases. With the group removed it gets no value while the typed h = 3
    // stays; with a measured h the refusal discards the value of k too, which leaves the values
    // empty.
    notebook.sequence("s", sequence_linear_in_index(1), {{"k", "@a"}, {"h", c.h}});
    if (c.group_removed) {
      notebook.item("s").interpretation_diagnostic = removed;
      // With the scope gone, resolving through the recorded link would fail and that failure would
      // hide the removal message. The case passes because the link is dropped from the copy used
      // for resolving.
      notebook.workspace().scopes.clear();  // the removed version need not be loaded
    }
    auto state = sequence_state_of(notebook);
    ASSERT_TRUE(state) << c.label << ": " << state.error().message;
    EXPECT_EQ((*state)["capability"]["status"], "unavailable") << c.label;
    EXPECT_EQ((*state)["capability"]["diagnostic"], wire_write_app_error_value(c.expected)) << c.label;
    // A readable but blocked item still offers its six views, unlike an unreadable one.
    EXPECT_EQ((*state)["capability"]["availableViews"].size(), 6U) << c.label;
    // The detail repeats the blocking message, and there is no index member because no term was
    // examined.
    EXPECT_EQ((*state)["totality"], json({{"outcome", "unavailable"}, {"detail", c.expected.message}})) << c.label;
    EXPECT_EQ((*state)["specification"], sequence_linear_in_index(1)) << c.label;
    EXPECT_TRUE((*state)["inputs"].is_object()) << c.label;
    EXPECT_TRUE((*state)["notation"].is_string()) << c.label;
    EXPECT_EQ((*state)["values"], c.values) << c.label;
    if (c.group_removed) {
      EXPECT_TRUE((*state)["inputs"]["scope"].is_null()) << c.label;
    }
  }
}

TEST(SequenceItemState, LookupFailuresFailTheCall) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", sequence_linear_in_index(1), {{"k", "2"}, {"h", "0"}});
  json stale = sequence_state_request();
  // The stored version is "s@1", so the request refers to a version of the item that is not the
  // one found.
  stale["item"]["versionId"] = "s@2";
  EXPECT_EQ(read_sequence_item_state(notebook.workspace(), read_item_request(stale)).error().code, "stale_item");
  json other_context = sequence_state_request();
  other_context["contextVersionId"] = "other";
  EXPECT_EQ(read_sequence_item_state(notebook.workspace(), read_item_request(other_context)).error().code,
            "stale_context");
  // The selection itself is incomplete, but the stale item is reported first because the state is
  // read before the selection is looked at.
  EXPECT_EQ(read_sequence_selection_context(notebook.workspace(), read_item_request(stale), json{{"kind", "term"}})
                .error()
                .code,
            "stale_item");
  // The item can still be found and the request names no context, so the failure comes from the
  // search for the recorded context.
  notebook.workspace().sequence_contexts.clear();
  EXPECT_EQ(sequence_state_of(notebook).error(),
            new_app_error("invalid_request", "This sequence's recorded context is unavailable."));
}

TEST(SequenceSelectionContext, CopiesTheStateAndComputesTheSelectedPart) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", sequence_linear_in_index(1), {{"k", "@a"}, {"h", "@b"}});
  auto state = sequence_state_of(notebook);
  ASSERT_TRUE(state);
  auto plain =
      read_sequence_selection_context(notebook.workspace(), read_item_request(sequence_state_request()), std::nullopt);
  ASSERT_TRUE(plain) << plain.error().message;
  // An exact comparison: without a selection the answer has neither a selection nor a
  // selectedResult member.
  EXPECT_EQ(*plain, json({{"inputs", (*state)["inputs"]},
                          {"interpretationState", "accepted-sequence"},
                          {"notation", (*state)["notation"]},
                          {"specification", (*state)["specification"]},
                          {"totality", (*state)["totality"]},
                          {"values", (*state)["values"]}}));

  // s_n = -7n + 5/2.
  const struct {
    const char* label;
    int first;
    json selection;
    const char* latex;
  } cases[] = {
      {"a term", 1, {{"kind", "term"}, {"index", 3}}, "-\\frac{37}{2}"},
      {"a range", 1, {{"kind", "range"}, {"from", 2}, {"count", 2}}, "-30"},
      {"a prefix from 1: s_1 + s_2 + s_3", 1, {{"kind", "prefix"}, {"count", 3}}, "-\\frac{69}{2}"},
      {"a prefix from 0: s_0 + s_1 + s_2", 0, {{"kind", "prefix"}, {"count", 3}}, "-\\frac{27}{2}"},
  };
  for (const auto& c : cases) {
    NumberItemsBuilder numbers;
    numbers.sequence("s", sequence_linear_in_index(c.first), {{"k", "@a"}, {"h", "@b"}});
    auto context =
        read_sequence_selection_context(numbers.workspace(), read_item_request(sequence_state_request()), c.selection);
    ASSERT_TRUE(context) << c.label << ": " << context.error().message;
    EXPECT_EQ((*context)["selection"], c.selection) << c.label;
    const json& result = (*context)["selectedResult"];
    // A sum keeps its number one level down, under "value", while a term has its LaTeX at the top.
    // Both arms are existing objects inside the answer, so the reference stays valid.
    const json& value = result.value("kind", "") == "sum" ? result["value"] : result;
    EXPECT_EQ(value["latex"], c.latex) << c.label << ": " << result.dump();
  }
}

TEST(SequenceSelectionContext, AFailingSelectionIsAnsweredInside) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", sequence_linear_in_index(1), {{"k", "@a"}, {"h", "@b"}});
  // The index is left out. It reaches the operation as null, and the refusal comes back in
  // selectedResult while the call succeeds.
  const json no_index = {{"kind", "term"}};
  auto context =
      read_sequence_selection_context(notebook.workspace(), read_item_request(sequence_state_request()), no_index);
  ASSERT_TRUE(context) << context.error().message;
  // The selection is returned as it was sent, without a null index filled in.
  EXPECT_EQ((*context)["selection"], no_index);
  EXPECT_EQ((*context)["selectedResult"]["status"], "unavailable");
  EXPECT_TRUE((*context)["selectedResult"]["diagnostic"]["message"].is_string());

  // An unreadable definition: the copied keys are null and the selection is
  // refused inside, with the definition's refusal.
  (**notebook.item("s").meaning)["family"]["version"] = 2;
  // A prefix needs the definition's first index, which is null here. The answer still names the
  // family, because the run reads the definition before it looks at the sum's arguments.
  auto unreadable = read_sequence_selection_context(notebook.workspace(), read_item_request(sequence_state_request()),
                                                    json{{"kind", "prefix"}, {"count", 2}});
  ASSERT_TRUE(unreadable) << unreadable.error().message;
  EXPECT_TRUE((*unreadable)["specification"].is_null());
  EXPECT_TRUE((*unreadable)["values"].is_null());
  EXPECT_TRUE((*unreadable)["inputs"].is_null());
  EXPECT_EQ((*unreadable)["notation"], "s");
  EXPECT_EQ((*unreadable)["selectedResult"]["diagnostic"]["code"], "family_unavailable");

  const AppError refused = new_app_error("invalid_request", "Choose a sequence term, range or prefix.");
  // An unknown kind, a kind that is not text, no kind, a bare string and a JSON null. The last is
  // a selection that is present but empty, not the std::nullopt that asks for no selection. The
  // definition is still unreadable at this point, yet these fail the call itself.
  for (const json& selection : {json{{"kind", "window"}}, json{{"kind", 1}}, json{{"index", 1}}, json("term"),
                                json(nullptr)}) {
    EXPECT_EQ(
        read_sequence_selection_context(notebook.workspace(), read_item_request(sequence_state_request()), selection)
            .error(),
        refused)
        << selection.dump();
  }
}

TEST(CapturedSequenceContext, RebuildsTheWorkspaceTheSnapshotNames) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", sequence_linear_in_index(1), {{"k", "@a"}, {"h", "@b"}});
  json term = NumberItemsBuilder::request("s", "sequence_term");
  term["index"] = 4;
  core::ComputationBudget budget = core::start_computation_budget();
  auto original = run_sequence_operation(notebook.workspace(), read_item_request(term), budget);
  ASSERT_TRUE(original) << original.error().message;

  // The snapshot inside the first answer is the sole input to the rebuilding.
  auto captured = read_captured_sequence_context(original->inputs.value);
  ASSERT_TRUE(captured) << captured.error().message;
  EXPECT_FALSE(captured->document);
  // The sixteen members of the group plus the sequence item, which comes last.
  EXPECT_EQ(captured->items.size(), 17U);
  EXPECT_EQ(captured->items.back(), notebook.item("s"));
  EXPECT_EQ(captured->sequence_contexts, std::vector<SequenceContext>{notebook.sequence_context("s")});
  EXPECT_EQ(captured->current_draft.id, "captured");
  EXPECT_EQ(captured->current_draft.notebook_id, "nb");
  EXPECT_EQ(captured->source_revision_id, "revision-1");
  EXPECT_EQ(captured->notation, "pt");
  // The guide computes on exactly the captured inputs, long after the
  // notebook moved on.
  notebook.workspace() = MathDocumentState();
  core::ComputationBudget again = core::start_computation_budget();
  auto rerun = run_sequence_operation(*captured, read_item_request(term), again);
  ASSERT_TRUE(rerun) << rerun.error().message;
  // The same request on the rebuilt workspace must give an equal result, which would fail if the
  // snapshot left out anything the term depends on.
  EXPECT_EQ(rerun->result, original->result);
  auto state = written_sequence_state(*captured, read_item_request(sequence_state_request()));
  ASSERT_TRUE(state) << state.error().message;
  // Follows from the rebuilt workspace having no document.
  EXPECT_EQ((*state)["dependenciesCurrent"], false);

  // The form a snapshot takes without a linked group: null is accepted for both group parts, and a
  // missing source revision reads as an empty id.
  json no_group = original->inputs.value;
  no_group["scope"] = nullptr;
  no_group["scalarContext"] = nullptr;
  no_group.erase("sourceRevisionId");
  auto alone = read_captured_sequence_context(no_group);
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_TRUE(alone->scopes.empty());
  EXPECT_TRUE(alone->contexts.empty());
  EXPECT_EQ(alone->source_revision_id, "");

  // Counterpart to the case above: null is allowed for the scope and the scalar context, but a
  // value of the wrong shape is not, and members must be an array even when there is no group.
  const struct {
    const char* label;
    const char* key;
    json value;  // discarded: the member is left out
  } broken[] = {
      {"members null", "members", nullptr},
      {"members an object", "members", json::object()},
      {"a member that is no item", "members", json::array({json::object()})},
      {"no item", "item", json::value_t::discarded},
      {"no context", "context", json::value_t::discarded},
      {"a context that is no context", "context", "s-context"},
      {"a scope that is no scope", "scope", 1},
      {"a scalar context that is no context", "scalarContext", json::array()},
  };
  for (const auto& c : broken) {
    // Starts from an intact copy each time, so each case has exactly one fault and none carries
    // over to the next.
    json snapshot = original->inputs.value;
    if (c.value.is_discarded()) {
      snapshot.erase(c.key);
    } else {
      snapshot[c.key] = c.value;
    }
    auto read = read_captured_sequence_context(snapshot);
    ASSERT_FALSE(read) << c.label;
    EXPECT_EQ(read.error(), invalid_data_error()) << c.label;
  }
}

}  // namespace
}  // namespace kelvra::app
