#include "app/scalar_items/evaluation.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <variant>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "app/store/receipts.h"
#include "core/algebra/scalar_solve.h"
#include "core/algebra/scalar_solve_json.h"
#include "core/conditions.h"
#include "core/json/member.h"
#include "core/text/length_prefixed.h"
#include "core/text/text_memo.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

ScalarEvaluation evaluation_of(core::ScalarSolution solution) {
  ScalarEvaluation evaluation;
  evaluation.target_symbol_id = std::move(solution.target_id);
  evaluation.target_name = std::move(solution.target_name);
  evaluation.notation = std::move(solution.item_latex);
  evaluation.result = std::move(solution.analysis);
  evaluation.left = std::move(solution.left_analysis);
  evaluation.right = std::move(solution.right_analysis);
  evaluation.evaluation = std::move(solution.value_at_point);
  evaluation.exact_solutions = std::move(solution.solutions);
  evaluation.verification = std::move(solution.check_lines);
  return evaluation;
}

// Whether an assumption holds under the given values; each check costs one
// unit of the run's expansion counter besides what deciding it costs.
core::MathOutcome<core::ConditionOutcome> scalar_check_assumption(const core::ScalarItem& assumption,
                                                                  const core::ScalarContext& values,
                                                                  std::uint64_t& counter) {
  if (auto charged = core::charge_work(counter, 1); !charged) return std::unexpected(std::move(charged.error()));
  return core::scalar_decide_condition(assumption, values, counter);
}

// A prepared evaluation, shared by every question that uses it, and the work
// its preparation was charged.
struct PreparedEvaluation {
  std::shared_ptr<const ScalarEvaluation> evaluation;
  std::uint64_t work = 0;
};

void mix(std::size_t& hash, std::size_t part) { hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); }

