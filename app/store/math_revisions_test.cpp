/*
 * Drives the math-revision commands against a test notebook and checks both the JSON answer and
 * the rows left in the store. The MathNotebook fixture reads the state, prepares the change
 * outside a transaction and applies it, and its helpers read revisions, drafts and counts back.
 * Most tests go through its run method; where the notebook has to change between the stages, a
 * test prepares and applies by hand. Raw SQL sets up states that these commands refuse to make.
 * Commands within a test build on one another, so their order matters.
 */
#include "app/store/math_revisions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/store/command_applier.h"
#include "app/store/drafts.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app::math_revisions_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

// Messages are compared word for word, so a change of wording in the store code has to be made
// here too.
constexpr std::string_view kNotInNotebook = "This record does not belong to the notebook.";
constexpr std::string_view kInvalidData = "The notebook command or stored record is invalid.";
constexpr std::string_view kStaleDraft =
    "This draft belongs to earlier writing. Review current writing or choose Use as typed.";

// The wire form of an exact number: numerator and denominator are texts, not JSON numbers.
json rational(std::string_view numerator, std::string_view denominator = "1") {
  return json{{"numerator", numerator}, {"denominator", denominator}};
}

void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

// Fills only the math slot of the inputs. A command applied without this is refused with
// "Mathematical preparation is required."
PreparedInputs with_math(std::shared_ptr<const PreparedMathChange> math) {
  PreparedInputs inputs;
  inputs.math = std::move(math);
  return inputs;
}

// A notebook driven the way the command runner drives it: read the state,
// prepare outside any transaction, then apply with the prepared change.
struct MathNotebook : TestNotebook {
  std::int64_t revision() {
    return static_cast<std::int64_t>(store_read_notebook(connection(), notebook_id)->revision);
  }

  // Reads the expected revision at the time of the call, so arguments built before another command
  // changes the notebook carry the older number. The counter gives each command its own id,
  // starting at cmd-1.
  json args_for(const json& payload, const std::string& target = {}) {
    const std::string id = target.empty() ? notebook_id : target;
    return json{{"commandId", "cmd-" + std::to_string(++commands)},
                {"notebookId", id},
                {"expectedRevision", static_cast<std::int64_t>(store_read_notebook(connection(), id)->revision)},
                {"payload", payload}};
  }

  // The request reader gets the whole argument object, not just the payload, because notebookId
  // lies outside it. A refusal from the state read and one from the preparation come back the same
  // way, so tests need not know which step refused.
  Result<std::shared_ptr<const PreparedMathChange>> prepare(std::string_view command, const json& args) {
    auto state = store_read_command_math_state(connection(), command, read_math_change_request(args));
    if (!state) return std::unexpected(state.error());
    auto change = store_prepare_math_change(command, read_math_change_request(args), *state);
    if (!change) return std::unexpected(change.error());
    return std::make_shared<const PreparedMathChange>(std::move(*change));
  }

  Result<json> run(std::string_view command, const json& payload) {
    // One argument object serves both stages and is moved from only in the final call, after the
    // preparation has read it.
    json args = args_for(payload);
    auto prepared = prepare(command, args);
    if (!prepared) return std::unexpected(prepared.error());
    return apply_notebook_command(store, command, read_received_mutation(std::move(args)), with_math(*prepared));
  }

  // For steps that must succeed: value() throws on a refusal, which ends the test at that point.
  json accept(std::string_view text) { return run("accept_expression", {{"expression", text}}).value(); }

  // Throws when the notebook has no current revision, so it is for use after something was
  // accepted.
  MathRevision current() {
    auto id = store_read_notebook(connection(), notebook_id)->current_math_revision_id;
    return store_read_math_revision(connection(), "mathematics", notebook_id, id.value()).value();
  }

  DraftVersion draft() { return store_read_current_draft(connection(), notebook_id).value(); }

