/*
 * Checks how a stored integer item is validated, resolved into input values and run as an
 * operation, with each refusal compared against its exact code and message. A test builds a
 * notebook with NumberItemsBuilder, often spoils one part of it through the references the builder
 * hands out, and then calls the function under test. Input ids follow the pattern item id, colon,
 * input name, so input x of item n is "n:x". A value written "@a" binds the input to letter a of
 * the linked group, other text is a typed value, and a false third argument to integer() leaves
 * the group out.
 */
#include "app/foundation/integers/investigations.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/number_items.h"
#include "app/testing/written_answers.h"

namespace kelvra::app {
namespace {

using testing::NumberItemsBuilder;

// Runs one operation from a JSON request to its written JSON, so that tests can index the answer
// by member name. Each call starts its own budget, so work done in one run never counts against
// the next; a test that needs to prepare the budget calls run_integer_operation itself.
Result<nlohmann::json> run(NumberItemsBuilder& notebook, const nlohmann::json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  return testing::written_answer(run_integer_operation(notebook.workspace(), read_item_request(request), budget));
}

// The arguments are input ids, not names or numbers: for item "n" they are "n:x" and "n:y". The
// item must therefore declare inputs named x and y.
nlohmann::json divisibility(const std::string& item_id) {
  nlohmann::json request = NumberItemsBuilder::request(item_id, "integer_divisibility");
  request["a"] = item_id + ":x";
  request["b"] = item_id + ":y";
  return request;
}

// Gives a specification whose kind and title are valid, so the list of names alone decides whether
// it passes. Ids are derived from names, "a" giving "id-a", so distinct names also have distinct
// ids.
IntegerSpecification specification_of(std::vector<std::string> names) {
  IntegerSpecification specification{"integerInvestigation", "gcd", {}};
  // Reading name for the id and then moving from it is sound in this one expression because a
  // braced initializer evaluates its elements from left to right; swapping the two would build the
  // id from a moved-from string.
  for (std::string& name : names) specification.inputs.push_back(NamedInput{"id-" + name, std::move(name)});
  return specification;
}

// Each bound is tried on both sides: 16 inputs pass and 17 fail, a title of 128 bytes passes and
// one of 129 fails. Count, title and kind share one refusal, while faults in input names or ids
// share the other.
TEST(IntegerInvestigation, ValidationKeepsCountsAndNamesInBounds) {
  std::vector<std::string> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back("x" + std::to_string(i));
  std::vector<std::string> seventeen = sixteen;
  seventeen.push_back("y");
  const std::string shape = "Name this investigation and supply one to sixteen inputs.";
  const std::string names = "Use distinct input identities and valid unique names.";
  IntegerSpecification long_title = specification_of({"n"});
  long_title.name = std::string(129, 't');
  IntegerSpecification longest_title = specification_of({"n"});
  longest_title.name = std::string(128, 't');
  IntegerSpecification other_kind = specification_of({"n"});
  other_kind.kind = "integer";
  // The names stay different and only the id is copied across, so this case can be refused for the
  // id alone.
  IntegerSpecification shared_id = specification_of({"a", "b"});
  shared_id.inputs[1].id = shared_id.inputs[0].id;
  const struct {
    const char* label;
    IntegerSpecification specification;
    std::string refusal;  // empty: valid
  } cases[] = {
      {"sixteen inputs", specification_of(sixteen), ""},
      {"seventeen inputs", specification_of(seventeen), shape},
      {"no input", specification_of({}), shape},
      {"a title of 129 bytes", long_title, shape},
      {"a title of 128 bytes", longest_title, ""},
      {"another kind", other_kind, shape},
      {"names n, x_2, Total9 and PrevTer", specification_of({"n", "x_2", "Total9", "PrevTer"}), ""},
      {"a and A differ", specification_of({"a", "A"}), ""},
      {"a repeated name", specification_of({"a", "a"}), names},
      {"a repeated id", shared_id, names},
      {"2x", specification_of({"2x"}), names},
      {"_a", specification_of({"_a"}), names},
      {"a-b", specification_of({"a-b"}), names},
      {"a non-ASCII letter", specification_of({"\xC3\xA9"}), names},
      {"33 bytes", specification_of({std::string(33, 'a')}), names},
      {"PrevTermA", specification_of({"PrevTermA"}), names},
  };
  for (const auto& c : cases) {
    // The message is read only when validation failed, since a successful result holds no error to
    // read.
    const auto valid = validate_integer_specification(c.specification);
    if (c.refusal.empty()) {
      EXPECT_TRUE(valid) << c.label << ": " << (valid ? "" : valid.error().message);
    } else {
      // Stops the test before error() is called on a success. The label in the output tells which
      // row failed, and later rows do not run.
      ASSERT_FALSE(valid) << c.label;
      EXPECT_EQ(valid.error(), new_app_error("invalid_request", c.refusal)) << c.label;
    }
  }
}

// The family must match as a whole, extra members and number types included. The JSON library's
// own equality takes 1 and 1.0 as equal, so the row with version 1.0 holds only while the
// comparison also looks at the types.
TEST(IntegerInvestigation, OnlyTheExactFamilyReads) {
  const AppError unavailable = new_app_error("family_unavailable", "This integer needs a compatible family reader.");
  const struct {
    const char* label;
    nlohmann::json family;  // discarded: the member is left out
    AppError refusal;
  } cases[] = {
      {"version 2", {{"id", "integer-investigation-v1"}, {"version", 2}}, unavailable},
      {"an extra member", {{"id", "integer-investigation-v1"}, {"version", 1}, {"x", 0}}, unavailable},
      {"version 1.0", {{"id", "integer-investigation-v1"}, {"version", 1.0}}, unavailable},
      {"version \"1\"", {{"id", "integer-investigation-v1"}, {"version", "1"}}, unavailable},
      {"no family", nlohmann::json::value_t::discarded, unavailable},
  };
  for (const auto& c : cases) {
    NumberItemsBuilder notebook;
    notebook.integer("n", {{"x", "6"}, {"y", "12"}});
    // This is a reference into the item held by the notebook, so the erase or assignment below
    // changes what the reader sees.
    nlohmann::json& meaning = **notebook.item("n").meaning;
    // A discarded value only marks the row and is never stored; the member is removed instead,
    // which is a different input from a member that is null.
    if (c.family.is_discarded()) {
      meaning.erase("family");
    } else {
      meaning["family"] = c.family;
    }
    const auto read = read_integer_item_specification(notebook.item("n"));
    ASSERT_FALSE(read) << c.label;
    EXPECT_EQ(read.error(), c.refusal) << c.label;
    // The operation must pass the reader's refusal on unchanged, though its request and inputs are
    // otherwise good.
    const auto answer = run(notebook, divisibility("n"));
    ASSERT_FALSE(answer) << c.label;
    EXPECT_EQ(answer.error(), c.refusal) << c.label;
  }

  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "6"}});
  notebook.item("n").meaning.reset();
  EXPECT_EQ(read_integer_item_specification(notebook.item("n")).error(),
            new_app_error("invalid_request", "Review the integer's meaning."));
  // The family is right here, so reading gets as far as the payload, where a number stands in
  // place of the kind's text. That answers invalid_data rather than family_unavailable.
  notebook.item("n").meaning = nlohmann::json{{"family", integer_family_value()}, {"payload", {{"kind", 1}}}};
  EXPECT_EQ(read_integer_item_specification(notebook.item("n")).error(), invalid_data_error());
}

