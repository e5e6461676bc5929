/*
 * Prepares a probability model from a specification and its inputs, and answers the look-ups and
 * checks that other code makes on it. Preparation runs in a fixed order: the space is counted, the
 * law is read and normalized, the variables' inputs are indexed, and then the events are checked
 * against all of that. Listed atoms are found by their place in the list, outcomes of a counting
 * space by a written key, and much of the code chooses between these two paths. The model holds
 * pointers into the specification and the inputs, so both must outlive it unless the model owns
 * them. Walks charge the shared budget and stop when it refuses.
 */
#include "core/probability/model.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/counting/checks.h"
#include "core/counting/sizes.h"
#include "core/counting/traversal.h"
#include "core/data/engine_helpers.h"
#include "core/json/member.h"
#include "core/probability/check.h"
#include "core/probability/errors.h"
#include "core/probability/limits.h"
#include "core/probability/outcome_ids.h"
#include "core/probability/values.h"

namespace kelvra::core {

namespace {

MathError model_outside_space_error() {
  return math_error_with_code("outcome_outside_space", "This outcome is outside the captured space.");
}

MathError model_unknown_event_error() { return invalid_probability_error("Choose a named event in this model."); }

// Removes one constrained layer and hands back a reference into the same tree, with no copy. Paths
// do not name constrained nodes, so they must be looked through before a step is followed or the
// kind of a node is tested.
const ResolvedChoice& model_look_through_constrained(const ResolvedChoice& node) {
  if (const auto* constrained = std::get_if<resolved_choice::Constrained>(&node)) return *constrained->base;
  return node;
}

// The part of a product, or the alternative of a tagged union, that one
// step names; null when the node has no such part.
const ResolvedChoice* model_follow_step(const ResolvedChoice& node, const PathStep& step) {
  // The kind of step must match the kind of node: a product part asked of a tagged union gives
  // null, not a search of its alternatives. The returned pointer leads into the node's own
  // children and lives as long as the tree does.
  if (const auto* part = std::get_if<path_step::ProductPart>(&step)) {
    const auto* product = std::get_if<resolved_choice::Product>(&node);
    if (product == nullptr) return nullptr;
    for (const ResolvedPart& candidate : product->parts) {
      if (candidate.id == part->part_id) return &candidate.choice;
    }
    return nullptr;
  }
  const auto& alternative = std::get<path_step::Alternative>(step);
  const auto* tagged = std::get_if<resolved_choice::TaggedUnion>(&node);
  if (tagged == nullptr) return nullptr;
  for (const ResolvedPart& candidate : tagged->alternatives) {
    if (candidate.id == alternative.alternative_id) return &candidate.choice;
  }
  return nullptr;
}

// The space of the model: its cardinality and, for a counting space, the
// resolved root.
MathOutcome<void> model_count_space(ProbabilityModel& model, ComputationBudget& budget) {
  const auto* counting = std::get_if<space::Counting>(&model.specification->space);
  if (counting == nullptr) {
    const auto& atoms = std::get<space::Atoms>(model.specification->space).outcomes;
    model.cardinality = atoms.size();
    model.atom_ranks.reserve(atoms.size());
    // `emplace` keeps the first place of an id. With ids a, b, a the map would hold a at 0 and b
    // at 1, two entries for three atoms, and `probability_atom_rank` compares these sizes before
    // it takes its shortcut.
    for (std::size_t rank = 0; rank < atoms.size(); ++rank) model.atom_ranks.emplace(atoms[rank].id, rank);
  } else {
    // The statuses pointer must already be set here. Both preparing functions set it for a
    // counting space before the space is counted.
    auto root = counting_validate_and_resolve(counting->specification, *model.input_statuses);
    if (!root) return std::unexpected(std::move(root.error()));
    // The root is kept in the model because paths, members and outcomes are later checked against
    // it.
    model.counting_root = std::move(*root);
    auto size = counting_choice_size(*model.counting_root, counting_count_cap(), budget);
    if (!size) return std::unexpected(std::move(size.error()));
    model.cardinality = std::move(*size);
  }
  // The size in base 2 is the number of bits, so 2^256 - 1 still passes with 256 bits and 2^256 is
  // refused with 257.
  if (mpz_sizeinbase(model.cardinality.get_mpz_t(), 2) > kProbabilitySpaceCardinalityBits) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "Space cardinality exceeds 256 bits."));
  }
  // The uniform mass is 1/cardinality, so a zero must not get past this point. It also guarantees
  // that a space of listed atoms has a nonempty `atom_ranks`, which later code takes as the sign
  // of such a space.
  if (sgn(model.cardinality) == 0) {
    return std::unexpected(
        math_error_with_code("empty_sample_space", "An empty space has no normalized probability law."));
  }
  return {};
}

