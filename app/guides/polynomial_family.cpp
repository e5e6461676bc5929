/*
 * Turns a chat model's guide plan into checked steps about one polynomial, driven by a rules
 * document held as JSON text. A plan is first checked as a whole, then each case is bound by
 * laying its values over the anchor's revision and analysing the outcome. A step then looks up its
 * rule, selects its bound cases and runs the rule's primitives in order, gathering their cards.
 * Applying a case repeats the analysis before its values reach the current mathematics. Cases
 * travel between these stages as JSON snapshots, and the family object keeps no state of its own;
 * work is counted in the computation the caller passes in.
 */
#include "app/guides/polynomial_family.h"

#include <optional>
#include <string_view>
#include <utility>

#include "app/guides/polynomial_case_checker.h"
#include "app/math/identity.h"
#include "app/math/polynomial_block.h"
#include "core/errors.h"
#include "core/json/member.h"
#include "core/json/parse.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/rational.h"
#include "core/text/utf8.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// The rules the chat model may use, each a fixed list of checking
// primitives, with the profile they belong to added once read. Read afresh
// on every use, so the definitions stored with a guide and the rules its
// steps were checked by are the same value.
constexpr std::string_view kRulesDocument =
    R"rules({"checkerVersion":1,)rules"
    R"rules("caseValueFormat":{"parameter":"Exact rational object: numerator and denominator are decimal integer )rules"
    R"rules(strings, for example {numerator: '2', denominator: '1'}.","domain":["real","complex"],)rules"
    R"rules("evaluationArgument":"Exact rational object, or null to clear evaluation. Missing fields inherit the )rules"
    R"rules(anchor."},)rules"
    R"rules("argumentValues":{"form":["expanded","completedSquare","factored"],)rules"
    R"rules("identity":{"left":"Mathematical expression","right":"Mathematical expression"}},)rules"
    R"rules("caseFields":["parameter","domain","evaluationArgument"],)rules"
    R"rules("rules":[)rules"
    R"rules({"id":"form","version":1,"caseCount":[1,1],"arguments":["form"],"requires":[],"lens":"forms",)rules"
    R"rules("steps":[{"primitive":"form","fromArgument":"form"}]},)rules"
    R"rules({"id":"complete_square","version":1,"caseCount":[1,1],"arguments":[],"requires":["quadratic"],)rules"
    R"rules("lens":"forms","steps":[{"primitive":"form","form":"expanded"},)rules"
    R"rules({"primitive":"template_identity","label":"Factor the leading coefficient",)rules"
    R"rules("template":"({a})(x^2+({b_over_a})x)+({d})"},)rules"
    R"rules({"primitive":"template_identity","label":"Complete the square",)rules"
    R"rules("template":"({a})(x+({b_over_2a}))^2+({d})-({b_squared_over_4a})"},)rules"
    R"rules({"primitive":"form","form":"completedSquare"}]},)rules"
    R"rules({"id":"roots","version":1,"caseCount":[1,1],"arguments":[],"requires":[],"lens":"roots",)rules"
    R"rules("steps":[{"primitive":"root_evidence"}]},)rules"
    R"rules({"id":"evaluate","version":1,"caseCount":[1,1],"arguments":[],"requires":["evaluation_present"],)rules"
    R"rules("lens":"graph","steps":[{"primitive":"evaluation"}]},)rules"
    R"rules({"id":"identity","version":1,"caseCount":[1,1],"arguments":["left","right"],"requires":[],)rules"
    R"rules("lens":"forms","steps":[{"primitive":"coefficient_identity"}]},)rules"
    R"rules({"id":"compare","version":1,"caseCount":[2,3],"arguments":[],"requires":[],"lens":"graph",)rules"
    R"rules("steps":[{"primitive":"comparison"}]},)rules"
    R"rules({"id":"explain","version":1,"caseCount":[1,1],"arguments":[],"requires":[],"lens":"graph",)rules"
    R"rules("steps":[{"primitive":"explanation"}]}]})rules";

// The text is built in, so a parse failure is a programming error and not a Result for the caller.
// The profile is added from the same constant that profile_id() uses, so the two ids cannot drift
// apart.
nlohmann::json read_rules_document() {
  auto document = core::parse_json_value(kRulesDocument);
  if (!document) {
    // The dereferences below rely on this call not returning.
    core::broken_invariant("the built-in polynomial guide rules", document.error().message);
  }
  (*document)["profile"] = {{"id", kPolynomialGuideProfileId}, {"version", 1}};
  // The explicit move matters: *document is an lvalue, so a plain return would copy the whole
  // tree.
  return std::move(*document);
}

