#include "core/probability/walk.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/counting/traversal.h"
#include "core/counting/unranking.h"
#include "core/probability/errors.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"

namespace kelvra::core {

namespace {

constexpr std::string_view kWalkLimitMessage = "This traversal reached 100,000 candidates.";

// The charges of one candidate, before anything else is done with it: three
// integer operations, the budget check, one of the computation's shared
// candidates. `limit_message` names the walk that ran out.
MathOutcome<void> walk_charge_candidate(ComputationBudget& budget, std::string_view limit_message) {
  if (auto charged = count_integer_operations(budget, kProbabilityWalkCandidateCharge); !charged) {
    return charged;
  }
  if (budget.candidates >= kBudgetCandidateLimit) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, limit_message));
  }
  ++budget.candidates;
  return {};
}

// The mass of each visited outcome: one division for a uniform law, made
// once for the whole walk, else a row of the law table.
class WalkMasses {
 public:
  static MathOutcome<WalkMasses> start(const ProbabilityModel& model) {
    WalkMasses masses(model);
    if (!probability_model_has_law(model)) {
      auto uniform = probability_outcome_mass(model, nlohmann::json());
      if (!uniform) return std::unexpected(std::move(uniform.error()));
      masses.uniform_ = std::move(*uniform);
    }
    return masses;
  }

  MathOutcome<void> visit(const nlohmann::json& outcome, ComputationBudget& budget,
                          const ProbabilityOutcomeStep& step) const {
    if (uniform_) return step(outcome, *uniform_, budget);
    auto mass = probability_law_row_mass(*model_, outcome);
    if (!mass) return std::unexpected(std::move(mass.error()));
    return step(outcome, **mass, budget);
  }

  // The same mass for the listed atom at `rank`: its row found by its place
  // where the model keeps it so, else by its written outcome.
  MathOutcome<void> visit_atom(std::size_t rank, ComputationBudget& budget, const ProbabilityAtomStep& step) const {
    if (uniform_) return step(rank, *uniform_, budget);
    if (rank < model_->atom_law_rows.size()) {
      if (const BoundedRational* row = model_->atom_law_rows[rank]) return step(rank, *row, budget);
    }
    const auto& atoms = std::get<space::Atoms>(model_->specification->space).outcomes;
    auto mass = probability_law_row_mass(*model_, probability_atom_outcome(atoms[rank].id));
    if (!mass) return std::unexpected(std::move(mass.error()));
    return step(rank, **mass, budget);
  }

 private:
  explicit WalkMasses(const ProbabilityModel& model) : model_(&model) {}
  const ProbabilityModel* model_;
  std::optional<BoundedRational> uniform_;
};

// The written outcome of an arrangement, kept from one visited outcome to
// the next: neighbouring outcomes share most positions, so only the
// positions whose value index changed get a new written form. Steps copy
// what they keep, so the one value may change once a step has returned.
class WalkArrangementOutcome {
 public:
  explicit WalkArrangementOutcome(const ResolvedArrangement& arrangement) : arrangement_(&arrangement) {}

  const nlohmann::json& show(std::vector<std::uint64_t>&& values) {
    auto& entries = written_.get_ref<nlohmann::json::array_t&>();
    if (values.size() != shown_.size()) {
      written_ = collect_ordered_values(*arrangement_, std::span<const std::uint64_t>(values));
    } else {
      for (std::size_t position = 0; position < values.size(); ++position) {
        if (values[position] != shown_[position]) {
          entries[position] = counting_member_value(*arrangement_, values[position]);
        }
      }
    }
    shown_ = std::move(values);
    return written_;
  }

 private:
  const ResolvedArrangement* arrangement_;
  std::vector<std::uint64_t> shown_;
  nlohmann::json written_ = nlohmann::json::array();
};