// A number hashed by its value whatever its kind, as 2 and 2.0 compare
// equal.
std::size_t number_hash(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return std::hash<std::uint64_t>{}(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::hash<std::int64_t>{}(value.get<std::int64_t>());
  const double number = value.get<double>();
  constexpr double kIntegralLimit = 9.0e18;
  if (std::trunc(number) == number && std::abs(number) < kIntegralLimit) {
    return std::hash<std::int64_t>{}(static_cast<std::int64_t>(number));
  }
  return std::hash<double>{}(number);
}

// A hash of a value's keys, texts, numbers and shape, alike for values
// that compare equal. The library's own hash builds a text for every
// member it walks, which cost more than the rest of a kept evaluation's
// lookup.
void mix_json(std::size_t& hash, const nlohmann::json& value) {
  if (value.is_number()) {
    mix(hash, number_hash(value));
    return;
  }
  mix(hash, static_cast<std::size_t>(value.type()));
  if (value.is_object()) {
    for (auto member = value.begin(); member != value.end(); ++member) {
      mix(hash, std::hash<std::string_view>{}(member.key()));
      mix_json(hash, member.value());
    }
  } else if (value.is_array()) {
    for (const nlohmann::json& element : value) mix_json(hash, element);
  } else if (value.is_string()) {
    mix(hash, std::hash<std::string_view>{}(value.get_ref<const std::string&>()));
  } else if (value.is_boolean()) {
    mix(hash, value.get<bool>() ? 1 : 0);
  }
}

void mix_text(std::size_t& hash, std::string_view text) { mix(hash, std::hash<std::string_view>{}(text)); }

// The lowest word of each part and their signs: equal rationals mix alike,
// and the memo compares the values themselves.
void mix_rational(std::size_t& hash, const core::BoundedRational& value) {
  mix(hash, mpz_get_ui(value.numerator().get_mpz_t()));
  mix(hash, static_cast<std::size_t>(sgn(value.numerator()) + 1));
  mix(hash, mpz_get_ui(value.denominator().get_mpz_t()));
}

// A hash of a read expression's every node, alike for equal expressions.
void mix_expr(std::size_t& hash, const core::Expr& node) {
  namespace expr = core::expr;
  mix(hash, node.index());
  std::visit(
      [&]<typename V>(const V& v) {
        if constexpr (std::is_same_v<V, expr::Rational>) {
          mix_rational(hash, v.value);
        } else if constexpr (std::is_same_v<V, expr::Symbol>) {
          mix_text(hash, v.id);
        } else if constexpr (std::is_same_v<V, expr::Constant>) {
          mix_text(hash, v.name);
        } else if constexpr (std::is_same_v<V, expr::Call>) {
          mix_text(hash, v.function);
        } else if constexpr (std::is_same_v<V, expr::Trig> || std::is_same_v<V, expr::Real>) {
          mix_text(hash, v.function);
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          mix(hash, static_cast<std::size_t>(v.exponent));
        } else if constexpr (std::is_same_v<V, expr::Derivative>) {
          // Its parts are no children of the tree walk below.
          mix_text(hash, v.by);
          mix(hash, v.order);
          mix_expr(hash, *v.of);
          if (v.at) mix_expr(hash, **v.at);
        }
      },
      node.variant());
  for (const core::Expr* child : core::expr_children(node)) mix_expr(hash, *child);
}

std::size_t item_hash(const core::ScalarItem& item) {
  std::size_t hash = item.index();
  std::visit(
      [&]<typename V>(const V& v) {
        if constexpr (std::is_same_v<V, core::item::Relation>) {
          mix_text(hash, v.op);
        } else if constexpr (std::is_same_v<V, core::item::FunctionDefinition>) {
          mix_text(hash, v.function);
          mix_text(hash, v.argument);
        } else if constexpr (std::is_same_v<V, core::item::Joined>) {
          mix_text(hash, v.joiner);
          for (const core::ScalarRelation& relation : v.relations) mix_text(hash, relation.op);
        }
      },
      item);
  for (const core::Expr* expression : core::scalar_item_expressions(item)) mix_expr(hash, *expression);
  return hash;
}

std::size_t what_hash(const nlohmann::json& meaning) {
  std::size_t hash = 0;
  mix_json(hash, meaning);
  return hash;
}
std::size_t what_hash(const core::ScalarItem& item) { return item_hash(item); }
std::size_t what_hash(const std::string& text) { return std::hash<std::string_view>{}(text); }

// Prepared evaluations by what they were prepared from (a `What`: a meaning
// value, a read statement, a scope and text) and the context's parts.
// Looking one up hashes and compares them in place, so a hit costs no copy
// of them.
template <typename What>
class PreparedEvaluationMemo {
 public:
  // Computed once per question and handed to both `find` and `keep`.
  static std::size_t hash_of(const What& what, const Context& context) {
    std::size_t hash = what_hash(what);
    for (const nlohmann::json& value : context.given_values) mix_json(hash, value);
    if (context.evaluation_argument) {
      mix_json(hash, *context.evaluation_argument);
    } else {
      mix(hash, 1);
    }
    mix(hash, context.target_symbol_id ? std::hash<std::string>{}(*context.target_symbol_id) : 2);
    mix(hash, static_cast<std::size_t>(context.domain));
    return hash;
  }

  std::optional<PreparedEvaluation> find(const What& what, const Context& context, std::size_t hash) {
    const std::lock_guard lock(mutex_);
    const auto [first, last] = kept_.equal_range(hash);
    for (auto entry = first; entry != last; ++entry) {
      if (entry->second.key.matches(what, context)) return entry->second.prepared;
    }
    return std::nullopt;
  }

  void keep(What what, const Context& context, std::size_t hash, PreparedEvaluation prepared) {
    Entry entry{Key{std::move(what), context.given_values, context.evaluation_argument, context.target_symbol_id,
                    context.domain},
                std::move(prepared)};
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= core::kTextMemoSize) kept_.clear();
    kept_.emplace(hash, std::move(entry));
  }

 private:
  struct Key {
    What what;
    std::vector<nlohmann::json> given_values;
    std::optional<core::JsonBox> evaluation_argument;
    std::optional<std::string> target_symbol_id;
    core::Domain domain = core::Domain::Real;

    bool matches(const What& other, const Context& context) const {
      return domain == context.domain && target_symbol_id == context.target_symbol_id && what == other &&
             given_values == context.given_values && evaluation_argument == context.evaluation_argument;
    }
  };
  struct Entry {
    Key key;
    PreparedEvaluation prepared;
  };

  std::mutex mutex_;
  std::unordered_multimap<std::size_t, Entry> kept_;
};

