/*
 * Pins down how a written counting specification and its parameter records become a resolved tree,
 * and which error comes out first when they cannot. Small builders make sizes, draws and whole
 * specifications, and resolved nodes and errors are flattened to one line of text, so a table row
 * can hold its full expectation. The tests move from single sizes through choices and conditions
 * to the checked entry point, then cover member references, node lookup and fixed texts. They
 * share no mutable state, so each can run alone.
 */
#include "core/counting/model.h"

#include "core/json/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::core::counting_model_test {
namespace {

// Joins both fields so that one expected string pins the code as well as the message; a change to
// either breaks the row that names it.
std::string error_text(const MathError& error) { return error.code + ": " + error.message; }

// A resolved node in one line: an arrangement as id[n=…,k=…,flags], with
// its written members or indexed pool; products and unions list their part
// ids; a constrained node shows its base.
std::string describe(const ResolvedChoice& node);

// The three optional fields are printed only when they are set, so an expected text without
// "pool=" or "copies=" also asserts that the field is absent. A draw of 2 from an indexed pool of
// 10 gives "n=10,k=2,ordered,distinct,pool=big".
std::string describe_arrangement(const ResolvedArrangement& arrangement) {
  std::string text = "n=" + std::to_string(arrangement.value_count) + ",k=" + std::to_string(arrangement.length) +
                     (arrangement.ordered ? ",ordered" : ",unordered") +
                     (arrangement.repetition ? ",repetition" : ",distinct");
  if (arrangement.indexed_pool_id) text += ",pool=" + *arrangement.indexed_pool_id;
  if (arrangement.members) text += ",members=" + print_json_value(nlohmann::json(*arrangement.members));
  if (arrangement.multiplicities) text += ",copies=" + print_json_value(nlohmann::json(*arrangement.multiplicities));
  return text;
}

// Calls back into describe for every part, so nesting of any depth ends up in one string. The part
// id stands before "=" and the node's own id after it, as in "first=d1[...]"; an empty list gives
// empty text.
std::string describe_parts(const std::vector<ResolvedPart>& parts) {
  std::string text;
  for (const ResolvedPart& part : parts) {
    if (!text.empty()) text += ",";
    text += part.id + "=" + describe(part.choice);
  }
  return text;
}

// The bracket style tells the node kinds apart: square for an arrangement, round for a product,
// curly for a tagged union, and a bar between a constrained node and its base. The predicate of a
// constrained node is not printed, so tests that care about it compare it separately.
std::string describe(const ResolvedChoice& node) {
  if (const auto* arrangement = std::get_if<resolved_choice::Arrangement>(&node)) {
    return arrangement->id + "[" + describe_arrangement(arrangement->arrangement) + "]";
  }
  if (const auto* product = std::get_if<resolved_choice::Product>(&node)) {
    return product->id + "(" + describe_parts(product->parts) + ")";
  }
  if (const auto* tagged = std::get_if<resolved_choice::TaggedUnion>(&node)) {
    return tagged->id + "{" + describe_parts(tagged->alternatives) + "}";
  }
  // Reached only after the three other kinds were ruled out. std::get throws on a mismatch, so a
  // new kind of node without its own branch above would fail loudly here instead of being
  // described wrongly.
  const auto& constrained = std::get<resolved_choice::Constrained>(node);
  return constrained.id + "|" + describe(*constrained.base);
}

// Keeps the text as written and parses nothing, which lets the tables carry unusable sizes such as
// "3.0" or "x" as far as the code under test.
SizeRef literal(std::string value) { return size_ref::Literal{std::move(value)}; }
SizeRef parameter(std::string id) { return size_ref::Parameter{std::move(id)}; }

// Order and repetition are plain words here, not flags, so a test can pass an unusable one such as
// "sorted". Slot labels start out unset; the test that needs them assigns them afterwards.
choice::Draw draw(std::string id, std::string pool_id, SizeRef length, std::string order = "ordered",
                  std::string repetition = "forbidden") {
  return choice::Draw{std::move(id), std::move(pool_id), std::move(length), std::move(order), std::move(repetition),
                      std::nullopt};
}

// Type ids are numbered by position, so copies {"100", "28"} become t0 with 100 and t1 with 28.
// The arrangement's id is fixed to "m", and an empty list gives a multiset without types.
choice::MultisetArrangement multiset(std::vector<std::string> copies) {
  choice::MultisetArrangement arrangement{"m", {}};
  for (std::size_t index = 0; index < copies.size(); ++index) {
    arrangement.types.push_back(Inventory{"t" + std::to_string(index), "type", literal(copies[index])});
  }
  return arrangement;
}

// Named pool "letters" (a, b, c, d), indexed pool "big" of `big_size`, one
// parameter "n".
CountingSpecification specification_with(Choice root, std::string big_size = "10") {
  pool::Named letters{"letters", "Letters", {}};
  // These member ids share one space of identities with the choices once a specification is
  // validated. A draw called "d" therefore resolves through counting_resolve_choice but is refused
  // by counting_validate_and_resolve, which is why the tests of the latter use the id "draw".
  for (const char* id : {"a", "b", "c", "d"}) letters.members.push_back(Member{id, id});
  return CountingSpecification{"countingInvestigation",
                               "model",
                               {CountingParameter{"n", "n"}},
                               {letters, pool::Indexed{"big", "Big", literal(std::move(big_size))}},
                               std::move(root)};
}

// Goes straight to resolution without the validating step, so the tables can also show what
// resolution itself does with a specification that validation would refuse.
std::string resolved_text(const CountingSpecification& specification, const CountingParameterValues& values) {
  auto resolved = counting_resolve_choice(specification, specification.root, values);
  return resolved ? describe(*resolved) : error_text(resolved.error());
}

// Takes the value as text because a parameter's number is carried as a decimal string; a record
// with a JSON number as its value is refused, as the "numberValue" row shows.
nlohmann::json exact(std::string value) { return {{"status", "exact"}, {"value", std::move(value)}}; }

// Each row resolves one size against one inclusive maximum. Literals need no record, while a
// parameter's record can be exact, carry a diagnostic, have an unfamiliar status, be no object at
// all, or be absent.
TEST(CountingResolveSize, LiteralsAndEveryParameterRecordForm) {
  // "wide" is 2^64, one more than a 64-bit integer can hold, so it must be refused even when the
  // maximum is UINT64_MAX. "padded" shows that leading zeroes are accepted in a parameter value:
  // "007" resolves to 7, whereas a member index written that way is refused.
  const CountingParameterValues values = {
      {"three", exact("3")},
      {"padded", exact("007")},
      {"wide", exact("18446744073709551616")},
      {"noValue", {{"status", "exact"}}},
      {"numberValue", {{"status", "exact"}, {"value", 3}}},
      {"missing",
       {{"status", "missingInput"}, {"diagnostic", {{"code", "missing_input"}, {"message", "Type n first."}}}}},
      {"incompatible",
       {{"status", "incompatibleInput"}, {"diagnostic", {{"code", "input_limit"}, {"message", "Too large."}}}}},
      {"missingSilent", {{"status", "missingInput"}}},
      {"odd", {{"status", "pending"}, {"diagnostic", {{"message", 5}}}}},
      {"notRecord", "3"},
  };
  // Stands in for the message when a record offers no usable one: "missingSilent" has no
  // diagnostic, the message in "odd" is a number, and "notRecord" is a bare string.
  const std::string kDefault = ": This parameter requires an exact nonnegative integer.";
  // The maximum is the last accepted value: 128 passes at 128 and 129 fails. The error code
  // follows the record's status and not the code inside its diagnostic, so "incompatible" gives
  // incompatible_input although its diagnostic says input_limit. The unfamiliar status "pending"
  // is reported as incompatible_input too.
  const std::vector<std::tuple<SizeRef, std::uint64_t, std::string>> cases = {
      {literal("3"), 128, "3"},
      {literal("128"), 128, "128"},
      {literal("129"), 128, "input_limit: This field supports at most 128."},
      {literal("1000001"), 1'000'000, "input_limit: This field supports at most 1000000."},
      {literal("18446744073709551616"), UINT64_MAX, "input_limit: This field supports at most 18446744073709551615."},
      {literal("3.0"), 128, "nonnegative_integer_required: Use an exact nonnegative decimal integer."},
      {parameter("three"), 128, "3"},
      {parameter("padded"), 128, "7"},
      {parameter("three"), 2, "input_limit: This field supports at most 2."},
      {parameter("wide"), UINT64_MAX, "input_limit: This field supports at most 18446744073709551615."},
      {parameter("absent"), 128, "missing_input: A parameter is unset."},
      {parameter("noValue"), 128, "invalid_counting: Use an exact parameter value."},
      {parameter("numberValue"), 128, "invalid_counting: Use an exact parameter value."},
      {parameter("missing"), 128, "missing_input: Type n first."},
      {parameter("incompatible"), 128, "incompatible_input: Too large."},
      {parameter("missingSilent"), 128, "missing_input" + kDefault},
      {parameter("odd"), 128, "incompatible_input" + kDefault},
      {parameter("notRecord"), 128, "incompatible_input" + kDefault},
  };
  for (const auto& [size, maximum, expected] : cases) {
    const auto resolved = counting_resolve_size(size, values, maximum);
    // Success and failure are compared as text through the same column. The expected text is
    // repeated as the failure label because the rows have no names of their own.
    EXPECT_EQ(resolved ? std::to_string(*resolved) : error_text(resolved.error()), expected) << expected;
  }
}

// Every row compares the complete text of the resolved tree or of the single error returned, so a
// row that has two problems also fixes the order in which they are met.
TEST(CountingResolveChoice, SizesPoolsAndPartsResolveOrGiveTheFirstFailure) {
  choice::Draw labelled = draw("d", "letters", parameter("n"));
  // Two labels against a length of n = 3 make the mismatch; the copy below gets a third label and
  // resolves. Both draws take their length from the parameter, so the mismatch shows up during
  // resolution.
  labelled.slot_labels = std::vector<std::string>{"first", "second"};
  choice::Draw labelled_fit = labelled;
  labelled_fit.slot_labels->push_back("third");

  // A named pool is resolved to its members written out in declaration order, each carrying its
  // pool id. That order matters, because a member's position in this list is the index that other
  // calls use for it.
  const std::string kLetters =
      R"(members=[{"memberId":"a","poolId":"letters"},{"memberId":"b","poolId":"letters"},)"
      R"({"memberId":"c","poolId":"letters"},{"memberId":"d","poolId":"letters"}])";
  const CountingParameterValues three = {{"n", exact("3")}};
  // An empty object, not a null value: the parameter "n" simply has no record in it, which leads
  // to the "A parameter is unset." message.
  const CountingParameterValues unset = nlohmann::json::object();
  // Limits are tested on both sides. Copies 100 + 28 = 128 fill an arrangement exactly, and 100 +
  // 29 = 129 is refused for the total. Copies of 129 and 0 fail with the message for a single
  // field instead, as 129 is already too large on its own. An indexed pool may have 1000000
  // members but not 1000001, and a pool of 0 with a length of 0 is a valid draw.
  const std::vector<std::tuple<CountingSpecification, CountingParameterValues, std::string>> cases = {
      {specification_with(draw("d", "letters", parameter("n"))), three, "d[n=4,k=3,ordered,distinct," + kLetters + "]"},
      {specification_with(draw("d", "letters", parameter("n"))), unset, "missing_input: A parameter is unset."},
      {specification_with(draw("d", "letters", literal("129"))), three, "input_limit: This field supports at most 128."},
      // The count of labels is only comparable once the length is known.
      {specification_with(labelled), three, "invalid_counting: The role labels must match the draw length."},
      {specification_with(labelled_fit), three, "d[n=4,k=3,ordered,distinct," + kLetters + "]"},
      {specification_with(draw("d", "big", literal("2"), "unordered", "allowed")), three,
       "d[n=10,k=2,unordered,repetition,pool=big]"},
      {specification_with(draw("d", "big", literal("2")), "1000001"), three,
       "input_limit: This field supports at most 1000000."},
      {specification_with(draw("d", "big", literal("2")), "1000000"), three, "d[n=1000000,k=2,ordered,distinct,pool=big]"},
      {specification_with(draw("d", "big", literal("0")), "0"), three, "d[n=0,k=0,ordered,distinct,pool=big]"},
      // The length is resolved before the pool's size.
      {specification_with(draw("d", "big", parameter("n")), "x"), unset, "missing_input: A parameter is unset."},
      {specification_with(multiset({"100", "29"})), three,
       "input_limit: An arrangement supports at most 128 positions."},
      {specification_with(multiset({"100", "28"})), three,
       R"(m[n=2,k=128,ordered,repetition,members=[{"typeId":"t0"},{"typeId":"t1"}],copies=[100,28]])"},
      {specification_with(multiset({"129", "0"})), three, "input_limit: This field supports at most 128."},
      {specification_with(multiset({})), three, "m[n=0,k=0,ordered,repetition,members=[],copies=[]]"},
      {specification_with(choice::Product{"p",
                                          {Part{"first", "First", draw("d1", "big", literal("1"))},
                                           Part{"second", "Second", draw("d2", "big", literal("2"))}}}),
       three,
       "p(first=d1[n=10,k=1,ordered,distinct,pool=big],second=d2[n=10,k=2,ordered,distinct,pool=big])"},
      {specification_with(choice::TaggedUnion{"u",
                                              {Part{"x", "X", draw("d1", "big", literal("1"))},
                                               Part{"y", "Y", draw("d2", "big", parameter("n"))}}}),
       unset, "missing_input: A parameter is unset."},
      // A check that was skipped: the resolution still refuses what it cannot use.
      {specification_with(draw("d", "nowhere", literal("1"))), three,
       "invalid_counting: Choose a pool, order and repetition rule."},
      {specification_with(choice::Constrained{
           "c", choice::Product{"p", {}}, predicate::PositionIs{0, nlohmann::json::object()}}),
       three, "invalid_counting: Conditions apply to a draw or multiset arrangement."},
  };
  for (const auto& [specification, values, expected] : cases) {
    // A failing row prints both texts in full, and the expected one identifies the row, so no
    // extra label is given.
    EXPECT_EQ(resolved_text(specification, values), expected);
  }
}

// Conditions are written with member references and sizes, and come out with plain indices and
// numbers. The tests compare the resolved predicate directly, since describe leaves it out.
TEST(CountingResolvePredicate, ConditionsResolveTheirMembersAndBounds) {
  // The two references name their keys in opposite order on purpose. nlohmann::json keeps object
  // keys sorted, so the written order makes no difference to the value.
  const nlohmann::json member_0 = {{"index", "0"}, {"poolId", "big"}};
  const nlohmann::json member_4 = {{"poolId", "big"}, {"index", "4"}};
  const CountingParameterValues values = {{"n", exact("2")}};
  // Wraps a predicate around a draw of 3 from the pool of 10, resolves the whole node and hands
  // back just the predicate, or the error unchanged. The base is checked with EXPECT because the
  // ASSERT macros return without a value and cannot be used in a lambda that returns one.
  auto resolved_predicate_of = [&](Predicate predicate) -> MathOutcome<ResolvedPredicate> {
    const CountingSpecification specification =
        specification_with(choice::Constrained{"c", draw("d", "big", literal("3")), std::move(predicate)});
    auto node = counting_resolve_choice(specification, specification.root, values);
    if (!node) return std::unexpected(node.error());
    const auto& constrained = std::get<resolved_choice::Constrained>(*node);
    EXPECT_EQ(describe(*constrained.base), "d[n=10,k=3,ordered,distinct,pool=big]");
    return constrained.predicate;
  };

  // Nests all the connectives used here, so the walk has to descend through Any, Not and All.
  // Position 7 lies outside the draw's length of 3 and still resolves unchanged: resolution
  // converts the member and leaves the position alone.
  const Predicate nested = predicate::Any{{
      predicate::Occurrences{member_0, "le", parameter("n")},
      predicate::Not{predicate::All{{predicate::PositionIs{2, member_4}, predicate::PositionIs{7, member_0}}}},
  }};
  // The same shape with the references replaced: member "0" becomes 0, member "4" becomes 4 and
  // the parameter "n" becomes 2. The comparison word "le" is carried over as text.
  const ResolvedPredicate expected = resolved_predicate::Any{{
      resolved_predicate::Occurrences{0, "le", 2},
      resolved_predicate::Not{resolved_predicate::All{
          {resolved_predicate::PositionIs{2, 4}, resolved_predicate::PositionIs{7, 0}}}},
  }};
  auto resolved = resolved_predicate_of(nested);
  // Has to be an ASSERT, because the next line dereferences the outcome.
  ASSERT_TRUE(resolved) << error_text(resolved.error());
  EXPECT_EQ(*resolved, expected);

  // The occurrence bound 1000001 is one past its limit of 1000000, and parameter "m" has no
  // record. In the last row both terms are bad for different reasons, so the message shows which
  // one was met first: index 10 is outside the pool, and the "07" after it is not reported.
  const std::vector<std::pair<Predicate, std::string>> failures = {
      {predicate::Occurrences{member_0, "eq", literal("1000001")},
       "input_limit: This field supports at most 1000000."},
      {predicate::Occurrences{member_0, "eq", parameter("m")}, "missing_input: A parameter is unset."},
      {predicate::PositionIs{0, {{"index", "07"}, {"poolId", "big"}}},
       "invalid_counting: Use the canonical member index without leading zeroes."},
      // The first failing term stops the walk.
      {predicate::All{{predicate::PositionIs{0, {{"index", "10"}, {"poolId", "big"}}},
                       predicate::PositionIs{0, {{"index", "07"}, {"poolId", "big"}}}}},
       "invalid_counting: A referenced member is outside this pool."},
  };
  for (const auto& [predicate, message] : failures) {
    auto failed = resolved_predicate_of(predicate);
    // The word "resolved" matches none of the expected messages, so a predicate that unexpectedly
    // resolves fails the row.
    EXPECT_EQ(failed ? "resolved" : error_text(failed.error()), message);
  }
}

// The rows marked with a structural error are run with the parameter unset, so getting that error
// and not missing_input proves the order of the two stages.
TEST(CountingValidateAndResolve, TheCheckComesBeforeTheParameterValues) {
  const CountingParameterValues three = {{"n", exact("3")}};
  const CountingParameterValues unset = nlohmann::json::object();
  auto resolved = counting_validate_and_resolve(specification_with(draw("draw", "letters", parameter("n"))), three);
  ASSERT_TRUE(resolved) << error_text(resolved.error());
  // The unsigned literal avoids a signed and unsigned comparison inside the macro; the length
  // comes from the record for "n".
  EXPECT_EQ(std::get<resolved_choice::Arrangement>(*resolved).arrangement.length, 3u);
  // The last row is the counterpart of the first: the same draw with a usable order passes the
  // check and only then fails on the unset parameter.
  const std::vector<std::pair<CountingSpecification, std::string>> refusals = {
      // The check refuses an unusable order before the unset parameter is met.
      {specification_with(draw("draw", "letters", parameter("n"), "sorted")),
       "invalid_counting: Choose a pool, order and repetition rule."},
      // A choice may not share its id with a member.
      {specification_with(draw("d", "letters", literal("1"))),
       "invalid_counting: Use distinct stable identities within a counting model."},
      {specification_with(draw("draw", "letters", parameter("n"))), "missing_input: A parameter is unset."},
  };
  for (const auto& [specification, expected] : refusals) {
    const auto refused = counting_validate_and_resolve(specification, unset);
    EXPECT_EQ(refused ? describe(*refused) : error_text(refused.error()), expected);
  }
}

// The arrangement is filled in by hand, without a specification, since a reference is judged only
// by the pool id and size held in the arrangement.
TEST(CountingMemberIndex, IndexedReferencesAreCanonicalTwoKeyObjectsBelowTheSize) {
  ResolvedArrangement pool_of_ten;
  pool_of_ten.indexed_pool_id = "p";
  pool_of_ten.value_count = 10;
  pool_of_ten.length = 2;
  // Index 9 is the last of ten and 10 is refused. 2^64 is reported as outside the pool; cut down
  // to 64 bits it would become 0 and wrongly match the first member. Seventy-eight nines exceed
  // 2^256, which is about 1.16 * 10^77, so that text fails as a number before any comparison with
  // the size. A third key, a foreign pool id or a value that is no object all count as another
  // pool.
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {{{"poolId", "p"}, {"index", "9"}}, "9"},
      {{{"index", "0"}, {"poolId", "p"}}, "0"},
      {{{"poolId", "p"}, {"index", "10"}}, "invalid_counting: A referenced member is outside this pool."},
      {{{"poolId", "p"}, {"index", "18446744073709551616"}},
       "invalid_counting: A referenced member is outside this pool."},
      {{{"poolId", "p"}, {"index", "09"}}, "invalid_counting: Use the canonical member index without leading zeroes."},
      {{{"poolId", "p"}, {"index", "00"}}, "invalid_counting: Use the canonical member index without leading zeroes."},
      {{{"poolId", "p"}, {"index", 3}}, "invalid_counting: Use an exact member index."},
      {{{"poolId", "p"}, {"number", "3"}}, "invalid_counting: Use an exact member index."},
      {{{"poolId", "p"}, {"index", "-1"}}, "nonnegative_integer_required: Use an exact nonnegative decimal integer."},
      {{{"poolId", "p"}, {"index", std::string(78, '9')}}, "computation_limit: The integer exceeds 256 bits."},
      {{{"poolId", "p"}, {"index", "3"}, {"note", "x"}}, "invalid_counting: A member belongs to another pool."},
      {{{"poolId", "q"}, {"index", "3"}}, "invalid_counting: A member belongs to another pool."},
      {{{"poolId", 1}, {"index", "3"}}, "invalid_counting: A member belongs to another pool."},
      {{{"index", "3"}}, "invalid_counting: A member belongs to another pool."},
      {"3", "invalid_counting: A member belongs to another pool."},
  };
  for (const auto& [reference, expected] : cases) {
    const auto index = counting_member_index(pool_of_ten, reference);
    EXPECT_EQ(index ? std::to_string(*index) : error_text(index.error()), expected) << print_json_value(reference);
  }
  // Checks the round trip at the first, a middle and the last index: the value made for an index
  // must be a reference that leads back to the same index.
  for (std::uint64_t index : {0u, 7u, 9u}) {
    const nlohmann::json value = counting_member_value(pool_of_ten, index);
    EXPECT_EQ(print_json_value(value), R"({"index":")" + std::to_string(index) + R"(","poolId":"p"})");
    EXPECT_EQ(counting_member_index(pool_of_ten, value), index);
  }
}

