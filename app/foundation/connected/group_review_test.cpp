/*
 * Tests the review of connected groups and the answers of the two read commands. One fixture holds
 * group S and loose items outside it, and small helpers build JSON requests that are parsed before
 * they reach the review. A table of requests first compares one summary string per row; the tests
 * after it look inside the proposed group, context, items and line records for a new group, an
 * extended one and a prepared batch. The last test covers the system answer and a workspace
 * without a document.
 */
#include "app/foundation/connected/group_review.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/json/codec_value.h"

namespace kelvra::app::connected_group_review_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// A review's dependency report and line records, as its answer writes them.
json report_of(const GroupReview& review) {
  json items = json::array();
  for (const ConnectedReviewLine& line : review.lines) items.push_back(wire_write_connected_review_line_value(line));
  return {{"graph", core::write_json_value(review.graph)}, {"items", std::move(items)}};
}

// The answers of the two read commands, as they are sent.
Result<json> group_review_answer(const MathDocumentState& workspace, const ConnectedGroupRequest& request) {
  auto answer = answer_connected_group_review(workspace, request);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return wire_write_connected_group_review_value(*answer);
}
Result<json> system_review_answer(const MathDocumentState& workspace, const ConnectedGroupRequest& request) {
  auto answer = answer_connected_system_review(workspace, request);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return wire_write_connected_system_review_value(*answer);
}

// The first nine letters make big1 and the last eight, from n to w, make big2. given_inputs takes
// a prefix of this string, so sixteen values end at v and the seventeenth is w.
const std::string kSeventeenLetters = "abcdghjkmnpqrsuvw";

json half() { return ConnectedGroupBuilder::rational_value(1, 2); }
// The same number can be stored bare or inside this kind and value pair. Tests use both forms to
// show that the review treats them as equal and which form it keeps.
json wrapped(json rational) { return {{"kind", "rational"}, {"value", std::move(rational)}}; }
json ref(const std::string& item) { return {{"itemId", item}, {"versionId", item + "@1"}}; }

// Group S (context version 2) holds x + y = 3 and x < 1 and gives y = 1.
// Outside it: items typed on their own, each in its own scope, some with a
// context of their own: px 2x = 4 with x = 1/2, pt t − 1 = 0 with t a tagged
// 1/2, pz x + 3 with x = 3, pa a = 2; "big1" and "big2" sum seventeen letters; f0…f32
// are each x.
ConnectedGroupBuilder review_fixture() {
  ConnectedGroupBuilder builder;
  builder.member("m", "x + y = 3").member("less", "x < 1").given("y", wrapped(ConnectedGroupBuilder::rational_value(1)));
  builder.context().version = 2;
  // Symbol ids are the scope id, a colon and the letter. A request may name this symbol as x or as
  // S:x, and both count as the same one.
  builder.context().symbols = {{"S:x", "x", "scalar"}, {"S:y", "y", "scalar"}};
  // S@0 is a copy of the group under another version id. A request that names it must be refused
  // as stale, which a table row checks.
  Scope older = builder.group();
  older.id = "S@0";
  builder.workspace.scopes.push_back(older);
  const auto plain = [&](const std::string& id, const std::string& text, std::vector<json> given) {
    Item item = builder.member_item(id, text);
    item.scope_id = id + "-scope";
    item.sources = {json{{"draftVersionId", "draft-" + id}, {"kind", "typed"}}};
    if (!given.empty()) {
      Context context;
      context.id = id + "-context";
      context.notebook_id = "nb";
      context.scope_id = item.scope_id;
      context.given_values = std::move(given);
      item.context_version_id = context.id;
      builder.workspace.contexts.push_back(std::move(context));
    }
    builder.workspace.document->items.push_back(ConnectedGroupBuilder::ref(id));
    builder.workspace.items.push_back(std::move(item));
  };
  // The call order fixes the positions in workspace.items: m and less come first, then px at 2, pt
  // at 3, pz at 4 and pa at 5. Later tests read sources by these positions, so a new item belongs
  // after them.
  plain("px", "2x = 4", {testing::connected_given_value("px-scope:x", half())});
  plain("pt", "t - 1 = 0", {testing::connected_given_value("pt-scope:t", wrapped(half()))});
  plain("pz", "x + 3", {testing::connected_given_value("pz-scope:x", ConnectedGroupBuilder::rational_value(3))});
  plain("pa", "a = 2", {});
  // No item holds more than sixteen letters: the seventeen come in two.
  for (const auto& [id, letters] : {std::pair{"big1", kSeventeenLetters.substr(0, 9)},
                                     std::pair{"big2", kSeventeenLetters.substr(9)}}) {
    std::string sum;
    for (char letter : letters) sum += (sum.empty() ? "" : " + ") + std::string(1, letter);
    plain(id, sum, {});
  }
  // The bound is inclusive and gives 33 items, one more than kGroupReviewItemsMax, so fill can ask
  // for a list just over the limit.
  for (int i = 0; i <= 32; ++i) plain("f" + std::to_string(i), "x", {});
  return builder;
}

