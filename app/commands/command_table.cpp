#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/account_arms.h"
#include "app/commands/book_work.h"
#include "app/commands/command_runner.h"
#include "app/commands/connected_arms.h"
#include "app/commands/copy_arms.h"
#include "app/commands/counting_arms.h"
#include "app/commands/data_arms.h"
#include "app/commands/geometry_arms.h"
#include "app/commands/guide_requests.h"
#include "app/commands/hand_reading_arms.h"
#include "app/commands/integers_arms.h"
#include "app/commands/live_arms.h"
#include "app/commands/logic_arms.h"
#include "app/commands/math_item_arms.h"
#include "app/commands/notebook_arms.h"
#include "app/commands/notebook_read_arms.h"
#include "app/commands/page_arms.h"
#include "app/commands/page_extraction_arms.h"
#include "app/commands/page_marking_arms.h"
#include "app/commands/probability_arms.h"
#include "app/commands/sequences_arms.h"
#include "app/commands/teaching_arms.h"
#include "app/commands/tool_runs.h"
#include "app/commands/tutor_requests.h"
#include "app/foundation/logic/profile.h"
#include "app/document/document_commands.h"
#include "app/group_links/references.h"

namespace kelvra::app {

namespace {

// The connected-algebra profile, part of the program: no store, no permit,
// and no key of `args` read, so there is no argument record to fill.
Task<CommandAnswer> connected_definitions_arm(ServiceHandle, std::string, nlohmann::json) {
  co_return std::move(*load_connected_profile());
}

// The classical logic profile, the same way: part of the program, read
// afresh, no argument.
Task<CommandAnswer> logic_definitions_arm(ServiceHandle, std::string, nlohmann::json) {
  co_return std::move(*load_logic_profile());
}

// The arm of a stoppable command run with nothing to stop it.
template <StoppableArm Stoppable>
Task<CommandAnswer> unstopped_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  co_return co_await Stoppable(std::move(service), std::move(name), std::move(args), nullptr);
}

// The row of a command whose work its caller may stop.
template <StoppableArm Stoppable>
constexpr RunnerCommand stoppable_command(std::string_view name) {
  return RunnerCommand{name, &unstopped_arm<Stoppable>, Stoppable};
}

// The row of a command that changes nothing: a carry-up of this device's
// pages never holds it back, and it may be asked again.
constexpr RunnerCommand reading_command(std::string_view name, CommandArm arm) {
  return RunnerCommand{.name = name, .arm = arm, .reads = true};
}

// The rows of every command but those that edit the math document, whose
// rows are made from kDocumentCommandRows below. Later parts of the
// application give their names an arm here; until then a name without an
// arm is answered as unknown. A name goes on the notebook edit path only
// with the applier's branch for it; without one it is not served.
constexpr RunnerCommand kOwnCommands[] = {
    // Notebook edit path.
    {"create_notebook", notebook_edit_path},
    {"rename_notebook", notebook_edit_path},
    {"save_expression_draft", notebook_edit_path},
    {"save_question_draft", notebook_edit_path},
    {"recover_draft", notebook_edit_path},
    {"apply_ink_edit", notebook_edit_path},
    {"clear_thought", notebook_edit_path},
    {"undo_edit", notebook_edit_path},
    {"redo_edit", notebook_edit_path},
    {"restore_revision", notebook_edit_path},
    {"accept_expression", notebook_edit_path},
    {"set_parameter", notebook_edit_path},
    {"set_domain", notebook_edit_path},
    {"set_evaluation_argument", notebook_edit_path},
    {"set_math_view", notebook_edit_path},
    {"set_guide_view", notebook_edit_path},
    {"set_data_view", notebook_edit_path},
    {"set_geometry_view", notebook_edit_path},
    {"set_algebra_view", notebook_edit_path},
    {"set_probability_view", notebook_edit_path},
    {"set_counting_view", notebook_edit_path},
    {"set_integer_view", notebook_edit_path},
    {"set_sequence_view", notebook_edit_path},
    {"set_logic_view", notebook_edit_path},
    {"begin_data_import", notebook_edit_path},
    {"write_data_import_chunk", notebook_edit_path},
    {"finish_data_import", notebook_edit_path},
    {"discard_data_import", notebook_edit_path},
    // Notebook and expression reads.
    reading_command("list_notebooks", list_notebooks_arm),
    reading_command("list_notebook_summaries", list_notebook_summaries_arm),
    reading_command("list_draft_versions", list_draft_versions_arm),
    reading_command("open_notebook", open_notebook_arm),
    {"inspect_math_revision", inspect_math_revision_arm},
    {"preview_math", preview_math_arm},
    {"review_expression", review_expression_arm},
    {"validate_expression", expression_arm},
    {"evaluate_expression", expression_arm},
    reading_command("provider_status", provider_status_arm),
    // Whole-notebook state and running operations.
    {"export_notebook", export_notebook_arm},
    {"cancel_math_operation", cancel_math_operation_arm},
    // Math items (their edits are the document commands' rows).
    reading_command("list_math_items", math_records_arm<MathRecordsRead::list_items>),
    reading_command("list_working_steps", math_records_arm<MathRecordsRead::list_steps>),
    reading_command("read_working_step", math_records_arm<MathRecordsRead::read_step>),
    reading_command("read_math_item", read_math_item_arm),
    stoppable_command<review_math_items_arm>("review_math_items"),
    {"run_math_operation", run_math_operation_arm},
    // Tutor, guides, marking, book work and voice clips.
    {"ask_tutor", start_tutor_request},
    {"continue_tutor", start_tutor_request},
    {"recognize_source", start_tutor_request},
    reading_command("read_hand", read_hand_arm),
    {"start_guide", start_guide_request},
    {"retry_guide", start_guide_request},
    {"apply_guided_case", apply_guided_case_request},
    {"write_page", write_page_command},
    {"amend_page_marking", amend_page_marking_command},
    {"mark_page", mark_page_command},
    stoppable_command<mark_lines_command>("mark_lines"),
    {"book_work", run_book_work},
    {"run_tool", run_tool_arm},
    {"global_tutor_activity", global_tutor_activity_arm},
    {"retry_guide_result_save", save_held_guide_result_arm},
    {"choose_lines", choose_lines_command},
    {"cancel_request", cancel_request_arm},
    reading_command("open_guide", open_guide_arm),
    reading_command("read_page_marking", read_page_marking_arm),
    reading_command("list_page_markings", list_page_markings_arm),
    {"voice_clip", voice_clip_arm},
    // Domain workspaces: reviews on a computation permit.
    stoppable_command<review_probability_arm>("review_probability"),
    {"prepare_probability_copy", prepare_probability_copy_arm},
    {"prepare_trial_data", prepare_trial_data_arm},
    {"prepare_empirical_probability", prepare_empirical_probability_arm},
    stoppable_command<review_counting_arm>("review_counting"),
    stoppable_command<review_integer_arm>("review_integer"),
    stoppable_command<review_sequence_arm>("review_sequence"),
    reading_command("read_geometry_construction", read_geometry_construction_arm),
    stoppable_command<review_geometry_arm>("review_geometry_construction"),
    stoppable_command<review_geometry_arm>("review_function_specification"),
    stoppable_command<review_connected_group_arm>("review_algebra_scope"),
    stoppable_command<review_connected_group_arm>("review_algebra_system"),
    // Domain workspaces: store reads.
    reading_command("read_probability_view", read_probability_view_arm),
    reading_command("read_counting_view", read_counting_view_arm),
    reading_command("read_integer_view", read_integer_view_arm),
    reading_command("read_sequence_view", read_sequence_view_arm),
    reading_command("read_algebra_scope", read_connected_group_arm),
    reading_command("read_algebra_system", read_connected_group_arm),
    reading_command("list_probability_runs", list_probability_runs_arm),
    reading_command("read_probability_run", read_probability_run_arm),
    reading_command("read_data_view", read_data_view_arm),
    reading_command("read_data_original", read_data_original_arm),
    reading_command("read_data_import", read_data_import_arm),
    reading_command("read_data_cell_origin", read_data_cell_origin_arm),
    reading_command("list_logic_models", list_logic_models_arm),
    reading_command("read_logic_model", read_logic_model_arm),
    reading_command("read_logic_proof", read_logic_proof_arm),
    // Domain workspaces: requests tracked by their own handlers.
    {"review_data", review_data_arm},
    reading_command("read_data_rows", read_data_rows_arm),
    {"preview_geometry_inputs", preview_geometry_inputs_arm},
    {"check_logic_proof", check_logic_proof_arm},
    {"save_logic_model", save_logic_model_arm},
    // Domain workspaces: profile documents.
    {"algebra_definitions", connected_definitions_arm},
    {"logic_definitions", logic_definitions_arm},
    // Probability trials.
    {"start_probability_trials", start_probability_trials_arm},
    // Page imports, page reads and page extraction.
    {"begin_page_import", page_import_arm},
    {"write_page_import_chunk", page_import_arm},
    {"resume_page_import", page_import_arm},
    {"stop_page_import", page_import_arm},
    {"discard_page_import", page_import_arm},
    {"finish_page_import", finish_page_import_arm},
    reading_command("list_page_imports", page_read_arm),
    reading_command("list_page_versions", page_read_arm),
    reading_command("read_page_asset", page_read_arm),
    reading_command("read_page_reading", page_read_arm),
    {"delete_page", delete_page_arm},
    {"reorder_pages", notebook_edit_path},
    {"remove_page", notebook_edit_path},
    {"rotate_page", notebook_edit_path},
    {"save_page_reading", notebook_edit_path},
    {"save_page_review_state", notebook_edit_path},
    {"prepare_page_draft", notebook_edit_path},
    {"adopt_page_extraction", notebook_edit_path},
    reading_command("list_page_extractions", list_page_extractions_arm),
    {"extract_pages", extract_pages_arm},
    {"page_extraction_activity", page_extraction_activity_arm},
    {"cancel_page_extraction", cancel_page_extraction_arm},
    {"retry_page_result_save", retry_page_result_save_arm},
    // Copies of the whole store; every other "copy_" name is unknown.
    reading_command("copy_sizes", copy_sizes_arm),
    {"copy_make", copy_arm<&read_copy_make_args, &copy_make>},
    {"copy_cancel", copy_cancel_arm},
    {"copy_kept", copy_arm<&read_copy_kept_args, &copy_kept>},
    {"copy_receive", copy_arm<&read_copy_receive_args, &copy_receive>},
    {"copy_read", copy_arm<&read_copy_id_args, &copy_read>},
    {"copy_restore", copy_arm<&read_copy_id_args, &copy_restore>},
    // The account: three arms of the runner's own, and the forward, which
    // keeps the store on the open account after its branch.
    {"account_send_code", account_send_code_arm},
    {"account_sign_in", account_sign_in_arm},
    {"account_sign_out", account_forward_arm<&account_sign_out>},
    {"account_status", account_forward_arm<&account_status>},
    {"account_view", account_forward_arm<&account_view>},
    {"account_email", account_forward_arm<&read_email_args, &account_email>},
    {"account_email_confirm", account_forward_arm<&read_email_args, &account_email_confirm>},
    {"account_locale", account_forward_arm<&read_locale_args, &account_locale>},
    {"account_list", account_forward_arm<&account_list>},
    {"account_local", account_forward_arm<&account_local>},
    {"account_local_set", account_forward_arm<&read_local_set_args, &account_local_set>},
    {"account_link_readings", account_forward_arm<&read_link_readings_args, &account_link_readings>},
    {"account_help_message", account_forward_arm<&read_help_message_args, &account_help_message>},
    {"account_help_count", account_forward_arm<&read_help_count_args, &account_help_count>},
    {"account_lesson_ask", account_forward_arm<&read_lesson_ask_args, &account_lesson_ask>},
    {"account_scene_ask", account_forward_arm<&read_scene_ask_args, &account_scene_ask>},
    {"account_scene_say", account_forward_arm<&read_scene_say_args, &account_scene_say>},
    {"account_heard", account_forward_arm<&read_heard_args, &account_heard>},
    // Live sessions and their listening streams.
    {"account_live_begin", account_forward_arm<&account_live_begin>},
    {"account_live_turn", account_forward_arm<&read_live_turn_args, &account_live_turn>},
    {"account_live_end", account_forward_arm<&read_live_session, &account_live_end>},
    {"account_live_forget", account_forward_arm<&read_live_session, &account_live_forget>},
    {"account_live_read", account_forward_arm<&read_live_session, &account_live_read>},
    {"account_live_list", account_forward_arm<&read_live_list_args, &account_live_list>},
    {"account_live_desk", account_forward_arm<&account_live_desk>},
    {"account_live_desk_keep", account_forward_arm<&read_live_desk_keep_args, &account_live_desk_keep>},
    {"account_live_heard", account_forward_arm<&read_live_heard_args, &account_live_heard>},
    {"account_live_voice", account_forward_arm<&read_live_voice_args, &account_live_voice>},
    {"account_live_listen_open", account_forward_arm<&read_live_session, &account_live_listen_open>},
    {"account_live_listen_send", account_forward_arm<&read_listen_send_args, &account_live_listen_send>},
    {"account_live_listen_close", account_forward_arm<&read_listen_stream_args, &account_live_listen_close>},
    {"account_forget", account_forget_arm},
    {"account_delete", account_delete_arm},
    {"account_carry_answer", account_carry_answer_arm},
};

// The whole name table, and the one list of the commands that exist: the
// desktop serves a name exactly when `find_command_arm` finds its arm. A
// command that edits the math document is its row of kDocumentCommandRows
// (app/document/document_commands.h), served on the item edit path, which
// the router sends to its family and the store commits from the same row.
constexpr auto kRunnerCommands = [] {
  std::array<RunnerCommand, std::size(kOwnCommands) + kDocumentCommandRows.size()> commands{};
  std::size_t next = 0;
  for (const RunnerCommand& command : kOwnCommands) commands[next++] = command;
  for (const DocumentCommandRow& row : kDocumentCommandRows) commands[next++] = {row.name, &item_edit_path};
  return commands;
}();

// Whether the rows written here leave the document commands to their
// table: a row here of the same name would shadow the one made from it.
consteval bool own_rows_leave_the_document_commands_to_their_table() {
  for (const RunnerCommand& command : kOwnCommands) {
    if (find_document_command_row(command.name) != nullptr) return false;
  }
  return true;
}
static_assert(own_rows_leave_the_document_commands_to_their_table(),
              "a command that edits the math document is a row of kDocumentCommandRows, not of kOwnCommands");

}  // namespace

std::span<const RunnerCommand> runner_commands() { return kRunnerCommands; }

}  // namespace kelvra::app
