#pragma once

// Test support: integer and sequence items in an in-memory notebook beside
// one algebra group "S" of sixteen members, the letters a to p: a := -7,
// b := 5/2 and c := 1 … p := 14, with the letter q given a measured value.
// An item "n" has the version "n@1" and the context "n-context"; its input
// x has the id "n:x", and a sequence parameter k is the definition's "k". A
// function item "f" of the group has the version "f@1", its argument x the
// id "f:argument:x". Tests change `workspace()` directly for whatever the
// builder does not say.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/integers_json.h"
#include "app/json/sequences_json.h"
#include "app/testing/connected_groups.h"
#include "app/testing/geometry_documents.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/read_values.h"
#include "core/rational.h"

namespace kelvra::app::testing {

// a_n = k·n from n = `first` without end, as a sequence item stores it.
inline nlohmann::json multiple_of_index_specification(std::int64_t first = 0) {
  return {{"kind", "sequence"},
          {"name", "a"},
          {"index", "n"},
          {"first", first},
          {"last", nullptr},
          {"definition",
           {{"kind", "explicit"},
            {"body",
             {{"kind", "multiply"},
              {"left", {{"kind", "parameter"}, {"id", "k"}}},
              {"right", {{"kind", "index"}, {"id", "n"}}}}}}}};
}

class NumberItemsBuilder {
 public:
  NumberItemsBuilder() {
    group.member("m1", "a := -7");
    group.member("m2", "b := 5/2");
    for (int value = 1; value <= 14; ++value) {
      const std::string letter(1, static_cast<char>('c' + value - 1));
      group.member("m" + std::to_string(value + 2), letter + " := " + std::to_string(value));
    }
    group.given("q", core::wire_write_function_expr_value(core::testing::fx_read("approx(1.5, 0.1)")));
  }

  // An integer item whose inputs are bound as listed: {name, "12"} a typed
  // value, {name, ""} a typed input without value, {name, "@a"} the group's
  // letter a. Linked to the group unless `linked` is false.
  NumberItemsBuilder& integer(const std::string& item_id,
                              const std::vector<std::pair<std::string, std::string>>& inputs, bool linked = true) {
    IntegerSpecification specification{"integerInvestigation", "Investigation " + item_id, {}};
    IntegerContext context = context_of<IntegerContext>(item_id, "integer-number-theory-v1", linked);
    for (const auto& [name, bound] : inputs) {
      const std::string input_id = item_id + ":" + name;
      specification.inputs.push_back(NamedInput{input_id, name});
      ValueBinding value = bound.starts_with('@') ? ValueBinding(binding::Scalar{group.symbol(bound.substr(1))})
                           : bound.empty()        ? ValueBinding(binding::Local{})
                                                  : ValueBinding(binding::Local{bound});
      context.bindings.push_back(InputBinding{input_id, std::move(value), {}, std::nullopt});
    }
    workspace().integer_contexts.push_back(std::move(context));
    return add(item_id, "integer-investigation-v1", wire_write_integer_specification_value(specification));
  }

  // A sequence item with the specification given in its wire form and the
  // parameters named: {name, "3/2"} a local value, {name, ""} no binding,
  // {name, "@a"} the group's letter a.
  NumberItemsBuilder& sequence(const std::string& item_id, nlohmann::json specification,
                               const std::vector<std::pair<std::string, std::string>>& parameters,
                               bool linked = true) {
    SequenceContext context = context_of<SequenceContext>(item_id, "rational-sequences-v1", linked);
    for (const auto& [name, bound] : parameters) {
      SequenceParameter parameter{name, name, std::nullopt};
      if (bound.starts_with('@')) {
        parameter.binding = SequenceBinding(binding::Scalar{group.symbol(bound.substr(1))});
      } else if (!bound.empty()) {
        const std::size_t slash = bound.find('/');
        auto value = core::rational_from_parts(bound.substr(0, slash),
                                               slash == std::string::npos ? "1" : bound.substr(slash + 1));
        EXPECT_TRUE(value) << bound;
        if (value) parameter.binding = SequenceBinding(binding::ExactLocal{*value});
      }
      context.parameters.push_back(std::move(parameter));
    }
    workspace().sequence_contexts.push_back(std::move(context));
    return add(item_id, "sequence-v1", std::move(specification));
  }

