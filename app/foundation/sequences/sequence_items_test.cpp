/*
 * Exercises the bridge between stored sequence items and the engine on notebooks built in memory
 * by NumberItemsBuilder. Most tests store one item "s" whose term is k times the index, then
 * damage or vary a single part of it and compare the exact error or the written answer. In a
 * parameter list, "@a" binds to a letter of the linked group, plain text is a typed value and an
 * empty string is no binding. The expected numbers rest on the builder's group, where a is -7, b
 * is 5/2, p is 14 and q is a measurement.
 */
#include "app/foundation/sequences/sequence_items.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/item_families.h"
#include "app/testing/number_items.h"
#include "app/testing/written_answers.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// Sends the JSON through read_item_request and returns the written answer, so the assertions look
// at JSON keys and not at struct members. The budget is new for each run, so no case uses up
// another's.
Result<json> run(NumberItemsBuilder& notebook, const json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  return testing::written_answer(run_sequence_operation(notebook.workspace(), read_item_request(request), budget));
}

json term_request(std::int64_t index) {
  json request = NumberItemsBuilder::request("s", "sequence_term");
  request["index"] = index;
  return request;
}

// Goes straight to the stored context, past the item's diagnostic and definition, so a failure
// here comes from the resolution alone.
Result<core::ParameterValues> values_of(NumberItemsBuilder& notebook) {
  core::ComputationBudget budget = core::start_computation_budget();
  return resolve_sequence_parameter_values(notebook.workspace(), notebook.sequence_context("s"), budget);
}

// Follows the map's own order, which is why k and h given in that order are expected back as
// "h=5/2 k=-7". GMP prints a whole number without a denominator, hence "-7" and not "-7/1".
std::string values_text(const core::ParameterValues& values) {
  std::string text;
  for (const auto& [id, value] : values) text += (text.empty() ? "" : " ") + id + "=" + value.as_mpq().get_str();
  return text;
}

TEST(SequenceItem, OnlyTheExactFamilyReads) {
  const AppError unavailable = new_app_error("family_unavailable", "This sequence needs a compatible family reader.");
  const struct {
    const char* label;
    json family;  // discarded: the member is left out
  } cases[] = {
      {"version 2", {{"id", "sequence-v1"}, {"version", 2}}},
      {"an extra member", {{"id", "sequence-v1"}, {"version", 1}, {"x", 0}}},
      {"version 1.0", {{"id", "sequence-v1"}, {"version", 1.0}}},
      {"no family", json::value_t::discarded},
  };
  // Each family is tried on the reader alone and through a full run, which shows that the
  // operation passes the reader's refusal on unchanged.
  for (const auto& c : cases) {
    NumberItemsBuilder notebook;
    notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "2"}});
    // The two dereferences go through the optional and then the box around the JSON. The result is
    // a reference, so the edits below change the stored item itself.
    json& meaning = **notebook.item("s").meaning;
    if (c.family.is_discarded()) {
      meaning.erase("family");
    } else {
      meaning["family"] = c.family;
    }
    EXPECT_EQ(read_sequence_item_specification(notebook.item("s")).error(), unavailable) << c.label;
    EXPECT_EQ(run(notebook, term_request(1)).error(), unavailable) << c.label;
  }
  NumberItemsBuilder notebook;
  notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "2"}});
  // Recognising the family and reading it are separate questions: version 2 still counts as a
  // sequence item, although the reader refuses it.
  notebook.item("s").meaning = json{{"family", {{"id", "sequence-v1"}, {"version", 2}}}};
  EXPECT_TRUE(is_sequence_family_item(&notebook.item("s"))) << "the version is not looked at";
  // The family is right but the payload has nothing beyond its kind, so decoding fails and gives
  // the general data error.
  notebook.item("s").meaning = json{{"family", sequence_family_value()}, {"payload", {{"kind", "sequence"}}}};
  EXPECT_EQ(read_sequence_item_specification(notebook.item("s")).error(), invalid_data_error());
  // A complete definition with one wrong word. The assertion asks for a refusal without fixing
  // which code it carries.
  json other_kind = testing::multiple_of_index_specification();
  other_kind["kind"] = "series";
  notebook.item("s").meaning = json{{"family", sequence_family_value()}, {"payload", other_kind}};
  EXPECT_FALSE(read_sequence_item_specification(notebook.item("s")));
  notebook.item("s").meaning.reset();
  EXPECT_EQ(read_sequence_item_specification(notebook.item("s")).error(),
            new_app_error("invalid_request", "Review the sequence's meaning."));
}

