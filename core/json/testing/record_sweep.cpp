/*
 * Takes one valid sample of a record, derives variants of it, and checks on each road either that
 * the variant reads or that the failure message matches. The declaration in `ops` decides which
 * outcome is expected: field presence, handling of unknown keys, and field order for the array
 * form. Each variant starts from a fresh copy, so one change is tested at a time.
 */
#include "core/json/testing/record_sweep.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace kelvra::core::test_support {

void sweep_json_record_ops(const JsonRecordOps& ops, JsonRoadRead read_input, const nlohmann::json& sample,
                           const std::set<std::string>& null_accepted) {
  // Compares the counts, not the names. The later `sample[key]` lookups on the const sample need
  // each declared key to be present.
  ASSERT_EQ(sample.size(), ops.fields.size()) << "the sample must hold every declared key";
  const auto expect_reads = [&](const nlohmann::json& input, JsonRoad road) {
    const auto failure = read_input(input, road);
    EXPECT_FALSE(failure) << print_json_value(input) << " on " << road_name(road) << ": " << failure->message;
  };
  // The ASSERT in here returns from this lambda alone, so the sweep goes on with the next variant
  // after a missing failure.
  const auto expect_failure = [&](const nlohmann::json& input, JsonRoad road, const std::string& message) {
    const auto failure = read_input(input, road);
    ASSERT_TRUE(failure) << print_json_value(input) << " on " << road_name(road);
    EXPECT_EQ(failure->message, message) << print_json_value(input) << " on " << road_name(road);
  };
  const std::string unknown_failure_tail =
      ops.keys.empty() ? std::string(", there are no fields") : ", expected " + json_name_list(ops.keys);

  for (const JsonRoad road : {JsonRoad::Text, JsonRoad::Value, JsonRoad::Content}) {
    expect_reads(sample, road);
    for (const JsonFieldOps& field : ops.fields) {
      const std::string key(field.key);
      nlohmann::json dropped = sample;
      dropped.erase(key);
      if (field.presence == JsonPresence::Required) {
        expect_failure(dropped, road, "missing field `" + key + "`");
      } else {
        expect_reads(dropped, road);
      }

      nlohmann::json nulled = sample;
      nulled[key] = nullptr;
      // A merely defaulted field may be absent but does not take null, unless `null_accepted`
      // names it.
      const bool takes_null = field.presence == JsonPresence::Optional ||
                              field.presence == JsonPresence::OptionalWithDefault || null_accepted.contains(key);
      if (takes_null) {
        expect_reads(nulled, road);
      } else {
        const auto failure = read_input(nulled, road);
        ASSERT_TRUE(failure) << key << " given null on " << road_name(road);
        // Read from text, a plain enumeration meets null where a name should start.
        const std::string& message = failure->message;
        EXPECT_TRUE(message.starts_with("invalid type: null, expected ") ||
                    (road == JsonRoad::Text && message == "expected value"))
            << message;
      }

      // Flips the case of the first letter, so `name` becomes `Name`. This needs a key that starts
      // with a letter; otherwise the same key would be put back.
      nlohmann::json recased = sample;
      recased.erase(key);
      std::string other_case = key;
      other_case[0] = static_cast<char>(std::isupper(static_cast<unsigned char>(key[0])) ? std::tolower(key[0])
                                                                                          : std::toupper(key[0]));
      recased[other_case] = sample[key];
      // The variant has both an unknown key and a missing one. When unknown keys are refused, that
      // failure is the one reported, so it is tested first.
      if (ops.unknown_keys == JsonUnknownKeys::Refuse) {
        expect_failure(recased, road, "unknown field `" + other_case + "`" + unknown_failure_tail);
      } else if (field.presence == JsonPresence::Required) {
        expect_failure(recased, road, "missing field `" + key + "`");
      } else {
        expect_reads(recased, road);
      }
    }

    nlohmann::json extended = sample;
    // The value is nested, so a reader that ignores unknown keys has to skip a whole structure.
    extended["zzUnknownKey"] = nlohmann::json::array({1, nlohmann::json::object()});
    if (ops.unknown_keys == JsonUnknownKeys::Refuse) {
      expect_failure(extended, road, "unknown field `zzUnknownKey`" + unknown_failure_tail);
    } else {
      expect_reads(extended, road);
    }

    nlohmann::json array = nlohmann::json::array();
    // Follows declaration order, because the array form has no keys to match values to fields.
    for (const JsonFieldOps& field : ops.fields) array.push_back(sample[std::string(field.key)]);
    expect_reads(array, road);
    if (!array.empty()) {
      nlohmann::json shorter = array;
      shorter.erase(shorter.size() - 1);
      // Only the last slot is left out, so its presence alone decides. An Optional field without a
      // default still needs its slot here.
      const JsonPresence last = ops.fields.back().presence;
      if (last == JsonPresence::Defaulted || last == JsonPresence::OptionalWithDefault) {
        expect_reads(shorter, road);
      } else {
        const std::size_t n = ops.fields.size();
        expect_failure(shorter, road,
                       "invalid length " + std::to_string(n - 1) + ", expected " + ops.expecting + " with " +
                           std::to_string(n) + (n == 1 ? " element" : " elements"));
      }
    }
    nlohmann::json longer = array;
    longer.push_back(0);
    const std::string length = std::to_string(longer.size());
    const std::size_t read = array.size();
    // The wording depends on the road. For three fields and four values, Value reports "invalid
    // length 4, expected fewer elements in array" and Content "invalid length 4, expected 3
    // elements in sequence".
    expect_failure(longer, road,
                   road == JsonRoad::Text    ? std::string("trailing characters")
                   : road == JsonRoad::Value ? "invalid length " + length + ", expected fewer elements in array"
                                             : "invalid length " + length + ", expected " + std::to_string(read) +
                                                   (read == 1 ? " element" : " elements") + " in sequence");
  }
}

}  // namespace kelvra::core::test_support