  // A function item of the group, f(x) = body on `domain`, stored as the
  // functions workspace stores it: x is "<item_id>:argument:x" and every
  // other letter of the body the group's symbol.
  NumberItemsBuilder& function(const std::string& item_id, std::string_view body, std::string_view domain) {
    core::FunctionSpec spec = function_spec_of(item_id, item_id + ":argument:x", body, domain);
    core::FunctionBindings ids;
    for (const std::string& letter : core::functions_free_symbols(spec.body)) {
      ids.emplace(letter, core::functions_make_symbol(letter == "x" ? spec.argument : group.symbol(letter)));
    }
    spec.body = core::functions_substitute_symbols(spec.body, ids);
    GeometryDocumentBuilder functions;
    Item item = functions.function_item(item_id, std::string(body), spec);
    workspace().document->items.push_back(ItemRef{item.item_id, item.id});
    workspace().items.push_back(std::move(item));
    return *this;
  }

  Item& item(const std::string& item_id) {
    for (const Item& item : workspace().items) {
      if (item.item_id == item_id) return const_cast<Item&>(item);
    }
    ADD_FAILURE() << "no item " << item_id;
    return const_cast<Item&>(workspace().items.front());
  }
  IntegerContext& integer_context(const std::string& item_id) {
    for (IntegerContext& context : workspace().integer_contexts) {
      if (context.id == item_id + "-context") return context;
    }
    ADD_FAILURE() << "no integer context of " << item_id;
    return workspace().integer_contexts.front();
  }
  SequenceContext& sequence_context(const std::string& item_id) {
    for (SequenceContext& context : workspace().sequence_contexts) {
      if (context.id == item_id + "-context") return context;
    }
    ADD_FAILURE() << "no sequence context of " << item_id;
    return workspace().sequence_contexts.front();
  }

  // The operation request on an item's version.
  static nlohmann::json request(const std::string& item_id, std::string operation) {
    return {{"item", {{"itemId", item_id}, {"versionId", item_id + "@1"}}}, {"operation", std::move(operation)}};
  }

  MathDocumentState& workspace() { return group.workspace; }

  ConnectedGroupBuilder group;

 private:
  template <typename Context>
  Context context_of(const std::string& item_id, std::string profile, bool linked) const {
    Context context;
    context.id = item_id + "-context";
    context.notebook_id = "nb";
    context.scope_id = "N";
    context.profile = {{"id", std::move(profile)}, {"version", 1}};
    if (linked) context.scalar_scope = ScopeRef{"S", "S@1"};
    return context;
  }

  NumberItemsBuilder& add(const std::string& item_id, std::string family, nlohmann::json payload) {
    Item item;
    item.id = item_id + "@1";
    item.notebook_id = "nb";
    item.item_id = item_id;
    item.authored_text = item_id;
    item.scope_id = "N";
    item.meaning = nlohmann::json{{"family", {{"id", std::move(family)}, {"version", 1}}}, {"payload", std::move(payload)}};
    item.context_version_id = item_id + "-context";
    workspace().document->items.push_back(ItemRef{item.item_id, item.id});
    workspace().items.push_back(std::move(item));
    return *this;
  }
};

// Pads the request (echoed once as the answer's `arguments`, so each byte of
// padding is one byte of the answer) until the answer's compact text is
// exactly 262,144 bytes, which passes, then by one byte more, which `run`
// must refuse with result_limit and `message`.
inline void expect_answer_fills_the_limit(const std::function<Result<nlohmann::json>(const nlohmann::json&)>& run,
                                          nlohmann::json request, const std::string& message) {
  request["padding"] = "";
  auto base = run(request);
  ASSERT_TRUE(base) << base.error().message;
  const std::size_t room = 262'144 - base->dump().size();
  request["padding"] = std::string(room, 'p');
  auto full = run(request);
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->dump().size(), 262'144U);
  request["padding"] = std::string(room + 1, 'p');
  auto over = run(request);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), new_app_error("result_limit", message));
}

}  // namespace kelvra::app::testing
