/*
 * Checks that a construction reference resolves alike whether bare or wrapped in a constructionRef
 * member, and that refusals split in two: invalid_data when the reference cannot be read,
 * invalid_request when it reads but names no loaded version.
 */
#include "app/function_items/items.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/testing/geometry_documents.h"

namespace kelvra::app {
namespace {

TEST(ReferencedConstruction, FoundByEitherFormAmongLoadedVersions) {
  testing::GeometryDocumentBuilder builder;
  builder.construction("C");
  // A loaded version the document does not list is still found.
  Construction older = builder.construction_version("C");
  // The copy differs from the listed version only in this id, so a lookup by construction id alone
  // could not tell the two apart.
  older.id = "C@0";
  builder.state().constructions.push_back(older);

  const nlohmann::json bare{{"constructionId", "C"}, {"versionId", "C@0"}};
  auto found = find_referenced_construction(builder.state(), bare);
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ((*found)->id, "C@0");
  auto wrapped = find_referenced_construction(
      builder.state(), nlohmann::json{{"constructionRef", {{"constructionId", "C"}, {"versionId", "C@1"}}}});
  ASSERT_TRUE(wrapped) << wrapped.error().message;
  EXPECT_EQ((*wrapped)->id, "C@1");

  struct Case {
    nlohmann::json value;
    const char* code;
  };
  // The last two rows each get one half of the pair right, which shows that neither id is enough
  // by itself.
  const Case refused[] = {
      // The member is present, so the value itself is not tried.
      {nlohmann::json{{"constructionRef", nullptr}, {"constructionId", "C"}, {"versionId", "C@1"}}, "invalid_data"},
      {"C@1", "invalid_data"},
      {nlohmann::json{{"constructionId", "C"}, {"versionId", "C@9"}}, "invalid_request"},
      {nlohmann::json{{"constructionId", "D"}, {"versionId", "C@1"}}, "invalid_request"},
  };
  for (const Case& c : refused) {
    auto read = find_referenced_construction(builder.state(), c.value);
    ASSERT_FALSE(read) << c.value.dump();
    EXPECT_EQ(read.error().code, c.code) << c.value.dump();
  }
  EXPECT_EQ(find_referenced_construction(builder.state(), refused[2].value).error().message,
            "Choose a recorded construction version.");
}

}  // namespace
}  // namespace kelvra::app
