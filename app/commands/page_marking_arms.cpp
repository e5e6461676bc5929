/*
 * Marks written mathematics for the command runner and keeps the markings of pages in the notebook
 * store. Writing, marking and amending a page take the same path: answer a repeat from its
 * receipt, read the command, check it against the store, run the marker, and save under the same
 * command. No store call is open while the marker runs. Marking loose lines and choosing lines
 * from a reading save no page marking, and the read commands look saved markings up.
 */
#include "app/commands/page_marking_arms.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/json/marking_json.h"
#include "app/json/page_marking_request.h"
#include "app/json/received_command.h"
#include "app/json/written_lines_request.h"
#include "app/json/review_load_request.h"
#include "app/marking/exercise_statement.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marking_memo.h"
#include "app/marking/page_lines.h"
#include "app/marking/page_marking_commands.h"
#include "app/marking/stroke_points.h"
#include "app/reading/page_reading.h"
#include "app/service/computation.h"
#include "app/store/notebook_creation.h"
#include "app/store/notebook_state.h"
#include "app/store/page_markings.h"
#include "app/store/receipts.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/json_box.h"
#include "core/json/member.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

// The practice exercise and lesson the command's page belongs to.
PracticeGivens practice_givens_of(const nlohmann::json& payload) {
  return practice_givens(core::json_member_or_null(payload, "practice"), core::json_member_or_null(payload, "lesson"));
}

// The marking a repeated command saved the first time, or none for a
// command id never used.
Result<std::optional<nlohmann::json>> replayed_marking(NotebookService& service, std::string_view name,
                                                       const ReceivedCommand& command) {
  return with_store(service, [&](NotebookStore& store) -> Result<std::optional<nlohmann::json>> {
    auto replayed = replay_command_receipt(store.connection, name, command);
    // An error and a command id without a receipt both go back as they are; the callers tell them
    // apart by testing the outer result and then the optional.
    if (!replayed || !*replayed) return replayed;
    const std::string* marking_id = core::json_text_member(**replayed, "markingId");
    // A receipt that holds a markingId and no exercises only points to a marking, so the marking
    // is read from the store. One that has exercises, or names no marking, is the answer itself:
    // {"markingId": "m1"} leads to a read, {"markingId": "m1", "exercises": []} goes back as it
    // is.
    if (marking_id == nullptr || core::json_member(**replayed, "exercises") != nullptr) return replayed;
    const ReadPageMarkingArguments named{.notebook_id = require_text_member(command.notebook_id, "notebookId"),
                                         .marking_id = *marking_id,
                                         .page_version_id = std::nullopt};
    auto marking = store_read_page_marking(store.connection, named);
    if (!marking) return std::unexpected(std::move(marking.error()));
    return std::optional<nlohmann::json>(std::move(*marking));
  });
}

// The notation row the page's notebook writes in.
Result<const core::Notation*> page_notebook_notation(StoreConnection& connection, const std::string& notebook_id) {
  const ItemVersionArguments ids{.notebook_id = notebook_id, .version_id = std::nullopt, .item_id = std::nullopt};
  return store_read_notebook_notation(connection, ids);
}

CommandAnswer save_marking(NotebookService& service, std::string_view name, const ReceivedMutation& command,
                           const PageMarking& marking) {
  return with_store(service, [&](NotebookStore& store) {
    return store_save_page_marking(store.connection, name, command, marking);
  });
}

Result<LineChange> read_line_change(const nlohmann::json& payload) {
  const auto malformed = [] { return std::unexpected(invalid_request_error(kAmendMalformed)); };
  const nlohmann::json& change = core::json_member_or_null(payload, "change");
  // The exercise stands beside the change in the payload, at and kind inside it, and at is
  // required for an append too. For example exercise 0 with at 2 and kind append becomes
  // LineChange{0, true, 2, text}; a kind other than replace or append is refused as malformed.
  const auto exercise = core::json_as_unsigned(core::json_member_or_null(payload, "exercise"));
  const auto at = core::json_as_unsigned(core::json_member_or_null(change, "at"));
  const std::string* kind = core::json_text_member(change, "kind");
  if (!exercise || !at || kind == nullptr || (*kind != "replace" && *kind != "append")) return malformed();
  auto text = read_written_line_text(change);
  if (!text) return std::unexpected(std::move(text.error()));
  return LineChange{*exercise, *kind == "append", *at, std::move(*text)};
}

