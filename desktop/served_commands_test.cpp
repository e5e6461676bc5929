// Every command name of the program, sent as the pages send it to the real
// shell behind the loopback host: a served name reaches its command, every
// other name is refused as not found.

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "desktop/shell.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop::served_commands_test {
namespace {

// The whole IPC command table of the program: names not served yet must be
// answered as not found, never reach a half-built command.
constexpr std::string_view kServedWalkCommandTable[] = {
    // Synchronous commands of the shell.
    "open_external_link", "finish_close", "startup_status", "copy_opened", "update_apply", "update_status",
    "update_fetch", "cancel_export_notebook",
    // Asynchronous commands of the shell.
    "update_check", "export_notebook", "save_export_notebook",
    // Notebooks, drafts and the editing history.
    "create_notebook", "list_notebooks", "list_notebook_summaries", "open_notebook", "rename_notebook",
    "restore_revision", "undo_edit", "redo_edit", "recover_draft", "save_question_draft", "list_draft_versions",
    "inspect_math_revision", "provider_status", "retry_open_store",
    // Math items and lines of working.
    "prepare_math_items", "review_math_items", "accept_math_items", "set_math_context", "read_math_item",
    "list_math_items", "remove_math_item", "reorder_math_items", "append_working_step", "remove_working_step",
    "list_working_steps", "read_working_step", "run_math_operation", "cancel_math_operation", "set_math_view",
    // Expressions and ink.
    "apply_ink_edit", "save_expression_draft", "recognize_source", "validate_expression", "evaluate_expression",
    "review_expression", "preview_math", "accept_expression", "set_parameter", "set_domain",
    "set_evaluation_argument",
    // Tutor, guides, marking and voice clips.
    "ask_tutor", "continue_tutor", "clear_thought", "global_tutor_activity", "cancel_request", "start_guide",
    "retry_guide", "open_guide", "set_guide_view", "apply_guided_case", "retry_guide_result_save", "choose_lines",
    "mark_lines", "book_work", "mark_page", "write_page", "read_hand", "amend_page_marking", "read_page_marking",
    "list_page_markings", "voice_clip",
    // Data tables.
    "read_data_view", "set_data_view", "begin_data_import", "write_data_import_chunk", "finish_data_import",
    "read_data_import", "discard_data_import", "append_data_import", "read_data_original", "review_data",
    "accept_data", "edit_data_rows", "branch_data", "read_data_rows", "read_data_cell_origin",
    // Probability, and between data and probability.
    "review_probability", "accept_probability", "set_probability_inputs", "set_probability_view",
    "read_probability_view", "branch_probability", "prepare_probability_copy", "start_probability_trials",
    "read_probability_run", "list_probability_runs", "prepare_trial_data", "prepare_empirical_probability",
    // Geometry.
    "review_geometry_construction", "accept_geometry_construction", "read_geometry_construction",
    "set_geometry_inputs", "preview_geometry_inputs", "set_geometry_view", "remove_geometry_object",
    "branch_geometry_construction",
    // Connected algebra and functions.
    "algebra_definitions", "review_algebra_scope", "accept_algebra_scope", "set_algebra_context",
    "read_algebra_scope", "branch_algebra_scope", "review_algebra_system", "accept_algebra_system",
    "read_algebra_system", "remove_algebra_system", "set_algebra_view", "review_function_specification",
    "accept_function_specification",
    // Logic.
    "logic_definitions", "create_logic_proof", "edit_logic_proof", "remove_logic_proof", "read_logic_proof",
    "check_logic_proof", "save_logic_model", "read_logic_model", "list_logic_models", "set_logic_view",
    // Counting, integers and sequences.
    "review_counting", "accept_counting", "set_counting_parameters", "set_counting_view", "read_counting_view",
    "branch_counting", "review_integer", "accept_integer", "set_integer_values", "set_integer_view",
    "read_integer_view", "branch_integer", "review_sequence", "accept_sequence", "set_sequence_parameters",
    "set_sequence_view", "read_sequence_view", "branch_sequence",
    // Page import, pages, page reading and extraction.
    "begin_page_import", "write_page_import_chunk", "finish_page_import", "list_page_imports", "stop_page_import",
    "resume_page_import", "discard_page_import", "list_page_versions", "read_page_asset", "reorder_pages",
    "rotate_page", "remove_page", "delete_page", "extract_pages", "page_extraction_activity",
    "cancel_page_extraction", "list_page_extractions", "adopt_page_extraction", "prepare_page_draft",
    "read_page_reading", "save_page_reading", "save_page_review_state", "retry_page_result_save",
    // The account.
    "account_status", "account_view", "account_send_code", "account_sign_in", "account_sign_out", "account_email",
    "account_email_confirm", "account_list", "account_forget", "account_delete", "account_locale", "account_local",
    "account_local_set", "account_link_readings", "account_carry_answer", "account_heard", "account_help_message",
    "account_help_count", "account_lesson_ask", "account_scene_ask", "account_scene_say", "account_live_begin",
    "account_live_turn", "account_live_end", "account_live_forget", "account_live_read", "account_live_list",
    "account_live_desk", "account_live_desk_keep", "account_live_heard", "account_live_voice",
    "account_live_listen_open", "account_live_listen_send", "account_live_listen_close",
    // Copies of the store.
    "copy_sizes", "copy_make", "copy_cancel", "copy_kept", "copy_receive", "copy_read", "copy_restore", "copy_hand",
};

// The one command that ends the host when it is served: it is sent last.
constexpr std::string_view kServedWalkClosingCommand = "finish_close";

TEST(ServedCommandsTest, EveryNameOfTheTableIsAnsweredOverTheLoopbackHostExactlyWhenServed) {
  const std::set<std::string_view> table(std::begin(kServedWalkCommandTable), std::end(kServedWalkCommandTable));
  ASSERT_EQ(table.size(), std::size(kServedWalkCommandTable));

  const auto served_names = dispatched_command_names();
  const std::set<std::string_view> served(served_names.begin(), served_names.end());
  EXPECT_EQ(served.size(), served_names.size()) << "a name is dispatched twice";
  for (const auto name : served) EXPECT_TRUE(table.contains(name)) << name << " is served but not in the table";
  // The shell's own commands are always there.
  for (const std::string_view name : {"startup_status", "finish_close", "retry_open_store", "list_notebooks"}) {
    EXPECT_TRUE(served.contains(name)) << name;
  }

  testing::ShellOnLoopback program;
  for (const auto name : kServedWalkCommandTable) {
    if (name == kServedWalkClosingCommand) continue;
    SCOPED_TRACE(std::string(name));
    const testing::LoopbackReply reply = program.post_command(name);
    ASSERT_TRUE(reply.answered);
    const std::string not_found = nlohmann::json(unknown_command_text(name)).dump();
    if (served.contains(name)) {
      EXPECT_NE(reply.body, not_found);
      // An answer or the command's own refusal, as JSON.
      EXPECT_TRUE(nlohmann::json::accept(reply.body)) << reply.body;
    } else {
      EXPECT_EQ(reply.status, 400u);
      EXPECT_EQ(reply.body, not_found);
    }
  }

  // Releasing the close ends the program: the command reached the shell.
  ASSERT_TRUE(served.contains(kServedWalkClosingCommand));
  const testing::LoopbackReply closing = program.post_command(kServedWalkClosingCommand);
  if (closing.answered) {
    EXPECT_EQ(closing.body, "null");
  }
  EXPECT_EQ(program.wait_for_exit(), 0);
}

}  // namespace
}  // namespace kelvra::desktop::served_commands_test