// Refusals of a plan's shape share this one code, so only the message tells them apart.
AppError invalid_format(std::string_view message) { return new_app_error("invalid_guide_format", message); }

// The texts of a JSON list, skipping anything else (the rules document's
// own lists hold texts only).
std::vector<std::string> text_list(const nlohmann::json& list) {
  std::vector<std::string> texts;
  if (!list.is_array()) return texts;
  for (const nlohmann::json& element : list) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

// The [least, most] case count of a rule.
std::pair<std::uint64_t, std::uint64_t> case_count_of(const nlohmann::json& rule) {
  // at() throws on an absent member, so each rule in the document needs a caseCount of two
  // numbers, even when both are 1.
  const nlohmann::json& count = rule.at("caseCount");
  return {count.at(0).get<std::uint64_t>(), count.at(1).get<std::uint64_t>()};
}

// The null test runs first so that a null parameter or domain gets its own message instead of the
// general one below. An absent member is accepted, because it inherits the anchor's value.
// {"evaluationArgument": null} passes both tests, while {"parameter": 2} fails the read.
Result<void> check_case_values(const nlohmann::json& values) {
  for (const char* key : {"parameter", "domain"}) {
    if (const nlohmann::json* member = core::json_member(values, key); member != nullptr && member->is_null()) {
      return std::unexpected(invalid_format("Only the evaluation argument can be cleared with null."));
    }
  }
  // Only whether the values read is of interest here; bind_case reads them again when it needs
  // them.
  if (!core::read_json_value<CaseValues>(values)) {
    return std::unexpected(invalid_format("A polynomial case has invalid values."));
  }
  return {};
}

// Checks what can be judged from the plan alone: rule, case count, argument names, then argument
// values, stopping at the first failure. A rule's "requires" list is left to evaluate_case, since
// it depends on a case's analysis.
Result<void> check_step_operation(const Operation& operation) {
  auto rule = polynomial_find_rule(operation);
  if (!rule) return std::unexpected(std::move(rule.error()));
  const auto [least, most] = case_count_of(*rule);
  // Both bounds are inclusive: for compare, with [2,3], one case is refused and three are
  // accepted.
  if (operation.case_ids.size() < least || operation.case_ids.size() > most) {
    return std::unexpected(invalid_format("The procedure has an invalid number of cases."));
  }
  const std::vector<std::string> names = text_list(rule->at("arguments"));
  const nlohmann::json& arguments = operation.arguments;
  // Equal size plus the presence of each name means the two sets are the same, provided a rule
  // lists no name twice. For identity, {left, lhs} has the right size but lacks "right", and
  // {left, right, form} has one too many. A rule without arguments still needs an empty object,
  // not null.
  bool matches = arguments.is_object() && arguments.size() == names.size();
  for (const std::string& name : names) matches = matches && arguments.contains(name);
  if (!matches) return std::unexpected(invalid_format("The procedure arguments do not match its definition."));
  // A generic object's members come in byte-wise order of their names.
  for (const auto& [name, value] : arguments.items()) {
    // This has to precede get_ref, which throws when the value is not a string.
    if (!value.is_string()) {
      return std::unexpected(invalid_format("Procedure arguments must be mathematical source strings."));
    }
    const std::string& text = value.get_ref<const std::string&>();
    // The limit counts Unicode characters and not bytes, so a "²" counts once although it takes
    // two bytes in UTF-8. Exactly 1024 is accepted.
    if (core::count_scalars(text) > kPolynomialArgumentMaxChars) {
      return std::unexpected(invalid_format("A mathematical argument exceeds 1024 characters."));
    }
    // The three spellings repeat the "argumentValues" list of the rules document, so a new form
    // has to be added in both places.
    if (name == "form" && text != "expanded" && text != "factored" && text != "completedSquare") {
      return std::unexpected(invalid_format("Choose an available polynomial form."));
    }
  }
  return {};
}

// The anchor's revision with the case's values applied: a value that is
// not given inherits the anchor's, and only the evaluation argument can be
// cleared (by giving it as null).
MathRevision merge_case_revision(MathRevision revision, const CaseValues& values, const nlohmann::json& given) {
  if (values.parameter) revision.parameter = *values.parameter;
  if (values.domain) revision.domain = *values.domain;
  // The raw JSON is consulted because the read optional is empty both for an absent member and for
  // null. With an anchor at x = 5, {} keeps 5 while {"evaluationArgument": null} leaves no
  // argument.
  if (core::json_member(given, "evaluationArgument") != nullptr) {
    revision.evaluation_argument = values.evaluation_argument;
  }
  return revision;
}

// For c = 2 over the reals at x = 5 this gives "c = 2 · real numbers · x = 5"; without an argument
// the last part is left out.
std::string case_label(const MathRevision& revision) {
  std::string label = "c = " + core::format_fraction_text(revision.parameter) + " \u00B7 " +
                      std::string(polynomial_domain_name(revision.domain));
  if (revision.evaluation_argument) {
    label += " \u00B7 x = " + core::format_fraction_text(*revision.evaluation_argument);
  }
  return label;
}

// What bind_case stores in a snapshot and apply_case later compares with a fresh run. The
// evaluation is optional because a case may have no argument.
struct CaseAnalysis {
  core::MathResult result;
  std::optional<Evaluation> evaluation;
};

// The analysis and evaluation a case stands on, as the notebook makes them.
Result<CaseAnalysis> analyze_case(std::string_view expression, const core::BoundedRational& parameter,
                                  core::Domain domain, const std::optional<core::BoundedRational>& argument) {
  // The evaluation works from the result, so the analysis must succeed first. Its error comes from
  // the mathematics core and is translated, whereas the evaluation already reports an AppError.
  auto result = core::polynomial_analyze_text(expression, parameter, domain);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  // A failed evaluation fails the whole case, even though the polynomial itself was analysed.
  auto evaluation = evaluate_recorded_polynomial(*result, argument);
  if (!evaluation) return std::unexpected(std::move(evaluation.error()));
  return CaseAnalysis{std::move(*result), std::move(*evaluation)};
}

// Writes an absent evaluation as null, so that apply_case can compare two optional evaluations as
// plain JSON and see a present one as different from an absent one.
nlohmann::json evaluation_value(const std::optional<Evaluation>& evaluation) {
  return evaluation ? wire_write_evaluation_value(*evaluation) : nlohmann::json(nullptr);
}

// The step answered unavailable with this diagnostic.
GuideStep unavailable(GuideStep step, AppError diagnostic) {
  // The step arrives by value with whatever cards it has gathered, and they stay in the answer.
  step.status = "unavailable";
  step.diagnostic = std::move(diagnostic);
  return step;
}

// An empty answer means the prerequisite holds. A name that is not known here blocks the step
// instead of letting it through, so a new entry in a rule's "requires" needs a branch in this
// function.
std::optional<AppError> unmet_prerequisite(std::string_view name, const Snapshot& snapshot) {
  if (name == "quadratic") {
    // The coefficient is the one at the case's own c, not the degree as written: c x^2 - 3x + 2 at
    // c = 0 has a = 0 and is refused.
    if (!core::rational_is_zero(snapshot.result.coefficients.a)) return std::nullopt;
    return new_app_error("quadratic_required", "Completing the square requires a nonzero quadratic coefficient.");
  }
  if (name == "evaluation_present") {
    if (snapshot.evaluation) return std::nullopt;
    return new_app_error("evaluation_required", "Choose an evaluation argument for this case.");
  }
  return new_app_error("unsupported_prerequisite", "This mathematical prerequisite is unavailable.");
}

// A card repeating the formula of the card just before it adds nothing.
void append_cards(std::vector<MathCard>& cards, std::vector<MathCard> added) {
  // Only the last kept card is compared, including one left by an earlier primitive. Formulas A,
  // A, B, A therefore become A, B, A. A card without a formula is kept, and a dropped card's label
  // goes with it.
  for (MathCard& card : added) {
    if (!cards.empty() && card.latex && cards.back().latex && *card.latex == *cards.back().latex) continue;
    cards.push_back(std::move(card));
  }
}

// One failed card decides the step. "explanation" needs every card to be an explanation, which
// also holds for an empty list; a mixture without failures gives "passed".
std::string step_status(const std::vector<MathCard>& cards) {
  bool all_explanations = true;
  for (const MathCard& card : cards) {
    if (card.status == "failed") return "failed";
    all_explanations = all_explanations && card.status == "explanation";
  }
  return all_explanations ? "explanation" : "passed";
}

}  // namespace

