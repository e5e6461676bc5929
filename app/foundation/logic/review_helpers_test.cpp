/*
 * Checks the review helpers against expected values built beside them, from finished JSON rows and
 * citation lists down to exact errors. The failure tests put the failing element among others, so
 * the answer also shows which element was reached first. Expected formulas, notation and reading
 * errors come from the formula builders and the core logic functions, which ties a row to what the
 * core gives for the same input. No state is shared between tests.
 */
#include "app/foundation/logic/review_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/logic_documents.h"
#include "core/logic/formula_display.h"
#include "core/logic/formula_reader.h"
#include "core/logic/testing/formula_builders.h"

namespace kelvra::app::logic_review_helpers_test {
namespace {

using nlohmann::json;
using namespace core::logic::testing;

TEST(LogicReviewRow, ReadsTheChosenTextInTheProposalsScope) {
  const LogicContext context = testing::logic_context_over("ctx", testing::small_signature());
  const json context_value = wire_write_logic_context_value(context);
  const json sources = json::array({{{"kind", "typed"}, {"draftVersionId", "d1"}}});
  // The bound variable's id is made from the scope, so the expected meaning changes with it: "s1"
  // gives "s1:b0" and a proposal without a scope gives "review:b0". A line read under the wrong
  // scope therefore fails the comparison even though its text looks the same.
  const auto meaning_in = [](const std::string& scope) {
    const std::string binder = scope + ":b0";
    return testing::logic_meaning_of(forall(binder, pred("s:P", {var(binder)}), "x"));
  };
  // The notation is LaTeX, not the display text.
  const std::string latex =
      core::logic::logic_formula_to_latex(forall("b", pred("s:P", {var("b")}), "x"), context.signature, {});
  // Tests the expected value itself before the rows rely on it. Were the ∀ sign written here
  // instead, the rows could still compare equal while no longer telling LaTeX from display text.
  ASSERT_NE(latex.find("\\forall"), std::string::npos);
  // In the last case the proposal's own text "P(" has no reading, so a row with a meaning and a
  // null diagnostic can only have come from the chosen text.
  const struct {
    const char* name;
    json proposal;
    json choice;
    json row;
  } cases[] = {
      {"the proposal's text in its scope",
       {{"text", "∀x P(x)"}, {"scopeId", "s1"}, {"sources", sources}},
       json::object(),
       {{"index", 3}, {"text", "∀x P(x)"}, {"meaning", meaning_in("s1")}, {"notation", latex},
        {"context", context_value}, {"sources", sources}, {"diagnostic", nullptr}}},
      {"no scope reads in review; no sources is null",
       {{"text", "∀x P(x)"}},
       json::object(),
       {{"index", 3}, {"text", "∀x P(x)"}, {"meaning", meaning_in("review")}, {"notation", latex},
        {"context", context_value}, {"sources", nullptr}, {"diagnostic", nullptr}}},
      {"a chosen text stands over the proposal's",
       {{"text", "P("}, {"scopeId", "s1"}},
       {{"text", "∀x P(x)"}},
       {{"index", 3}, {"text", "∀x P(x)"}, {"meaning", meaning_in("s1")}, {"notation", latex},
        {"context", context_value}, {"sources", nullptr}, {"diagnostic", nullptr}}},
  };
  for (const auto& c : cases) {
    // The position passed in, 3, must return as the row's index; it is unrelated to the case's
    // place in the table.
    json row = review_proposed_logic_item(3, read_proposed_logic_line(c.proposal, c.choice), context);
    EXPECT_EQ(row, c.row) << c.name << "\n" << row.dump();
  }
}

TEST(LogicReviewRow, AnUnreadLineCarriesTheReadersErrorAndNoNotation) {
  const LogicContext context = testing::logic_context_over("ctx", testing::small_signature());
  // The expected diagnostic is taken from the core reader, given the same text, signature and
  // scope as the row, so the row must pass on its code and message unchanged.
  const auto reader = core::logic::logic_read_formula("P(", context.signature, {}, "review");
  ASSERT_FALSE(reader);
  // A chosen text that is no JSON text leaves the proposal's text in place.
  const json row =
      review_proposed_logic_item(0, read_proposed_logic_line(json{{"text", "P("}}, json{{"text", 4}}), context);
  // Comparing the whole object also proves that "notation" is absent rather than null, while
  // "meaning" and "sources" are present as null.
  EXPECT_EQ(row, (json{{"index", 0},
                       {"text", "P("},
                       {"meaning", nullptr},
                       {"context", wire_write_logic_context_value(context)},
                       {"sources", nullptr},
                       {"diagnostic", {{"code", reader.error().code}, {"message", reader.error().message}}}}));
  // With no text in either the proposal or the choice, the row holds an empty text, not null.
  EXPECT_EQ(review_proposed_logic_item(0, read_proposed_logic_line(json::object(), json::object()), context)["text"],
            "");
}

TEST(LogicLineCitations, ReadInOrderWithTheirOwnRefusals) {
  const std::vector<json> good{testing::premise_citation(ItemRef{"a", "a@1"}), testing::assumption_citation("blk"),
                               testing::step_citation("s1")};
  const auto read = read_line_citations(good);
  ASSERT_TRUE(read);
  // Of the item reference a / a@1 the kernel's citation keeps just the version id "a@1".
  EXPECT_EQ(*read, (std::vector<core::logic::Citation>{core::logic::citation::Premise{"a@1"},
                                                        core::logic::citation::Assumption{"blk"},
                                                        core::logic::citation::Step{"s1"}}));
  // Kinds match by exact spelling, so "Premise" is unknown even with a complete item reference. An
  // id that is absent, null or a number gets the same "Missing" answer.
  const struct {
    json citation;
    const char* message;
  } cases[] = {
      {{{"kind", "Premise"}, {"itemRef", {{"itemId", "a"}, {"versionId", "a@1"}}}}, "Unknown citation kind."},
      {{{"kind", 3}}, "Unknown citation kind."},
      {json::object(), "Unknown citation kind."},
      {{{"kind", "premise"}}, "Missing versionId."},
      {{{"kind", "premise"}, {"itemRef", {{"itemId", "a"}, {"versionId", 1}}}}, "Missing versionId."},
      {{{"kind", "assumption"}}, "Missing blockId."},
      {{{"kind", "step"}, {"stepId", nullptr}}, "Missing stepId."},
  };
  for (const auto& c : cases) {
    // The citation under test stands between one that reads and one of the unknown kind "x". A
    // "Missing" message therefore proves that reading stopped at the second citation; going on to
    // the third would have answered "Unknown citation kind.".
    const std::vector<json> citations{testing::step_citation("s1"), c.citation, {{"kind", "x"}}};
    const auto refused = read_line_citations(citations);
    ASSERT_FALSE(refused) << c.citation.dump();
    EXPECT_EQ(refused.error(), invalid_request_error(c.message)) << c.citation.dump();
  }
}

TEST(LogicGuideCitations, PremisesByExactVersionAndTheRestAsStored) {
  const std::vector<json> good{testing::premise_citation(ItemRef{"a", "a@1"}), testing::assumption_citation("blk"),
                               testing::step_citation("s1")};
  const auto read = logic_guide_read_citations(good);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<core::logic::Citation>{core::logic::citation::Premise{"a@1"},
                                                        core::logic::citation::Assumption{"blk"},
                                                        core::logic::citation::Step{"s1"}}));
  const AppError inexact = new_app_error("invalid_guide_format", "Cite an exact premise version.");
  // Just the exact kind "premise" gets the guide's own error. "Premise" falls through to the
  // stored-citation reader and is invalid_data, as is a step that carries an extra blockId.
  const struct {
    json citation;
    AppError error;
  } cases[] = {
      {{{"kind", "premise"}, {"itemRef", {{"itemId", "a"}, {"versionId", 1}}}}, inexact},
      {{{"kind", "premise"}}, inexact},
      // The stored form of a premise names no exact item version.
      {{{"kind", "premise"}, {"id", "a@1"}}, inexact},
      {{{"kind", "Premise"}, {"itemRef", {{"itemId", "a"}, {"versionId", "a@1"}}}}, invalid_data_error()},
      {{{"kind", "step"}}, invalid_data_error()},
      {{{"kind", "step"}, {"stepId", "s1"}, {"blockId", "blk"}}, invalid_data_error()},
      {{{"kind", "assumption"}, {"blockId", 3}}, invalid_data_error()},
  };
  for (const auto& c : cases) {
    // The trailing premise has no item reference and would answer with the exact-version error, so
    // the invalid_data cases show that the earlier failure wins.
    const std::vector<json> citations{testing::step_citation("s1"), c.citation, {{"kind", "premise"}}};
    const auto refused = logic_guide_read_citations(citations);
    ASSERT_FALSE(refused) << c.citation.dump();
    EXPECT_EQ(refused.error(), c.error) << c.citation.dump();
  }
}

