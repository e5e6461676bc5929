#include "app/foundation/geometry/captured_review_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/captured_inputs.h"
#include "app/testing/geometry_documents.h"
#include "app/testing/must.h"

namespace kelvra::app::captured_review_input_test {
namespace {

using nlohmann::json;
using testing::free_point;
using testing::function_spec_of;
using testing::GeometryDocumentBuilder;
using testing::must;

// The capture of construction C (free points A and B on group S with the
// member a) in a document that also lists a function f the capture does not
// reach.
CapturedGeometryInputs captured_construction_record() {
  GeometryDocumentBuilder doc;
  doc.group.member("a", "a := 2");
  // B's y coordinate is the member a, which is why a belongs to the capture along with A and B.
  // Nothing in C uses f, so f stays out.
  doc.construction("C").object("A", "A", free_point("0", "0")).object("B", "B", free_point("1", "a"));
  doc.function("f", "f(x) = x", function_spec_of("f", "x", "x"));
  core::ComputationBudget budget = core::start_computation_budget();
  return must(resolve_geometry_target(
      doc.state(),
      read_geometry_item_request(json{{"constructionRef", {{"constructionId", "C"}, {"versionId", "C@1"}}}}), budget));
}

json captured_construction() { return write_captured_geometry_inputs_value(captured_construction_record()); }

TEST(CapturedReviewInput, RebuildsExactlyTheCapturedRecordsInCaptureOrder) {
  json captured = captured_construction();
  // A member the reader does not know must not make it fail or change the result.
  captured["unknownMember"] = {{"ignored", true}};
  const MathDocumentState state = must(read_captured_geometry_inputs(captured));

  // A fatal check, because the lines below dereference the optional document.
  ASSERT_TRUE(state.document);
  EXPECT_EQ(state.document->id, "document-1");
  EXPECT_EQ(state.document->notebook_id, "nb");
  EXPECT_EQ(state.notebook_id, "nb");
  EXPECT_EQ(state.notation, "pt");
  EXPECT_EQ(state.source_revision_id, "revision-1");
  // f is in the notebook's document but not in the capture.
  EXPECT_EQ(state.document->items, (std::vector<ItemRef>{{"B", "B@1"}, {"A", "A@1"}, {"a", "a@1"}}));
  EXPECT_EQ(state.document->constructions, (std::vector<ConstructionRef>{{"C", "C@1"}}));
  EXPECT_EQ(state.document->connected_scopes, (std::vector<ScopeRef>{{"S", "S@1"}}));
  EXPECT_FALSE(state.document->parent_id);
  EXPECT_FALSE(state.document->review_batch_id);
  ASSERT_EQ(state.items.size(), 3u);
  // Writing the record back and comparing it with the captured JSON covers its whole content,
  // where the reference list above covers ids and order alone.
  EXPECT_EQ(wire_write_item_value(state.items[0]), captured["items"][0]);
  ASSERT_EQ(state.contexts.size(), 1u);
  // The capture also holds its context under the singular key; the reader takes the "contexts"
  // list, whose one entry must be that same context.
  EXPECT_EQ(wire_write_context_value(state.contexts[0]), captured["context"]);
  EXPECT_EQ(state.scopes.size(), 1u);
  EXPECT_EQ(state.constructions.size(), 1u);
  // The rebuild sets neither steps nor systems, so both keep their empty defaults.
  EXPECT_TRUE(state.steps.empty());
  EXPECT_TRUE(state.systems.empty());

  // Reading is pure: the same capture gives an equal state.
  const MathDocumentState again = must(read_captured_geometry_inputs(captured));
  EXPECT_EQ(again.document, state.document);
  EXPECT_EQ(again.contexts, state.contexts);
}

TEST(CapturedReviewInput, InputsCapturedJustNowRebuildWhatTheirJsonReadsTo) {
  // The two sides come from separate runs of the fixture, so the comparison also relies on the
  // builder giving the same ids each time.
  const MathDocumentState read = must(read_captured_geometry_inputs(captured_construction()));
  const MathDocumentState rebuilt = captured_geometry_review_input(captured_construction_record());
  EXPECT_EQ(rebuilt.notebook_id, read.notebook_id);
  EXPECT_EQ(rebuilt.document, read.document);
  EXPECT_EQ(rebuilt.notation, read.notation);
  EXPECT_EQ(rebuilt.source_revision_id, read.source_revision_id);
  // Compared element by element as ranges, so order counts as well as content.
  EXPECT_TRUE(std::ranges::equal(rebuilt.items, read.items));
  EXPECT_EQ(rebuilt.contexts, read.contexts);
  EXPECT_EQ(rebuilt.scopes, read.scopes);
  EXPECT_EQ(rebuilt.constructions, read.constructions);
}

TEST(CapturedReviewInput, ANullDocumentOrRevisionReadsAsItsPlaceholder) {
  json captured = captured_construction();
  captured["documentId"] = nullptr;
  captured["sourceRevisionId"] = nullptr;
  const MathDocumentState state = must(read_captured_geometry_inputs(captured));
  EXPECT_EQ(state.document->id, "captured");
  EXPECT_EQ(state.source_revision_id, "");
  // An erased member and one of the wrong type take the same path as null.
  captured.erase("documentId");
  captured["sourceRevisionId"] = 7;
  const MathDocumentState absent = must(read_captured_geometry_inputs(captured));
  EXPECT_EQ(absent.document->id, "captured");
  EXPECT_EQ(absent.source_revision_id, "");
}

TEST(CapturedReviewInput, AListThatDoesNotReadOrAScopeWithoutNotebookIsRefused) {
  struct Case {
    const char* key;
    json value;  // null erases the member
    const char* code;
    const char* message;
  };
  const char* invalid = "The notebook command or stored record is invalid.";
  // The list cases cover a missing member, an object in place of a list, a list whose record is
  // empty, and plain text. The scope cases cover a missing scope and a notebook id that is a
  // number.
  const Case cases[] = {
      {"items", nullptr, "invalid_data", invalid},
      {"scopes", json::object(), "invalid_data", invalid},
      {"constructions", json::array({json::object()}), "invalid_data", invalid},
      {"contexts", "S-context", "invalid_data", invalid},
      {"scope", nullptr, "invalid_request", "Missing notebookId."},
      {"scope", json{{"notebookId", 1}}, "invalid_request", "Missing notebookId."},
  };
  for (const Case& c : cases) {
    // The parentheses make the right-hand side a std::string first; without them the expression
    // would add two character pointers, which does not compile.
    SCOPED_TRACE(c.key + (" = " + c.value.dump()));
    // A fresh capture for each case keeps one case's damage out of the next.
    json captured = captured_construction();
    if (c.value.is_null()) {
      captured.erase(c.key);
    } else {
      captured[c.key] = c.value;
    }
    auto read = read_captured_geometry_inputs(captured);
    // error() may be read only on a failed result, so a case that unexpectedly succeeds ends the
    // test here.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, c.code);
    EXPECT_EQ(read.error().message, c.message);
  }
}

}  // namespace
}  // namespace kelvra::app::captured_review_input_test
