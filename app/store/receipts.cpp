/*
 * Turns the answer of a notebook command into a compact receipt, stores it under the command's id,
 * and rebuilds the answer when the same command comes again. Writing swaps bulky records inside
 * `changes` for underscore-marked members and id references; replay walks the same parts and reads
 * those records back through the store. The two directions must therefore agree on member names,
 * reference types and the version marker. A command is first looked up by id and hash, and a
 * receipt is inserted only once it has been applied. Failures travel back as results, so a
 * half-rebuilt answer never reaches the caller.
 */
#include "app/store/receipts.h"

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/stored_readers.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/store/source_revisions.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/json/parse.h"
#include "core/text/sha256.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// The three columns come back in the order in which replay unpacks its row: notebook, hash,
// result.
constexpr std::string_view kSelectCommand = "SELECT notebook_id,payload_hash,result FROM commands WHERE id=?1";
// There is no column list, so the bound values must follow the table's own order: id, notebook,
// hash, result text. It is a plain insert, so a used id fails instead of overwriting the earlier
// receipt.
constexpr std::string_view kInsertCommand = "INSERT INTO commands VALUES(?1,?2,?3,?4)";
constexpr std::string_view kSelectStrokesUpTo =
    "SELECT data FROM strokes WHERE notebook_id=?1 AND rowid<=?2 ORDER BY rowid";

// The three image members of a page entry, in the order they are rewritten.
constexpr std::array<std::string_view, 3> kPageAssetKeys = {"original", "preview", "thumbnail"};

// The `id` member of a record as the answer held it, or null.
nlohmann::json id_of(const nlohmann::json& record) {
  // Non-objects and objects without an id both give null, so a caller can write a reference
  // without first checking what the answer held.
  if (!record.is_object()) return nullptr;
  const auto found = record.find("id");
  return found != record.end() ? *found : nlohmann::json(nullptr);
}

// Removes `key` from an object and answers what it held (null when absent).
nlohmann::json take_member(nlohmann::json& object, std::string_view key) {
  // An absent member and a member holding null look the same to the caller. The value is moved out
  // before the erase, because erasing destroys the element the iterator points to.
  const auto found = object.find(key);
  if (found == object.end()) return nullptr;
  nlohmann::json value = std::move(*found);
  object.erase(found);
  return value;
}

// The `data` text of one record of the notebook; a receipt without a
// notebook names no record.
Result<std::string> read_record_text(StoreConnection& connection, std::string_view table,
                                     const std::optional<std::string>& notebook_id, const std::string& id) {
  if (!notebook_id) return std::unexpected(record_not_in_notebook_error());
  return store_read_record_text(connection, table, *notebook_id, id);
}

// A record kept as the JSON it was stored as.
Result<nlohmann::json> read_record_value(StoreConnection& connection, std::string_view table,
                                         const std::optional<std::string>& notebook_id, const std::string& id) {
  // Only JSON syntax is checked here, not the record's shape. It serves image assets and page
  // review state, which go back into the answer exactly as parsed.
  auto text = read_record_text(connection, table, notebook_id, id);
  if (!text) return std::unexpected(std::move(text.error()));
  auto value = core::parse_json_value(*text);
  if (!value) return std::unexpected(invalid_data_error());
  return std::move(*value);
}

// A record read as its type and written again, so a replayed answer holds the
// same form a fresh answer would.
template <typename Record, typename Parse>
Result<nlohmann::json> read_typed_record(StoreConnection& connection, std::string_view table,
                                         const std::optional<std::string>& notebook_id, const std::string& id,
                                         Parse parse) {
  auto text = read_record_text(connection, table, notebook_id, id);
  if (!text) return std::unexpected(std::move(text.error()));
  // The parser given by the caller decides whether the stored text is a valid record. Text that no
  // longer reads as its type ends the replay with invalid_data instead of slipping into the
  // answer.
  core::JsonResult<Record> record = parse(*text);
  if (!record) return std::unexpected(invalid_data_error());
  return core::write_json_value(*record);
}

