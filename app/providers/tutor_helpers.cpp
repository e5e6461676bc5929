/*
 * Turns stored tutor messages into chat turns, and the end of a chat answer into the status and
 * reason it is stored under. An outcome passes through `tutor_status_of` and then
 * `tutor_status_name`; a finish reason takes the matching pair. The switches have no default
 * label, so a compiler that warns about unhandled enumerators can point out a new one, and the
 * return after each switch answers for a value outside the enumeration. The names are views of
 * string literals and stay valid for the whole run.
 */
#include "app/providers/tutor_helpers.h"

namespace kelvra::app {

// Only a text of length zero is dropped; one of white space still becomes a turn.
std::optional<TutorHistoryEntry> tutor_history_entry_from_message(const TutorMessage& message) {
  if (message.text.empty()) return std::nullopt;
  return TutorHistoryEntry{message.role == "tutor" ? "assistant" : "user", message.text, message.math_revision_id,
                           message.status};
}

std::vector<TutorHistoryEntry> tutor_message_to_chat_turn(std::span<const TutorMessage> messages) {
  std::vector<TutorHistoryEntry> turns;
  // Room for every message, an upper bound, since the empty ones add no turn.
  turns.reserve(messages.size());
  for (const TutorMessage& message : messages) {
    if (auto turn = tutor_history_entry_from_message(message)) turns.push_back(std::move(*turn));
  }
  return turns;
}

std::string_view tutor_status_name(TutorStatus status) {
  switch (status) {
    case TutorStatus::Complete:
      return "complete";
    case TutorStatus::Incomplete:
      return "incomplete";
    case TutorStatus::Failed:
      return "failed";
    case TutorStatus::Canceled:
      return "canceled";
    case TutorStatus::Interrupted:
      return "interrupted";
  }
  return "failed";
}

std::string_view tutor_terminal_reason_name(TutorTerminalReason reason) {
  switch (reason) {
    case TutorTerminalReason::Stop:
      return "stop";
    case TutorTerminalReason::Length:
      return "length";
    case TutorTerminalReason::Filtered:
      return "filtered";
    case TutorTerminalReason::ProviderInterrupted:
      return "provider_interrupted";
    case TutorTerminalReason::ProtocolIncomplete:
      return "protocol_incomplete";
    case TutorTerminalReason::NetworkError:
      return "network_error";
    case TutorTerminalReason::UserCanceled:
      return "user_canceled";
    case TutorTerminalReason::AppStopped:
      return "app_stopped";
    case TutorTerminalReason::ResponseLimit:
      return "response_limit";
  }
  return "protocol_incomplete";
}

// Gives three of the five statuses: Canceled and Interrupted do not follow from an outcome and
// have to be set elsewhere.
TutorStatus tutor_status_of(ChatOutcome outcome) {
  switch (outcome) {
    case ChatOutcome::Complete:
      return TutorStatus::Complete;
    case ChatOutcome::Partial:
      return TutorStatus::Incomplete;
    case ChatOutcome::Empty:
      return TutorStatus::Failed;
  }
  return TutorStatus::Failed;
}

// NetworkError, UserCanceled, AppStopped and ResponseLimit are not reachable from a finish reason.
// Other shares ProtocolIncomplete with the fallback.
TutorTerminalReason tutor_terminal_reason_of(ChatFinishReason reason) {
  switch (reason) {
    case ChatFinishReason::Stop:
      return TutorTerminalReason::Stop;
    case ChatFinishReason::Length:
      return TutorTerminalReason::Length;
    case ChatFinishReason::ContentFilter:
      return TutorTerminalReason::Filtered;
    case ChatFinishReason::ProviderInterrupted:
      return TutorTerminalReason::ProviderInterrupted;
    case ChatFinishReason::Other:
      return TutorTerminalReason::ProtocolIncomplete;
  }
  return TutorTerminalReason::ProtocolIncomplete;
}

}  // namespace kelvra::app
