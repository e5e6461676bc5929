// Every command name of the program, sent as the pages send it to the real
// shell behind the loopback host: a served name reaches its command, every
// other name is refused as not found.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "app/service/run_time.h"
#include "app/testing/temp_folder.h"
#include "desktop/platform/loopback_host.h"
#include "desktop/shell.h"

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

constexpr std::string_view kServedWalkToken = "served-walk-token";
// The one command that ends the host when it is served: it is sent last.
constexpr std::string_view kServedWalkClosingCommand = "finish_close";

struct ServedWalkReply {
  unsigned status = 0;
  std::string body;
  bool answered = false;
};

// The program as `kelvra --serve` runs it, over a temporary data folder.
class ServedWalkProgram {
 public:
  ServedWalkProgram() : run_time_(1, 2) {
    LoopbackHostOptions options;
    options.token = std::string(kServedWalkToken);
    std::promise<std::string> announced;
    options.on_listening = [&announced](const std::string& address) { announced.set_value(address); };
    host_ = make_loopback_host(std::move(options));

    ShellOptions shell_options;
    shell_options.identifier = "com.kelvra.app.notebook";
    shell_options.data_folder = folder_.path() / "data";
    shell_options.local_folder = folder_.path() / "local";
    shell_ = std::make_shared<Shell>(host_, std::move(shell_options), run_time_);

    auto address = announced.get_future();
    thread_ = std::thread([this, handlers = shell_handlers(shell_)] { status_ = host_->run(handlers); });
    if (address.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the host never listened";
      return;
    }
    const std::string text = address.get();
    const std::string prefix = "http://127.0.0.1:";
    port_ = static_cast<std::uint16_t>(std::stoi(text.substr(prefix.size())));
  }

  ~ServedWalkProgram() {
    if (!thread_.joinable()) return;
    // Without the shell the host's exit handler lets it go at once.
    shell_.reset();
    host_->request_exit(0);
    thread_.join();
  }

  ServedWalkReply post(std::string_view name) {
    namespace http = boost::beast::http;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::beast::error_code error;
    socket.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), port_), error);
    if (error) return {};
    http::request<http::string_body> request{http::verb::post, "/ipc/" + std::string(name), 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    request.set("X-Kelvra-Token", std::string(kServedWalkToken));
    request.body() = R"({"args":{}})";
    request.prepare_payload();
    http::write(socket, request, error);
    if (error) return {};
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response, error);
    if (error) return {};
    return {response.result_int(), response.body(), true};
  }

  // The host's exit status once it has ended by itself.
  int wait_for_exit() {
    thread_.join();
    return status_;
  }

 private:
  app::testing::TempFolder folder_;
  app::ServiceRunTime run_time_;
  WebHostHandle host_;
  ShellHandle shell_;
  std::thread thread_;
  int status_ = -1;
  std::uint16_t port_ = 0;
};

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

  ServedWalkProgram program;
  for (const auto name : kServedWalkCommandTable) {
    if (name == kServedWalkClosingCommand) continue;
    SCOPED_TRACE(std::string(name));
    const ServedWalkReply reply = program.post(name);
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
  const ServedWalkReply closing = program.post(kServedWalkClosingCommand);
  if (closing.answered) {
    EXPECT_EQ(closing.body, "null");
  }
  EXPECT_EQ(program.wait_for_exit(), 0);
}

}  // namespace
}  // namespace kelvra::desktop::served_commands_test
