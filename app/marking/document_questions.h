#pragma once

// The registered operations the marker asks about an item of the working's
// document: whether a line follows from it, the
// typical slip behind a wrong line, whether a value solves it, the small
// steps between two lines, its solutions or expansion. None of them fails:
// a command that cannot answer gives a neutral answer, and the judging
// decides from the answers alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_ref.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"
#include "core/rational.h"
#include "core/steps/step_chain.h"

namespace kelvra::app {

// The answer of one relation question: the record's outcome word, its
// diagnostic code (the outcome when there is none, the error's code when the
// command failed) and the whole record (none on a failure), shared with the
// document that keeps it.
struct RelationAnswer {
  std::string outcome;
  std::string code;
  std::shared_ptr<const OperationRecord> record;

  // The record's JSON form (null on a failure), written where a stage keeps
  // it as a line's evidence.
  nlohmann::json reply() const;
  // The record's witness; null when it has none.
  const nlohmann::json& witness() const;
};

// The record's witness; null when there is no record or it has no witness.
const nlohmann::json& witness_of(const OperationRecord* record);

// The name of the step from the item to `conclusion`, when name_step gives one.
Task<std::optional<std::string>> ask_step_name(MarkerContext& context, const ItemRef& item,
                                               std::string conclusion);

// Counts one question, then asks check_identity with the context's answer
// flag and statement in force.
Task<RelationAnswer> check_relation(MarkerContext& context, const ItemRef& item, std::string conclusion,
                                     std::string relation);
Task<RelationAnswer> check_equivalent(MarkerContext& context, const ItemRef& item, std::string conclusion);

// The find_slip result object; its right line is kept only when it checks
// against the item under `relation`, else it is null.
Task<std::optional<core::JsonBox>> find_line_slip(MarkerContext& context, const ItemRef& item,
                                                     std::string conclusion, std::string relation, bool formula);

// The check_value result at the value, or null.
Task<core::JsonBox> check_item_value(MarkerContext& context, const ItemRef& item, core::BoundedRational value);

// The small_steps result when every link line of it checks as equivalent to
// the item; none otherwise or when it has no links.
Task<std::optional<nlohmann::json>> find_small_steps(MarkerContext& context, const ItemRef& item,
                                                     std::string conclusion, std::optional<std::string> student);
// The chain when every link line of it checks as equivalent to the item;
// none when it has no links. A link whose line is `established`, a text
// already established against the item, is not asked again.
Task<std::optional<core::StepChain>> check_small_step_links(MarkerContext& context, const ItemRef& item,
                                                           core::StepChain chain, std::string_view established = {});

// The item's solutions from solve: the solution set's word, the unknown's
// name and the exact value of each solution in its JSON form; none when the
// result lacks one of them.
struct ItemSolutions {
  std::string set;
  std::string symbol;
  std::vector<core::JsonBox> values;
};
Task<std::optional<ItemSolutions>> solve_item(MarkerContext& context, const ItemRef& item);

// {kind "solutions", set, symbol, values} from solve, or {kind
// "expression", latex} from expand; none when the result lacks its parts.
Task<std::optional<core::JsonBox>> solve_or_expand(MarkerContext& context, const ItemRef& item, bool solve);

// The text after the first ":" of a symbol id, the whole id without one,
// empty for a value that is no text.
std::string symbol_name_of_id(const nlohmann::json& symbol_id);

}  // namespace kelvra::app
