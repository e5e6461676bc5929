/*
 * Checks the validator by starting from one specification that passes and altering it a little for
 * each case. Builders supply draws, multisets, nested products and condition trees of a chosen
 * size, so limits can be hit exactly and then exceeded by one. Most tests fill a table of cases
 * and hand it to one loop, which renders each result as text and compares it with the expected
 * message. The condition walk and the duplicate-label query are also called directly, since the
 * first can start at another depth and the second is not part of validation.
 */
#include "core/counting/checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::core::counting_checks_test {
namespace {

// These texts must match the implementation word for word. They carry no code; the comparison loop
// adds the usual one.
constexpr const char* kHeader = "Name the counting space and use at most sixteen pools and parameters.";
constexpr const char* kNames = "Use unique parameter names.";
constexpr const char* kIdentity = "Use distinct stable identities within a counting model.";
constexpr const char* kLabels = "Keep labels within 128 bytes.";
constexpr const char* kNodes = "Use at most 32 construction nodes and four levels.";
constexpr const char* kDrawRule = "Choose a pool, order and repetition rule.";
constexpr const char* kRoles = "Role labels belong to ordered draws.";
constexpr const char* kBase = "Conditions apply to a draw or multiset arrangement.";
constexpr const char* kConditions = "Keep conditions within 32 nodes and four levels.";
constexpr const char* kComparison = "Choose an occurrence comparison.";
constexpr const char* kPositions = "Unordered outcomes have no positions.";
constexpr const char* kTerms = "Use two to eight conditions in a conjunction or alternative.";
constexpr const char* kMember = "Choose a member belonging to this construction.";
constexpr const char* kObjects = "Keep at most 128 named objects and types.";
constexpr const char* kParameter = "Choose a declared parameter.";
// Belongs to another code than the rest, so rows using it write the code out in front.
constexpr const char* kNotDecimal = "Use an exact nonnegative decimal integer.";

// The number stays text and is not checked here, which lets a case pass "ten".
SizeRef literal(std::string value) { return size_ref::Literal{std::move(value)}; }
SizeRef parameter(std::string id) { return size_ref::Parameter{std::move(id)}; }

// The defaults describe a valid ordered draw of two letters without repetition, so a test sets
// only the field it wants to break.
choice::Draw draw(std::string id, std::string pool_id = "letters", std::string order = "ordered") {
  return choice::Draw{.id = std::move(id),
                      .pool_id = std::move(pool_id),
                      .length = literal("2"),
                      .order = std::move(order),
                      .repetition = "forbidden",
                      .slot_labels = std::nullopt};
}

choice::MultisetArrangement multiset(std::string id, std::size_t types) {
  choice::MultisetArrangement node{.id = std::move(id), .types = {}};
  for (std::size_t i = 0; i < types; ++i) {
    const std::string n = std::to_string(i);
    // `id` has been moved into the node by now, so node.id is read instead. The ids follow a
    // pattern, "base-t0" for the first type of "base", that member references below rely on.
    node.types.push_back(Inventory{.id = node.id + "-t" + n, .label = "T" + n, .multiplicity = literal("1")});
  }
  return node;
}

// Exactly the two keys that a reference into a named pool must have.
nlohmann::json letter(std::string id) { return {{"memberId", std::move(id)}, {"poolId", "letters"}}; }

Predicate holds_a() { return predicate::PositionIs{.position = 0, .member = letter("a")}; }

choice::Constrained constrained(std::string id, Choice base, Predicate predicate) {
  return choice::Constrained{.id = std::move(id), .base = std::move(base), .predicate = std::move(predicate)};
}

// A product of `count` parts, each holding a draw.
choice::Product product_of_draws(std::string id, std::size_t count) {
  // `id` is copied here, not moved, because the loop still builds part and draw ids from it. The
  // product counts as a choice itself, so 31 parts make 32 choices.
  choice::Product node{.id = id, .parts = {}};
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    node.parts.push_back(Part{.id = id + "-part" + n, .label = "", .choice = draw(id + "-draw" + n)});
  }
  return node;
}

