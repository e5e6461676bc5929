/*
 * Tests the review and its preview with JSON requests, passing them through the request reader
 * first, so a badly typed member arrives just as it would from a command. Each test builds a
 * notebook with review_notebook and varies the one valid request made by proposal, which keeps a
 * case down to the members it is about. The first test fixes the refusals and their order, the
 * next three follow where bindings come from, and the last covers the preview's window, its
 * diagnostics and the document check.
 */
#include "app/foundation/sequences/review.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/number_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// The review and its preview of arguments read as the command's edge reads them.
Result<SequenceReview> sequence_review_of(const MathDocumentState& workspace, const json& request) {
  // The reader does not report errors itself: a first of 1.0 comes out as a missing value, which
  // is why the review answers "Choose the starting index.".
  return sequences_review_item(workspace, read_sequence_review_request(request));
}
// Writes a successful answer back to JSON, so the preview test checks the member names and shapes
// of the wire form too.
Result<json> sequence_preview_of(const MathDocumentState& workspace, const json& request) {
  auto preview = preview_sequence_review(workspace, read_sequence_review_request(request));
  if (!preview) return std::unexpected(std::move(preview.error()));
  return wire_write_sequence_review_answer_value(*preview);
}

// A typed proposal of a new item, changed by `changes` (a null member is
// removed).
json proposal(const json& changes = json::object()) {
  // The text uses b, c and k but gives a value to c alone, so a single request covers a parameter
  // bound by the text and two that need another source.
  json request = {{"first", 0}, {"last", nullptr}, {"name", "a"},
                  {"index", "n"}, {"mode", "explicit"}, {"text", "c = 3; a_n = c*n + k + b"}};
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      // Since null means removal here, a null member cannot be sent through `changes`; a test that
      // needs one sets it on the finished request.
      request.erase(key);
    } else {
      request[key] = value;
    }
  }
  return request;
}

const json kGroupRef = {{"scopeId", "S"}, {"versionId", "S@1"}};
const json kItemRef = {{"itemId", "s"}, {"versionId", "s@1"}};

// The notebook of every test: the group S (k := 9, b := 5/2; k, b and z
// scalar symbols of its context) and the item "s" (a_n = k·n) with k bound
// to the group's k.
NumberItemsBuilder review_notebook() {
  NumberItemsBuilder notebook;
  notebook.group.symbols({"k", "b", "z"});
  notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", "@k"}});
  return notebook;
}

// Makes identical entries for k, whose number picks the outcome: 1 is accepted, 2 is a duplicate
// and 17 is over the limit.
std::vector<json> entries(std::size_t count) {
  std::vector<json> listed;
  for (std::size_t i = 0; i < count; ++i) listed.push_back({{"name", "k"}});
  return listed;
}

