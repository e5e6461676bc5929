// The logic engine at the sizes a student can reach: a formula of 1,024
// characters near the 128-node limit read from text; the proof kernel on
// quantifier proofs of 20 and 100 lines (the largest: 16 premises,
// 16 blocks nested 8 deep); 12-atom truth tables, one of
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

// P, Q, the constants c and d and the twelve sentence letters A0 ... A11:
// the sixteen symbols a signature may hold.
std::vector<Symbol> kernel_signature() {
  std::vector<Symbol> signature = {predicate_symbol("sP", "P", 1), predicate_symbol("sQ", "Q", 1),
                                   constant_symbol("sc", "c"), constant_symbol("sd", "d")};
  for (int i = 0; i < 12; ++i) signature.push_back(predicate_symbol("sA" + std::to_string(i), "A" + std::to_string(i), 0));
  return signature;
}

Formula P(Term t) { return pred("sP", {std::move(t)}); }
Formula Q(Term t) { return pred("sQ", {std::move(t)}); }
Formula letter(int i) { return atom("sA" + std::to_string(i)); }
json term_argument(const Term& t) { return json{{"term", wire_write_logic_term_value(t)}}; }

// Sixteen premises: ∀x (P(x) ∧ Q(x)), ∃x (P(x) ∧ Q(x)), c = d, A0, the chain
// A0 → A1, ..., A10 → A11, and A11 → Q(d).
std::map<std::string, Formula> kernel_premises() {
  std::map<std::string, Formula> premises = {
      {"p01", forall("x", conj(P(var("x")), Q(var("x"))))},
      {"p02", exists("x", conj(P(var("x")), Q(var("x"))))},
      {"p03", equal(cnst("sc"), cnst("sd"))},
      {"p04", letter(0)},
      {"p16", implies(letter(11), Q(cnst("sd")))},
  };
  for (int i = 0; i < 11; ++i) premises.emplace("p" + std::to_string(5 + i), implies(letter(i), letter(i + 1)));
  return premises;
}

// Arbitrary blocks nested `depth` deep: the innermost instantiates the
// first premise and keeps P(a); each level out generalises the level inside
// it ("g" + level) and instantiates the result at its own object. Adds the
// block to `outer` and answers the generalisation that follows it there.
Entry forall_nest(int level, int depth, std::vector<Entry>& outer) {
  const std::string n = std::to_string(level);
  const Term a = param("pa" + n);
  std::vector<Entry> inside;
  if (level == depth) {
    inside.push_back(line("fa" + n, conj(P(a), Q(a)), "forall_elim", {premise_ref("p01")}, {}, term_argument(a)));
    inside.push_back(line("fb" + n, P(a), "and_elim_left", {step_ref("fa" + n)}));
  } else {
    Entry generalised = forall_nest(level + 1, depth, inside);
    inside.push_back(std::move(generalised));
    inside.push_back(line("fb" + n, P(a), "forall_elim", {step_ref("g" + std::to_string(level + 1))}, {},
                          term_argument(a)));
  }
  outer.push_back(arbitrary_block("U" + n, {"pa" + n, "a" + n}, std::move(inside)));
  return line("g" + n, forall("y", P(var("y"))), "forall_intro", {}, {discharge("U" + n, "fb" + n)},
              json{{"binderId", "y"}, {"parameterId", "pa" + n}});
}

// Existential blocks over the second premise nested `depth` deep: each
// level draws P(b) and ∃y P(y) from its assumption, the innermost reaches
// ∃y Q(y), and each level out eliminates the level inside it ("x" + level).
Entry exists_nest(int level, int depth, std::vector<Entry>& outer) {
  const std::string n = std::to_string(level);
  const Term b = param("pb" + n);
  std::vector<Entry> inside;
  std::string conclusion;
  if (level == depth) {
    inside.push_back(line("q" + n, Q(b), "and_elim_right", {assumption_ref("E" + n)}));
    inside.push_back(line("h" + n, exists("y", Q(var("y"))), "exists_intro", {step_ref("q" + n)}, {},
                          json{{"binderId", "y"}, {"term", wire_write_logic_term_value(b)}}));
    conclusion = "h" + n;
  } else {
    inside.push_back(line("q" + n, P(b), "and_elim_left", {assumption_ref("E" + n)}));
    inside.push_back(line("s" + n, exists("y", P(var("y"))), "exists_intro", {step_ref("q" + n)}, {},
                          json{{"binderId", "y"}, {"term", wire_write_logic_term_value(b)}}));
    Entry eliminated = exists_nest(level + 1, depth, inside);
    inside.push_back(std::move(eliminated));
    conclusion = "x" + std::to_string(level + 1);
  }
  outer.push_back(existential_block("E" + n, {"pb" + n, "b" + n}, conj(P(b), Q(b)), std::move(inside)));
  return line("x" + n, exists("y", Q(var("y"))), "exists_elim", {premise_ref("p02")}, {discharge("E" + n, conclusion)},
              json{{"parameterId", "pb" + n}});
}

