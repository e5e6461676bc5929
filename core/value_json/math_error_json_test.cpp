/*
 * Checks the error record's two writers against one literal text, then passes a sample object to
 * the shared record sweep.
 */
#include "core/value_json/math_error_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::math_error_json_test {
namespace {

TEST(MathErrorJson, CodeBeforeMessageInBothWriters) {
  // Declared and sorted order agree; the message's escapes are the writer's.
  const MathError error = math_error_with_code("outside_domain", "The value \"x\" lies outside\nthe domain.");
  // In this raw literal `\n` is a backslash and an n, while in the message above it is a real
  // newline.
  const std::string written = R"({"code":"outside_domain","message":"The value \"x\" lies outside\nthe domain."})";
  test_support::expect_both_writers(error, written, written);
  EXPECT_EQ(wire_write_math_error_value(error), write_json_value(error));
  test_support::sweep_json_record<MathError>(nlohmann::json{{"code", "c"}, {"message", "m"}});
}

}  // namespace
}  // namespace kelvra::core::math_error_json_test
