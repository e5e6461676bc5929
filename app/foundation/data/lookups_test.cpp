/*
 * Runs both lookups on one item under four states of its notebook and compares the refusal text,
 * or "answered" when there is a value. The cases part the two lookups: losing the context refuses
 * both, while losing the version refuses the version lookup alone. Afterwards the fixed error for
 * a bad empirical value is compared whole.
 */
#include "app/foundation/data/lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/data_documents.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::data_refusal;
using testing::DataDocumentBuilder;

TEST(DataLookups, AnItemsVersionAndInactiveSourcesComeFromItsOwnContext) {
  const std::string no_context = "invalid_request: The captured dataset context is unavailable.";
  const struct {
    const char* label;
    void (*change)(DataDocumentBuilder&);
    bool contextless;  // the item records no context
    std::string version;  // find_item_dataset_version
    std::string sources;  // read_item_inactive_value_sources
  } cases[] = {
      {"captured", [](DataDocumentBuilder&) {}, false, "answered", "answered"},
      {"no recorded context", [](DataDocumentBuilder&) {}, true, no_context, no_context},
      {"a context of another notebook",
       [](DataDocumentBuilder& notebook) { notebook.context("d").notebook_id = "other"; }, false, no_context,
       no_context},
      {"a version gone", [](DataDocumentBuilder& notebook) { notebook.version("d").notebook_id = "other"; }, false,
       "invalid_request: The captured dataset is unavailable.", "answered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DataDocumentBuilder notebook;
    notebook.pets();
    // Set before the case's change, with a text and a number, to show that values of different
    // types come back in order.
    notebook.context("d").inactive_value_sources = {json("s"), json(1)};
    c.change(notebook);
    // A copy, so clearing its context id leaves the notebook's item as it was.
    Item item = notebook.item("d");
    if (c.contextless) item.context_version_id.reset();
    auto version = find_item_dataset_version(notebook.state, item);
    auto sources = read_item_inactive_value_sources(notebook.state, item);
    EXPECT_EQ(data_refusal(version), c.version);
    EXPECT_EQ(data_refusal(sources), c.sources);
    if (version) {
      // Compared by address: the lookup hands out the workspace's record, not a copy of it.
      EXPECT_EQ(*version, &notebook.version("d"));
    }
    if (sources) {
      EXPECT_EQ(*sources, (std::vector<core::JsonBox>{json("s"), json(1)}));
    }
  }
  EXPECT_EQ(invalid_empirical_value_error(), new_app_error("invalid_request", "Invalid empirical value."));
}

}  // namespace
}  // namespace kelvra::app