// Members that are written out are found by comparing whole JSON values, so a reference with one
// extra key matches nothing, and a bare "a" does not match the object whose memberId is "a".
TEST(CountingMemberIndex, WrittenFormsMatchInAnyKeyOrderAndTheFirstEqualWins) {
  const CountingSpecification specification = specification_with(draw("d", "letters", literal("2")));
  auto node = counting_resolve_choice(specification, specification.root, nlohmann::json::object());
  ASSERT_TRUE(node);
  // A reference into the resolved node, which therefore has to stay alive until the end of the
  // test.
  const ResolvedArrangement& letters = std::get<resolved_choice::Arrangement>(*node).arrangement;
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {{{"memberId", "b"}, {"poolId", "letters"}}, "1"},
      {nlohmann::json::parse(R"({"poolId":"letters","memberId":"d"})"), "3"},
      {{{"memberId", "e"}, {"poolId", "letters"}}, "invalid_counting: A referenced member is outside this pool."},
      {{{"memberId", "a"}, {"poolId", "letters"}, {"note", 1}},
       "invalid_counting: A referenced member is outside this pool."},
      {"a", "invalid_counting: A referenced member is outside this pool."},
  };
  for (const auto& [reference, expected] : cases) {
    const auto index = counting_member_index(letters, reference);
    EXPECT_EQ(index ? std::to_string(*index) : error_text(index.error()), expected) << print_json_value(reference);
  }
  // Every member of the pool makes the round trip, which works because the four letters are
  // distinct values.
  for (std::uint64_t index = 0; index < letters.value_count; ++index) {
    EXPECT_EQ(counting_member_index(letters, counting_member_value(letters, index)), index);
  }

  // Here the members are bare strings and "a" stands at 0 and 2. Looking up "a" gives 0, so with
  // duplicates the later position cannot be reached by reference.
  ResolvedArrangement repeated;
  repeated.members = std::vector<nlohmann::json>{"a", "b", "a"};
  repeated.value_count = 3;
  EXPECT_EQ(counting_member_index(repeated, "a"), 0u);
  EXPECT_EQ(counting_member_index(repeated, "b"), 1u);
  EXPECT_EQ(counting_member_index(repeated, "c").error().message, "A referenced member is outside this pool.");
}

