#pragma once

// Small helpers the tutor's requests and its worker share: stored messages as
// chat turns, the stored names of how a tutor answer ended, and the
// rebuilding of a list gathered from its far end.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/tutor_json.h"
#include "app/providers/chat_stream.h"
#include "app/providers/tutor_chat_body.h"

namespace kelvra::app {

// The chat turn of one stored message, or none when its text is empty (a
// tutor answer that never received text says nothing to the model). Only the
// stored role "tutor" speaks as "assistant"; every other role is "user".
std::optional<TutorHistoryEntry> tutor_history_entry_from_message(const TutorMessage& message);

// The chat turns of the messages, in their order, the empty ones left out.
std::vector<TutorHistoryEntry> tutor_message_to_chat_turn(std::span<const TutorMessage> messages);

// How a finished tutor message ended, and why.
enum class TutorStatus { Complete, Incomplete, Failed, Canceled, Interrupted };
enum class TutorTerminalReason {
  Stop,
  Length,
  Filtered,
  ProviderInterrupted,
  ProtocolIncomplete,
  NetworkError,
  UserCanceled,
  AppStopped,
  ResponseLimit,
};

// The stored names: "complete", "incomplete", "failed", "canceled",
// "interrupted".
std::string_view tutor_status_name(TutorStatus status);
// The stored names: "stop", "length", "filtered", "provider_interrupted",
// "protocol_incomplete", "network_error", "user_canceled", "app_stopped",
// "response_limit".
std::string_view tutor_terminal_reason_name(TutorTerminalReason reason);

// How a chat answer that reached its end is stored: a complete answer as
// "complete", a cut one as "incomplete", one of only white space as "failed";
// its reason is the finish reason the model gave.
TutorStatus tutor_status_of(ChatOutcome outcome);
TutorTerminalReason tutor_terminal_reason_of(ChatFinishReason reason);

// Appends the items last first: a list gathered from its newest end back
// into reading order. The element type is the list's, so this header needs
// only the JSON library's declarations.
template <typename T>
void append_reversed(std::span<const std::type_identity_t<T>> items, std::vector<T>& out) {
  out.insert(out.end(), items.rbegin(), items.rend());
}

}  // namespace kelvra::app
