/*
 * Turns the JSON of a sequence request into a SequenceArguments through one table of fields, used
 * by both overloads of the reader. Keys outside the table are skipped, and a key left out leaves
 * its member at its default, so an incomplete request still reads.
 */
#include "core/sequences/sequence_arguments.h"

#include "core/json/argument_codecs.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<SequenceArguments>& json_record(JsonType<SequenceArguments>) {
  using Text = JsonIfReadsCodec<std::string>;
  // Built on the first call and kept, so the returned reference stays valid. The members read
  // through Text take text alone: a "candidate" of 3 stays empty and is refused later.
  static const JsonRecord<SequenceArguments> record(
      "SequenceArguments", JsonUnknownKeys::Skip,
      {json_field<&SequenceArguments::index>("index", kJsonDefaulted),
       json_field<&SequenceArguments::from_index>("fromIndex", kJsonDefaulted),
       json_field<&SequenceArguments::from>("from", kJsonDefaulted),
       json_field<&SequenceArguments::count>("count", kJsonDefaulted),
       json_field<&SequenceArguments::claim, Text>("claim", kJsonDefaulted),
       json_field<&SequenceArguments::candidate, Text>("candidate", kJsonDefaulted),
       json_field<&SequenceArguments::scope, Text>("scope", kJsonDefaulted),
       json_field<&SequenceArguments::range>("range", kJsonDefaulted)});
  return record;
}

SequenceArguments read_sequence_arguments(const nlohmann::json& request) {
  return read_json_record_or_empty<SequenceArguments>(request);
}

SequenceArguments read_sequence_arguments(const JsonNode& request) {
  return read_json_record_or_empty<SequenceArguments>(request);
}

}  // namespace kelvra::core