// The tree holds two nodes called "inner", one below the constrained node on the left and one
// inside the union on the right, so the result shows which branch is searched first.
TEST(CountingFindNode, SearchesNodeIdsDepthFirstNeverPartIds) {
  const CountingSpecification specification = specification_with(choice::Product{
      "root",
      {Part{"left", "Left",
            choice::Constrained{"filtered", draw("inner", "big", literal("2")),
                                predicate::PositionIs{0, {{"index", "1"}, {"poolId", "big"}}}}},
       Part{"right", "Right",
            choice::TaggedUnion{"union", {Part{"only", "Only", draw("inner", "letters", literal("1"))}}}}}});
  auto root = counting_resolve_choice(specification, specification.root, nlohmann::json::object());
  ASSERT_TRUE(root) << error_text(root.error());

  const auto& parts = std::get<resolved_choice::Product>(*root).parts;
  const auto& filtered = std::get<resolved_choice::Constrained>(parts[0].choice);
  // Compares addresses, not contents: the search returns a pointer into the given tree, which is
  // valid only as long as that tree is.
  EXPECT_EQ(counting_find_node(*root, "root"), &*root);
  EXPECT_EQ(counting_find_node(*root, "filtered"), &parts[0].choice);
  // The first of two nodes with one id, depth first: the constrained base.
  EXPECT_EQ(counting_find_node(*root, "inner"), &*filtered.base);
  EXPECT_EQ(counting_find_node(*root, "union"), &parts[1].choice);
  // Three of these are ids of parts, which exist in the tree but name a position and not a node.
  // "Root" shows that case matters.
  for (const char* absent : {"left", "right", "only", "", "Root"}) {
    EXPECT_EQ(counting_find_node(*root, absent), nullptr) << absent;
  }
  // The pool id tells that this is the base on the left, drawn from "big", and not its namesake
  // drawn from "letters".
  EXPECT_EQ(counting_constrained_base(filtered).indexed_pool_id, "big");
}

