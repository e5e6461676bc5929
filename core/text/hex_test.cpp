/*
 * Checks that small bytes are padded to two digits, that text already in the string stays, and
 * that an empty span adds nothing.
 */
#include "core/text/hex.h"

#include <gtest/gtest.h>

#include <array>

namespace kelvra::core::hex_test {
namespace {

TEST(HexText, WritesBytesAsLowercaseHexadecimalAfterWhatIsThere) {
  std::string out = "id:";
  const std::array<std::uint8_t, 4> bytes = {0, 15, 255, 0xA7};
  hex_text_of_bytes(bytes, out);
  EXPECT_EQ(out, "id:000fffa7");
  hex_text_of_bytes({}, out);
  EXPECT_EQ(out, "id:000fffa7");
}

}  // namespace
}  // namespace kelvra::core::hex_test