// The law's rows read from the inputs, checked and normalized: into the
// model's masses by place in a space of listed atoms, else into its table by
// key. Each row's input is read where it is kept, and an atom's row is
// normalized straight into its place, with no written key and no copy.
MathOutcome<void> model_read_law(ProbabilityModel& model, const std::vector<LawEntry>& entries, bool probabilities,
                                 ComputationBudget& budget) {
  // In a space of listed atoms, each row's place, found by the coverage
  // check.
  std::vector<std::size_t> ranks;
  // This choice decides both the coverage check and where the masses are stored. Only the check by
  // rank fills `ranks`, which the second half of the function indexes by row.
  const bool by_rank = !model.atom_ranks.empty();
  if (auto covered = by_rank ? probability_check_atom_law_coverage(model, entries, budget, ranks)
                             : probability_check_law_coverage(model, entries, budget);
      !covered) {
    return covered;
  }
  // By row, its input's value; null for a row whose input is missing.
  std::vector<const BoundedRational*> values(entries.size(), nullptr);
  std::optional<MathError> missing;
  BoundedRational total = rational_zero();
  for (std::size_t row = 0; row < entries.size(); ++row) {
    // The value is used in place through the pointer. The copying look-up below runs only when
    // there is no value, to obtain the error that says why.
    const ProbabilityInput* input = probability_model_input(model, entries[row].input_id);
    if (input == nullptr || !input->value) {
      auto value = probability_model_input_value(model, entries[row].input_id);
      // A later missing input is reported over an earlier one, and any other
      // fault of a later row over both.
      if (value.error().code != "missing_input") return std::unexpected(std::move(value.error()));
      missing = std::move(value.error());
      continue;
    }
    const BoundedRational& value = *input->value;
    if (rational_is_negative(value)) {
      return std::unexpected(math_error_with_code("negative_weight", "Probabilities and weights must be nonnegative."));
    }
    if (auto added = rational_add_into(total, total, value); !added) return std::unexpected(std::move(added.error()));
    // Only the address is kept, which is sound because the model's inputs stay in place while the
    // law is read.
    values[row] = &value;
  }
  // Missing inputs are settled before the total is judged. A partial sum would otherwise be
  // reported as zero or not normalized, when the real cause is an input not yet given.
  if (missing) return std::unexpected(std::move(*missing));
  // Every row is about to be divided by the total, so a zero total is refused for weights and
  // probabilities alike.
  if (rational_is_zero(total)) {
    return std::unexpected(math_error_with_code("zero_total_weight", "At least one outcome needs positive mass."));
  }
  // Relative weights skip this test: weights 1, 2 and 3 have total 6 and become 1/6, 1/3 and 1/2.
  // Probabilities must sum to exactly 1, with no tolerance, since the arithmetic is exact.
  if (probabilities && !rational_is_one(total)) {
    return std::unexpected(math_error_with_code(
        "probabilities_not_normalized",
        "The exact sum is " + format_fraction_text(total) + "; individual probabilities must sum to 1."));
  }
  // Of rows naming one outcome, the last is the outcome's row.
  if (by_rank) {
    // Sized once and never grown, because `rows` will hold addresses of its elements and a
    // reallocation would leave them dangling.
    std::vector<BoundedRational> masses(model.atom_ranks.size());
    std::vector<const BoundedRational*> rows(model.atom_ranks.size(), nullptr);
    for (std::size_t row = 0; row < entries.size(); ++row) rows[ranks[row]] = values[row];
    for (std::size_t rank = 0; rank < rows.size(); ++rank) {
      if (rows[rank] == nullptr) continue;
      if (auto normalized = rational_divide_into(masses[rank], *rows[rank], total); !normalized) {
        return std::unexpected(std::move(normalized.error()));
      }
      // Until now the entry pointed at the raw input. From here it points at the normalized mass,
      // which is what readers of the model expect.
      rows[rank] = &masses[rank];
    }
    // The masses stay where they are as they are moved into the model.
    model.atom_law_masses = std::move(masses);
    // The pointers stay valid because moving a vector hands over its buffer and leaves the
    // elements at their addresses. Copying the masses instead would leave these rows pointing at
    // the old ones.
    model.atom_law_rows = std::move(rows);
  } else {
    std::map<std::string, BoundedRational, std::less<>> table;
    for (std::size_t row = 0; row < entries.size(); ++row) {
      table.insert_or_assign(probability_outcome_key(entries[row].outcome), *values[row]);
    }
    for (auto& [key, value] : table) {
      // Each value is divided in place while the total stays unchanged, so every row is divided by
      // the same number.
      if (auto normalized = rational_divide_into(value, value, total); !normalized) {
        return std::unexpected(std::move(normalized.error()));
      }
    }
    model.law_table = std::move(table);
  }
  // The total is moved out last, after the divisions that need it. It records the sum before
  // normalizing: 6 for weights 1, 2 and 3, and 1 for a valid law of probabilities.
  model.normalization = std::move(total);
  return {};
}