// One query per stroke, so the caller's id order decides the order of the strokes in the answer.
Result<nlohmann::json> read_stroke_value(StoreConnection& connection, const std::optional<std::string>& notebook_id,
                                         const std::string& id) {
  return read_typed_record<Stroke>(connection, "strokes", notebook_id, id,
                                   [](std::string_view text) { return core::read_json_text<Stroke>(text); });
}

// Replaces `slot` by the record its reference names, when the reference is
// text; any other reference stays as it is.
template <typename Ref>
Result<void> restore_generic_ref(StoreConnection& connection, std::string_view table,
                                 const std::optional<std::string>& notebook_id, nlohmann::json& slot,
                                 core::JsonBox Ref::* member) {
  // The member pointer picks which id of the reference type to use, so one function serves both
  // asset and review references. A slot that does not read as the reference type is also left
  // alone and counts as success; only a text id leads to a read, and only that read can fail.
  auto ref = core::read_json_value<Ref>(slot);
  if (!ref || !((*ref).*member)->is_string()) return {};
  auto record = read_record_value(connection, table, notebook_id, ((*ref).*member)->template get<std::string>());
  if (!record) return std::unexpected(std::move(record.error()));
  slot = std::move(*record);
  return {};
}

// Rebuilds the page entries first and the review last, editing the JSON in place. Anything without
// the expected shape is passed over: `pages` that is not an object, `entries` that is not an
// array, or an entry that is not an object.
Result<void> restore_pages(StoreConnection& connection, const std::optional<std::string>& notebook_id,
                           nlohmann::json& pages) {
  if (!pages.is_object()) return {};
  if (const auto entries = pages.find("entries"); entries != pages.end() && entries->is_array()) {
    for (auto& entry : *entries) {
      if (!entry.is_object()) continue;
      for (const auto key : kPageAssetKeys) {
        const auto slot = entry.find(key);
        if (slot == entry.end()) continue;
        // The slot is overwritten inside the entry, which keeps its other members. The first asset
        // that cannot be read stops the whole replay.
        auto restored =
            restore_generic_ref(connection, "image_assets", notebook_id, *slot, &ReceiptAssetRef::asset_id);
        if (!restored) return restored;
      }
    }
  }
  if (const auto review = pages.find("review"); review != pages.end()) {
    return restore_generic_ref(connection, "page_review_state", notebook_id, *review, &ReceiptReviewRef::review_id);
  }
  return {};
}

// Puts `revision` and `addedStrokes` back in place of the three underscore members. Unlike pages
// or mathematics, a source that is not an object is refused, since the writer never stores one in
// that form.
Result<void> restore_source(StoreConnection& connection, const std::optional<std::string>& notebook_id,
                            nlohmann::json& source) {
  if (!source.is_object()) return std::unexpected(invalid_request_error("Invalid source receipt."));
  // The bookkeeping members are taken out before anything is read, so none of them can remain in
  // the rebuilt answer.
  const nlohmann::json source_id = take_member(source, "_sourceId");
  nlohmann::json answered = take_member(source, "_revision");
  const nlohmann::json stroke_ids_value = take_member(source, "_strokeIds");
  // The ids must read as a list of texts. For example, ["s1","s2"] gives two stroke reads in that
  // order, while [] gives an empty `addedStrokes`.
  auto stroke_ids = core::read_json_value<std::vector<std::string>>(stroke_ids_value);
  if (!stroke_ids) return std::unexpected(invalid_data_error());
  // A revision kept as it was answered is used directly and needs no lookup. Only without one does
  // the source id matter, and then it must be text and the receipt must belong to a notebook.
  if (!answered.is_object()) {
    if (!source_id.is_string()) return std::unexpected(invalid_request_error("Invalid source receipt."));
    // A change row's list is rebuilt from its parents.
    auto revision = notebook_id ? store_resolve_source(connection, *notebook_id, source_id.get<std::string>())
                                : std::unexpected(record_not_in_notebook_error());
    if (!revision) return std::unexpected(std::move(revision.error()));
    answered = wire_write_source_revision_value((*revision)->revision);
  }
  nlohmann::json strokes = nlohmann::json::array();
  for (const auto& id : *stroke_ids) {
    auto stroke = read_stroke_value(connection, notebook_id, id);
    if (!stroke) return std::unexpected(std::move(stroke.error()));
    strokes.push_back(std::move(*stroke));
  }
  // Both members are set only after every read has succeeded.
  source["revision"] = std::move(answered);
  source["addedStrokes"] = std::move(strokes);
  return {};
}

