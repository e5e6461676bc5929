/*
 * Runs a table of JSON requests through read_counting_arguments and then
 * probability_read_page_arguments, and compares the page or the failure with the expected one.
 */
#include "core/counting/counting_arguments.h"
#include "core/probability/paging.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::core::probability_paging_test {
namespace {

using nlohmann::json;

// When `failure` is set, `offset` and `count` are only fillers and are not compared.
struct PageCase {
  std::string name;
  json arguments;
  // Kept as decimal text because an offset may not fit a machine integer: the longest one in the
  // table is 2^128.
  std::string offset;
  std::uint64_t count = 0;
  // Either the exact message or the marker "counting", which means that some failure is expected
  // but its wording is not checked.
  std::optional<std::string> failure;
};

TEST(ProbabilityPageArguments, ReadsOffsetTextAndCountIntegerWithTheirDefaults) {
  // The limit is tested on both sides, 256 passing and 257 failing, the latter as a signed and as
  // an unsigned JSON number.
  const std::vector<PageCase> cases = {
      {"absent", json::object(), "0", 64, {}},
      {"not an object", json::array(), "0", 64, {}},
      {"count zero", {{"count", 0}}, "0", 0, {}},
      {"count at the limit", {{"count", 256}}, "0", 256, {}},
      {"count over the limit", {{"count", 257}}, "", 0, "Request at most 256 rows."},
      {"unsigned count over the limit", {{"count", 257u}}, "", 0, "Request at most 256 rows."},
      {"count as text", {{"count", "5"}}, "0", 64, {}},
      {"negative count", {{"count", -3}}, "0", 64, {}},
      {"fractional count", {{"count", 2.5}}, "0", 64, {}},
      {"offset as number", {{"offset", 60}}, "0", 64, {}},
      {"offset text", {{"offset", "60"}, {"count", 7}}, "60", 7, {}},
      {"offset past 64 bits", {{"offset", "340282366920938463463374607431768211456"}},
       "340282366920938463463374607431768211456", 64, {}},
      {"signed offset", {{"offset", "-1"}}, "", 0, "counting"},
      {"blank offset", {{"offset", ""}}, "", 0, "counting"},
  };
  for (const PageCase& row : cases) {
    SCOPED_TRACE(row.name);
    auto page = probability_read_page_arguments(read_counting_arguments(row.arguments));
    if (row.failure) {
      ASSERT_FALSE(page.has_value());
      // The offset's refusals are the counting reader's own.
      if (*row.failure != "counting") {
        EXPECT_EQ(page.error().message, *row.failure);
      }
      // A failed result holds no page, so the checks below must not be reached.
      continue;
    }
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(page->offset.get_str(), row.offset);
    EXPECT_EQ(page->count, row.count);
  }
}

}  // namespace
}  // namespace kelvra::core::probability_paging_test
