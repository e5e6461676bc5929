#pragma once

// The notebook the connected-algebra benchmarks work on: on a real store, a
// current document of 100 items in 8 groups, each group with a saved system
// of two of its members.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/notebook_store.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/service_fixture.h"

namespace kelvra::bench {

inline constexpr int kNotebookGroups = 8;
inline constexpr int kNotebookItems = 100;

// Group k is the scope "g<k>" (version "g<k>@1") with a = k + 2 given, the
// pair x + y = a, x − y = 1 saved as the system "sys<k>" of x and y, the
// definition b := a + k bound to b and further equations and expressions in
// x, y, a and b, up to 100 members in all. Member i of group k is the item
// "g<k>-m<i>" in its version "g<k>-m<i>-v"; the document is "doc".
inline std::string write_group_notebook(app::testing::TestService& test) {
  using namespace app;
  using nlohmann::json;
  const std::string notebook = test.create_notebook();
  auto guard = lock_notebook_store(*test.service);
  if (!guard) return {};
  testing::ConnectedGroupRows rows(guard->connection(), notebook);
  for (int k = 0; k < kNotebookGroups; ++k) {
    const std::string scope = "g" + std::to_string(k);
    const std::string n = std::to_string(k + 3);
    const int members = kNotebookItems / kNotebookGroups + (k < kNotebookItems % kNotebookGroups ? 1 : 0);
    const std::vector<std::string> texts = {
        "x + y = a", "x - y = 1", "b := a + " + std::to_string(k), "x + " + n + "y = b",
        n + "x - y = a", "x^2 - " + n + "x + 1 = 0", "(x + " + n + ")/(y - 1)", "a*x + b*y",
        "x^2 + y^2 = b", "2x - " + n + "y = 7", "(x - a)^2", "x/" + n + " + y/2 = 1", "x*y - b"};
    std::vector<ItemRef> items;
    for (int i = 0; i < members; ++i) {
      items.push_back(rows.item(scope + "-m" + std::to_string(i), texts[static_cast<std::size_t>(i)], scope));
    }
    const json given = {{"symbolId", scope + ":a"}, {"value", testing::exact_value(k + 2)}, {"sources", json::array()}};
    const ScopeRef group = rows.group(scope + "@1", rows.context(scope + "-context", {given}, scope), items,
                                      {ScopeBinding{scope + ":b", items[2].item_id}}, scope);
    rows.system("sys" + std::to_string(k), "sys" + std::to_string(k) + "@1", group, {items[0], items[1]},
                {scope + ":x", scope + ":y"});
  }
  rows.current_document("doc");
  return notebook;
}

}  // namespace kelvra::bench
