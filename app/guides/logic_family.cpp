/*
 * Runs logic operations on a captured argument and on proposed variants of it. bind_case reads the
 * proof input from the anchor, replaces premises or goal, and writes the result back as the
 * `kernel` of the case's own snapshot; evaluate_case reads that kernel again for each case and
 * hands it to the truth table, model or proof engine. The proposal's raw values travel in the
 * snapshot too, because evaluate_model takes its interpretation from there. The engines draw on
 * the one `visits` budget of the GuideComputation, so earlier cases leave less for later ones.
 */
#include "app/guides/logic_family.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/logic/profile.h"
#include "app/foundation/logic/review_helpers.h"
#include "app/identity/logic.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"
#include "core/logic/countermodel_search.h"
#include "core/logic/formula_reader.h"
#include "core/logic/model_evaluation.h"
#include "core/logic/proof_kernel.h"
#include "core/logic/truth_table.h"
#include "core/wire/logic_json.h"
#include "core/wire/proof_json.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;
namespace logic = core::logic;

constexpr std::string_view kLogicCurrentCase = "current";
// An id listed here passes check_operations, but it also needs a branch in evaluate_logic_case;
// without one, its cases end with "Unknown logic guide operation."
constexpr std::array<std::string_view, 5> kLogicGuideOperations = {"describe", "truth_table", "propose_step",
                                                                    "evaluate_model", "find_countermodel"};
constexpr std::array<std::string_view, 3> kLogicCaseFields = {"premises", "goal", "interpretation"};
constexpr std::string_view kProposedStepText = "Proposed rule application checks against the captured proof.";

AppError logic_format_error(std::string_view message) { return new_app_error("invalid_guide_format", message); }

// Used both on the anchor and on a bound case, so what bind_case writes must be readable here. The
// reader's own error is replaced by the general one for invalid data.
Result<logic::ProofInput> read_case_kernel(const json& snapshot) {
  auto input = core::wire_read_proof_input_value(core::json_member_or_null(snapshot, "kernel"));
  if (!input) return std::unexpected(invalid_data_error());
  return std::move(*input);
}

Result<core::Interpretation> read_interpretation(const json& value) {
  auto interpretation = core::wire_read_interpretation_value(value);
  if (!interpretation) return std::unexpected(invalid_data_error());
  return std::move(*interpretation);
}

// A premise list replaces the captured premises under keys of its own; any
// other value keeps them.
Result<void> bind_case_premises(logic::ProofInput& input, const json& premises, std::string_view case_id) {
  // An absent field arrives as null and ends here too, so the captured premises stay as they are.
  // An empty list goes on and removes them all.
  if (!premises.is_array()) return {};
  if (premises.size() > kLogicArgumentPremisesMax) return std::unexpected(logic_format_error("Use at most 16 premises."));
  // Collected apart from the input and moved in only when all have been read, so a bad third
  // premise doesn't leave two new ones behind.
  std::map<std::string, logic::Formula> read;
  for (std::size_t index = 0; index < premises.size(); ++index) {
    const json& premise = premises[index];
    if (!premise.is_string()) return std::unexpected(logic_format_error("Write a formula for each premise."));
    const std::string position = std::to_string(index);
    // The last argument sets the readings apart: premise 0 of case2 is read under "case2:0" and
    // its goal under "case2:goal". The empty braces mean that no variable is in scope from
    // outside.
    auto formula = logic::logic_read_formula(premise.get_ref<const std::string&>(), input.signature, {},
                                             std::string(case_id) + ":" + position);
    if (!formula) return std::unexpected(math_error_to_app_error(formula.error()));
    // Keyed by position and not by content, so the same formula given twice stays as two premises,
    // "case:0" and "case:1".
    read.insert_or_assign("case:" + position, std::move(*formula));
  }
  input.premises = std::move(read);
  return {};
}

// Absent keeps the captured goal, null removes it, a text replaces it.
Result<void> bind_case_goal(logic::ProofInput& input, const json* goal, std::string_view case_id) {
  // The goal comes as a pointer because absence and null mean different things here; for premises
  // both mean "keep", so a plain reference is enough there.
  if (goal == nullptr) return {};
  if (goal->is_null()) {
    input.goal.reset();
    return {};
  }
  if (!goal->is_string()) return std::unexpected(logic_format_error("Write the goal formula."));
  // Read against the captured signature, which a case can't change: kLogicCaseFields has no field
  // for it.
  auto formula = logic::logic_read_formula(goal->get_ref<const std::string&>(), input.signature, {},
                                           std::string(case_id) + ":goal");
  if (!formula) return std::unexpected(math_error_to_app_error(formula.error()));
  input.goal = std::move(*formula);
  return {};
}

