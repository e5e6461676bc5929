/*
 * Runs json_pointer_find over one shared document, once with paths that must land on a value and
 * once with paths that must give null. The first test compares values, then addresses, since the
 * answer has to point into the document itself.
 */
#include "core/json/json_pointer.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kelvra::core::json_pointer_test {
namespace {

// Parsed on the first call and kept, so both tests read one object. The keys "~1" and "01" are
// there to catch an escape undone twice and the array rule on zeros applied to an object.
const nlohmann::json& pointer_fixture() {
  static const nlohmann::json document = nlohmann::json::parse(R"({
    "foo": ["bar", "baz"], "": 0, "a/b": 1, "c%d": 2, "e^f": 3, "g|h": 4,
    "i\\j": 5, "k\"l": 6, " ": 7, "m~n": 8, "~1": 9, "01": 10,
    "rows": [[1, 2], {"x": null}], "n": 11
  })");
  return document;
}

// The examples of RFC 6901 section 5, and the escapes read once each.
TEST(JsonPointerFind, FindsWhatTheStandardNames) {
  const nlohmann::json& document = pointer_fixture();
  struct Case {
    const char* path;
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"/foo", nlohmann::json::array({"bar", "baz"})},
      {"/foo/0", "bar"},
      {"/foo/1", "baz"},
      {"/", 0},
      {"/a~1b", 1},
      {"/c%d", 2},
      {"/e^f", 3},
      {"/g|h", 4},
      {"/i\\j", 5},
      {"/k\"l", 6},
      {"/ ", 7},
      {"/m~0n", 8},
      {"/~01", 9},  // "~01" is "~1", not "/"
      {"/01", 10},  // leading zeros only matter in arrays
      {"/rows/0/1", 2},
      {"/rows/1/x", nullptr},
  };
  for (const Case& c : cases) {
    const nlohmann::json* found = json_pointer_find(document, c.path);
    // Stops the test on a miss, before the next line would dereference null.
    ASSERT_NE(found, nullptr) << c.path;
    EXPECT_EQ(*found, c.expected) << c.path;
  }
  EXPECT_EQ(json_pointer_find(document, ""), &document);
  EXPECT_EQ(json_pointer_find(document, "/foo/1"), &document["foo"][1]);
}

TEST(JsonPointerFind, AnUnreadableOrMissingPathFindsNothing) {
  const nlohmann::json& document = pointer_fixture();
  // "/foo/2" is the first position past a two-item array, and the long run of digits is refused at
  // its first 9. In "//" the first token finds the key "", whose value 0 cannot be stepped into.
  for (const char* path : {"foo", " /foo", "#/foo", "/missing", "/foo/2", "/foo/-", "/foo/01", "/foo/00",
                           "/foo/+1", "/foo/-0", "/foo/1a", "/foo/", "/foo/99999999999999999999999999",
                           "/m~2n", "/m~", "/~", "/n/0", "/n/x", "/rows/1/x/0", "/foo/0/0", "//"}) {
    EXPECT_EQ(json_pointer_find(document, path), nullptr) << path;
  }
  EXPECT_EQ(json_pointer_find(nlohmann::json::array(), "/0"), nullptr);
  EXPECT_EQ(*json_pointer_find(nlohmann::json(3), ""), 3);
}

}  // namespace
}  // namespace kelvra::core::json_pointer_test
