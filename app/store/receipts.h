#pragma once

// Command receipts. Every notebook command is idempotent by its commandId:
// the answer of an applied command is kept in `commands` with a hash of the
// command, so a repeated request (a retry after a lost answer) gets the same
// answer back instead of applying the edit twice, and a different command
// under a used id is refused. Receipts keep references in place of bulky
// records (image assets, page review state, ink, drafts, mathematics); replay
// reads those records again by id.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/command_arguments.h"
#include "app/json/received_command.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Ids the front end sends are short keys, never free text: a bounded length
// keeps them cheap as primary keys and in every receipt.
inline constexpr std::size_t kRecordIdMaxLength = 128;
// The stored receipt form with references in place of bulky records; a
// receipt without this marker is replayed as stored.
inline constexpr int kCommandReceiptVersion = 2;

// 1 to 128 characters, each an ASCII letter, digit, "-" or "_"; otherwise
// invalid_request "The record identifier is invalid.".
Result<void> validate_record_id(std::string_view id);

// Lower-case hexadecimal SHA-256 of the compact text {"args":...,"command":...}
// of the arguments as received, with every object's keys in byte-wise
// order, so arguments that differ only in member order hash alike. A value
// nested too deeply to be written gives invalid_data.
Result<std::string> hash_command_payload(std::string_view command, const ReceivedCommand& received);

// The stored receipt of an answer (the answer itself is left as it is), or
// invalid_request "Missing stroke patch." when a source change has no
// `addedStrokes` array.
Result<nlohmann::json> write_command_receipt(const nlohmann::json& answer);
// The receipt's stored text, for an answer the caller owns: the math view,
// most of an answer and kept by the receipt as it is, is lent to the receipt
// instead of copied into it, and the answer is given back as it was.
Result<std::string> write_command_receipt_text(nlohmann::json& answer);

// Inserts the one `commands` row of an applied command; runs inside the
// command's transaction. A second row for the same id is refused by the
// primary key and reported as a storage failure. `notebook_id` is absent only
// for a command that has no notebook yet.
Result<void> store_insert_command_receipt(StoreConnection& connection, std::string_view command_id,
                                          std::optional<std::string_view> notebook_id,
                                          std::string_view payload_hash, const nlohmann::json& receipt);
// The same with the receipt's text already written.
Result<void> store_insert_command_receipt_text(StoreConnection& connection, std::string_view command_id,
                                               std::optional<std::string_view> notebook_id,
                                               std::string_view payload_hash, std::string text);

// Looks the command's `commandId` up before any transaction is opened:
// none when the id was never used (apply the command), the stored answer
// rebuilt from the current records when the hash matches, command_conflict
// when the id was used for another command. Writes nothing.
Result<std::optional<nlohmann::json>> replay_command_receipt(StoreConnection& connection, std::string_view command,
                                                             const ReceivedCommand& received);

}  // namespace kelvra::app
