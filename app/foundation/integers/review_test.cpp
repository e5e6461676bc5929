/*
 * Exercises the review and its preview through JSON requests, read by the same reader the command
 * uses, against a small notebook built in memory. Most tests are tables: each case gives a request
 * and either the rows expected or the exact refusal. The remaining tests follow identities through
 * a replacement, the record left by a copied value, and the answer the preview writes. Where a
 * request breaks several rules, the expected error also pins the order of the checks. Some tests
 * alter the notebook near their end, so the steps after such a change depend on it.
 */
#include "app/foundation/integers/review.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/number_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;
using Rows = std::vector<std::pair<std::string, std::string>>;

// The review and its preview of arguments read as the command's edge reads them.
Result<IntegerReview> integer_review_of(const MathDocumentState& workspace, const json& request) {
  return integers_review_item(workspace, read_integer_review_request(request));
}
// The answer is turned into its wire form, so the preview tests check member names and shapes as a
// client would receive them.
Result<json> integer_preview_of(const MathDocumentState& workspace, const json& request) {
  auto preview = preview_integer_review(workspace, read_integer_review_request(request));
  if (!preview) return std::unexpected(std::move(preview.error()));
  return wire_write_integer_review_answer_value(*preview);
}

// The reviewed rows as {name, typed value or "@symbol"}.
Rows reviewed_rows(const IntegerReview& review) {
  Rows rows;
  for (std::size_t k = 0; k < review.specification.inputs.size(); ++k) {
    // Relies on inputs and bindings sharing their order. The checked access throws if a binding is
    // missing, instead of reading past the end.
    const ValueBinding& bound = review.context.bindings.at(k).binding;
    std::string shown;
    if (const auto* scalar = std::get_if<binding::Scalar>(&bound)) {
      shown = "@" + scalar->symbol_id;
    } else {
      // A local binding without a value is shown as empty text.
      shown = std::get<binding::Local>(bound).value.value_or("");
    }
    rows.emplace_back(review.specification.inputs[k].name, std::move(shown));
  }
  return rows;
}

void expect_refused(const Result<IntegerReview>& review, const AppError& refusal, const std::string& label) {
  // A fatal assertion here leaves this helper and not the calling test, so the remaining cases of
  // a table still run. The label tells which case failed.
  ASSERT_FALSE(review) << label;
  EXPECT_EQ(review.error(), refusal) << label << ": " << review.error().message;
}

// In "12,\n\n 18" the empty pieces between the separators are not counted, so the second value is
// n2. The value typed with a Unicode minus sign is stored with the ASCII one. A numeric text
// member counts as no text and ends with the refusal for missing rows, while a null or non-array
// inputs member is refused although the text beside it is usable.
TEST(IntegerReview, RowsAreReadFromTheTextWhenNoneAreGiven) {
  NumberItemsBuilder notebook;
  const struct {
    json request;
    Rows rows;  // empty: refused with `refusal`
    std::string refusal;
  } cases[] = {
      {{{"text", "a=3, 7"}}, {{"a", "3"}, {"n2", "7"}}, ""},
      {{{"text", "\\begin{aligned}a &= 12\\\\b &= 18\\end{aligned}"}}, {{"a", "12"}, {"b", "18"}}, ""},
      {{{"text", "12,\n\n 18"}}, {{"n1", "12"}, {"n2", "18"}}, ""},
      {{{"text",
         " x = \xE2\x88\x92"
         "4 "}},
       {{"x", "-4"}},
       ""},
      {{{"text", ""}}, {}, "Supply one to sixteen named inputs."},
      {{{"text", 12}}, {}, "Supply one to sixteen named inputs."},
      {{{"text", "a=3"}, {"inputs", nullptr}}, {}, "Supply named input rows."},
      {{{"text", "a=3"}, {"inputs", {{"name", "a"}}}}, {}, "Supply named input rows."},
  };
  for (const auto& c : cases) {
    auto review = integer_review_of(notebook.workspace(), c.request);
    if (c.rows.empty()) {
      expect_refused(review, invalid_request_error(c.refusal), c.request.dump());
      continue;
    }
    ASSERT_TRUE(review) << c.request << ": " << review.error().message;
    EXPECT_EQ(reviewed_rows(*review), c.rows) << c.request;
    // The review keeps the text exactly as sent, LaTeX and spaces included, and not the cleaned
    // form the rows were cut from.
    EXPECT_EQ(review->text, c.request["text"]);
  }
}

