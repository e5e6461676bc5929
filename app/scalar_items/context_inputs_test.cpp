/*
 * Checks how JSON inputs and a line of mathematical text become a context, and how a previous
 * context carries over to a new text. The helpers read a text under a scope and the inputs as a
 * record, then pass both to read_context_inputs or merge_context_inputs. Building a context checks
 * the inputs against the symbols of the line and can refuse them, while merging drops what the new
 * text no longer supports and lays the explicit members on top. The last tests cover the two
 * values that save repeated reading: a line already read, and an item meaning that still holds its
 * statement.
 */
#include "app/scalar_items/context_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/scalar_items/item_meaning.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::app::context_inputs_test {
namespace {

using nlohmann::json;

// The parser throws on malformed text, so a typing slip in a table row ends the test with an
// exception instead of passing as a refused input.
json context_inputs_json(const char* text) { return json::parse(text); }

// Scope "s" is fixed here, which is why the ids expected throughout look like "s:x". The check
// inside is the kind that records a failure and goes on, because a helper that returns a value
// cannot use the kind that returns early; an unreadable text therefore yields an empty reading.
core::ScalarReading context_inputs_reading(std::string_view text) {
  auto reading = core::read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text;
  return reading ? std::move(*reading) : core::ScalarReading{};
}

// A value that is no object gives a record with nothing set, not an error. The merge rows that
// pass "[1]" or "[]" rely on this.
ContextInputs context_inputs_record(const json& value) { return core::read_json_record_or_empty<ContextInputs>(value); }

// The line comes only from the text argument. A "text" member inside the inputs has no say here,
// unlike in a merge, where it replaces the text of the item.
Result<Context> read_inputs(std::string_view text, const char* inputs) {
  return read_context_inputs("nb", "s", context_inputs_reading(text), context_inputs_record(context_inputs_json(inputs)));
}

// The merge of a request item and explicit inputs given as JSON, the new
// text read once as every caller reads it.
Result<ContextInputs> merge_inputs(const json& request_item, const json& explicit_inputs) {
  const auto item = core::read_json_record_or_empty<ProposedScalarItem>(request_item);
  // The inputs are needed twice: first to choose which text is read, since an explicit text wins
  // over the item's, and then as the members laid over the previous context. Both uses must see
  // the same record, or the line could belong to another text than the merged result.
  const ContextInputs inputs = context_inputs_record(explicit_inputs);
  return merge_context_inputs(item, read_proposed_line(item, inputs), inputs);
}

// Inputs as their record reads and writes them.
json context_inputs_written(const json& value) { return core::write_json_value(context_inputs_record(value)); }

// Sets each input to something other than its default, so a member that was silently skipped would
// show. Without the explicit target the default would be s:a, and the value given for a would then
// be refused as one for the target.
TEST(ScalarContextInputs, BuildsANewContextFromEveryMember) {
  // The given value 8/-6 is divided by 2 and its sign moves to the numerator, so -4/3 is expected
  // below. The symbol is written as "a" and must come back as "s:a".
  auto context = read_inputs("x^2 - a = 0", R"({
      "domain": "complex", "targetSymbolId": "s:x", "mode": "edit", "text": "ignored",
      "givenValues": [{"symbolId": "a", "value": {"numerator": "8", "denominator": "-6"}, "sources": [{"kind": "typed"}]}],
      "evaluationArgument": {"value": ["3", "1"]},
      "assumptions": [{"itemId": "i1", "versionId": "v1"}]})");
  ASSERT_TRUE(context) << context.error().message;
  // A random UUID in text form has 36 characters in groups of 8, 4, 4, 4 and 12. Index 14 (8 + 1 +
  // 4 + 1) is the first character of the third group, which holds the version digit.
  EXPECT_EQ(context->id.size(), 36u);
  EXPECT_EQ(context->id[14], '4');
  EXPECT_FALSE(context->version);
  EXPECT_FALSE(context->parent_id);
  EXPECT_EQ(context->notebook_id, "nb");
  EXPECT_EQ(context->scope_id, "s");
  EXPECT_EQ(context->domain, core::Domain::Complex);
  // Symbols are listed by id and not by where they stand in the line: x is written first, yet s:a
  // comes before s:x.
  EXPECT_EQ(context->symbols, (std::vector<ContextSymbol>{{"s:a", "a", "scalar"}, {"s:x", "x", "scalar"}}));
  // Named by its written name, stored by its id, the number in normal form.
  EXPECT_EQ(context->given_values, (std::vector<json>{context_inputs_json(R"({"symbolId": "s:a",
      "value": {"numerator": "-4", "denominator": "3"}, "sources": [{"kind": "typed"}]})")}));
  // The pair form ["3", "1"] is stored as an object with a numerator and denominator, and sources
  // that were left out become an empty list.
  EXPECT_EQ(context->evaluation_argument,
            context_inputs_json(R"({"value": {"numerator": "3", "denominator": "1"}, "sources": []})"));
  EXPECT_EQ(context->assumptions, (std::vector<ItemRef>{{"i1", "v1"}}));
  EXPECT_EQ(context->target_symbol_id, "s:x");

  // A second context for the same text must get an id of its own, because the id names one context
  // and not the line it was made from.
  auto again = read_inputs("x^2 - a = 0", "{}");
  ASSERT_TRUE(again);
  EXPECT_NE(again->id, context->id);
}

// Rows that must succeed. They cover how the target is chosen when none is given, the spellings of
// the domain, and members of the wrong type that are passed over instead of refused.
TEST(ScalarContextInputs, DefaultsAndIgnoredForms) {
  struct Case {
    const char* name;
    const char* text;
    const char* inputs;
    core::Domain domain;
    // Empty means that the context has no target at all, as for "1 + 2", where there is no symbol
    // to choose.
    std::optional<std::string> target;
    std::size_t given_values;
  };
  // For "y + b*x" the ids in order are s:b, s:x, s:y, so s:b is the default target. For "f(x) =
  // x^2 + c" the order would give s:c, but the declared argument x takes precedence. In the last
  // row the target is moved to s:x, since a is the default target and could not otherwise take a
  // value.
  const Case cases[] = {
      {"nothing given", "x + a", "{}", core::Domain::Real, "s:a", 0},
      {"the first scalar symbol in symbol order", "y + b*x", "{}", core::Domain::Real, "s:b", 0},
      // The counter k comes first in symbol order but is never the target of
      // a periodic solution.
      {"a periodic solution's counter is set aside", "x = \xCF\x80/6 + 2k\xCF\x80", "{}", core::Domain::Real, "s:x",
       0},
      {"a counter among two other letters stays", "k + x = y", "{}", core::Domain::Real, "s:k", 0},
      {"no symbol, no target", "1 + 2", "{}", core::Domain::Real, std::nullopt, 0},
      {"a function targets its argument", "f(x) = x^2 + c", "{}", core::Domain::Real, "s:x", 0},
      {"domain object form", "x < 2", R"({"domain": {"real": null}})", core::Domain::Real, "s:x", 0},
      {"complex equation", "x = 2", R"({"domain": "complex"})", core::Domain::Complex, "s:x", 0},
      {"complex inequation", "x != 2", R"({"domain": {"complex": null}})", core::Domain::Complex, "s:x", 0},
      {"complex expression", "x + 1", R"({"domain": "complex"})", core::Domain::Complex, "s:x", 0},
      {"target not text keeps the default", "x + a", R"({"targetSymbolId": 5})", core::Domain::Real, "s:a", 0},
      {"target null keeps the default", "x + a", R"({"targetSymbolId": null})", core::Domain::Real, "s:a", 0},
      {"given values not a list", "x + a", R"({"givenValues": {"symbolId": "s:x"}})", core::Domain::Real, "s:a", 0},
      {"assumptions not a list", "x + a", R"({"assumptions": {"itemId": 1}})", core::Domain::Real, "s:a", 0},
      {"a function's parameter takes a value", "f(x) = x^2 + c",
       R"({"givenValues": [{"symbolId": "s:c", "value": ["1", "2"]}]})", core::Domain::Real, "s:x", 1},
      {"a value for the non-target scalar", "x + a", R"({"targetSymbolId": "s:x",
       "givenValues": [{"symbolId": "a", "value": ["1", "1"]}]})", core::Domain::Real, "s:x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = read_inputs(c.text, c.inputs);
    // The context is dereferenced below, so a refusal must stop here. This leaves the whole test,
    // and the rows after the failing one are not run.
    ASSERT_TRUE(context) << context.error().message;
    EXPECT_EQ(context->domain, c.domain);
    EXPECT_EQ(context->target_symbol_id, c.target);
    EXPECT_EQ(context->given_values.size(), c.given_values);
    // No row supplies an evaluation argument, and the one that supplies assumptions gives an
    // object instead of a list, so both must stay empty throughout.
    EXPECT_FALSE(context->evaluation_argument);
    EXPECT_TRUE(context->assumptions.empty());
  }
}

// A rational may be given directly or under "value". Both must be stored in the wrapped form and
// in lowest terms, 2/4 as 1/2, so that later readers need to look only under "value".
TEST(ScalarContextInputs, EvaluationArgumentBareOrWrappedReadsTheSame) {
  auto bare = read_inputs("x + 1", R"({"evaluationArgument": {"numerator": "2", "denominator": "4"}})");
  auto wrapped =
      read_inputs("x + 1", R"({"evaluationArgument": {"value": {"numerator": "2", "denominator": "4"}}})");
  ASSERT_TRUE(bare);
  ASSERT_TRUE(wrapped);
  const json expected = context_inputs_json(R"({"value": {"numerator": "1", "denominator": "2"}, "sources": []})");
  EXPECT_EQ(bare->evaluation_argument, expected);
  EXPECT_EQ(wrapped->evaluation_argument, expected);

  // Only the wrapped form has room for sources. They must survive although the value beside them
  // is rewritten from the pair form.
  auto with_sources = read_inputs("x + 1", R"({"evaluationArgument": {"value": ["1", "2"], "sources": ["ink"]}})");
  ASSERT_TRUE(with_sources);
  EXPECT_EQ((*with_sources->evaluation_argument)->at("sources"), json::array({"ink"}));
}

// Sources are passed through without a look at their type. Only a missing member is filled in,
// with an empty list; an explicit null stays null, and a text or number stays what it was.
TEST(ScalarContextInputs, SourcesAreKeptAsGivenNullIncluded) {
  const struct {
    const char* name;
    const char* inputs;
    // A JSON null and an empty list are different values when compared, which is what separates
    // the first two rows.
    json given_sources;
    json argument_sources;
  } cases[] = {
      {"left out", R"({"givenValues": [{"symbolId": "a", "value": ["1", "1"]}], "evaluationArgument": ["2", "1"]})",
       json::array(), json::array()},
      {"null", R"({"givenValues": [{"symbolId": "a", "value": ["1", "1"], "sources": null}],
          "evaluationArgument": {"value": ["2", "1"], "sources": null}})",
       nullptr, nullptr},
      {"not a list", R"({"givenValues": [{"symbolId": "a", "value": ["1", "1"], "sources": "scan"}],
          "evaluationArgument": {"value": ["2", "1"], "sources": 3}})",
       "scan", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json inputs = context_inputs_json(c.inputs);
    // In "x + a" the default target is s:a, and a target cannot take a given value. Choosing s:x
    // leaves a free to hold the value whose sources are examined.
    inputs["targetSymbolId"] = "s:x";
    auto context = read_context_inputs("nb", "s", context_inputs_reading("x + a"), context_inputs_record(inputs));
    ASSERT_TRUE(context) << context.error().message;
    ASSERT_EQ(context->given_values.size(), 1u);
    EXPECT_EQ(context->given_values[0].at("sources"), c.given_sources);
    ASSERT_TRUE(context->evaluation_argument);
    EXPECT_EQ((*context->evaluation_argument)->at("sources"), c.argument_sources);
  }
}

