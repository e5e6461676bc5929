/*
 * Checks how a notebook gets its first document and how new scalar item versions are built and
 * refused. The tests run on in-memory states and requests with no store behind them. Ids are
 * random, so they are checked for shape, for being distinct and for agreeing with each other
 * rather than against fixed values. Expected meanings and reading errors come from running the
 * reader on the text a case should have used, so these tests pin which text is read and not how
 * the reader works.
 */
#include "app/foundation/seeding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/item_refs.h"
#include "app/scalar_items/context_inputs.h"
#include "core/expr.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"

namespace kelvra::app::seeding_test {
namespace {

// The meaning an item is kept with: its reading, sums and products written
// out joined.
nlohmann::json joined_meaning(core::ScalarItem item) {
  // The item was taken by value, so joining its chains leaves the caller's reading as it was.
  core::join_written_chains(item);
  return scalar_context_meaning_value(item);
}

using nlohmann::json;

// A new version from a request item and explicit inputs given as JSON, the
// new text read once as every caller reads it.
Result<ScalarItemVersion> new_version(const json& request_item, const json& explicit_inputs) {
  // A JSON null reads as an empty record, which is how the cases below say that there are no
  // explicit inputs.
  const auto item = core::read_json_record_or_empty<ProposedScalarItem>(request_item);
  const auto inputs = core::read_json_record_or_empty<ContextInputs>(explicit_inputs);
  return new_scalar_item_version("nb", item, inputs, read_proposed_line(item, inputs));
}

// Two operators in a row leave the second without a left operand, so the reader refuses the text,
// also behind the "p(x)=" that seeding puts before it.
constexpr const char* kSeedingUnreadable = "x + * 2";

// Checks the length, one dash and the version digit 4, not every character. The length comes first
// so that the indexing stays within the string.
bool seeding_is_uuid(const std::string& id) { return id.size() == 36 && id[8] == '-' && id[14] == '4'; }

// The expected error is taken from the reader itself, so a changed wording does not break the
// tests. EXPECT is used because ASSERT cannot return from a function with a result; the empty
// error then stands in, as a successful reading has no error to ask for.
AppError seeding_reading_error(std::string_view text) {
  auto reading = core::read_scalar_item(text, "s");
  EXPECT_FALSE(reading) << text;
  return reading ? AppError{} : math_error_to_app_error(reading.error());
}

// The parameter is 3 in every bundle, which is the value the tests expect for c. The draft is left
// out, and cases that need one add it.
CurrentRevisionBundle seeding_bundle(std::string expression) {
  CurrentRevisionBundle bundle;
  bundle.revision.id = "revision-1";
  bundle.revision.expression = std::move(expression);
  bundle.revision.parameter = core::rational_from_integer(3);
  bundle.source_refs = {json{{"kind", "draftVersion"}, {"draftVersionId", "draft-1"}}};
  return bundle;
}

// Sets no current document, so ensure_math_document goes on to the revision unless a test adds a
// document itself.
MathDocumentState seeding_state(std::optional<CurrentRevisionBundle> revision) {
  MathDocumentState state;
  state.notebook_id = "nb";
  state.current_revision = std::move(revision);
  return state;
}

// The state holds a document and also a revision with a draft that could be seeded. The empty
// change therefore shows that the document takes precedence, not merely that there was nothing to
// add.
TEST(EnsureMathDocument, AnswersTheCurrentDocumentAndAddsNothing) {
  CurrentRevisionBundle bundle = seeding_bundle("x^2+c*x+1");
  bundle.draft = DraftVersion{"draft-1", "nb", std::nullopt, "x^2+c*x+1", {}};
  MathDocumentState state = seeding_state(std::move(bundle));
  Document current;
  current.id = "document-2";
  current.notebook_id = "nb";
  current.parent_id = "document-1";
  current.items = {{"item-1", "version-1"}};
  state.document = current;

  MathDocumentChange change;
  auto document = ensure_math_document(state, change);
  ASSERT_TRUE(document) << document.error().message;
  EXPECT_EQ(*document, current);
  EXPECT_TRUE(change.items.empty());
  EXPECT_TRUE(change.contexts.empty());
  EXPECT_TRUE(change.draft_versions.empty());
}

TEST(EnsureMathDocument, StartsAnEmptyFirstVersionWithoutARevision) {
  MathDocumentChange change;
  auto document = ensure_math_document(seeding_state(std::nullopt), change);
  ASSERT_TRUE(document) << document.error().message;
  Document expected;
  // The random id is copied from the answer, so the comparison is about the other fields: the
  // notebook is set, and items and parent stay empty.
  expected.id = document->id;
  expected.notebook_id = "nb";
  EXPECT_EQ(*document, expected);
  EXPECT_TRUE(seeding_is_uuid(document->id)) << document->id;
  EXPECT_TRUE(change.items.empty());
  EXPECT_TRUE(change.contexts.empty());
}

TEST(EnsureMathDocument, SeedsTheFirstItemFromTheRevision) {
  struct Case {
    const char* name;
    const char* expression;
    std::optional<std::string> accepted_input;
    core::Domain domain;
    std::optional<std::int64_t> evaluation_argument;
    bool with_draft;
    const char* read_text;  // the text the seed is read from
    bool kept_as_text;
    bool with_diagnostic;
  };
  // In the third case the letter in "cos" makes the seed offer c = 3, the context is refused
  // because the item has no symbol c, and the second try keeps the text. That text is readable, so
  // there is no diagnostic. In the fourth the reading itself fails, and the second try records
  // that error.
  const Case cases[] = {
      {"a polynomial defines p, c takes the parameter", "x^2+c*x+1", "x²+cx+1", core::Domain::Complex, 2, true,
       "p(x)=x^2+c*x+1", false, false},
      {"an equation is read as it is", "y=2x", std::nullopt, core::Domain::Real, std::nullopt, false, "y=2x", false, false},
      {"a c inside cos names no symbol: kept as text", "cos(x)", std::nullopt, core::Domain::Real, std::nullopt,
       false, "p(x)=cos(x)", true, false},
      {"unreadable: kept as text with the reading error", kSeedingUnreadable, "x+*2", core::Domain::Real,
       std::nullopt, true, "p(x)=x + * 2", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentRevisionBundle bundle = seeding_bundle(c.expression);
    bundle.revision.accepted_input = c.accepted_input;
    bundle.revision.domain = c.domain;
    if (c.evaluation_argument) bundle.revision.evaluation_argument = core::rational_from_integer(*c.evaluation_argument);
    if (c.with_draft) bundle.draft = DraftVersion{"draft-1", "nb", std::nullopt, c.expression, {}};
    const MathDocumentState state = seeding_state(bundle);

    MathDocumentChange change;
    auto document = ensure_math_document(state, change);
    ASSERT_TRUE(document) << document.error().message;
    ASSERT_EQ(change.items.size(), 1u);
    const Item& item = change.items[0];
    EXPECT_EQ(document->notebook_id, "nb");
    EXPECT_FALSE(document->parent_id);
    // The document must list exactly the version put into the change, with the same item and
    // version ids.
    EXPECT_EQ(document->items, (std::vector<ItemRef>{item_ref_of_version(item)}));
    EXPECT_EQ(change.draft_versions.size(), c.with_draft ? 1u : 0u);
    if (c.with_draft) {
      EXPECT_EQ(change.draft_versions[0], *bundle.draft);
    }

    EXPECT_EQ(item.notebook_id, "nb");
    // The "p(x)=" form must not show up here: the first case expects "x²+cx+1" as typed, and the
    // second falls back to "y=2x" because it has no accepted input.
    EXPECT_EQ(item.authored_text, c.accepted_input.value_or(c.expression));
    EXPECT_EQ(item.sources, std::vector<json>(bundle.source_refs.begin(), bundle.source_refs.end()));
    EXPECT_TRUE(seeding_is_uuid(item.scope_id)) << item.scope_id;
    EXPECT_FALSE(item.parent_version_id);
    EXPECT_EQ(item.created_at, "");

    if (c.kept_as_text) {
      EXPECT_FALSE(item.meaning);
      EXPECT_FALSE(item.context_version_id);
      EXPECT_TRUE(change.contexts.empty());
      if (c.with_diagnostic) {
        // The diagnostic belongs to the text with "p(x)=" before it, so the expected error is read
        // from that and not from the authored text.
        EXPECT_EQ(item.interpretation_diagnostic, seeding_reading_error(c.read_text));
      } else {
        EXPECT_FALSE(item.interpretation_diagnostic);
      }
      continue;
    }
    // Read in the item's own random scope, because symbol ids start with the scope id and another
    // scope would give a different meaning.
    auto reading = core::read_scalar_item(c.read_text, item.scope_id);
    ASSERT_TRUE(reading);
    EXPECT_EQ(item.meaning, joined_meaning(reading->item));
    EXPECT_FALSE(item.interpretation_diagnostic);
    ASSERT_EQ(change.contexts.size(), 1u);
    const Context& context = change.contexts[0];
    EXPECT_EQ(item.context_version_id, context.id);
    EXPECT_EQ(context.scope_id, item.scope_id);
    EXPECT_EQ(context.domain, c.domain);
    // Looking for the letter is enough here: the "cos" case has already left the loop, so a c that
    // is still found is the symbol.
    const bool has_c = std::string_view(c.expression).find('c') != std::string_view::npos;
    if (has_c) {
      // The parameter 3 is written as the fraction 3/1, and the symbol id is the scope id followed
      // by ":c".
      json given = json::parse(R"({"value": {"numerator": "3", "denominator": "1"}, "sources": []})");
      given["symbolId"] = item.scope_id + ":c";
      EXPECT_EQ(context.given_values, std::vector<json>{given});
    } else {
      EXPECT_TRUE(context.given_values.empty());
    }
    if (c.evaluation_argument) {
      // The argument 2 from the case table arrives as 2/1 with an empty source list.
      EXPECT_EQ(context.evaluation_argument,
                json::parse(R"({"value": {"numerator": "2", "denominator": "1"}, "sources": []})"));
    } else {
      EXPECT_FALSE(context.evaluation_argument);
    }
  }
}

// Seeding does not alter the state, so the same one can be seeded twice. Each round adds five ids:
// document, scope, item, item version and context.
TEST(EnsureMathDocument, TwoSeedsShareNoIdentifiers) {
  const MathDocumentState state = seeding_state(seeding_bundle("x^2+c*x+1"));
  std::set<std::string> ids;
  for (int round = 0; round < 2; ++round) {
    MathDocumentChange change;
    auto document = ensure_math_document(state, change);
    ASSERT_TRUE(document);
    ASSERT_EQ(change.items.size(), 1u);
    ASSERT_EQ(change.contexts.size(), 1u);
    for (const std::string& id : {document->id, change.items[0].scope_id, change.items[0].item_id,
                                  change.items[0].id, change.contexts[0].id}) {
      EXPECT_TRUE(seeding_is_uuid(id)) << id;
      ids.insert(id);
    }
  }
  // Two rounds of five ids make ten, and a set drops repeats, so a single shared id would give
  // nine or fewer.
  EXPECT_EQ(ids.size(), 10u);
}

// The request brings a previous context with the complex domain, target x and a = 3. Each case
// lays its explicit inputs over it, and the table says what is left.
TEST(NewScalarItemVersion, ReadsTheTextWithItsInheritedAndExplicitContext) {
  const json request = json::parse(R"({"text": "x^2 - a = 0", "scopeId": "s", "sources": [{"kind": "typed"}],
      "previousContext": {"domain": "complex", "targetSymbolId": "s:x",
                          "givenValues": [{"symbolId": "s:a", "value": ["3", "1"]}]}})");
  struct Case {
    const char* name;
    json explicit_inputs;
    const char* text;
    core::Domain domain;
    std::vector<std::string> given_symbols;
  };
  // The second case gives only b = 1/2, and the inherited a = 3 is gone although "a" is still in
  // the text: an explicit list replaces the inherited one whole. Its bare "b" also comes out as
  // "s:b". In the third case nothing explicit is given for values, and a = 3 drops out because
  // "x^2 = 4" has no a.
  const Case cases[] = {
      {"inherited as it was", nullptr, "x^2 - a = 0", core::Domain::Complex, {"s:a"}},
      {"explicit members laid over, new text read", json::parse(R"({"text": "x + a + b", "domain": "real",
          "givenValues": [{"symbolId": "b", "value": ["1", "2"]}]})"),
       "x + a + b", core::Domain::Real, {"s:b"}},
      {"a given value whose symbol left the text is dropped", json{{"text", "x^2 = 4"}}, "x^2 = 4",
       core::Domain::Complex, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto version = new_version(request, c.explicit_inputs);
    ASSERT_TRUE(version) << version.error().message;
    ASSERT_TRUE(version->context);
    const Item& item = version->item;
    const Context& context = *version->context;
    EXPECT_TRUE(seeding_is_uuid(item.id));
    EXPECT_TRUE(seeding_is_uuid(item.item_id));
    // The version id and the item id are made separately, and later versions of the item keep only
    // the second.
    EXPECT_NE(item.id, item.item_id);
    EXPECT_EQ(item.notebook_id, "nb");
    EXPECT_FALSE(item.parent_version_id);
    EXPECT_EQ(item.authored_text, c.text);
    EXPECT_EQ(item.sources, request.at("sources").get_ref<const json::array_t&>());
    EXPECT_EQ(item.scope_id, "s");
    auto reading = core::read_scalar_item(c.text, "s");
    ASSERT_TRUE(reading);
    EXPECT_EQ(item.meaning, joined_meaning(reading->item));
    EXPECT_FALSE(item.interpretation_diagnostic);
    EXPECT_EQ(item.context_version_id, context.id);
    EXPECT_EQ(item.created_at, "");

    EXPECT_EQ(context.notebook_id, "nb");
    EXPECT_EQ(context.scope_id, "s");
    EXPECT_EQ(context.domain, c.domain);
    // Inherited in all three cases, since x occurs in each of the texts.
    EXPECT_EQ(context.target_symbol_id, "s:x");
    std::vector<std::string> given_symbols;
    for (const json& given : context.given_values) given_symbols.push_back(given.at("symbolId").get_ref<const std::string&>());
    EXPECT_EQ(given_symbols, c.given_symbols);
  }
}

// The line handed over reads "y + a" while the request says "x^2 = 4". Were the line trusted, the
// item would show one text and carry the meaning of another.
TEST(NewScalarItemVersion, ReadsItsOwnTextWhenHandedTheLineOfAnother) {
  const auto item = core::read_json_record_or_empty<ProposedScalarItem>(
      json::parse(R"({"text": "x^2 = 4", "scopeId": "s", "sources": []})"));
  auto version = new_scalar_item_version("nb", item, ContextInputs{}, read_scalar_line("y + a", "s"));
  ASSERT_TRUE(version) << version.error().message;
  auto reading = core::read_scalar_item("x^2 = 4", "s");
  ASSERT_TRUE(reading);
  EXPECT_EQ(version->item.authored_text, "x^2 = 4");
  // No joining is needed here, because "x^2 = 4" has no written sum or product chain.
  EXPECT_EQ(version->item.meaning, scalar_context_meaning_value(reading->item));
  ASSERT_TRUE(version->context);
  // No target was given, so x can only have come from reading the request's own text; the other
  // line has no x.
  EXPECT_EQ(version->context->target_symbol_id, "s:x");
}

TEST(NewScalarItemVersion, KeepTextModeSkipsMeaningAndContext) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<AppError> diagnostic;
  };
  // Only the diagnostic differs between the cases: readable text is kept without one, unreadable
  // text with the reader's error. Neither may have a meaning or a context.
  const Case cases[] = {
      {"readable text", "x + a", std::nullopt},
      {"unreadable text keeps its reading error", kSeedingUnreadable, seeding_reading_error(kSeedingUnreadable)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json request = {{"text", c.text}, {"scopeId", "s"}, {"sources", json::array()}};
    // The given value names no symbol; kept as text, no context is checked.
    const json explicit_inputs = json::parse(R"({"mode": "keepText",
        "givenValues": [{"symbolId": "q", "value": ["1", "1"]}]})");
    auto version = new_version(request, explicit_inputs);
    ASSERT_TRUE(version) << version.error().message;
    EXPECT_EQ(version->item.authored_text, c.text);
    EXPECT_FALSE(version->item.meaning);
    EXPECT_FALSE(version->item.context_version_id);
    EXPECT_FALSE(version->context);
    EXPECT_EQ(version->item.interpretation_diagnostic, c.diagnostic);
  }
}