TEST(IntegerReview, ANewItemGetsAFreshLineage) {
  NumberItemsBuilder notebook;
  // The name has an em space among its plain ones, so the trimming must know Unicode spaces as
  // well as ASCII ones.
  const json request = {{"text", "a=3"}, {"name", " \xE2\x80\x83gcd "}};
  auto review = integer_review_of(notebook.workspace(), request);
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ(review->specification.name, "gcd");
  EXPECT_EQ(review->specification.kind, "integerInvestigation");
  const IntegerContext& context = review->context;
  // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters. The context and
  // its scope each get their own.
  EXPECT_EQ(context.id.size(), 36U);
  EXPECT_EQ(context.scope_id.size(), 36U);
  EXPECT_NE(context.id, context.scope_id);
  EXPECT_FALSE(context.parent_id);
  EXPECT_FALSE(context.scalar_scope);
  EXPECT_EQ(context.notebook_id, "nb");
  EXPECT_EQ(context.profile, json({{"id", "integer-number-theory-v1"}, {"version", 1}}));
  // The binding must carry the id of the input it belongs to, since values and later reviews find
  // it by that id.
  EXPECT_EQ(context.bindings.at(0).input_id, review->specification.inputs.at(0).id);
  // A name that is not text is treated as absent, so the default applies and the request is not
  // refused.
  auto unnamed = integer_review_of(notebook.workspace(), {{"text", "a=3"}, {"name", 7}});
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->specification.name, "Numbers");
}