// Covers the three ways a parameter ends up without a value (no binding, a letter unknown to the
// group, no group at all) beside the ways it gets one. The first three must succeed with an empty
// result, not fail.
TEST(SequenceItem, ParametersTakeTypedAndLinkedExactValues) {
  const struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> parameters;
    bool linked;
    std::string expected;
  } cases[] = {
      {"typed", {{"k", "3/2"}}, true, "k=3/2"},
      {"linked -7 and 5/2", {{"k", "@a"}, {"h", "@b"}}, true, "h=5/2 k=-7"},
      {"the sixteenth member", {{"k", "@p"}}, true, "k=14"},
      {"a letter the group does not value", {{"k", "@z"}}, true, ""},
      {"no binding", {{"k", ""}}, true, ""},
      {"no group linked", {{"k", "@a"}}, false, ""},
  };
  for (const auto& c : cases) {
    NumberItemsBuilder notebook;
    notebook.sequence("s", testing::multiple_of_index_specification(), c.parameters, c.linked);
    auto values = values_of(notebook);
    ASSERT_TRUE(values) << c.label << ": " << values.error().message;
    EXPECT_EQ(values_text(*values), c.expected) << c.label;
  }

  // A measured letter is refused even where the definition does not use it.
  NumberItemsBuilder measured;
  // The definition uses k alone, and k has a typed value, so the refusal can come only from the
  // second parameter.
  measured.sequence("s", testing::multiple_of_index_specification(), {{"k", "2"}, {"unused", "@q"}});
  EXPECT_EQ(values_of(measured).error(),
            new_app_error("exact_value_required", "unused needs an exact rational value for sequence calculation."));

  NumberItemsBuilder other_profile;
  other_profile.sequence("s", testing::multiple_of_index_specification(), {{"k", "2"}});
  // The ordinary JSON comparison treats 1 and 1.0 as equal, so this case fails if the strict
  // comparison is ever replaced by it.
  other_profile.sequence_context("s").profile = {{"id", "rational-sequences-v1"}, {"version", 1.0}};
  EXPECT_EQ(values_of(other_profile).error(),
            new_app_error("profile_unavailable", "This sequence needs a compatible execution profile."));

  NumberItemsBuilder no_group_context;
  no_group_context.sequence("s", testing::multiple_of_index_specification(), {{"k", "@a"}});
  // The sequence's context still links the group, but the group's own context is gone. That must
  // surface as an error and not as a k without a value.
  no_group_context.workspace().contexts.clear();
  EXPECT_EQ(values_of(no_group_context).error(), new_app_error("invalid_request", "The group context is unavailable."));
}

TEST(SequenceOperation, AnswersTheTermWithWhatItDependsOn) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "@a"}});
  const json request = term_request(3);
  // With a = -7 bound to k, the term at index 3 is -7 · 3 = -21.
  auto answer = run(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["arguments"], request);
  EXPECT_EQ((*answer)["operation"], "sequence_term");
  EXPECT_EQ((*answer)["profile"], sequence_profile_value());
  EXPECT_EQ((*answer)["result"]["status"], "exact");
  EXPECT_EQ((*answer)["result"]["latex"], "-21");
  const json& inputs = (*answer)["inputs"];
  EXPECT_EQ(inputs["context"], wire_write_sequence_context_value(notebook.sequence_context("s")));
  EXPECT_EQ(inputs["item"], wire_write_item_value(notebook.item("s")));
  // The snapshot holds all sixteen members of the group, although the definition needs one letter.
  EXPECT_EQ(inputs["members"].size(), 16U);
  EXPECT_EQ(inputs["scope"]["id"], "S@1");
  EXPECT_EQ(inputs["documentId"], "document-1");

  // Unlinked, with a scalar-bound parameter and no document: nothing of a
  // group is consulted, and the unvalued parameter fails only the term.
  NumberItemsBuilder unlinked;
  unlinked.sequence("s", testing::multiple_of_index_specification(), {{"k", "@a"}}, false);
  unlinked.workspace().document.reset();
  unlinked.workspace().scopes.clear();
  // The run itself succeeds: a missing value shows up as a status other than "exact" inside the
  // result, not as a refused call.
  auto alone = run(unlinked, term_request(3));
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_NE((*alone)["result"]["status"], "exact");
  EXPECT_TRUE((*alone)["inputs"]["scope"].is_null());
  EXPECT_TRUE((*alone)["inputs"]["scalarContext"].is_null());
  EXPECT_EQ((*alone)["inputs"]["members"], json::array());
  EXPECT_TRUE((*alone)["inputs"]["documentId"].is_null());
}

