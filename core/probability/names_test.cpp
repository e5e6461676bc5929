/*
 * Checks two things with tables of cases: how a name is turned into the text of a LaTeX \text
 * group, and when a specification counts as repeating a label. Each counting case is judged twice,
 * first bare and then wrapped as the space of a probability specification, so both functions must
 * agree on it. Atom spaces have no counting form and are tested apart, by editing one outcome's
 * label in place.
 */
#include "core/probability/names.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace kelvra::core::probability_names_test {
namespace {

// Only the marks themselves go, not what follows them: "\alpha" keeps its letters and reads
// "alpha". A name made of nothing but braces and backslashes ends as the same empty group as an
// empty name, while accented letters and the middle dot pass through.
TEST(ProbabilityNames, LatexTextOfNameDropsBracesAndBackslashes) {
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"Two {fair} dice", "\\text{Two fair dice}"},
      {"{}\\{\\}", "\\text{}"},
      {"", "\\text{}"},
      {"Caf\u00e9 \u00b7 \\alpha", "\\text{Caf\u00e9 \u00b7 alpha}"},
  };
  for (const auto& c : cases) EXPECT_EQ(latex_text_of_name(c.name), c.expected) << c.name;
}

// Wraps pools and a root in an otherwise empty specification. No parameters are declared, so the
// cases give their sizes as literals.
CountingSpecification letters(std::vector<Pool> pools, Choice root) {
  return CountingSpecification{.kind = "countingInvestigation",
                               .name = "n",
                               .parameters = {},
                               .pools = std::move(pools),
                               .root = std::move(root)};
}

TEST(ProbabilityNames, RepeatedLabelsArePerPoolAndInTheTree) {
  const Choice draw = choice::Draw{"d", "p", size_ref::Literal{"1"}, "ordered", "forbidden", std::nullopt};
  // Here the repeat sits in the root tree, not in a pool. It is paired below with `first`, whose
  // single label cannot repeat, so a true answer can come only from the tree.
  const Choice repeated_types = choice::MultisetArrangement{
      "m", {Inventory{"t1", "T", size_ref::Literal{"1"}}, Inventory{"t2", "T", size_ref::Literal{"1"}}}};
  const pool::Named twins{"p", "P", {Member{"a", "Same"}, Member{"b", "Same"}}};
  // The reverse of `twins`: equal ids with different labels, which must not count as a repeat.
  const pool::Named same_ids{"p", "P", {Member{"a", "One"}, Member{"a", "Two"}}};
  // `first` and `second` both hold the label "A", once each; labels are compared within one pool,
  // so the pair gives false.
  const pool::Named first{"p", "P", {Member{"a", "A"}}};
  const pool::Named second{"q", "Q", {Member{"b", "A"}}};
  const pool::Indexed indexed{"i", "I", size_ref::Literal{"3"}};
  const struct {
    const char* name;
    CountingSpecification specification;
    bool repeats;
  } cases[] = {
      {"two members with one label", letters({twins}, draw), true},
      {"two members with one id", letters({same_ids}, draw), false},
      {"one label in two pools", letters({first, second, indexed}, draw), false},
      {"types with one label", letters({first}, repeated_types), true},
      {"types under a product",
       letters({first}, choice::Product{"pr", {Part{"x", "", draw}, Part{"y", "", repeated_types}}}), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(counting_spec_repeats_label(c.specification), c.repeats) << c.name;
    const ProbabilitySpecification wrapped{.kind = "probabilityInvestigation",
                                           .name = "w",
                                           .experiment = "",
                                           .parameters = {},
                                           .space = space::Counting{c.specification},
                                           .law = law::Uniform{},
                                           .events = {},
                                           .variables = {}};
    EXPECT_EQ(probability_space_has_repeated_labels(wrapped), c.repeats) << c.name;
  }
  ProbabilitySpecification atoms{.kind = "probabilityInvestigation",
                                 .name = "a",
                                 .experiment = "",
                                 .parameters = {},
                                 .space = space::Atoms{{Member{"h", "Side"}, Member{"t", "Other"}}},
                                 .law = law::Uniform{},
                                 .events = {},
                                 .variables = {}};
  EXPECT_FALSE(probability_space_has_repeated_labels(atoms));
  // The ids stay "h" and "t", so the label alone turns the answer to true.
  std::get<space::Atoms>(atoms.space).outcomes[1].label = "Side";
  EXPECT_TRUE(probability_space_has_repeated_labels(atoms));
  // Labels compare as exact texts.
  std::get<space::Atoms>(atoms.space).outcomes[1].label = "side";
  EXPECT_FALSE(probability_space_has_repeated_labels(atoms));
}

}  // namespace
}  // namespace kelvra::core::probability_names_test