json lines(std::vector<std::string> items, json choices) {
  json refs = json::array();
  for (const std::string& item : items) refs.push_back(ref(item));
  return {{"items", std::move(refs)}, {"choices", std::move(choices)}};
}
// An empty object is a choice that leaves out mode, text and symbols; the review then accepts the
// line's meaning under its own letters.
json same_choices(std::size_t count, const json& choice = json::object()) {
  return json(std::vector<json>(count, choice));
}
json extending(json request) {
  request["scope"] = {{"scopeId", "S"}, {"versionId", "S@1"}};
  return request;
}
json with(json request, const char* key, json value) {
  request[key] = std::move(value);
  return request;
}
// The count must not exceed seventeen, the length of the letter string it indexes. Symbols are
// named by bare letter and each gets a bare 1/2.
json given_inputs(std::size_t count) {
  json list = json::array();
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back({{"symbolId", std::string(1, kSeventeenLetters[i])}, {"value", half()}});
  }
  return list;
}
std::vector<std::string> fill(std::size_t count) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < count; ++i) items.push_back("f" + std::to_string(i));
  return items;
}

// Reduces a review to one comparable string: the error's code and message, or the group title and
// the number of given values. The count shows whether a value was kept, replaced or dropped; px
// alone in a new group yields givens=1 from its x = 1/2.
std::string outcome(const MathDocumentState& workspace, const json& request) {
  auto review = review_connected_group(workspace, read_connected_group_request(request));
  if (!review) return review.error().code + ": " + review.error().message;
  return "ok " + review->group.title + " givens=" + std::to_string(review->context.given_values.size());
}

