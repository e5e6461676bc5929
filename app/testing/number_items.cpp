#include "app/testing/number_items.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json multiple_of_index_specification(std::int64_t first) {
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

NumberItemsBuilder::NumberItemsBuilder() {
  group.member("m1", "a := -7");
  group.member("m2", "b := 5/2");
  for (int value = 1; value <= 14; ++value) {
    const std::string letter(1, static_cast<char>('c' + value - 1));
    group.member("m" + std::to_string(value + 2), letter + " := " + std::to_string(value));
  }
  group.given("q", core::wire_write_function_expr_value(core::testing::fx_read("approx(1.5, 0.1)")));
}

NumberItemsBuilder& NumberItemsBuilder::integer(const std::string& item_id,
                                                const std::vector<std::pair<std::string, std::string>>& inputs,
                                                bool linked) {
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

NumberItemsBuilder& NumberItemsBuilder::sequence(const std::string& item_id, nlohmann::json specification,
                                                 const std::vector<std::pair<std::string, std::string>>& parameters,
                                                 bool linked) {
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

NumberItemsBuilder& NumberItemsBuilder::function(const std::string& item_id, std::string_view body,
                                                 std::string_view domain) {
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

Item& NumberItemsBuilder::item(const std::string& item_id) {
  for (const Item& item : workspace().items) {
    if (item.item_id == item_id) return const_cast<Item&>(item);
  }
  ADD_FAILURE() << "no item " << item_id;
  return const_cast<Item&>(workspace().items.front());
}

IntegerContext& NumberItemsBuilder::integer_context(const std::string& item_id) {
  for (IntegerContext& context : workspace().integer_contexts) {
    if (context.id == item_id + "-context") return context;
  }
  ADD_FAILURE() << "no integer context of " << item_id;
  return workspace().integer_contexts.front();
}

SequenceContext& NumberItemsBuilder::sequence_context(const std::string& item_id) {
  for (SequenceContext& context : workspace().sequence_contexts) {
    if (context.id == item_id + "-context") return context;
  }
  ADD_FAILURE() << "no sequence context of " << item_id;
  return workspace().sequence_contexts.front();
}

nlohmann::json NumberItemsBuilder::request(const std::string& item_id, std::string operation) {
  return {{"item", {{"itemId", item_id}, {"versionId", item_id + "@1"}}}, {"operation", std::move(operation)}};
}

MathDocumentState& NumberItemsBuilder::workspace() { return group.workspace; }

NumberItemsBuilder& NumberItemsBuilder::add(const std::string& item_id, std::string family, nlohmann::json payload) {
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

void expect_answer_fills_the_limit(const std::function<Result<nlohmann::json>(const nlohmann::json&)>& run,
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
