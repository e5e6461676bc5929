/*
 * Puts questions about an item to the context's document and shapes the replies for the caller.
 * Relation checks, including those that confirm a slip's right line or the links of a chain, go
 * through check_relation, which counts them and may be answered from two stores in the context:
 * one keyed by the whole question, the other by the question without its conclusion. The remaining
 * questions go straight to the document, and their failures become an empty or null result. The
 * coroutines hold the context and the item by reference, so both must outlive the task.
 */
#include "app/marking/document_questions.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/item_request.h"
#include "app/reading/written_lines.h"
#include "core/expr.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"

namespace kelvra::app {

// A conclusion as it was read, paired with the record that established it, so that another
// spelling of the same statement can reuse the record. It stands outside the unnamed namespace
// because the context's read_replies holds pointers to it.
struct ReadIdentityReply {
  std::shared_ptr<const core::ScalarReading> statement;
  std::shared_ptr<const OperationRecord> record;
};

namespace {

// The identity question the context asks of the item: its answer flag and
// the statement in force go with every relation check.
IdentityQuestion identity_question_of(const MarkerContext& context, const ItemRef& item,
                                      std::string conclusion, std::string relation) {
  return IdentityQuestion{item_naming_of(item), std::move(conclusion), std::move(relation), context.answer,
                          context.statement_in_force, context.condition_in_force};
}

// Whether the reply was established by comparing the evaluations of the
// item and of the conclusion as read, and so by nothing else of its text.
bool established_by_evaluations(const OperationRecord& record) {
  // A witness, a rule or another method would mean the reply may rest on more than the two
  // evaluations, and then it must not be reused for a differently written conclusion.
  return record.outcome == "established" && !record.witness && !record.rule &&
         (record.method == "polynomialIdentity" || record.method == "exactSolutionSetComparison");
}

// The record of an identity question; one asked before in this judging, or
// one whose conclusion reads as the same statement as a conclusion
// established before, is answered as it was, and a new answer is kept.
Result<std::shared_ptr<const OperationRecord>> ask_identity(MarkerContext& context, const IdentityQuestion& question) {
  std::string key = identity_question_key(question);
  // An exact repeat is settled here without reading the conclusion at all.
  if (const auto kept = context.identity_replies.find(key); kept != context.identity_replies.end()) {
    return kept->second;
  }
  // The prefix only names the symbols, so statements read under none are
  // the same exactly when they are under the item's scope. The conclusion is
  // read at most once, though both the search and the keeping may ask.
  std::optional<core::MathOutcome<std::shared_ptr<const core::ScalarReading>>> reading;
  const auto read_conclusion = [&]() -> std::shared_ptr<const core::ScalarReading> {
    if (!reading) reading.emplace(core::share_scalar_reading(question.conclusion));
    // A conclusion that does not read gives null, and both users below then skip the sharing; the
    // question itself still goes to the document.
    return *reading ? **reading : nullptr;
  };
  // The conclusion is left empty so that questions differing in nothing else share one key. Item,
  // relation, answer flag, interval and condition stay in it, since a change in any of them could
  // change the reply.
  std::string same = identity_question_key(
      IdentityQuestion{question.item, {}, question.relation, question.answer, question.interval, question.condition});
  if (const auto read = context.read_replies.find(same); read != context.read_replies.end()) {
    if (const std::shared_ptr<const core::ScalarReading> statement = read_conclusion()) {
      for (const std::shared_ptr<const ReadIdentityReply>& reply : read->second) {
        // Equal pointers settle the match cheaply; otherwise the items read are compared by value.
        if (reply->statement == statement || reply->statement->item == statement->item) {
          // The reply is also kept under this spelling's full key, so the next exact repeat is
          // found by the first lookup.
          context.identity_replies.emplace(std::move(key), reply->record);
          return reply->record;
        }
      }
    }
  }
  auto answer = context.document.ask(question);
  // Errors are not kept, so asking the same question again reaches the document again.
  if (!answer) return std::unexpected(std::move(answer.error()));
  context.identity_replies.emplace(std::move(key), answer->record);
  // Other replies, a refutation for example, stay under their exact key alone and are not shared
  // between spellings.
  if (answer->record && established_by_evaluations(*answer->record)) {
    if (std::shared_ptr<const core::ScalarReading> statement = read_conclusion()) {
      context.read_replies[std::move(same)].push_back(
          std::make_shared<const ReadIdentityReply>(ReadIdentityReply{std::move(statement), answer->record}));
    }
  }
  return std::move(answer->record);
}

// The text after the first ":" of a symbol id, the whole id without one.
std::string symbol_name_of_text(const std::string& id) {
  const std::size_t colon = id.find(':');
  return colon == std::string::npos ? id : id.substr(colon + 1);
}

}  // namespace

nlohmann::json RelationAnswer::reply() const {
  return record ? write_operation_record(*record) : nlohmann::json(nullptr);
}

const nlohmann::json& RelationAnswer::witness() const { return witness_of(record.get()); }

// The null is static so that a reference can be returned in either case. A reference to a real
// witness lives only as long as the record that holds it.
const nlohmann::json& witness_of(const OperationRecord* record) {
  static const nlohmann::json none = nullptr;
  return record != nullptr && record->witness ? **record->witness : none;
}

std::string symbol_name_of_id(const nlohmann::json& symbol_id) {
  if (!symbol_id.is_string()) return {};
  return symbol_name_of_text(symbol_id.get_ref<const std::string&>());
}

// A failed question and a step without a name look the same to the caller: both give nullopt.
Task<std::optional<std::string>> ask_step_name(MarkerContext& context, const ItemRef& item,
                                               std::string conclusion) {
  auto name = context.document.ask(NameStepQuestion{item_naming_of(item), std::move(conclusion)});
  co_return name ? std::move(*name) : std::nullopt;
}

Task<RelationAnswer> check_relation(MarkerContext& context, const ItemRef& item, std::string conclusion,
                                     std::string relation) {
  // Counted before asking, so replies taken from the context's stores and failed questions count
  // as well.
  ++context.questions;
  auto reply = ask_identity(context, identity_question_of(context, item, std::move(conclusion), std::move(relation)));
  if (!reply) {
    std::string code = reply.error().code.empty() ? std::string("invalid_request") : reply.error().code;
    // An empty outcome marks a question that failed, as against one that was judged; the code is
    // then never empty.
    co_return RelationAnswer{"", std::move(code), nullptr};
  }
  const OperationRecord& record = **reply;
  RelationAnswer answer{record.outcome, {}, nullptr};
  // The diagnostic's code wins when there is one; otherwise the code repeats the outcome, as in
  // "established" for both.
  answer.code = record.diagnostic && !record.diagnostic->code.empty() ? record.diagnostic->code : answer.outcome;
  answer.record = std::move(*reply);
  co_return answer;
}

Task<RelationAnswer> check_equivalent(MarkerContext& context, const ItemRef& item, std::string conclusion) {
  co_return co_await check_relation(context, item, std::move(conclusion), "equivalent");
}

// The relation serves only to check the proposed right line against the item, and that check adds
// one to the context's questions. If it fails, the slip is still returned, with "right" set to
// null.
Task<std::optional<core::JsonBox>> find_line_slip(MarkerContext& context, const ItemRef& item,
                                                     std::string conclusion, std::string relation, bool formula) {
  if (context.says_no_solution) co_return std::nullopt;
  auto found = context.document.ask(SlipQuestion{item_naming_of(item), std::move(conclusion), formula});
  if (!found || !*found) co_return std::nullopt;
  SlipAnswer& slip = **found;
  if (slip.right) {
    std::string right_line = written_line_to_expression(*slip.right, context.notation);
    RelationAnswer checked = co_await check_relation(context, item, std::move(right_line), std::move(relation));
    // A right line the notebook cannot confirm is not offered.
    if (checked.outcome != "established") (*slip.slip)["right"] = nullptr;
  }
  co_return std::move(slip.slip);
}

Task<core::JsonBox> check_item_value(MarkerContext& context, const ItemRef& item, core::BoundedRational value) {
  auto result = context.document.ask(ValueQuestion{item_naming_of(item), std::move(value)});
  co_return result ? std::move(*result) : core::JsonBox(nullptr);
}

// The chain is given whole or not at all: each link line is checked against the starting item, not
// against the line before it, and the first one not established drops the chain.
Task<std::optional<nlohmann::json>> find_small_steps(MarkerContext& context, const ItemRef& item,
                                                     std::string conclusion, std::optional<std::string> student) {
  auto found = context.document.ask(SmallStepsQuestion{item_naming_of(item), std::move(conclusion), std::move(student)});
  if (!found || !*found || !(*found)->has_links) co_return std::nullopt;
  for (const std::string& line : (*found)->link_lines) {
    RelationAnswer checked = co_await check_equivalent(context, item, written_line_to_expression(line, context.notation));
    if (checked.outcome != "established") co_return std::nullopt;
  }
  co_return std::move(*(*found)->chain);
}

// Checks a chain the caller already has and returns it unchanged when it holds. The text behind
// `established` must stay alive until the task ends, since the view is read again after each
// co_await.
Task<std::optional<core::StepChain>> check_small_step_links(MarkerContext& context, const ItemRef& item,
                                                           core::StepChain chain, std::string_view established) {
  if (chain.links.empty()) co_return std::nullopt;
  for (const core::StepLink& link : chain.links) {
    // Links without a line have nothing to check, and the line the caller already knows to be
    // established is not asked again. An empty `established` skips no line.
    if (!link.line || (!established.empty() && *link.line == established)) continue;
    RelationAnswer checked =
        co_await check_equivalent(context, item, written_line_to_expression(*link.line, context.notation));
    if (checked.outcome != "established") co_return std::nullopt;
  }
  co_return chain;
}

Task<std::optional<ItemSolutions>> solve_item(MarkerContext& context, const ItemRef& item) {
  auto solved = context.document.ask(SolveQuestion{item_naming_of(item)});
  if (!solved || !*solved) co_return std::nullopt;
  SolveAnswer& answer = **solved;
  co_return ItemSolutions{std::move(answer.set), symbol_name_of_text(answer.target_symbol_id),
                          std::move(answer.rational_values)};
}

// The reply's "kind" tells the two shapes apart: "expression" carries the expanded "latex",
// "solutions" the set, the symbol's name without its prefix, and the exact values.
Task<std::optional<core::JsonBox>> solve_or_expand(MarkerContext& context, const ItemRef& item, bool solve) {
  if (!solve) {
    auto expanded = context.document.ask(ExpandQuestion{item_naming_of(item)});
    if (!expanded || !*expanded) co_return std::nullopt;
    co_return nlohmann::json{{"kind", "expression"}, {"latex", std::move(**expanded)}};
  }
  std::optional<ItemSolutions> solved = co_await solve_item(context, item);
  if (!solved) co_return std::nullopt;
  nlohmann::json exact_values = nlohmann::json::array();
  for (core::JsonBox& value : solved->values) exact_values.push_back(std::move(*value));
  co_return nlohmann::json{{"kind", "solutions"},
                           {"set", std::move(solved->set)},
                           {"symbol", std::move(solved->symbol)},
                           {"values", std::move(exact_values)}};
}

}  // namespace kelvra::app
