/*
 * Turns an operation's JSON arguments into the typed record its id selects. The dispatcher at the
 * end compares the id and hands the object to the matching reader, and the identity reader reuses
 * the both-sides reader for the arguments nested in its rule. A text or flag of the wrong kind
 * becomes an empty optional or false.
 */
#include "app/json/operation_arguments.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/json/member_lookups.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

bool true_member(const nlohmann::json& arguments, std::string_view key) {
  const nlohmann::json& flag = core::json_member_or_null(arguments, key);
  // The kind is tested first because get<bool> throws on a non-boolean; 1 or "true" therefore
  // counts as false.
  return flag.is_boolean() && flag.get<bool>();
}

IdentityArguments read_identity_arguments(const nlohmann::json& arguments) {
  IdentityArguments read;
  const nlohmann::json& conclusion = core::json_member_or_null(arguments, "conclusion");
  // Text fills only conclusion and anything else only structured, so a caller has to look at both.
  if (conclusion.is_string()) {
    read.conclusion = conclusion.get_ref<const std::string&>();
  } else {
    read.structured = conclusion;
  }
  read.relation = core::json_optional_text(arguments, "relation");
  const nlohmann::json& rule = core::json_member_or_null(arguments, "rule");
  read.rule = rule;
  read.rule_id = core::json_optional_text(rule, "id");
  read.rule_arguments = read_both_sides_arguments(core::json_member_or_null(rule, "arguments"));
  read.interval = core::json_optional_text(arguments, "interval");
  // The raw interval stays in the record even when no condition can be read from it, which keeps
  // an unreadable interval distinct from an absent one.
  if (read.interval) read.condition = core::read_letter_condition(*read.interval, core::kConditionScope);
  read.answer = true_member(arguments, "answer");
  return read;
}

}  // namespace

BothSidesArguments read_both_sides_arguments(const nlohmann::json& arguments) {
  BothSidesArguments read;
  read.term = core::json_optional_text(arguments, "term");
  if (auto value = core::wire_read_rational_struct_value(core::json_member_or_null(arguments, "value"))) {
    read.value = std::move(*value);
  }
  return read;
}

ScalarOperationArguments read_operation_arguments(std::string_view operation_id, const nlohmann::json& arguments) {
  // Both ids yield the same record type, so the variant alone does not tell adding from
  // multiplying.
  if (operation_id == "add_both_sides" || operation_id == "multiply_both_sides") {
    return read_both_sides_arguments(arguments);
  }
  if (operation_id == "check_identity") return read_identity_arguments(arguments);
  if (operation_id == "small_steps") {
    return SmallStepsArguments{core::json_optional_text(arguments, "conclusion"),
                               core::json_optional_text(arguments, "student")};
  }
  if (operation_id == "name_step") return NameStepArguments{core::json_optional_text(arguments, "conclusion")};
  if (operation_id == "find_slip") {
    return SlipArguments{core::json_optional_text(arguments, "conclusion"), true_member(arguments, "formula")};
  }
  return std::monostate{};
}

}  // namespace kelvra::app
