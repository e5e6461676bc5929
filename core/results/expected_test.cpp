#include "core/results/expected.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvra::core::expected_test {
namespace {

struct Failure {
  std::string code;
  friend bool operator==(const Failure&, const Failure&) = default;
};

template <class T>
using Outcome = Expected<T, Failure>;

Outcome<int> number(int n) { return n; }
Outcome<int> failed(std::string code) { return std::unexpected(Failure{std::move(code)}); }

// Every comparison a caller writes picks one meaning: against another
// result, a plain std::expected, a failure or a value, in either order.
TEST(Expected, ComparesWithResultsFailuresAndValues) {
  const std::expected<int, Failure> plain = 3;
  EXPECT_TRUE(number(3) == number(3));
  EXPECT_FALSE(number(3) == failed("three"));
  EXPECT_TRUE(number(3) == plain);
  EXPECT_TRUE(plain == number(3));
  EXPECT_TRUE(number(3) == 3);
  EXPECT_TRUE(3 == number(3));
  EXPECT_TRUE(number(3) != 4);
  EXPECT_FALSE(failed("x") == 0);
  EXPECT_TRUE(failed("x") == std::unexpected(Failure{"x"}));
  EXPECT_TRUE(std::unexpected(Failure{"x"}) != failed("y"));
  EXPECT_FALSE(number(3) == std::unexpected(Failure{"x"}));
  // A result of another value type compares by value.
  EXPECT_TRUE(number(3) == Outcome<long>(3L));

  // A value type that is itself comparable with null or text.
  EXPECT_TRUE(Outcome<std::optional<int>>(std::nullopt) == std::nullopt);
  EXPECT_TRUE(Outcome<std::string>("abc") == "abc");

  // A result with no value compares by success and failure alone.
  const Outcome<void> done;
  const Outcome<void> refused = std::unexpected(Failure{"no"});
  EXPECT_TRUE(done == Outcome<void>());
  EXPECT_FALSE(done == refused);
  EXPECT_TRUE(refused == std::unexpected(Failure{"no"}));
}

// It is still a std::expected: it converts both ways and takes every
// assignment one does.
TEST(Expected, ConvertsToAndFromStdExpected) {
  Outcome<int> result = std::expected<int, Failure>(5);
  EXPECT_EQ(result, 5);
  const std::expected<int, Failure> back = result;
  EXPECT_EQ(back.value(), 5);
  result = std::unexpected(Failure{"gone"});
  EXPECT_EQ(result.error().code, "gone");
  result = 7;
  EXPECT_EQ(result.value(), 7);
  const Outcome<bool> truth = false;
  const Outcome<bool> copy(truth);
  EXPECT_TRUE(copy.has_value());
  EXPECT_EQ(copy, false);
}

}  // namespace
}  // namespace kelvra::core::expected_test
