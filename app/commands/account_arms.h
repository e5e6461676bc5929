#pragma once

// The runner's arms of the account commands (app/service/account_commands.h):
// each reads its command's arguments once into the command's record and
// hands it to the command. The forwarded ones (the account's, the help and
// teaching commands and the live sessions') run through the account
// forward, which keeps the store slot on the account that is open once the
// command has run; account_forget, account_delete and account_carry_answer
// are the runner's own and do without it.

#include <filesystem>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/service/account_commands.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// The contact of a code or a sign-in: `to` trimmed when it is text (even
// when that leaves nothing); else the contact kept for the known account
// `account` of the data folder when it holds an at sign; else empty.
SignInArgs read_sign_in_args(const nlohmann::json& args, const std::filesystem::path& data);
EmailArgs read_email_args(const nlohmann::json& args);
LocaleArgs read_locale_args(const nlohmann::json& args);
LocalSetArgs read_local_set_args(const nlohmann::json& args);
LinkReadingsArgs read_link_readings_args(const nlohmann::json& args);

// The sign-in commands read their contact with the data folder.
Task<CommandAnswer> account_send_code_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> account_sign_in_arm(ServiceHandle service, std::string name, nlohmann::json args);

// The forward of an account command: `Read` reads the arguments into the
// record `Branch` takes, and the branch runs through run_account_command.
// The record and the branch are named before they are awaited: this
// compiler may destroy a temporary of an awaited call's arguments twice.
template <auto Read, auto Branch>
Task<CommandAnswer> account_forward_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto read = Read(args);
  Task<CommandAnswer> branch = Branch(service, std::move(read));
  co_return co_await run_account_command(std::move(service), std::move(branch));
}

// The forward of an account command that reads no argument.
template <auto Branch>
Task<CommandAnswer> account_forward_arm(ServiceHandle service, std::string, nlohmann::json) {
  Task<CommandAnswer> branch = Branch(service);
  co_return co_await run_account_command(std::move(service), std::move(branch));
}

Task<CommandAnswer> account_forget_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> account_delete_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> account_carry_answer_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