// Shared by the two kinds of draft, which differ in table, record type and parser. The whole slot
// is replaced, so nothing of the reference survives in the answer.
template <typename Record, typename Parse>
Result<void> restore_draft(StoreConnection& connection, std::string_view table,
                           const std::optional<std::string>& notebook_id, nlohmann::json& slot, Parse parse) {
  // A draft reference has to carry a text id; here, unlike with page references, any other form is
  // an error and is not left in place.
  auto ref = core::read_json_value<ReceiptVersionRef>(slot);
  if (!ref || !ref->version_id->is_string()) return std::unexpected(invalid_request_error("Invalid draft receipt."));
  auto record = read_typed_record<Record>(connection, table, notebook_id, ref->version_id->get<std::string>(), parse);
  if (!record) return std::unexpected(std::move(record.error()));
  slot = std::move(*record);
  return {};
}

// The stored analysis of a math revision: result and evaluation, each null
// when none is stored.
Result<std::pair<nlohmann::json, nlohmann::json>> read_math_analysis(StoreConnection& connection,
                                                                     const std::string& math_id) {
  // Having no stored result is not a failure: the pair of nulls is returned. An evaluation is only
  // looked for beside a result, so it never appears alone.
  auto stored = store_load_math_result(connection, math_id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  std::pair<nlohmann::json, nlohmann::json> analysis{nullptr, nullptr};
  if (!*stored) return analysis;
  analysis.first = core::wire_write_math_result_value((*stored)->result);
  if ((*stored)->evaluation) analysis.second = wire_write_evaluation_value(*(*stored)->evaluation);
  return analysis;
}

// Rebuilds `revision`, `result` and `evaluation` from the math id and the flag the writer left.
// Mathematics that is not an object was stored unchanged and is returned unchanged.
Result<void> restore_mathematics(StoreConnection& connection, const std::optional<std::string>& notebook_id,
                                 nlohmann::json& mathematics) {
  if (!mathematics.is_object()) return {};
  // The writer always leaves both references; a receipt without them was
  // damaged after it was stored.
  if (!mathematics.contains("_mathId")) return std::unexpected(invalid_data_error());
  // The flag must be present and boolean. It is checked before either marker is removed, so
  // `get<bool>` below cannot meet another type.
  const auto has_result_member = mathematics.find("_hasResult");
  if (has_result_member == mathematics.end() || !has_result_member->is_boolean()) {
    return std::unexpected(invalid_data_error());
  }
  const bool has_result = has_result_member->get<bool>();
  const nlohmann::json math_id = take_member(mathematics, "_mathId");
  mathematics.erase("_hasResult");
  nlohmann::json revision = nullptr;
  // A null id is valid and means the answer had no revision; `revision` then goes back as null.
  if (math_id.is_string()) {
    auto read = read_typed_record<MathRevision>(connection, "mathematics", notebook_id,
                                                math_id.get<std::string>(),
                                                [](std::string_view text) { return wire_parse_math_revision(text); });
    if (!read) return std::unexpected(std::move(read.error()));
    revision = std::move(*read);
  }
  std::pair<nlohmann::json, nlohmann::json> analysis{nullptr, nullptr};
  // The flag records whether the first answer held a result. If it did not, the replay keeps null
  // even when an analysis has been stored for this revision since, so a retry sees what the first
  // caller saw.
  if (has_result && math_id.is_string()) {
    auto read = read_math_analysis(connection, math_id.get<std::string>());
    if (!read) return std::unexpected(std::move(read.error()));
    analysis = std::move(*read);
  }
  mathematics["revision"] = std::move(revision);
  mathematics["result"] = std::move(analysis.first);
  mathematics["evaluation"] = std::move(analysis.second);
  return {};
}

// Each part is restored only if its member is present, and other members such as the math view
// stay as stored. The first error ends the walk with `changes` partly rebuilt, which is harmless
// only because replay then drops the whole receipt.
Result<void> restore_changes(StoreConnection& connection, const std::optional<std::string>& notebook_id,
                             nlohmann::json& changes) {
  if (const auto pages = changes.find("pages"); pages != changes.end()) {
    auto restored = restore_pages(connection, notebook_id, *pages);
    if (!restored) return restored;
  }
  if (const auto source = changes.find("source"); source != changes.end()) {
    auto restored = restore_source(connection, notebook_id, *source);
    if (!restored) return restored;
  }
  if (const auto draft = changes.find("draft"); draft != changes.end()) {
    auto restored = restore_draft<DraftVersion>(connection, "draft_versions", notebook_id, *draft,
                                                [](std::string_view text) { return wire_parse_draft_version(text); });
    if (!restored) return restored;
  }
  if (const auto draft = changes.find("questionDraft"); draft != changes.end()) {
    auto restored = restore_draft<QuestionDraftVersion>(
        connection, "question_draft_versions", notebook_id, *draft,
        [](std::string_view text) { return wire_parse_question_draft_version(text); });
    if (!restored) return restored;
  }
  if (const auto mathematics = changes.find("mathematics"); mathematics != changes.end()) {
    return restore_mathematics(connection, notebook_id, *mathematics);
  }
  return {};
}

// Receipts written before references existed may mark the notebook's strokes
// by a row cutoff instead of holding them.
Result<void> restore_stroke_cutoff(StoreConnection& connection, const std::optional<std::string>& notebook_id,
                                   nlohmann::json& receipt) {
  // The marker is removed even when its value turns out not to be an unsigned number; the receipt
  // then goes back without a rebuilt `strokes` list.
  const nlohmann::json cutoff_value = take_member(receipt, "_strokeCutoff");
  const auto cutoff = core::json_as_unsigned(cutoff_value);
  if (!cutoff) return {};
  // Row ids are signed 64-bit, so a larger cutoff already covers every row.
  constexpr auto kMaxRowid = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Clamping comes before the cast so that a large value cannot turn negative and match no rows. A
  // cutoff of 9223372036854775808 becomes 9223372036854775807, while 40 stays 40.
  const auto bound = static_cast<std::int64_t>(*cutoff < kMaxRowid ? *cutoff : kMaxRowid);
  auto rows = store_query_rows(connection, kSelectStrokesUpTo, {notebook_id, bound});
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  nlohmann::json strokes = nlohmann::json::array();
  for (std::size_t i = 0; i < rows->size(); ++i) {
    auto text = rows->row(i).get<std::string>(0);
    if (!text) return std::unexpected(storage_error_to_app_error(std::move(text.error())));
    // Each row is read as a stroke and written again, the same round trip that strokes restored by
    // id go through.
    auto stroke = core::read_json_text<Stroke>(*text);
    if (!stroke) return std::unexpected(invalid_data_error());
    strokes.push_back(core::write_json_value(*stroke));
  }
  receipt["strokes"] = std::move(strokes);
  return {};
}

}  // namespace