// The order of the checks is visible to callers, because only the first failure is reported. Rows
// with two faults fix it: a bad domain is reported before a bad target, and a bad target before a
// bad given value. Reordering the checks would change which message appears.
TEST(ScalarContextInputs, RefusesInputsInTheOrderTheyAreChecked) {
  // One general message serves every malformed member, so these rows show that the input is
  // refused but not which member was at fault. The invalid_request rows carry wording specific to
  // the rule that was broken.
  constexpr const char* kInvalidData = "The notebook command or stored record is invalid.";
  constexpr const char* kOverwrite = "A given value cannot overwrite a function, its bound argument, or the selected target.";
  struct Case {
    const char* name;
    const char* text;
    const char* inputs;
    const char* code;
    const char* message;
  };
  // A target must be given by id, so "x" is refused, while a given value may name its symbol
  // either way. Names are resolved before duplicates are looked for, so "s:a" and "a" count as the
  // same symbol. Several rows set the target to s:x only to get past the overwrite rule and reach
  // the fault in the value itself. A null domain is refused, although a null target merely keeps
  // the default.
  const Case cases[] = {
      {"domain null", "x + 1", R"({"domain": null})", "invalid_data", kInvalidData},
      {"domain a number", "x + 1", R"({"domain": 1})", "invalid_data", kInvalidData},
      {"domain another name", "x + 1", R"({"domain": "rational"})", "invalid_data", kInvalidData},
      {"order relation over complex numbers", "x < 2", R"({"domain": "complex"})", "invalid_request",
       "Order relations require the real domain."},
      {"domain before target", "x < 2", R"({"domain": "complex", "targetSymbolId": "s:q"})", "invalid_request",
       "Order relations require the real domain."},
      {"function target another symbol", "f(x) = x^2 + c", R"({"targetSymbolId": "s:c"})", "invalid_request",
       "The target of this function is its declared argument."},
      {"target outside the item", "x + a", R"({"targetSymbolId": "s:q"})", "invalid_request",
       "Choose a symbol belonging to this item."},
      {"target by name is not an id", "x + a", R"({"targetSymbolId": "x"})", "invalid_request",
       "Choose a symbol belonging to this item."},
      {"target before given values", "x + a", R"({"targetSymbolId": "s:q", "givenValues": [{"symbolId": 1}]})",
       "invalid_request", "Choose a symbol belonging to this item."},
      {"given symbol not text", "x + a", R"({"givenValues": [{"symbolId": 1, "value": ["1", "1"]}]})",
       "invalid_request", "Missing symbolId."},
      {"given symbol absent", "x + a", R"({"givenValues": [{"symbolId": "b", "value": ["1", "1"]}]})",
       "invalid_request", "The given symbol is absent from this item."},
      {"given value for a function's argument", "f(x) = x^2 + c",
       R"({"givenValues": [{"symbolId": "x", "value": ["1", "1"]}]})", "invalid_request", kOverwrite},
      {"given value for the function", "f(x) = x^2 + c",
       R"({"givenValues": [{"symbolId": "s:f", "value": ["1", "1"]}]})", "invalid_request", kOverwrite},
      {"given value for the default target", "x + a", R"({"givenValues": [{"symbolId": "a", "value": ["1", "1"]}]})",
       "invalid_request", kOverwrite},
      {"given value without value", "x + a", R"({"targetSymbolId": "s:x", "givenValues": [{"symbolId": "a"}]})",
       "invalid_data", kInvalidData},
      {"given value zero denominator", "x + a",
       R"({"targetSymbolId": "s:x", "givenValues": [{"symbolId": "a", "value": ["1", "0"]}]})", "invalid_data",
       kInvalidData},
      {"given value decimal point", "x + a",
       R"({"targetSymbolId": "s:x", "givenValues": [{"symbolId": "a", "value": ["1.5", "1"]}]})", "invalid_data",
       kInvalidData},
      {"given value as a JSON number", "x + a",
       R"({"targetSymbolId": "s:x", "givenValues": [{"symbolId": "a", "value": 2}]})", "invalid_data",
       kInvalidData},
      {"two values for one symbol, by id then by name", "x + a", R"({"targetSymbolId": "s:x", "givenValues": [
       {"symbolId": "s:a", "value": ["1", "1"]}, {"symbolId": "a", "value": ["2", "1"]}]})", "invalid_request",
       "Choose one given value per symbol."},
      {"evaluation argument not a rational", "x + 1", R"({"evaluationArgument": "2"})", "invalid_data",
       kInvalidData},
      {"wrapped evaluation argument not a rational", "x + 1", R"({"evaluationArgument": {"value": ["2", "0"]}})",
       "invalid_data", kInvalidData},
      {"assumption without version", "x + 1", R"({"assumptions": [{"itemId": "i1"}]})", "invalid_data",
       kInvalidData},
      {"assumption not an object", "x + 1", R"({"assumptions": ["i1"]})", "invalid_data", kInvalidData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = read_inputs(c.text, c.inputs);
    // The error may be read only when there is no value, so an input that is wrongly accepted has
    // to stop the test here.
    ASSERT_FALSE(context);
    EXPECT_EQ(context.error().code, c.code);
    EXPECT_EQ(context.error().message, c.message);
  }
}