TEST(LogicPremiseFormulas, EachPremiseInOrderOrTheFirstFailure) {
  auto chain = testing::chain_proof();
  const auto formulas = logic_premise_formulas(chain.proof.premises, chain.state);
  ASSERT_TRUE(formulas);
  ASSERT_EQ(formulas->size(), 3u);
  EXPECT_EQ((*formulas)[0], (std::pair<std::string, core::logic::Formula>{"a@1", atom("s:A")}));
  EXPECT_EQ((*formulas)[2].first, "bc@1");

  // Item u is in the state without a formal reading, and x is not in the state. The two calls meet
  // these failures in opposite order: a, u, x answers with u's error, and x, u answers with x's.
  chain.state.items.push_back(testing::logic_item("u", "u@1", std::nullopt));
  const auto unread = logic_premise_formulas({ItemRef{"a", "a@1"}, ItemRef{"u", "u@1"}, ItemRef{"x", "x"}}, chain.state);
  EXPECT_EQ(unread.error(), new_app_error("interpretation_needed", "This line needs a formal reading."));
  const auto missing = logic_premise_formulas({ItemRef{"x", "x"}, ItemRef{"u", "u@1"}}, chain.state);
  EXPECT_EQ(missing.error(), new_app_error("not_found", "This formula version is unavailable in the notebook."));
}

