/*
 * Turns a start payload into its record in two passes, first the declared members and then the
 * item naming, which has no field in the record. The read arguments are picked member by member
 * instead. The stored run is edited as generic JSON, so members this code does not name stay in
 * the text.
 */
#include "app/json/probability_run_request.h"

#include <utility>

#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/json/parse.h"

namespace kelvra::app {

const core::JsonRecord<ProbabilityRunStart>& json_record(core::JsonType<ProbabilityRunStart>) {
  using core::json_field;
  using S = ProbabilityRunStart;
  static const core::JsonRecord<S> record(
      "ProbabilityRunStart", core::JsonUnknownKeys::Skip,
      {json_field<&S::request_id>("requestId", core::kJsonDefaulted),
       json_field<&S::item, core::JsonIfReadsCodec<core::JsonBox>>("item", core::kJsonDefaulted),
       json_field<&S::context_id>("contextId", core::kJsonDefaulted),
       json_field<&S::recipe>("recipe", core::kJsonDefaulted),
       json_field<&S::continue_run_id>("continueRunId", core::kJsonDefaulted)});
  return record;
}

ProbabilityRunStart read_probability_run_start(const nlohmann::json& payload) {
  // An array would be read by position as the record's fields; it names none.
  if (!payload.is_object()) return {};
  // The members' codecs never fail, so neither does the reading.
  auto start = core::read_json_value<ProbabilityRunStart>(payload);
  if (!start) return {};
  start->naming = read_item_naming(payload);
  // Moves the record out of its result; returning the dereferenced result alone would copy it.
  return std::move(*start);
}

ProbabilityRunRead read_probability_run_read(const nlohmann::json& arguments) {
  // The order follows the struct's fields; an offset of -1 gives none, not 0.
  return ProbabilityRunRead{core::json_optional_text(arguments, "notebookId"),
                            core::json_optional_text(arguments, "runId"),
                            core::json_as_unsigned(core::json_member_or_null(arguments, "offset"))};
}

std::optional<std::string> wire_interrupted_probability_run_json(std::string_view stored) {
  auto run = core::parse_json_value(stored);
  // This check has to come first, since setting a member by key on an array would throw.
  if (!run || !run->is_object()) return std::nullopt;
  (*run)["status"] = "interrupted";
  (*run)["terminalReason"] = "appStopped";
  return core::print_json_value(*run);
}

}  // namespace kelvra::app