// The member index a reference names in the primitive node.
MathOutcome<void> model_check_member(const ResolvedArrangement& node, const nlohmann::json& member) {
  // Only the success of the look-up matters, so the index itself is dropped.
  auto index = counting_member_index(node, member);
  if (!index) return std::unexpected(std::move(index.error()));
  return {};
}

// Succeeds when the input has a value. That case is answered through the pointer without copying
// the number, and the copying look-up serves only to fetch the error.
MathOutcome<void> model_check_exact_input(const ProbabilityModel& model, std::string_view input_id) {
  if (const ProbabilityInput* input = probability_model_input(model, input_id); input != nullptr && input->value) {
    return {};
  }
  auto value = probability_model_input_value(model, input_id);
  return std::unexpected(std::move(value.error()));
}

// Whether the outcome's "id" names a listed atom: by the model's index of
// the atoms where it was prepared, else by a pass over them.
bool model_atom_listed(const ProbabilityModel& model, const nlohmann::json& outcome) {
  if (model.atom_ranks.empty()) {
    return outcomes_include_value_id(std::get<space::Atoms>(model.specification->space).outcomes, outcome);
  }
  const auto id = outcome.find("id");
  return id != outcome.end() && id->is_string() && model.atom_ranks.contains(id->get_ref<const std::string&>());
}

// The primitive node of a member sum: product parts only, each named by the
// current product (constrained nodes looked through).
MathOutcome<const ResolvedArrangement*> model_member_sum_node(const ProbabilityModel& model,
                                                              const std::vector<PathStep>& path) {
  // Only a counting space has a root, so a member sum over listed atoms is refused here.
  if (!model.counting_root) return std::unexpected(invalid_probability_error("Select Counting members."));
  const ResolvedChoice* node = &*model.counting_root;
  for (const PathStep& step : path) {
    // A step into an alternative is turned into null and refused, which is stricter than
    // `probability_resolve_primitive_node`. Product parts occur in every outcome, whereas an
    // alternative occurs only in some, and the sum would have no members to add in the others.
    const ResolvedChoice* next = std::holds_alternative<path_step::ProductPart>(step)
                                     ? model_follow_step(model_look_through_constrained(*node), step)
                                     : nullptr;
    if (next == nullptr) return std::unexpected(invalid_probability_error("Choose a mandatory primitive path."));
    node = next;
  }
  // The last node may itself be constrained, so it is looked through once more before its kind is
  // tested.
  const auto* arrangement = std::get_if<resolved_choice::Arrangement>(&model_look_through_constrained(*node));
  if (arrangement == nullptr) return std::unexpected(invalid_probability_error("Select a primitive."));
  return &arrangement->arrangement;
}

// The value of a variable's input among the model's inputs, or null when
// it does not read.
const BoundedRational* model_read_variable_input(const ProbabilityModel& model, std::string_view input_id) {
  const ProbabilityInput* input = probability_model_input(model, input_id);
  if (input == nullptr || !input->value) return nullptr;
  return &*input->value;
}

// The text that tells the members of one arrangement apart: the "index" of
// an indexed pool's member, else its "memberId", else a type's "typeId".
std::optional<std::string_view> model_member_sum_key(const nlohmann::json& member) {
  if (!member.is_object()) return std::nullopt;
  // The order sets the precedence: a member with both "index" and "memberId" is keyed by its
  // index. Values that are not strings are passed over. The view points into the member's own text
  // and must not outlive it.
  for (const char* key : {"index", "memberId", "typeId"}) {
    const auto found = member.find(key);
    if (found != member.end() && found->is_string()) return std::string_view(found->get_ref<const std::string&>());
  }
  return std::nullopt;
}

// The rows are filed under the address of the sum, so the specification must not be moved or
// copied away while the model is in use. For a repeated key `emplace` keeps the first row, and a
// member without a key gets no entry and is found by the pass in `probability_member_sum_row`.
void model_index_member_sum(ProbabilityModel& model, const variable_expr::MemberSum& sum) {
  auto& rows = model.member_sum_rows[&sum];
  for (std::size_t row = 0; row < sum.values.size(); ++row) {
    if (const auto key = model_member_sum_key(sum.values[row].member)) rows.emplace(std::string(*key), row);
  }
}