// A draw under `levels` nested products (the root product at depth 1).
Choice nested(std::size_t levels) {
  Choice node = draw("deep");
  for (std::size_t i = 0; i < levels; ++i) {
    const std::string n = std::to_string(i);
    // The right side copies the current node before the assignment replaces it, so the tree grows
    // upwards from the draw. Three levels put the draw at depth 4; zero levels leave it bare.
    node = choice::Product{.id = "level" + n, .parts = {Part{.id = "part" + n, .label = "", .choice = node}}};
  }
  return node;
}

// "all" of `count` terms, each a leaf.
Predicate all_of(std::size_t count) {
  predicate::All node;
  // The terms are identical on purpose: conditions have no ids, so repeats are no fault. The
  // result has count + 1 nodes.
  for (std::size_t i = 0; i < count; ++i) node.terms.push_back(holds_a());
  return node;
}

// A chain of `count` negations above a leaf.
Predicate negations(std::size_t count) {
  Predicate node = holds_a();
  // Each round adds one node and one level, so `count` negations give count + 1 levels with the
  // leaf at the bottom.
  for (std::size_t i = 0; i < count; ++i) node = predicate::Not{.term = node};
  return node;
}

// Must pass validation, or the failing cases prove nothing. Its ids n, letters, a, b, c, numbers
// and root are taken, so additions need others, and only the parameter n is declared.
CountingSpecification sample() {
  return CountingSpecification{
      .kind = "countingInvestigation",
      .name = "Letters and numbers",
      .parameters = {CountingParameter{.id = "n", .name = "n"}},
      .pools = {pool::Named{.id = "letters",
                            .name = "Letters",
                            .members = {Member{"a", "A"}, Member{"b", "B"}, Member{"c", "C"}}},
                pool::Indexed{.id = "numbers", .name = "Numbers", .size = parameter("n")}},
      .root = draw("root"),
  };
}

// The sample's pools and parameter stay, so ids inside the new tree must not repeat theirs.
CountingSpecification with_root(Choice root) {
  CountingSpecification specification = sample();
  specification.root = std::move(root);
  return specification;
}

// The change works on a fresh copy, so cases cannot affect each other.
CountingSpecification changed(const std::function<void(CountingSpecification&)>& change) {
  CountingSpecification specification = sample();
  change(specification);
  return specification;
}

// The condition sits at "root" and the default base is "base"; a multiset passed as base should be
// named "base" when a reference spells out its type ids.
CountingSpecification with_condition(Predicate condition, Choice base = draw("base")) {
  return with_root(constrained("root", std::move(base), std::move(condition)));
}

// An empty string means the specification passed; otherwise code and message are joined, so both
// are compared.
std::string check_text(const CountingSpecification& specification) {
  const auto checked = validate_counting_specification(specification);
  return checked ? "" : checked.error().code + ": " + checked.error().message;
}

struct CheckCase {
  std::string what;
  CountingSpecification specification;
  std::string message;  // empty: passes
};

void expect_cases(const std::vector<CheckCase>& cases) {
  for (const CheckCase& item : cases) {
    // A message that contains ": " is taken to bring its own code. A plain message with a colon
    // and a space in it would therefore be compared without the usual code.
    const std::string expected = item.message.empty() || item.message.find(": ") != std::string::npos
                                     ? item.message
                                     : "invalid_counting: " + item.message;
    EXPECT_EQ(check_text(item.specification), expected) << item.what;
  }
}