// The preparation proper, after the refusals that need no computation;
// `read` is the meaning value as read, when the caller has it.
Result<ScalarEvaluation> solve_in_context(const nlohmann::json* meaning, const core::ScalarItem* read,
                                          const Context& context, std::uint64_t& counter);

// The evaluations kept by the statement they were prepared from, as read.
// The preparation is a pure function of the statement and the context's
// values, domain and target, and the working checker prepares the same
// statement in the same context for every question it asks.
PreparedEvaluationMemo<core::ScalarItem>& read_memo() {
  static PreparedEvaluationMemo<core::ScalarItem> memo;
  return memo;
}

// The same by the meaning value, for a caller that has only the value: a
// value found there needs no reading.
PreparedEvaluationMemo<nlohmann::json>& meaning_memo() {
  static PreparedEvaluationMemo<nlohmann::json> memo;
  return memo;
}

// The evaluations of statements read from a text, kept again by the scope
// and the text: reading a text under a scope is a pure function of the two,
// so they name the statement as its reading would.
PreparedEvaluationMemo<std::string>& text_memo() {
  static PreparedEvaluationMemo<std::string> memo;
  return memo;
}

// The refusals of a preparation that need no computation.
Result<void> refuse_preparation(const Item& item, const Context& context) {
  if (item.interpretation_diagnostic && item.interpretation_diagnostic->code == "source_review_required") {
    return std::unexpected(*item.interpretation_diagnostic);
  }
  if (!context.assumptions.empty()) {
    return std::unexpected(new_app_error("constraint_unavailable",
                                         "Constraint-aware solving requires a later profile; the assumptions remain "
                                         "attached."));
  }
  return {};
}

// A prepared evaluation kept with the work it cost: that work is charged to
// the run each time it is used, so the run's limit falls as it would.
Result<std::shared_ptr<const ScalarEvaluation>> charged(PreparedEvaluation prepared, std::uint64_t& counter) {
  if (auto charged = core::charge_work(counter, prepared.work); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  return std::move(prepared.evaluation);
}

// The evaluation of the statement `read`, after the refusals; `meaning`, when
// set, is its meaning value, read as `read`.
Result<PreparedEvaluation> prepare_read(const nlohmann::json* meaning, const core::ScalarItem& read,
                                        const Context& context) {
  PreparedEvaluationMemo<core::ScalarItem>& memo = read_memo();
  const std::size_t hash = PreparedEvaluationMemo<core::ScalarItem>::hash_of(read, context);
  if (std::optional<PreparedEvaluation> prepared = memo.find(read, context, hash)) return std::move(*prepared);
  std::uint64_t work = 0;
  auto evaluation = solve_in_context(meaning, &read, context, work);
  if (!evaluation) return std::unexpected(std::move(evaluation.error()));
  PreparedEvaluation prepared{std::make_shared<const ScalarEvaluation>(std::move(*evaluation)), work};
  memo.keep(read, context, hash, prepared);
  return prepared;
}

Result<std::shared_ptr<const ScalarEvaluation>> share_read_evaluation(const Item& item, const core::ScalarItem& read,
                                                                      const Context& context,
                                                                      std::uint64_t& counter) {
  if (auto refused = refuse_preparation(item, context); !refused) return std::unexpected(std::move(refused.error()));
  auto prepared = prepare_read(nullptr, read, context);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  return charged(std::move(*prepared), counter);
}

// `meaning` is null for an item without one.
Result<std::shared_ptr<const ScalarEvaluation>> share_meaning_evaluation(const Item& item,
                                                                         const nlohmann::json* meaning,
                                                                         const Context& context,
                                                                         std::uint64_t& counter) {
  if (auto refused = refuse_preparation(item, context); !refused) return std::unexpected(std::move(refused.error()));
  std::uint64_t unused = 0;
  // Without a meaning, or with one that does not read, the preparation
  // fails with the first of its failures.
  if (meaning == nullptr) return std::unexpected(solve_in_context(nullptr, nullptr, context, unused).error());
  PreparedEvaluationMemo<nlohmann::json>& memo = meaning_memo();
  const std::size_t hash = PreparedEvaluationMemo<nlohmann::json>::hash_of(*meaning, context);
  std::optional<PreparedEvaluation> prepared = memo.find(*meaning, context, hash);
  if (!prepared) {
    auto read = read_scalar_meaning(meaning);
    if (!read) return std::unexpected(solve_in_context(meaning, nullptr, context, unused).error());
    auto made = prepare_read(meaning, *read, context);
    if (!made) return std::unexpected(std::move(made.error()));
    prepared = std::move(*made);
    memo.keep(*meaning, context, hash, *prepared);
  }
  return charged(std::move(*prepared), counter);
}

}  // namespace

