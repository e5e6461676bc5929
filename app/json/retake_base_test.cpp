/*
 * Runs the entry search over one small page list, with a table of payloads that either hit a
 * position or must find nothing.
 */
#include "app/json/retake_base.h"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::app::retake_base_test {
namespace {

// Has just the two texts the search template reads from an entry.
struct Entry {
  std::string page_id;
  std::string page_version_id;
};

TEST(RetakeBase, FindsOnlyTheEntryTheRetakeWasBasedOn) {
  // Positions 2 and 3 are equal: the search for p2 with v3 must give 2, the first of them, after
  // passing position 1, which has the right page but version v2.
  const std::vector<Entry> entries{{"p1", "v1"}, {"p2", "v2"}, {"p2", "v3"}, {"p2", "v3"}};
  const std::span<const Entry> view(entries);
  struct Case {
    const char* name;
    std::string page_id;
    nlohmann::json payload;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"the first matching entry", "p2", {{"basePageVersionId", "v3"}}, 2},
      {"a version that is no longer current", "p2", {{"basePageVersionId", "v0"}}, std::nullopt},
      {"the version of another page", "p1", {{"basePageVersionId", "v2"}}, std::nullopt},
      {"a version given as a number", "p1", {{"basePageVersionId", 1}}, std::nullopt},
      {"no version named", "p1", nlohmann::json::object(), std::nullopt},
      {"compared byte for byte", "p1", {{"basePageVersionId", "V1"}}, std::nullopt},
      {"a payload that is not an object", "p1", nlohmann::json::array({"v1"}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_retake_base_entry(view, c.page_id, c.payload), c.expected);
  }
}

}  // namespace
}  // namespace kelvra::app::retake_base_test