// Checks length first and then each byte, stopping at the first one outside the allowed set: "a.b"
// fails at index 1. The explicit ranges do not depend on the locale, and the bytes of a non-ASCII
// character fall outside them.
Result<void> validate_record_id(std::string_view id) {
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  bool valid = !id.empty() && id.size() <= kRecordIdMaxLength;
  for (std::size_t i = 0; valid && i < id.size(); ++i) valid = allowed(id[i]);
  if (!valid) return std::unexpected(invalid_request_error("The record identifier is invalid."));
  return {};
}

// Command name and arguments are hashed together, so the same arguments sent under another command
// name do not match. For command "x" with arguments {"b":1,"a":2} the hashed text is
// {"args":{"a":2,"b":1},"command":"x"}. Stored hashes depend on this exact form; changing it would
// turn retries of earlier commands into conflicts.
Result<std::string> hash_command_payload(std::string_view command, const ReceivedCommand& received) {
  // Written straight into one text: the args of a data upload can be large,
  // and the wrapping object need not copy them.
  core::JsonTextWriter writer;
  writer.open('{');
  writer.key("args");
  core::JsonCodec<nlohmann::json>::write_text(received.as_received(), writer);
  writer.key("command");
  writer.string(command);
  writer.close('}');
  // The writer reports excessive depth through this flag, so it has to be asked before the text is
  // taken and hashed.
  if (writer.too_deep()) return std::unexpected(invalid_data_error());
  const std::string text = std::move(writer).take();

  return core::sha256_hex(text);
}