EquationSolution wire_equation_solution(ScalarEvaluation evaluation) {
  return EquationSolution{std::move(evaluation.target_symbol_id),
                          std::move(evaluation.target_name),
                          std::move(evaluation.notation),
                          std::move(evaluation.result),
                          std::move(evaluation.left),
                          std::move(evaluation.right),
                          std::move(evaluation.evaluation),
                          core::write_json_box(evaluation.exact_solutions),
                          std::move(evaluation.verification)};
}

nlohmann::json wire_write_equation_solution_value(const ScalarEvaluation& evaluation) {
  return wire_write_equation_solution_value(wire_equation_solution(evaluation));
}

Result<std::vector<std::pair<std::string, core::BoundedRational>>> read_given_value_pairs(
    const std::vector<nlohmann::json>& entries) {
  std::vector<std::pair<std::string, core::BoundedRational>> pairs;
  for (const nlohmann::json& entry : entries) {
    auto symbol_id = require_text_field(entry, "symbolId");
    if (!symbol_id) return std::unexpected(std::move(symbol_id.error()));
    // The reader's own wording names JSON internals the student never sees.
    const nlohmann::json* value = core::json_member(entry, "value");
    if (value == nullptr) return std::unexpected(invalid_data_error());
    auto exact = core::wire_read_rational_struct_value(*value);
    if (!exact) return std::unexpected(invalid_data_error());
    pairs.emplace_back(std::move(*symbol_id), std::move(*exact));
  }
  return pairs;
}

Result<core::ScalarContext> read_given_values(const std::vector<nlohmann::json>& given_values) {
  auto pairs = read_given_value_pairs(given_values);
  if (!pairs) return std::unexpected(std::move(pairs.error()));
  core::ScalarContext values;
  for (auto& [symbol_id, value] : *pairs) values.insert_or_assign(std::move(symbol_id), std::move(value));
  return values;
}

Result<std::shared_ptr<const ScalarEvaluation>> share_scalar_evaluation(const Item& item, const Context& context,
                                                                        std::uint64_t& counter) {
  // A meaning that keeps the statement it was written from is prepared from
  // that statement, as its JSON would read.
  if (item.meaning && item.meaning->kept_scalar()) {
    return share_read_evaluation(item, *item.meaning->kept_scalar(), context, counter);
  }
  return share_meaning_evaluation(item, item.meaning ? &**item.meaning : nullptr, context, counter);
}

Result<std::shared_ptr<const ScalarEvaluation>> share_scalar_evaluation(const Item& item, const nlohmann::json& meaning,
                                                                        const Context& context,
                                                                        std::uint64_t& counter) {
  return share_meaning_evaluation(item, &meaning, context, counter);
}

Result<std::shared_ptr<const ScalarEvaluation>> share_scalar_evaluation(const Item& item, const core::ScalarItem& read,
                                                                        const Context& context,
                                                                        std::uint64_t& counter) {
  return share_read_evaluation(item, read, context, counter);
}

