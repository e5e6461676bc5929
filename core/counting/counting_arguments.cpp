/*
 * Maps the keys of a counting request to the fields of CountingArguments through one record
 * description, which both readers share, so JSON values and reading trees follow the same rules.
 */
#include "core/counting/counting_arguments.h"

#include "core/json/argument_codecs.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<CountingArguments>& json_record(JsonType<CountingArguments>) {
  using Text = JsonIfReadsCodec<std::string>;
  using Given = JsonIfReadsCodec<JsonBox>;
  // Text drops a value that is not a string, so a nodeId of 5 reads like a missing one and selects
  // the root. Given keeps any value, so its field still tells null from absent.
  static const JsonRecord<CountingArguments> record(
      "CountingArguments", JsonUnknownKeys::Skip,
      {json_field<&CountingArguments::node_id, Text>("nodeId", kJsonDefaulted),
       json_field<&CountingArguments::prefix, Given>("prefix", kJsonDefaulted),
       json_field<&CountingArguments::offset, Text>("offset", kJsonDefaulted),
       json_field<&CountingArguments::member_offset, Text>("memberOffset", kJsonDefaulted),
       json_field<&CountingArguments::group_rank, Given>("groupRank", kJsonDefaulted),
       json_field<&CountingArguments::count>("count", kJsonDefaulted),
       json_field<&CountingArguments::claim>("claim", kJsonDefaulted)});
  return record;
}

CountingArguments read_counting_arguments(const nlohmann::json& request) {
  return read_json_record_or_empty<CountingArguments>(request);
}

CountingArguments read_counting_arguments(const JsonNode& request) {
  return read_json_record_or_empty<CountingArguments>(request);
}

}  // namespace kelvra::core