// Each row sends one request and names the exact answer. Size limits come in pairs, the largest
// accepted size and the next one up, so a bound that moves by one fails a row.
TEST(ConnectedGroupReview, RefusesWhatCannotBeAcceptedAndTakesTheLimits) {
  const ConnectedGroupBuilder builder = review_fixture();
  const json one = lines({"px"}, same_choices(1));
  // A null replaceItem asks for a new item. Leaving the key out is different: for a line that
  // names an item, the review takes that item as the one to replace, and px is refused there
  // because it is not in S.
  const json fresh = json{{"replaceItem", nullptr}};
  const std::string conflicting = "conflicting_given: This symbol already has a given value. Confirm replacement in "
                                  "this line's review.";
  const std::string new_group = "ok Connected algebra givens=";
  // The limit on assumptions counts entries, not distinct items: the same reference sixteen times
  // passes and a seventeenth repeat is refused.
  const json less16 = json(std::vector<json>(16, ref("less")));
  json less17 = less16;
  less17.push_back(ref("less"));
  struct Case {
    const char* name;
    json request;
    std::string answer;
  };
  // The givens counts can be worked out from the fixture. Extending S with px gives 2, the y = 1
  // of S and the x = 1/2 of px. Retaining px beside a = 2 gives 1, since a retained line carries
  // no value over. An empty givenValues list gives 0, because a supplied list takes the place of
  // what the lines would bring. Setting y = 2 with replaceGiven leaves 1, as the old y goes. The
  // same flag does not help when two lines of one request give the same letter.
  const Case cases[] = {
      {"a choice without mode", one, new_group + "1"},
      {"title of 120 characters", with(one, "title", [] {
         // This letter takes two bytes in UTF-8, so the title has 120 characters but 240 bytes; it
         // passes only if the limit counts characters.
         std::string title;
         for (int i = 0; i < 120; ++i) title += "é";
         return title;
       }()),
       "ok " + [] {
         std::string title;
         for (int i = 0; i < 120; ++i) title += "é";
         return title;
       }() + " givens=1"},
      {"title of 121 characters counted before trimming", with(one, "title", " " + std::string(119, 'a') + " "),
       "invalid_request: Give the group a title of 1–120 characters."},
      {"title of spaces", with(one, "title", "   "), "invalid_request: Give the group a title of 1–120 characters."},
      {"title trimmed", with(one, "title", "  Lines  "), "ok Lines givens=1"},
      {"title a number", with(extending(lines({"px"}, same_choices(1, fresh))), "title", 7), "ok Group S givens=2"},
      {"32 items", lines(fill(32), same_choices(32)), new_group + "0"},
      {"33 items", lines(fill(33), same_choices(33)), "invalid_request: Select between one and 32 items."},
      {"no item", lines({}, json::array()), "invalid_request: Select between one and 32 items."},
      {"items win over a wrong batch", with(one, "batchId", "nope"), new_group + "1"},
      {"no items and no batch", {{"choices", json::array()}}, "invalid_request: Prepare the source for review first."},
      {"an item absent", lines({"gone"}, same_choices(1)),
       "stale_item: This item version is absent from the selected document."},
      {"a member of a group", lines({"m"}, same_choices(1)),
       "invalid_request: This item already belongs to a group. Edit it inside that group."},
      {"an older group version", with(one, "scope", {{"scopeId", "S"}, {"versionId", "S@0"}}),
       "stale_scope: The group changed. Review its current version."},
      {"two choices for three lines", lines({"px", "pz", "pa"}, same_choices(2)),
       "invalid_request: Confirm the role of every line."},
      {"choices absent", {{"items", {ref("px")}}}, "invalid_request: Confirm the role of every line."},
      {"an unknown mode", lines({"px"}, {{{"mode", "guess"}}}), "invalid_request: Choose a mathematical role."},
      {"keep text", lines({"px"}, {{{"mode", "keepText"}}}),
       "invalid_request: Retain this line in the draft or accept it separately as text."},
      {"retained without text", lines({"px", "pa"}, {{{"mode", "retainDraft"}}, {{"mode", "given"}}}),
       new_group + "1"},
      {"a choice text that is no text falls back to the line's", lines({"px"}, {{{"text", 4}}}), new_group + "1"},
      {"two letters", lines({"px"}, {{{"symbols", {{"x", "ab"}}}}}), "invalid_request: Map symbols to one Latin letter."},
      {"a digit", lines({"px"}, {{{"symbols", {{"x", "1"}}}}}), "invalid_request: Map symbols to one Latin letter."},
      {"a letter outside ASCII", lines({"px"}, {{{"symbols", {{"x", "é"}}}}}),
       "invalid_request: Map symbols to one Latin letter."},
      {"a = 2 given", lines({"pa"}, {{{"mode", "given"}}}), new_group + "1"},
      {"2 = a given", lines({"pa"}, {{{"mode", "given"}, {"text", "2 = a"}}}),
       "invalid_request: Use an equality such as a = 2 for a given value."},
      {"a < 2 given", lines({"pa"}, {{{"mode", "given"}, {"text", "a < 2"}}}),
       "invalid_request: Use an equality for a given value."},
      {"one letter given twice", lines({"pa", "px"}, {{{"mode", "given"}}, {{"mode", "given"}, {"text", "a = 3"}, {"replaceGiven", true}}}),
       conflicting},
      {"a held letter without replaceGiven", extending(lines({"pa"}, {{{"mode", "given"}, {"text", "y = 2"}, {"replaceItem", nullptr}}})),
       conflicting},
      {"a held letter with replaceGiven", extending(lines({"pa"}, {{{"mode", "given"}, {"text", "y = 2"}, {"replaceGiven", true}, {"replaceItem", nullptr}}})),
       "ok Group S givens=1"},
      {"replacing a requested item in a group", extending(one),
       "invalid_request: Replace an item in the selected group."},
      {"carried values that differ", lines({"px", "pz"}, same_choices(2)),
       "conflicting_given: The selected items give different values to x."},
      {"carried equal values, bare and tagged, x and t joined as a",
       lines({"px", "pt"}, {{{"symbols", {{"x", "a"}}}}, {{"symbols", {{"t", "a"}}}}}), new_group + "1"},
      {"one letter in two roles", lines({"px", "pa"}, {json::object(), {{"text", "x(t) = t"}, {"mode", "definition"}}}),
       "symbol_role_conflict: Choose one role for x."},
      {"request values replace the lines' values", with(lines({"px", "pa"}, {json::object(), {{"mode", "given"}}}),
                                                        "givenValues", json::array()),
       new_group + "0"},
      {"sixteen given values", with(lines({"big1", "big2"}, same_choices(2)), "givenValues", given_inputs(16)), new_group + "16"},
      {"seventeen given values", with(lines({"big1", "big2"}, same_choices(2)), "givenValues", given_inputs(17)),
       "invalid_request: Use at most sixteen given values."},
      {"one letter by name and by id",
       with(extending(lines({"pz"}, same_choices(1, fresh))), "givenValues",
            {{{"symbolId", "x"}, {"value", half()}}, {{"symbolId", "S:x"}, {"value", half()}}}),
       "invalid_request: Supply each scalar value once."},
      {"sixteen assumptions", with(extending(lines({"pz"}, same_choices(1, fresh))), "assumptions", less16),
       "ok Group S givens=2"},
      {"seventeen assumptions", with(extending(lines({"pz"}, same_choices(1, fresh))), "assumptions", less17),
       "invalid_request: Use at most sixteen assumptions."},
      {"complex domain with x < 1", with(extending(lines({"pz"}, same_choices(1, fresh))), "domain", "complex"),
       "invalid_request: Order relations require the real domain."},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(outcome(builder.workspace, row.request), row.answer) << row.name;
  }
}