std::size_t count_lines(const std::vector<Entry>& entries) {
  std::size_t count = 0;
  for (const Entry& e : entries) {
    if (const auto* block = std::get_if<entry::Block>(&e)) {
      count += count_lines(block->block.entries);
    } else {
      ++count;
    }
  }
  return count;
}

// A quantifier proof of exactly `lines` lines over the sixteen premises
// with two nests `depth` deep (2 × depth blocks): every quantifier rule,
// equality substitution and reflexivity, the implication chain up to A`chain`,
// and conjunctions of the letters with P(d) until the count is reached.
// Concludes ∃y (P(y) ∧ Q(y)).
ProofInput quantifier_proof(int depth, int chain, std::size_t lines) {
  std::vector<Entry> root;
  Entry generalised = forall_nest(1, depth, root);
  root.push_back(std::move(generalised));
  Entry eliminated = exists_nest(1, depth, root);
  root.push_back(std::move(eliminated));
  root.push_back(line("i", P(cnst("sc")), "forall_elim", {step_ref("g1")}, {}, term_argument(cnst("sc"))));
  root.push_back(line("k", P(cnst("sd")), "equality_substitute", {premise_ref("p03"), step_ref("i")}, {},
                      json{{"direction", "forward"}, {"occurrences", json::array({json::array({0})})}}));
  root.push_back(line("refl", equal(cnst("sd"), cnst("sd")), "equality_refl"));
  const auto letter_ref = [](int i) { return i == 0 ? premise_ref("p04") : step_ref("A" + std::to_string(i)); };
  for (int i = 1; i <= chain; ++i) {
    root.push_back(
        line("A" + std::to_string(i), letter(i), "implies_elim", {premise_ref("p" + std::to_string(4 + i)), letter_ref(i - 1)}));
  }
  std::vector<Entry> closing;
  if (chain == 11) {
    closing.push_back(line("Qd", Q(cnst("sd")), "implies_elim", {premise_ref("p16"), step_ref("A11")}));
  } else {
    closing.push_back(line("pq", conj(P(cnst("sd")), Q(cnst("sd"))), "forall_elim", {premise_ref("p01")}, {},
                           term_argument(cnst("sd"))));
    closing.push_back(line("Qd", Q(cnst("sd")), "and_elim_right", {step_ref("pq")}));
  }
  closing.push_back(line("o", conj(P(cnst("sd")), Q(cnst("sd"))), "and_intro", {step_ref("k"), step_ref("Qd")}));
  closing.push_back(line("r", exists("y", conj(P(var("y")), Q(var("y")))), "exists_intro", {step_ref("o")}, {},
                         json{{"binderId", "y"}, {"term", wire_write_logic_term_value(cnst("sd"))}}));
  for (int f = 0; count_lines(root) + closing.size() + 2 <= lines; ++f) {
    const std::string n = std::to_string(f);
    const int i = f % (chain + 1);
    root.push_back(line("w" + n, conj(letter(i), P(cnst("sd"))), "and_intro", {letter_ref(i), step_ref("k")}));
    root.push_back(line("v" + n, letter(i), "and_elim_left", {step_ref("w" + n)}));
  }
  if (count_lines(root) + closing.size() < lines) {
    root.push_back(line("t", disj(P(cnst("sd")), Q(cnst("sc"))), "or_intro_left", {step_ref("k")}));
  }
  for (Entry& e : closing) root.push_back(std::move(e));
  if (count_lines(root) != lines) stop("the proof has " + std::to_string(count_lines(root)) + " lines");
  return proof_input(kernel_signature(), kernel_premises(), exists("y", conj(P(var("y")), Q(var("y")))), std::move(root),
                     "r");
}

void run_kernel(benchmark::State& state, int depth, int chain, std::size_t lines) {
  const ProofInput input = quantifier_proof(depth, chain, lines);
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

// 16 premises, 16 blocks, depth 8, 100 lines.
void BM_kernel_quantifier_proof_of_100_lines(benchmark::State& state) { run_kernel(state, 8, 11, 100); }
void BM_kernel_quantifier_proof_of_20_lines(benchmark::State& state) { run_kernel(state, 2, 1, 20); }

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
KELVRA_LOGIC_BENCHMARK(BM_kernel_quantifier_proof_of_20_lines);
KELVRA_LOGIC_BENCHMARK(BM_kernel_quantifier_proof_of_100_lines);
KELVRA_LOGIC_BENCHMARK(BM_truth_table_twelve_atom_chain);
KELVRA_LOGIC_BENCHMARK(BM_truth_table_256_columns_to_the_visit_limit);
KELVRA_LOGIC_BENCHMARK(BM_countermodels_two_relations_to_the_interpretation_limit);
KELVRA_LOGIC_BENCHMARK(BM_countermodel_first_at_two_objects);
KELVRA_LOGIC_BENCHMARK(BM_forall_forall_exists_in_16_objects);

}  // namespace
}  // namespace kelvra::core::logic
