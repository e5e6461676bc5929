#pragma once

// The prepared model of one probability computation: the sample space
// counted exactly, the law turned into an exact probability for every
// outcome, and the declared events checked against the space. Beside it,
// the checks that an event, a random variable or an outcome fits the model;
// they look only at the structure of the model and never walk the space.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/counting/model.h"
#include "core/counting/predicate.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/probability/specification.h"
#include "core/probability/values.h"
#include "core/probability/variable_expr.h"
#include "core/rational.h"

namespace kelvra::core {

// One model per computation. It refers to the specification and to the
// inputs it was made from and must not outlive them. It is moved, never
// copied: its rows by atom point into its own tables.
struct ProbabilityModel {
  ProbabilityModel() = default;
  ProbabilityModel(const ProbabilityModel&) = delete;
  ProbabilityModel& operator=(const ProbabilityModel&) = delete;
  ProbabilityModel(ProbabilityModel&&) = default;
  ProbabilityModel& operator=(ProbabilityModel&&) = default;
  ~ProbabilityModel() = default;

  // Outcome key -> exact probability, already normalized, for a law over a
  // counting space; absent for a uniform law, whatever the size of the
  // space, and for a law over listed atoms, kept by place below
  // (probability_model_has_law tells whether there is a law at all).
  std::optional<std::map<std::string, BoundedRational, std::less<>>> law_table;
  // The number of outcomes, below 2^256.
  mpz_class cardinality;
  // 1 for a uniform law and a law of probabilities; the exact total of the
  // weights for a law of relative weights.
  BoundedRational normalization = rational_one();
  // A counting space only: its root choice resolved against the inputs.
  std::optional<ResolvedChoice> counting_root;
  // Not owned.
  const ProbabilitySpecification* specification = nullptr;
  // Every input, read once; not owned.
  const ProbabilityInputs* inputs = nullptr;
  // A counting space only: the statuses object its sizes are resolved
  // against, as the counting engine reads its inputs; not owned.
  const nlohmann::json* input_statuses = nullptr;
  // What the two above point to when the model holds it: the inputs read
  // from a statuses object, or the statuses written from the inputs for a
  // counting space. Held apart, so they stay where they are as the model
  // is moved.
  std::unique_ptr<const ProbabilityInputs> read_inputs;
  std::unique_ptr<const nlohmann::json> written_statuses;
  // For each declared variable given by a value table (by the table's
  // address in the specification): outcome key -> the input of its first
  // row, so valuing an outcome takes one key instead of a pass over up to
  // 256 rows; an atom whose value is kept by its place below has no key
  // here. An outcome missing from both is looked for row by row.
  std::map<const variable_expr::ValueTable*, std::map<std::string, std::string, std::less<>>> value_table_inputs;
  // For each declared member sum (by its address in the specification): the
  // text that tells its members apart (an index, member or type identity)
  // -> the first row whose member has that text, so valuing a position takes
  // one look-up and one comparison instead of a pass over the rows.
  std::map<const variable_expr::MemberSum*, std::map<std::string, std::size_t, std::less<>>> member_sum_rows;
  // A space of listed atoms only: each identity with its place in the list
  // (the first, for an identity listed twice), views into the
  // specification, so a coverage check over up to 256 rows takes one hashed
  // look-up per row instead of a pass over the atoms, and an atom's rows
  // below are found by its place instead of its written key.
  std::unordered_map<std::string_view, std::size_t> atom_ranks;
  // A space of listed atoms with a law only: by each atom's place, its exact
  // probability, already normalized, where the law has a row of it; an
  // atom's row is found by its place, with no written key.
  std::vector<BoundedRational> atom_law_masses;
  // By the same places, the mass of the atom's row, null where the law has
  // no row of it; empty without a law over listed atoms.
  std::vector<const BoundedRational*> atom_law_rows;
  // For each declared variable given by a value table, in a space of listed
  // atoms: by each atom's place, the kept value of the input of its first
  // row (in the model's inputs); null where the value is found through
  // value_table_inputs.
  std::map<const variable_expr::ValueTable*, std::vector<const BoundedRational*>> value_table_atom_values;
  // The value tables, in a space of listed atoms, found while their inputs
  // were kept to have one row for each atom and every row's input read:
  // checking one against the model finds nothing wrong, so only the check's
  // charges are counted.
  std::set<const variable_expr::ValueTable*> covered_value_tables;
};

// Whether the model has a law of its own, a table of rows by key or by
// place, rather than a uniform one.
bool probability_model_has_law(const ProbabilityModel& model);

// The place among the listed atoms of the atom outcome {"id": id, "kind":
// "atom"}, whose key is the one its law row and value rows are filed
// under; none for any other outcome or a space of another kind.
std::optional<std::size_t> probability_atom_rank(const ProbabilityModel& model, const nlohmann::json& outcome);
// The same place, looked for first at `likely`, where a table of one row
// for each atom in the atoms' order names it.
std::optional<std::size_t> probability_atom_rank(const ProbabilityModel& model, const nlohmann::json& outcome,
                                                 std::size_t likely);

// The outcome of the listed atom `id`: {"id": id, "kind": "atom"}.
nlohmann::json probability_atom_outcome(std::string_view id);

// The specification checked, the space counted, the law read from the
// inputs and normalized, every declared event checked; the first failure.
// The inputs come read once, or as a statuses object the model reads them
// from once.
MathOutcome<ProbabilityModel> prepare_probability_model(const ProbabilitySpecification& specification,
                                                        const nlohmann::json& input_statuses,
                                                        ComputationBudget& budget);
// The model keeps references: temporaries would dangle.
MathOutcome<ProbabilityModel> prepare_probability_model(ProbabilitySpecification&&, const nlohmann::json&,
                                                        ComputationBudget&) = delete;
MathOutcome<ProbabilityModel> prepare_probability_model(const ProbabilitySpecification&, nlohmann::json&&,
                                                        ComputationBudget&) = delete;
// The same preparation for a specification that has just passed
// validate_probability_specification, which is not run a second time.
MathOutcome<ProbabilityModel> prepare_validated_probability_model(const ProbabilitySpecification& specification,
                                                                  const nlohmann::json& input_statuses,
                                                                  ComputationBudget& budget);
MathOutcome<ProbabilityModel> prepare_validated_probability_model(ProbabilitySpecification&&, const nlohmann::json&,
                                                                  ComputationBudget&) = delete;
MathOutcome<ProbabilityModel> prepare_validated_probability_model(const ProbabilitySpecification&, nlohmann::json&&,
                                                                  ComputationBudget&) = delete;
MathOutcome<ProbabilityModel> prepare_validated_probability_model(const ProbabilitySpecification& specification,
                                                                  const ProbabilityInputs& inputs,
                                                                  ComputationBudget& budget);
MathOutcome<ProbabilityModel> prepare_validated_probability_model(ProbabilitySpecification&&,
                                                                  const ProbabilityInputs&,
                                                                  ComputationBudget&) = delete;
MathOutcome<ProbabilityModel> prepare_validated_probability_model(const ProbabilitySpecification&,
                                                                  ProbabilityInputs&&, ComputationBudget&) = delete;

// The value of the input `input_id`, as probability_input_value reads it
// from the statuses the model's inputs were read from ("Input {id} is
// unset." in a model made without inputs).
MathOutcome<BoundedRational> probability_model_input_value(const ProbabilityModel& model, std::string_view input_id);
// The model's input `input_id`, or null.
const ProbabilityInput* probability_model_input(const ProbabilityModel& model, std::string_view input_id);

// The first row of the member sum whose member equals `member` (strict JSON
// equality), by the model's index of the sum where it has one; none when no
// row names it.
const MemberValue* probability_member_sum_row(const ProbabilityModel& model, const variable_expr::MemberSum& sum,
                                              const nlohmann::json& member);

// The exact probability of one outcome: 1 / cardinality under a uniform law,
// else its row of the law table (law_coverage_mismatch without one).
MathOutcome<BoundedRational> probability_outcome_mass(const ProbabilityModel& model, const nlohmann::json& outcome);
// The row itself, kept in the model, for a model with a law: a walk
// reads each outcome's mass without a copy of it.
MathOutcome<const BoundedRational*> probability_law_row_mass(const ProbabilityModel& model,
                                                             const nlohmann::json& outcome);

// A table of rows for the space (a law, or a variable's value table): one
// row per outcome, at most 256, each outcome in the space. Needs only the
// model's cardinality, space and counting root.
MathOutcome<void> probability_check_law_coverage(const ProbabilityModel& model, const std::vector<LawEntry>& entries,
                                                 ComputationBudget& budget);
// The same check in a space of listed atoms, each row's place among the
// atoms appended to `ranks`, so the rows are not looked up again.
MathOutcome<void> probability_check_atom_law_coverage(const ProbabilityModel& model,
                                                      const std::vector<LawEntry>& entries, ComputationBudget& budget,
                                                      std::vector<std::size_t>& ranks);

// The first declared event or variable of that id.
MathOutcome<const Event*> probability_find_declared_event(const ProbabilityModel& model, std::string_view id);
MathOutcome<const Variable*> probability_find_declared_variable(const ProbabilityModel& model, std::string_view id);

// Nothing, or outcome_outside_space (or the counting engine's error).
MathOutcome<void> probability_check_outcome_in_space(const ProbabilityModel& model, const nlohmann::json& outcome,
                                                     ComputationBudget& budget);

// The draw or multiset arrangement the path names in the resolved counting
// root, constrained nodes looked through.
MathOutcome<const ResolvedArrangement*> probability_resolve_primitive_node(const ProbabilityModel& model,
                                                                           const std::vector<PathStep>& path);

// An occurrence bound, literal or by the model's input, as a nonnegative
// integer.
MathOutcome<std::uint64_t> probability_occurrence_bound(const ProbabilityModel& model, const SizeRef& bound);

// The fit of an event, a predicate on a primitive node, or a variable
// definition to the model; the first problem. Each call, nested ones
// included, counts one integer operation and checks the budget.
MathOutcome<void> probability_validate_event_in_model(const ProbabilityModel& model, const EventExpr& event,
                                                      ComputationBudget& budget);
MathOutcome<void> probability_validate_predicate_on_primitive(const ProbabilityModel& model,
                                                              const Predicate& predicate,
                                                              const ResolvedArrangement& node,
                                                              ComputationBudget& budget);
MathOutcome<void> probability_validate_variable_in_model(const ProbabilityModel& model,
                                                         const VariableExpr& definition, ComputationBudget& budget);

// Whether a specification and its inputs make a usable model. A model that
// cannot be prepared yet for missing inputs or for its size still passes;
// every declared variable is checked.
MathOutcome<void> probability_check_limits(const ProbabilitySpecification& specification,
                                           const nlohmann::json& input_statuses, ComputationBudget& budget);

}  // namespace kelvra::core