// The version is written again in read_rules_document, so the two must change together.
ProfileId PolynomialGuideFamily::profile_id() const { return ProfileId{std::string(kPolynomialGuideProfileId), 1}; }

core::JsonBox PolynomialGuideFamily::guide_format() const { return read_rules_document(); }

// All cases are checked before the first step, and the first refusal ends the check. Whether a
// step's case ids name cases of the plan is not looked at here; select_step_cases finds that out
// during evaluation.
Result<void> PolynomialGuideFamily::check_operations(const GuidePlan& plan) const {
  for (const CaseProposal& proposal : plan.cases) {
    if (auto checked = check_case_values(proposal.values); !checked) return checked;
  }
  for (const StepProposal& step : plan.steps) {
    if (auto checked = check_step_operation(step.operation); !checked) return checked;
  }
  return {};
}

// Returns an error only when the allowance is spent or the input does not read. A failure of the
// mathematics still gives a case, one that carries a diagnostic.
Result<GuideCase> PolynomialGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                                   GuideComputation& computation) const {
  // Counted before any reading or analysis, so a spent allowance stops the binding before its work
  // is done.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  // Only the revision is taken from the anchor; the result and evaluation are computed anew for
  // the merged values.
  const nlohmann::json* revision_member = core::json_member(anchor.snapshot, "revision");
  if (revision_member == nullptr) return std::unexpected(invalid_data_error());
  auto anchor_revision = core::read_json_value<MathRevision>(*revision_member);
  if (!anchor_revision) return std::unexpected(invalid_data_error());
  auto values = core::read_json_value<CaseValues>(proposal.values);
  if (!values) return std::unexpected(invalid_data_error());

  MathRevision revision = merge_case_revision(std::move(*anchor_revision), *values, proposal.values);
  // Made before the revision is moved into the snapshot below, and needed on the failure path as
  // well.
  std::string label = case_label(revision);
  auto analysis = analyze_case(revision.expression, revision.parameter, revision.domain, revision.evaluation_argument);
  if (!analysis) {
    // The case stays in the guide, so the student sees why every step on it
    // is unavailable.
    nlohmann::json snapshot = {{"revision", wire_write_math_revision_value(revision)}};
    // This snapshot holds the revision alone and does not read as a full Snapshot, so users of a
    // case must look at its diagnostic before calling read_case_snapshot.
    return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::move(analysis.error())};
  }
  nlohmann::json snapshot = wire_write_snapshot_value(
      Snapshot{std::move(revision), std::move(analysis->result), std::move(analysis->evaluation)});
  return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::nullopt};
}