Result<std::shared_ptr<const ScalarEvaluation>> share_text_evaluation(const Item& item, std::string_view text,
                                                                      const core::ScalarItem& read,
                                                                      const Context& context, std::uint64_t& counter) {
  if (auto refused = refuse_preparation(item, context); !refused) return std::unexpected(std::move(refused.error()));
  std::string key;
  core::append_length_prefixed(key, item.scope_id);
  key.append(text);
  PreparedEvaluationMemo<std::string>& memo = text_memo();
  const std::size_t hash = PreparedEvaluationMemo<std::string>::hash_of(key, context);
  std::optional<PreparedEvaluation> prepared = memo.find(key, context, hash);
  if (!prepared) {
    // A text not seen before is prepared by its reading, so that it meets
    // a statement of the same reading prepared before or after it.
    auto made = prepare_read(nullptr, read, context);
    if (!made) return std::unexpected(std::move(made.error()));
    prepared = std::move(*made);
    memo.keep(std::move(key), context, hash, *prepared);
  }
  return charged(std::move(*prepared), counter);
}

Result<ScalarEvaluation> prepare_scalar_evaluation(const Item& item, const Context& context, std::uint64_t& counter) {
  auto shared = share_scalar_evaluation(item, context, counter);
  if (!shared) return std::unexpected(std::move(shared.error()));
  return **shared;
}

namespace {

Result<ScalarEvaluation> solve_in_context(const nlohmann::json* meaning_value, const core::ScalarItem* read,
                                          const Context& context, std::uint64_t& counter) {
  auto values = read_given_values(context.given_values);
  if (!values) return std::unexpected(std::move(values.error()));
  std::optional<core::BoundedRational> argument;
  if (context.evaluation_argument) {
    const nlohmann::json* value = core::json_member(*context.evaluation_argument, "value");
    if (value == nullptr) return std::unexpected(invalid_data_error());
    auto exact = core::wire_read_rational_struct_value(*value);
    if (!exact) return std::unexpected(invalid_data_error());
    argument = std::move(*exact);
  }
  std::optional<core::ScalarItem> read_back;
  if (read == nullptr) {
    auto meaning = read_scalar_meaning(meaning_value);
    if (!meaning) return std::unexpected(std::move(meaning.error()));
    read = &read_back.emplace(std::move(*meaning));
  }
  auto solved = core::scalar_solve_equation(*read, context.target_symbol_id.value_or(std::string()), *values,
                                            context.domain, argument, counter);
  if (!solved) return std::unexpected(math_error_to_app_error(solved.error()));
  return evaluation_of(std::move(*solved));
}

}  // namespace

Result<std::shared_ptr<const ScalarEvaluation>> share_constrained_scalar_evaluation(const Item& item,
                                                                                    const Context& context,
                                                                                    const StateItems& items,
                                                                                    std::uint64_t& counter) {
  auto values = read_given_values(context.given_values);
  if (!values) return std::unexpected(std::move(values.error()));
  for (const ItemRef& ref : context.assumptions) {
    const Item* assumed = nullptr;
    for (const Item& candidate : items) {
      if (candidate.item_id == ref.item_id && candidate.id == ref.version_id && candidate.scope_id == item.scope_id) {
        assumed = &candidate;
        break;
      }
    }
    if (assumed == nullptr) {
      return std::unexpected(new_app_error("constraint_unavailable", "The recorded assumption is unavailable."));
    }
    auto meaning = read_scalar_item_meaning(*assumed);
    if (!meaning) return std::unexpected(std::move(meaning.error()));
    auto holds = scalar_check_assumption(*meaning, *values, counter);
    if (!holds) return std::unexpected(math_error_to_app_error(holds.error()));
    if (*holds == core::ConditionOutcome::kFalse) {
      return std::unexpected(
          new_app_error("inconsistent_context", "A supplied assumption is false under the recorded values."));
    }
    if (*holds == core::ConditionOutcome::kUndecided) {
      return std::unexpected(new_app_error("constraint_unavailable",
                                           "Constraint-aware solving is unavailable for this symbolic assumption."));
    }
  }
  if (context.assumptions.empty()) return share_scalar_evaluation(item, context, counter);
  Context unconstrained = context;
  unconstrained.assumptions.clear();
  return share_scalar_evaluation(item, unconstrained, counter);
}

Result<ScalarEvaluation> prepare_constrained_scalar_evaluation(const Item& item, const Context& context,
                                                               const StateItems& items, std::uint64_t& counter) {
  auto shared = share_constrained_scalar_evaluation(item, context, items, counter);
  if (!shared) return std::unexpected(std::move(shared.error()));
  return **shared;
}

}  // namespace kelvra::app
