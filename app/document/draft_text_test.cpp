#include "app/document/draft_text.h"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"

namespace kelvra::app::draft_text_test {
namespace {

TEST(SourceRefsOfInputTest, OneReferencePerOriginAndOnePerPassage) {
  DraftVersion draft;
  draft.id = "draft-1";
  const PagePassage first{"page-a", "reading-a", 0, 4};
  const PagePassage second{"page-b", "reading-b", 2, 9};
  const auto page_ref = [](const PagePassage& passage) {
    return nlohmann::json{{"kind", "page"},
                          {"pageVersionId", passage.page_version_id},
                          {"readingVersionId", passage.reading_version_id},
                          {"start", passage.start},
                          {"end", passage.end}};
  };
  struct Case {
    const char* name;
    InputOrigin origin;
    std::vector<nlohmann::json> sources;
  };
  const Case cases[] = {
      {"typed", input_origin::Typed{}, {{{"kind", "typed"}, {"draftVersionId", "draft-1"}}}},
      {"legacy", input_origin::LegacyUnattributed{}, {{{"kind", "typed"}, {"draftVersionId", "draft-1"}}}},
      {"ink without candidate",
       input_origin::Ink{"src", std::nullopt, true},
       {{{"kind", "ink"}, {"sourceRevisionId", "src"}, {"candidateId", nullptr}, {"draftVersionId", "draft-1"}}}},
      {"ink with candidate",
       input_origin::Ink{"src", "cand", false},
       {{{"kind", "ink"}, {"sourceRevisionId", "src"}, {"candidateId", "cand"}, {"draftVersionId", "draft-1"}}}},
      {"pages, in the origin's order", input_origin::Pages{"coll", {second, first}, false},
       {page_ref(second), page_ref(first)}},
      {"pages without passages", input_origin::Pages{"coll", {}, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draft.origin = c.origin;
    EXPECT_EQ(source_refs_of_input(draft), c.sources);
  }
}

}  // namespace
}  // namespace kelvra::app::draft_text_test
