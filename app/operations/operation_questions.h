#pragma once

// The registered operations the working checker asks, as typed calls: each
// question names the item version it is about and carries its arguments as
// values, and each answer holds what the checker reads of the record, read
// once here. The record itself is shared, not copied, so a checker that
// keeps it as a line's evidence keeps the very record run_math_operation
// would answer for the same request.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/operations/operation_record.h"
#include "core/comparison/condition_lines.h"
#include "core/json/json_box.h"
#include "core/rational.h"

namespace kelvra::app {

// check_identity: does `conclusion` follow from the item under `relation`
// (left out: "equivalent"), with the exercise's answer flag and the
// statement in force (an interval, or a condition on the letter) as the step
// handler sends them.
struct IdentityQuestion {
  ItemNaming item;
  std::string conclusion;
  std::optional<std::string> relation;
  std::optional<bool> answer;
  std::optional<std::string> interval;
  // The interval read as conditions on the letter, when it is one.
  std::optional<core::LetterCondition> condition = std::nullopt;
};

// The outcome word (empty when the record has none), the diagnostic's code
// (empty when none) and the whole record.
struct IdentityAnswer {
  std::string outcome;
  std::string diagnostic_code;
  std::shared_ptr<const OperationRecord> record;
};

// find_slip: which typical slip turns the item into `conclusion`; `formula`
// asks for the quadratic formula's slips only.
struct SlipQuestion {
  ItemNaming item;
  std::string conclusion;
  bool formula = false;
};

// The slip found (the record's result object) and its right line, when it
// has one as text.
struct SlipAnswer {
  core::JsonBox slip;
  std::optional<std::string> right;
};

// check_value: the item at a candidate value.
struct ValueQuestion {
  ItemNaming item;
  core::BoundedRational value;
};

// small_steps: the small steps from the item to `conclusion`, marked against
// the student's own line when there is one.
struct SmallStepsQuestion {
  ItemNaming item;
  std::string conclusion;
  std::optional<std::string> student;
};

// The chain (the record's result) and the text of each of its links' lines,
// in order; a link without a text line is left out of `link_lines`.
struct SmallStepsAnswer {
  core::JsonBox chain;
  std::vector<std::string> link_lines;
  bool has_links = false;
};

// name_step: the name of the step from the item to `conclusion`.
struct NameStepQuestion {
  ItemNaming item;
  std::string conclusion;
};

// solve and expand take nothing but the item.
struct SolveQuestion {
  ItemNaming item;
};

// The solution set's word, the target letter's id and the exact value of
// each solution, in order; none when the record lacks one of them or a
// solution is not rational.
struct SolveAnswer {
  std::string set;
  std::string target_symbol_id;
  std::vector<core::JsonBox> rational_values;
};

struct ExpandQuestion {
  ItemNaming item;
};

// Each question run on the state in its notation, through the same handler
// run_math_operation runs. A refused request is the error; the answers of
// the other questions are none when the record holds no such result.
// With `kept`, an identity check asked before on the same document version
// (by the checker or by the step handler) is answered as it was.
Result<IdentityAnswer> ask_identity_question(const MathDocumentState& state, const IdentityQuestion& question,
                                             KeptIdentityChecks* kept);
Result<std::optional<SlipAnswer>> ask_slip_question(const MathDocumentState& state, const SlipQuestion& question);
Result<core::JsonBox> ask_value_question(const MathDocumentState& state, const ValueQuestion& question);
Result<std::optional<SmallStepsAnswer>> ask_small_steps_question(const MathDocumentState& state,
                                                                 const SmallStepsQuestion& question);
Result<std::optional<std::string>> ask_name_step_question(const MathDocumentState& state,
                                                          const NameStepQuestion& question);
Result<std::optional<SolveAnswer>> ask_solve_question(const MathDocumentState& state, const SolveQuestion& question);
// The expanded form's shown text.
Result<std::optional<std::string>> ask_expand_question(const MathDocumentState& state, const ExpandQuestion& question);

// What names an identity question among those asked of one document,
// whatever its version: the item and the arguments, each text by its
// length and bytes.
std::string identity_question_key(const IdentityQuestion& question);

}  // namespace kelvra::app