  // Writes a draft version without going through a command, which lets a test choose its origin.
  // It needs a transaction of its own, and the version is given the notebook's present revision
  // number.
  DraftVersion save_draft(std::string_view text, const InputOrigin& origin) {
    auto transaction = store_begin(connection());
    auto saved = store_save_draft_version(connection(), notebook_id, text, origin, revision()).value();
    EXPECT_TRUE(store_commit(std::move(*transaction)));
    return saved;
  }

  // The query must take the notebook id as ?1 and answer a single integer. It also serves to read
  // one number, such as an ordinal.
  std::int64_t count(std::string_view sql) {
    return store_query_value<std::int64_t>(connection(), sql, {notebook_id}).value();
  }

  int commands = 0;
};

// The kind of the action a command recorded; none when it changed nothing.
std::optional<std::string> action_kind(const json& answer) {
  // The editing part is missing from the answer when a command changed nothing, and that is how
  // tests tell an accepted but idle command from a real change.
  const json& changes = answer.at("changes");
  if (!changes.contains("editing")) return std::nullopt;
  return changes.at("editing").at("undo").at("kind").get<std::string>();
}

TEST(AcceptExpressionTest, FirstDefinitionMakesTheFirstRevisionAndTheDraftFollows) {
  MathNotebook book;
  const std::int64_t before = book.revision();
  const json answer = book.accept("p(x) = x^2 - 1");

  const MathRevision revision = book.current();
  EXPECT_EQ(revision.parent_id, std::nullopt);
  EXPECT_EQ(revision.candidate_id, std::nullopt);
  EXPECT_EQ(revision.expression, "p(x) = x^2 - 1");
  EXPECT_EQ(revision.accepted_input, "p(x) = x^2 - 1");
  EXPECT_EQ(revision.input_profile, "polynomial-notebook-v2");
  EXPECT_EQ(revision.evaluation_argument, std::nullopt);
  // The text has no line for c, and there is no earlier revision to take one from, so the
  // parameter falls back to 1.
  EXPECT_EQ(revision.parameter, core::rational_one());
  EXPECT_EQ(revision.domain, core::Domain::Real);
  EXPECT_EQ(revision.reason, "accepted");
  EXPECT_TRUE(revision.created_at.has_value());
  EXPECT_EQ(book.revision(), before + 1);
  // The stored ordinal is the notebook revision the command produced, hence one more than before
  // it.
  EXPECT_EQ(book.count("SELECT ordinal FROM mathematics WHERE notebook_id=?1"), before + 1);

  const DraftVersion draft = book.draft();
  EXPECT_EQ(draft.text, "p(x) = x^2 - 1");
  EXPECT_EQ(draft.origin, InputOrigin{input_origin::Typed{}});
  EXPECT_EQ(action_kind(answer), "accept");

  const json& mathematics = answer["changes"]["mathematics"];
  EXPECT_EQ(mathematics["revision"]["id"], revision.id);
  EXPECT_EQ(mathematics["origin"]["kind"], "typed");
  // The analysis is there, but without an x line there is no argument to evaluate at, so the
  // evaluation is null.
  EXPECT_FALSE(mathematics["result"].is_null());
  EXPECT_TRUE(mathematics["evaluation"].is_null());
  EXPECT_TRUE(mathematics["computationDiagnostic"].is_null());
}