// Eight bindings cover typed and linked values, three of them usable and five not. The call still
// succeeds, and each unusable input carries its own diagnostic.
TEST(IntegerInvestigation, EveryBindingGetsItsEntryAndNoneFailsTheCall) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"typed", "12"},
                         {"empty", ""},
                         {"decimal", "1.5"},
                         {"negative", "@a"},
                         {"half", "@b"},
                         {"last", "@p"},
                         {"measured", "@q"},
                         {"unset", "@z"}});
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = resolve_integer_input_values(notebook.workspace(), notebook.integer_context("n"), budget);
  ASSERT_TRUE(values) << values.error().message;
  // An exact entry holds the same decimal text as its LaTeX and as its value. The value stays a
  // string, so its size is not bound by a JSON number.
  const auto exact = [](const char* d) { return nlohmann::json{{"latex", d}, {"status", "exact"}, {"value", d}}; };
  // A failed entry has a diagnostic and no value. An absent value pairs missingInput with
  // missing_input, and a value that is no integer pairs incompatibleInput with integer_required,
  // whether it was typed or linked.
  const auto failed = [](const char* status, const char* code, const char* message) {
    return nlohmann::json{{"diagnostic", {{"code", code}, {"message", message}}}, {"status", status}};
  };
  const nlohmann::json expected = {
      {"n:typed", exact("12")},
      {"n:empty", failed("missingInput", "missing_input", "This input has no value.")},
      {"n:decimal", failed("incompatibleInput", "integer_required", "Supply a signed decimal integer.")},
      {"n:negative", exact("-7")},
      {"n:half", failed("incompatibleInput", "integer_required", "The linked value is not an exact integer.")},
      {"n:last", exact("14")},
      {"n:measured", failed("incompatibleInput", "integer_required", "The linked value is not an exact integer.")},
      {"n:unset", failed("missingInput", "missing_input", "The linked value is unset.")},
  };
  // Comparing whole objects also catches an extra entry or an extra member, which looking up
  // single ids would miss.
  EXPECT_EQ(nlohmann::json(*values), expected);
}