// The notation a command names with `notation`, else the default one.
const core::Notation& named_notation(const nlohmann::json& args) {
  // A notation that is missing and one that is not text are treated alike: both ask for the
  // default.
  const std::string* code = core::json_text_member(args, "notation");
  return core::lookup_notation(code != nullptr ? std::optional<std::string_view>(*code) : std::nullopt);
}

}  // namespace

// Takes the guard by value, so it is held until the list is read and let go when the call ends. A
// guard that could not be had is passed in as its error and answered here, which spares the caller
// a check.
Result<nlohmann::json> list_page_markings_in_guard(Result<StoreGuard> guard, const PageMarkingListRange& range) {
  if (!guard) return std::unexpected(std::move(guard.error()));
  return store_list_page_markings(guard->connection(), range);
}

Task<CommandAnswer> read_page_marking_arm(ServiceHandle service, std::string, nlohmann::json args) {
  const ReadPageMarkingArguments read = read_page_marking_arguments(args);
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_read_page_marking(store.connection, read); });
}

Task<CommandAnswer> list_page_markings_arm(ServiceHandle service, std::string, nlohmann::json args) {
  const PageMarkingListRange range = read_page_marking_list_range(args);
  // The guard ends with this statement, so the store is free again while the account's count is
  // written.
  CommandAnswer answer = list_page_markings_in_guard(lock_notebook_store(*service), range);
  // The list of accounts shows how many pages each holds; a count that
  // cannot be kept, or a part of the list that does not tell the total,
  // leaves the last one.
  if (answer && answer->is_array()) {
    if (const auto total = listed_page_total(range, answer->size())) {
      (void)record_account_marking_count(service->account, *total);
    }
  }
  co_return answer;
}

Task<CommandAnswer> mark_lines_command(ServiceHandle service, std::string, nlohmann::json args,
                                       core::CancelFlag stop) {
  auto lines = read_lines_to_mark(args);
  if (!lines) co_return std::unexpected(std::move(lines.error()));
  std::vector<WrittenLine> group = std::move(*lines);
  const core::Notation& notation = named_notation(args);
  // The lines of an exercise Kelvra set are judged from its statement.
  const std::optional<std::string> statement = exercise_statement_of(args);
  // Asked before the group is cut or added to, because it decides both what is sent to the marker
  // and what is taken out of its answer.
  const bool from_statement = statement && statement_comes_first(group, *statement, notation);
  // As on a page, the student's first lines are judged and the others
  // answered unjudged; the statement they are judged from is never cut.
  const std::size_t count = group.size();
  if (group.size() > kMarkedLineLimit) group.resize(kMarkedLineLimit);
  // Put in after the cut, so the statement takes no place from the student's lines.
  if (from_statement) group = lines_after_statement(std::move(group), *statement);
  // The group's reply is kept with its marking; the key is taken before the
  // lines go to the marker.
  const std::string key = marking_memo_key(group, notation);
  std::vector<std::vector<WrittenLine>> groups;
  groups.push_back(std::move(group));
  MarkerLanes lanes(std::move(service));
  lanes.stop = std::move(stop);
  auto marked = co_await run_marker(std::move(lanes), std::move(groups), notation);
  if (!marked) co_return std::unexpected(std::move(marked.error()));
  // The kept marking is answered as it is unless the statement or unsent
  // lines change it, which a copy of it takes.
  const KeptMarking kept = std::move(marked->front());
  std::optional<GroupMarking> changed;
  if (from_statement || kept->lines.size() < count) {
    // The statement comes out first, so that count is held against the student's own lines only.
    // With 3 more lines than the limit, the marker saw 3 too few, and mark_unsent is told the full
    // count so that they are answered unjudged.
    changed = from_statement ? marking_without_statement(GroupMarking(*kept)) : *kept;
    mark_unsent(changed->lines, count);
  }
  // Each mark is written once, as the text the reply sends: the kept
  // marking's when it is answered as it is. A marking that cannot be sent so
  // takes the value's road, which refuses it in its own words: a marking
  // nested too deep is refused by a walk of that value that writes no text,
  // a text that is not UTF-8 by the reply writer.
  if (!changed) {
    // Only an unchanged marking may use the reply kept under its key: for a changed one that reply
    // would still hold the statement or leave out the unsent lines. Without a kept reply the code
    // goes on and writes one.
    if (const std::optional<core::JsonBox> reply = kept_marking_reply(key, kept)) co_return nlohmann::json(**reply);
  }
  const GroupMarking& answered = changed ? *changed : *kept;
  if (auto reply = wire_write_marker_answer_reply(answered)) co_return std::move(*reply);
  nlohmann::json answer = wire_write_marker_answer_value(answered);
  if (!core::json_value_text_size_within_depth(answer, core::kJsonMaxDepth)) {
    co_return std::unexpected(invalid_data_error());
  }
  co_return answer;
}