// What survives depends on the symbols of the new line. The target stays if its symbol is still
// there, the evaluation argument stays only with an unchanged target, and given values stay if
// their id belongs to a present symbol that is not the target.
TEST(ScalarContextInputs, MergeCarriesThePreviousContextOverToTheNewText) {
  // The previous context was made for an item over a, b, x and y.
  constexpr const char* kPrevious = R"({"domain": "complex", "targetSymbolId": "s:y",
      "evaluationArgument": {"value": ["1", "1"], "sources": []}, "symbols": [],
      "givenValues": [{"symbolId": "s:a", "value": ["1", "1"]}, {"symbolId": "s:b", "value": ["2", "1"]},
                      {"symbolId": "a", "value": ["3", "1"]}, {"symbolId": "s:x", "value": ["4", "1"]}, 7]})";
  struct Case {
    const char* name;
    const char* request_item;  // "%" stands for the previous context
    const char* explicit_inputs;
    const char* merged;
  };
  // With "x + a" the target s:y is gone, so target and argument become null instead of falling
  // back to a default. The values for s:a and s:x stay; s:b is absent from the line, the entry
  // named "a" is no id, and 7 is no object. With "y + x" the target holds and so does its
  // argument. When the text cannot be read there are no symbols to compare with, so even those odd
  // entries stay.
  const Case cases[] = {
      {"target vanished: target and argument dropped, values of present scalars kept", R"({"text": "x + a"})", "{}",
       R"({"domain": "complex", "targetSymbolId": null, "evaluationArgument": null, "symbols": [],
           "givenValues": [{"symbolId": "s:a", "value": ["1", "1"]}, {"symbolId": "s:x", "value": ["4", "1"]}]})"},
      {"target kept with its argument; its value dropped", R"({"text": "y + x"})", "{}",
       R"({"domain": "complex", "targetSymbolId": "s:y", "evaluationArgument": {"value": ["1", "1"], "sources": []},
           "symbols": [], "givenValues": [{"symbolId": "s:x", "value": ["4", "1"]}]})"},
      {"a function targets its argument; the argument takes no value", R"({"text": "f(x) = a*x + b"})", "{}",
       R"({"domain": "complex", "targetSymbolId": "s:x", "evaluationArgument": null, "symbols": [],
           "givenValues": [{"symbolId": "s:a", "value": ["1", "1"]}, {"symbolId": "s:b", "value": ["2", "1"]}]})"},
      {"explicit text wins over the item's", R"({"text": "z"})", R"({"text": "y + b"})",
       R"({"domain": "complex", "targetSymbolId": "s:y", "evaluationArgument": {"value": ["1", "1"], "sources": []},
           "symbols": [], "givenValues": [{"symbolId": "s:b", "value": ["2", "1"]}], "text": "y + b"})"},
      {"unreadable text keeps the previous context; explicit members laid over", R"({"text": "x +"})",
       R"({"domain": "real", "targetSymbolId": "s:q"})",
       R"({"domain": "real", "targetSymbolId": "s:q", "evaluationArgument": {"value": ["1", "1"], "sources": []},
           "symbols": [], "givenValues": [{"symbolId": "s:a", "value": ["1", "1"]},
           {"symbolId": "s:b", "value": ["2", "1"]}, {"symbolId": "a", "value": ["3", "1"]},
           {"symbolId": "s:x", "value": ["4", "1"]}, 7]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json request_item = context_inputs_json(c.request_item);
    // The scope must be the one used in the previous context's ids. Under another scope the same
    // letters would get other ids, and neither the target nor any given value would match.
    request_item["scopeId"] = "s";
    request_item["previousContext"] = context_inputs_json(kPrevious);
    auto merged = merge_inputs(request_item, context_inputs_json(c.explicit_inputs));
    ASSERT_TRUE(merged) << merged.error().message;
    // The expected JSON goes through the same record and writer as the result, so the two are
    // compared in one written form. Members that are null on purpose still have to be spelled out
    // in the rows.
    EXPECT_EQ(core::write_json_value(*merged), context_inputs_written(context_inputs_json(c.merged)));
  }
}