// Works on a copy and replaces bulky parts with references. Each form written here is read by a
// matching restore function above, so a change to one needs the same change in the other.
Result<nlohmann::json> write_command_receipt(const nlohmann::json& answer) {
  nlohmann::json receipt = answer;
  // An answer that is not an object has no place for the version marker; it is stored as it is,
  // and replay returns it just as directly.
  if (!receipt.is_object()) return receipt;
  receipt["_receiptVersion"] = kCommandReceiptVersion;
  // The marker sits on the outermost object, while the changes may lie one level down inside
  // `admission`. Replay looks in the same two places.
  const auto admission = receipt.find("admission");
  nlohmann::json& target = admission != receipt.end() ? *admission : receipt;
  if (!target.is_object()) return receipt;
  const auto changes_member = target.find("changes");
  if (changes_member == target.end() || !changes_member->is_object()) return receipt;
  nlohmann::json& changes = *changes_member;

  if (const auto pages = changes.find("pages"); pages != changes.end() && pages->is_object()) {
    if (const auto entries = pages->find("entries"); entries != pages->end() && entries->is_array()) {
      for (auto& entry : *entries) {
        if (!entry.is_object()) continue;
        for (const auto key : kPageAssetKeys) {
          const auto slot = entry.find(key);
          nlohmann::json id = slot != entry.end() ? id_of(*slot) : nlohmann::json(nullptr);
          // The old id was copied out above, before this assignment overwrites the slot. A missing
          // image also gets a reference, with a null id, so an entry object leaves here with all
          // three keys.
          entry[key] = core::write_json_value(ReceiptAssetRef{std::move(id)});
        }
      }
    }
    const auto review = pages->find("review");
    nlohmann::json id = review != pages->end() ? id_of(*review) : nlohmann::json(nullptr);
    (*pages)["review"] = core::write_json_value(ReceiptReviewRef{std::move(id)});
  }

  if (const auto source = changes.find("source"); source != changes.end()) {
    const auto added = source->is_object() ? source->find("addedStrokes") : source->end();
    // The object test comes first in this condition, so `end()` of a non-object source is never
    // compared against a found member.
    if (!source->is_object() || added == source->end() || !added->is_array()) {
      return std::unexpected(invalid_request_error("Missing stroke patch."));
    }
    // The ids are collected before `addedStrokes` is erased, in the order of the array, which is
    // the order replay reads them in.
    nlohmann::json stroke_ids = nlohmann::json::array();
    for (const auto& stroke : *added) stroke_ids.push_back(id_of(stroke));
    nlohmann::json revision = take_member(*source, "revision");
    source->erase("addedStrokes");
    // A revision answered as its change is small, and is kept as it was
    // answered, so that the command answers the same again; a whole list
    // is kept by its id.
    if (revision.is_object() && !revision.contains("activeStrokeIds")) {
      (*source)["_revision"] = std::move(revision);
    } else {
      (*source)["_sourceId"] = id_of(revision);
    }
    (*source)["_strokeIds"] = std::move(stroke_ids);
  }

  // Both drafts are reduced to a version id; replay tells them apart by key and picks the table
  // from it.
  for (const std::string_view key : {std::string_view("draft"), std::string_view("questionDraft")}) {
    if (const auto draft = changes.find(key); draft != changes.end()) {
      *draft = core::write_json_value(ReceiptVersionRef{id_of(*draft)});
    }
  }

  if (const auto mathematics = changes.find("mathematics"); mathematics != changes.end() && mathematics->is_object()) {
    nlohmann::json math_id = id_of(take_member(*mathematics, "revision"));
    // Only an object counts as a result, so a null or absent one gives false.
    const bool has_result = take_member(*mathematics, "result").is_object();
    // The evaluation leaves no marker of its own, since replay reads it together with the result.
    mathematics->erase("evaluation");
    (*mathematics)["_mathId"] = std::move(math_id);
    (*mathematics)["_hasResult"] = has_result;
  }
  return receipt;
}

