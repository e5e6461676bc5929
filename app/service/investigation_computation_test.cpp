#include "app/service/investigation_computation.h"

#include <optional>
#include <string>
#include <utility>

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

// The key of a kept reply is the text of one object; it is put together
// from its members' texts, and must be that object's text byte for byte.
TEST(InvestigationFingerprint, IsTheTextOfTheWholeKeyObject) {
  const json request = {{"requestId", "r-1"}, {"item", {{"itemId", "w"}}}, {"count", 256}, {"label", "é – 𝑥\n"}};
  const json inputs = {{"context", {{"bindings", {{{"value", "1/3"}}, {{"value", -2}}}}, {"weight", 0.5}}},
                       {"item", nullptr}};
  json arguments = request;
  arguments.erase("requestId");
  const json whole = {{"arguments", arguments}, {"inputs", inputs}, {"profile", "finite-probability-v1"}, {"version", 1}};
  EXPECT_EQ(investigation_fingerprint(read_item_request(request), inputs, "finite-probability-v1"), whole.dump());
  EXPECT_EQ(investigation_fingerprint(read_item_request(json::array({1})), json::object(), "p"),
            R"({"arguments":[1],"inputs":{},"profile":"p","version":1})");
}

// A domain whose operation counts its runs and answers the request's label
// beside a double and its inputs, as the investigations' replies hold texts,
// numbers and the captured context; the label "bad" is answered as a text
// that is not UTF-8.
int operation_runs = 0;

Result<json> label_context(const MathDocumentState&, const ItemRequest&) {
  return json{{"context", {{"id", "c-1"}, {"bindings", {{{"value", "1/3"}}}}}}};
}

Result<ItemOperationAnswer> label_operation(const MathDocumentState&, const ItemRequest& request,
                                            core::ComputationBudget&) {
  ++operation_runs;
  const json& label = request.as_received()["label"];
  return ItemOperationAnswer{
      .request = request,
      .inputs = {},
      .operation = "label",
      .profile_id = "label-v1",
      .result = json{{"label", label == "bad" ? json("\xff") : label}, {"weight", 0.1}, {"rows", {1, -2}}}};
}

Result<ItemOperationAnswer> label_operation_on_inputs(const MathDocumentState& state, const ItemRequest& request,
                                                      InvestigationInputs inputs, core::ComputationBudget& budget) {
  auto reply = label_operation(state, request, budget);
  reply->inputs = std::move(inputs);
  return reply;
}

// The same operation adding to the inputs it takes, as a data comparison
// adds its model's.
Result<ItemOperationAnswer> label_operation_adding_to_inputs(const MathDocumentState& state,
                                                             const ItemRequest& request, InvestigationInputs inputs,
                                                             core::ComputationBudget& budget) {
  (*inputs.value)["model"] = "m-1";
  inputs.text.clear();
  return label_operation_on_inputs(state, request, std::move(inputs), budget);
}

constexpr InvestigationDomain kLabelDomain{
    .profile = "label-v1", .context = label_context, .operation = label_operation, .recompute_partial = false};
constexpr InvestigationDomain kLabelOnInputsDomain{.profile = "label-v1",
                                                   .context = label_context,
                                                   .operation = label_operation,
                                                   .recompute_partial = false,
                                                   .operation_on_inputs = label_operation_on_inputs};
constexpr InvestigationDomain kLabelAddingToInputsDomain{.profile = "label-v1",
                                                         .context = label_context,
                                                         .operation = label_operation,
                                                         .recompute_partial = false,
                                                         .operation_on_inputs = label_operation_adding_to_inputs,
                                                         .kept_reply_holds_inputs = true};

// A reply is answered with its members written once, and a repeated request
// is answered from the kept reply with its own arguments: the text the
// window receives is, byte for byte, the one the operation's tree writes,
// whatever the caller did with an earlier answer, and it reads back as that
// tree. A reply whose text cannot be written is answered as its tree, which
// the writer refuses.
TEST(InvestigationBody, AnswersAndKeepsTheReplyWrittenOnce) {
  const auto kept_inputs = investigation_inputs_of(*label_context({}, read_item_request(json())));
  ASSERT_TRUE(kept_inputs);
  struct Case {
    const char* name;
    const InvestigationDomain* domain;
    const InvestigationInputs* inputs;
    const char* label;
  };
  const Case cases[] = {
      {"operation", &kLabelDomain, nullptr, "é – 𝑥 \"q\"\n"},
      {"on its inputs", &kLabelOnInputsDomain, nullptr, "é – 𝑥"},
      {"on kept inputs", &kLabelOnInputsDomain, &*kept_inputs, "é – 𝑥"},
      {"adding to its inputs", &kLabelAddingToInputsDomain, nullptr, "é – 𝑥"},
      {"not UTF-8", &kLabelOnInputsDomain, &*kept_inputs, "bad"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ComputationResultCache cache;
    boost::asio::thread_pool blocking(1);
    operation_runs = 0;
    auto arguments = [&](const char* request_id) {
      return json{{"requestId", request_id}, {"item", {{"itemId", "w"}}}, {"label", row.label}};
    };
    auto ask = [&](const char* request_id) {
      core::ComputationBudget budget = core::start_computation_budget();
      return run_investigation_body(*row.domain, {}, read_item_request(arguments(request_id)), budget, cache,
                                    blocking, row.inputs);
    };
    // The tree the operation answers for the request.
    auto tree = [&](const char* request_id) {
      core::ComputationBudget budget = core::start_computation_budget();
      const ItemRequest request = read_item_request(arguments(request_id));
      const int runs = operation_runs;
      auto reply = row.domain->operation_on_inputs != nullptr
                       ? row.domain->operation_on_inputs({}, request, *kept_inputs, budget)
                       : label_operation({}, request, budget);
      operation_runs = runs;
      return write_item_operation_answer(std::move(*reply));
    };

    auto first = ask("r-1");
    ASSERT_TRUE(first) << first.error().message;
    auto again = ask("r-2");
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(operation_runs, 1);
    if (std::string_view(row.label) == "bad") {
      EXPECT_FALSE(core::print_json_reply(*first));
      EXPECT_FALSE(core::prepared_json_text_of((*first)["result"]));
      EXPECT_FALSE(core::print_json_reply(*again));
      continue;
    }
    EXPECT_EQ(core::print_json_reply(*first), core::print_json_reply(tree("r-1")));
    (*first)["result"] = nullptr;
    first->erase("operation");
    EXPECT_EQ(core::print_json_reply(*again), core::print_json_reply(tree("r-2")));
    EXPECT_EQ(core::parse_prepared_json_texts(*ask("r-3")), tree("r-3"));
    EXPECT_EQ(operation_runs, 1);
  }
}

}  // namespace
}  // namespace kelvra::app
