/*
 * Builds small sequence specifications, passes each to sequences_validate_definition and compares
 * the exact refusal sentence, an empty expected sentence meaning acceptance. Expression helpers
 * produce trees that land exactly on a node or depth limit, and specification helpers supply
 * matching names and bounds, so a row can break one chosen rule. A second test checks what the
 * table leaves out: the error codes, the parameter set, the order of the expressions and the
 * running node total.
 */
#include "core/sequences/sequence_validation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/rational.h"
#include "core/sequences/testing/sequence_builders.h"

namespace kelvra::core::sequence_validation_test {
namespace {

namespace se = sequence_expr;
namespace sd = sequence_definition;
using namespace sequence_testing;


// An expression of exactly `nodes` nodes and depth about log2(nodes).
SequenceExpr of_nodes(std::uint64_t nodes) {
  // `nodes` must be at least 1, since 0 would wrap around in nodes - 1.
  if (nodes == 1) return whole(1);
  // An addition needs three nodes, so two are made from a negation over a leaf.
  if (nodes == 2) return se::Negate{whole(1)};
  // One node goes to the addition and the rest is halved: 128 becomes 1 + 63 + 64. The balance
  // keeps the tree shallow, so the 129-node row is refused for its nodes and not for its depth.
  const std::uint64_t left = (nodes - 1) / 2;
  return sequences_make_add(of_nodes(left), of_nodes(nodes - 1 - left));
}
// A chain of negations: depth equal to `depth`.
SequenceExpr of_depth(std::uint64_t depth) {
  // The leaf alone has depth 0, so a chain of depth 65 has 66 nodes. That is well below 128, which
  // leaves the depth limit as the only reason for a refusal.
  SequenceExpr expression = whole(1);
  for (std::uint64_t i = 0; i < depth; ++i) expression = se::Negate{std::move(expression)};
  return expression;
}

// The defaults form an acceptable frame: lower-case kind, two different names, first index 0 and
// no last index. A body that uses an index must use the name given in `index`, or the row fails
// for that instead.
SequenceSpecification spec_of(SequenceDefinition definition, std::int64_t first = 0,
                              std::optional<std::int64_t> last = std::nullopt, std::string name = "a",
                              std::string index = "n") {
  return SequenceSpecification{"sequence", std::move(name), std::move(index), first, last, std::move(definition),
                               std::nullopt};
}
// The last index is derived because a list must end exactly where its values do: 256 values from 0
// end at 255. The count is made signed before the arithmetic, so an empty list would end at first
// - 1.
SequenceSpecification list_of(std::size_t count, const SequenceExpr& value, std::int64_t first = 0) {
  return spec_of(sd::Terms{std::vector<SequenceExpr>(count, value)}, first,
                 first + static_cast<std::int64_t>(count) - 1);
}
// The domain starts at 0, so k seeds occupy indices 0 to k - 1 and a given `last` must be at least
// k - 1. Two seeds with last 0 are therefore refused.
SequenceSpecification recurrence_of(std::vector<SequenceExpr> seeds, SequenceExpr body,
                                    std::optional<std::int64_t> last = std::nullopt) {
  return spec_of(sd::Recurrence{std::move(seeds), std::move(body)}, 0, last);
}

// The sentences are compared character for character, so a change of wording in the validator must
// be repeated here. This one covers the kind, both names and the first index alike.
constexpr const char* kNames =
    "Choose distinct sequence/index names and a nonnegative starting index up to 1,000,000,000.";
// Shared by two failures: more than 256 values, and a last index that is absent or differs from
// first + count - 1.
constexpr const char* kList = "The finite list determines its ending index and holds at most 256 terms.";
constexpr const char* kSeeds = "Supply one to eight consecutive initial terms inside the declared domain.";
constexpr const char* kExpression = "Keep each expression within 128 nodes and depth 64.";
constexpr const char* kIndex = "Use the declared bound index only in the term rule.";
constexpr const char* kParameter = "Use a valid local parameter identifier.";
constexpr const char* kPrevious = "A recurrence may reference only its declared earlier terms.";
constexpr const char* kDefinition = "Keep the definition within 4,096 nodes and sixteen parameters.";
// A list can reach this sentence only with a last index that already agrees with its length, as
// two values starting at 1,000,000,000 do.
constexpr const char* kEnd = "The final index must be inside the supported domain and follow the first index.";

struct ValidationCase {
  // Printed when an expectation fails; the loop carries on, so the name is what tells the rows
  // apart.
  std::string name;
  SequenceSpecification spec;
  std::string message;  // empty: accepted
};

// Limits are tried on both sides, such as depth 64 and 65 or eight and nine seeds, so a comparison
// that is off by one fails a row.
TEST(SequenceValidateDefinition, Table) {
  const SequenceSpecification explicit_n = spec_of(sd::Explicit{n()});
  auto with_kind = explicit_n;
  // Only the case of the first letter changes, which shows that the kind is compared exactly.
  with_kind.kind = "Sequence";
  std::vector<SequenceExpr> seventeen_parameters;
  // Seventeen different names, p0 to p16, in 17 + 16 = 33 nodes: far below the node limits, so the
  // parameter count alone causes the refusal.
  SequenceExpr sum = se::Parameter{"p0"};
  for (int i = 1; i < 17; ++i) sum = sequences_make_add(std::move(sum), se::Parameter{"p" + std::to_string(i)});
  SequenceExpr sixteen = se::Parameter{"p0"};
  for (int i = 1; i < 16; ++i) sixteen = sequences_make_add(std::move(sixteen), se::Parameter{"p" + std::to_string(i)});
  // Twenty-one uses of one name: the limit counts distinct parameters, not parameter nodes.
  SequenceExpr one_parameter_often = se::Parameter{"c"};
  for (int i = 0; i < 20; ++i) one_parameter_often = sequences_make_add(std::move(one_parameter_often), se::Parameter{"c"});
  // Some rows only make sense in pairs. Last index 2 after first index 3 is right for an empty
  // list, while 4 after 5 is refused for an explicit rule. 256 values of 16 nodes make exactly
  // 4,096, and 17 nodes each make 4,352, although every single value is small. PrevTer and
  // prevTerm1 pass where PrevTerm and PrevTerm1 do not, so both spelling and case count.
  const std::vector<ValidationCase> cases = {
      {"explicit n", explicit_n, ""},
      {"kind", with_kind, kNames},
      {"same names", spec_of(sd::Explicit{se::Index{"a"}}, 0, std::nullopt, "a", "a"), kNames},
      {"a_1 and Seq2", spec_of(sd::Explicit{se::Index{"Seq2"}}, 0, std::nullopt, "a_1", "Seq2"), ""},
      {"_a", spec_of(sd::Explicit{n()}, 0, std::nullopt, "_a"), kNames},
      {"2a", spec_of(sd::Explicit{n()}, 0, std::nullopt, "2a"), kNames},
      {"a-b", spec_of(sd::Explicit{n()}, 0, std::nullopt, "a-b"), kNames},
      {"non-ASCII", spec_of(sd::Explicit{n()}, 0, std::nullopt, "\xC3\xA9"), kNames},
      {"33 bytes", spec_of(sd::Explicit{n()}, 0, std::nullopt, std::string(33, 'a')), kNames},
      {"PrevTerm name", spec_of(sd::Explicit{n()}, 0, std::nullopt, "PrevTerm"), kNames},
      {"PrevTer name", spec_of(sd::Explicit{n()}, 0, std::nullopt, "PrevTer"), ""},
      {"PrevTerm1 parameter", spec_of(sd::Explicit{se::Parameter{"PrevTerm1"}}), kParameter},
      {"prevTerm1 parameter", spec_of(sd::Explicit{se::Parameter{"prevTerm1"}}), ""},
      {"first -1", spec_of(sd::Explicit{n()}, -1), kNames},
      {"first 10^9", spec_of(sd::Explicit{n()}, 1'000'000'000), ""},
      {"first 10^9 + 1", spec_of(sd::Explicit{n()}, 1'000'000'001), kNames},
      {"256 values", list_of(256, whole(1)), ""},
      {"257 values", list_of(257, whole(1)), kList},
      {"empty list", spec_of(sd::Terms{}, 3, 2), ""},
      {"empty list without last", spec_of(sd::Terms{}, 3), kList},
      {"list with the wrong last", spec_of(sd::Terms{{whole(1)}}, 3, 4), kList},
      {"list past 10^9", list_of(2, whole(1), 1'000'000'000), kEnd},
      {"index in a value", list_of(1, n()), kIndex},
      {"eight seeds", recurrence_of(std::vector<SequenceExpr>(8, whole(1)), se::Previous{1}), ""},
      {"nine seeds", recurrence_of(std::vector<SequenceExpr>(9, whole(1)), se::Previous{1}), kSeeds},
      {"no seeds", recurrence_of({}, n()), kSeeds},
      {"two seeds ending at 0", recurrence_of({whole(1), whole(1)}, se::Previous{2}, 0), kSeeds},
      {"two seeds, no end", recurrence_of({whole(1), whole(1)}, se::Previous{2}), ""},
      {"recurrence last before first", recurrence_of({whole(1)}, se::Previous{1}, -1), kSeeds},
      {"previous in an explicit body", spec_of(sd::Explicit{se::Previous{1}}), kPrevious},
      {"previous 3 with two seeds", recurrence_of({whole(1), whole(1)}, se::Previous{3}), kPrevious},
      {"previous 0", recurrence_of({whole(1)}, se::Previous{0}), kPrevious},
      {"previous in a seed", recurrence_of({se::Previous{1}}, se::Previous{1}), kPrevious},
      {"index in a seed", recurrence_of({n()}, se::Previous{1}), kIndex},
      {"another index name", spec_of(sd::Explicit{se::Index{"k"}}), kIndex},
      {"depth 64", spec_of(sd::Explicit{of_depth(64)}), ""},
      {"depth 65", spec_of(sd::Explicit{of_depth(65)}), kExpression},
      {"128 nodes", spec_of(sd::Explicit{of_nodes(128)}), ""},
      {"129 nodes", spec_of(sd::Explicit{of_nodes(129)}), kExpression},
      {"256 values of 16 nodes", list_of(256, of_nodes(16)), ""},
      {"256 values of 17 nodes", list_of(256, of_nodes(17)), kDefinition},
      {"16 parameters", spec_of(sd::Explicit{sixteen}), ""},
      {"17 parameters", spec_of(sd::Explicit{sum}), kDefinition},
      {"one parameter many times", spec_of(sd::Explicit{one_parameter_often}), ""},
      {"explicit last before first", spec_of(sd::Explicit{n()}, 5, 4), kEnd},
      {"explicit last past 10^9", spec_of(sd::Explicit{n()}, 5, 1'000'000'001), kEnd},
      {"explicit single index", spec_of(sd::Explicit{n()}, 5, 5), ""},
  };
  for (const auto& c : cases) {
    const auto result = sequences_validate_definition(c.spec);
    if (c.message.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on an accepted result.
      EXPECT_TRUE(result) << c.name << ": " << result.error();
    } else {
      // An unexpected acceptance is turned into the word "accepted", which gives a readable
      // mismatch and avoids reading an error that is not there.
      EXPECT_EQ(result ? std::string("accepted") : result.error().message, c.message) << c.name;
    }
  }
}

TEST(SequenceValidateDefinition, CodesAndParameters) {
  EXPECT_EQ(sequences_validate_definition(list_of(1, n())).error().code, "invalid_index");
  EXPECT_EQ(sequences_validate_definition(spec_of(sd::Explicit{se::Previous{1}})).error().code, "invalid_recurrence");
  EXPECT_EQ(sequences_validate_definition(spec_of(sd::Explicit{of_depth(65)})).error().code, "expression_limit");
  // `b` occurs in the seed and again in the body, so the expected set shows that both places are
  // searched and that repeats collapse.
  const auto spec = recurrence_of({se::Parameter{"b"}}, sequences_make_add(se::Parameter{"r"}, se::Parameter{"b"}));
  EXPECT_EQ(sequences_definition_parameters(spec), (std::set<std::string>{"b", "r"}));
  // Seeds come before the body, so the body is last. Comparing addresses shows that the list
  // points into the definition itself, and its pointers are valid only while `spec` lives.
  EXPECT_EQ(sequences_definition_expressions(*spec.definition).back(),
            &std::get<sd::Recurrence>(*spec.definition).body);
  // Starting from 10 tells adding apart from overwriting: 10 + 7 = 17. A seed count of 0 is enough
  // because the body refers to no earlier term.
  std::uint64_t total = 10;
  EXPECT_TRUE(sequences_check_term_rule("n", total, of_nodes(7), 0));
  EXPECT_EQ(total, 17u);
}

}  // namespace
}  // namespace kelvra::core::sequence_validation_test