MathOutcome<void> walk_plain(const ProbabilityModel& model, ComputationBudget& budget,
                             const ProbabilityOutcomeStep& step) {
  auto masses = WalkMasses::start(model);
  if (!masses) return std::unexpected(std::move(masses.error()));
  // A root that is one arrangement is unranked as probability_outcome_at
  // does, with the same charges, into the kept outcome.
  const auto* root = model.counting_root ? std::get_if<resolved_choice::Arrangement>(&*model.counting_root) : nullptr;
  std::optional<WalkArrangementOutcome> kept;
  if (root != nullptr) kept.emplace(root->arrangement);
  for (mpz_class rank = 0; rank < model.cardinality; ++rank) {
    if (auto charged = walk_charge_candidate(budget, kWalkLimitMessage); !charged) {
      return charged;
    }
    if (kept) {
      auto values = counting_unrank_arrangement(root->arrangement, rank, budget);
      if (!values) return std::unexpected(std::move(values.error()));
      if (!*values) return std::unexpected(error_missing_canonical_outcome());
      if (auto visited = masses->visit(kept->show(std::move(**values)), budget, step); !visited) return visited;
      continue;
    }
    auto outcome = probability_outcome_at(model, rank, budget);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (!*outcome) return std::unexpected(error_missing_canonical_outcome());
    if (auto visited = masses->visit(**outcome, budget, step); !visited) return visited;
  }
  return {};
}

// A constrained root: every base arrangement is a candidate, and only those
// that satisfy the condition reach the step.
MathOutcome<void> walk_filtered(const ProbabilityModel& model, const resolved_choice::Constrained& root,
                                ComputationBudget& budget, const ProbabilityOutcomeStep& step) {
  const auto* base = std::get_if<resolved_choice::Arrangement>(&*root.base);
  if (base == nullptr) return std::unexpected(invalid_probability_error("Unsupported filtered shape."));
  auto base_size = counting_choice_size(*root.base, counting_count_cap(), budget);
  if (!base_size) return std::unexpected(std::move(base_size.error()));
  auto masses = WalkMasses::start(model);
  if (!masses) return std::unexpected(std::move(masses.error()));
  WalkArrangementOutcome outcome(base->arrangement);
  for (mpz_class rank = 0; rank < *base_size; ++rank) {
    if (auto charged = walk_charge_candidate(budget, "The predicate scan reached 100,000 candidates."); !charged) {
      return charged;
    }
    auto arrangement = counting_unrank_arrangement(base->arrangement, rank, budget);
    if (!arrangement) return std::unexpected(std::move(arrangement.error()));
    if (!*arrangement) return std::unexpected(error_missing_canonical_outcome());
    auto holds = event_holds_on_outcome(root.predicate, **arrangement, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    if (!*holds) continue;
    if (auto visited = masses->visit(outcome.show(std::move(**arrangement)), budget, step); !visited) return visited;
  }
  return {};
}

}  // namespace

MathOutcome<std::optional<nlohmann::json>> probability_outcome_at(const ProbabilityModel& model, const mpz_class& rank,
                                                                  ComputationBudget& budget) {
  if (model.counting_root) return counting_enumerate_outcomes(*model.counting_root, rank, budget);
  const auto& atoms = std::get<space::Atoms>(model.specification->space).outcomes;
  if (sgn(rank) < 0 || rank >= atoms.size()) return std::optional<nlohmann::json>();
  return std::optional<nlohmann::json>(probability_atom_outcome(atoms[rank.get_ui()].id));
}

MathOutcome<void> probability_scan_outcomes(const ProbabilityModel& model, ComputationBudget& budget,
                                            const ProbabilityOutcomeStep& step) {
  if (model.counting_root) {
    if (const auto* constrained = std::get_if<resolved_choice::Constrained>(&*model.counting_root)) {
      return walk_filtered(model, *constrained, budget, step);
    }
  }
  return walk_plain(model, budget, step);
}

bool probability_space_lists_atoms(const ProbabilityModel& model) {
  if (model.counting_root) return false;
  // Each identity keeps one place, so a list with one listed twice has
  // fewer places than atoms.
  return model.atom_ranks.size() == std::get<space::Atoms>(model.specification->space).outcomes.size();
}

MathOutcome<void> probability_scan_atoms(const ProbabilityModel& model, ComputationBudget& budget,
                                         const ProbabilityAtomStep& step) {
  auto masses = WalkMasses::start(model);
  if (!masses) return std::unexpected(std::move(masses.error()));
  const std::size_t count = std::get<space::Atoms>(model.specification->space).outcomes.size();
  for (std::size_t rank = 0; rank < count; ++rank) {
    if (auto charged = walk_charge_candidate(budget, kWalkLimitMessage); !charged) {
      return charged;
    }
    if (auto visited = masses->visit_atom(rank, budget, step); !visited) return visited;
  }
  return {};
}

MathError error_missing_canonical_outcome() { return invalid_probability_error("Missing canonical outcome."); }

}  // namespace kelvra::core
