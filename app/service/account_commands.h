#pragma once

// The account commands: signing in with a mailed code and out again, the
// account as the product's service holds it (its e-mail address, locale and
// deletion), the accounts known on this device with their own values, and
// the carry question and readings of the open account. Each name has its
// own row in the command table; most go through one forward, which keeps
// the store slot on the account that is open once the command has run.
//
// Arguments are read once, at the edge (app/commands/account_arms.h), into
// a record per command, which the command here takes. A failure of the
// service is an answer ({"ok": false, "refused": …}), never an error;
// errors are local failures only. The session token goes into
// the Authorization header of a request and nowhere else.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/account/account_state.h"
#include "app/providers/account_requests.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// account_send_code and account_sign_in. The contact: `to` trimmed when it
// is text (even when that leaves nothing); else the contact kept for the
// known account `account` of the data folder when it holds an at sign; else
// empty.
struct SignInArgs {
  std::string contact;
  std::string code;  // sign-in only: as given, not trimmed
  std::string device_name;
  std::optional<std::string> locale, zone;
};

// account_email and account_email_confirm: an address that is not one is
// absent.
struct EmailArgs {
  std::optional<std::string> to;
  std::string code;  // trimmed
};

struct LocaleArgs {
  std::optional<std::string> locale;
};

struct LocalSetArgs {
  std::optional<std::string> account;
  core::JsonBox values = core::JsonBox::object();  // the changes; anything else is none
  bool moved_seen = false;
};

struct LinkReadingsArgs {
  std::string notebook_id;
  std::vector<std::int64_t> requests;  // whole numbers that fit 64 bits, in order
};

// Sends the request, with the held session token when it asks for one. No
// reply is an outcome, never an error.
Task<ServiceOutcome> send_to_service(ServiceHandle service, ServiceRequest request);

// Sends the request with the held session token (when there is one) and
// answers as call_account_service does: a reply saying the session is over
// signs the device out here first, and a failure of that is the answer.
Task<CommandAnswer> call_signed_in(ServiceHandle service, ServiceRequest request);

// Runs the branch of one account command, then makes the store slot follow
// the open account; a failed alignment replaces the branch's answer, value or
// error.
Task<CommandAnswer> run_account_command(ServiceHandle service, Task<CommandAnswer> branch);

// Makes the signed-in account the current one: the store slot is emptied
// and stays locked while the account's folder is entered (at the first
// sign-in the device's store moves into it) and its store is opened, so
// that a command arriving meanwhile waits for the account's store instead
// of finding none.
Result<void> switch_to_account(NotebookService& service, const AccountEntry& entry);

Task<CommandAnswer> account_send_code(ServiceHandle service, SignInArgs read);
Task<CommandAnswer> account_sign_in(ServiceHandle service, SignInArgs read);
Task<CommandAnswer> account_sign_out(ServiceHandle service);
Task<CommandAnswer> account_status(ServiceHandle service);
Task<CommandAnswer> account_view(ServiceHandle service);
Task<CommandAnswer> account_email(ServiceHandle service, EmailArgs read);
Task<CommandAnswer> account_email_confirm(ServiceHandle service, EmailArgs read);
Task<CommandAnswer> account_locale(ServiceHandle service, LocaleArgs read);
Task<CommandAnswer> account_list(ServiceHandle service);
Task<CommandAnswer> account_local(ServiceHandle service);
Task<CommandAnswer> account_local_set(ServiceHandle service, LocalSetArgs read);
Task<CommandAnswer> account_link_readings(ServiceHandle service, LinkReadingsArgs read);

// The commands the runner carries out itself, without the forward.
// account_forget tells the service that this device lets the account `id`
// go (with a proof signed by that account's device key), signs out first
// when it is the current one, and removes the account's folder.
// account_delete removes the account at the service and, once it is gone
// there, from the device. The carry answer (only while the question is
// open, else "unasked") starts the carry-up when `keep`; any other answer
// sets the device's store aside under its dated name with the declined
// mark, for the purge to remove once its keeping time is up.
Task<CommandAnswer> account_forget(ServiceHandle service, std::string id);
Task<CommandAnswer> account_delete(ServiceHandle service);
Task<CommandAnswer> account_carry_answer(ServiceHandle service, bool keep);

}  // namespace kelvra::app