TEST(AcceptExpressionTest, AnalysisIsStoredOnceAndTheFirstStays) {
  MathNotebook book;
  // One input carries the definition, the parameter and the argument. The value expected below is
  // 3^2 - 4 = 5.
  book.accept("p(x) = x^2 - c\nc = 4\nx = 3");
  const MathRevision revision = book.current();
  EXPECT_EQ(revision.parameter, core::rational_from_integer(4));
  EXPECT_EQ(revision.evaluation_argument, core::rational_from_integer(3));
  // The stored expression keeps the definition alone; the values of c and x are held in members of
  // their own.
  EXPECT_EQ(revision.expression, "p(x) = x^2 - c");

  auto stored = store_load_math_result(book.connection(), revision.id).value();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->result.parameter, core::rational_from_integer(4));
  ASSERT_TRUE(stored->evaluation.has_value());
  EXPECT_EQ(stored->evaluation->value, core::rational_from_integer(5));

  // A later save for the same revision (the service's evaluate-and-save step)
  // succeeds and leaves the first analysis in place.
  core::MathResult other = stored->result;
  // Made different on purpose, and saved without an evaluation, so that an overwrite of either
  // column would show in the comparisons below.
  other.expression = "p(x) = 0";
  ASSERT_TRUE(store_save_math_result(book.connection(), revision.id, other, std::nullopt));
  EXPECT_EQ(book.count("SELECT COUNT(*) FROM math_results r JOIN mathematics m ON m.id=r.math_id "
                       "WHERE m.notebook_id=?1"),
            1);
  auto again = store_load_math_result(book.connection(), revision.id).value();
  EXPECT_EQ(again->result, stored->result);
  EXPECT_EQ(again->evaluation, stored->evaluation);
}