TEST(ConnectedGroupReview, NewGroupTakesANewVersionOfEachItemAndJoinsMappedLetters) {
  const ConnectedGroupBuilder builder = review_fixture();
  // px brings x = 1/2 and pt brings t = 1/2, one bare and one tagged. With both letters mapped to
  // a, the new context must hold a single symbol and a single value.
  const json request = lines({"px", "pt"}, {{{"symbols", {{"x", "a"}}}}, {{"symbols", {{"t", "a"}}}}});
  auto review = review_connected_group(builder.workspace, read_connected_group_request(request));
  ASSERT_TRUE(review) << review.error().message;
  const std::string scope = review->group.scope_id;
  EXPECT_NE(scope, "S");
  EXPECT_EQ(review->group.parent_id, std::nullopt);
  EXPECT_EQ(review->group.context_version_id, review->context.id);
  EXPECT_EQ(review->context.symbols, (std::vector<ContextSymbol>{{scope + ":a", "a", "scalar"}}));
  // The first carried value stands with all its keys; the equal tagged one merges into it.
  EXPECT_EQ(review->context.given_values,
            std::vector<json>{testing::connected_given_value(scope + ":a", half())});

  const auto& items = review->change.items;
  ASSERT_EQ(items.size(), 2u);
  // Taking pt into a new group keeps its item id and adds a version with pt@1 as parent. The test
  // on an existing group shows the other case, where a null replaceItem makes a new item id.
  EXPECT_EQ(items[1].item_id, "pt");
  EXPECT_EQ(items[1].parent_version_id, "pt@1");
  EXPECT_EQ(items[1].scope_id, scope);
  EXPECT_EQ(items[1].sources, builder.workspace.items[3].sources);
  EXPECT_EQ(review->group.members,
            (std::vector<ItemRef>{{"px", items[0].id}, {"pt", items[1].id}}));
  EXPECT_EQ(review->change.selected_item_id, "pt");
  EXPECT_EQ(review->change.accepted_source_lists.size(), 2u);

  const json report = report_of(*review);
  const json& record = report["items"][1];
  EXPECT_EQ(record["index"], 1);
  EXPECT_EQ(record["mode"], "acceptMeaning");
  EXPECT_EQ(record["item"], (json{{"itemId", "pt"}, {"versionId", items[1].id}}));
  EXPECT_EQ(record["symbols"], json::array({{{"id", scope + ":a"}, {"name", "a"}, {"role", "scalar"}}}));
  EXPECT_EQ(record["meaning"], *items[1].meaning);
  // The mapping rewrites the formula as well as the symbol list: t - 1 = 0 is shown in a, and no t
  // may remain anywhere in the notation.
  EXPECT_EQ(record["notation"].get<std::string>().find('t'), std::string::npos);
  EXPECT_TRUE(report.contains("graph"));

  auto answer = group_review_answer(builder.workspace, read_connected_group_request(request));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["proposal"], request);
  EXPECT_EQ((*answer)["mappingRequiresConfirmation"], true);
  EXPECT_EQ((*answer)["baseDocumentId"], "document-1");
  EXPECT_EQ((*answer)["scope"]["title"], "Connected algebra");
  EXPECT_EQ((*answer)["context"]["scopeId"], (*answer)["scope"]["scopeId"]);
}