// Answers with a step whatever happens: a failure becomes the status "unavailable" with a
// diagnostic, so one bad step does not end the guide. The checks run from the rule to the cases,
// then to the prerequisites, and the primitives come last.
GuideStep PolynomialGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                               GuideComputation& computation, const GuideCancelCheck& canceled) const {
  GuideStep step{.id = proposal.id,
                 .title = proposal.title,
                 .explanation = proposal.explanation,
                 .operation = proposal.operation,
                 .lens = {},
                 .cards = {},
                 .status = "passed",
                 .diagnostic = std::nullopt};
  // The plan's operations were checked against the same rules, so the rule
  // is found; an answer that skipped that check is still refused here.
  auto rule = polynomial_find_rule(proposal.operation);
  if (!rule) return unavailable(std::move(step), std::move(rule.error()));
  // Set before the cases are examined, so that a step found unavailable from here on still names
  // its lens.
  step.lens = rule->value("lens", std::string());

  auto selected = select_step_cases(proposal.operation.case_ids, cases);
  if (!selected) return unavailable(std::move(step), std::move(selected.error()));
  // front() below needs at least one case. The rule's exact bounds are not tested again;
  // check_step_operation does that.
  if (selected->empty()) {
    return unavailable(std::move(step), invalid_format("The procedure has an invalid number of cases."));
  }
  // One failed case makes the whole step unavailable, even in a comparison. This must come before
  // the snapshot is read, or the student would get a general data error instead of the case's own
  // reason.
  for (const GuideCase* guide_case : *selected) {
    if (guide_case->diagnostic) return unavailable(std::move(step), *guide_case->diagnostic);
  }
  // Prerequisites are judged on the first case alone. That suffices for the present rules, as
  // compare, the one rule taking several cases, requires nothing.
  auto snapshot = read_case_snapshot(*selected->front());
  if (!snapshot) return unavailable(std::move(step), std::move(snapshot.error()));

  for (const std::string& name : text_list(rule->at("requires"))) {
    if (auto unmet = unmet_prerequisite(name, *snapshot)) return unavailable(std::move(step), std::move(*unmet));
  }
  for (const nlohmann::json& primitive : rule->at("steps")) {
    // Asked before each primitive, so cancellation takes effect between primitives and the cards
    // already made are kept.
    if (canceled()) return unavailable(std::move(step), new_app_error("canceled", "Guide preparation stopped."));
    auto cards = polynomial_check_primitive(primitive, proposal.operation, *snapshot, *selected, computation);
    if (!cards) return unavailable(std::move(step), std::move(cards.error()));
    append_cards(step.cards, std::move(*cards));
  }
  step.status = step_status(step.cards);
  return step;
}