TEST(ValidateCountingSpecification, HeaderParametersAndPools) {
  expect_cases({
      {"the sample", sample(), ""},
      {"another kind", changed([](auto& s) { s.kind = "counting"; }), kHeader},
      {"no name", changed([](auto& s) { s.name.clear(); }), kHeader},
      {"129-byte name", changed([](auto& s) { s.name = std::string(129, 'x'); }), kHeader},
      {"17 pools", changed([](auto& s) {
         // The sample has two pools, so 15 more make 17. Their names are empty, which is allowed
         // for a pool.
         for (int i = 0; i < 15; ++i) s.pools.push_back(pool::Named{"extra" + std::to_string(i), "", {}});
       }),
       kHeader},
      {"16 pools and 16 parameters", changed([](auto& s) {
         // Exactly at both limits: 2 + 14 pools and 1 + 15 parameters.
         for (int i = 0; i < 14; ++i) s.pools.push_back(pool::Named{"extra" + std::to_string(i), "", {}});
         for (int i = 0; i < 15; ++i) s.parameters.push_back({"m" + std::to_string(i), "m" + std::to_string(i)});
       }),
       ""},
      {"name with a leading digit", changed([](auto& s) { s.parameters[0].name = "1n"; }), kNames},
      {"name with a hyphen", changed([](auto& s) { s.parameters[0].name = "n-1"; }), kNames},
      {"33-letter name", changed([](auto& s) { s.parameters[0].name = std::string(33, 'n'); }), kNames},
      {"32-letter name with a digit and _",
       changed([](auto& s) { s.parameters[0].name = std::string(30, 'n') + "_1"; }), ""},
      {"PrevTerm prefix", changed([](auto& s) { s.parameters[0].name = "PrevTermA"; }), kNames},
      {"empty name", changed([](auto& s) { s.parameters[0].name.clear(); }), kNames},
      {"repeated name", changed([](auto& s) { s.parameters.push_back({"m", "n"}); }), kNames},
      {"pool id of a parameter", changed([](auto& s) { s.parameters[0].id = "letters"; }), kIdentity},
      {"empty id", changed([](auto& s) { std::get<pool::Named>(s.pools[0]).members[1].id.clear(); }), kIdentity},
      {"129-byte id", changed([](auto& s) { s.parameters[0].id = std::string(129, 'i'); }), kIdentity},
      {"member id of the root", changed([](auto& s) { std::get<pool::Named>(s.pools[0]).members[0].id = "root"; }),
       kIdentity},
      {"129-byte pool name", changed([](auto& s) { std::get<pool::Indexed>(s.pools[1]).name = std::string(129, 'x'); }),
       kLabels},
      {"129-byte member label",
       changed([](auto& s) { std::get<pool::Named>(s.pools[0]).members[2].label = std::string(129, 'x'); }), kLabels},
      {"indexed size of no parameter", changed([](auto& s) { std::get<pool::Indexed>(s.pools[1]).size = parameter("m"); }),
       kParameter},
      {"indexed size not a number",
       changed([](auto& s) { std::get<pool::Indexed>(s.pools[1]).size = literal("ten"); }),
       std::string("nonnegative_integer_required: ") + kNotDecimal},
  });
}

TEST(ValidateCountingSpecification, ChoiceTree) {
  // Each draw or multiset below is meant to break one rule, except three_roles, which shows what
  // the validator leaves alone. All take the id "root" because they become the root.
  choice::Draw unordered_roles = draw("root", "letters", "unordered");
  unordered_roles.slot_labels = std::vector<std::string>{"first", "second"};
  choice::Draw three_roles = draw("root");
  // One role more than the draw's length of 2, which still passes here.
  three_roles.slot_labels = std::vector<std::string>{"first", "second", "third"};
  choice::Draw many_roles = draw("root");
  // Repeated role texts are no fault in themselves; the count of 129 is what gets refused.
  many_roles.slot_labels = std::vector<std::string>(129, "role");
  choice::Draw long_role = draw("root");
  long_role.slot_labels = std::vector<std::string>{std::string(129, 'r')};
  choice::Draw no_pool = draw("root", "cards");
  choice::Draw bad_order = draw("root", "letters", "Ordered");
  choice::Draw bad_repetition = draw("root");
  bad_repetition.repetition = "none";
  choice::Draw undeclared_length = draw("root");
  undeclared_length.length = parameter("k");
  // The part and the draw it holds both claim "x".
  choice::Product part_named_as_choice{.id = "root", .parts = {Part{.id = "x", .label = "", .choice = draw("x")}}};
  choice::MultisetArrangement long_type = multiset("root", 2);
  // The second type is altered, so the loop has to get past a valid first one.
  long_type.types[1].label = std::string(129, 'x');
  choice::MultisetArrangement type_of_parameter = multiset("root", 2);
  // "m" is not declared; the sample knows only "n".
  type_of_parameter.types[0].multiplicity = parameter("m");
  expect_cases({
      {"draw at depth 4", with_root(nested(3)), ""},
      {"draw at depth 5", with_root(nested(4)), kNodes},
      {"32 choices", with_root(product_of_draws("root", 31)), ""},
      {"33 choices", with_root(product_of_draws("root", 32)), kNodes},
      {"empty product", with_root(choice::Product{.id = "root", .parts = {}}), ""},
      {"empty union", with_root(choice::TaggedUnion{.id = "root", .alternatives = {}}), ""},
      {"empty multiset", with_root(multiset("root", 0)), ""},
      {"part sharing its choice's id", with_root(part_named_as_choice), kIdentity},
      {"an unknown pool", with_root(no_pool), kDrawRule},
      {"order in upper case", with_root(bad_order), kDrawRule},
      {"an unknown repetition", with_root(bad_repetition), kDrawRule},
      {"length of no parameter", with_root(undeclared_length), kParameter},
      {"roles on an unordered draw", with_root(unordered_roles), kRoles},
      {"three roles for length 2 (resolution judges it)", with_root(three_roles), ""},
      {"129 roles", with_root(many_roles), kRoles},
      {"129-byte role", with_root(long_role), kLabels},
      {"129-byte type label", with_root(long_type), kLabels},
      {"multiplicity of no parameter", with_root(type_of_parameter), kParameter},
      {"condition on a product", with_condition(holds_a(), product_of_draws("base", 1)), kBase},
      {"condition on a condition", with_condition(holds_a(), constrained("inner", draw("base"), holds_a())), kBase},
  });
}