// The model made of its inputs: its space counted, its law read, its
// variables' inputs found and its events checked.
MathOutcome<ProbabilityModel> model_prepare(ProbabilityModel model, const ProbabilitySpecification& specification,
                                            ComputationBudget& budget) {
  model.specification = &specification;
  // Counting comes first because the law's coverage check needs the cardinality, and its choice of
  // path needs the atoms' places.
  if (auto counted = model_count_space(model, budget); !counted) {
    return std::unexpected(std::move(counted.error()));
  }
  // Starts as a success, so a specification with neither of the two laws below passes with no rows
  // stored. The model then counts as uniform.
  MathOutcome<void> law_read;
  if (const auto* probabilities = std::get_if<law::Probabilities>(&specification.law)) {
    law_read = model_read_law(model, probabilities->entries, true, budget);
  } else if (const auto* weights = std::get_if<law::RelativeWeights>(&specification.law)) {
    law_read = model_read_law(model, weights->entries, false, budget);
  }
  if (!law_read) return std::unexpected(std::move(law_read.error()));
  // The variables' inputs are read before the events are checked, so the
  // checks of the variables they compare find them read.
  for (const Variable& variable : specification.variables) {
    // The maps below are keyed by the address of the table inside the specification, which ties
    // the model to this very specification object.
    if (const auto* table = std::get_if<variable_expr::ValueTable>(&variable.definition)) {
      auto& inputs = model.value_table_inputs[table];
      std::vector<const BoundedRational*>* atom_values = nullptr;
      // By each atom's place, whether a row of it came before.
      std::vector<char> atom_met;
      if (!model.atom_ranks.empty()) {
        atom_values = &model.value_table_atom_values[table];
        atom_values->assign(model.atom_ranks.size(), nullptr);
        atom_met.assign(model.atom_ranks.size(), 0);
      }
      // Whether every row so far names a listed atom and its input reads.
      bool covered = atom_values != nullptr && table->entries.size() <= kProbabilityRowLimit &&
                     model.cardinality == table->entries.size();
      for (std::size_t row = 0; row < table->entries.size(); ++row) {
        const LawEntry& entry = table->entries[row];
        const BoundedRational* kept = model_read_variable_input(model, entry.input_id);
        // The row number is offered as the likely place, so a table written in the order of the
        // atoms costs one comparison a row.
        const auto rank =
            atom_values != nullptr ? probability_atom_rank(model, entry.outcome, row) : std::nullopt;
        // One row without a place or a readable input turns this off for good. The table then gets
        // the full check later, which reports the actual error.
        covered = covered && rank && kept != nullptr;
        // Marks the atom as met and skips it if it already was, so the first row of an atom counts
        // here, whereas in a law the last one does. The line above has already judged the row, so
        // a skipped row still affects coverage.
        if (rank && std::exchange(atom_met[*rank], 1) != 0) continue;
        // The first row of an atom whose input reads is found by its place
        // alone, with no written key; any other first row by its key.
        if (rank && kept != nullptr) {
          (*atom_values)[*rank] = kept;
          continue;
        }
        inputs.emplace(probability_outcome_key(entry.outcome), entry.input_id);
      }
      // This entry lets `probability_validate_variable_in_model` skip the look-ups for the table
      // and only charge for its rows.
      if (covered) model.covered_value_tables.insert(table);
    } else if (const auto* sum = std::get_if<variable_expr::MemberSum>(&variable.definition)) {
      model_index_member_sum(model, *sum);
    }
  }
  // Every declared event is checked, whether or not a request uses it, and the first that does not
  // fit fails the whole preparation.
  for (const Event& event : specification.events) {
    if (auto fits = probability_validate_event_in_model(model, event.expression, budget); !fits) {
      return std::unexpected(std::move(fits.error()));
    }
  }
  return model;
}

}  // namespace

std::optional<std::size_t> probability_atom_rank(const ProbabilityModel& model, const nlohmann::json& outcome) {
  // The largest `std::size_t` is below no list size, so the shortcut for a likely place is never
  // taken and the map decides.
  return probability_atom_rank(model, outcome, static_cast<std::size_t>(-1));
}

// `likely` is only a hint: a wrong one costs a map look-up but does not change the answer. Null
// means that the space has no listed atoms, that the outcome is not exactly an "id" and a "kind"
// of "atom", or that the id is not listed.
std::optional<std::size_t> probability_atom_rank(const ProbabilityModel& model, const nlohmann::json& outcome,
                                                 std::size_t likely) {
  // The outcomes probability_outcome_key writes from their id alone.
  if (model.atom_ranks.empty() || !outcome.is_object() || outcome.size() != 2) return std::nullopt;
  const auto id = outcome.find("id");
  const auto kind = outcome.find("kind");
  if (id == outcome.end() || kind == outcome.end() || !id->is_string() || !kind->is_string() ||
      kind->get_ref<const std::string&>() != "atom") {
    return std::nullopt;
  }
  const std::string& text = id->get_ref<const std::string&>();
  // Where every identity is listed once, an atom found at `likely` has its
  // first place there: one comparison instead of a hashed look-up.
  const auto& atoms = std::get<space::Atoms>(model.specification->space).outcomes;
  // Equal sizes prove that no id repeats. With ids a, b, a and a hint of 2 the text would match,
  // but the atom's place is 0, so the shortcut must not answer.
  if (likely < atoms.size() && model.atom_ranks.size() == atoms.size() && atoms[likely].id == text) return likely;
  const auto found = model.atom_ranks.find(text);
  if (found == model.atom_ranks.end()) return std::nullopt;
  return found->second;
}

