#pragma once

// Test support: a small in-memory math document to run registered
// operations on, with its items in three contexts (plain, with a given value
// and an evaluation argument, with an assumption), and the requests that
// name its items, and the check of a run's record against an expected one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/math_document_state.h"
#include "app/foundation/item_refs.h"
#include "app/json/errors_json.h"
#include "app/operations/registered_operations.h"
#include "app/testing/scalar_items.h"
#include "core/json/codec_value.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app::testing {

inline nlohmann::json exact_value(std::int64_t numerator, std::int64_t denominator = 1) {
  return core::wire_write_rational_value(
      core::rational_from_parts(std::to_string(numerator), std::to_string(denominator)).value());
}

// Items by version id: "linear" 2x + 4 = 0, "quadratic" x^2 - 5x + 6 = 0,
// "squares" x^2 - 9 = 0, "expression" x^2 - 9, "no-real-factor" x^2 + 1 = 0,
// "free" x^2 - a = 0 (a unknown), "given" x^2 - a = 0 with a = 4 and the
// argument 3, "assumed" x - a = 0 with a = 4 under the assumption a > 0,
// "sine" sen(x) = 0, "one" x = 1, "doubled" 2x + 2, "no-meaning" without a meaning, "no-context" without a
// context.
struct OperationDocument {
  MathDocumentState state;

  OperationDocument() {
    state.notebook_id = "nb";
    state.contexts.push_back(context_of("ctx", {}));
    Context given = context_of("ctx-given", {nlohmann::json{{"symbolId", "s:a"}, {"value", exact_value(4)}}});
    given.evaluation_argument = nlohmann::json{{"value", exact_value(3)}};
    state.contexts.push_back(std::move(given));
    Context assumed = context_of("ctx-assumed", {nlohmann::json{{"symbolId", "s:a"}, {"value", exact_value(4)}}});
    assumed.assumptions.push_back(ItemRef{"item-positive", "positive"});
    state.contexts.push_back(std::move(assumed));

    add("linear", "2x + 4 = 0", "ctx");
    add("quadratic", "x^2 - 5x + 6 = 0", "ctx");
    add("squares", "x^2 - 9 = 0", "ctx");
    add("expression", "x^2 - 9", "ctx");
    add("no-real-factor", "x^2 + 1 = 0", "ctx");
    add("free", "x^2 - a = 0", "ctx");
    add("given", "x^2 - a = 0", "ctx-given");
    add("positive", "a > 0", "ctx-given");
    add("assumed", "x - a = 0", "ctx-assumed");
    add("sine", "sen(x) = 0", "ctx");
    add("one", "x = 1", "ctx");
    add("doubled", "2x + 2", "ctx");
    add("no-meaning", "", "ctx");
    add("no-context", "x = 1", "");
  }

  const Item& item(std::string_view version_id) const {
    for (const Item& item : state.items) {
      if (item.id == version_id) return item;
    }
    ADD_FAILURE() << "no item " << version_id;
    return state.items.front();
  }

  nlohmann::json ref(std::string_view version_id) const {
    return core::write_json_value(item_ref_of_version(item(version_id)));
  }

  // The request for operation `id` at version 1 on an item.
  nlohmann::json request(std::string_view version_id, std::string_view id,
                         nlohmann::json arguments = nullptr) const {
    nlohmann::json request{{"item", ref(version_id)}, {"operation", {{"id", id}, {"version", 1}}}};
    if (!arguments.is_null()) request["arguments"] = std::move(arguments);
    return request;
  }

 private:
  static Context context_of(std::string id, std::vector<nlohmann::json> given_values) {
    Context context;
    context.id = std::move(id);
    context.notebook_id = "nb";
    context.scope_id = "s";
    context.given_values = std::move(given_values);
    context.target_symbol_id = "s:x";
    // The letters the items use, so a written line in them is in scope.
    context.symbols = {{"s:a", "a", "scalar"}, {"s:x", "x", "scalar"}, {"s:y", "y", "scalar"}};
    return context;
  }

  void add(std::string version_id, std::string_view text, std::string context_id) {
    Item item = scalar_item_version("item-" + version_id, version_id, text);
    item.notebook_id = "nb";
    if (!context_id.empty()) item.context_version_id = std::move(context_id);
    state.items.push_back(std::move(item));
  }
};

// One request for operation `id` on an item and the record it must answer.
struct OperationAnswerCase {
  const char* item;
  const char* id;
  nlohmann::json arguments;
  const char* outcome;
  const char* claim;
  const char* method;  // "" when no method is set
  nlohmann::json result;         // the parts of `result` that matter, or its whole value
  nlohmann::json diagnostic;     // null when there is none
};

// The run's record in its JSON form, or the run's refusal.
inline Result<nlohmann::json> written_record(Result<OperationRecord> run) {
  if (!run) return std::unexpected(std::move(run.error()));
  return write_operation_record(*run);
}

// The record of the run in the source notation against the case.
inline void expect_operation_answer(const OperationDocument& document, const OperationAnswerCase& c) {
  SCOPED_TRACE(std::string(c.id) + " on " + c.item);
  auto record = written_record(run_registered_operation(
      document.state, read_scalar_operation_request(document.request(c.item, c.id, c.arguments)),
      core::lookup_notation("pt")));
  ASSERT_TRUE(record) << wire_write_app_error_value(record.error()).dump();
  EXPECT_EQ((*record)["outcome"], c.outcome);
  EXPECT_EQ((*record)["claim"], c.claim);
  if (*c.method == '\0') {
    EXPECT_FALSE(record->contains("method"));
  } else {
    EXPECT_EQ((*record)["method"], c.method);
  }
  if (c.result.is_object()) {
    for (const auto& [key, value] : c.result.items()) EXPECT_EQ((*record)["result"][key], value) << key;
  } else {
    EXPECT_EQ((*record)["result"], c.result);
  }
  if (c.diagnostic.is_null()) {
    EXPECT_FALSE(record->contains("diagnostic")) << (*record)["diagnostic"].dump();
  } else {
    EXPECT_EQ((*record)["diagnostic"], c.diagnostic);
  }
}

}  // namespace kelvra::app::testing
