#pragma once

// A scalar item prepared in its recorded context: its meaning read, its given
// values and evaluation argument made exact, and the exact engine's analysis,
// value at the argument and solutions for the target symbol. Assumptions are
// never used for solving: the plain preparation refuses them, the constrained
// one checks that each holds under the given values and then prepares as if
// there were none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/math_json.h"
#include "core/algebra/scalar_solve.h"
#include "core/expr.h"
#include "core/weigh.h"

namespace kelvra::app {

// The prepared evaluation: the members of an equation solution, with the
// solution set kept as the solving engine's record. Its wire form is the
// equation solution's, written only where an answer carries it.
struct ScalarEvaluation {
  std::string target_symbol_id;
  std::string target_name;
  std::string notation;
  core::MathResult result;
  std::optional<core::MathResult> left;
  std::optional<core::MathResult> right;
  std::optional<core::BoundedRational> evaluation;
  core::ScalarSolutionSet exact_solutions;
  std::vector<std::string> verification;

  friend bool operator==(const ScalarEvaluation&, const ScalarEvaluation&) = default;
};

// The equation solution an evaluation is written as, and its generic value.
EquationSolution wire_equation_solution(ScalarEvaluation evaluation);
nlohmann::json wire_write_equation_solution_value(const ScalarEvaluation& evaluation);

// The (symbol id, exact value) of each given value, in order. A missing
// `symbolId` is invalid_request "Missing symbolId."; a `value` that is no
// exact rational is invalid_data. The first failure is answered.
Result<std::vector<std::pair<std::string, core::BoundedRational>>> read_given_value_pairs(
    const std::vector<nlohmann::json>& entries);

// Symbol id → exact value, from the `givenValues` entries in order; a later
// entry for the same symbol wins.
Result<core::ScalarContext> read_given_values(const std::vector<nlohmann::json>& given_values);

// `counter` is the run's expansion counter, shared with everything else the
// run computes. The shared form hands out the kept evaluation itself, for
// callers that only read it: a question then copies none of it.
Result<ScalarEvaluation> prepare_scalar_evaluation(const Item& item, const Context& context, std::uint64_t& counter);
Result<std::shared_ptr<const ScalarEvaluation>> share_scalar_evaluation(const Item& item, const Context& context,
                                                                        std::uint64_t& counter);
// The evaluation of another meaning value in the item's place, as if the
// item held it: the item gives only its refusals, so a question about a
// statement the student wrote copies nothing of the item.
Result<std::shared_ptr<const ScalarEvaluation>> share_scalar_evaluation(const Item& item, const nlohmann::json& meaning,
                                                                        const Context& context,
                                                                        std::uint64_t& counter);
// The same for a statement already read, prepared from `read` itself
// without a meaning value written for it.
Result<std::shared_ptr<const ScalarEvaluation>> share_scalar_evaluation(const Item& item, const core::ScalarItem& read,
                                                                        const Context& context,
                                                                        std::uint64_t& counter);

// The same for the statement `read` from `text` under the item's scope: it
// is kept by the scope and the text as well, which give the statement, so a
// text asked again is found without writing its meaning value.
Result<std::shared_ptr<const ScalarEvaluation>> share_text_evaluation(const Item& item, std::string_view text,
                                                                      const core::ScalarItem& read,
                                                                      const Context& context, std::uint64_t& counter);

// `items` are the document's item versions, where the assumptions are found.
Result<ScalarEvaluation> prepare_constrained_scalar_evaluation(const Item& item, const Context& context,
                                                               const StateItems& items,
                                                               std::uint64_t& counter);
Result<std::shared_ptr<const ScalarEvaluation>> share_constrained_scalar_evaluation(const Item& item,
                                                                                    const Context& context,
                                                                                    const StateItems& items,
                                                                                    std::uint64_t& counter);

}  // namespace kelvra::app
