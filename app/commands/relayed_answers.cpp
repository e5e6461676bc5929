// The readers of relayed answers: each command whose answer is a record of
// its own reads the service's answer with that record's reader, so that a
// reply of another shape is the service's failure, never the command's
// answer, and is never kept for offline reads.

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/command_runner.h"
#include "app/commands/notebook_arms.h"
#include "app/json/notebook_json.h"
#include "app/json/page_marking_json.h"
#include "app/json/tutor_json.h"
#include "app/service/relay.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

template <typename Record>
bool reads_as(const nlohmann::json& value) {
  return core::read_json_value<Record>(value).has_value();
}

// What the notebook edit path answers: the mutation with the notebook as it
// now is, or, for a command that starts a request, its admission.
bool reads_as_mutation(const nlohmann::json& value) {
  if (core::json_text_member(value, "requestId") != nullptr) {
    return reads_as_mutation(core::json_member_or_null(value, "admission"));
  }
  const std::string* kind = core::json_text_member(value, "kind");
  return kind != nullptr && *kind == "notebookMutation" && core::json_member_or_null(value, "changes").is_object() &&
         reads_as<NotebookSummary>(core::json_member_or_null(value, "notebook"));
}

struct RelayedAnswer {
  std::string_view name;
  RelayedAnswerReader reads;
};

constexpr RelayedAnswer kRelayedAnswers[] = {
    {"create_notebook", &reads_as<NotebookView>},
    {"open_notebook", &reads_as<NotebookView>},
    {"list_notebooks", &reads_as<std::vector<NotebookSummary>>},
    {"write_page", &reads_as<PageMarking>},
    {"mark_page", &reads_as<PageMarking>},
    {"amend_page_marking", &reads_as<PageMarking>},
};

}  // namespace

RelayedAnswerReader find_relayed_answer_reader(std::string_view name) {
  for (const RelayedAnswer& row : kRelayedAnswers) {
    if (row.name == name) return row.reads;
  }
  if (find_command_arm(name) == &notebook_edit_path) return &reads_as_mutation;
  return nullptr;
}

}  // namespace kelvra::app