// The engines take the premises in the order of their keys.
std::vector<logic::Formula> premise_formulas(const logic::ProofInput& input) {
  std::vector<logic::Formula> premises;
  premises.reserve(input.premises.size());
  for (const auto& [key, formula] : input.premises) premises.push_back(formula);
  return premises;
}

// The evidence of a describe card. A missing goal is written as null, so the four members are
// present in each description.
json describe_argument(const logic::ProofInput& input) {
  json signature = json::array();
  for (const logic::Symbol& symbol : input.signature) signature.push_back(core::wire_write_symbol_value(symbol));
  json premises = json::object();
  for (const auto& [key, formula] : input.premises) premises[key] = core::wire_write_formula_value(formula);
  return core::json_object_of("goal", input.goal ? core::wire_write_formula_value(*input.goal) : json(), "kind",
                              "logicMeaning", "premises", std::move(premises), "signature", std::move(signature));
}

// The caller decides status and text. The label is taken from the case, so cards of one step can
// be told apart.
MathCard logic_card(const GuideCase& guide_case, std::string status, std::string text, json evidence) {
  MathCard card;
  card.label = guide_case.label;
  card.text = std::move(text);
  card.status = std::move(status);
  card.evidence = std::move(evidence);
  return card;
}

// The binder id of a quantified conclusion; none for any other formula.
std::optional<std::string> conclusion_binder_id(const logic::Formula& formula) {
  // Looks at the outermost connective only: a conjunction that contains a quantified formula has
  // no binder id here.
  if (const auto* forall = std::get_if<logic::formula::Forall>(&formula)) return forall->binder_id;
  if (const auto* exists = std::get_if<logic::formula::Exists>(&formula)) return exists->binder_id;
  return std::nullopt;
}

