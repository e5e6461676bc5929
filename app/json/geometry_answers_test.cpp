/*
 * Pins the shape of the captured inputs: a nearly empty capture must still show its full set of
 * keys, with nulls and empty arrays in place of what it lacks.
 */
#include "app/json/geometry_answers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::geometry_answers_test {
namespace {

using nlohmann::json;

// What is absent from a capture is written as null, and a request names its
// three references, each null when left out.
TEST(CapturedGeometryInputsJson, WritesWhatIsAbsentAsNull) {
  CapturedGeometryInputs captured;
  // The request names an item, but `captured.item` stays unset: reading a request does not look
  // the item up, which is why "item" is null below while "request" holds the reference.
  captured.request = read_geometry_item_request(json{{"item", {{"itemId", "f"}, {"versionId", "f@1"}}}});
  captured.context.id = "ctx@1";
  captured.source_revision_id = "";
  const json written = write_captured_geometry_inputs_value(captured);
  // Counts the keys, so an extra one fails here even though no other check names it.
  EXPECT_EQ(written.size(), 13u) << written.dump();
  EXPECT_EQ(written["construction"], nullptr);
  EXPECT_EQ(written["item"], nullptr);
  EXPECT_EQ(written["documentId"], nullptr);
  EXPECT_EQ(written["contextVersionId"], "ctx@1");
  // The revision id is a plain string, so an empty one is written as "" and not as null.
  EXPECT_EQ(written["sourceRevisionId"], "");
  for (const char* list : {"constructions", "contexts", "items", "members", "scopes"}) {
    EXPECT_EQ(written[list], json::array()) << list;
  }
  // The parentheses around the expected json keep the macro from splitting it at its commas, since
  // braces do not protect them.
  EXPECT_EQ(written["request"], (json{{"constructionRef", nullptr},
                                      {"item", {{"itemId", "f"}, {"versionId", "f@1"}}},
                                      {"objectRef", nullptr}}));

  captured.document_id = "document-1";
  EXPECT_EQ(write_captured_geometry_inputs_value(captured)["documentId"], "document-1");
}

}  // namespace
}  // namespace kelvra::app::geometry_answers_test