// Several cases carry two faults to pin the order: with `last` and `name` both removed, the
// message about `last` must win, and a specification with the wrong first index must be refused
// before its seventeen entries are counted. Reordering the checks in the review breaks these
// cases.
TEST(SequenceReview, RefusesInItsOrder) {
  json with_conversion = testing::multiple_of_index_specification();
  // Apart from this member the specification agrees with the proposal's fields, so the case gets
  // past the field comparison and reaches the conversion test.
  with_conversion["conversion"] = {{"outcome", "established"}};
  // Shared by two different faults: a second entry for k, and an entry for z, which is a symbol of
  // the group but is not used by the definition.
  const std::string map_once = "Map each used parameter once.";
  const struct {
    json changes;
    std::string code;
    std::string message;
  } cases[] = {
      {{{"first", nullptr}}, "invalid_request", "Choose the starting index."},
      {{{"first", 18446744073709551615ULL}}, "invalid_request", "Choose the starting index."},
      {{{"first", 1.0}}, "invalid_request", "Choose the starting index."},
      {{{"last", nullptr}, {"name", nullptr}}, "invalid_request", "Choose a final index or confirm an unbounded sequence."},
      {{{"last", 2.0}}, "invalid_request", "Choose an integer final index."},
      {{{"name", 3}}, "invalid_request", "Missing name."},
      {{{"index", nullptr}, {"mode", nullptr}}, "invalid_request", "Missing index."},
      {{{"replaceItem", {{"itemId", "s"}, {"versionId", "s@0"}}}}, "stale_item",
       "This item version is absent from the selected document."},
      {{{"scopeRef", {{"scopeId", "S"}}}}, "invalid_data", "The notebook command or stored record is invalid."},
      {{{"scopeRef", {{"scopeId", "S"}, {"versionId", "S@0"}}}, {"mode", nullptr}}, "stale_scope",
       "Choose the current shared group."},
      {{{"mode", nullptr}}, "invalid_request", "Missing mode."},
      {{{"sourceFunction", {{"itemId", "f"}, {"versionId", "f@1"}}}}, "stale_item",
       "This item version is absent from the selected document."},
      {{{"specification", json::object()}}, "invalid_data", "The notebook command or stored record is invalid."},
      {{{"specification", testing::multiple_of_index_specification(1)}, {"parameters", entries(17)}}, "invalid_request",
       "The structured definition must match its reviewed fields."},
      {{{"specification", with_conversion}}, "invalid_request",
       "Function conversion evidence is created by the review operation."},
      {{{"parameters", entries(17)}}, "invalid_request", "Use at most sixteen parameters."},
      {{{"parameters", entries(2)}}, "invalid_request", map_once},
      {{{"parameters", {{{"name", "z"}}}}}, "invalid_request", map_once},
      {{{"parameters", {{{"value", 1}}}}}, "invalid_request", "Missing name."},
      {{{"parameters", {{{"name", "k"}, {"scalarSymbolId", "S:k"}}}}}, "invalid_request",
       "Choose a shared group for this parameter."},
      {{{"parameters", {{{"name", "k"}, {"scalarSymbolId", "S:q"}}}}, {"scopeRef", kGroupRef}}, "invalid_request",
       "Choose a scalar symbol in the selected group."},
      {{{"parameters", {{{"name", "k"}, {"value", 0.5}}}}}, "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  // One notebook serves all cases, as a review leaves the workspace unchanged.
  NumberItemsBuilder notebook = review_notebook();
  for (const auto& c : cases) {
    auto reviewed = sequence_review_of(notebook.workspace(), proposal(c.changes));
    ASSERT_FALSE(reviewed) << c.changes.dump();
    // Compares code and message together, since several refusals share the code invalid_request.
    EXPECT_EQ(reviewed.error(), new_app_error(c.code, c.message)) << c.changes.dump();
  }
  // An index domain is judged by the definition's own check, after the fields.
  auto before_zero = sequence_review_of(notebook.workspace(), proposal({{"first", -1}}));
  ASSERT_FALSE(before_zero);
  // Checks just that the refusal is not the one for an unreadable field: -1 is a valid integer, so
  // it has to get as far as the definition's validation.
  EXPECT_NE(before_zero.error().message, "Choose the starting index.");
  // The accepted counterpart of the cases with 2 and 17 entries. The entry has no value, so this
  // also shows that an unbound parameter does not refuse a review.
  EXPECT_TRUE(sequence_review_of(notebook.workspace(), proposal({{"parameters", entries(1)}})));
}

TEST(SequenceReview, BindsEachUsedParameterInOrderFromItsEntryTheTextOrTheGroup) {
  NumberItemsBuilder notebook = review_notebook();
  // Entries in reverse order; c comes from the text.
  auto reviewed = sequence_review_of(
      notebook.workspace(),
      proposal({{"scopeRef", kGroupRef},
                {"parameters", {{{"name", "k"}, {"scalarSymbolId", "S:k"}}, {{"name", "b"}, {"value", "1/2"}}}}}));
  ASSERT_TRUE(reviewed) << reviewed.error().message;
  const json context = wire_write_sequence_context_value(reviewed->context);
  // The entries were sent as k, then b, yet the context lists b, c, k. b is 1/2 from its entry, c
  // is 3/1 from the text, and k holds the symbol's id instead of the group's value 9.
  EXPECT_EQ(context["parameters"],
            json::parse(R"([{"binding":{"kind":"local","value":{"denominator":"2","numerator":"1"}},"name":"b","symbolId":"b"},
                            {"binding":{"kind":"local","value":{"denominator":"1","numerator":"3"}},"name":"c","symbolId":"c"},
                            {"binding":{"kind":"scalar","symbolId":"S:k"},"name":"k","symbolId":"k"}])"));
  EXPECT_EQ(context["scalarScope"], kGroupRef);
  // Nothing is replaced, so the context has no parent.
  EXPECT_EQ(context["parentId"], nullptr);
  EXPECT_EQ(context["profile"], (json{{"id", "rational-sequences-v1"}, {"version", 1}}));
  EXPECT_EQ(reviewed->context.notebook_id, "nb");
  EXPECT_EQ(reviewed->text, "c = 3; a_n = c*n + k + b");

  // The same notebook with the entries left out. Selecting a group does not bind b and k by
  // itself, although the group has symbols with those names.
  auto again = sequence_review_of(notebook.workspace(), proposal({{"scopeRef", kGroupRef}}));
  ASSERT_TRUE(again);
  // Both ids are made anew for each review of a new item, so they must not be used to recognise a
  // repeated proposal.
  EXPECT_NE(again->context.id, reviewed->context.id);
  EXPECT_NE(again->context.scope_id, reviewed->context.scope_id);
  // Left out, b and k have no value in a new item.
  EXPECT_FALSE(again->context.parameters[0].binding);
  // Index 1 is passed over because c still takes its 3 from the text.
  EXPECT_FALSE(again->context.parameters[2].binding);
}

TEST(SequenceReview, AReplacementRetainsTheBindingsItLeavesOut) {
  NumberItemsBuilder notebook = review_notebook();
  // Removing mode and text leaves the specification as the definition's one source, and it brings
  // no values, so a binding for k can come just from an entry or from the replaced item.
  const json structured = {{"replaceItem", kItemRef}, {"specification", testing::multiple_of_index_specification()}, {"mode", nullptr},
                           {"text", nullptr}};
  json linked = structured;
  linked["scopeRef"] = kGroupRef;
  auto retained = sequence_review_of(notebook.workspace(), proposal(linked));
  ASSERT_TRUE(retained) << retained.error().message;
  // The scope id is carried over from the replaced item's context, while that context's own id
  // becomes the parent.
  EXPECT_EQ(retained->context.scope_id, "N");
  EXPECT_EQ(retained->context.parent_id, "s-context");
  ASSERT_EQ(retained->context.parameters.size(), 1U);
  // No entry was sent for k: the link to the group's symbol comes from the replaced item and is
  // accepted because the group is selected again.
  EXPECT_EQ(retained->context.parameters[0].binding, SequenceBinding(binding::Scalar{"S:k"}));
  EXPECT_EQ(retained->text, "");

  // Dropping the group keeps a binding into it only when a local value
  // replaces it.
  auto dropped = sequence_review_of(notebook.workspace(), proposal(structured));
  ASSERT_FALSE(dropped);
  // The retained binding points into a group that this request no longer selects, so the review
  // refuses it instead of leaving k unbound.
  EXPECT_EQ(dropped.error(), invalid_request_error("Retain the selected shared group or choose a local value."));
  json local = structured;
  // An entry takes precedence over the retained binding, so no link to the group remains and the
  // request passes without a scopeRef.
  local["parameters"] = {{{"name", "k"}, {"value", "2"}}};
  auto rebound = sequence_review_of(notebook.workspace(), proposal(local));
  ASSERT_TRUE(rebound) << rebound.error().message;
  EXPECT_EQ(rebound->context.parameters[0].binding,
            SequenceBinding(binding::ExactLocal{core::rational_from_integer(2)}));

  // The item can still be looked up after this, but the document no longer lists it. That gives
  // the review's own message, unlike the unknown version s@0 in the first test, which fails in the
  // lookup.
  notebook.workspace().document->items.clear();
  auto unlisted = sequence_review_of(notebook.workspace(), proposal(linked));
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error(), new_app_error("stale_item", "Review the current sequence version."));
}

TEST(SequenceReview, AConvertedFunctionKeepsItsGroupsValuesUnderTheirNames) {
  NumberItemsBuilder notebook = review_notebook();
  // The function starts at 1, so the requests below raise the first index from 0 to 1.
  notebook.function("fn", "k*x + b", "[1, inf)");
  const json converting = {{"sourceFunction", {{"itemId", "fn"}, {"versionId", "fn@1"}}}, {"first", 1},
                           {"mode", nullptr}};
  auto reviewed = sequence_review_of(notebook.workspace(), proposal(converting));
  ASSERT_TRUE(reviewed) << reviewed.error().message;
  ASSERT_TRUE(reviewed->specification.conversion);
  // The conversion record names the exact version of the function that was converted.
  EXPECT_EQ((**reviewed->specification.conversion)["function"], (json{{"itemId", "fn"}, {"versionId", "fn@1"}}));
  const json parameters = wire_write_sequence_context_value(reviewed->context)["parameters"];
  EXPECT_EQ(parameters[0]["symbolId"], "b");
  // Neither entries nor a group were sent: 5/2 for b and 9 for k come from the function's group
  // and are stored as local values, not as links to its symbols.
  EXPECT_EQ(parameters[0]["binding"]["value"], (json{{"denominator", "2"}, {"numerator", "5"}}));
  EXPECT_EQ(parameters[1]["symbolId"], "k");
  EXPECT_EQ(parameters[1]["binding"]["value"], (json{{"denominator", "1"}, {"numerator", "9"}}));

  // A specification sent beside the function replaces the conversion.
  json sent = converting;
  // The argument 1 makes the specification's first index match the request's; with the default the
  // agreement check would refuse it.
  sent["specification"] = testing::multiple_of_index_specification(1);
  auto replaced = sequence_review_of(notebook.workspace(), proposal(sent));
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_FALSE(replaced->specification.conversion);

  json index_k = converting;
  // The function already has a parameter k, so naming the index k would give one name two
  // meanings.
  index_k["index"] = "k";
  auto clash = sequence_review_of(notebook.workspace(), proposal(index_k));
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error(),
            invalid_request_error("Give each function parameter a name apart from the index and the others."));

  // Drops the function, which was added last, and leaves "s" listed. The function is still found,
  // so the review's own message appears.
  notebook.workspace().document->items.pop_back();
  auto unlisted = sequence_review_of(notebook.workspace(), proposal(converting));
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error(), invalid_request_error("Choose the current function."));
}