// The line a propose_step step asks about, appended to its block of the
// case's proof input, and checked there by the kernel.
Result<MathCard> check_proposed_line(const StepProposal& step, const GuideCase& guide_case,
                                     logic::ProofInput input, GuideComputation& computation) {
  // `input` is this function's own copy, so the proposed line added below never reaches the case's
  // snapshot or another step.
  const json& proposal = step.operation.arguments;
  const std::string* block_id = core::json_text_member(proposal, "blockId");
  if (block_id == nullptr) return std::unexpected(logic_format_error("Choose an existing proof scope."));
  // The scope found here points into input.root and is used again to append the line, so `input`
  // must not be moved or reassigned in between.
  auto scope = find_block_scope(input.root, *block_id);
  if (!scope) return std::unexpected(logic_format_error("This scope is absent from the captured proof."));

  const std::string* conclusion_text = core::json_text_member(proposal, "conclusion");
  if (conclusion_text == nullptr) return std::unexpected(logic_format_error("Write a proposed conclusion."));
  // Unlike premises and goals, the conclusion is read with the names open in the chosen block, so
  // it may speak of variables that the block introduced.
  auto conclusion = logic::logic_read_formula(*conclusion_text, input.signature, scope->scope, "guide:" + step.id);
  if (!conclusion) return std::unexpected(math_error_to_app_error(conclusion.error()));

  const json& given_arguments = core::json_member_or_null(proposal, "arguments");
  // Absent or null arguments count as an empty object; a list or a text is refused.
  if (!given_arguments.is_null() && !given_arguments.is_object()) return std::unexpected(invalid_data_error());
  json arguments = given_arguments.is_object() ? given_arguments : json::object();
  // The step gives the term as text, while the line needs it in structured form, so the member is
  // overwritten in this local copy. The evidence below still shows the step's own text, as it uses
  // `proposal`.
  if (const std::string* term_text = core::json_text_member(arguments, "term")) {
    auto term = logic::logic_read_term(*term_text, input.signature, scope->scope);
    if (!term) return std::unexpected(math_error_to_app_error(term.error()));
    arguments["term"] = core::wire_write_logic_term_value(*term);
  }

  const json& citation_values = core::json_member_or_null(proposal, "citations");
  // The list has to be present even for a rule that cites nothing; leaving it out is refused, as
  // null is no array.
  if (!citation_values.is_array()) return std::unexpected(logic_format_error("Supply reviewed citations."));
  auto citations = logic_guide_read_citations(citation_values.get_ref<const json::array_t&>());
  if (!citations) return std::unexpected(std::move(citations.error()));

  const json& rule = core::json_member_or_null(proposal, "rule");
  const std::string* profile = core::json_text_member(rule, "profile");
  if (profile == nullptr || *profile != kLogicProfileId) {
    return std::unexpected(logic_format_error("Use the captured classical logic profile."));
  }
  const std::string* rule_id = core::json_text_member(rule, "id");
  const std::optional<std::uint64_t> rule_version = core::json_as_unsigned(core::json_member_or_null(rule, "version"));
  // A rule id that is missing becomes an empty text and a missing version becomes 0; neither is
  // refused here, and both go to the kernel with the line.
  logic::Line line;
  line.id = "proposal:" + step.id;
  line.rule = rule_id == nullptr ? std::string() : *rule_id;
  // The limit is applied before the cast. Narrowed directly to eight bits, 257 would become 1 and
  // pass for version 1.
  line.rule_version = static_cast<std::uint8_t>(std::min(rule_version.value_or(0), logic::kLogicRuleVersionMax));
  // The binder id is created when the conclusion is read, so the step can't know it in advance. It
  // is filled in here, replacing any given one, and this must happen before the conclusion is
  // moved into the line.
  if (line.rule == "forall_intro" || line.rule == "exists_intro") {
    if (auto binder = conclusion_binder_id(*conclusion)) arguments["binderId"] = std::move(*binder);
  }

  // Without this member the line simply has no subproofs; a member that can't be read ends the
  // case.
  if (const json* subproofs = core::json_member(proposal, "subproofs")) {
    auto read = wire_read_subproof_list_value(*subproofs);
    if (!read) return std::unexpected(std::move(read.error()));
    line.subproofs = std::move(*read);
  }
  line.formula = std::move(*conclusion);
  line.citations = std::move(*citations);
  line.arguments = std::move(arguments);
  // Copied because `line` is moved into the block next, and the id is needed afterwards to find
  // the verdict.
  const std::string line_id = line.id;
  // The line goes after the block's existing entries.
  scope->block->entries.push_back(logic::entry::Line{std::move(line)});

  // The kernel checks the whole proof and not the new line alone, so a long captured proof uses up
  // more of the shared visits.
  auto check = logic::logic_check_proof(input, computation.visits);
  if (!check) return std::unexpected(math_error_to_app_error(check.error()));
  // The check covers the captured lines as well; only the verdict on the proposed one becomes the
  // card.
  const auto verdict = std::ranges::find(check->lines, line_id, &logic::StepCheck::step_id);
  if (verdict == check->lines.end()) return std::unexpected(invalid_data_error());
  std::string text = verdict->diagnostic ? verdict->diagnostic->message : std::string(kProposedStepText);
  json evidence = core::json_object_of("action", proposal, "check", core::wire_write_step_check_value(*verdict),
                                       "kind", "logicProposal", "proofRef",
                                       core::json_member_or_null(guide_case.snapshot, "proofRef"));
  // A line that doesn't check is still an answer: it gives an "unavailable" card with the kernel's
  // message as its text, and not an error. Errors are left for steps that couldn't be read or
  // checked at all.
  return logic_card(guide_case, verdict->outcome == "established" ? "passed" : "unavailable", std::move(text),
                    std::move(evidence));
}