namespace {

// The changes object of an answer, inside its admission when it has one.
nlohmann::json* answer_changes(nlohmann::json& answer) {
  // The pointer leads into the given answer and lets the caller edit it in place. Null means there
  // is no changes object at either level.
  if (!answer.is_object()) return nullptr;
  const auto admission = answer.find("admission");
  nlohmann::json& target = admission != answer.end() ? *admission : answer;
  if (!target.is_object()) return nullptr;
  const auto changes = target.find("changes");
  return changes != target.end() && changes->is_object() ? &*changes : nullptr;
}

}  // namespace

// Same receipt as above, but the math view is moved through it and never copied. The answer is
// altered while this runs and is whole again on return, whether or not a text was produced.
Result<std::string> write_command_receipt_text(nlohmann::json& answer) {
  nlohmann::json* changes = answer_changes(answer);
  // Without changes this is only a placeholder iterator; the null test in the next condition comes
  // first, so it is never compared.
  const auto view = changes != nullptr ? changes->find("mathDocument") : nlohmann::json::iterator();
  if (changes == nullptr || view == changes->end()) {
    auto receipt = write_command_receipt(answer);
    if (!receipt) return std::unexpected(std::move(receipt.error()));
    auto text = core::write_json_text(*receipt);
    if (!text) return std::unexpected(invalid_data_error());
    return std::move(*text);
  }
  nlohmann::json lent = std::move(*view);
  // The moved-from member is erased as well, so the copy made for the receipt carries neither the
  // view nor a leftover null.
  changes->erase(view);
  auto receipt = write_command_receipt(answer);
  // Starts as the failure, so a receipt that cannot be written as text needs no branch of its own.
  Result<std::string> text = std::unexpected(invalid_data_error());
  if (!receipt) {
    // The error is stored and not returned at once, because the view still has to go back into the
    // answer below.
    text = std::unexpected(std::move(receipt.error()));
  } else if (nlohmann::json* receipt_changes = answer_changes(*receipt); receipt_changes != nullptr) {
    nlohmann::json& kept_view = (*receipt_changes)["mathDocument"];
    kept_view = std::move(lent);
    if (auto written = core::write_json_text(*receipt)) text = std::move(*written);
    // The view may be taken back only after the text is written; any earlier and the stored
    // receipt would lack it.
    lent = std::move(kept_view);
  }
  (*changes)["mathDocument"] = std::move(lent);
  return text;
}