TEST(IntegerReview, RefusalsComeInTheOrderOfTheChecks) {
  NumberItemsBuilder notebook;
  // Gives the group two symbols, so that S:a can be linked and S:z is unknown.
  notebook.group.symbols({"a", "b"});
  const json current_group = {{"scopeId", "S"}, {"versionId", "S@1"}};
  json seventeen = json::array();
  // The rows carry names but no values, which is allowed, so their number is the one thing wrong
  // with them.
  for (int k = 0; k < 17; ++k) seventeen.push_back({{"name", "x" + std::to_string(k)}});
  const struct {
    const char* label;
    // The first request breaks two rules, an oversized text and an unreadable item reference.
    // Expecting the size error shows that the size is checked first.
    json request;
    AppError refusal;
  } cases[] = {
      {"one byte past 32 KiB first",
       {{"text", std::string(32'769, ' ')}, {"replaceItem", "nothing"}},
       invalid_request_error("Keep a Numbers review within 32 KiB.")},
      {"a group that does not read", {{"text", "a=1"}, {"scopeRef", {{"scopeId", "S"}}}}, invalid_data_error()},
      {"another group version",
       {{"text", "a=1"}, {"scopeRef", {{"scopeId", "S"}, {"versionId", "S@0"}}}},
       new_app_error("stale_scope", "Select the current shared group.")},
      {"no rows", {{"inputs", json::array()}}, invalid_request_error("Supply one to sixteen named inputs.")},
      {"seventeen rows", {{"inputs", seventeen}}, invalid_request_error("Supply one to sixteen named inputs.")},
      {"a row without a name",
       {{"inputs", {{{"name", "a"}}, {{"value", "3"}}}}},
       invalid_request_error("Missing name.")},
      {"an identity on a new item",
       {{"inputs", {{{"name", "a"}, {"id", "n:x"}}}}},
       invalid_request_error("Retain a declared input identity or omit it for a new input.")},
      {"a link without a group",
       {{"inputs", {{{"name", "a"}, {"scalarSymbolId", "S:a"}}}}},
       invalid_request_error("Select the shared group for this binding.")},
      {"a letter of no group",
       {{"scopeRef", current_group}, {"inputs", {{{"name", "a"}, {"scalarSymbolId", "S:z"}}}}},
       invalid_request_error("Select a symbol from this shared group.")},
      {"a number as value",
       {{"inputs", {{{"name", "a"}, {"value", 42}}}}},
       invalid_request_error("Use exact integer text.")},
      {"a value that is no integer",
       {{"inputs", {{{"name", "a"}, {"value", "7/2"}}}}},
       new_app_error("integer_required", "This exact value is not an integer.")},
      {"two inputs of one name",
       {{"text", "a=1, a=2"}},
       invalid_request_error("Use distinct input identities and valid unique names.")},
  };
  for (const auto& c : cases) expect_refused(integer_review_of(notebook.workspace(), c.request), c.refusal, c.label);

  // Three characters and 32765 spaces make exactly 32768 bytes, the largest text accepted. The
  // spaces are trimmed from the value, so a = 1 remains.
  std::string longest = "a=1" + std::string(32'765, ' ');
  EXPECT_TRUE(integer_review_of(notebook.workspace(), {{"text", longest}}));
  // The document still lists the group, so the reference passes the stale check and the refusal
  // comes from a lookup that needs the group's context.
  notebook.workspace().contexts.clear();
  expect_refused(integer_review_of(notebook.workspace(), {{"scopeRef", current_group},
                                                             {"inputs", {{{"name", "a"}, {"scalarSymbolId", "S:a"}}}}}),
                 invalid_request_error("The group context is unavailable."), "a group without its context");
}

TEST(IntegerReview, AReplacementKeepsIdentitiesAndWhatUnchangedInputsCarried) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "3"}, {"y", "4"}, {"w", "5"}}, false);
  const json page = {{"kind", "page"}, {"pageId", "p"}};
  const json copy = {{"value", "3"}};
  // Every input starts with a source and a copy record, so each one missing after the review was
  // dropped by the review.
  for (InputBinding& bound : notebook.integer_context("n").bindings) {
    bound.sources = {page};
    bound.copied_from = copy;
  }
  const json replace = {{"itemId", "n"}, {"versionId", "n@1"}};
  // The four rows cover the ways to match. x is found by name and "003" reads as the stored 3; y
  // is found by name with a new value; w is found by id under a new name; x2 has a null id and is
  // new.
  auto review = integer_review_of(notebook.workspace(), {{"replaceItem", replace},
                                                            {"inputs",
                                                             {{{"name", "x"}, {"value", "003"}},
                                                              {{"name", "y"}, {"value", "6"}},
                                                              {{"name", "renamed"}, {"id", "n:w"}, {"value", "5"}},
                                                              {{"name", "x2"}, {"id", nullptr}}}}});
  ASSERT_TRUE(review) << review.error().message;
  // The new context descends from the replaced one and stays in its scope N.
  EXPECT_EQ(review->context.parent_id, "n-context");
  EXPECT_EQ(review->context.scope_id, "N");
  const std::vector<InputBinding>& bound = review->context.bindings;
  ASSERT_EQ(bound.size(), 4U);
  // Identity and carried data are separate outcomes: y keeps its id but loses its source and copy
  // record, because its value went from 4 to 6.
  const struct {
    std::string id;  // empty: a fresh identity
    bool carried;
  } expected[] = {{"n:x", true}, {"n:y", false}, {"n:w", true}, {"", false}};
  for (std::size_t k = 0; k < 4; ++k) {
    if (expected[k].id.empty()) {
      EXPECT_EQ(bound[k].input_id.size(), 36U);
    } else {
      EXPECT_EQ(bound[k].input_id, expected[k].id) << k;
    }
    EXPECT_EQ(bound[k].sources, expected[k].carried ? std::vector<core::JsonBox>{page} : std::vector<core::JsonBox>{})
        << k;
    EXPECT_EQ(bound[k].copied_from, expected[k].carried ? std::optional<json>(copy) : std::nullopt) << k;
  }

  // The name x would match, but a given text id decides alone, so the unknown n:q is refused.
  expect_refused(integer_review_of(notebook.workspace(),
                                      {{"replaceItem", replace}, {"inputs", {{{"name", "x"}, {"id", "n:q"}}}}}),
                 invalid_request_error("Retain a declared input identity or omit it for a new input."), "unknown id");
  // The item n@1 stays stored while the document stops listing it, which makes the reference stale
  // and not unknown.
  notebook.workspace().document->items.clear();
  expect_refused(integer_review_of(notebook.workspace(), {{"replaceItem", replace}, {"text", "x=1"}}),
                 new_app_error("stale_item", "Review the current Numbers item."), "a version the document dropped");
}

// A source item s (x = -17, y = 5) whose division the copies re-run; the
// request's own members come back under /arguments, so any cell can be
// placed there.
json copy_from_division(const std::string& path) {
  return {{"item", {{"itemId", "s"}, {"versionId", "s@1"}}},
          {"operationArguments",
           {{"operation", "integer_division"},
            {"a", "s:x"},
            {"b", "s:y"},
            {"text", "42"},
            {"number", 42},
            {"exact", {{"status", "exact"}, {"value", "42"}}},
            {"exactHalf", {{"status", "exact"}, {"value", {{"numerator", "7"}, {"denominator", "2"}}}}},
            {"half", {{"numerator", "7"}, {"denominator", "2"}}}}},
          {"resultValuePath", path}};
}