// One case of a step: the operation of the catalogue run on the case's
// proof input.
Result<MathCard> evaluate_logic_case(const StepProposal& step, const GuideCase& guide_case,
                                     GuideComputation& computation) {
  // Read afresh for each case, so an operation can use up its input without affecting the next
  // one.
  auto input = read_case_kernel(guide_case.snapshot);
  if (!input) return std::unexpected(std::move(input.error()));
  const std::string& rule_id = step.operation.rule_id;
  if (rule_id == "describe") {
    return logic_card(guide_case, "explanation", "Interpret the symbols and dependencies.", describe_argument(*input));
  }
  // The input is moved away here, so this branch has to return before the premises are collected
  // from it.
  if (rule_id == "propose_step") return check_proposed_line(step, guide_case, std::move(*input), computation);
  const std::vector<logic::Formula> premises = premise_formulas(*input);
  if (rule_id == "truth_table") {
    auto table = logic::logic_truth_table(premises, input->goal, input->signature, computation.visits);
    if (!table) return std::unexpected(math_error_to_app_error(table.error()));
    return logic_card(guide_case, "passed", "Exhaustive propositional assignments.",
                      core::wire_write_truth_table_value(*table));
  }
  if (rule_id == "evaluate_model") {
    // The case's own interpretation comes first, and the one in the step's arguments serves cases
    // that have none. One step can thus evaluate several cases in different models, or in one
    // common model.
    const json* given = core::json_member(core::json_member_or_null(guide_case.snapshot, "values"), "interpretation");
    if (given == nullptr) given = core::json_member(step.operation.arguments, "interpretation");
    if (given == nullptr) return std::unexpected(logic_format_error("Supply a complete interpretation."));
    auto interpretation = read_interpretation(*given);
    if (!interpretation) return std::unexpected(std::move(interpretation.error()));
    auto evaluation =
        logic::logic_evaluate_model(premises, input->goal, input->signature, *interpretation, computation.visits);
    if (!evaluation) return std::unexpected(math_error_to_app_error(evaluation.error()));
    // "passed" says that the evaluation was carried out, not that the goal is true in the model;
    // the truth values are in the evidence.
    return logic_card(guide_case, "passed", "Truth in this finite interpretation.",
                      core::wire_write_logic_countermodel_value(*evaluation));
  }
  if (rule_id == "find_countermodel") {
    // Tested before the search starts, so a case without a goal uses none of the visits.
    if (!input->goal) return std::unexpected(logic_format_error("This case needs a goal."));
    auto search = logic::logic_find_countermodel(premises, input->goal, input->signature, computation.visits);
    if (!search) return std::unexpected(math_error_to_app_error(search.error()));
    // With the stop reason "countermodel" after 5 attempts, the text is "countermodel; 5
    // interpretations examined."
    std::string text = search->stop_reason + "; " + std::to_string(search->attempted_interpretations) +
                       " interpretations examined.";
    // Finding a countermodel is the success of this operation, even though it shows that the goal
    // doesn't follow. A search that stops for another reason is "unavailable", so it can't be
    // mistaken for a proof.
    std::string status = search->stop_reason == "countermodel" ? "passed" : "unavailable";
    return logic_card(guide_case, std::move(status), std::move(text), core::wire_write_model_search_value(*search));
  }
  return std::unexpected(logic_format_error("Unknown logic guide operation."));
}

// The search for "model" catches both evaluate_model and find_countermodel; describe and
// propose_step fall through to "working". A new id containing "model" would land under "models" as
// well.
std::string logic_step_lens(std::string_view rule_id) {
  if (rule_id == "truth_table") return "truth";
  if (rule_id.find("model") != std::string_view::npos) return "models";
  return "working";
}

// The order of the tests matters. A diagnostic outweighs the good cards, and "describe" must be
// settled before the cards are looked at, since its cards say "explanation" and would fail the
// test for "passed".
std::string logic_step_status(const GuideStep& step) {
  if (step.diagnostic) return "unavailable";
  if (step.operation.rule_id == "describe") return "explanation";
  const bool passed = std::ranges::all_of(step.cards, [](const MathCard& card) { return card.status == "passed"; });
  return passed ? "passed" : "unavailable";
}

}  // namespace

ProfileId LogicGuideFamily::profile_id() const { return ProfileId{std::string(kLogicProfileId), 1}; }

core::JsonBox LogicGuideFamily::guide_format() const { return load_logic_profile(); }

Result<void> LogicGuideFamily::check_operations(const GuidePlan& plan) const {
  for (const StepProposal& step : plan.steps) {
    // Both the version and the exact id have to match. evaluate_case looks at the id alone, so the
    // version is enforced only at this point.
    if (step.operation.rule_version != 1 ||
        std::ranges::find(kLogicGuideOperations, step.operation.rule_id) == kLogicGuideOperations.end()) {
      return std::unexpected(logic_format_error("Use a registered logic guide operation."));
    }
  }
  return {};
}

