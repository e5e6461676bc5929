/*
 * Drives the rules in two ways. attempts builds whole proofs as rows, and the first two tests send
 * them through the kernel with check: once as they are, and once with the goal line's counts or
 * argument names changed. The last test skips the kernel and hands a condition parts made by hand
 * through apply_rule. The proofs share a convention: the line under test has the id goal and the
 * other lines must be established, so that a refusal can be put down to the goal line alone.
 */
#include "core/logic/classical_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/logic/testing/kernel_fixture.h"

// The kernel's soundness table. Every rule has a proof it completes and, for
// each condition its check is made of, the same kind of proof with that one
// condition broken and everything else valid, which it must refuse with the
// rule's own fault. A change to a rule meets this table first: dropping any
// one condition lets one of its rows through.

namespace kelvra::core::logic::classical_rules_soundness_test {
namespace {

using namespace kelvra::core::logic::testing;
using nlohmann::json;

MathError fault(const std::string& code, const std::string& message) { return math_error_with_code(code, message); }

// The default refusal in the table: the text a failed condition gives, without naming the part
// that failed. It is spelled out here rather than taken from the rules' own helper.
const MathError kNotApplicable =
    fault("rule_not_applicable", "The conclusion, citations or discharged scope do not satisfy this rule.");
// Both come from reading the term argument, and so belong to forall_elim and exists_intro, the
// rules that read a term first and pass its error on.
const MathError kTextTerm = fault("invalid_rule_arguments", "Supply a structured object term.");
const MathError kTermOutOfScope = fault("scope_mismatch", "The term is outside the current signature or object scope.");
// These two are faults of equality_substitute's own arguments. The direction is read first, so a
// row expecting kPaths needs a valid direction.
const MathError kDirection = fault("invalid_rule_arguments", "Choose forward or reverse equality substitution.");
const MathError kPaths = fault("invalid_rule_arguments", "Select canonical term occurrence paths.");
const MathError kUndeclared = fault("invalid_rule_arguments", "Supply exactly the arguments declared by this rule.");

// A proof whose line "goal" applies the rule under test; every other line of
// it is valid. Without a refusal the proof must be complete.
struct Attempt {
  // Printed after the rule's id in a failure trace, so several rows may share a text such as "from
  // a disjunction".
  std::string what;
  ProofInput input;
  std::optional<MathError> refusal;
};

Attempt accepts(std::string what, ProofInput input) { return {std::move(what), std::move(input), std::nullopt}; }
// Rows that leave the refusal out expect the general one. That includes a wrong parameterId or
// binderId, even one that is no text: those are judged inside the condition, not as malformed
// arguments.
Attempt refuses(std::string what, ProofInput input, MathError refusal = kNotApplicable) {
  return {std::move(what), std::move(input), std::move(refusal)};
}

// An assumption block that repeats its assumption on its one line, id_end.
Entry repeating(const std::string& id, Formula assumption) {
  // The line cites the assumption through the block's own id. The conclusion equals the
  // assumption, so changing the one changes both.
  return assumption_block(id, assumption, {line(id + "_end", assumption, "reiterate", {assumption_ref(id)})});
}
// Relies on the naming used for the discharged blocks of the table: the last line of a block is
// its id followed by _end. The pair names the block and the line whose formula counts as its
// conclusion.
Subproof closing(const std::string& id) { return discharge(id, id + "_end"); }

// A line concluding `goal` by `rule` from premises p1 (and p2).
ProofInput from_premises(std::map<std::string, Formula> premises, const Formula& goal, const char* rule,
                         json arguments = json::object()) {
  // std::map hands the premises over by key, so p1 is cited first and p2 second whatever order the
  // row lists them in. Rules that take two citations tell them apart by place.
  std::vector<Citation> citations;
  for (const auto& [key, premise] : premises) citations.push_back(premise_ref(key));
  return argument(std::move(premises), goal,
                  {line("goal", goal, rule, std::move(citations), {}, std::move(arguments))});
}

// Builds the rows in one list, grouped by rule in the order of the rule table, with the accepted
// proofs of a rule ahead of its refusals. The helpers below make a whole proof with a few open
// places, so that a row can change the part under test while the lines leading up to the goal stay
// valid.
std::vector<Attempt> attempts() {
  // The ids pu and pe must match the objects that the blocks u and e introduce through local;
  // otherwise the terms would name objects out of scope.
  const Term pu = param("pu");
  const Term pe = param("pe");
  const Term x = var("x");
  const Term y = var("y");
  const Formula a_or_b = disj(A(), B());

  // A ∨ B ⊢ B ∨ A; either case may be an existential block instead.
  const auto commuted = [&](const Formula& premise, bool first_existential, bool second_existential) {
    // h1 assumes A and reaches B ∨ A through or_intro_right, since A is the right side there; h2
    // assumes B and uses or_intro_left. With the existential flag set, the same lines sit in a
    // block that also brings an object, ph1 or ph2, so that the kind of block is what is wrong.
    const auto case_block = [&](const std::string& id, const Formula& assumption, const char* rule, bool existential) {
      std::vector<Entry> entries{line(id + "_end", disj(B(), A()), rule, {assumption_ref(id)})};
      return existential ? existential_block(id, local("p" + id, id), assumption, std::move(entries))
                         : assumption_block(id, assumption, std::move(entries));
    };
    // Passing A → B as the premise leaves both cases valid and spoils only the formula that is
    // split.
    return argument({{"p1", premise}}, disj(B(), A()),
                    {case_block("h1", A(), "or_intro_right", first_existential),
                     case_block("h2", B(), "or_intro_left", second_existential),
                     line("goal", disj(B(), A()), "or_elim", {premise_ref("p1")}, {closing("h1"), closing("h2")})});
  };
  // A or_elim line from A ∨ B over two cases that repeat their assumptions.
  const auto by_cases = [&](const Formula& first, const Formula& second, const Formula& goal) {
    // Because a repeating block ends in what it assumes, each refused row can break one link.
    // by_cases(B, B, B) has both conclusions right and the first assumption wrong; by_cases(A, B,
    // B) has both assumptions right, but the first case ends in A.
    return argument({{"p1", a_or_b}}, goal,
                    {repeating("h1", first), repeating("h2", second),
                     line("goal", goal, "or_elim", {premise_ref("p1")}, {closing("h1"), closing("h2")})});
  };
  // ⊢ A → A ∨ B, or `goal` in its place.
  const auto weakening = [&](const Formula& goal, bool existential) {
    // The block leads from A to A ∨ B. The goal A ∧ (A ∨ B) keeps both parts and changes the
    // connective, so the test for an implication is what must refuse it.
    std::vector<Entry> entries{line("h_end", a_or_b, "or_intro_left", {assumption_ref("h")})};
    return argument({}, goal,
                    {existential ? existential_block("h", local("ph", "h"), A(), std::move(entries))
                                 : assumption_block("h", A(), std::move(entries)),
                     line("goal", goal, "implies_intro", {}, {closing("h")})});
  };
  // A → ⊥ ⊢ ¬A, or `goal` in its place.
  const auto refuting = [&](const Formula& goal, bool existential) {
    // implies_elim takes the implication first, so p1 comes before the assumption. The block thus
    // ends in falsity as not_intro asks, and giving A or ¬B as the goal spoils the conclusion
    // alone.
    std::vector<Entry> entries{line("h_end", falsity(), "implies_elim", {premise_ref("p1"), assumption_ref("h")})};
    return argument({{"p1", implies(A(), falsity())}}, goal,
                    {existential ? existential_block("h", local("ph", "h"), A(), std::move(entries))
                                 : assumption_block("h", A(), std::move(entries)),
                     line("goal", goal, "not_intro", {}, {closing("h")})});
  };
  // ∀x (P(x) ∧ Q(x)) ⊢ ∀y P(y) through the arbitrary object u, or `goal`
  // with `arguments` in its place.
  const auto generalised = [&](const Formula& goal, json arguments) {
    // s1 takes the premise at pu to get P(pu) ∧ Q(pu), and u_end keeps P(pu). The goal ∀y P(y) at
    // pu is that same formula, though the premise binds x: the binder named in the arguments is
    // the one of the conclusion.
    return argument({{"p1", forall("x", conj(P(x), Q(x)))}}, goal,
                    {arbitrary_block("u", local("pu", "u"),
                                     {line("s1", conj(P(pu), Q(pu)), "forall_elim", {premise_ref("p1")}, {},
                                           term_argument(pu)),
                                      line("u_end", P(pu), "and_elim_left", {step_ref("s1")})}),
                     line("goal", goal, "forall_intro", {}, {closing("u")}, std::move(arguments))});
  };
  // `premise` ⊢ ∃y P(y) through the case e of P(e) ∧ Q(e), or `goal` with
  // `arguments` in its place.
  const auto witnessed = [&](const Formula& premise, const Formula& goal, json arguments) {
    // The block assumes P(pe) ∧ Q(pe) and ends in ∃y P(y), which no longer mentions pe; ending in
    // P(pe) would let the object out of its block. A premise ∀x (P(x) ∧ Q(x)) has a matching body,
    // so its quantifier alone is wrong.
    return argument({{"p1", premise}}, goal,
                    {existential_block("e", local("pe", "e"), conj(P(pe), Q(pe)),
                                       {line("s1", P(pe), "and_elim_left", {assumption_ref("e")}),
                                        line("e_end", exists("y", P(y)), "exists_intro", {step_ref("s1")}, {},
                                             exists_intro_arguments("y", pe))}),
                     line("goal", goal, "exists_elim", {premise_ref("p1")}, {closing("e")}, std::move(arguments))});
  };
  const auto substituted = [&](const Formula& equation, const Formula& into, const Formula& goal, json direction,
                               json occurrences) {
    // The equation must be p1, since equality_substitute reads it from the first citation and
    // rewrites the second.
    return from_premises({{"p1", equation}, {"p2", into}}, goal, "equality_substitute",
                         substitute_arguments(std::move(direction), std::move(occurrences)));
  };
  // One path, [0, 0]. In P(c) ∧ Q(c) it goes to the left side and then to its first term, c; in
  // P(f(d)) it goes to f(d) and then inside it to d. One value therefore serves both accepted
  // rows.
  const json first_term = json::array({json::array({0, 0})});
  const Formula every_pfx = forall("x", P(f(x)));

  // A new refusal needs to break one part of a condition and leave the others true: a row that
  // breaks two is still refused when either test is dropped, and so guards neither. With A → B and
  // B → P(c) for A ↔ B, the only mismatch is that the second implication does not lead back to A.
  // In the out-of-scope rows the empty block u introduces pu and closes before the goal, so the
  // object exists in the proof and yet cannot be used there.
  return {
      accepts("a premise", from_premises({{"p1", A()}}, A(), "premise")),
      refuses("citing a line that states the premise",
              argument({{"p1", A()}}, A(),
                       {line("s1", A(), "premise", {premise_ref("p1")}),
                        line("goal", A(), "premise", {step_ref("s1")})})),
      refuses("citing an open assumption",
              argument({}, A(), {assumption_block("h", A(), {line("goal", A(), "premise", {assumption_ref("h")})})})),
      refuses("stating another formula", from_premises({{"p1", A()}}, B(), "premise")),

      accepts("repeating a premise", from_premises({{"p1", A()}}, A(), "reiterate")),
      accepts("repeating a line", argument({{"p1", A()}}, A(),
                                           {line("s1", A(), "premise", {premise_ref("p1")}),
                                            line("goal", A(), "reiterate", {step_ref("s1")})})),
      refuses("stating another formula", from_premises({{"p1", A()}}, B(), "reiterate")),

      accepts("truth", argument({}, truth(), {line("goal", truth(), "truth_intro")})),
      refuses("stating A", argument({}, A(), {line("goal", A(), "truth_intro")})),

      accepts("A, B to A ∧ B", from_premises({{"p1", A()}, {"p2", B()}}, conj(A(), B()), "and_intro")),
      refuses("concluding a disjunction", from_premises({{"p1", A()}, {"p2", B()}}, a_or_b, "and_intro")),
      refuses("a left side other than the first citation",
              from_premises({{"p1", A()}, {"p2", B()}}, conj(P(c()), B()), "and_intro")),
      refuses("a right side other than the second citation",
              from_premises({{"p1", A()}, {"p2", B()}}, conj(A(), P(c())), "and_intro")),

      accepts("A ∧ B to A", from_premises({{"p1", conj(A(), B())}}, A(), "and_elim_left")),
      refuses("from a disjunction", from_premises({{"p1", a_or_b}}, A(), "and_elim_left")),
      refuses("concluding the right side", from_premises({{"p1", conj(A(), B())}}, B(), "and_elim_left")),
      accepts("A ∧ B to B", from_premises({{"p1", conj(A(), B())}}, B(), "and_elim_right")),
      refuses("from a disjunction", from_premises({{"p1", a_or_b}}, B(), "and_elim_right")),
      refuses("concluding the left side", from_premises({{"p1", conj(A(), B())}}, A(), "and_elim_right")),

      accepts("A to A ∨ B", from_premises({{"p1", A()}}, a_or_b, "or_intro_left")),
      refuses("concluding a conjunction", from_premises({{"p1", A()}}, conj(A(), B()), "or_intro_left")),
      refuses("the citation on the right", from_premises({{"p1", A()}}, disj(B(), A()), "or_intro_left")),
      accepts("B to A ∨ B", from_premises({{"p1", B()}}, a_or_b, "or_intro_right")),
      refuses("concluding a conjunction", from_premises({{"p1", B()}}, conj(A(), B()), "or_intro_right")),
      refuses("the citation on the left", from_premises({{"p1", B()}}, disj(B(), A()), "or_intro_right")),

      accepts("A ∨ B to B ∨ A", commuted(a_or_b, false, false)),
      refuses("naming one block for both cases",
              argument({{"p1", disj(A(), A())}}, A(),
                       {repeating("h", A()),
                        line("goal", A(), "or_elim", {premise_ref("p1")}, {closing("h"), closing("h")})})),
      refuses("a first case that is an existential block", commuted(a_or_b, true, false)),
      refuses("a second case that is an existential block", commuted(a_or_b, false, true)),
      refuses("from an implication", commuted(implies(A(), B()), false, false)),
      refuses("a first case assuming other than the left disjunct", by_cases(B(), B(), B())),
      refuses("a second case assuming other than the right disjunct", by_cases(A(), A(), A())),
      refuses("a first case concluding other than the line", by_cases(A(), B(), B())),
      refuses("a second case concluding other than the line", by_cases(A(), B(), A())),

      accepts("⊢ A → A ∨ B", weakening(implies(A(), a_or_b), false)),
      refuses("over an existential block", weakening(implies(A(), a_or_b), true)),
      refuses("concluding a conjunction", weakening(conj(A(), a_or_b), false)),
      refuses("an assumption other than the antecedent",
              argument({}, implies(B(), A()),
                       {repeating("h", A()), line("goal", implies(B(), A()), "implies_intro", {}, {closing("h")})})),
      refuses("a subproof ending in other than the consequent",
              argument({}, implies(A(), B()),
                       {repeating("h", A()), line("goal", implies(A(), B()), "implies_intro", {}, {closing("h")})})),

      accepts("A → B, A to B", from_premises({{"p1", implies(A(), B())}, {"p2", A()}}, B(), "implies_elim")),
      refuses("from a disjunction", from_premises({{"p1", a_or_b}, {"p2", A()}}, B(), "implies_elim")),
      refuses("a second citation other than the antecedent",
              from_premises({{"p1", implies(A(), B())}, {"p2", neg(A())}}, B(), "implies_elim")),
      refuses("concluding other than the consequent",
              from_premises({{"p1", implies(A(), B())}, {"p2", A()}}, neg(B()), "implies_elim")),

      accepts("A → ⊥ to ¬A", refuting(neg(A()), false)),
      refuses("over an existential block", refuting(neg(A()), true)),
      refuses("a subproof ending in A, not falsity",
              argument({}, neg(A()), {repeating("h", A()), line("goal", neg(A()), "not_intro", {}, {closing("h")})})),
      refuses("concluding no negation", refuting(A(), false)),
      refuses("negating other than the assumption", refuting(neg(B()), false)),

      accepts("A, ¬A to ⊥", from_premises({{"p1", A()}, {"p2", neg(A())}}, falsity(), "not_elim")),
      refuses("concluding other than falsity", from_premises({{"p1", A()}, {"p2", neg(A())}}, B(), "not_elim")),
      refuses("a second citation that is no negation",
              from_premises({{"p1", A()}, {"p2", B()}}, falsity(), "not_elim")),
      refuses("negating other than the first citation",
              from_premises({{"p1", A()}, {"p2", neg(B())}}, falsity(), "not_elim")),

      accepts("⊥ to anything", from_premises({{"p1", falsity()}}, forall("x", P(x)), "falsity_elim")),
      refuses("from A", from_premises({{"p1", A()}}, B(), "falsity_elim")),

      accepts("¬¬A to A", from_premises({{"p1", neg(neg(A()))}}, A(), "double_negation_elim")),
      refuses("from no negation", from_premises({{"p1", B()}}, A(), "double_negation_elim")),
      refuses("from a single negation", from_premises({{"p1", neg(A())}}, A(), "double_negation_elim")),
      refuses("concluding other than the doubly negated formula",
              from_premises({{"p1", neg(neg(A()))}}, B(), "double_negation_elim")),

      accepts("A → B, B → A to A ↔ B",
              from_premises({{"p1", implies(A(), B())}, {"p2", implies(B(), A())}}, iff(A(), B()), "iff_intro")),
      refuses("a first citation that is no implication",
              from_premises({{"p1", a_or_b}, {"p2", implies(B(), A())}}, iff(A(), B()), "iff_intro")),
      refuses("a second citation that is no implication",
              from_premises({{"p1", implies(A(), B())}, {"p2", disj(B(), A())}}, iff(A(), B()), "iff_intro")),
      refuses("concluding a conjunction",
              from_premises({{"p1", implies(A(), B())}, {"p2", implies(B(), A())}}, conj(A(), B()), "iff_intro")),
      refuses("a converse leading back to another formula",
              from_premises({{"p1", implies(A(), B())}, {"p2", implies(B(), P(c()))}}, iff(A(), B()), "iff_intro")),
      refuses("a converse starting from another formula",
              from_premises({{"p1", implies(A(), B())}, {"p2", implies(P(c()), A())}}, iff(A(), B()), "iff_intro")),
      refuses("a left side other than the antecedent",
              from_premises({{"p1", implies(A(), B())}, {"p2", implies(B(), A())}}, iff(P(c()), B()), "iff_intro")),
      refuses("a right side other than the consequent",
              from_premises({{"p1", implies(A(), B())}, {"p2", implies(B(), A())}}, iff(A(), P(c())), "iff_intro")),

      accepts("A ↔ B to A → B", from_premises({{"p1", iff(A(), B())}}, implies(A(), B()), "iff_elim_left")),
      refuses("from a disjunction", from_premises({{"p1", a_or_b}}, implies(A(), B()), "iff_elim_left")),
      refuses("concluding a conjunction", from_premises({{"p1", iff(A(), B())}}, conj(A(), B()), "iff_elim_left")),
      refuses("an antecedent other than the left side",
              from_premises({{"p1", iff(A(), B())}}, implies(P(c()), B()), "iff_elim_left")),
      refuses("a consequent other than the right side",
              from_premises({{"p1", iff(A(), B())}}, implies(A(), P(c())), "iff_elim_left")),
      accepts("A ↔ B to B → A", from_premises({{"p1", iff(A(), B())}}, implies(B(), A()), "iff_elim_right")),
      refuses("from a disjunction", from_premises({{"p1", a_or_b}}, implies(B(), A()), "iff_elim_right")),
      refuses("concluding a conjunction", from_premises({{"p1", iff(A(), B())}}, conj(B(), A()), "iff_elim_right")),
      refuses("an antecedent other than the right side",
              from_premises({{"p1", iff(A(), B())}}, implies(P(c()), A()), "iff_elim_right")),
      refuses("a consequent other than the left side",
              from_premises({{"p1", iff(A(), B())}}, implies(B(), P(c())), "iff_elim_right")),

      accepts("∀x P(f(x)) to P(f(c))", from_premises({{"p1", every_pfx}}, P(f(c())), "forall_elim", term_argument(c()))),
      refuses("a term written as text",
              from_premises({{"p1", every_pfx}}, P(f(c())), "forall_elim", json{{"term", "c"}}), kTextTerm),
      refuses("a term naming a local object out of scope",
              argument({{"p1", every_pfx}}, P(f(c())),
                       {arbitrary_block("u", local("pu", "u"), {}),
                        line("goal", P(f(c())), "forall_elim", {premise_ref("p1")}, {}, term_argument(pu))}),
              kTermOutOfScope),
      refuses("from an existential",
              from_premises({{"p1", exists("x", P(f(x)))}}, P(f(c())), "forall_elim", term_argument(c()))),
      refuses("concluding other than the instance at the term",
              from_premises({{"p1", every_pfx}}, P(c()), "forall_elim", term_argument(c()))),

      accepts("∀x (P(x) ∧ Q(x)) to ∀y P(y)", generalised(forall("y", P(y)), forall_intro_arguments("y", "pu"))),
      refuses("over an existential block assuming P(u)",
              argument({}, forall("x", P(x)),
                       {existential_block("u", local("pu", "u"), P(pu),
                                          {line("u_end", P(pu), "reiterate", {assumption_ref("u")})}),
                        line("goal", forall("x", P(x)), "forall_intro", {}, {closing("u")},
                             forall_intro_arguments("x", "pu"))})),
      refuses("concluding an existential", generalised(exists("y", P(y)), forall_intro_arguments("y", "pu"))),
      refuses("a parameterId that is no text", generalised(forall("y", P(y)), forall_intro_arguments("y", 7))),
      refuses("a parameterId naming the object by its name",
              generalised(forall("y", P(y)), forall_intro_arguments("y", "u"))),
      refuses("a binderId that is no text", generalised(forall("y", P(y)), forall_intro_arguments(nullptr, "pu"))),
      refuses("a binderId other than the conclusion's",
              generalised(forall("y", P(y)), forall_intro_arguments("x", "pu"))),
      refuses("a subproof ending in no instance at the object",
              argument({{"p1", P(c())}}, forall("x", P(x)),
                       {arbitrary_block("u", local("pu", "u"), {line("u_end", P(c()), "premise", {premise_ref("p1")})}),
                        line("goal", forall("x", P(x)), "forall_intro", {}, {closing("u")},
                             forall_intro_arguments("x", "pu"))})),

      accepts("R(c, c) to ∃x R(x, c)", from_premises({{"p1", R(c(), c())}}, exists("x", R(x, c())), "exists_intro",
                                                    exists_intro_arguments("x", c()))),
      refuses("a term written as text",
              from_premises({{"p1", R(c(), c())}}, exists("x", R(x, c())), "exists_intro",
                            json{{"binderId", "x"}, {"term", "c"}}),
              kTextTerm),
      refuses("a term naming a local object out of scope",
              argument({{"p1", R(c(), c())}}, exists("x", R(x, c())),
                       {arbitrary_block("u", local("pu", "u"), {}),
                        line("goal", exists("x", R(x, c())), "exists_intro", {premise_ref("p1")}, {},
                             exists_intro_arguments("x", pu))}),
              kTermOutOfScope),
      refuses("concluding a universal", from_premises({{"p1", R(c(), c())}}, forall("x", R(x, c())), "exists_intro",
                                                     exists_intro_arguments("x", c()))),
      refuses("a binderId that is no text", from_premises({{"p1", R(c(), c())}}, exists("x", R(x, c())),
                                                          "exists_intro", exists_intro_arguments(1, c()))),
      refuses("a binderId other than the conclusion's", from_premises({{"p1", R(c(), c())}}, exists("x", R(x, c())),
                                                                      "exists_intro", exists_intro_arguments("y", c()))),
      refuses("a citation that is not the instance at the term",
              from_premises({{"p1", R(c(), c())}}, exists("x", R(x, d())), "exists_intro",
                            exists_intro_arguments("x", c()))),

      accepts("∃x (P(x) ∧ Q(x)) to ∃y P(y)", witnessed(exists("x", conj(P(x), Q(x))), exists("y", P(y)),
                                                        exists_elim_arguments("pe"))),
      refuses("over an arbitrary block",
              argument({{"p1", exists("x", P(x))}}, truth(),
                       {arbitrary_block("u", local("pu", "u"), {line("u_end", truth(), "truth_intro")}),
                        line("goal", truth(), "exists_elim", {premise_ref("p1")}, {closing("u")},
                             exists_elim_arguments("pu"))})),
      refuses("from a universal",
              witnessed(forall("x", conj(P(x), Q(x))), exists("y", P(y)), exists_elim_arguments("pe"))),
      refuses("a parameterId that is no text",
              witnessed(exists("x", conj(P(x), Q(x))), exists("y", P(y)), exists_elim_arguments(1))),
      refuses("a parameterId naming the object by its name",
              witnessed(exists("x", conj(P(x), Q(x))), exists("y", P(y)), exists_elim_arguments("e"))),
      refuses("a case assuming no instance at its object",
              argument({{"p1", exists("x", P(x))}}, P(c()),
                       {existential_block("e", local("pe", "e"), P(c()),
                                          {line("e_end", P(c()), "reiterate", {assumption_ref("e")})}),
                        line("goal", P(c()), "exists_elim", {premise_ref("p1")}, {closing("e")},
                             exists_elim_arguments("pe"))})),
      refuses("concluding other than the case's end",
              witnessed(exists("x", conj(P(x), Q(x))), P(c()), exists_elim_arguments("pe"))),

      accepts("f(c) = f(c)", argument({}, equal(f(c()), f(c())), {line("goal", equal(f(c()), f(c())), "equality_refl")})),
      refuses("an atom of one term twice", argument({}, R(c(), c()), {line("goal", R(c(), c()), "equality_refl")})),
      refuses("two different sides", argument({}, equal(c(), d()), {line("goal", equal(c(), d()), "equality_refl")})),

      accepts("c = d rewriting c forward",
              substituted(equal(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), "forward", first_term)),
      accepts("c = d rewriting d in reverse", substituted(equal(c(), d()), P(f(d())), P(f(c())), "reverse", first_term)),
      refuses("from an atom that is no equation",
              substituted(R(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), "forward", first_term)),
      refuses("a direction in capitals",
              substituted(equal(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), "Forward", first_term),
              kDirection),
      refuses("a direction that is no text",
              substituted(equal(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), 1, first_term), kDirection),
      refuses("occurrences that are no list",
              substituted(equal(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), "forward", "[[0, 0]]"),
              kPaths),
      refuses("an occurrence that is no list",
              substituted(equal(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), "forward", json::array({0})),
              kPaths),
      refuses("an occurrence with a negative index",
              substituted(equal(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), "forward",
                          json::array({json::array({0, -1})})),
              kPaths),
      refuses("a selected term that is the other side",
              substituted(equal(c(), d()), conj(P(c()), Q(c())), conj(P(d()), Q(c())), "reverse", first_term),
              fault("invalid_occurrences", "The selected term does not match the equality.")),
      refuses("a rewriting other than the line",
              substituted(equal(c(), d()), P(c()), Q(d()), "forward", json::array({json::array({0})}))),
  };
}

// Searches the block and the blocks nested in it, in order, and returns the first line with the
// id, or null. The descent is needed for the premise row that cites an open assumption, where the
// goal lies inside block h. The pointer refers into the block passed in, which must outlive it.
const Line* find_line(const Block& block, std::string_view id) {
  for (const Entry& entry : block.entries) {
    if (const auto* nested = std::get_if<entry::Block>(&entry)) {
      if (const Line* found = find_line(nested->block, id)) return found;
    } else if (const Line& held = std::get<entry::Line>(entry).line; held.id == id) {
      return &held;
    }
  }
  return nullptr;
}

// The goal line refused with exactly `refusal`, or the proof complete; every
// other line established either way.
void expect_verdict(const ProofInput& input, const std::optional<MathError>& refusal) {
  // A refused line is still a successful check: an error here means the proof got no verdicts at
  // all, while a refusal sits in the goal's diagnostic.
  auto result = check(input);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const StepCheck* goal = verdict_of(*result, "goal");
  // The pointer is dereferenced below. A failed ASSERT leaves this helper alone, and the calling
  // test goes on with its next row.
  ASSERT_NE(goal, nullptr);
  for (const StepCheck& verdict : result->lines) {
    // Guards the table itself: were a supporting line refused, the proof could fail for a reason
    // that has nothing to do with the rule under test.
    if (verdict.step_id != "goal") {
      EXPECT_EQ(verdict.outcome, "established")
          << verdict.step_id << ": " << (verdict.diagnostic ? verdict.diagnostic->message : "");
    }
  }
  // Both sides are optional, so for an accepted row this also checks that there is no diagnostic.
  EXPECT_EQ(goal->diagnostic, refusal);
  EXPECT_EQ(result->outcome, refusal ? "ruleRejected" : "complete");
}

// Runs the rows and records which rules were seen on each side, then holds the record against the
// rule table, so that a rule added there without rows fails here.
TEST(ClassicalRuleSoundness, EachRuleRefusesEveryConditionBrokenAlone) {
  std::set<std::string> accepting;
  std::set<std::string> refusing;
  for (const Attempt& row : attempts()) {
    // The rule is read off the goal line, so a row does not name it separately; a row written with
    // the wrong rule would count for that other rule.
    const Line* goal = find_line(row.input.root, "goal");
    ASSERT_NE(goal, nullptr) << row.what;
    SCOPED_TRACE(goal->rule + ": " + row.what);
    expect_verdict(row.input, row.refusal);
    (row.refusal ? refusing : accepting).insert(goal->rule);
  }
  // Accepted and refused are asked for separately. A rule that refuses everything would pass its
  // refusals, and one that accepts everything would pass its accepted rows.
  for (const ClassicalRule& rule : logic_classical_rules()) {
    EXPECT_TRUE(accepting.contains(std::string(rule.id))) << rule.id << " has no accepted proof";
    EXPECT_TRUE(refusing.contains(std::string(rule.id))) << rule.id << " has no refused attempt";
  }
}

// Every accepted proof with its goal line given one citation, subproof or
// argument more or fewer: refused for the shape of the line, before the
// condition.
TEST(ClassicalRuleSoundness, EachRuleRefusesAnotherCountOfCitationsSubproofsOrArguments) {
  for (const Attempt& row : attempts()) {
    // Refused rows are left out: their goal lines are already wrong, so an error could not be put
    // down to the count.
    if (row.refusal) continue;
    SCOPED_TRACE(row.what);
    // The changes below take the goal to be the last entry of the root block. That holds for the
    // accepted rows, though not for all the refused ones, one of which nests it.
    ASSERT_TRUE(std::holds_alternative<entry::Line>(row.input.root.entries.back()));
    const Line& goal = std::get<entry::Line>(row.input.root.entries.back()).line;
    ASSERT_EQ(goal.id, "goal");
    // The goal of an accepted proof has the right counts, so the expected text is built from it
    // and not looked up in the rule. For exists_elim it asks for 1 citations and 1 child
    // subproofs.
    const MathError miscounted =
        fault("rule_not_applicable", "This rule needs " + std::to_string(goal.citations.size()) + " citations and " +
                                         std::to_string(goal.subproofs.size()) + " child subproofs.");
    // Copies the row's input, then hands the change both the copy and the copy's goal line. The
    // line is a reference into that copy, so a change that moves entries must be done with the
    // line first.
    const auto varied = [&](const std::function<void(ProofInput&, Line&)>& change) {
      ProofInput input = row.input;
      change(input, std::get<entry::Line>(input.root.entries.back()).line);
      return input;
    };
    std::vector<std::pair<std::string, ProofInput>> faults;
    faults.emplace_back("a citation more", varied([](ProofInput& input, Line& line) {
                          // The extra citation refers to a premise that exists, so it resolves and
                          // only the count is wrong.
                          input.premises.emplace("extra", truth());
                          line.citations.push_back(premise_ref("extra"));
                        }));
    faults.emplace_back("a subproof more", varied([](ProofInput& input, Line& line) {
                          // The line is changed before the block goes in: the insert shifts the
                          // goal to a later place, after which this reference no longer refers to
                          // it.
                          line.subproofs.push_back(closing("extra"));
                          // The block goes in front of the goal, so that the goal stays the last
                          // entry. Its own line is valid, as expect_verdict asks of the lines
                          // other than the goal.
                          input.root.entries.insert(input.root.entries.end() - 1, repeating("extra", truth()));
                        }));
    // Rules such as implies_intro cite nothing, and pop_back on an empty list is undefined.
    if (!goal.citations.empty()) {
      faults.emplace_back("a citation fewer", varied([](ProofInput&, Line& line) { line.citations.pop_back(); }));
    }
    if (!goal.subproofs.empty()) {
      faults.emplace_back("a subproof fewer", varied([](ProofInput&, Line& line) { line.subproofs.pop_back(); }));
    }
    for (const auto& [attempt, input] : faults) {
      SCOPED_TRACE(attempt);
      // Expecting the count message shows that the counts are compared before the condition runs,
      // which would give the general refusal or read past the end of a list.
      expect_verdict(input, miscounted);
    }
    // For a rule that declares no arguments this turns the empty object into one with a single
    // name, which is just as much a mismatch.
    const auto extra = varied([](ProofInput&, Line& line) { (*line.arguments)["extra"] = 1; });
    expect_verdict(extra, kUndeclared);
    // Runs once for each argument on the line and not at all for rules without any. Conditions
    // read some of these with at, which throws on a missing key, so the names have to be refused
    // first.
    for (const auto& [name, value] : goal.arguments->items()) {
      SCOPED_TRACE("without " + name);
      expect_verdict(varied([&](ProofInput&, Line& line) { line.arguments->erase(name); }), kUndeclared);
    }
  }
}

// What the kernel hands a rule, owned here, so that a row can hold what the
// proof tree never lets through: a parameter mentioned where the kernel's
// scopes already keep it out, a block without the assumption or object of its
// kind. The conditions still hold the line.
struct Application {
  Formula conclusion;
  std::vector<Formula> cited;
  // Runs in parallel with ends: the conclusion of blocks[i] is ends[i]. apply_rule indexes both by
  // the length of blocks, so ends must be at least as long.
  std::vector<Block> blocks;  // the discharged blocks, their entries left out
  std::vector<Formula> ends;  // the conclusions of those blocks
  json arguments = json::object();
  std::map<std::string, Formula> premises = {};
  std::map<std::string, Formula> open = {};  // the assumptions open at the line
};

// Calls the condition straight from the table, past the comparison of counts and argument names.
// The caller must therefore give a known id, since an unknown one yields a null rule, and as many
// formulas and blocks as the rule asks for.
MathOutcome<void> apply_rule(std::string_view rule_id, const Application& parts) {
  const ClassicalRule* rule = logic_find_classical_rule(rule_id);
  // A proof without lines, made for the premises that the freshness test reads through the input.
  // Its goal, truth, is not what the rule is held to: that is parts.conclusion.
  const ProofInput input = argument(parts.premises, truth(), {});
  // The parameters in scope matter to a term argument, and the rules tried through this helper
  // take none.
  const std::set<std::string> no_parameters;
  RuleApplication application;
  application.conclusion = &parts.conclusion;
  for (const Formula& cited : parts.cited) application.cited.push_back({CitationKind::Step, &cited});
  for (std::size_t i = 0; i < parts.blocks.size(); ++i) {
    application.subproofs.push_back({&parts.blocks[i], &parts.ends[i]});
  }
  application.arguments = &parts.arguments;
  application.input = &input;
  application.open_assumptions = &parts.open;
  application.parameters_in_scope = &no_parameters;
  // The application holds bare pointers into the parts and to the locals above, which all live
  // until this call returns.
  return rule->condition(application);
}

// Starts from five applications that pass and changes one thing in each refused row, adjusting
// other formulas where needed so that the remaining tests still hold.
TEST(ClassicalRuleSoundness, ConditionsTheProofTreeAlreadyKeepsAreStillHeld) {
  const Term pu = param("pu");
  const Term pe = param("pe");
  const Term x = var("x");
  const auto block = [](std::string id, BlockKind kind, std::optional<Formula> assumption,
                        std::optional<ProofParameter> parameter) {
    // The entries stay empty, since the conditions read the block's id, kind, assumption and
    // parameter and are given its conclusion separately.
    return Block{std::move(id), kind, std::move(assumption), std::move(parameter), {}};
  };
  // The block reaches P(pu) for its object pu, and the line states ∀x P(x). pu appears in no
  // premise, open assumption or conclusion, so it is fresh.
  const Application generalising{forall("x", P(x)),
                                 {},
                                 {block("u", BlockKind::Arbitrary, std::nullopt, local("pu", "u"))},
                                 {P(pu)},
                                 forall_intro_arguments("x", "pu")};
  // From ∃x P(x) the block assumes P(pe) and ends in A, which does not mention pe; the line
  // repeats A.
  const Application instantiating{A(),
                                  {exists("x", P(x))},
                                  {block("e", BlockKind::Existential, P(pe), local("pe", "e"))},
                                  {A()},
                                  exists_elim_arguments("pe")};
  // The assumptions are in the order of the disjuncts of A ∨ B, and both ends equal the line's B ∨
  // A. The ids differ, as or_elim asks.
  const Application by_cases{disj(B(), A()),
                             {disj(A(), B())},
                             {block("h1", BlockKind::Assumption, A(), std::nullopt),
                              block("h2", BlockKind::Assumption, B(), std::nullopt)},
                             {disj(B(), A()), disj(B(), A())}};
  const Application supposing{implies(A(), A()), {}, {block("h", BlockKind::Assumption, A(), std::nullopt)}, {A()}};
  const Application refuting{neg(A()), {}, {block("h", BlockKind::Assumption, A(), std::nullopt)}, {falsity()}};
  // Takes the application by value, so a change touches the copy and the starting one can serve
  // the next row.
  const auto with = [](Application parts, const std::function<void(Application&)>& change) {
    change(parts);
    return parts;
  };
  struct Case {
    const char* rule;
    const char* what;
    Application parts;
    bool accepted;
  };
  // Each group opens with the unchanged application accepted. Without that, a later row could owe
  // its refusal to something in the starting parts and not to the change. The rows that drop an
  // assumption or an object also show that a missing optional is refused before it is
  // dereferenced.
  const Case cases[] = {
      {"forall_intro", "the object fresh", generalising, true},
      {"forall_intro", "the object in a premise",
       with(generalising, [&](Application& a) { a.premises.emplace("p1", P(pu)); }), false},
      {"forall_intro", "the object in an open assumption",
       with(generalising, [&](Application& a) { a.open.emplace("h", Q(pu)); }), false},
      {"forall_intro", "the object in the conclusion", with(generalising,
                                                            [&](Application& a) {
                                                              // Taken at pu, ∀x R(x, pu) gives R(pu, pu), which is
                                                              // also set as the block's end. The comparison of
                                                              // formulas therefore succeeds, and the mention of pu
                                                              // in the conclusion is all that is left to refuse.
                                                              a.conclusion = forall("x", R(x, pu));
                                                              a.ends = {R(pu, pu)};
                                                            }),
       false},
      {"forall_intro", "an arbitrary block without its object",
       with(generalising, [](Application& a) { a.blocks[0].parameter.reset(); }), false},
      {"exists_elim", "the object fresh", instantiating, true},
      {"exists_elim", "the object in a premise",
       with(instantiating, [&](Application& a) { a.premises.emplace("p1", Q(pe)); }), false},
      {"exists_elim", "the object in an open assumption",
       with(instantiating, [&](Application& a) { a.open.emplace("h", Q(pe)); }), false},
      {"exists_elim", "the object in the conclusion", with(instantiating,
                                                           [&](Application& a) {
                                                             // The conclusion and the block's end change
                                                             // together, since exists_elim compares them; what
                                                             // remains wrong is that P(pe) carries the object out
                                                             // of its block.
                                                             a.conclusion = P(pe);
                                                             a.ends = {P(pe)};
                                                           }),
       false},
      {"exists_elim", "the object in the cited existential", with(instantiating,
                                                                  [&](Application& a) {
                                                                    // At pe, ∃x R(x, pe) gives R(pe, pe), so the
                                                                    // assumption below matches it. Freshness does not
                                                                    // look at the cited formula, so this row depends on
                                                                    // the separate test for the parameter there.
                                                                    a.cited = {exists("x", R(x, pe))};
                                                                    a.blocks[0].assumption = R(pe, pe);
                                                                  }),
       false},
      {"exists_elim", "an assumption block holding an object",
       with(instantiating, [](Application& a) { a.blocks[0].kind = BlockKind::Assumption; }), false},
      {"exists_elim", "an existential block without its object",
       with(instantiating, [](Application& a) { a.blocks[0].parameter.reset(); }), false},
      {"exists_elim", "an existential block without its assumption",
       with(instantiating, [](Application& a) { a.blocks[0].assumption.reset(); }), false},
      {"or_elim", "both cases assuming", by_cases, true},
      {"or_elim", "a first case without its assumption",
       with(by_cases, [](Application& a) { a.blocks[0].assumption.reset(); }), false},
      {"or_elim", "a second case without its assumption",
       with(by_cases, [](Application& a) { a.blocks[1].assumption.reset(); }), false},
      {"implies_intro", "the block assuming", supposing, true},
      {"implies_intro", "a block without its assumption",
       with(supposing, [](Application& a) { a.blocks[0].assumption.reset(); }), false},
      {"not_intro", "the block assuming", refuting, true},
      {"not_intro", "a block without its assumption",
       with(refuting, [](Application& a) { a.blocks[0].assumption.reset(); }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.what);
    const auto applied = apply_rule(c.rule, c.parts);
    if (c.accepted) {
      EXPECT_TRUE(applied.has_value()) << applied.error().message;
    } else {
      // Must stop here on an unexpected success, as error() may not be called on an outcome that
      // holds a value.
      ASSERT_FALSE(applied.has_value());
      EXPECT_EQ(applied.error(), kNotApplicable);
    }
  }
}

}  // namespace
}  // namespace kelvra::core::logic::classical_rules_soundness_test