Task<CommandAnswer> write_page_command(ServiceHandle service, std::string name, nlohmann::json args) {
  const ReceivedMutation command = read_received_mutation(std::move(args));
  // A repeat is answered before its payload is read and before the marker runs, so sending a
  // command twice costs no second marking and saves none.
  auto replayed = replayed_marking(*service, name, command);
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);

  auto envelope = read_page_marking_mutation(name, command);
  if (!envelope) co_return std::unexpected(std::move(envelope.error()));
  const Mutation& mutation = **envelope;
  auto page = read_written_page(core::json_member_or_null(mutation.payload, "lines"));
  if (!page) co_return std::unexpected(std::move(page.error()));
  PracticeGivens givens = practice_givens_of(mutation.payload);

  // The command is checked and the notation found in one store call, so both see the same
  // notebook, and a command the store refuses does not reach the marker.
  auto notation_row = with_store(*service, [&](NotebookStore& store) -> Result<const core::Notation*> {
    if (auto checked = store_check_write_page(store.connection, mutation); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    return page_notebook_notation(store.connection, mutation.notebook_id);
  });
  if (!notation_row) co_return std::unexpected(std::move(notation_row.error()));
  const core::Notation& notation = **notation_row;

  // This marker call answers a marking and not a result, so there is no failure to pass on before
  // saving.
  const PageMarking marking = co_await mark_written_page(service, std::move(*page), std::move(givens), notation);
  // The notebook may have changed while the marker ran; the save is handed the whole received
  // command and not the outcome of the earlier check.
  co_return save_marking(*service, name, command, marking);
}

Task<CommandAnswer> mark_page_command(ServiceHandle service, std::string name, nlohmann::json args) {
  const ReceivedMutation command = read_received_mutation(std::move(args));
  auto replayed = replayed_marking(*service, name, command);
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);

  auto envelope = read_page_marking_mutation(name, command);
  if (!envelope) co_return std::unexpected(std::move(envelope.error()));
  const Mutation& mutation = **envelope;
  PracticeGivens givens = practice_givens_of(mutation.payload);
  struct Checked {
    PageMarkingSource source;
    const core::Notation* notation;
  };
  auto checked = with_store(*service, [&](NotebookStore& store) -> Result<Checked> {
    auto source = store_read_page_marking_source(store.connection, mutation);
    if (!source) return std::unexpected(std::move(source.error()));
    auto notation = page_notebook_notation(store.connection, mutation.notebook_id);
    if (!notation) return std::unexpected(std::move(notation.error()));
    return Checked{std::move(*source), *notation};
  });
  if (!checked) co_return std::unexpected(std::move(checked.error()));

  auto marked = co_await mark_page_reading(service, checked->source.reading, std::move(givens), *checked->notation);
  if (!marked) co_return std::unexpected(std::move(marked.error()));
  PageMarking marking = std::move(*marked);
  // The marker was given only the reading, so the page version, the extraction and the image it
  // came from are added here, before the save; without them the marking would not tell which page
  // it belongs to.
  marking.page_version_id = checked->source.page_version_id;
  marking.extraction_id = checked->source.extraction_id;
  marking.image = checked->source.image;
  co_return save_marking(*service, name, command, marking);
}

