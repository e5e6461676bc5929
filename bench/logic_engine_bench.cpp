// The logic engine at the sizes a student can reach: a formula of 1,024
// characters near the 128-node limit read from text; the proof kernel on
// quantifier proofs of 24 and 96 lines; 12-atom truth tables, one of
// the implication chain p1 → p2, ..., p11 → p12, p1 ⊢ p12 and one of 256
// columns that ends at the visit limit; the countermodel search over two
// two-place relations until its interpretation limit, and to a first
// countermodel at two objects; and a ∀∀∃ formula in a 16-object model.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/percentiles.h"
#include "core/budget.h"
#include "core/logic/countermodel_search.h"
#include "core/logic/formula_reader.h"
#include "core/logic/model_evaluation.h"
#include "core/logic/proof_kernel.h"
#include "core/logic/testing/formula_builders.h"
#include "core/logic/testing/proof_builders.h"
#include "core/logic/truth_table.h"
#include "core/wire/logic_json.h"

namespace kelvra::core::logic {
namespace {

using bench::percentile_95;
using nlohmann::json;
using namespace testing;

[[noreturn]] void stop(const std::string& why) {
  std::fprintf(stderr, "logic bench: %s\n", why.c_str());
  std::abort();
}

std::vector<Symbol> atom_signature(int atoms) {
  std::vector<Symbol> signature;
  for (int i = 1; i <= atoms; ++i) signature.push_back(predicate_symbol("p" + std::to_string(i), "p" + std::to_string(i), 0));
  return signature;
}

// (p1 ∧ p2) ∨ ... in ASCII with long spacing, grown until the text is 1,024
// characters: 64 atoms joined by 63 connectives stay just under 128 nodes.
std::string long_formula_text() {
  std::string text;
  for (int i = 0; i < 64; ++i) {
    if (i > 0) text += (i % 2 == 1) ? " & " : " | ";
    text += "p" + std::to_string(1 + i % 12);
  }
  while (text.size() < 1'024) text.insert(text.begin(), ' ');
  return text;
}

void BM_read_formula_of_1024_characters(benchmark::State& state) {
  const std::string text = long_formula_text();
  const auto signature = atom_signature(12);
  for (auto _ : state) {
    auto formula = logic_read_formula(text, signature, {}, "b");
    if (!formula) stop("reading: " + formula.error().message);
    benchmark::DoNotOptimize(formula);
  }
}

std::vector<Symbol> kernel_signature() {
  return {predicate_symbol("sP", "P", 1), predicate_symbol("sQ", "Q", 1), constant_symbol("sc", "c"),
          constant_symbol("sd", "d")};
}

// A proof of `units` rounds, each twelve lines and two blocks: a universal
// introduction over an arbitrary object, an existential elimination, an
// identity substitution into a universal instance, and the connective and
// existential rules around them. Eight rounds reach the 16 blocks a proof
// may open.
ProofInput quantifier_proof(int units) {
  const auto P = [](Term t) { return pred("sP", {std::move(t)}); };
  const auto Q = [](Term t) { return pred("sQ", {std::move(t)}); };
  std::map<std::string, Formula> premises = {
      {"p1", forall("x", conj(P(var("x")), Q(var("x"))))},
      {"p2", exists("x", conj(P(var("x")), Q(var("x"))))},
      {"p3", equal(cnst("sc"), cnst("sd"))},
  };
  std::vector<Entry> entries;
  for (int u = 0; u < units; ++u) {
    const std::string n = std::to_string(u);
    const Term pu = param("pu" + n);
    const Term pe = param("pe" + n);
    entries.push_back(arbitrary_block(
        "u" + n, {"pu" + n, "u" + n},
        {line("a" + n, conj(P(pu), Q(pu)), "forall_elim", {premise_ref("p1")}, {},
              json{{"term", wire_write_logic_term_value(pu)}}),
         line("b" + n, P(pu), "and_elim_left", {step_ref("a" + n)})}));
    entries.push_back(line("g" + n, forall("y", P(var("y"))), "forall_intro", {}, {discharge("u" + n, "b" + n)},
                           json{{"binderId", "y"}, {"parameterId", "pu" + n}}));
    entries.push_back(existential_block(
        "e" + n, {"pe" + n, "e" + n}, conj(P(pe), Q(pe)),
        {line("c" + n, Q(pe), "and_elim_right", {assumption_ref("e" + n)}),
         line("d" + n, exists("y", Q(var("y"))), "exists_intro", {step_ref("c" + n)}, {},
              json{{"binderId", "y"}, {"term", wire_write_logic_term_value(pe)}})}));
    entries.push_back(line("h" + n, exists("y", Q(var("y"))), "exists_elim", {premise_ref("p2")},
                           {discharge("e" + n, "d" + n)}, json{{"parameterId", "pe" + n}}));
    entries.push_back(line("i" + n, P(cnst("sc")), "forall_elim", {step_ref("g" + n)}, {},
                           json{{"term", wire_write_logic_term_value(cnst("sc"))}}));
    entries.push_back(line("k" + n, P(cnst("sd")), "equality_substitute", {premise_ref("p3"), step_ref("i" + n)},
                           {}, json{{"direction", "forward"}, {"occurrences", json::array({json::array({0})})}}));
    entries.push_back(line("l" + n, conj(P(cnst("sc")), Q(cnst("sc"))), "forall_elim", {premise_ref("p1")}, {},
                           json{{"term", wire_write_logic_term_value(cnst("sc"))}}));
    entries.push_back(line("m" + n, Q(cnst("sc")), "and_elim_right", {step_ref("l" + n)}));
    entries.push_back(line("o" + n, conj(Q(cnst("sc")), P(cnst("sd"))), "and_intro", {step_ref("m" + n), step_ref("k" + n)}));
    entries.push_back(line("r" + n, exists("y", P(var("y"))), "exists_intro", {step_ref("k" + n)}, {},
                           json{{"binderId", "y"}, {"term", wire_write_logic_term_value(cnst("sd"))}}));
  }
  const std::string last = "r" + std::to_string(units - 1);
  return proof_input(kernel_signature(), std::move(premises), exists("y", P(var("y"))), std::move(entries), last);
}

void run_kernel(benchmark::State& state, int units) {
  const ProofInput input = quantifier_proof(units);
  for (auto _ : state) {
    VisitBudget budget = start_visit_budget();
    auto checked = logic_check_proof(input, budget);
    if (!checked) stop("kernel: " + checked.error().message);
    if (checked->outcome != "complete") {
      for (const StepCheck& line : checked->lines) {
        if (line.diagnostic) stop("kernel: " + line.step_id + ": " + line.diagnostic->message);
      }
      stop("kernel: " + checked->outcome);
    }
    benchmark::DoNotOptimize(checked);
  }
}

void BM_kernel_quantifier_proof_of_24_lines(benchmark::State& state) { run_kernel(state, 2); }
void BM_kernel_quantifier_proof_of_96_lines(benchmark::State& state) { run_kernel(state, 8); }

void BM_truth_table_twelve_atom_chain(benchmark::State& state) {
  const auto signature = atom_signature(12);
  std::vector<Formula> premises;
  for (int i = 1; i < 12; ++i) {
    premises.push_back(implies(atom("p" + std::to_string(i)), atom("p" + std::to_string(i + 1))));
  }
  premises.push_back(atom("p1"));
  const Formula goal = atom("p12");
  for (auto _ : state) {
    VisitBudget budget = start_visit_budget();
    auto table = logic_truth_table(premises, goal, signature, budget);
    if (!table || table->outcome != "established") stop("truth table");
    benchmark::DoNotOptimize(table);
  }
}

// 12 atoms and 244 conjunctions and disjunctions of two of them: 256
// columns, more than a million visits.
void BM_truth_table_256_columns_to_the_visit_limit(benchmark::State& state) {
  const auto signature = atom_signature(12);
  std::vector<Formula> premises;
  for (const bool conjunction : {true, false}) {
    for (int i = 1; i <= 12; ++i) {
      for (int j = 1; j <= 12; ++j) {
        if (i == j || premises.size() == 244) continue;
        Formula left = atom("p" + std::to_string(i));
        Formula right = atom("p" + std::to_string(j));
        premises.push_back(conjunction ? conj(std::move(left), std::move(right)) : disj(std::move(left), std::move(right)));
      }
    }
  }
  for (auto _ : state) {
    VisitBudget budget = start_visit_budget();
    auto table = logic_truth_table(premises, std::nullopt, signature, budget);
    if (table || table.error().message != "The node-visit budget was reached.") stop("256 columns");
    benchmark::DoNotOptimize(table);
  }
}

// Nothing refutes a tautology, so the search runs until 10,000 candidates,
// most of them of three objects, each evaluated in full.
void BM_countermodels_two_relations_to_the_interpretation_limit(benchmark::State& state) {
  const std::vector<Symbol> signature = {predicate_symbol("R", "R", 2), predicate_symbol("S", "S", 2)};
  const std::vector<Formula> premises = {forall("x", exists("y", pred("R", {var("x"), var("y")})))};
  const Formula goal =
      forall("x", forall("y", implies(pred("S", {var("x"), var("y")}), pred("S", {var("x"), var("y")}))));
  for (auto _ : state) {
    VisitBudget budget = start_visit_budget();
    auto search = logic_find_countermodel(premises, goal, signature, budget);
    if (!search || search->stop_reason != "interpretation_limit") stop("interpretation limit");
    benchmark::DoNotOptimize(search);
  }
}

void BM_countermodel_first_at_two_objects(benchmark::State& state) {
  const std::vector<Symbol> signature = {predicate_symbol("P", "P", 1), constant_symbol("c", "c")};
  const Formula goal = forall("x", implies(pred("P", {var("x")}), equal(var("x"), cnst("c"))));
  for (auto _ : state) {
    VisitBudget budget = start_visit_budget();
    auto search = logic_find_countermodel({}, goal, signature, budget);
    if (!search || search->stop_reason != "countermodel" || search->model->domain.size() != 2) stop("first countermodel");
    benchmark::DoNotOptimize(search);
  }
}

// ∀x ∀y ∃z (R(x, z) ∧ R(z, y)) over 16 objects where R holds of the pairs
// that have the last object in them: every x and y meet their z only at the
// last object, so every instance of every quantifier is visited.
void BM_forall_forall_exists_in_16_objects(benchmark::State& state) {
  const std::vector<Symbol> signature = {predicate_symbol("R", "R", 2)};
  Interpretation model;
  for (int i = 0; i < 16; ++i) model.domain.push_back("o" + std::to_string(i));
  auto& extension = model.predicates["R"];
  for (ObjectIndex a = 0; a < 16; ++a) {
    extension.push_back({a, 15});
    if (a != 15) extension.push_back({15, a});
  }
  const Formula formula = forall(
      "x", forall("y", exists("z", conj(pred("R", {var("x"), var("z")}), pred("R", {var("z"), var("y")})))));
  if (!logic_validate_interpretation(signature, model)) stop("16-object model");
  for (auto _ : state) {
    VisitBudget budget = start_visit_budget();
    ModelEnvironment environment;
    auto value = logic_evaluate_formula(formula, model, environment, budget);
    if (!value || !*value) stop("16-object formula");
    benchmark::DoNotOptimize(value);
  }
}

#define KELVRA_LOGIC_BENCHMARK(name) \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("p95", percentile_95)

KELVRA_LOGIC_BENCHMARK(BM_read_formula_of_1024_characters);
KELVRA_LOGIC_BENCHMARK(BM_kernel_quantifier_proof_of_24_lines);
KELVRA_LOGIC_BENCHMARK(BM_kernel_quantifier_proof_of_96_lines);
KELVRA_LOGIC_BENCHMARK(BM_truth_table_twelve_atom_chain);
KELVRA_LOGIC_BENCHMARK(BM_truth_table_256_columns_to_the_visit_limit);
KELVRA_LOGIC_BENCHMARK(BM_countermodels_two_relations_to_the_interpretation_limit);
KELVRA_LOGIC_BENCHMARK(BM_countermodel_first_at_two_objects);
KELVRA_LOGIC_BENCHMARK(BM_forall_forall_exists_in_16_objects);

}  // namespace
}  // namespace kelvra::core::logic