TEST(ValidateCountingSpecification, NamedObjectsCountMembersAndTypes) {
  // The letters pool and the root multiset feed one total: 100 + 28 = 128 passes and 100 + 29 =
  // 129 does not. The indexed pool remains in the specification and adds nothing.
  const auto objects = [](std::size_t members, std::size_t types) {
    CountingSpecification specification = with_root(multiset("root", types));
    auto& pool = std::get<pool::Named>(specification.pools[0]);
    // The sample's three members go first so that the count is exactly `members`.
    pool.members.clear();
    for (std::size_t i = 0; i < members; ++i) pool.members.push_back({"m" + std::to_string(i), ""});
    return specification;
  };
  expect_cases({
      {"100 members and 28 types", objects(100, 28), ""},
      {"100 members and 29 types", objects(100, 29), kObjects},
  });
}

TEST(ValidateCountingSpecification, Conditions) {
  // Two conditions of 20 nodes each: every node on its own passes.
  choice::Product two_conditions{
      .id = "root",
      .parts = {Part{.id = "p1", .label = "", .choice = constrained("c1", draw("d1"), all_of(8))},
                Part{.id = "p2", .label = "", .choice = constrained("c2", draw("d2"), all_of(8))}}};
  // Twenty nodes on three levels are within both limits, so only the sum over two conditions, 40,
  // can cause the refusal.
  const auto twenty_nodes = [] {
    predicate::Any node{.terms = {all_of(8), all_of(8), holds_a()}};  // 1 + 9 + 9 + 1
    return Predicate(node);
  };
  // Copies the tree and swaps only the predicates; the ids stay distinct, so the refusal cannot
  // come from them.
  choice::Product forty_nodes = two_conditions;
  std::get<choice::Constrained>(forty_nodes.parts[0].choice).predicate = twenty_nodes();
  std::get<choice::Constrained>(forty_nodes.parts[1].choice).predicate = twenty_nodes();
  // The defaults form a valid condition, so a case states only the part it tests.
  const auto occurrences = [](nlohmann::json member, std::string comparison = "eq", SizeRef bound = literal("1")) {
    return Predicate(predicate::Occurrences{.member = std::move(member),
                                            .comparison = std::move(comparison),
                                            .bound = std::move(bound)});
  };
  // The index is text, leading zero included; the same reference with a JSON number is refused
  // further down.
  const nlohmann::json number_seven = {{"index", "07"}, {"poolId", "numbers"}};
  // Spells the id that multiset("base", ...) gives its first type.
  const nlohmann::json type_zero = {{"typeId", "base-t0"}};
  expect_cases({
      {"two conditions of 9 nodes", with_root(two_conditions), ""},
      {"two conditions of 20 nodes", with_root(forty_nodes), kConditions},
      {"four condition levels", with_condition(negations(3)), ""},
      {"five condition levels", with_condition(negations(4)), kConditions},
      {"all of one", with_condition(all_of(1)), kTerms},
      {"all of two", with_condition(all_of(2)), ""},
      {"any of nine", with_condition(predicate::Any{.terms = std::get<predicate::All>(all_of(9)).terms}), kTerms},
      {"any of eight", with_condition(predicate::Any{.terms = std::get<predicate::All>(all_of(8)).terms}), ""},
      {"position on an unordered draw", with_condition(holds_a(), draw("base", "letters", "unordered")), kPositions},
      {"position on a multiset", with_condition(predicate::PositionIs{.position = 9, .member = type_zero},
                                                multiset("base", 2)),
       ""},
      {"EQ in upper case", with_condition(occurrences(letter("a"), "EQ")), kComparison},
      {"ne", with_condition(occurrences(letter("a"), "ne")), kComparison},
      {"ge, le and eq", with_condition(predicate::All{.terms = {occurrences(letter("a"), "ge"),
                                                                occurrences(letter("b"), "le"),
                                                                occurrences(letter("c"), "eq")}}),
       ""},
      {"bound of no parameter", with_condition(occurrences(letter("a"), "ge", parameter("m"))), kParameter},
      {"unknown member", with_condition(occurrences(letter("z"))), kMember},
      {"member without its pool", with_condition(occurrences({{"memberId", "a"}})), kMember},
      {"member with a third key",
       with_condition(occurrences({{"memberId", "a"}, {"poolId", "letters"}, {"note", ""}})), kMember},
      {"member of another pool", with_condition(occurrences({{"memberId", "a"}, {"poolId", "numbers"}})), kMember},
      {"a null member", with_condition(occurrences(nullptr)), kMember},
      {"index 07 (resolution judges it)", with_condition(occurrences(number_seven), draw("base", "numbers")), ""},
      {"an index that is a number",
       with_condition(occurrences({{"index", 7}, {"poolId", "numbers"}}), draw("base", "numbers")), kMember},
      {"an index that is no integer",
       with_condition(occurrences({{"index", "-7"}, {"poolId", "numbers"}}), draw("base", "numbers")),
       std::string("nonnegative_integer_required: ") + kNotDecimal},
      {"a type of the multiset", with_condition(occurrences(type_zero), multiset("base", 2)), ""},
      {"a type with a second key",
       with_condition(occurrences({{"typeId", "base-t0"}, {"poolId", "letters"}}), multiset("base", 2)), kMember},
      {"a member where a type is due", with_condition(occurrences(letter("a")), multiset("base", 2)), kMember},
  });
}