Result<GuideCase> LogicGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                              GuideComputation& computation) const {
  // Counted before the kernel is read, so proposals that are refused later use up work too.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  auto input = read_case_kernel(anchor.snapshot);
  if (!input) return std::unexpected(std::move(input.error()));
  const json& values = proposal.values;
  // Needed before the loop: items() on null yields nothing, so null values would otherwise pass as
  // a case without changes.
  if (!values.is_object()) return std::unexpected(logic_format_error("Case values must be an object."));
  // One unknown key refuses the whole case; it isn't dropped silently.
  for (const auto& [key, value] : values.items()) {
    if (std::ranges::find(kLogicCaseFields, key) == kLogicCaseFields.end()) {
      return std::unexpected(logic_format_error("Logic cases change explicit premises, a goal or an interpretation."));
    }
  }
  // With several bad fields the first in the order premises, goal, interpretation decides the
  // error that is reported.
  if (auto premises = bind_case_premises(*input, core::json_member_or_null(values, "premises"), proposal.id);
      !premises) {
    return std::unexpected(std::move(premises.error()));
  }
  if (auto goal = bind_case_goal(*input, core::json_member(values, "goal"), proposal.id); !goal) {
    return std::unexpected(std::move(goal.error()));
  }
  // Read and checked here so that a bad interpretation is refused at binding and not later in a
  // step. The parsed form is then dropped; the raw one stays under `values`, where evaluate_model
  // reads it again.
  if (const json* given = core::json_member(values, "interpretation")) {
    auto interpretation = read_interpretation(*given);
    if (!interpretation) return std::unexpected(std::move(interpretation.error()));
    if (auto valid = logic::logic_validate_interpretation(input->signature, *interpretation); !valid) {
      return std::unexpected(math_error_to_app_error(valid.error()));
    }
  }
  // `kernel` holds the argument after the changes, whereas `context` and `proofRef` still name the
  // captured one, so the evidence of a proposed line refers to the real proof.
  json snapshot = core::json_object_of("context", core::json_member_or_null(anchor.snapshot, "context"), "kernel",
                                       core::wire_write_proof_input_value(*input), "proofRef",
                                       core::json_member_or_null(anchor.snapshot, "proofRef"), "values", values);
  // The label goes by the id: a case called "current" is shown as the captured argument, and any
  // other case shows its id.
  std::string label = proposal.id == kLogicCurrentCase ? std::string("Captured argument") : proposal.id;
  return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::nullopt};
}

GuideStep LogicGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                          GuideComputation& computation, const GuideCancelCheck& canceled) const {
  GuideStep step{.id = proposal.id,
                 .title = proposal.title,
                 .explanation = proposal.explanation,
                 .operation = proposal.operation,
                 .lens = logic_step_lens(proposal.operation.rule_id),
                 .cards = {},
                 .status = "unavailable",
                 .diagnostic = std::nullopt};
  // A case that fails ends only itself: the others are still worth showing,
  // and the last failure is the one the step reports.
  for (const std::string& case_id : proposal.operation.case_ids) {
    auto found = next_step_case(cases, case_id, computation, canceled, logic_format_error("Unknown logical case."));
    if (!found) {
      step.diagnostic = std::move(found.error());
      // Going on doesn't clear the diagnostic. If the first of two cases fails and the second
      // works, the step has one card, the first case's error and the status "unavailable".
      continue;
    }
    auto card = evaluate_logic_case(proposal, **found, computation);
    if (!card) {
      step.diagnostic = std::move(card.error());
      continue;
    }
    step.cards.push_back(std::move(*card));
  }
  // Has to come after the loop, because it judges the finished cards and the diagnostic together.
  step.status = logic_step_status(step);
  return step;
}

Result<MathRevision> LogicGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  // Refuses whatever it is given: a logical case changes the stored argument only by way of the
  // review named in the message.
  return std::unexpected(
      new_app_error("invalid_guide_format", "Apply a logical case through the versioned argument review."));
}

const GuideFamily* logic_guide_family() {
  // One shared object, built on the first call; since it has no data members, concurrent guides
  // can use it without affecting each other.
  static const LogicGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