// Each of the first three blocks takes the group away in a different manner and expects a
// different message in the linked entry. The typed input beside it must keep its value, so a lost
// group costs only the inputs that use it.
TEST(IntegerInvestigation, LinkedInputsReportWhyTheGroupGaveNoValue) {
  const auto linked_entry = [](NumberItemsBuilder& notebook) {
    core::ComputationBudget budget = core::start_computation_budget();
    auto values = resolve_integer_input_values(notebook.workspace(), notebook.integer_context("n"), budget);
    // This has to be an EXPECT: the ASSERT macros return without a value, which does not compile
    // in a lambda that returns a string.
    EXPECT_TRUE(values);
    EXPECT_EQ(values->at("n:typed")["value"], "3") << "typed inputs keep their values";
    return values->at("n:linked")["diagnostic"]["message"].get<std::string>();
  };
  {
    NumberItemsBuilder notebook;
    // The binding still points at letter a, but no group is linked, so the scope itself is what is
    // reported absent.
    notebook.integer("n", {{"typed", "3"}, {"linked", "@a"}}, false);
    EXPECT_EQ(linked_entry(notebook), "The linked scope is absent.");
  }
  {
    NumberItemsBuilder notebook;
    notebook.integer("n", {{"typed", "3"}, {"linked", "@a"}});
    // Only the contexts of groups are dropped. Integer contexts are kept in a separate list, so
    // the lookup of the item's own context still works.
    notebook.workspace().contexts.clear();
    EXPECT_EQ(linked_entry(notebook), "The group context is unavailable.");
  }
  {
    NumberItemsBuilder notebook;
    notebook.integer("n", {{"typed", "3"}, {"linked", "@a"}});
    // The group's data stays in the workspace; the item's missing_dependency code alone marks it
    // as removed. The entry has its own message, and the text "gone" does not reach it.
    notebook.item("n").interpretation_diagnostic = new_app_error("missing_dependency", "gone");
    EXPECT_EQ(linked_entry(notebook), "The linked shared group was removed.");
  }
  {
    NumberItemsBuilder notebook;
    notebook.integer("n", {{"typed", "3"}, {"linked", "@a"}});
    // Profiles are compared type-strictly, so a version of 1.0 makes this another profile. Unlike
    // the blocks above, the mismatch fails the whole call and leaves no entries.
    notebook.integer_context("n").profile = {{"id", "integer-number-theory-v1"}, {"version", 1.0}};
    core::ComputationBudget budget = core::start_computation_budget();
    EXPECT_EQ(resolve_integer_input_values(notebook.workspace(), notebook.integer_context("n"), budget).error(),
              new_app_error("invalid_request", "This integer profile needs a compatible reader."));
  }
}

// Letter a is -7, so the operation works on -7 and 14 and ends with status exact. The answer must
// also carry what it was computed from: the item, its context, the group and the document
// revision.
TEST(IntegerOperation, AnswersTheEngineResultWithWhatItDependsOn) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "@a"}, {"y", "14"}});
  const nlohmann::json request = divisibility("n");
  auto answer = run(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["arguments"], request);
  EXPECT_EQ((*answer)["operation"], "integer_divisibility");
  EXPECT_EQ((*answer)["profile"], integer_profile_value());
  EXPECT_EQ((*answer)["result"]["status"], "exact");
  const nlohmann::json& inputs = (*answer)["inputs"];
  EXPECT_EQ(inputs["context"], wire_write_integer_context_value(notebook.integer_context("n")));
  EXPECT_EQ(inputs["documentId"], "document-1");
  EXPECT_EQ(inputs["item"], wire_write_item_value(notebook.item("n")));
  // Only one letter is used by the inputs, yet the snapshot lists the group's sixteen members, the
  // last at index 15.
  ASSERT_EQ(inputs["members"].size(), 16U);
  EXPECT_EQ(inputs["members"][15]["itemId"], "m16");
  EXPECT_EQ(inputs["scope"]["id"], "S@1");
  EXPECT_EQ(inputs["scalarContext"]["id"], "S-context");
  EXPECT_EQ(inputs["sourceRevisionId"], "revision-1");

  // Without a group and without a document the snapshot names neither.
  NumberItemsBuilder unlinked;
  unlinked.integer("n", {{"x", "7"}, {"y", "14"}}, false);
  // With neither document nor group the operation still runs. Members is then an empty array,
  // while scope, scalarContext and documentId are null, so a reader can loop over members without
  // a null check.
  unlinked.workspace().document.reset();
  auto alone = run(unlinked, divisibility("n"));
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_EQ((*alone)["inputs"]["members"], nlohmann::json::array());
  EXPECT_TRUE((*alone)["inputs"]["scope"].is_null());
  EXPECT_TRUE((*alone)["inputs"]["scalarContext"].is_null());
  EXPECT_TRUE((*alone)["inputs"]["documentId"].is_null());
}