TEST(LogicItemRefs, KeptUnlessBothIdsMatch) {
  const std::vector<ItemRef> candidates{{"a", "a@1"}, {"a", "a@2"}, {"b", "b@1"}, {"a", "a@1"}};
  // Both copies of a / a@1 go. The reference a / a@2 stays because its version differs, and b /
  // b@1 stays beside c / b@1 because its item differs.
  EXPECT_EQ(item_refs_not_in(candidates, {{"a", "a@1"}, {"c", "b@1"}}),
            (std::vector<ItemRef>{{"a", "a@2"}, {"b", "b@1"}}));
  // With nothing present the list comes back whole, its repeated a / a@1 included: the edit
  // removes matches and does not merge duplicates.
  EXPECT_EQ(item_refs_not_in(candidates, {}), candidates);
}

TEST(LogicProposalPairs, TheShorterListDecidesAndAnyChoiceTextReplaces) {
  // Three proposals meet two choices, so two pairs result and "C" is left out.
  const std::vector<json> proposals{{{"text", "A"}, {"scopeId", "s"}}, {{"scopeId", "t"}}, {{"text", "C"}}};
  const std::vector<LogicRowChoice> choices =
      read_logic_row_choices(json::array({{{"text", 7}, {"mode", 3}}, {{"text", "B"}, {"mode", ""}}}));
  const auto pairs = logic_pair_proposals_with_choices(proposals, choices);
  ASSERT_EQ(pairs.size(), 2u);
  // The pairing copies whatever the choice holds under "text", even the number 7. A reviewed row
  // differs: there a choice text of 4 leaves the proposal's text in place.
  EXPECT_EQ(pairs[0].first, json({{"text", 7}, {"scopeId", "s"}}));
  // The mode 3 is no text and becomes "formula", while the empty text of the second choice is kept
  // as given.
  EXPECT_EQ(pairs[0].second, "formula");
  EXPECT_EQ(pairs[1].first, json({{"text", "B"}, {"scopeId", "t"}}));
  EXPECT_EQ(pairs[1].second, "");
  EXPECT_EQ(logic_pair_proposals_with_choices(proposals, read_logic_row_choices(json::array({json::object()})))[0],
            (std::pair<json, std::string>{proposals[0], "formula"}));
}

TEST(LogicModelRefs, EqualValuesGoAndTheRestKeepTheirOrder) {
  const json one = {{"modelId", "m1"}, {"versionId", "v"}}, two = {{"modelId", "m2"}, {"versionId", "v"}};
  // Each equal entry is removed, not just the first: one, two, one leaves two.
  EXPECT_EQ(remove_equal_model_refs({one, two, one}, one), std::vector<core::JsonBox>{two});
  EXPECT_EQ(remove_equal_model_refs({one, nullptr, two}, nullptr), (std::vector<core::JsonBox>{one, two}));
  // Equality is over the whole value, so a reference holding just the modelId matches neither
  // entry.
  EXPECT_EQ(remove_equal_model_refs({one, two}, {{"modelId", "m1"}}), (std::vector<core::JsonBox>{one, two}));
}

}  // namespace
}  // namespace kelvra::app::logic_review_helpers_test