// Several requests have more than one fault on purpose, so the error that comes back shows the
// order of the checks. Moving a check in new_scalar_item_version breaks these cases even if each
// check still works.
TEST(NewScalarItemVersion, AnswersTheFirstFailingStep) {
  const AppError invalid_data = invalid_data_error();
  const AppError unreadable = seeding_reading_error(kSeedingUnreadable);
  struct Case {
    const char* name;
    const char* request;
    json explicit_inputs;
    AppError error;
  };
  // The first request also lacks text, scope id and sources, yet answers invalid_data and not
  // "Missing text.", so the context merge runs first. The two cases named "before sources" leave
  // the sources out as well, and must answer with the reading or context error. "KeepText" with a
  // capital K is not the mode, so the reading error is returned and not stored as a diagnostic.
  const Case cases[] = {
      {"a previous context that is no object comes first", R"({"previousContext": "real"})", nullptr, invalid_data},
      {"no text", R"({"scopeId": "s", "sources": []})", nullptr, invalid_request_error("Missing text.")},
      {"text not a string", R"({"text": 5, "scopeId": "s", "sources": []})", nullptr,
       invalid_request_error("Missing text.")},
      {"no scope id", R"({"text": "x", "sources": []})", nullptr, invalid_request_error("Missing scopeId.")},
      {"unreadable text before sources", R"({"text": "x + * 2", "scopeId": "s"})", nullptr, unreadable},
      {"keep-text mode is matched exactly", R"({"text": "x + * 2", "scopeId": "s", "sources": []})",
       json{{"mode", "KeepText"}}, unreadable},
      {"a refused context before sources", R"({"text": "x + 1", "scopeId": "s"})",
       json::parse(R"({"givenValues": [{"symbolId": "c", "value": ["1", "1"]}]})"),
       invalid_request_error("The given symbol is absent from this item.")},
      {"no sources", R"({"text": "x + 1", "scopeId": "s"})", nullptr, invalid_data},
      {"sources not a list", R"({"text": "x + 1", "scopeId": "s", "sources": {}})", nullptr, invalid_data},
      {"no sources, even kept as text", R"({"text": "x + * 2", "scopeId": "s"})", json{{"mode", "keepText"}},
       invalid_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto version = new_version(json::parse(c.request), c.explicit_inputs);
    // Has to stop the test on success, because the next line asks for an error that a successful
    // result does not have.
    ASSERT_FALSE(version);
    EXPECT_EQ(version.error(), c.error);
  }
}

}  // namespace
}  // namespace kelvra::app::seeding_test