Result<void> store_insert_command_receipt_text(StoreConnection& connection, std::string_view command_id,
                                               std::optional<std::string_view> notebook_id,
                                               std::string_view payload_hash, std::string text) {
  // The values are bound in the column order that the insert statement relies on.
  auto inserted = store_execute(connection, kInsertCommand, {command_id, notebook_id, payload_hash, std::move(text)});
  if (!inserted) return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  return {};
}

// For a receipt already in reference form. It only writes the text and hands over, so both ways of
// storing share one insert.
Result<void> store_insert_command_receipt(StoreConnection& connection, std::string_view command_id,
                                          std::optional<std::string_view> notebook_id,
                                          std::string_view payload_hash, const nlohmann::json& receipt) {
  auto text = core::write_json_text(receipt);
  if (!text) return std::unexpected(invalid_data_error());
  return store_insert_command_receipt_text(connection, command_id, notebook_id, payload_hash, std::move(*text));
}

// The checks run from cheap to costly: the id's form, then the lookup, then the hash, then the
// rebuild. Arguments are hashed only when the id has been used before, so a new command does not
// pay for it here.
Result<std::optional<nlohmann::json>> replay_command_receipt(StoreConnection& connection, std::string_view command,
                                                             const ReceivedCommand& received) {
  auto command_id = require_text_member(received.command_id, "commandId");
  if (!command_id) return std::unexpected(std::move(command_id.error()));
  if (auto valid = validate_record_id(*command_id); !valid) return std::unexpected(std::move(valid.error()));

  auto row = store_query_row_if_any<std::optional<std::string>, std::string, std::string>(connection, kSelectCommand,
                                                                                         {*command_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  // An empty optional is a success that tells the caller to apply the command; it differs from a
  // receipt whose stored value is JSON null.
  if (!*row) return std::optional<nlohmann::json>();
  // The notebook comes from the stored row, not from the request, and may be absent. Records are
  // then looked up in the notebook the command was first applied to.
  const auto& [notebook_id, stored_hash, result_text] = **row;

  auto hash = hash_command_payload(command, received);
  if (!hash) return std::unexpected(std::move(hash.error()));
  // Compared before the receipt is parsed, so a reused id learns nothing of the earlier answer.
  if (*hash != stored_hash) {
    return std::unexpected(
        new_app_error("command_conflict", "This command identity has already been used for different content."));
  }

  auto parsed = core::parse_json_value(result_text);
  if (!parsed) return std::unexpected(invalid_data_error());
  nlohmann::json receipt = std::move(*parsed);
  if (!receipt.is_object()) return std::optional<nlohmann::json>(std::move(receipt));

  const auto version = receipt.find("_receiptVersion");
  if (version != receipt.end() && *version == kCommandReceiptVersion) {
    // The marker belongs to storage and was not in the first answer, so it is removed before the
    // answer goes back.
    receipt.erase(version);
    const auto admission = receipt.find("admission");
    nlohmann::json& target = admission != receipt.end() ? *admission : receipt;
    if (target.is_object()) {
      if (const auto changes = target.find("changes"); changes != target.end() && changes->is_object()) {
        // Edits the changes inside the receipt. One record that can no longer be read fails the
        // whole replay, and no answer with gaps is returned.
        auto restored = restore_changes(connection, notebook_id, *changes);
        if (!restored) return std::unexpected(std::move(restored.error()));
      }
    }
  } else if (receipt.contains("_strokeCutoff")) {
    // Reached only by receipts without the current marker. Those that have no cutoff either skip
    // both branches and are returned as stored.
    auto restored = restore_stroke_cutoff(connection, notebook_id, receipt);
    if (!restored) return std::unexpected(std::move(restored.error()));
  }
  return std::optional<nlohmann::json>(std::move(receipt));
}

}  // namespace kelvra::app