// Writes the exact two-member form that `probability_atom_rank` and the space check accept. A
// further member would make both refuse it.
nlohmann::json probability_atom_outcome(std::string_view id) {
  return json_object_of("id", std::string(id), "kind", "atom");
}

// Validates the specification before preparing it. Callers that have already done so can use
// `prepare_validated_probability_model`, which does not repeat the check.
MathOutcome<ProbabilityModel> prepare_probability_model(const ProbabilitySpecification& specification,
                                                        const nlohmann::json& input_statuses,
                                                        ComputationBudget& budget) {
  if (auto valid = validate_probability_specification(specification); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return prepare_validated_probability_model(specification, input_statuses, budget);
}

// The model owns the inputs it reads here, on the heap, so the raw pointer to them stays valid
// when the model is moved. The statuses are only borrowed, and only for a counting space, where
// the caller must keep them alive as long as the model uses them.
MathOutcome<ProbabilityModel> prepare_validated_probability_model(const ProbabilitySpecification& specification,
                                                                  const nlohmann::json& input_statuses,
                                                                  ComputationBudget& budget) {
  ProbabilityModel model;
  model.read_inputs = std::make_unique<const ProbabilityInputs>(read_probability_input_statuses(input_statuses));
  model.inputs = model.read_inputs.get();
  if (std::holds_alternative<space::Counting>(specification.space)) model.input_statuses = &input_statuses;
  return model_prepare(std::move(model), specification, budget);
}

// The reverse of the overload above: the inputs are borrowed from the caller and the JSON statuses
// are owned by the model. They are written out only for a counting space, because its resolver
// reads statuses as JSON, while a space of listed atoms never needs them.
MathOutcome<ProbabilityModel> prepare_validated_probability_model(const ProbabilitySpecification& specification,
                                                                  const ProbabilityInputs& inputs,
                                                                  ComputationBudget& budget) {
  ProbabilityModel model;
  model.inputs = &inputs;
  if (std::holds_alternative<space::Counting>(specification.space)) {
    model.written_statuses = std::make_unique<const nlohmann::json>(write_probability_input_statuses(inputs));
    model.input_statuses = model.written_statuses.get();
  }
  return model_prepare(std::move(model), specification, budget);
}

// Returns a copy of the value or the error stored with the input. For an id that is not found, a
// look-up in an empty set of inputs supplies the answer.
MathOutcome<BoundedRational> probability_model_input_value(const ProbabilityModel& model, std::string_view input_id) {
  if (const ProbabilityInput* input = probability_model_input(model, input_id)) return input->value;
  return probability_inputs_value(ProbabilityInputs{}, input_id);
}

// Null covers both a model without inputs and an id that is not among them. A non-null input may
// still hold an error instead of a value, so callers test `value` as well.
const ProbabilityInput* probability_model_input(const ProbabilityModel& model, std::string_view input_id) {
  if (model.inputs == nullptr) return nullptr;
  return probability_find_input(*model.inputs, input_id);
}

// Null means that no row names the member. The index is only a shortcut: two members may share a
// key and differ elsewhere, so its row counts only if it is strictly equal, and the full pass
// decides otherwise.
const MemberValue* probability_member_sum_row(const ProbabilityModel& model, const variable_expr::MemberSum& sum,
                                              const nlohmann::json& member) {
  // The indexed row is the first whose member has the text of `member`, so
  // when it equals `member` no earlier row does; otherwise the rows are
  // passed in order.
  if (const auto indexed = model.member_sum_rows.find(&sum); indexed != model.member_sum_rows.end()) {
    if (const auto key = model_member_sum_key(member)) {
      if (const auto row = indexed->second.find(*key); row != indexed->second.end()) {
        const MemberValue& candidate = sum.values[row->second];
        if (json_strictly_equal(candidate.member, member)) return &candidate;
      }
    }
  }
  for (const MemberValue& candidate : sum.values) {
    if (json_strictly_equal(candidate.member, member)) return &candidate;
  }
  return nullptr;
}

// A law that was read leaves one of the two forms behind, and the atoms' rows cannot be empty
// then, because an empty space is refused earlier. When both are absent the law is uniform.
bool probability_model_has_law(const ProbabilityModel& model) {
  return model.law_table.has_value() || !model.atom_law_rows.empty();
}

// In a space of 6 outcomes a uniform law gives 1/6. That branch does not look at the outcome, so
// the caller must pass one that belongs to the space.
MathOutcome<BoundedRational> probability_outcome_mass(const ProbabilityModel& model, const nlohmann::json& outcome) {
  if (!probability_model_has_law(model)) return rational_from_parts("1", model.cardinality.get_str());
  auto row = probability_law_row_mass(model, outcome);
  if (!row) return std::unexpected(std::move(row.error()));
  // Copies the mass out of the model. `probability_law_row_mass` gives the same number without a
  // copy.
  return **row;
}

// The pointer leads into the model and is valid only while the model lives. On success it is not
// null, since an atom without a row falls through to the error.
MathOutcome<const BoundedRational*> probability_law_row_mass(const ProbabilityModel& model,
                                                             const nlohmann::json& outcome) {
  // Under a uniform law the atoms have places but there are no rows, so the place is compared with
  // the number of rows before it is used.
  if (const auto rank = probability_atom_rank(model, outcome); rank && *rank < model.atom_law_rows.size()) {
    if (const BoundedRational* row = model.atom_law_rows[*rank]) return row;
  }
  if (model.law_table) {
    if (const auto row = model.law_table->find(probability_outcome_key(outcome)); row != model.law_table->end()) {
      return &row->second;
    }
  }
  // Over listed atoms, an outcome without a row by its place has none.
  return std::unexpected(math_error_with_code("law_coverage_mismatch", "This outcome has no probability row."));
}

MathOutcome<void> probability_check_law_coverage(const ProbabilityModel& model, const std::vector<LawEntry>& entries,
                                                 ComputationBudget& budget) {
  // The row count is compared first, so at most 256 rows go on to the look-ups, which in a
  // counting space may each walk the tree.
  if (entries.size() > kProbabilityRowLimit || model.cardinality != entries.size()) {
    return std::unexpected(
        math_error_with_code("law_coverage_mismatch", "Complete the table with exactly one row for every outcome."));
  }
  for (const LawEntry& entry : entries) {
    if (auto inside = probability_check_outcome_in_space(model, entry.outcome, budget); !inside) return inside;
  }
  return {};
}

MathOutcome<void> probability_check_atom_law_coverage(const ProbabilityModel& model,
                                                      const std::vector<LawEntry>& entries, ComputationBudget& budget,
                                                      std::vector<std::size_t>& ranks) {
  if (entries.size() > kProbabilityRowLimit || model.cardinality != entries.size()) {
    // Called only for its error: it makes the same comparison first, so it fails with the same
    // code and wording as for other spaces.
    return probability_check_law_coverage(model, entries, budget);
  }
  // Places are appended in the order of the entries, so with an empty vector passed in
  // `ranks[row]` belongs to `entries[row]`. After a failure the vector may be partly filled and
  // must not be used.
  ranks.reserve(ranks.size() + entries.size());
  for (std::size_t row = 0; row < entries.size(); ++row) {
    // Where atoms are listed, an outcome is in the space exactly when it has
    // a place among them.
    if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
    const auto rank = probability_atom_rank(model, entries[row].outcome, row);
    if (!rank) return std::unexpected(model_outside_space_error());
    ranks.push_back(*rank);
  }
  return {};
}

// The pointer leads into the specification. A specification holds at most 16 events, so a plain
// pass is enough.
MathOutcome<const Event*> probability_find_declared_event(const ProbabilityModel& model, std::string_view id) {
  for (const Event& event : model.specification->events) {
    if (event.id == id) return &event;
  }
  return std::unexpected(model_unknown_event_error());
}

MathOutcome<const Variable*> probability_find_declared_variable(const ProbabilityModel& model, std::string_view id) {
  for (const Variable& variable : model.specification->variables) {
    if (variable.id == id) return &variable;
  }
  return std::unexpected(invalid_probability_error("Choose a numeric variable in this model."));
}

// Success means that the outcome belongs to the space. One operation is charged before any work,
// and a counting space passes the budget on to its own walk. An outcome outside the space and a
// failed walk are both errors, with different codes.
MathOutcome<void> probability_check_outcome_in_space(const ProbabilityModel& model, const nlohmann::json& outcome,
                                                     ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
  if (model.counting_root) {
    auto belongs = counting_outcome_belongs(*model.counting_root, outcome, budget);
    if (!belongs) return std::unexpected(std::move(belongs.error()));
    if (!*belongs) return std::unexpected(model_outside_space_error());
    return {};
  }
  // An atom outcome is exactly {"id", "kind": "atom"}: a further member, a
  // label for instance, makes it another value.
  if (outcome.is_object() && outcome.size() == 2) {
    const auto kind = outcome.find("kind");
    if (kind != outcome.end() && kind->is_string() && kind->get_ref<const std::string&>() == "atom" &&
        model_atom_listed(model, outcome)) {
      return {};
    }
  }
  return std::unexpected(model_outside_space_error());
}

// Follows product parts and tagged alternatives alike, so an event may look inside one branch of a
// union. An empty path names the root, which must then be a primitive itself.
MathOutcome<const ResolvedArrangement*> probability_resolve_primitive_node(const ProbabilityModel& model,
                                                                           const std::vector<PathStep>& path) {
  if (!model.counting_root) return std::unexpected(invalid_probability_error("Select a Counting space."));
  const ResolvedChoice* node = &*model.counting_root;
  for (const PathStep& step : path) {
    node = model_follow_step(model_look_through_constrained(*node), step);
    if (node == nullptr) return std::unexpected(invalid_probability_error("Select a captured primitive path."));
  }
  const auto* arrangement = std::get_if<resolved_choice::Arrangement>(&model_look_through_constrained(*node));
  if (arrangement == nullptr) return std::unexpected(invalid_probability_error("Select a primitive."));
  return &arrangement->arrangement;
}

MathOutcome<std::uint64_t> probability_occurrence_bound(const ProbabilityModel& model, const SizeRef& bound) {
  auto value = std::holds_alternative<size_ref::Literal>(bound)
                   ? probability_read_value_text(std::get<size_ref::Literal>(bound).value)
                   : probability_model_input_value(model, std::get<size_ref::Parameter>(bound).parameter_id);
  if (!value) return std::unexpected(std::move(value.error()));
  // A bound counts occurrences, so 3/2 and -1 are refused while 0 is allowed.
  if (value->denominator() != 1 || rational_is_negative(*value)) {
    return std::unexpected(invalid_probability_error("Occurrence bounds must be nonnegative integers."));
  }
  // `mpz_get_ui` keeps only the low bits of a larger number, so the size has to be tested before
  // the conversion. 2^64 - 1 passes with 64 bits, and 2^64 is refused with 65.
  if (mpz_sizeinbase(value->numerator().get_mpz_t(), 2) > 64) {
    return std::unexpected(invalid_probability_error("Occurrence bound exceeds its input limit."));
  }
  return static_cast<std::uint64_t>(mpz_get_ui(value->numerator().get_mpz_t()));
}

// Walks the expression recursively and charges one operation for each node it visits. A reference
// is followed every time it is met, so an event named twice is checked and charged twice. The
// first part that does not fit ends the walk with its error.
MathOutcome<void> probability_validate_event_in_model(const ProbabilityModel& model, const EventExpr& event,
                                                      ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
  const auto check_terms = [&](const std::vector<EventExpr>& terms) -> MathOutcome<void> {
    for (const EventExpr& term : terms) {
      if (auto fits = probability_validate_event_in_model(model, term, budget); !fits) return fits;
    }
    return {};
  };
  if (const auto* outcomes = std::get_if<event_expr::Outcomes>(&event)) {
    for (const nlohmann::json& key : outcomes->keys) {
      if (auto inside = probability_check_outcome_in_space(model, key, budget); !inside) return inside;
    }
    return {};
  }
  if (const auto* primitive = std::get_if<event_expr::Primitive>(&event)) {
    auto node = probability_resolve_primitive_node(model, primitive->path);
    if (!node) return std::unexpected(std::move(node.error()));
    return probability_validate_predicate_on_primitive(model, primitive->predicate, **node, budget);
  }
  if (const auto* ref = std::get_if<event_expr::Ref>(&event)) {
    auto declared = probability_find_declared_event(model, ref->event_id);
    if (!declared) return std::unexpected(std::move(declared.error()));
    return probability_validate_event_in_model(model, (*declared)->expression, budget);
  }
  if (const auto* negation = std::get_if<event_expr::Not>(&event)) {
    return probability_validate_event_in_model(model, *negation->term, budget);
  }
  if (const auto* all = std::get_if<event_expr::All>(&event)) return check_terms(all->terms);
  if (const auto* any = std::get_if<event_expr::Any>(&event)) return check_terms(any->terms);
  // The compared variable is checked in full, and an indicator variable leads from there back into
  // this function. A parameter to compare with must have a value already, while the other form of
  // value needs nothing from the model.
  if (const auto* compare = std::get_if<event_expr::ValueCompare>(&event)) {
    auto variable = probability_find_declared_variable(model, compare->variable_id);
    if (!variable) return std::unexpected(std::move(variable.error()));
    if (auto fits = probability_validate_variable_in_model(model, (*variable)->definition, budget); !fits) {
      return fits;
    }
    if (const auto* parameter = std::get_if<scalar_ref::Parameter>(&compare->value)) {
      return model_check_exact_input(model, parameter->parameter_id);
    }
    return {};
  }
  // Empty, whole and tagIs need nothing of the model.
  return {};
}

// Checks a predicate against the one primitive its path led to, with that node passed unchanged
// through the recursion and one operation charged for each term.
MathOutcome<void> probability_validate_predicate_on_primitive(const ProbabilityModel& model, const Predicate& predicate,
                                                              const ResolvedArrangement& node,
                                                              ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
  const auto check_terms = [&](const std::vector<Predicate>& terms) -> MathOutcome<void> {
    for (const Predicate& term : terms) {
      if (auto fits = probability_validate_predicate_on_primitive(model, term, node, budget); !fits) return fits;
    }
    return {};
  };
  if (const auto* occurrences = std::get_if<predicate::Occurrences>(&predicate)) {
    if (auto member = model_check_member(node, occurrences->member); !member) return member;
    // The bound itself is not used here. Reading it shows that it is a nonnegative integer of at
    // most 64 bits.
    auto bound = probability_occurrence_bound(model, occurrences->bound);
    if (!bound) return std::unexpected(std::move(bound.error()));
    return {};
  }
  if (const auto* position = std::get_if<predicate::PositionIs>(&predicate)) {
    if (auto member = model_check_member(node, position->member); !member) return member;
    // Positions count from zero: a draw of length 3 has positions 0, 1 and 2, and 3 is refused.
    if (position->position >= node.length) {
      return std::unexpected(invalid_probability_error("The position is outside this draw."));
    }
    return {};
  }
  if (const auto* all = std::get_if<predicate::All>(&predicate)) return check_terms(all->terms);
  if (const auto* any = std::get_if<predicate::Any>(&predicate)) return check_terms(any->terms);
  // After the four kinds above only a negation is left, and it fits exactly when its term does.
  return probability_validate_predicate_on_primitive(model, *std::get<predicate::Not>(predicate).term, node, budget);
}

// Checks that a variable's definition can be evaluated on this model. An indicator needs its event
// to fit, an occurrence count needs a primitive and a member of it, a member sum needs values for
// the members, and a table needs rows over the outcomes.
MathOutcome<void> probability_validate_variable_in_model(const ProbabilityModel& model, const VariableExpr& definition,
                                                         ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
  if (const auto* indicator = std::get_if<variable_expr::Indicator>(&definition)) {
    auto declared = probability_find_declared_event(model, indicator->event_id);
    if (!declared) return std::unexpected(std::move(declared.error()));
    return probability_validate_event_in_model(model, (*declared)->expression, budget);
  }
  if (const auto* occurrences = std::get_if<variable_expr::Occurrences>(&definition)) {
    auto node = probability_resolve_primitive_node(model, occurrences->path);
    if (!node) return std::unexpected(std::move(node.error()));
    return model_check_member(**node, occurrences->member);
  }
  if (const auto* sum = std::get_if<variable_expr::MemberSum>(&definition)) {
    auto node = model_member_sum_node(model, sum->path);
    if (!node) return std::unexpected(std::move(node.error()));
    // The number of values is compared before any member is looked up, so too short or too long a
    // list gets this message and not an error about one member.
    if (sum->values.size() != (*node)->value_count) {
      return std::unexpected(
          invalid_probability_error("Supply a value for every member, including zero-mass members."));
    }
    for (const MemberValue& value : sum->values) {
      if (auto member = model_check_member(**node, value.member); !member) return member;
      if (auto exact = model_check_exact_input(model, value.input_id); !exact) return exact;
    }
    return {};
  }
  const auto& table = std::get<variable_expr::ValueTable>(definition);
  // Preparation already found a listed atom and a readable input for every row of such a table, so
  // only the charges are left to make. They keep the budget's count the same whichever way the
  // table is checked.
  if (model.covered_value_tables.contains(&table)) {
    // The coverage check's charge for each row.
    for (std::size_t row = 0; row < table.entries.size(); ++row) {
      if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
    }
    return {};
  }
  // Coverage is judged before the inputs, so a row count that does not match is reported ahead of
  // a missing value.
  if (auto covered = probability_check_law_coverage(model, table.entries, budget); !covered) return covered;
  for (const LawEntry& entry : table.entries) {
    if (auto exact = model_check_exact_input(model, entry.input_id); !exact) return exact;
  }
  return {};
}

// Judges whether a specification can be accepted with the inputs known so far, by preparing a
// model and then dropping it. Faults that other inputs or more budget could cure are let through,
// and the rest are returned.
MathOutcome<void> probability_check_limits(const ProbabilitySpecification& specification,
                                           const nlohmann::json& input_statuses, ComputationBudget& budget) {
  if (auto valid = validate_probability_specification(specification); !valid) return valid;
  auto model = prepare_probability_model(specification, input_statuses, budget);
  if (!model) {
    // Inputs still unknown, or a model too large to prepare now, leave the
    // specification acceptable.
    const std::string& code = model.error().code;
    if (code == "missing_input" || code == "input_limit" || code == kCodeComputationLimit) return {};
    return std::unexpected(std::move(model.error()));
  }
  // Preparation checks only the variables that some event compares, so each declared variable is
  // checked here as well. A missing input is excused again, because preparation can succeed while
  // a variable's input is still unknown.
  for (const Variable& variable : specification.variables) {
    auto fits = probability_validate_variable_in_model(*model, variable.definition, budget);
    if (!fits && fits.error().code != "missing_input") return fits;
  }
  return {};
}

}  // namespace kelvra::core