TEST(IntegerOperation, ARemovedGroupStillComputesAndOtherDiagnosticsRefuse) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "@a"}, {"y", "14"}});
  notebook.item("n").interpretation_diagnostic =
      new_app_error("missing_dependency", "The integer's shared group was removed. Review its bindings.");
  // The document no longer lists the group, so its version is not loaded.
  notebook.workspace().scopes.clear();
  // Factorising needs only the typed input "n:y", which is 14, so the lost binding of x does not
  // matter. The "n" on the left of the next line is the argument's name, not the item.
  nlohmann::json request = NumberItemsBuilder::request("n", "integer_factorisation");
  request["n"] = "n:y";
  auto answer = run(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_TRUE((*answer)["inputs"]["scope"].is_null());
  EXPECT_EQ((*answer)["inputs"]["members"], nlohmann::json::array());
  // Divisibility does use x, so the diagnostic stored in that input's entry comes back as the
  // operation's refusal.
  auto linked = run(notebook, divisibility("n"));
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error(), new_app_error("missing_input", "The linked shared group was removed."));

  const AppError other = new_app_error("interpretation_needed", "Interpret it.");
  notebook.item("n").interpretation_diagnostic = other;
  notebook.item("n").meaning.reset();  // the diagnostic answers before the meaning is read
  EXPECT_EQ(run(notebook, divisibility("n")).error(), other);
}

// Each row changes one member of a request that would otherwise succeed, so the refusal can be
// traced to that member. The operation name with a trailing space shows that names are matched
// without trimming.
TEST(IntegerOperation, RequestRefusalsComeInOrder) {
  const AppError differs = new_app_error("invalid_request", "The requested context differs from this immutable item.");
  const struct {
    const char* label;
    nlohmann::json patch;
    std::optional<AppError> refusal;
  } cases[] = {
      {"contextId null", {{"contextId", nullptr}}, differs},
      {"contextId of another context", {{"contextId", "other"}}, differs},
      {"contextId as a number", {{"contextId", 1}}, differs},
      {"the item's contextId", {{"contextId", "n-context"}}, std::nullopt},
      {"contextVersionId of another context", {{"contextVersionId", "other"}},
       new_app_error("stale_context", "Use this item's recorded context.")},
      {"another version", {{"item", {{"itemId", "n"}, {"versionId", "n@2"}}}},
       new_app_error("stale_item", "This item version is absent from the selected document.")},
      {"no operation", {{"operation", nullptr}}, new_app_error("invalid_request", "Missing operation.")},
      {"an operation the engine lacks", {{"operation", "integer_divisors "}},
       new_app_error("operation_unavailable", "Choose a registered integer operation.")},
  };
  for (const auto& c : cases) {
    NumberItemsBuilder notebook;
    notebook.integer("n", {{"x", "6"}, {"y", "12"}});
    nlohmann::json request = divisibility("n");
    for (const auto& [key, value] : c.patch.items()) {
      // A null removes the member only for "operation". For "contextId" the null is written into
      // the request, because a contextId that is present but null must be refused, while an absent
      // one is accepted.
      if (value.is_null() && key == "operation") {
        request.erase(key);
      } else {
        request[key] = value;
      }
    }
    auto answer = run(notebook, request);
    if (!c.refusal) {
      EXPECT_TRUE(answer) << c.label << ": " << (answer ? "" : answer.error().message);
    } else {
      ASSERT_FALSE(answer) << c.label;
      EXPECT_EQ(answer.error(), *c.refusal) << c.label;
    }
  }

  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "6"}, {"y", "12"}});
  // The item keeps its context version id, but no recorded context matches it any longer.
  notebook.workspace().integer_contexts.clear();
  EXPECT_EQ(run(notebook, divisibility("n")).error(),
            new_app_error("invalid_request", "This integer's recorded context is unavailable."));
}

