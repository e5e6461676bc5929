/*
 * Pins the stored JSON of logic contexts, proofs, blocks, entries and proof references, including
 * exact error messages. Two sample records drive the writer checks, and tables of input and
 * expected outcome drive the reader checks over several ways of feeding in the same JSON. The
 * remaining tests cover the nesting limit, key positions, the two entry helpers and fixture files
 * of stored lines. Because texts are compared exactly, a change in field order, key names or null
 * handling shows up here.
 */
#include "app/json/logic_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::logic_json_test {
namespace {

using core::logic::BlockKind;
using core::logic::ProofParameter;
using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::kValueRoad;
using core::test_support::run_wire_cases;

// The one message expected for a bad entry, whatever the fault inside it was.
constexpr std::string_view kUntagged = "data did not match any variant of untagged enum ProofEntry";

// A first version, so its parent is none and must be written as null. The signature holds one
// symbol, which lets the expected texts show a nested record in both key orders.
LogicContext sample_context() {
  return LogicContext{"logic",
                      "c1",
                      "nb",
                      std::nullopt,
                      "sc1",
                      nlohmann::json{{"id", "logic-classical-v1"}, {"version", 1}},
                      nlohmann::json{{"kind", "objects"}, {"nonempty", true}},
                      {core::logic::Symbol{"s:P", "P", core::logic::Role::Predicate, 1}},
                      nlohmann::json{{"id", "mu-pfl-logic-bridge-v1"}, {"version", 1}}};
}

// A first version without goal: a premise line, then an arbitrary block.
Proof sample_proof() {
  // The block's own line s2 sits one level below s1, so the sample holds both entry forms and a
  // nested list.
  ProofBlock arbitrary{"b1", BlockKind::Arbitrary, std::nullopt, ProofParameter{"p1", "a"}, {ProofEntry{"s2"}}};
  return Proof{"pv1",
               "nb",
               "p",
               std::nullopt,
               "All things",
               "c1",
               {ItemRef{"i1", "iv1"}},
               std::nullopt,
               ProofBlock{"b0", BlockKind::Root, std::nullopt, std::nullopt, {ProofEntry{"s1"}, ProofEntry{arbitrary}}},
               std::nullopt,
               {}};
}

// Compares each sample with two expected texts: the first in declared key order from the text
// writer, the second with keys sorted at every depth from the value writer.
TEST(LogicJson, BothWritersKeepEveryKey) {
  core::test_support::expect_both_writers(
      sample_context(),
      R"({"kind":"logic","id":"c1","notebookId":"nb","parentId":null,"scopeId":"sc1",)"
      R"("profile":{"id":"logic-classical-v1","version":1},"domain":{"kind":"objects","nonempty":true},)"
      R"("signature":[{"id":"s:P","name":"P","role":"predicate","arity":1}],)"
      R"("correspondence":{"id":"mu-pfl-logic-bridge-v1","version":1}})",
      R"({"correspondence":{"id":"mu-pfl-logic-bridge-v1","version":1},"domain":{"kind":"objects","nonempty":true},)"
      R"("id":"c1","kind":"logic","notebookId":"nb","parentId":null,"profile":{"id":"logic-classical-v1","version":1},)"
      R"("scopeId":"sc1","signature":[{"arity":1,"id":"s:P","name":"P","role":"predicate"}]})");
  // Reads the written text back and compares records field by field through the defaulted
  // equality, so a field lost on either side is noticed.
  EXPECT_EQ(wire_read_logic_context_json(wire_write_logic_context_json(sample_context()).value()).value(),
            sample_context());
  // The keys listed are the context's boxed members, which keep what they are given, null
  // included.
  core::test_support::sweep_json_record<LogicContext>(wire_write_logic_context_value(sample_context()),
                                                      {"profile", "domain", "correspondence"});

  // No goal and a first version: goal, goalStepId and parentVersionId null.
  core::test_support::expect_both_writers(
      sample_proof(),
      R"({"id":"pv1","notebookId":"nb","proofId":"p","parentVersionId":null,"title":"All things",)"
      R"("contextVersionId":"c1","premises":[{"itemId":"i1","versionId":"iv1"}],"goal":null,)"
      R"("root":{"id":"b0","kind":"root","assumption":null,"parameter":null,"entries":["s1",)"
      R"({"id":"b1","kind":"arbitrary","assumption":null,"parameter":{"id":"p1","displayName":"a"},)"
      R"("entries":["s2"]}]},"goalStepId":null,"models":[]})",
      R"({"contextVersionId":"c1","goal":null,"goalStepId":null,"id":"pv1","models":[],"notebookId":"nb",)"
      R"("parentVersionId":null,"premises":[{"itemId":"i1","versionId":"iv1"}],"proofId":"p",)"
      R"("root":{"assumption":null,"entries":["s1",{"assumption":null,"entries":["s2"],"id":"b1",)"
      R"("kind":"arbitrary","parameter":{"displayName":"a","id":"p1"}}],"id":"b0","kind":"root","parameter":null},)"
      R"("title":"All things"})");
  // Fills in what the first sample leaves empty, so the round trip below also carries a parent, a
  // goal, a goal step and models.
  Proof later = sample_proof();
  later.parent_version_id = "pv0";
  later.goal = ItemRef{"i2", "iv2"};
  later.goal_step_id = "s9";
  // The second model is null on purpose: it must survive as an element of the list and not be
  // dropped.
  later.models = {nlohmann::json{{"modelId", "m1"}}, nullptr};
  // The ProofBlock converts to an entry through the constructors ProofEntry inherits from its
  // variant. Its empty entry list must be written as [] and its missing parameter as null.
  later.root.entries.push_back(ProofBlock{"b2", BlockKind::Existential, ItemRef{"i3", "iv3"}, std::nullopt, {}});
  EXPECT_EQ(wire_write_proof_block_json(std::get<ProofBlock>(later.root.entries.back())).value(),
            R"({"id":"b2","kind":"existential","assumption":{"itemId":"i3","versionId":"iv3"},"parameter":null,)"
            R"("entries":[]})");
  // The full circle for a proof with its optional fields set: written, read and compared with the
  // record it started from.
  EXPECT_EQ(wire_read_proof_json(wire_write_proof_json(later).value()).value(), later);
  core::test_support::sweep_json_record<Proof>(wire_write_proof_value(later));
  // Both optional fields are set here, unlike in the blocks above, so the sweep starts from a
  // block with no null in it.
  core::test_support::sweep_json_record<ProofBlock>(wire_write_proof_block_value(
      ProofBlock{"b2", BlockKind::Existential, ItemRef{"i3", "iv3"}, ProofParameter{"p", "x"}, {ProofEntry{"s"}}}));

  // For this record the declared order and the sorted order coincide, so the text and value
  // writers must give the same text.
  EXPECT_EQ(wire_write_proof_ref_json(ProofRef{"p", "pv1"}).value(), R"({"proofId":"p","versionId":"pv1"})");
  EXPECT_EQ(core::print_json_value(wire_write_proof_ref_value(ProofRef{"p", "pv1"})),
            R"({"proofId":"p","versionId":"pv1"})");
}

// Each row gives the roads to take, the input and the outcome. An outcome starting with = is the
// text written back after a successful read; otherwise it is the exact error message.
TEST(LogicJson, ReadingContexts) {
  // Leaves out `parentId`, so the rows that use it and succeed also show an absent optional key
  // coming back as null, as `written` spells out.
  const std::string head = R"("kind":"logic","id":"c1","notebookId":"nb","scopeId":"sc1",)";
  const std::string written = R"(={"kind":"logic","id":"c1","notebookId":"nb","parentId":null,"scopeId":"sc1",)";
  // The error lists the known keys in declared order, so this text changes whenever a field is
  // added, renamed or moved.
  const std::string keys =
      "expected one of `kind`, `id`, `notebookId`, `parentId`, `scopeId`, `profile`, `domain`, `signature`, "
      "`correspondence`";
  // The row without `kind` also lacks `signature`, and the error names the earlier field in
  // declared order. The duplicate key is tried on the text and content roads alone, since a built
  // JSON object cannot hold one key twice. In array form the optional parent still needs its
  // place: nine elements with null in the fourth read, while eight are refused by length.
  run_wire_cases<LogicContext>({
      // The kept values are held as given, null included; nothing inside is examined.
      {kEveryRoad, "{" + head + R"("profile":null,"domain":7,"signature":[],"correspondence":["x",{}]})",
       written + R"("profile":null,"domain":7,"signature":[],"correspondence":["x",{}]})"},
      {kEveryRoad,
       R"({"kind":"propositional","id":"c1","notebookId":"nb","parentId":"c0","scopeId":"sc1","profile":"p",)"
       R"("domain":{},"signature":[["s:a","a","constant",0]],"correspondence":{}})",
       R"(={"kind":"propositional","id":"c1","notebookId":"nb","parentId":"c0","scopeId":"sc1","profile":"p",)"
       R"("domain":{},"signature":[{"id":"s:a","name":"a","role":"constant","arity":0}],"correspondence":{}})"},
      {kEveryRoad, "{" + head + R"("domain":{},"signature":[],"correspondence":{}})", "missing field `profile`"},
      {kEveryRoad, R"({"id":"c1","notebookId":"nb","scopeId":"sc1","profile":{},"domain":{},"correspondence":{}})",
       "missing field `kind`"},
      // A scalar context in the same table is refused at its first foreign key.
      {kEveryRoad, R"({"id":"c1","symbols":[],"version":1})", "unknown field `symbols`, " + keys},
      {kEveryRoad, "{" + head + R"("profile":{},"domain":{},"signature":{},"correspondence":{}})",
       "invalid type: map, expected a sequence"},
      {kEveryRoad,
       "{" + head +
           R"("profile":{},"domain":{},"signature":[{"id":"s","name":"s","role":"atom","arity":0}],)"
           R"("correspondence":{}})",
       "unknown variant `atom`, expected one of `predicate`, `constant`, `function`, `freeVariable`"},
      {kTextRoad | kContentRoad,
       "{" + head + R"("profile":{},"domain":{},"domain":{},"signature":[],"correspondence":{}})",
       "duplicate field `domain`"},
      {kEveryRoad, R"(["logic","c1","nb",null,"sc1",{},{},[],{}])",
       written + R"("profile":{},"domain":{},"signature":[],"correspondence":{}})"},
      {kEveryRoad, R"(["logic","c1","nb",null,"sc1",{},{},[]])",
       "invalid length 8, expected struct LogicContext with 9 elements"},
  });
}

// Contrasts faults in the proof itself, which keep their precise message, with faults inside an
// entry, which do not.
TEST(LogicJson, ReadingProofsAndEntries) {
  const std::string head = R"("id":"pv1","notebookId":"nb","proofId":"p","title":"T","contextVersionId":"c1",)";
  const std::string written =
      R"(={"id":"pv1","notebookId":"nb","proofId":"p","parentVersionId":null,"title":"T","contextVersionId":"c1",)";
  // The input leaves out `assumption` and `parameter`, and the expected `written_root` has them as
  // null.
  const std::string root = R"("root":{"id":"b0","kind":"root","entries":[]})";
  const std::string written_root =
      R"("root":{"id":"b0","kind":"root","assumption":null,"parameter":null,"entries":[]})";
  // Ends right after the entries key, so a row adds the array and then two closing braces, one for
  // the root and one for the proof.
  const std::string with_entries =
      "{" + head + R"("premises":[],"models":[],"root":{"id":"b0","kind":"root","entries":)";
  // The root is read directly as a block, so its missing or misspelt `kind` is named in the error;
  // the same faults in a block inside `entries` give the untagged message. An entry in array form
  // counts as a block, and its kind may also be written as an object with the variant name as key
  // and null as value. That row expects the plain form back, so loose input is normalized on
  // writing.
  run_wire_cases<Proof>({
      {kEveryRoad, "{" + head + R"("premises":[],)" + root + R"(,"models":[]})",
       written + R"("premises":[],"goal":null,)" + written_root + R"(,"goalStepId":null,"models":[]})"},
      {kEveryRoad,
       "{" + head + R"("parentVersionId":null,"goal":null,"goalStepId":null,"premises":[],)" + root +
           R"(,"models":[1,"m",{"modelId":"m1"}]})",
       written + R"("premises":[],"goal":null,)" + written_root +
           R"(,"goalStepId":null,"models":[1,"m",{"modelId":"m1"}]})"},
      {kEveryRoad, "{" + head + R"("premises":[],)" + root + "}", "missing field `models`"},
      // ItemRef skips keys it does not know; the proof refuses them.
      {kEveryRoad, "{" + head + R"("premises":[{"itemId":"i","versionId":"v","label":1}],)" + root + R"(,"models":[]})",
       written + R"("premises":[{"itemId":"i","versionId":"v"}],"goal":null,)" + written_root +
           R"(,"goalStepId":null,"models":[]})"},
      {kEveryRoad, "{" + head + R"("premises":[],)" + root + R"(,"models":[],"note":1})",
       "unknown field `note`, expected one of `id`, `notebookId`, `proofId`, `parentVersionId`, `title`, "
       "`contextVersionId`, `premises`, `goal`, `root`, `goalStepId`, `models`"},
      {kEveryRoad, R"({"title":"T"})", "missing field `id`"},
      {kTextRoad | kContentRoad, "{" + head + R"("premises":[],)" + root + "," + root + R"(,"models":[]})",
       "duplicate field `root`"},
      // A text and a nested block, told apart by their form.
      {kEveryRoad, with_entries + R"(["s1",{"id":"b1","kind":"assumption","entries":[]}]}})",
       written + R"("premises":[],"goal":null,"root":{"id":"b0","kind":"root","assumption":null,"parameter":null,)"
                 R"("entries":["s1",{"id":"b1","kind":"assumption","assumption":null,"parameter":null,"entries":[]}]},)"
                 R"("goalStepId":null,"models":[]})"},
      {kEveryRoad, with_entries + R"([["b1",{"existential":null},null,["p","a"],["s2"]]]}})",
       written + R"("premises":[],"goal":null,"root":{"id":"b0","kind":"root","assumption":null,"parameter":null,)"
                 R"("entries":[{"id":"b1","kind":"existential","assumption":null,)"
                 R"("parameter":{"id":"p","displayName":"a"},"entries":["s2"]}]},"goalStepId":null,"models":[]})"},
      {kEveryRoad, with_entries + "[7]}}", std::string(kUntagged)},
      {kEveryRoad, with_entries + "[true]}}", std::string(kUntagged)},
      {kEveryRoad, with_entries + "[null]}}", std::string(kUntagged)},
      // Any fault inside a nested block, at any depth, becomes the untagged text.
      {kEveryRoad, with_entries + R"([{"id":"b1","entries":[]}]}})", std::string(kUntagged)},
      {kEveryRoad, with_entries + R"([{"id":"b1","kind":"assumption","entries":[],"label":""}]}})",
       std::string(kUntagged)},
      {kEveryRoad, with_entries + R"([["b1","assumption",null,[]]]}})", std::string(kUntagged)},
      {kEveryRoad,
       with_entries + R"([{"id":"b1","kind":"assumption","entries":[{"id":"b2","kind":"Root","entries":[]}]}]}})",
       std::string(kUntagged)},
      {kEveryRoad, "{" + head + R"("premises":[],"root":{"id":"b0","entries":[]},"models":[]})",
       "missing field `kind`"},
      {kEveryRoad, "{" + head + R"("premises":[],"root":{"id":"b0","kind":"Root","entries":[]},"models":[]})",
       "unknown variant `Root`, expected one of `root`, `assumption`, `arbitrary`, `existential`"},
      {kEveryRoad, R"(["pv1","nb","p",null,"T","c1",[],null,["b0","root",null,null,[]],null,[]])",
       written + R"("premises":[],"goal":null,)" + written_root + R"(,"goalStepId":null,"models":[]})"},
      {kEveryRoad, R"(["pv1","nb","p",null,"T","c1",[],null,["b0","root",null,null,[]],null])",
       "invalid length 10, expected struct Proof with 11 elements"},
  });

  // Reads entries on their own, outside a proof. An array is no string but does fit the block's
  // array form, so five elements in declared order read as a block.
  run_wire_cases<ProofEntry>({
      {kEveryRoad, R"("s1")", R"(="s1")"},
      {kEveryRoad, R"(["b","root",null,null,[]])",
       R"(={"id":"b","kind":"root","assumption":null,"parameter":null,"entries":[]})"},
      {kEveryRoad, "1.5", std::string(kUntagged)},
      {kEveryRoad, R"({"id":"b","kind":"root","entries":[],"x":0})", std::string(kUntagged)},
  });
  // The first row gives the keys in the opposite order and expects the declared order back. The
  // three-element array is checked on the text road alone, where the surplus element is reported
  // as trailing characters.
  run_wire_cases<ProofRef>({
      {kEveryRoad, R"({"versionId":"v","proofId":"p"})", R"(={"proofId":"p","versionId":"v"})"},
      {kEveryRoad, R"({"proofId":"p","versionId":"v","x":1})", "unknown field `x`, expected `proofId` or `versionId`"},
      {kTextRoad, R"(["p","v","w"])", "trailing characters"},
  });
  // White space before the value is skipped and is not part of the id.
  EXPECT_EQ(std::get<std::string>(wire_read_proof_entry_json(" \"s7\" ").value()), "s7");
}

TEST(LogicJson, NestingLimit) {
  // Starts from one innermost block, wraps it `depth` times and puts the result in a root. For
  // depth 61 that is 61 + 1 + 1 = 63 blocks, or 126 levels at two per block; depth 62 gives 64
  // blocks and 128 levels.
  const auto nested_entries = [](int depth) {
    std::string block = R"({"id":"b","kind":"assumption","entries":[]})";
    for (int i = 0; i < depth; ++i) block = R"({"id":"b","kind":"assumption","entries":[)" + block + "]}";
    return R"({"id":"b0","kind":"root","entries":[)" + block + "]}";
  };
  // Each block takes two levels (its object and its entries array): 61
  // nested blocks make 126 levels, 62 make 128.
  EXPECT_TRUE(wire_read_proof_block_json(nested_entries(61)));
  const auto deep = wire_read_proof_block_json(nested_entries(62));
  // Stops the test here if the read succeeds, because the next line needs an error to inspect.
  ASSERT_FALSE(deep);
  // The fault lies deep inside entries, yet the limit's own message must come through rather than
  // the untagged one. The prefix alone is compared, which leaves the rest of the message free.
  EXPECT_TRUE(deep.error().message.starts_with("recursion limit exceeded")) << deep.error().message;
}

// Positions count from zero in declared order, so the last of nine context keys is 8 and the last
// of eleven proof keys is 10. Matching is case-sensitive, as the capitalized key shows.
TEST(LogicJson, MatchersAndEntryHelpers) {
  EXPECT_EQ(wire_read_logic_context_field("correspondence").value(), 8u);
  EXPECT_EQ(wire_read_proof_field("models").value(), 10u);
  EXPECT_EQ(wire_read_proof_block_field("parameter").value(), 3u);
  EXPECT_EQ(wire_read_proof_ref_field("versionId").value(), 1u);
  EXPECT_EQ(wire_read_proof_ref_field("VersionId").error().message,
            "unknown field `VersionId`, expected `proofId` or `versionId`");

  // One line and one block with a line inside, so the helpers can be asked about a top-level line,
  // a block's id and a nested line.
  const std::vector<ProofEntry> entries{
      ProofEntry{"s1"},
      ProofEntry{ProofBlock{"b1", BlockKind::Assumption, std::nullopt, std::nullopt, {ProofEntry{"s2"}}}}};
  // Has an id no entry uses and lists the others in a different order; neither may affect the
  // answer.
  const std::vector<std::string> all{"x", "b1", "s1"};
  // Names the nested line s2 but not the block b1, so the check fails on b1 even though every line
  // is listed.
  const std::vector<std::string> lines_only{"s1", "s2"};
  EXPECT_TRUE(proof_entries_all_listed(entries, all));
  EXPECT_FALSE(proof_entries_all_listed(entries, lines_only));
  // With no entries there is nothing to miss, so even an empty id list passes.
  EXPECT_TRUE(proof_entries_all_listed({}, {}));
  EXPECT_TRUE(proof_entries_contain_line(entries, "s1"));
  EXPECT_FALSE(proof_entries_contain_line(entries, "s2"));  // nested blocks are not searched
  EXPECT_FALSE(proof_entries_contain_line(entries, "b1"));  // a block is not a line
}

// Every stored line reads; a canonical line (compact, declared order, every
// key) is written back byte for byte, and the few loose lines (array forms,
// other key orders, absent optional keys) are counted so that a writer change
// cannot pass them off as loose.
template <typename T>
void check_fixture(const std::string& name, core::JsonResult<T> (*read)(std::string_view),
                   core::JsonResult<std::string> (*write)(const T&), std::size_t loose_lines) {
  std::size_t loose = 0;
  for (const auto& line : core::test_support::fixture_lines(name)) {
    // Adds the stored line to a failure's output, which otherwise would not show which line of the
    // fixture was being checked.
    SCOPED_TRACE(line);
    const auto record = read(line);
    // A failed assertion leaves this helper at once, before `record` is dereferenced; the checks
    // the caller makes afterwards still run.
    ASSERT_TRUE(record) << record.error().message;
    const std::string written = write(*record).value();
    if (written != line) {
      ++loose;
      // A loose line may change its spelling but not its meaning, so the rewritten text must read
      // to an equal record.
      EXPECT_EQ(read(written).value(), *record);
    }
  }
  // The count must match exactly. If the writer began to change canonical lines they would count
  // as loose, still pass the equality check above, and be caught here by the higher total.
  EXPECT_EQ(loose, loose_lines) << name;
}

TEST(LogicJson, StoredFixtures) {
  // The last argument belongs to the fixture's contents: adding or removing a line that is not in
  // canonical form means changing the number with it.
  check_fixture<LogicContext>("stored/logic_context.jsonl", wire_read_logic_context_json, wire_write_logic_context_json,
                              2);
  check_fixture<Proof>("stored/proof.jsonl", wire_read_proof_json, wire_write_proof_json, 1);
  check_fixture<ProofBlock>("stored/proof_block.jsonl", wire_read_proof_block_json, wire_write_proof_block_json, 1);
}

}  // namespace
}  // namespace kelvra::app::logic_json_test