TEST(ConnectedGroupReview, GivenLinesAndCarriedValuesOnAnExistingGroup) {
  const ConnectedGroupBuilder builder = review_fixture();
  // Each line takes another route into the context. pa is rewritten as y = 5 and replaces the held
  // y = 1; pz is rewritten as a = 4/2, which adds the reduced value 2; px stays an equation, and
  // its carried x = 1/2 moves to b. The x = 3 recorded for pz is dropped, because a line used as a
  // given value brings just the value it states.
  const json request = extending(lines(
      {"pa", "pz", "px"},
      {{{"mode", "given"}, {"text", "y = 5"}, {"replaceGiven", true}, {"replaceItem", nullptr}},
       {{"mode", "given"}, {"text", "a = 4/2"}, {"replaceItem", nullptr}},
       {{"replaceItem", nullptr}, {"symbols", {{"x", "b"}}}}}));
  auto review = review_connected_group(builder.workspace, read_connected_group_request(request));
  ASSERT_TRUE(review) << review.error().message;
  const json two = wrapped(ConnectedGroupBuilder::rational_value(2));
  // Sources come from the item behind the line even though its text was replaced: y cites pa and a
  // cites pz. The value of b keeps its bare form, as it is carried over and not written by a line.
  const json pz_sources = builder.workspace.items[4].sources;
  // The context is a version 2 one: every value the lines write is tagged.
  EXPECT_EQ(review->context.given_values,
            (std::vector<json>{
                {{"sources", builder.workspace.items[5].sources}, {"symbolId", "S:y"},
                 {"value", wrapped(ConnectedGroupBuilder::rational_value(5))}},
                {{"sources", pz_sources}, {"symbolId", "S:a"}, {"value", two}},
                testing::connected_given_value("S:b", half())}));
  EXPECT_EQ(report_of(*review)["items"][1]["given"]["value"], two);
  ASSERT_EQ(review->change.items.size(), 1u);
  const Item& made = review->change.items[0];
  // replaceItem was null, so px itself is not replaced and the new item has no parent version.
  EXPECT_NE(made.item_id, "px");
  EXPECT_EQ(made.parent_version_id, std::nullopt);
  // The new version follows S@1. Existing members keep their order and versions, and the added
  // item comes last.
  EXPECT_EQ(review->group.parent_id, "S@1");
  EXPECT_EQ(review->group.members,
            (std::vector<ItemRef>{ConnectedGroupBuilder::ref("m"), ConnectedGroupBuilder::ref("less"),
                                  {made.item_id, made.id}}));
  EXPECT_EQ(review->context.parent_id, "S-context");
  EXPECT_EQ(review->context.symbols.size(), 4u);  // x, y, then a and b
}