TEST(IntegerReview, ACopiedCellMustBeAnExactIntegerOfTheCurrentCalculation) {
  NumberItemsBuilder notebook;
  // With these inputs the quotient is -4, since -17 = -4 * 5 + 3 with a remainder that is not
  // negative. Cutting towards zero would give -3.
  notebook.integer("s", {{"x", "-17"}, {"y", "5"}}, false);
  const std::string not_integer = "The selected value is not an integer.";
  const std::string absent = "The selected value is absent from this calculation.";
  // An empty path and an absent one are different requests, so the member is erased to reach the
  // missing argument refusal.
  json no_path = copy_from_division("");
  no_path.erase("resultValuePath");
  json no_calculation = copy_from_division("/result/q");
  no_calculation.erase("operationArguments");
  const struct {
    const char* label;
    json source;
    std::string copied;  // empty: refused with `refusal`
    std::string refusal;
  } cases[] = {
      {"the quotient", copy_from_division("/result/q"), "-4", ""},
      {"a text cell", copy_from_division("/arguments/text"), "42", ""},
      {"an exact record", copy_from_division("/arguments/exact"), "42", ""},
      {"a rational of 7/2", copy_from_division("/arguments/half"), "", not_integer},
      {"an exact record of 7/2", copy_from_division("/arguments/exactHalf"), "", not_integer},
      {"a JSON number", copy_from_division("/arguments/number"), "", "Choose an exact rational result cell."},
      {"a record that is no value", copy_from_division("/result"), "", "Choose an exact rational result cell."},
      {"no such cell", copy_from_division("/result/z"), "", absent},
      {"an unreadable path", copy_from_division("/result/~2"), "", absent},
      {"a path of 512 bytes", copy_from_division("/" + std::string(511, 'p')), "", absent},
      {"a path of 513 bytes", copy_from_division("/" + std::string(512, 'p')), "",
       "Choose a bounded exact result path."},
      {"no path", no_path, "", "Missing resultValuePath."},
      {"no calculation", no_calculation, "", "Supply the calculation that produced the selected value."},
  };
  for (const auto& c : cases) {
    // The typed 1 is there to supply a named row. A successful copy must overwrite it, as the
    // expected rows confirm.
    auto review = integer_review_of(notebook.workspace(), {{"text", "g=1"}, {"sourceValue", c.source}});
    if (c.copied.empty()) {
      expect_refused(review, invalid_request_error(c.refusal), c.label);
      continue;
    }
    ASSERT_TRUE(review) << c.label << ": " << review.error().message;
    EXPECT_EQ(reviewed_rows(*review), (Rows{{"g", c.copied}})) << c.label;
    json arguments = c.source["operationArguments"];
    // The recorded arguments include the source item, which the request gave beside them and not
    // inside. The record thus holds the full calculation, together with the context version it was
    // run against.
    arguments["item"] = {{"itemId", "s"}, {"versionId", "s@1"}};
    EXPECT_EQ(review->context.bindings.at(0).copied_from, json({{"contextVersionId", "s-context"},
                                                                {"item", arguments["item"]},
                                                                {"operationArguments", arguments},
                                                                {"resultValuePath", c.source["resultValuePath"]},
                                                                {"value", c.copied}}))
        << c.label;
  }

  // The copy itself would succeed here, so the refusal comes from the two rows, which leave it
  // open which input should take the value.
  expect_refused(integer_review_of(notebook.workspace(),
                                      {{"text", "g=1, h=2"}, {"sourceValue", copy_from_division("/result/q")}}),
                 invalid_request_error("Copy one selected value into one named input."), "two rows");
  // The data item is a copy of s with its own ids and another family. It is stored but not yet
  // listed in the document.
  Item data = notebook.item("s");
  data.item_id = "d";
  data.id = "d@1";
  data.meaning = json{{"family", {{"id", "data-investigation-v1"}, {"version", 1}}}, {"payload", {}}};
  notebook.workspace().items.push_back(data);
  json from_data = copy_from_division("/result");
  from_data["item"] = {{"itemId", "d"}, {"versionId", "d@1"}};
  expect_refused(integer_review_of(notebook.workspace(), {{"text", "g=1"}, {"sourceValue", from_data}}),
                 invalid_request_error("Copy a value from the current source item."), "a version the document omits");
  // Listing the version is the one difference between the two requests around this line. It gets
  // the source past the check for a current item, and the refusal then comes from running the data
  // family.
  notebook.workspace().document->items.push_back(ItemRef{"d", "d@1"});
  expect_refused(integer_review_of(notebook.workspace(), {{"text", "g=1"}, {"sourceValue", from_data}}),
                 invalid_request_error("The captured dataset context is unavailable."),
                 "a data item, run by its own family, without its captured context");
}

