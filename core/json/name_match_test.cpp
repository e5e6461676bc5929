/*
 * Checks that the key and name matchers give the positions and failure texts of the declared
 * readers. One record skips unknown keys, another refuses them, and an enumeration supplies
 * variant names; the single test runs matchers against all three.
 */
#include "core/json/name_match.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"

namespace kelvra::core::name_match_test {

struct Kept {
  std::string id;
  std::string note;
};
struct Closed {
  std::string id;
  std::string pointer_type;
};

const JsonRecord<Kept>& json_record(JsonType<Kept>) {
  // The static record is built on the first call and lives on, so the returned reference stays
  // valid.
  static const JsonRecord<Kept> record("Kept", JsonUnknownKeys::Skip,
                                       {json_field<&Kept::id>("id"), json_field<&Kept::note>("note")});
  return record;
}

const JsonRecord<Closed>& json_record(JsonType<Closed>) {
  // The declared name pointerType differs from the member pointer_type, and matching goes by the
  // declared one.
  static const JsonRecord<Closed> record(
      "Closed", JsonUnknownKeys::Refuse,
      {json_field<&Closed::id>("id"), json_field<&Closed::pointer_type>("pointerType")});
  return record;
}

enum class Phase { Build, Connect };

const JsonEnum<Phase>& json_enum(JsonType<Phase>) {
  // Positions follow this list, so "build" is 0 and "connect" is 1.
  static const JsonEnum<Phase> names{"build", "connect"};
  return names;
}

TEST(JsonNameMatch, AgreesWithTheDeclaredReaders) {
  EXPECT_EQ(match_json_record_field<Kept>("note").value(), 1u);
  // A skipping record answers the index one past its last field.
  EXPECT_EQ(match_json_record_field<Kept>("Note").value(), 2u);
  EXPECT_EQ(match_json_record_field<Closed>("pointerType").value(), 1u);
  const std::string refused = "unknown field `pointertype`, expected `id` or `pointerType`";
  EXPECT_EQ(match_json_record_field<Closed>("pointertype").error().message, refused);
  // The reader has to refuse the same key with the identical sentence.
  EXPECT_EQ(read_json_text<Closed>(R"({"id":"a","pointertype":"pen"})").error().message, refused);
  // Neither prefixes nor a longer key with the same start match.
  EXPECT_FALSE(match_json_record_field<Closed>("pointer"));
  EXPECT_FALSE(match_json_record_field<Closed>("idx"));

  EXPECT_EQ(match_json_enum<Phase>("connect").value(), 1u);
  EXPECT_EQ(match_json_enum<Phase>("Connect").error().message,
            "unknown variant `Connect`, expected `build` or `connect`");
  // An empty list gets its own ending instead of an empty "expected" part.
  EXPECT_EQ(match_json_name({}, "x").error().message, "unknown variant `x`, there are no variants");
}

}  // namespace kelvra::core::name_match_test