Task<CommandAnswer> amend_page_marking_command(ServiceHandle service, std::string name, nlohmann::json args) {
  const ReceivedMutation command = read_received_mutation(std::move(args));
  auto replayed = replayed_marking(*service, name, command);
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);

  auto envelope = read_page_marking_mutation(name, command);
  if (!envelope) co_return std::unexpected(std::move(envelope.error()));
  const Mutation& mutation = **envelope;
  auto change = read_line_change(mutation.payload);
  if (!change) co_return std::unexpected(std::move(change.error()));
  struct Checked {
    nlohmann::json marking;
    const core::Notation* notation;
  };
  auto checked = with_store(*service, [&](NotebookStore& store) -> Result<Checked> {
    auto marking = store_read_amendable_page_marking(store.connection, mutation);
    if (!marking) return std::unexpected(std::move(marking.error()));
    auto notation = page_notebook_notation(store.connection, mutation.notebook_id);
    if (!notation) return std::unexpected(std::move(notation.error()));
    return Checked{std::move(*marking), *notation};
  });
  if (!checked) co_return std::unexpected(std::move(checked.error()));
  // A stored marking that cannot be read is answered as invalid data, not as an invalid request,
  // because the command itself passed its checks.
  auto stored = core::read_json_value<PageMarking>(checked->marking);
  if (!stored) co_return std::unexpected(invalid_data_error());
  auto amended = co_await amend_page_marking(service, std::move(*stored), std::move(*change), *checked->notation);
  if (!amended) co_return std::unexpected(std::move(amended.error()));
  co_return save_marking(*service, name, command, *amended);
}

Result<WrittenReading> marking_read_reading(const nlohmann::json& payload, const core::Notation& notation) {
  if (!payload.is_object()) return std::unexpected(invalid_request_error("Supply the reading to choose from."));
  // A missing reading and one that is no object get the same words as a payload that is no object.
  // What is wrong inside the reading is left to read_page_reading.
  const auto reading = payload.find("reading");
  if (reading == payload.end() || !reading->is_object()) {
    return std::unexpected(invalid_request_error("Supply the reading to choose from."));
  }
  return read_page_reading(*reading, notation);
}

CommandAnswer choose_lines(const nlohmann::json& args) {
  const core::Notation& notation = named_notation(args);
  auto reading = marking_read_reading(args, notation);
  if (!reading) return std::unexpected(std::move(reading.error()));
  // Without strokes the reading keeps all its lines; with them only the lines under the strokes
  // stay.
  if (const auto strokes = read_stroke_texts(args)) keep_lines_under_strokes(*reading, read_stroke_points(*strokes));
  // The text is written only to see that it can be and is then dropped: a reading that has no JSON
  // text is refused here instead of failing later, when the reply is sent.
  if (!core::write_json_text(*reading)) return std::unexpected(invalid_data_error());
  return wire_write_written_reading_value(*reading);
}

// The handle goes unused, as the choice needs neither store nor marker.
Task<CommandAnswer> choose_lines_command(ServiceHandle, std::string, nlohmann::json args) {
  co_return choose_lines(args);
}

}  // namespace kelvra::app