TEST(IntegerReviewPreview, ShowsTheValuesTheProposedInputsWouldTake) {
  NumberItemsBuilder notebook;
  notebook.group.symbols({"a"});
  // Input l gives both a symbol and the value 99, and e gives neither. The first must follow the
  // symbol, and the second must not stop the preview.
  const json request = {{"scopeRef", {{"scopeId", "S"}, {"versionId", "S@1"}}},
                        {"baseDocumentId", "document-1"},
                        {"inputs", {{{"name", "l"}, {"scalarSymbolId", "S:a"}, {"value", "99"}}, {{"name", "e"}}}}};
  auto preview = integer_preview_of(notebook.workspace(), request);
  ASSERT_TRUE(preview) << preview.error().message;
  const json& context = (*preview)["context"];
  // New inputs get fresh ids, so the test reads them from the answer and uses them to find the
  // entries under values.
  const std::string linked = context["bindings"][0]["inputId"];
  const std::string empty = context["bindings"][1]["inputId"];
  EXPECT_EQ(context["bindings"][0]["binding"], json({{"kind", "scalar"}, {"symbolId", "S:a"}}));
  EXPECT_EQ(context["scalarScope"], request["scopeRef"]);
  // This is the value of the group's symbol and not the typed 99, which was ignored when the row
  // was bound.
  EXPECT_EQ((*preview)["values"][linked]["value"], "-7");
  // An input without a value is reported as an entry with its own diagnostic, while the preview as
  // a whole succeeds.
  EXPECT_EQ((*preview)["values"][empty],
            json({{"diagnostic", {{"code", "missing_input"}, {"message", "This input has no value."}}},
                  {"status", "missingInput"}}));
  // The notation describes the bindings and not the resolved values: a linked input appears as
  // linked although its value is known, and an empty one as a question mark.
  EXPECT_EQ((*preview)["notation"], "l=\\text{linked},\\quad e=?");
  // The rows came from explicit inputs and the request had no text, so the authored text is empty.
  EXPECT_EQ((*preview)["authoredText"], "");
  EXPECT_EQ((*preview)["baseDocumentId"], "document-1");
  EXPECT_EQ((*preview)["baseDraftId"], notebook.workspace().current_draft.id);
  EXPECT_EQ((*preview)["specification"]["inputs"][0], json({{"id", linked}, {"name", "l"}}));
}

TEST(IntegerReviewPreview, TheNamedDocumentMustBeTheCurrentOne) {
  NumberItemsBuilder notebook;
  NumberItemsBuilder fresh;
  // A notebook without a document is needed to tell a null id that is correct from one that is
  // stale.
  fresh.workspace().document.reset();
  const AppError stale = new_app_error("stale_document", "Review the current notebook.");
  const struct {
    const char* label;
    // Held by reference, so the cases share two notebooks. That works because the preview takes
    // the state as const and a case leaves nothing behind for the next.
    MathDocumentState& workspace;
    json request;
    bool accepted;
  } cases[] = {
      {"the current document", notebook.workspace(), {{"text", "a=1"}, {"baseDocumentId", "document-1"}}, true},
      {"no member", notebook.workspace(), {{"text", "a=1"}}, true},
      {"null beside a document", notebook.workspace(), {{"text", "a=1"}, {"baseDocumentId", nullptr}}, false},
      {"null without a document", fresh.workspace(), {{"text", "a=1"}, {"baseDocumentId", nullptr}}, true},
      {"an id without a document", fresh.workspace(), {{"text", "a=1"}, {"baseDocumentId", "document-1"}}, false},
  };
  // Null is accepted without a document and refused beside one, whereas leaving the member out
  // skips the comparison. The three forms must stay distinct when the request is read.
  for (const auto& c : cases) {
    auto preview = integer_preview_of(c.workspace, c.request);
    if (c.accepted) {
      ASSERT_TRUE(preview) << c.label << ": " << preview.error().message;
    } else {
      ASSERT_FALSE(preview) << c.label;
      EXPECT_EQ(preview.error(), stale) << c.label;
    }
  }
}

}  // namespace
}  // namespace kelvra::app
