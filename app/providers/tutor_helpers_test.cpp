/*
 * Checks how stored messages become chat turns, and that a list gathered newest first is appended
 * in reading order.
 */
#include "app/providers/tutor_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::app::tutor_helpers_test {
namespace {

// Every message gets the same id, which is harmless because a chat turn does not carry it.
TutorMessage stored(std::string role, std::string text, std::optional<std::string> revision, std::string status) {
  TutorMessage message;
  message.id = "m";
  message.role = std::move(role);
  message.text = std::move(text);
  message.math_revision_id = std::move(revision);
  message.status = std::move(status);
  return message;
}

TEST(TutorHelpers, StoredMessagesBecomeChatTurnsWithoutTheEmptyOnes) {
  const std::vector<TutorMessage> messages = {
      stored("user", "Why?", "r1", "complete"),
      stored("tutor", "", "r1", "failed"),
      stored("tutor", "Because.", std::nullopt, "incomplete"),
      stored("Tutor", "Capital T.", std::nullopt, "complete"),
      stored("assistant", "Not our role name.", std::nullopt, "complete"),
  };
  // Five messages give four turns: the empty tutor answer is gone. The role is compared exactly,
  // so "Tutor" and even "assistant" come out as "user".
  const std::vector<TutorHistoryEntry> expected = {
      {"user", "Why?", "r1", "complete"},
      {"assistant", "Because.", std::nullopt, "incomplete"},
      {"user", "Capital T.", std::nullopt, "complete"},
      {"user", "Not our role name.", std::nullopt, "complete"},
  };
  EXPECT_EQ(tutor_message_to_chat_turn(messages), expected);
  EXPECT_EQ(tutor_history_entry_from_message(messages[1]), std::nullopt);
}

TEST(TutorHelpers, PutsItemsGatheredBackwardsBackInReadingOrder) {
  nlohmann::json::array_t out = {"first"};
  const std::vector<nlohmann::json> newest_first = {3, 2, 1};
  // The element type is taken from `out` alone, which lets the vector convert to a span. The item
  // already in `out` stays in front, and 3, 2, 1 follows it as 1, 2, 3.
  append_reversed(newest_first, out);
  EXPECT_EQ(nlohmann::json(out), nlohmann::json::parse(R"(["first",1,2,3])"));
}

}  // namespace
}  // namespace kelvra::app::tutor_helpers_test