TEST(SequenceReview, ThePreviewShowsTheFirstTermsAndTheirTotality) {
  NumberItemsBuilder notebook = review_notebook();
  // Unbounded gives the full six rows, last 2 gives the three terms 0 to 2, last 0 gives one, and
  // last 9 has ten terms but is cut to six.
  const struct {
    json last;
    std::size_t rows;
  } windows[] = {{nullptr, 6}, {2, 3}, {0, 1}, {9, 6}};
  for (const auto& w : windows) {
    json request = proposal({{"parameters", {{{"name", "b"}, {"value", "1/2"}}, {{"name", "k"}, {"value", "1"}}}}});
    // Set directly because proposal would remove a null, and a missing `last` is refused instead
    // of being read as unbounded.
    request["last"] = w.last;
    auto preview = sequence_preview_of(notebook.workspace(), request);
    ASSERT_TRUE(preview) << preview.error().message;
    const json& rows = (*preview)["preview"]["rows"];
    ASSERT_EQ(rows.size(), w.rows) << w.last;
    // The sequence starts at 0, so the last row's index is one less than the number of rows.
    EXPECT_EQ(rows.back()["n"], w.rows - 1);
    EXPECT_EQ(rows[0]["term"]["value"], (json{{"denominator", "2"}, {"numerator", "3"}}));  // 3·0 + 1 + 1/2
    EXPECT_EQ((*preview)["totality"]["outcome"], "established");
    EXPECT_EQ((*preview)["baseDocumentId"], "document-1");
    EXPECT_EQ((*preview)["authoredText"], "c = 3; a_n = c*n + k + b");
    EXPECT_EQ((*preview)["specification"]["last"], w.last);
  }

  // Parameters that do not resolve show inside the preview, never fail it.
  notebook.group.given("k", nlohmann::json(core::wire_write_function_expr_value(core::testing::fx_read("approx(2, 0.1)"))));
  // The review itself passes, because binding k to the symbol does not look at its value; the
  // approximate value is met when the preview resolves the parameters.
  auto measured = sequence_preview_of(
      notebook.workspace(),
      proposal({{"scopeRef", kGroupRef}, {"parameters", {{{"name", "k"}, {"scalarSymbolId", "S:k"}}}}}));
  ASSERT_TRUE(measured) << measured.error().message;
  const std::string needs_exact = "k needs an exact rational value for sequence calculation.";
  EXPECT_EQ((*measured)["preview"]["diagnostic"]["message"], needs_exact);
  // The totality repeats the diagnostic's message as its detail and has no index member, since
  // nothing was evaluated.
  EXPECT_EQ((*measured)["totality"], (json{{"detail", needs_exact}, {"outcome", "unavailable"}}));

  // The notebook has a current document, so an explicit null, which claims there is none, is as
  // stale as a different id.
  for (const json& stale : {json("document-0"), json(nullptr)}) {
    json request = proposal();
    request["baseDocumentId"] = stale;
    auto refused = sequence_preview_of(notebook.workspace(), request);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), new_app_error("stale_document", "Review the current document."));
  }
}

}  // namespace
}  // namespace kelvra::app