// This check works on the specification alone and takes no parameter records, so it can tell that
// a parameter is declared but not whether it has a value.
TEST(CountingCheckSizeArgument, NamesADeclaredParameterOrReadsTheLiteral) {
  const CountingSpecification specification = specification_with(draw("d", "letters", literal("1")));
  // The same check as a callable that already holds its specification. Each row runs both forms,
  // so the two cannot drift apart.
  const CountingSizeArgumentCheck bound_check = counting_size_argument_check(specification);
  // "letters" is the id of a pool, which does not make it a parameter, and "N" differs from "n" by
  // case. Seventy nines still fit in 256 bits and pass, while seventy-eight do not.
  const std::vector<std::pair<SizeRef, std::string>> cases = {
      {parameter("n"), "ok"},
      {parameter("N"), "invalid_counting: Choose a declared parameter."},
      {parameter("letters"), "invalid_counting: Choose a declared parameter."},
      {literal("12"), "ok"},
      // The value is not compared with any maximum here.
      {literal(std::string(70, '9')), "ok"},
      {literal("1.5"), "nonnegative_integer_required: Use an exact nonnegative decimal integer."},
      {literal(std::string(78, '9')), "computation_limit: The integer exceeds 256 bits."},
  };
  for (const auto& [size, expected] : cases) {
    const auto checked = counting_check_size_argument(specification, size);
    EXPECT_EQ(checked ? "ok" : error_text(checked.error()), expected);
    const auto called = bound_check(size);
    EXPECT_EQ(called ? "ok" : error_text(called.error()), expected);
  }
}

// These texts are part of what callers see, so they are fixed word for word. The inexact parameter
// text is the same one that the "noValue" and "numberValue" sizes give.
TEST(CountingModelTexts, TaggedOutcomeAndFixedErrors) {
  EXPECT_EQ(print_json_value(counting_tagged_outcome_value("second", nlohmann::json::array({1, "x"}))),
            R"({"alternativeId":"second","outcome":[1,"x"]})");
  EXPECT_EQ(error_text(counting_inexact_parameter_error()), "invalid_counting: Use an exact parameter value.");
  EXPECT_EQ(error_text(counting_rank_unavailable_error()), "invalid_counting: This outcome rank is unavailable.");
  EXPECT_EQ(error_text(counting_component_unavailable_error()),
            "invalid_counting: A component outcome is unavailable.");
}

}  // namespace
}  // namespace kelvra::core::counting_model_test