// With no previous context only a function definition sets a target, namely its argument. The
// target "chosen" passes through although it is no symbol of the line: a merge does not check
// explicit members, which is left to building the context.
TEST(ScalarContextInputs, MergeWithoutAPreviousContext) {
  struct Case {
    const char* name;
    const char* request_item;
    const char* explicit_inputs;
    const char* merged;
  };
  // For "f(t) = t" under scope q7 the target goes from absent to q7:t. That counts as a change, so
  // the evaluation argument is written as null. For "x + 1" the target is null before and after,
  // so no argument member appears.
  const Case cases[] = {
      // An absent target is null: nothing changed, so no argument is set.
      {"absent", R"({"text": "x + 1", "scopeId": "s"})", "{}", R"({"targetSymbolId": null})"},
      {"null", R"({"text": "x", "scopeId": "s", "previousContext": null})", R"({"targetSymbolId": "chosen"})",
       R"({"targetSymbolId": "chosen"})"},
      {"the scope names the letters", R"({"text": "f(t) = t", "scopeId": "q7"})", "[1]",
       R"({"targetSymbolId": "q7:t", "evaluationArgument": null})"},
      {"no text reads as nothing", "{}", R"({"domain": "real"})", R"({"domain": "real"})"},
      {"request item not an object", "[]", "{}", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto merged = merge_inputs(context_inputs_json(c.request_item), context_inputs_json(c.explicit_inputs));
    ASSERT_TRUE(merged) << merged.error().message;
    EXPECT_EQ(core::write_json_value(*merged), context_inputs_written(context_inputs_json(c.merged)));
  }

  // A previous context may be absent, null or an object. Any other JSON value is refused as
  // invalid data and not treated as missing, so a damaged record is not silently dropped.
  for (const char* previous : {R"("ctx")", "5", "[]", "true"}) {
    SCOPED_TRACE(previous);
    json request_item = {{"text", "x"}, {"previousContext", context_inputs_json(previous)}};
    auto merged = merge_inputs(request_item, json::object());
    ASSERT_FALSE(merged);
    EXPECT_EQ(merged.error().code, "invalid_data");
    EXPECT_EQ(merged.error().message, "The notebook command or stored record is invalid.");
  }
}

// scalar_line_as returns the line it was handed when both text and scope match. Otherwise it reads
// the text into the caller's optional and returns a reference into that, so the optional must
// outlive the reference.
TEST(ScalarContextInputs, ALineReadOnceIsTakenAsItIsAndAnotherIsReadAgain) {
  const ScalarLine line = read_scalar_line("x + a", "s");
  ASSERT_TRUE(line.reading);
  std::optional<ScalarLine> again;
  EXPECT_EQ(&scalar_line_as(line, "x + a", "s", again), &line);
  EXPECT_FALSE(again);
  // Each row differs from the first line in one respect, the text or the scope. The second shows
  // that the same text under another scope must be read again, because its symbol ids change from
  // s:a to q:a.
  const struct {
    const char* text;
    const char* scope;
    const char* first_symbol;
  } others[] = {{"y + b", "s", "s:b"}, {"x + a", "q", "q:a"}};
  for (const auto& other : others) {
    SCOPED_TRACE(other.text);
    // The optional still holds the line of the previous row on the second pass. The call has to
    // replace it, which the check on the first symbol's id confirms.
    const ScalarLine& read = scalar_line_as(line, other.text, other.scope, again);
    ASSERT_TRUE(again);
    EXPECT_EQ(&read, &*again);
    ASSERT_TRUE(read.reading);
    EXPECT_EQ(read.reading->symbols.front().id, other.first_symbol);
  }

  // A merge handed the line of another text carries the previous context
  // over to its own text: y is still a symbol of it, so the target stays.
  const auto item = core::read_json_record_or_empty<ProposedScalarItem>(
      context_inputs_json(R"({"text": "y + x", "scopeId": "s", "previousContext": {"targetSymbolId": "s:y"}})"));
  // The line passed in was read from "x + a", which has no y. Had it been taken as it is, the
  // target would have come back as null together with a null evaluation argument.
  auto merged = merge_context_inputs(item, line, ContextInputs{});
  ASSERT_TRUE(merged) << merged.error().message;
  EXPECT_EQ(core::write_json_value(*merged), context_inputs_written(context_inputs_json(R"({"targetSymbolId": "s:y"})")));
}

// A meaning value has a family, which names the kind and version of the record, and a payload,
// which must read back to the very statement it was written from.
TEST(ScalarContextInputs, MeaningValueIsTheScalarFamilyRecord) {
  const core::ScalarReading reading = context_inputs_reading("x^2 = 4");
  const json meaning = scalar_context_meaning_value(reading.item);
  EXPECT_EQ(meaning.at("family"), context_inputs_json(R"({"id": "scalar-v1", "version": 1})"));
  EXPECT_EQ(core::wire_read_scalar_item_value(meaning.at("payload")).value(), reading.item);
}

// An item's meaning made from a statement keeps it: the questions take it in
// place of the JSON read back, so the two must be the same statement for
// every form a line takes, and the kept one must go once the JSON changes.
// Its JSON is written only when first read, and its family is known before.
TEST(ScalarContextInputs, AnItemMeaningKeepsTheStatementItsJsonReadsAs) {
  for (const char* text : {"x^2 = 4", "2x + 1 = 2001", "3/4 t - 2 \\le 5", "\\sqrt{2} x^{3} - \\frac{1}{3}",
                           "x < 1 \\lor x > 3", "f(x) = x^2 + 1", "\\sin(x) = 1/2", "|x - 2| = 3", "0.25x = 1"}) {
    const core::ScalarReading reading = context_inputs_reading(text);
    Item item;
    item.meaning = scalar_item_meaning(reading.item);
    // This and the family are checked before anything asks for the JSON, so the two must be
    // available from the statement alone. The order of these checks matters: reading the JSON
    // first would hide a family that is only known once the JSON is written.
    ASSERT_TRUE(item.meaning->kept_scalar()) << text;
    ASSERT_NE(item.meaning->family(), nullptr) << text;
    EXPECT_EQ(*item.meaning->family(), scalar_context_meaning_value(reading.item).at("family")) << text;
    EXPECT_EQ(*item.meaning, scalar_context_meaning_value(reading.item)) << text;
    // The item is read as const because writable access to a meaning can cost it its kept
    // statement, as the change further down shows, and the next check still needs that statement.
    EXPECT_EQ(*item.meaning->family(), (**std::as_const(item).meaning).at("family")) << text;
    EXPECT_EQ(read_scalar_meaning(&**std::as_const(item).meaning).value(), *item.meaning->kept_scalar()) << text;
  }

  const core::ScalarReading first = context_inputs_reading("x = 1");
  const core::ScalarReading second = context_inputs_reading("x = 2");
  Item item;
  item.meaning = scalar_item_meaning(first.item);
  // Copying an item copies its meaning along with the kept statement. The write that follows must
  // reach the copy alone: changed then reads as x = 2 while item still reads as x = 1.
  Item changed = item;
  EXPECT_EQ(changed.meaning->kept_scalar(), item.meaning->kept_scalar());
  (**changed.meaning)["payload"] = core::wire_write_scalar_item_value(second.item);
  // Once the payload is replaced, the kept statement would still say x = 1 while the JSON says x =
  // 2. A question that prefers the kept statement would then answer for the old equation, so it
  // has to be gone.
  EXPECT_FALSE(changed.meaning->kept_scalar());
  EXPECT_EQ(read_scalar_item_meaning(changed).value(), second.item);
  EXPECT_EQ(read_scalar_item_meaning(item).value(), first.item);
  EXPECT_NE(changed, item);
  // A meaning equal as JSON is equal, whatever it keeps.
  changed.meaning = scalar_context_meaning_value(first.item);
  EXPECT_EQ(changed, item);

  // The only holder of a meaning never read changes it as a shared one does.
  Item alone;
  alone.meaning = scalar_item_meaning(first.item);
  (**alone.meaning)["payload"] = core::wire_write_scalar_item_value(second.item);
  // No copy of this meaning exists and its JSON had not been asked for before the write. The JSON
  // must first be made from the statement and then changed.
  EXPECT_FALSE(alone.meaning->kept_scalar());
  EXPECT_EQ(read_scalar_item_meaning(alone).value(), second.item);
  // Comparing the whole value shows that the family is there beside the new payload. Had the write
  // started from an empty value, only the payload would be present.
  EXPECT_EQ(**alone.meaning, scalar_context_meaning_value(second.item));
}

}  // namespace
}  // namespace kelvra::app::context_inputs_test