// Every check comes before the first assignment, and the changes go into a copy, so a refusal
// leaves the current mathematics as it was.
Result<MathRevision> PolynomialGuideFamily::apply_case(const GuidedCaseApplication& application,
                                                       const GuideCase& chosen) const {
  if (chosen.diagnostic) return std::unexpected(*chosen.diagnostic);
  if (!application.current) {
    return std::unexpected(new_app_error("mathematics_required", "Accept mathematics before applying a guide case."));
  }
  auto snapshot = read_case_snapshot(chosen);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  const MathRevision& saved = snapshot->revision;
  // Starting from the current revision keeps its id, parent and reason; only c, the domain and the
  // argument are replaced at the end.
  MathRevision revision = *application.current;
  // The source text is compared, not its meaning, so the same polynomial spelled differently also
  // counts as another definition.
  if (revision.expression != saved.expression) {
    return std::unexpected(new_app_error("stale_guide", "This case belongs to a different definition."));
  }
  // The saved values are used, not the current ones, because the outcome is compared with the
  // saved snapshot.
  auto analysis = analyze_case(revision.expression, saved.parameter, saved.domain, saved.evaluation_argument);
  if (!analysis) return std::unexpected(std::move(analysis.error()));
  // The engines may have changed since the case was checked; its cards only
  // stand for the analysis they were made from.
  if (core::wire_write_math_result_value(analysis->result) != core::wire_write_math_result_value(snapshot->result) ||
      evaluation_value(analysis->evaluation) != evaluation_value(snapshot->evaluation)) {
    return std::unexpected(
        new_app_error("guide_check_changed", "This saved case needs a new check before application."));
  }
  revision.parameter = saved.parameter;
  revision.domain = saved.domain;
  // An empty saved argument clears the current one, so that the mathematics shows exactly what the
  // case showed.
  revision.evaluation_argument = saved.evaluation_argument;
  return revision;
}

// Built on the first call, which the language makes thread-safe for a local static. Callers borrow
// the pointer and must not delete it.
const GuideFamily* polynomial_guide_family() {
  static const PolynomialGuideFamily family;
  return &family;
}

// The document is local to the call, so the matching rule is moved out of it and the caller owns
// the result. Id and version must both match exactly; there is no fallback to another version.
Result<nlohmann::json> polynomial_find_rule(const Operation& operation) {
  nlohmann::json document = read_rules_document();
  for (nlohmann::json& rule : document.at("rules")) {
    const nlohmann::json& id = rule.at("id");
    const nlohmann::json& version = rule.at("version");
    // The sign is tested on a signed read first, since -1 read as unsigned would become a huge
    // number.
    const bool version_matches = version.is_number_integer() && version.get<std::int64_t>() >= 0 &&
                                 version.get<std::uint64_t>() == operation.rule_version;
    if (id.is_string() && id.get_ref<const std::string&>() == operation.rule_id && version_matches) {
      // id and version refer into rule, so neither may be used after this move.
      return std::move(rule);
    }
  }
  return std::unexpected(invalid_format("This procedure or version is unavailable in the selected profile."));
}

// The pointers refer into the given cases, which must outlive the result. A repeated id gives the
// same case twice, the first of two cases with equal ids wins, and an empty id list gives an empty
// selection and no error.
Result<std::vector<const GuideCase*>> select_step_cases(std::span<const std::string> case_ids,
                                                        std::span<const GuideCase> cases) {
  std::vector<const GuideCase*> selected;
  selected.reserve(case_ids.size());
  for (const std::string& id : case_ids) {
    const GuideCase* found = nullptr;
    for (const GuideCase& guide_case : cases) {
      if (guide_case.id == id) {
        found = &guide_case;
        break;
      }
    }
    // One unknown id refuses the whole selection, so a comparison is not run on fewer cases than
    // it names.
    if (found == nullptr) return std::unexpected(invalid_format("Choose a captured case."));
    selected.push_back(found);
  }
  return selected;
}

// The reason a snapshot does not read is replaced by the general data error.
Result<Snapshot> read_case_snapshot(const GuideCase& guide_case) {
  auto snapshot = core::read_json_value<Snapshot>(guide_case.snapshot);
  if (!snapshot) return std::unexpected(invalid_data_error());
  return std::move(*snapshot);
}

}  // namespace kelvra::app
