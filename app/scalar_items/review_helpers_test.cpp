/*
 * Exercises the review helpers from a JSON proposal to the finished row, then the readiness rules
 * and the list lookups one by one. Expected meanings, notations and reader errors are computed
 * with the same library calls the rows rely on, so these tests check how the pieces are put
 * together rather than the parser's wording. Most cases sit in tables whose entries combine two
 * conditions, to fix which one is answered first.
 */
#include "app/scalar_items/review_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/json/errors_json.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/workspace.h"
#include "app/testing/review_rows.h"
#include "app/testing/scalar_items.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"

namespace kelvra::app::scalar_review_helpers_test {
namespace {

using nlohmann::json;
using testing::review_row_keys;

// Proposal and choice are decoded from JSON as lenient records, so a case can leave out members or
// give them odd shapes. The notebook is fixed to "nb" and the capability is left on by default.
json review_row(std::size_t position, const json& proposal, const json& choice) {
  return review_proposed_scalar_item(position, core::read_json_record_or_empty<ProposedScalarItem>(proposal),
                                     core::read_json_record_or_empty<ContextInputs>(choice), "nb");
}

TEST(ScalarReviewRows, ReadableLineShowsItsMeaningContextAndCapability) {
  // The division by a is what gives the line a condition to show, and the previous context
  // supplies a = 3 so that a given value has to survive the merge.
  const json proposal = {{"text", "x/a + 1 = 2"}, {"scopeId", "s"}, {"sources", json::array({"page-1"})},
                         {"previousContext", {{"targetSymbolId", "s:x"}, {"givenValues", json::array({{{"symbolId", "s:a"},
                                                                              {"value", {{"numerator", "3"},
                                                                                         {"denominator", "1"}}}}})}}}};
  // An arbitrary position other than zero shows that the index is passed through rather than
  // defaulted.
  const json row = review_row(4, proposal, json::object());
  ASSERT_FALSE(row.contains("diagnostic")) << row.dump();
  // Compares the full key set, so a new row member fails here until it is listed.
  EXPECT_EQ(review_row_keys(row), (std::set<std::string>{"capability", "conditions", "context", "index", "meaning",
                                                         "notation", "replaceItem", "sources", "text"}));
  // Reads the same text in the same scope on its own, as the yardstick for meaning, notation and
  // conditions.
  auto reading = core::read_scalar_item("x/a + 1 = 2", "s");
  ASSERT_TRUE(reading);
  EXPECT_EQ(row.at("index"), 4);
  EXPECT_EQ(row.at("text"), "x/a + 1 = 2");
  EXPECT_EQ(row.at("meaning"), scalar_context_meaning_value(reading->item));
  EXPECT_EQ(row.at("notation"), core::scalar_item_to_latex(reading->item));
  EXPECT_EQ(row.at("conditions"), json(reading->conditions));
  // Guards the comparison above from passing on two empty lists.
  EXPECT_FALSE(row.at("conditions").empty());
  EXPECT_EQ(row.at("sources"), json::array({"page-1"}));
  // The proposal names no item to replace, yet the key must still be present, holding null.
  EXPECT_TRUE(row.at("replaceItem").is_null());

  // The context is read in the batch's notebook and the proposal's scope,
  // keeping the previous given value.
  const json& context = row.at("context");
  EXPECT_EQ(context.at("notebookId"), "nb");
  EXPECT_EQ(context.at("scopeId"), "s");
  ASSERT_EQ(context.at("givenValues").size(), 1u);
  EXPECT_EQ(context.at("givenValues")[0].at("symbolId"), "s:a");

  // The capability is the workspace of the draft version in that context.
  auto read_back = wire_read_context_json(context.dump());
  ASSERT_TRUE(read_back);
  // These fields must mirror the ones the review sets on its own draft; a field added there may
  // need adding here for the capabilities to match.
  Item draft;
  draft.notebook_id = "nb";
  draft.authored_text = "x/a + 1 = 2";
  draft.sources = {"page-1"};
  draft.scope_id = "s";
  draft.meaning = row.at("meaning");
  EXPECT_EQ(row.at("capability"), core::write_json_value(scalar_item_workspace(draft, &*read_back)));
  EXPECT_EQ(row.at("capability").at("status"), "ready") << row.at("capability").at("diagnostic").dump();
}

TEST(ScalarReviewRows, FailuresStayInsideTheRow) {
  const json replace = {{"itemId", "i1"}, {"versionId", "v1"}};
  // Taken from the reader itself, so the case does not depend on how the error for an empty text
  // is worded.
  const AppError empty_text = math_error_to_app_error(core::read_scalar_item("", "s").error());
  // Each entry gives the input and the parts of the row that must hold whether or not it reads. In
  // the first, the proposal's "x +" is overridden by the choice's "x + 1" and the row reads; in
  // the last, a previous context of 3 is refused, yet the row still shows the text x.
  const struct {
    const char* name;
    json proposal;
    json choice;
    const char* text;
    std::optional<AppError> diagnostic;  // none: a readable row
    json sources;
    json replace_item;
  } cases[] = {
      {"the choice's text wins", {{"text", "x +"}, {"scopeId", "s"}}, {{"text", "x + 1"}}, "x + 1", std::nullopt,
       nullptr, nullptr},
      {"no text at all", {{"scopeId", "s"}, {"replaceItem", replace}}, json::object(), "", empty_text, nullptr,
       replace},
      {"a text source", {{"text", "x"}, {"scopeId", "s"}, {"sources", "scan"}}, json::object(), "x", std::nullopt,
       "scan", nullptr},
      {"a context that contradicts the item",
       {{"text", "x + 1"}, {"scopeId", "s"}, {"sources", json::array()}},
       {{"targetSymbolId", "s:q"}},
       "x + 1",
       invalid_request_error("Choose a symbol belonging to this item."),
       json::array(),
       nullptr},
      {"a previous context of no usable shape", {{"text", "x"}, {"scopeId", "s"}, {"previousContext", 3}},
       json::object(), "x", invalid_data_error(), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json row = review_row(0, c.proposal, c.choice);
    // Text, sources and replaceItem are checked ahead of the branch because refused rows carry
    // them too.
    EXPECT_EQ(row.at("text"), c.text);
    EXPECT_EQ(row.at("sources"), c.sources);
    EXPECT_EQ(row.at("replaceItem"), c.replace_item);
    if (!c.diagnostic) {
      EXPECT_FALSE(row.contains("diagnostic")) << row.dump();
      EXPECT_FALSE(row.at("meaning").is_null());
      continue;
    }
    // A refused row has no notation, context, conditions or capability, not even as null; only the
    // meaning stays, as null.
    EXPECT_EQ(review_row_keys(row),
              (std::set<std::string>{"diagnostic", "index", "meaning", "replaceItem", "sources", "text"}));
    EXPECT_TRUE(row.at("meaning").is_null());
    EXPECT_EQ(row.at("diagnostic"), wire_write_app_error_value(*c.diagnostic));
  }
}

TEST(ScalarReviewReadiness, AnalysisLimitsBindEveryOperationButExplain) {
  // Not an equation, which matches the false passed for is_equation below.
  const Item expression = testing::scalar_item_version("i1", "v1", "x^2 - 1");
  const Item no_meaning = testing::scalar_item_version("i1", "v1", "");
  // One failed analysis serves all cases, so a status other than limitExceeded shows that a rule
  // ahead of the analysis decided.
  const Result<ScalarEvaluation> limited = std::unexpected(new_app_error("computation_limit", "Too much."));
  // Has a scope but no evaluation argument, the one state in which "evaluate" asks for context.
  Context without_argument;
  without_argument.scope_id = "s";

  // "evaluate" appears twice with the same failed analysis: without a context the limit is
  // reported, with one the missing argument comes first. "explain" also appears twice, and only
  // the item with a meaning is ready.
  const struct {
    const char* id;
    const Item* item;
    const Context* context;
    const char* status;
    const char* code;  // null when ready
  } cases[] = {
      {"solve", &expression, nullptr, "unavailable", "equation_required"},
      {"expand", &expression, nullptr, "limitExceeded", "computation_limit"},
      {"factor", &expression, nullptr, "limitExceeded", "computation_limit"},
      {"complete_square", &expression, nullptr, "limitExceeded", "computation_limit"},
      {"explain", &expression, nullptr, "ready", nullptr},
      {"explain", &no_meaning, nullptr, "limitExceeded", "computation_limit"},
      {"evaluate", &expression, nullptr, "limitExceeded", "computation_limit"},
      {"evaluate", &expression, &without_argument, "needsContext", "needs_context"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.item->meaning ? "" : " without meaning"));
    // Version 3 is deliberate: the entry below must still say version 1, since readiness does not
    // take the catalogue's number.
    const ScalarProfileOperation operation{c.id, 3, {"first", "second"}, {}, {}};
    const json entry =
        core::write_json_value(scalar_operation_readiness(operation, limited, false, *c.item, c.context));
    EXPECT_EQ(entry.at("operation"), (json{{"id", c.id}, {"version", 1}}));
    EXPECT_EQ(entry.at("prerequisites"), json::array({"first", "second"}));
    EXPECT_EQ(entry.at("status"), c.status);
    // A ready operation writes an empty reasons list rather than leaving the key out.
    if (c.code == nullptr) {
      EXPECT_EQ(entry.at("reasons"), json::array());
    } else {
      ASSERT_EQ(entry.at("reasons").size(), 1u);
      EXPECT_EQ(entry.at("reasons")[0].at("code"), c.code);
    }
  }
}

TEST(ScalarReviewItemRefs, FollowTheRequestedOrder) {
  // Item a is listed twice with different versions, so the result shows which reference wins: a2,
  // the earlier one.
  const std::vector<ItemRef> references = {{"a", "a2"}, {"b", "b1"}, {"a", "a1"}};
  // The order of ids differs from that of the references in the first case. In the last two an id
  // is both repeated and accompanied by an absent one, and absence wins because z is reached
  // before any repeat.
  const struct {
    std::vector<std::string> ids;
    std::optional<std::vector<ItemRef>> refs;
    const char* message;
  } cases[] = {
      {{"b", "a"}, std::vector<ItemRef>{{"b", "b1"}, {"a", "a2"}}, nullptr},
      {{}, std::vector<ItemRef>{}, nullptr},
      {{"a", "a"}, std::nullopt, "Each item occurs once."},
      {{"z", "z"}, std::nullopt, "This item is absent."},
      {{"b", "z", "b"}, std::nullopt, "This item is absent."},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_requested_item_refs(c.ids, references);
    if (c.refs) {
      ASSERT_TRUE(resolved) << resolved.error().message;
      EXPECT_EQ(*resolved, *c.refs);
    } else {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error(), invalid_request_error(c.message));
    }
  }
}

TEST(ScalarReviewGivenValues, ReadInOrderOrFailAtTheFirstBadEntry) {
  const json half = {{"numerator", "1"}, {"denominator", "2"}};
  // The second value, 4 over -6, must come back reduced with its sign on top as -2 over 3. The
  // repeated s:b stays as a third pair, so repeats are neither merged nor refused here.
  auto pairs = read_given_value_pairs({json{{"symbolId", "s:b"}, {"value", half}},
                                       json{{"symbolId", "s:a"}, {"value", {{"numerator", "4"}, {"denominator", "-6"}}}},
                                       json{{"symbolId", "s:b"}, {"value", half}}});
  ASSERT_TRUE(pairs) << pairs.error().message;
  ASSERT_EQ(pairs->size(), 3u);
  EXPECT_EQ((*pairs)[0].first, "s:b");
  EXPECT_EQ((*pairs)[1].first, "s:a");
  EXPECT_EQ((*pairs)[1].second, core::rational_from_parts("-2", "3").value());
  EXPECT_EQ((*pairs)[2].second, core::rational_from_parts("1", "2").value());

  // The two kinds of error are kept apart: a symbolId that is missing or not text is an invalid
  // request, while a missing value or a denominator of "2.5" is invalid data.
  const struct {
    json entry;
    AppError error;
  } cases[] = {
      {{{"value", half}}, invalid_request_error("Missing symbolId.")},
      {{{"symbolId", 7}, {"value", half}}, invalid_request_error("Missing symbolId.")},
      {{{"symbolId", "s:a"}}, invalid_data_error()},
      {{{"symbolId", "s:a"}, {"value", {{"numerator", "1"}, {"denominator", "2.5"}}}}, invalid_data_error()},
  };
  for (const auto& c : cases) {
    // A good entry goes first, so the failure has to come from the second one and the pair already
    // read is not returned.
    auto read = read_given_value_pairs({json{{"symbolId", "s:b"}, {"value", half}}, c.entry});
    ASSERT_FALSE(read) << c.entry.dump();
    EXPECT_EQ(read.error(), c.error) << c.entry.dump();
  }
}

TEST(ScalarReviewLookups, StepsAreFoundFromTheCursorOn) {
  // The id w1 occurs at index 0 and 2, so only the cursor can tell the two apart.
  std::vector<Step> steps(4);
  steps[0].id = "w1";
  steps[1].id = "w2";
  steps[2].id = "w1";
  steps[3].id = "w3";
  std::size_t cursor = 0;
  // Comparing addresses, not ids, proves which of the equal steps was returned and that it is the
  // caller's own element.
  EXPECT_EQ(find_text_in_text_list(steps, cursor, "w1"), &steps[0]);
  EXPECT_EQ(cursor, 1u);
  EXPECT_EQ(find_text_in_text_list(steps, cursor, "w1"), &steps[2]);
  EXPECT_EQ(cursor, 3u);
  // A w2 does exist at index 1, but the cursor already stands at 3. The search looks at w3 only,
  // finds nothing and leaves the cursor at the end, 4.
  EXPECT_EQ(find_text_in_text_list(steps, cursor, "w2"), nullptr);
  EXPECT_EQ(cursor, 4u);
}

TEST(ScalarReviewLookups, SymbolListsMatchExactly) {
  // Each entry fails or passes for one reason: the role "function", the role "Scalar" with a
  // capital letter, and the exact role "scalar".
  const std::vector<ContextSymbol> symbols = {{"s:f", "f", "function"}, {"s:x", "x", "Scalar"}, {"s:y", "y", "scalar"}};
  EXPECT_TRUE(contains_scalar_symbol(symbols, "s:y"));
  EXPECT_FALSE(contains_scalar_symbol(symbols, "s:x"));
  EXPECT_FALSE(contains_scalar_symbol(symbols, "s:f"));
  // The text y is the second field of the last symbol, not its id, so it must not match.
  EXPECT_FALSE(contains_scalar_symbol(symbols, "y"));

  Context context;
  // Mixes well-formed values with a bare number and a symbolId that is a list, shapes the lookups
  // must step over without failing.
  context.given_values = {json{{"symbolId", "A"}, {"value", 1}}, json{{"symbolId", "B"}}, json(5),
                          json{{"symbolId", "A"}}, json{{"symbolId", json::array({"C"})}}};
  const std::vector<json> values = context.given_values;
  EXPECT_TRUE(context_gives_value_for(context, "B"));
  // C occurs only inside a list, and a list is not a text id.
  EXPECT_FALSE(context_gives_value_for(context, "C"));
  // Both A entries go, at index 0 and 3, whether or not they carry a value; the odd shapes stay in
  // their order.
  remove_given_values_for(context, "A");
  EXPECT_EQ(context.given_values,
            (std::vector<json>{json{{"symbolId", "B"}}, json(5), json{{"symbolId", json::array({"C"})}}}));
  context.given_values = values;
  // An id that nothing matches must leave the list exactly as it was.
  remove_given_values_for(context, "Z");
  EXPECT_EQ(context.given_values, values);
}

}  // namespace
}  // namespace kelvra::app::scalar_review_helpers_test