TEST(SequenceOperation, TheClaimCheckerTakesOnlyItsExactName) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "@a"}});
  json request = NumberItemsBuilder::request("s", "check_sequence_formula");
  // With k = -7 the sequence is -7n, so the candidate agrees with it over the whole declared
  // domain.
  request["claim"] = "term";
  request["candidate"] = "-7n";
  request["scope"] = "declaredDomain";
  auto checked = run(notebook, request);
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ((*checked)["result"]["kind"], "formulaCheck");
  EXPECT_EQ((*checked)["result"]["outcome"], "established");

  // The name is compared without trimming. The trailing space sends the request to the term
  // operations, which do not know it.
  request["operation"] = "check_sequence_formula ";
  auto spaced = run(notebook, request);
  ASSERT_FALSE(spaced);
  EXPECT_EQ(spaced.error().code, "unsupported_operation");
}

TEST(SequenceOperation, RefusalsComeInOrder) {
  const AppError removed =
      new_app_error("missing_dependency", "The sequence's shared group was removed. Review its bindings.");
  {
    NumberItemsBuilder notebook;
    notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "@a"}});
    notebook.item("s").interpretation_diagnostic = removed;
    notebook.item("s").meaning.reset();  // the diagnostic answers before the meaning is read
    EXPECT_EQ(run(notebook, term_request(1)).error(), removed);
  }
  {
    NumberItemsBuilder notebook;
    notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "2"}});
    json request = term_request(1);
    // Everything checked earlier is in order here (no diagnostic, a typed k), so the missing
    // operation is the first thing left to refuse.
    request.erase("operation");
    EXPECT_EQ(run(notebook, request).error(), new_app_error("invalid_request", "Missing operation."));
    request["operation"] = "sequence_term";
    // A request naming another context is turned away by the item lookup. Once the contexts are
    // cleared below, a request naming none passes that lookup and fails at the context search
    // instead.
    request["contextVersionId"] = "other";
    EXPECT_EQ(run(notebook, request).error(), new_app_error("stale_context", "Use this item's recorded context."));
    notebook.workspace().sequence_contexts.clear();
    EXPECT_EQ(run(notebook, term_request(1)).error(),
              new_app_error("invalid_request", "This sequence's recorded context is unavailable."));
  }
  {
    NumberItemsBuilder notebook;
    notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "2"}});
    core::ComputationBudget budget = core::start_computation_budget();
    // Set before the run starts, so the first step that consults the budget reports the
    // cancellation.
    budget.cancel_flag->store(true);
    auto canceled = run_sequence_operation(notebook.workspace(), read_item_request(term_request(1)), budget);
    ASSERT_FALSE(canceled);
    EXPECT_EQ(canceled.error(), new_app_error("canceled", "The calculation was canceled."));
  }
}

TEST(SequenceOperation, TheAnswerMayFillTheLimitExactly) {
  NumberItemsBuilder notebook;
  notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "@a"}});
  // The helper is handed a callback so that it can run requests of its own choosing. The message
  // is spelled out here, so a change to the constant shows up as a failure.
  testing::expect_answer_fills_the_limit([&](const nlohmann::json& request) { return run(notebook, request); },
                                         term_request(2),
                                         "The sequence result exceeds 256 KiB. Choose a smaller window.");
}

}  // namespace
}  // namespace kelvra::app