// The limit refuses only what passes 262,144 bytes, so an answer of exactly that length is
// accepted. The answer repeats its request under "arguments", so a longer request makes a longer
// answer.
TEST(IntegerOperation, TheAnswerMayFillTheLimitExactly) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "6"}, {"y", "12"}});
  testing::expect_answer_fills_the_limit([&](const nlohmann::json& request) { return run(notebook, request); },
                                         divisibility("n"),
                                         "The integer result exceeds 256 KiB. Choose a smaller window.");
}

TEST(IntegerOperation, ACanceledBudgetIsReported) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "6"}, {"y", "12"}});
  core::ComputationBudget budget = core::start_computation_budget();
  // The flag is set before the operation starts, and the inputs are good, so cancellation is the
  // only reason left to refuse. The budget is built here because run() would start one of its own.
  budget.cancel_flag->store(true);
  auto answer = run_integer_operation(notebook.workspace(), read_item_request(divisibility("n")), budget);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, "canceled");
}

TEST(IntegerInvestigation, InputsShowAsOneLatexLine) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"a", "12"}, {"b_1", "@a"}, {"c", ""}});
  IntegerSpecification specification = read_integer_item_specification(notebook.item("n")).value();
  // Input d is declared without a binding in the context, while c has a binding with empty text.
  // Both show as "?", and the order follows the specification. The underscore in b_1 is escaped
  // because LaTeX would otherwise read it as a subscript.
  specification.inputs.push_back(NamedInput{"unbound", "d"});
  EXPECT_EQ(integer_inputs_latex(specification, notebook.integer_context("n")),
            "a=12,\\quad b\\_1=\\text{linked},\\quad c=?,\\quad d=?");
}

// Names are matched byte for byte: "integer_divisors" has five arguments, but with a trailing
// space it is unknown and gets the claim argument.
TEST(IntegerInvestigation, OperationArgumentsAreDescribedByExactName) {
  EXPECT_EQ(describe_integer_operation_arguments("integer_residue"),
            (nlohmann::json{{"a", "input ID"}, {"m", "modulus input ID"}}));
  EXPECT_EQ(describe_integer_operation_arguments("integer_divisors").size(), 5U);
  EXPECT_EQ(describe_integer_operation_arguments("integer_divisors ").begin().key(), "claim");
  EXPECT_EQ(describe_integer_operation_arguments("check_integer_claim").begin().key(), "claim");
}

// A Euclid run is short on typed values of the engine's range alone: a
// longer text, a linked group (evaluated whole) or another operation
// goes to a blocking thread, as does an item the request does not find.
TEST(IntegerOperation, OnlyEuclidOfTypedValuesRunsShort) {
  // Eighty sevens exceed the 78 digits of a 256-bit value, yet the row that uses them is expected
  // to be short: the length of the text decides, not the size of the number. One more digit, 81
  // bytes, tips it over.
  const std::string longest(kShortEuclidValueBytes, '7');
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> inputs;
    const char* operation;
    bool linked;
    bool short_run;
  };
  // The rows with a linked group show that its presence alone rules a run out, even when both
  // inputs are typed. Empty text counts as a typed value of length zero.
  const Case cases[] = {
      {"typed", {{"x", "-12"}, {"y", longest}}, "integer_euclid", false, true},
      {"typed in a linked group", {{"x", "-12"}, {"y", "3"}}, "integer_euclid", true, false},
      {"a value not typed yet", {{"x", ""}, {"y", "3"}}, "integer_euclid", false, true},
      {"one byte longer", {{"x", "12"}, {"y", longest + "7"}}, "integer_euclid", false, false},
      {"linked", {{"x", "@a"}, {"y", "3"}}, "integer_euclid", true, false},
      {"another operation", {{"x", "12"}, {"y", "3"}}, "integer_factorisation", false, false},
  };
  for (const Case& row : cases) {
    NumberItemsBuilder notebook;
    notebook.integer("n", row.inputs, row.linked);
    EXPECT_EQ(integer_operation_runs_short(notebook.workspace(),
                                           read_item_request(NumberItemsBuilder::request("n", row.operation))),
              row.short_run)
        << row.name;
    // The function answers a plain bool, so an item that cannot be found gives false, and the
    // refusal is left to the operation.
    EXPECT_FALSE(integer_operation_runs_short(notebook.workspace(),
                                              read_item_request(NumberItemsBuilder::request("lost", row.operation))))
        << row.name;
  }
}

}  // namespace
}  // namespace kelvra::app