TEST(AcceptExpressionTest, SameTextAndOriginStoresNothing) {
  MathNotebook book;
  book.accept("p(x) = x^2 - 1");
  const std::int64_t before = book.revision();
  const std::string draft_id = book.draft().id;

  // The text equals the named draft, so its typed origin is used and matches the stored one. The
  // prepared revision has a fresh id, yet it counts as the same and no row is added.
  auto answer = book.run("accept_expression", {{"expression", "p(x) = x^2 - 1"}, {"draftVersionId", draft_id}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(book.revision(), before);
  EXPECT_EQ(book.count("SELECT COUNT(*) FROM mathematics WHERE notebook_id=?1"), 1);
  EXPECT_EQ(book.draft().id, draft_id);
  EXPECT_FALSE((*answer)["changes"].contains("mathematics"));
}

TEST(AcceptExpressionTest, OlderDraftVersionGivesItsOriginAndLeavesTheDraft) {
  MathNotebook book;
  const std::string source_id = store_read_current_source(book.connection(), book.notebook_id)->id;
  // An ink origin with the current source, so it is not stale and can be told apart from the typed
  // origin of the newer draft.
  const InputOrigin older_origin =
      input_origin::Ink{.source_revision_id = source_id, .candidate_id = std::nullopt, .corrected = true};
  // Saved in this order, the second version is the current draft and the first can be reached only
  // by naming it.
  const DraftVersion older = book.save_draft("p(x) = 2x", older_origin);
  const DraftVersion newer = book.save_draft("p(x) = 3x", InputOrigin{input_origin::Typed{}});

  auto answer = book.run("accept_expression", {{"expression", "p(x) = 2x"}, {"draftVersionId", older.id}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(book.current().expression, "p(x) = 2x");
  EXPECT_EQ(store_read_math_input_origin(book.connection(), book.current().id).value(), older_origin);
  // The accepted text came from a version that is no longer current, so the newer draft is not
  // replaced.
  EXPECT_EQ(book.draft().id, newer.id);

  // The named version still reads "p(x) = 2x", so the added "+ 1" makes this a conflict.
  auto edited = book.run("accept_expression", {{"expression", "p(x) = 2x + 1"}, {"draftVersionId", older.id}});
  ASSERT_FALSE(edited);
  expect_error(edited.error(), "draft_conflict", "Review the latest saved draft before accepting.");

  // Fails while the state is read, before the text is compared with a draft.
  auto foreign = book.run("accept_expression", {{"expression", "p(x) = 2x"}, {"draftVersionId", "no-such-draft"}});
  ASSERT_FALSE(foreign);
  expect_error(foreign.error(), "not_found", kNotInNotebook);
}

TEST(AcceptExpressionTest, InkFromEarlierWritingIsStaleUnlessSentAsTyped) {
  MathNotebook book;
  const std::string first_source = store_read_current_source(book.connection(), book.notebook_id)->id;
  // The draft records the source it was read from. Its text and origin stay as they are when the
  // source changes below, and that makes it stale.
  book.save_draft("p(x) = x + 1", input_origin::Ink{.source_revision_id = first_source,
                                                     .candidate_id = std::nullopt,
                                                     .corrected = false});
  {
    auto transaction = store_begin(book.connection());
    ASSERT_TRUE(store_save_source_revision(book.connection(), book.notebook_id, {"stroke-1"}, book.revision()));
    ASSERT_TRUE(store_commit(std::move(*transaction)));
  }
  ASSERT_NE(store_read_current_source(book.connection(), book.notebook_id)->id, first_source);

  // The text equals the draft, so the draft's ink origin is used, and its source is no longer the
  // current one.
  auto stale = book.run("accept_expression", {{"expression", "p(x) = x + 1"}});
  ASSERT_FALSE(stale);
  expect_error(stale.error(), "stale_candidate", kStaleDraft);

  // Without the two spaces the text no longer equals the draft, and no candidate is named, so it
  // counts as typed and the old ink does not matter.
  auto typed = book.run("accept_expression", {{"expression", "p(x) = x+1"}});
  ASSERT_TRUE(typed) << typed.error().message;
  EXPECT_EQ(store_read_math_input_origin(book.connection(), book.current().id).value(),
            InputOrigin{input_origin::Typed{}});
}

TEST(AcceptExpressionTest, BranchRechecksInkAndCandidateAgainstTheNotebook) {
  MathNotebook book;
  StoreConnection& connection = book.connection();
  const std::string source_id = store_read_current_source(connection, book.notebook_id)->id;
  // The candidate claims the source "elsewhere", which is not the notebook's current one.
  const Candidate candidate{"cand-1", "elsewhere", "x", "valid", std::nullopt};
  {
    auto transaction = store_begin(connection);
    // A source revision the candidate claims, besides the current one.
    ASSERT_TRUE(store_execute(connection, "INSERT INTO sources VALUES('elsewhere',?1,?2,0)",
                              {book.notebook_id, R"({"id":"elsewhere","parentId":null,"activeStrokeIds":[]})"}));
    ASSERT_TRUE(store_execute(connection, "INSERT INTO candidates VALUES('cand-1',?1,'elsewhere',?2,0)",
                              {book.notebook_id, wire_write_candidate_json(candidate).value()}));
    ASSERT_TRUE(store_commit(std::move(*transaction)));
  }

  // Preparation stamps the origin with the current source and does not read the candidate, so the
  // mismatch comes out only when the branch loads it.
  auto moved = book.run("accept_expression", {{"expression", "p(x) = x"}, {"candidateId", "cand-1"}});
  ASSERT_FALSE(moved);
  expect_error(moved.error(), "stale_candidate", "The candidate source changed.");

  // An id without a candidate row also passes preparation and is refused by the branch.
  auto unknown = book.run("accept_expression", {{"expression", "p(x) = x"}, {"candidateId", "cand-2"}});
  ASSERT_FALSE(unknown);
  expect_error(unknown.error(), "not_found", kNotInNotebook);

  // Prepared against one source, applied after the writing moved on.
  json args = book.args_for({{"expression", "p(x) = x"}, {"candidateId", "cand-1"}});
  // Prepares without applying. The checks below show that the origin holds the notebook's source
  // and not the candidate's, and that it is marked as corrected because the text differs from the
  // draft.
  auto prepared = book.prepare("accept_expression", args).value();
  const auto* ink = std::get_if<input_origin::Ink>(&prepared->origin);
  ASSERT_NE(ink, nullptr);
  EXPECT_EQ(ink->source_revision_id, source_id);
  EXPECT_TRUE(ink->corrected);
  EXPECT_EQ(prepared->revision.candidate_id, "cand-1");
  {
    auto transaction = store_begin(connection);
    // Moves the writing on after the preparation, which makes the prepared origin stale.
    ASSERT_TRUE(store_save_source_revision(connection, book.notebook_id, {"stroke-1"}, 5));
    ASSERT_TRUE(store_commit(std::move(*transaction)));
  }
  // The ink source is compared before the candidate is read, so the refusal speaks of the current
  // writing even though this candidate would fail as well.
  auto late = apply_notebook_command(book.store, "accept_expression", read_received_mutation(std::move(args)),
                                     with_math(prepared));
  ASSERT_FALSE(late);
  expect_error(late.error(), "stale_candidate", "Review the current writing before accepting.");
  // None of the three refusals left a revision row.
  EXPECT_EQ(book.count("SELECT COUNT(*) FROM mathematics WHERE notebook_id=?1"), 0);
}

TEST(AcceptExpressionTest, PageOriginNeedsAPassage) {
  MathNotebook book;
  const std::string collection_id = store_read_page_collection(book.connection(), book.notebook_id)->id;
  // A page origin without passages can be saved with a draft. Accepting that draft's exact text
  // takes the origin over, and the branch then refuses it.
  const DraftVersion draft = book.save_draft(
      "p(x) = x", input_origin::Pages{.collection_revision_id = collection_id, .passages = {}, .corrected = false});
  auto refused = book.run("accept_expression", {{"expression", "p(x) = x"}, {"draftVersionId", draft.id}});
  ASSERT_FALSE(refused);
  expect_error(refused.error(), "invalid_request", "Page-derived mathematics requires a selected passage.");
}

TEST(MathRevisionBranchTest, RefusalsBeforeAnythingIsWritten) {
  MathNotebook book;
  struct Case {
    const char* command;
    json payload;
    const char* code;
    std::string_view message;
  };
  // With no current revision, a set command and a restore without an id are refused while
  // preparing, and an unknown id already while reading the state. An expression that is missing
  // and one that is a number give the same message.
  const Case before_mathematics[] = {
      {"set_parameter", {{"parameter", rational("2")}}, "invalid_request",
       "Accept an expression before changing its mathematics."},
      {"restore_revision", json::object(), "invalid_request", "The earlier mathematical revision is unavailable."},
      {"restore_revision", {{"mathRevisionId", "nowhere"}}, "not_found", kNotInNotebook},
      {"accept_expression", json::object(), "invalid_request", "Missing expression."},
      {"accept_expression", {{"expression", 12}}, "invalid_request", "Missing expression."},
  };
  for (const Case& c : before_mathematics) {
    SCOPED_TRACE(c.command + std::string(" ") + c.payload.dump());
    auto outcome = book.run(c.command, c.payload);
    ASSERT_FALSE(outcome);
    expect_error(outcome.error(), c.code, c.message);
  }
  // A parameter line alone holds no definition to accept. Only the code is checked, since the
  // message comes from the polynomial reader.
  auto unreadable = book.run("accept_expression", {{"expression", "c = 2"}});
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().code, "invalid_expression");

  book.accept("p(x) = x^2 - c");
  const std::int64_t revision = book.revision();
  // A missing member is invalid_request, and one that is there but cannot be read is invalid_data:
  // a parameter that is a text instead of a fraction, a zero denominator, a domain with a capital
  // letter or one naming two domains. An id that is not a text counts as no id.
  const Case with_mathematics[] = {
      {"set_parameter", json::object(), "invalid_request", "Choose a parameter value."},
      {"set_parameter", {{"parameter", "2"}}, "invalid_data", kInvalidData},
      {"set_parameter", {{"parameter", rational("1", "0")}}, "invalid_data", kInvalidData},
      {"set_domain", json::object(), "invalid_request", "Choose a domain."},
      {"set_domain", {{"domain", "Real"}}, "invalid_data", kInvalidData},
      {"set_domain", {{"domain", "imaginary"}}, "invalid_data", kInvalidData},
      {"set_domain", {{"domain", 1}}, "invalid_data", kInvalidData},
      {"set_domain", {{"domain", {{"complex", nullptr}, {"real", nullptr}}}}, "invalid_data", kInvalidData},
      {"set_evaluation_argument", json::object(), "invalid_request", "Choose an evaluation argument or clear it."},
      {"set_evaluation_argument", {{"value", rational("x")}}, "invalid_data", kInvalidData},
      {"restore_revision", {{"mathRevisionId", 7}}, "invalid_request",
       "The earlier mathematical revision is unavailable."},
  };
  for (const Case& c : with_mathematics) {
    SCOPED_TRACE(c.command + std::string(" ") + c.payload.dump());
    auto outcome = book.run(c.command, c.payload);
    ASSERT_FALSE(outcome);
    expect_error(outcome.error(), c.code, c.message);
  }
  // None of the refusals above moved the notebook's revision number.
  EXPECT_EQ(book.revision(), revision);

  // Applied without prepared inputs. The payload is valid, so the missing preparation is the
  // reason for the refusal.
  auto unprepared = apply_notebook_command(book.store, "set_parameter",
                                           read_received_mutation(book.args_for({{"parameter", rational("3")}})));
  ASSERT_FALSE(unprepared);
  expect_error(unprepared.error(), "invalid_request", "Mathematical preparation is required.");
}

TEST(MathRevisionBranchTest, SetCommandsCopyTheCurrentRevision) {
  MathNotebook book;
  // There is no line for c, so the parameter is 1, and that makes setting it to 1 below a change
  // of nothing.
  book.accept("p(x) = x^2 - c\nx = 2");
  const MathRevision accepted = book.current();
  const std::int64_t before = book.revision();

  auto same = book.run("set_parameter", {{"parameter", rational("1")}});
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_EQ(book.revision(), before);
  EXPECT_EQ(action_kind(*same), std::nullopt);
  EXPECT_EQ(book.current().id, accepted.id);

  struct Case {
    const char* command;
    json payload;
    const char* action;
  };
  // Each case starts from the revision the one before it made. The order matters for the domain:
  // complex has to come first, or setting real would change nothing. The domain is given once as
  // an object with a null member and once as a plain text, and both forms must be read.
  const Case cases[] = {
      {"set_parameter", {{"parameter", rational("-6", "4")}}, "parameter"},
      {"set_domain", {{"domain", {{"complex", nullptr}}}}, "domain"},
      {"set_domain", {{"domain", "real"}}, "domain"},
      {"set_evaluation_argument", {{"value", nullptr}}, "evaluation"},
  };
  std::string parent = accepted.id;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + c.payload.dump());
    auto answer = book.run(c.command, c.payload);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(action_kind(*answer), c.action);
    const MathRevision revision = book.current();
    // Each new revision has the previous one as its parent, so the four cases form a chain that
    // starts at the accepted revision.
    EXPECT_EQ(revision.parent_id, parent);
    EXPECT_EQ(revision.reason, c.command);
    EXPECT_EQ(revision.expression, accepted.expression);
    EXPECT_EQ(revision.accepted_input, accepted.accepted_input);
    // The set commands bring no origin of their own and carry the typed one along.
    EXPECT_EQ(store_read_math_input_origin(book.connection(), revision.id).value(), InputOrigin{input_origin::Typed{}});
    parent = revision.id;
  }
  const MathRevision last = book.current();
  // The fraction -6/4 was sent and is compared with -3/2, so the two must count as the same
  // number. It also shows that the later domain and argument changes kept the parameter.
  EXPECT_EQ(last.parameter, core::rational_from_parts("-3", "2").value());
  EXPECT_EQ(last.domain, core::Domain::Real);
  EXPECT_EQ(last.evaluation_argument, std::nullopt);
  EXPECT_EQ(book.revision(), before + 4);
  // Five results are stored, one for the accepted revision and four for the cases. Only the last
  // case cleared the argument, so one row has no evaluation.
  const std::int64_t without_evaluation = book.count(
      "SELECT COUNT(*) FROM math_results r JOIN mathematics m ON m.id=r.math_id "
      "WHERE m.notebook_id=?1 AND r.evaluation_json IS NULL");
  EXPECT_EQ(without_evaluation, 1);
  // Setting the argument leaves the draft where it was.
  EXPECT_EQ(book.draft().text, "p(x) = x^2 - c\nx = 2");
}

TEST(MathRevisionBranchTest, RestoreMovesOnlyThePointerAndTheDraftFollowsItsInput) {
  MathNotebook book;
  book.accept("p(x) = x^2");
  const MathRevision first = book.current();
  // Reads the raw row, so that rewritten data or a new ordinal would show even if the parsed
  // revision looked the same.
  const auto stored_row = [&] {
    return store_query_row<std::string, std::int64_t>(book.connection(),
                                                      "SELECT data,ordinal FROM mathematics WHERE id=?1", {first.id})
        .value();
  };
  const auto first_row = stored_row();
  book.accept("p(x) = x^2 + 1");
  ASSERT_NE(book.current().id, first.id);

  // Restoring the current revision changes nothing.
  const std::int64_t before = book.revision();
  // Equal content and an equal id: the one case in which a restore writes nothing.
  auto current = book.run("restore_revision", {{"mathRevisionId", book.current().id}});
  ASSERT_TRUE(current) << current.error().message;
  EXPECT_EQ(book.revision(), before);

  auto restored = book.run("restore_revision", {{"mathRevisionId", first.id}});
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(action_kind(*restored), "restore");
  // Compares the whole revision, so the creation time must be the first one and not that of the
  // restore.
  EXPECT_EQ(book.current(), first);
  EXPECT_EQ(stored_row(), first_row);
  EXPECT_EQ(book.count("SELECT COUNT(*) FROM mathematics WHERE notebook_id=?1"), 2);
  // The draft still held the replaced input "p(x) = x^2 + 1", so it follows the restore.
  EXPECT_EQ(book.draft().text, "p(x) = x^2");

  // A draft edited away from the replaced input stays as it is.
  book.save_draft("p(x) = 5", InputOrigin{input_origin::Typed{}});
  book.accept("p(x) = 5");
  // The current revision was accepted from "p(x) = 5". This edit moves the draft away from it, and
  // the restore below must leave the draft alone.
  book.save_draft("p(x) = 6", InputOrigin{input_origin::Typed{}});
  ASSERT_TRUE(book.run("restore_revision", {{"mathRevisionId", first.id}}));
  EXPECT_EQ(book.current().id, first.id);
  EXPECT_EQ(book.draft().text, "p(x) = 6");
}

TEST(MathRevisionBranchTest, RestoreOfARevisionThatNoLongerAnalysesCarriesTheDiagnostic) {
  MathNotebook book;
  book.accept("p(x) = x");
  MathRevision broken = book.current();
  broken.id = "broken-revision";
  // Accepting such text would be refused, so the row is inserted directly under an id of its own.
  broken.expression = "p(x) = x^^";
  broken.accepted_input = broken.expression;
  {
    auto transaction = store_begin(book.connection());
    // Adds the revision row alone, without an origin or a result. The missing origin is why the
    // answer below says legacy-unattributed.
    ASSERT_TRUE(store_execute(book.connection(), "INSERT INTO mathematics VALUES(?1,?2,?3,1)",
                              {broken.id, book.notebook_id, wire_write_math_revision_json(broken).value()}));
    ASSERT_TRUE(store_commit(std::move(*transaction)));
  }
  auto answer = book.run("restore_revision", {{"mathRevisionId", broken.id}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(book.current().id, broken.id);
  const json& mathematics = (*answer)["changes"]["mathematics"];
  // The restore succeeds and the pointer moves, while the failed analysis is reported beside a
  // null result and no result row is written.
  EXPECT_TRUE(mathematics["result"].is_null());
  EXPECT_EQ(mathematics["computationDiagnostic"]["code"], "invalid_expression");
  EXPECT_EQ(mathematics["origin"]["kind"], "legacy-unattributed");
  EXPECT_FALSE(store_load_math_result(book.connection(), broken.id).value().has_value());
}

TEST(MathRevisionBranchTest, NotebookWithAMathDocumentRefusesTheFiveKinds) {
  MathNotebook book;
  book.accept("p(x) = x");
  const std::string accepted = book.current().id;
  // This head row is the only thing that changes between the accept above and the refusals below.
  // The document it names does not exist in the test.
  ASSERT_TRUE(store_execute(book.connection(), "INSERT INTO math_document_heads VALUES(?1,'document-1')",
                            {book.notebook_id}));
  // The payloads are well formed and name a revision that exists, so the refusals come from the
  // head row and not from the input.
  const std::pair<const char*, json> kinds[] = {{"accept_expression", {{"expression", "p(x) = x"}}},
                                                {"set_parameter", {{"parameter", rational("2")}}},
                                                {"set_domain", {{"domain", "real"}}},
                                                {"set_evaluation_argument", {{"value", nullptr}}},
                                                {"restore_revision", {{"mathRevisionId", accepted}}}};
  for (const auto& [kind, args] : kinds) {
    SCOPED_TRACE(kind);
    auto refused = book.run(kind, args);
    ASSERT_FALSE(refused);
    expect_error(refused.error(), "item_context_required",
                 "Use the selected mathematical item's review and context controls.");
  }
}

TEST(MathStateTest, ReadsTheRequestedRevisionAndItsOrigin) {
  MathNotebook book;
  auto empty = store_read_math_state(book.connection(), book.notebook_id, std::nullopt);
  ASSERT_TRUE(empty);
  // A new notebook reads without an error, and the missing mathematics shows as empty members.
  EXPECT_FALSE(empty->current || empty->requested || empty->origin);

  book.accept("p(x) = x");
  const MathRevision first = book.current();
  // Makes a second revision, so that the requested one and the current one differ below.
  book.run("set_parameter", {{"parameter", rational("2")}}).value();

  auto state = store_read_math_state(book.connection(), book.notebook_id, first.id).value();
  EXPECT_EQ(state.requested, first);
  EXPECT_EQ(state.current->parent_id, first.id);
  EXPECT_EQ(state.origin, InputOrigin{input_origin::Typed{}});

  const std::string other = testing::add_test_notebook(book.store, "Other");
  // The revision exists, but under the first notebook, and reading it through another one answers
  // not_found.
  auto foreign = store_read_math_state(book.connection(), other, first.id);
  ASSERT_FALSE(foreign);
  expect_error(foreign.error(), "not_found", kNotInNotebook);
  auto missing = store_read_math_state(book.connection(), "no-notebook", std::nullopt);
  ASSERT_FALSE(missing);
  expect_error(missing.error(), "not_found", "This notebook is unavailable.");
}

TEST(MathRevisionTest, MatchesRevisionInputPrefersTheAcceptedInput) {
  MathRevision revision;
  revision.expression = "p(x) = x";
  EXPECT_TRUE(matches_revision_input("p(x) = x", revision));
  // Once an accepted input is set, the bare expression no longer matches, although it is the first
  // line of that input.
  revision.accepted_input = "p(x) = x\nc = 2";
  EXPECT_FALSE(matches_revision_input("p(x) = x", revision));
  EXPECT_TRUE(matches_revision_input("p(x) = x\nc = 2", revision));
}

}  // namespace
}  // namespace kelvra::app::math_revisions_test
