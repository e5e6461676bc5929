#include "app/document/draft_text.h"

#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"

namespace kelvra::app {

std::vector<nlohmann::json> source_refs_of_input(const DraftVersion& draft) {
  std::vector<nlohmann::json> sources;
  if (const auto* ink = std::get_if<input_origin::Ink>(&draft.origin)) {
    sources.push_back({{"kind", "ink"},
                       {"sourceRevisionId", ink->source_revision_id},
                       {"candidateId", ink->candidate_id ? nlohmann::json(*ink->candidate_id) : nlohmann::json()},
                       {"draftVersionId", draft.id}});
  } else if (const auto* pages = std::get_if<input_origin::Pages>(&draft.origin)) {
    for (const PagePassage& passage : pages->passages) {
      nlohmann::json source = wire_write_page_passage_value(passage);
      source["kind"] = "page";
      sources.push_back(std::move(source));
    }
  } else {
    sources.push_back({{"kind", "typed"}, {"draftVersionId", draft.id}});
  }
  return sources;
}

}  // namespace kelvra::app