TEST(CountingCheckPredicate, ProbabilityEventsStartAtDepthZero) {
  const CountingSpecification specification = sample();
  const Choice base = draw("base");
  const auto check = [&](std::size_t depth, std::size_t levels) {
    // A new counter for each call keeps the node limit out of the result, leaving depth as the
    // only possible cause.
    std::size_t condition_count = 0;
    // `levels` includes the leaf, hence one negation fewer.
    return counting_check_predicate(specification, base, negations(levels - 1), depth, condition_count,
                                    counting_size_argument_check(specification))
        .has_value();
  };
  // The leaf lies at depth + levels - 1: 0 + 4 = 4 passes, while 0 + 5 and 1 + 4 both reach 5 and
  // are refused.
  EXPECT_TRUE(check(0, 5));
  EXPECT_FALSE(check(0, 6));
  EXPECT_FALSE(check(1, 5));
}

TEST(CountingTreeHasDuplicateTypeLabels, SeesMultisetsAnywhereInTheTree) {
  EXPECT_FALSE(counting_tree_has_duplicate_type_labels(product_of_draws("root", 3)));
  choice::MultisetArrangement twins = multiset("m", 3);
  EXPECT_FALSE(counting_tree_has_duplicate_type_labels(twins));
  // The labels become T0, T1, T0, so the repeat is not between neighbours. The type ids stay
  // distinct.
  twins.types[2].label = twins.types[0].label;
  // The search has to pass a draw that yields nothing, then go through an alternative and a
  // constrained base to reach the multiset.
  const Choice deep = choice::TaggedUnion{
      .id = "root",
      .alternatives = {Part{.id = "a1", .label = "", .choice = draw("d")},
                       Part{.id = "a2", .label = "", .choice = constrained("c", twins, holds_a())}}};
  EXPECT_TRUE(counting_tree_has_duplicate_type_labels(deep));
}

}  // namespace
}  // namespace kelvra::core::counting_checks_test
