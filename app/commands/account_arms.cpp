/*
 * Turns the JSON arguments of the account commands into typed records and hands these to the
 * commands. The readers report no error: a member that is absent or of the wrong kind leaves an
 * empty text, no value, false or an empty list in the record. The two sign-in arms also need the
 * data folder for their contact, so they read it from the service first and then run their branch
 * through run_account_command. The other three arms await their command directly.
 */
#include "app/commands/account_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/account/contact.h"
#include "app/account/known_accounts.h"
#include "core/json/member.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

std::optional<std::string> token_member(const json& args, std::string_view key) {
  auto text = core::json_optional_text(args, key);
  return text ? read_token_text(*text) : std::nullopt;
}

// Only a JSON true counts: 1, "true", null and an absent member all give false. The boolean test
// must come before get<bool>, which throws on another type.
bool is_true_member(const json& args, std::string_view key) {
  const json* value = core::json_member(args, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

}  // namespace

SignInArgs read_sign_in_args(const json& args, const std::filesystem::path& data) {
  SignInArgs read;
  if (auto to = core::json_optional_text(args, "to")) {
    read.contact = core::trimmed_utf8(*to);
  } else if (auto account = core::json_optional_text(args, "account")) {
    auto kept = known_account_contact(data, *account);
    if (kept && kept->find('@') != std::string::npos) read.contact = std::move(*kept);
  }
  // An absent code or device name ends up the same as an empty one, while locale and zone below
  // stay optional and keep the difference.
  read.code = core::json_optional_text(args, "code").value_or(std::string());
  read.device_name = core::json_optional_text(args, "deviceName").value_or(std::string());
  read.locale = token_member(args, "locale");
  read.zone = token_member(args, "zone");
  return read;
}

EmailArgs read_email_args(const json& args) {
  EmailArgs read;
  if (auto to = core::json_optional_text(args, "to")) read.to = read_email_text(*to);
  if (auto code = core::json_optional_text(args, "code")) read.code = core::trimmed_utf8(*code);
  return read;
}

LocaleArgs read_locale_args(const json& args) { return {token_member(args, "locale")}; }

LocalSetArgs read_local_set_args(const json& args) {
  LocalSetArgs read;
  read.account = core::json_optional_text(args, "account");
  if (const json* values = core::json_member(args, "values"); values != nullptr && values->is_object()) {
    read.values = *values;
  }
  read.moved_seen = is_true_member(args, "movedSeen");
  return read;
}

LinkReadingsArgs read_link_readings_args(const json& args) {
  LinkReadingsArgs read;
  read.notebook_id = core::json_optional_text(args, "notebookId").value_or(std::string());
  const json* requests = core::json_member(args, "requests");
  if (requests == nullptr || !requests->is_array()) return read;
  for (const json& value : *requests) {
    // An element that gives no signed number is dropped without leaving a gap, so a position in
    // the record can differ from the one in the JSON array.
    if (auto number = core::json_as_signed(value)) read.requests.push_back(*number);
  }
  return read;
}

// Named values before the await, as in the forward.
Task<CommandAnswer> account_send_code_arm(ServiceHandle service, std::string, json args) {
  auto read = read_sign_in_args(args, service->account.folder());
  // The handle is passed on without a move here because the next line still needs it.
  Task<CommandAnswer> branch = account_send_code(service, std::move(read));
  co_return co_await run_account_command(std::move(service), std::move(branch));
}

Task<CommandAnswer> account_sign_in_arm(ServiceHandle service, std::string, json args) {
  auto read = read_sign_in_args(args, service->account.folder());
  Task<CommandAnswer> branch = account_sign_in(service, std::move(read));
  co_return co_await run_account_command(std::move(service), std::move(branch));
}

Task<CommandAnswer> account_forget_arm(ServiceHandle service, std::string, json args) {
  // An absent id is no refusal here: it reaches account_forget as an empty text.
  std::string id = core::json_optional_text(args, "id").value_or(std::string());
  co_return co_await account_forget(std::move(service), std::move(id));
}

Task<CommandAnswer> account_delete_arm(ServiceHandle service, std::string, json) {
  co_return co_await account_delete(std::move(service));
}

Task<CommandAnswer> account_carry_answer_arm(ServiceHandle service, std::string, json args) {
  co_return co_await account_carry_answer(std::move(service), is_true_member(args, "keep"));
}

}  // namespace kelvra::app