TEST(ConnectedGroupReview, BatchLinesReplaceMembersAndBindDefinitions) {
  ConnectedGroupBuilder builder = review_fixture();
  Batch batch;
  batch.id = "B";
  // The base document and the draft must both match the workspace, or the batch is refused as
  // stale; the spoiled rows below break them one at a time.
  batch.base_document_id = "document-1";
  batch.draft_version_id = "draft-1";
  // The first line names the member it replaces; the second names none and so becomes a new item.
  batch.items = {json{{"text", "x + y = 4"}, {"sources", json::array()}, {"replaceItem", ref("m")}},
                 json{{"text", "c := 2"}, {"sources", json::array()}}};
  builder.workspace.current_draft.id = "draft-1";
  builder.workspace.batch = batch;
  const json request = extending({{"batchId", "B"}, {"choices", {json::object(), {{"mode", "definition"}}}}});
  auto review = review_connected_group(builder.workspace, read_connected_group_request(request));
  ASSERT_TRUE(review) << review.error().message;
  const auto& items = review->change.items;
  ASSERT_EQ(items.size(), 2u);
  // The new version of m takes the old one's place at the front of the members, and the definition
  // is added after less.
  EXPECT_EQ(items[0].item_id, "m");
  EXPECT_EQ(items[0].parent_version_id, "m@1");
  EXPECT_EQ(review->group.members, (std::vector<ItemRef>{{"m", items[0].id}, ConnectedGroupBuilder::ref("less"),
                                                          {items[1].item_id, items[1].id}}));
  // A definition binds its letter to an item id, not to a version, so a later version of the same
  // item can provide it without a change to the binding.
  EXPECT_EQ(review->group.bindings, (std::vector<ScopeBinding>{{"S:c", items[1].item_id}}));
  EXPECT_EQ(review->change.selected_item_id, items[1].item_id);

  struct Case {
    const char* name;
    void (*spoil)(MathDocumentState&);
    std::string answer;
  };
  const Case spoiled[] = {
      {"another document", [](MathDocumentState& w) { w.batch->base_document_id = "document-0"; },
       "stale_document: Review this source against the current document."},
      {"another draft", [](MathDocumentState& w) { w.current_draft.id = "draft-2"; },
       "stale_draft: The source text changed. Review its current version."},
      {"no lines", [](MathDocumentState& w) { w.batch->items.clear(); },
       "invalid_request: Add mathematical content before connecting it."},
      {"a line without sources", [](MathDocumentState& w) { w.batch->items[1].erase("sources"); },
       "invalid_data: The notebook command or stored record is invalid."},
      {"a line without text", [](MathDocumentState& w) { w.batch->items[1].erase("text"); },
       "invalid_request: Supply the reviewed text."},
  };
  for (const Case& row : spoiled) {
    // Each row changes its own copy, so the changes do not add up.
    MathDocumentState workspace = builder.workspace;
    row.spoil(workspace);
    EXPECT_EQ(outcome(workspace, request), row.answer) << row.name;
  }
  EXPECT_EQ(outcome(builder.workspace, with(request, "batchId", "A")),
            "invalid_request: Prepare the source for review first.");

  // A line kept in the draft needs neither text nor sources and adds nothing.
  builder.workspace.batch->items[1] = json::object();
  auto retained = review_connected_group(
      builder.workspace, read_connected_group_request(
                             extending({{"batchId", "B"}, {"choices", {json::object(), {{"mode", "retainDraft"}}}}})));
  ASSERT_TRUE(retained) << retained.error().message;
  // The retained line still gets a record, which keeps records and lines in step, but its text is
  // null and it names no item. What remains is the replacement of m, with one accepted source
  // list.
  EXPECT_EQ(report_of(*retained)["items"][1], (json{{"index", 1}, {"mode", "retainDraft"}, {"text", nullptr}}));
  EXPECT_EQ(retained->change.items.size(), 1u);
  EXPECT_EQ(retained->change.accepted_source_lists.size(), 1u);
}

TEST(ConnectedSystemReview, AnswersTheSystemAndTheProposal) {
  ConnectedGroupBuilder builder;
  builder.member("e0", "x + y = 3").member("e1", "x - y = 1");
  builder.context().symbols = {{"S:x", "x", "scalar"}, {"S:y", "y", "scalar"}};
  json request = builder.request();
  request["equations"] = {ref("e0"), ref("e1")};
  // Unknowns are sent as letters and come back as symbol ids of the group, S:x and S:y, in the
  // order sent.
  request["unknowns"] = {"x", "y"};
  auto answer = system_review_answer(builder.workspace, read_connected_group_request(request));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["proposal"], request);
  EXPECT_EQ((*answer)["baseDocumentId"], "document-1");
  EXPECT_EQ((*answer)["system"]["unknowns"], json({"S:x", "S:y"}));

  request["unknowns"] = json::array();
  EXPECT_FALSE(system_review_answer(builder.workspace, read_connected_group_request(request)));

  // Without a current document the review still succeeds, and even e0, a member of S, is taken
  // into a new group; with a document, the table above refuses the member m.
  builder.workspace.document.reset();
  auto none =
      group_review_answer(builder.workspace, read_connected_group_request(lines({"e0"}, same_choices(1))));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ((*none)["baseDocumentId"], nullptr);
}

}  // namespace
}  // namespace kelvra::app::connected_group_review_test
