/*
 * Carries out the account commands: each reads or changes the account state kept on the device,
 * and many first put a request to the product's service. A request goes out through
 * send_to_service, which leaves the reply to its caller, or through call_signed_in, which also
 * signs the device out when the session is over. The held token is read at the moment of sending,
 * so commands that end a session send first and forget it afterwards. Whenever the open account
 * changes, the store slot has to follow, either through run_account_command or by the command's
 * own call.
 */
#include "app/service/account_commands.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/account/carry_marks.h"
#include "app/account/contact.h"
#include "app/account/device_key.h"
#include "app/account/known_accounts.h"
#include "app/providers/account_requests.h"
#include "app/providers/carry_upload.h"
#include "app/store/notebook_store.h"
#include "core/json/codec_value.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kNotAnAccountName = "The account's name is not one.";

// Null means that args is no object or lacks the key; a key holding a JSON null still gives a
// pointer. The pointer leads into args and must not outlive it.
const json* member(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

// A value of another type counts as absent, so a reply with a number for its locale is treated
// like one without a locale.
std::optional<std::string> text_member(const json& args, std::string_view key) {
  const json* value = member(args, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Nothing but a JSON true counts: 1, "true" and a missing key all give false.
bool is_true_member(const json& args, std::string_view key) {
  const json* value = member(args, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

json refusal(std::string_view word) { return json{{"ok", false}, {"refused", word}}; }

json ok_answer() { return json{{"ok", true}}; }

std::optional<std::string> session_of(const NotebookService& service) {
  return account_snapshot_state(service.account).session_token;
}

// with_session only records that a token is wanted. The token itself is not put in the request
// here but read by send_to_service.
ServiceRequest request_of(HttpMethod method, std::string path, std::optional<json> body, bool with_session) {
  return ServiceRequest{.method = method,
                        .path = std::move(path),
                        .body = std::move(body),
                        .timeout = kServiceRequestTimeout,
                        .with_session = with_session};
}

// The refusal of a reply; a reply saying the session is over signs the
// device out here first, and a failure of that is the answer.
CommandAnswer signed_out_checked_refusal(NotebookService& service, const ServiceOutcome& outcome) {
  if (is_signed_out_reply(outcome)) {
    if (auto forgotten = account_forget_session(service.account); !forgotten) {
      return std::unexpected(std::move(forgotten.error()));
    }
  }
  return build_refusal_answer(outcome);
}

json status_answer(const NotebookService& service) {
  return json{{"ok", true}, {"status", account_status_answer(service.account)}};
}

Task<CommandAnswer> delete_at_service(ServiceHandle service) {
  ServiceRequest request = request_of(HttpMethod::Delete, "/v1/account", std::nullopt, true);
  const ServiceOutcome outcome = co_await send_to_service(service, std::move(request));
  // The status may be read only once is_success_reply has passed, hence the order of the two
  // tests. Just a 204 confirms the deletion; after any other outcome the session on the device is
  // left as it was.
  if (!is_success_reply(outcome) || outcome->status != 204) co_return build_refusal_answer(outcome);
  if (auto forgotten = account_forget_session(service->account); !forgotten) {
    co_return std::unexpected(std::move(forgotten.error()));
  }
  co_return status_answer(*service);
}

}  // namespace

// What an awaited call takes is made into named values first, here and in
// every caller: this compiler may destroy a temporary of an awaited call's
// arguments twice.
Task<ServiceOutcome> send_to_service(ServiceHandle service, ServiceRequest request) {
  // A shared pointer of its own keeps the client alive for as long as the request is under way.
  std::shared_ptr<const AccountClient> client = service->account_client;
  std::optional<std::string> session;
  if (request.with_session) session = session_of(*service);
  co_return co_await send_service_request(std::move(client), std::move(request), std::move(session));
}

Task<CommandAnswer> call_signed_in(ServiceHandle service, ServiceRequest request) {
  std::shared_ptr<const AccountClient> client = service->account_client;
  // The token is read whatever the request's with_session says, unlike in send_to_service.
  std::optional<std::string> session = session_of(*service);
  // The handler keeps its own copy of the handle, as it is called only after the reply has come.
  SignedOutHandler on_signed_out = [service] { return account_forget_session(service->account); };
  co_return co_await call_account_service(std::move(client), std::move(request), std::move(session),
                                          std::move(on_signed_out));
}

Task<CommandAnswer> run_account_command(ServiceHandle service, Task<CommandAnswer> branch) {
  CommandAnswer answer = co_await std::move(branch);
  // Runs after a branch that failed as well, because a command may have changed the open account
  // before failing: a sign-in drops the old session before its code is tried.
  if (auto aligned = align_store_with_account(*service); !aligned)
    co_return std::unexpected(std::move(aligned.error()));
  co_return answer;
}

Result<void> switch_to_account(NotebookService& service, const AccountEntry& entry) {
  auto slot = empty_store_slot(service);
  if (!slot) return std::unexpected(std::move(slot.error()));
  // A failure from here on returns with the slot already emptied; the alignment in
  // run_account_command then brings it back in line with whichever account is open.
  if (auto entered = enter_account(service.account, entry); !entered) return entered;
  return align_slot_with_account(service, **slot);
}

Task<CommandAnswer> account_send_code(ServiceHandle service, SignInArgs read) {
  // The service mails what it is given: nothing that is not an address or
  // a number goes out.
  if (!is_sendable_contact(read.contact)) co_return refusal("contact");
  json body{{"to", read.contact}};
  if (read.locale) body["locale"] = *read.locale;
  ServiceRequest request = request_of(HttpMethod::Post, "/v1/codes", std::move(body), false);
  const ServiceOutcome outcome = co_await send_to_service(service, std::move(request));
  // Success is exactly 204 here; another status, even a 200, goes to build_refusal_answer.
  if (is_success_reply(outcome) && outcome->status == 204) co_return ok_answer();
  co_return build_refusal_answer(outcome);
}

Task<CommandAnswer> account_sign_in(ServiceHandle service, SignInArgs read) {
  // The session held so far is dropped before the new code is tried, so a refused code leaves the
  // device signed out. If it cannot be dropped, no request is sent.
  if (session_of(*service)) {
    if (auto forgotten = account_forget_session(service->account); !forgotten) {
      co_return std::unexpected(std::move(forgotten.error()));
    }
  }
  // The key is found by the contact, since the account's id is not known until the service
  // replies. The same path goes into the entry below, so it has to be worked out before the
  // contact is moved there.
  const fs::path key_path = device_key_path(service->account, read.contact);
  std::string key_text;
  {
    // The loaded key lives only inside this block: its public text is copied out, and the key
    // itself is gone before the coroutine waits for the service.
    auto key = load_device_key(key_path);
    if (!key) co_return std::unexpected(std::move(key.error()));
    key_text = key->public_text();
  }
  json body{{"to", read.contact}, {"code", read.code}, {"device_key", key_text}, {"device_name", read.device_name}};
  if (read.locale) body["locale"] = *read.locale;
  if (read.zone) body["zone"] = *read.zone;
  ServiceRequest request = request_of(HttpMethod::Post, "/v1/sessions", std::move(body), false);
  const ServiceOutcome outcome = co_await send_to_service(service, std::move(request));
  if (!is_success_reply(outcome) || outcome->status != 200) co_return build_refusal_answer(outcome);

  const json& reply = outcome->body;
  const json* session = member(reply, "session");
  // The token goes into a request header: one that could not is not kept.
  if (session == nullptr || !session->is_string() || !is_session_token(session->get_ref<const std::string&>())) {
    co_return refusal("service");
  }
  const json account = reply.is_object() && reply.contains("account") ? reply["account"] : json(nullptr);
  // The type is tested first because get_ref throws on a value that is not a string. A bad id is
  // an error while a bad token is a refusal, but at both points no account has been entered yet.
  if (!account.is_string() || !is_account_id(account.get_ref<const std::string&>())) {
    co_return std::unexpected(new_app_error(kAccountUnavailableCode, kNotAnAccountName));
  }
  AccountEntry entry{.id = account.get<std::string>(),
                     .session = session->get<std::string>(),
                     .contact = std::move(read.contact),
                     .locale = text_member(reply, "locale"),
                     .key_path = key_path};
  // Nothing before this call makes the account the current one, so the status in the answer below
  // must be read after it.
  if (auto switched = switch_to_account(*service, entry); !switched) {
    co_return std::unexpected(std::move(switched.error()));
  }
  co_return json{{"ok", true}, {"status", account_status_answer(service->account)}, {"account", account}};
}

Task<CommandAnswer> account_sign_out(ServiceHandle service) {
  // Sent while the session is still held, because send_to_service reads the token when it runs.
  // The outcome is dropped on purpose: the device signs out even when the service cannot be
  // reached.
  ServiceRequest request = request_of(HttpMethod::Delete, "/v1/sessions", std::nullopt, true);
  (void)co_await send_to_service(service, std::move(request));
  if (auto forgotten = account_forget_session(service->account); !forgotten) {
    co_return std::unexpected(std::move(forgotten.error()));
  }
  co_return status_answer(*service);
}

Task<CommandAnswer> account_status(ServiceHandle service) { co_return account_status_answer(service->account); }

Task<CommandAnswer> account_view(ServiceHandle service) {
  ServiceRequest request = request_of(HttpMethod::Get, "/v1/account", std::nullopt, true);
  request.reply_reader = [](const json& body) { return reply_names_text(body, "id"); };
  const ServiceOutcome outcome = co_await send_to_service(service, std::move(request));
  if (!is_success_reply(outcome) || outcome->status != 200) co_return signed_out_checked_refusal(*service, outcome);
  // Viewing can also change local state, through the locale in the reply; no result of this is
  // looked at, so it does not affect the answer.
  account_keep_view_locale(service->account, outcome->body);
  co_return json{{"ok", true}, {"account", outcome->body}};
}

Task<CommandAnswer> account_email(ServiceHandle service, EmailArgs read) {
  if (!read.to) co_return refusal("contact");
  ServiceRequest request = request_of(HttpMethod::Post, "/v1/account/email", json{{"to", *read.to}}, true);
  co_return co_await call_signed_in(service, std::move(request));
}

Task<CommandAnswer> account_email_confirm(ServiceHandle service, EmailArgs read) {
  if (!read.to) co_return refusal("contact");
  ServiceRequest request =
      request_of(HttpMethod::Post, "/v1/account/email/confirm", json{{"to", *read.to}, {"code", read.code}}, true);
  CommandAnswer answer = co_await call_signed_in(service, std::move(request));
  // Two kinds of failure pass through unchanged: an error, and an answer whose "ok" is not true.
  // The contact kept on the device changes only after the service has confirmed the new address.
  if (!answer || !is_true_member(*answer, "ok")) co_return answer;
  if (auto kept = account_set_contact(service->account, *read.to); !kept) {
    co_return std::unexpected(std::move(kept.error()));
  }
  // The row's shown form and digest follow, so the next sign-in with the
  // new address finds the account's key.
  known_account_set_contact(service->account, *read.to);
  co_return answer;
}

Task<CommandAnswer> account_locale(ServiceHandle service, LocaleArgs read) {
  if (!read.locale) co_return refusal("locale");
  ServiceRequest request = request_of(HttpMethod::Put, "/v1/account/locale", json{{"locale", *read.locale}}, true);
  const ServiceOutcome outcome = co_await send_to_service(service, std::move(request));
  // Both 200 and 204 are accepted, as nothing is read from the body. The device keeps the locale
  // only after this test, so a refusal leaves the old one in place.
  if (!is_success_reply(outcome) || (outcome->status != 200 && outcome->status != 204)) {
    co_return signed_out_checked_refusal(*service, outcome);
  }
  // The locale can be moved now because the request was given a copy of it.
  if (auto kept = account_set_locale(service->account, std::move(*read.locale)); !kept) {
    co_return std::unexpected(std::move(kept.error()));
  }
  co_return ok_answer();
}

Task<CommandAnswer> account_list(ServiceHandle service) {
  json answer = core::write_json_value(account_list_answer(service->account.folder()));
  // Pages made on this device before any account are in no account yet:
  // the first account that enters is asked about them. The sign-in screen
  // says so, and needs their count.
  if (account_service_origin(service->account)) {
    const std::filesystem::path store = service->account.folder() / kNotebookDatabaseFileName;
    // A count that fails is shown as 0. Without a service origin the key is left out altogether,
    // which is not the same as a count of 0.
    answer["deviceNotebooks"] = count_store_notebooks(store).value_or(0);
  }
  co_return answer;
}

Task<CommandAnswer> account_local(ServiceHandle service) { co_return account_local_answer(service->account); }

Task<CommandAnswer> account_local_set(ServiceHandle service, LocalSetArgs read) {
  const auto folder = current_account_folder(service->account);
  const auto id = current_account_id(service->account);
  if (!folder || !id) co_return refusal("signed_out");
  // An absent account never equals the id, which is known to be present here, so it is refused
  // too. This keeps values meant for one account from being written to another that has been
  // opened since.
  if (read.account != id) co_return refusal("account");
  if (auto written = write_local_values(*folder, read.values, read.moved_seen); !written) {
    co_return std::unexpected(std::move(written.error()));
  }
  co_return ok_answer();
}

Task<CommandAnswer> account_link_readings(ServiceHandle service, LinkReadingsArgs read) {
  // Checked before anything is recorded, so a place that does not fit leaves no readings behind.
  if (!reading_place_fits(read.notebook_id)) co_return refusal("place");
  if (auto recorded = record_readings(service->account, read.requests, read.notebook_id); !recorded) {
    co_return std::unexpected(std::move(recorded.error()));
  }
  co_return ok_answer();
}

Task<CommandAnswer> account_forget(ServiceHandle service, std::string id) {
  const auto current = current_account_id(service->account);
  const bool is_current = current && *current == id;
  const fs::path& data = service->account.folder();
  // An account that is not open has no session here to speak for it, so the notice to the service
  // is signed with that account's own device key instead.
  if (account_service_origin(service->account) && !is_current) {
    if (const auto folder = known_account_folder(data, id)) {
      std::error_code missing;
      // Without a key file there is nothing to sign with, and the notice is skipped. The
      // error-code form reports a failed lookup as false rather than throwing.
      if (fs::is_regular_file(*folder / kDeviceKeyFile, missing)) {
        std::optional<json> proof;
        // A key that does not load leaves the proof empty, and the account is still forgotten. The
        // key goes out of scope before the request is awaited.
        if (auto key = load_device_key(*folder / kDeviceKeyFile)) {
          proof = wire_write_device_proof_value(make_device_proof(*key, id, unix_time_now()));
        }
        // The service may not hear of it; the device lets the account go
        // all the same.
        if (proof) {
          ServiceRequest request = request_of(HttpMethod::Post, "/v1/devices/gone", std::move(proof), false);
          (void)co_await send_to_service(service, std::move(request));
        }
      }
    }
  }
  if (is_current) {
    // As in signing out, the request has to go before the session is forgotten, and its outcome
    // does not hold up the rest.
    ServiceRequest request = request_of(HttpMethod::Delete, "/v1/sessions", std::nullopt, true);
    (void)co_await send_to_service(service, std::move(request));
    if (auto forgotten = account_forget_session(service->account); !forgotten) {
      co_return std::unexpected(std::move(forgotten.error()));
    }
  }
  // This command aligns the slot itself, and has to do so before the account's folder is removed,
  // so that the slot no longer holds a store from that folder.
  if (auto aligned = align_store_with_account(*service); !aligned)
    co_return std::unexpected(std::move(aligned.error()));
  co_return forget_known_account(service->account, id);
}

Task<CommandAnswer> account_delete(ServiceHandle service) {
  // Read before the deletion, which forgets the session when it succeeds; the clean-up afterwards
  // still needs the id.
  const auto id = current_account_id(service->account);
  CommandAnswer answer = co_await delete_at_service(service);
  if (!answer || !is_true_member(*answer, "ok") || !id) co_return answer;
  // The account is gone at the service: what is left of it here goes too,
  // and a failure to clean up does not change the answer.
  (void)empty_store_slot(*service);
  (void)forget_known_account(service->account, *id);
  co_return answer;
}

Task<CommandAnswer> account_carry_answer(ServiceHandle service, bool keep) {
  const auto folder = current_account_folder(service->account);
  // Being signed out is an error here, whereas account_local_set answers it with a refusal.
  if (!folder) co_return std::unexpected(signed_out_error());
  // The question is a file in the account's folder: its presence means that the question was asked
  // and is unanswered. If the lookup fails it counts as not asked, and nothing is changed.
  const fs::path question = resolve_app_file(*folder, kCarryQuestionFile);
  std::error_code ignored;
  // Only a question still open is answered: one never asked, one answered
  // already, or one whose carry-up is under way changes nothing. Acting
  // without one would set aside a store nobody was asked about.
  if (!fs::exists(question, ignored) || fs::exists(*folder / kCarriedMarkFile, ignored) ||
      service->carry_running.load()) {
    co_return refusal("unasked");
  }
  // Removed before either branch acts, so that a second answer finds no question and gets
  // "unasked".
  fs::remove(question, ignored);
  if (keep) {
    // The carry-up is not awaited, so the answer says only that the choice was taken, not that the
    // pages have arrived.
    start_carry_up(service);
    co_return ok_answer();
  }
  // A broken slot may still hold a store that is written to: the pages are
  // not set aside while it might.
  if (auto emptied = empty_store_slot(*service); !emptied) co_return std::unexpected(std::move(emptied.error()));
  // The account's pages are its service's from now on; the device's own
  // store moves aside under a dated name, kept until its time is up and
  // purged by a later start.
  const json mark{{"at", unix_time_now()}, {"declined", true}, {"notebooks", 0}, {"photographs", 0}};
  // The mark has zero counts because nothing was carried up, and "declined" tells it apart from a
  // mark left by a real carry-up. The slot has been emptied by now, so the store is not in use
  // while it is set aside.
  if (auto set_aside = mark_store_carried(*folder, mark); !set_aside)
    co_return std::unexpected(std::move(set_aside.error()));
  // A declined carry is announced with the "carried" kind as well, with 0 notebooks, and only
  // after the store has been set aside.
  service->events(json{{"kind", "carried"}, {"notebooks", 0}});
  co_return ok_answer();
}

}  // namespace kelvra::app
