/*
 * Reads a request into ProbabilityArguments in two passes over the same reading tree: the record
 * below fills the probability members, and read_counting_arguments fills `counting`. The overload
 * for a generic value only converts it to a tree first.
 */
#include "core/probability/probability_arguments.h"

#include "core/json/argument_codecs.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<ProbabilityArguments>& json_record(JsonType<ProbabilityArguments>) {
  using Given = JsonIfReadsCodec<JsonBox>;
  // `counting` has no entry here, so its keys, such as "offset", are unknown to this record;
  // skipping unknown keys is what lets them stand in the same request.
  static const JsonRecord<ProbabilityArguments> record(
      "ProbabilityArguments", JsonUnknownKeys::Skip,
      {json_field<&ProbabilityArguments::given, Given>("given", kJsonDefaulted),
       json_field<&ProbabilityArguments::event>("event", kJsonDefaulted),
       json_field<&ProbabilityArguments::left>("left", kJsonDefaulted),
       json_field<&ProbabilityArguments::right>("right", kJsonDefaulted),
       json_field<&ProbabilityArguments::claim>("claim", kJsonDefaulted),
       json_field<&ProbabilityArguments::event_id, Given>("eventId", kJsonDefaulted),
       json_field<&ProbabilityArguments::variable_id, JsonIfReadsCodec<std::string>>("variableId", kJsonDefaulted),
       json_field<&ProbabilityArguments::path, Given>("path", kJsonDefaulted)});
  return record;
}

ProbabilityArguments read_probability_arguments(const nlohmann::json& request) {
  return read_probability_arguments(json_node_from_value(request));
}

ProbabilityArguments read_probability_arguments(const JsonNode& request) {
  ProbabilityArguments arguments = read_json_record_or_empty<ProbabilityArguments>(request);
  // Must follow the record read, which assigns the whole struct and would overwrite `counting`.
  arguments.counting = read_counting_arguments(request);
  return arguments;
}

}  // namespace kelvra::core
