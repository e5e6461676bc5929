/*
 * Runs one tool request in two stages. The reading stage picks a reader by `tipo`, checks the
 * arguments and builds a variant holding that tool's record; a refusal ends the command there,
 * before any computation is started. The running stage opens one budget inside the blocking
 * computation and dispatches on the record held. The runners rely on what the readers established
 * (equal list lengths, a bounded nonzero total, sides and trial counts in range) and do not check
 * it again, so a request must come to them through the readers.
 */
#include "app/commands/tool_runs.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/service/computation.h"
#include "core/algebra/item_evaluation.h"
#include "core/budget.h"
#include "core/data/exact_number.h"
#include "core/data/records.h"
#include "core/data/summary.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"
#include "core/probability/limits.h"
#include "core/probability/specification.h"
#include "core/probability/trial_runs.h"
#include "core/probability/trial_stream.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Three of these sentences spell out a limit in digits. The static_asserts below stop the build
// when a constant behind one of them changes, so that the sentence is changed with it.
constexpr std::string_view kToolKindRequired = "Name the tool to run: calcular, dados, ajustar or simular.";
constexpr std::string_view kToolExpressionRequired = "Give the calculation as the text expressao.";
constexpr std::string_view kToolValuesRequired = "Give x as a list of numbers.";
constexpr std::string_view kToolFrequenciesRequired = "Give f as a list of whole numbers, one for each value of x.";
constexpr std::string_view kToolSecondRequired = "Give y as a list of numbers, one for each value of x.";
constexpr std::string_view kToolFrequenciesOrSecond = "Give the frequencies f or the values y, not both.";
constexpr std::string_view kToolTooManyValues = "A tool takes at most 10,000 values.";
constexpr std::string_view kToolModelNotText = "Give the model as a text.";
constexpr std::string_view kToolExperimentRequired = "Name the experiment: moeda or dado.";
constexpr std::string_view kToolParametersNotObject = "Give the experiment's parameters as an object.";
constexpr std::string_view kToolUnknownParameter = "An experiment takes only the parameter lados.";
constexpr std::string_view kToolCoinSides = "A coin has 2 sides.";
constexpr std::string_view kToolDieSides = "Give lados as a whole number from 2 to 256.";
constexpr std::string_view kToolTrialCount = "Give vezes as a whole number from 1 to 100,000.";
constexpr std::string_view kToolSeedRequired = "Give seed as 32 hexadecimal digits.";

// The symbols of a calculation are named under this prefix; a calculation
// with any symbol has no value to give.
constexpr std::string_view kToolSymbolPrefix = "s";

// The faces of a die the engine can count apart: one outcome and one
// histogram value each.
constexpr std::uint64_t kToolFaceLimit =
    std::min<std::uint64_t>(core::kProbabilityAtomOutcomeLimit, core::kTrialHistogramValueLimit);
// Shared by both experiments: with the coin's upper bound of 2 it leaves 2 as the one count a coin
// accepts, while a die takes 2 to 256.
constexpr std::uint64_t kToolFaceMinimum = 2;
static_assert(kToolFaceLimit == 256, "the refusal of lados names the limit");
static_assert(core::kTrialRequestedCountLimit == 100'000, "the refusal of vezes names the limit");
static_assert(kToolValueLimit == 10'000, "the refusal of many values names the limit");

// The one variable a simulation measures: the face shown.
constexpr std::string_view kToolFaceVariable = "face";

// An experiment the panel can run: its name in the book, and the sides it
// may have (a coin has two; a die as many as the book gives).
struct ToolExperiment {
  std::string_view name;
  // Used when parametros is absent, null or an empty object.
  std::uint64_t default_sides;
  // Inclusive upper bound of lados.
  std::uint64_t most_sides;
  // Given for a lados that is out of range as well as for one that is no whole number.
  std::string_view sides_refusal;
};

// A row's default_sides must lie between kToolFaceMinimum and its most_sides, or read_trials
// refuses each request that leaves lados out.
constexpr std::array<ToolExperiment, 2> kToolExperiments = {{
    {"moeda", 2, 2, kToolCoinSides},
    {"dado", 6, kToolFaceLimit, kToolDieSides},
}};

// Keeps the text unparsed: a text the item reader refuses is answered with null fields by
// run_calculation, not with an error.
struct CalculationTool {
  std::string expression;
};

struct DataTool {
  // Holds at least one value, since read_data refuses an empty list.
  std::vector<core::data::DataRational> x;
  // Each value's count; all 1 when the book gives none.
  std::vector<std::uint64_t> frequencies;
  // Has the length of x when present, and the frequencies are then all 1, because f and y exclude
  // each other.
  std::optional<std::vector<core::data::DataRational>> y;
};

// Carries nothing: the answer is the same whatever the points are, so read_fit checks them and
// lets them go.
struct FitTool {};

struct TrialTool {
  std::string experiment;
  // The zeros here and in count are only initial values; read_trials fills in the defaults or the
  // given numbers before the record is used.
  std::uint64_t sides = 0;
  std::uint64_t count = 0;
  // The text as received, kept after read_trial_seed has accepted it, because the engine's request
  // takes the seed as text.
  std::string seed;
};

using ToolRequest = std::variant<CalculationTool, DataTool, FitTool, TrialTool>;

// A whole JSON number from 0 up.
std::optional<std::uint64_t> whole_number(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // Parsed text holds 5 as an unsigned number, but JSON built from a C++ int holds it as a signed
  // one, so both forms are taken. A float such as 5.0 is refused, as is -1.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

// A JSON number exactly as written: a decimal like 0.1 is read from the
// shortest text of its double, which is the text the book wrote.
std::optional<core::data::DataRational> exact_number(const json& value) {
  // Tested first because dump also gives a text for strings, lists and objects.
  if (!value.is_number()) return std::nullopt;
  // The double nearest to 0.1 dumps as "0.1" and is read as one tenth; converting the double
  // itself would give its binary fraction, which is slightly off.
  auto read = core::data::data_parse_exact_number(value.dump(), ".");
  if (!read) return std::nullopt;
  return std::move(*read);
}

// The numbers of the list `key`, at most kToolValueLimit of them (checked
// before any is read).
Result<std::vector<core::data::DataRational>> number_list(const json& args, std::string_view key,
                                                          std::string_view refusal) {
  // An absent member comes back as null, which is not an array, so a missing list gets the same
  // refusal as a malformed one.
  const json& list = core::json_member_or_null(args, key);
  if (!list.is_array()) return std::unexpected(invalid_request_error(refusal));
  if (list.size() > kToolValueLimit) return std::unexpected(invalid_request_error(kToolTooManyValues));
  std::vector<core::data::DataRational> numbers;
  numbers.reserve(list.size());
  for (const json& entry : list) {
    auto number = exact_number(entry);
    // One unreadable entry refuses the whole list. Skipping it would shift the later values
    // against their partners in f or y.
    if (!number) return std::unexpected(invalid_request_error(refusal));
    numbers.push_back(std::move(*number));
  }
  // An empty array gives an empty vector here; the callers refuse an empty x, and an empty y fails
  // their length comparison.
  return numbers;
}

Result<ToolRequest> read_calculation(const json& args) {
  const std::string* expression = core::json_text_member(args, "expressao");
  if (expression == nullptr) return std::unexpected(invalid_request_error(kToolExpressionRequired));
  // An empty text passes as well; whether the text has a value is settled in run_calculation.
  return CalculationTool{*expression};
}

Result<ToolRequest> read_data(const json& args) {
  auto x = number_list(args, "x", kToolValuesRequired);
  if (!x) return std::unexpected(std::move(x.error()));
  if (x->empty()) return std::unexpected(invalid_request_error(kToolValuesRequired));
  const json& f = core::json_member_or_null(args, "f");
  const json& y = core::json_member_or_null(args, "y");
  // An explicit null counts as absent, so a request with f null and a list in y is accepted.
  if (!f.is_null() && !y.is_null()) return std::unexpected(invalid_request_error(kToolFrequenciesOrSecond));
  // x is moved from here on, so the length checks below use tool.x.
  DataTool tool{std::move(*x), {}, std::nullopt};
  if (!y.is_null()) {
    auto second = number_list(args, "y", kToolSecondRequired);
    if (!second) return std::unexpected(std::move(second.error()));
    if (second->size() != tool.x.size()) return std::unexpected(invalid_request_error(kToolSecondRequired));
    tool.y = std::move(*second);
  }
  // A request with y ends here too, since f is then null: its x values are counted once each.
  if (f.is_null()) {
    tool.frequencies.assign(tool.x.size(), 1);
    return tool;
  }
  if (!f.is_array() || f.size() != tool.x.size()) {
    return std::unexpected(invalid_request_error(kToolFrequenciesRequired));
  }
  // The values counted out stay within the limit, checked as they are added
  // so that no sum wraps.
  std::uint64_t total = 0;
  for (const json& entry : f) {
    const auto count = whole_number(entry);
    if (!count) return std::unexpected(invalid_request_error(kToolFrequenciesRequired));
    // total never exceeds 10,000, so the subtraction cannot go below zero. For f = [6000, 5000]
    // the second count is compared with the 4,000 left and refused before it is added; even the
    // largest 64-bit count is caught this way.
    if (*count > kToolValueLimit - total) return std::unexpected(invalid_request_error(kToolTooManyValues));
    total += *count;
    tool.frequencies.push_back(*count);
  }
  // A single zero is allowed and leaves its value out, but f = [0, 0] would leave nothing to
  // summarize.
  if (total == 0) return std::unexpected(invalid_request_error(kToolFrequenciesRequired));
  return tool;
}

// Applies the same checks to x and y as read_data does, except that y is required here.
Result<ToolRequest> read_fit(const json& args) {
  auto x = number_list(args, "x", kToolValuesRequired);
  if (!x) return std::unexpected(std::move(x.error()));
  if (x->empty()) return std::unexpected(invalid_request_error(kToolValuesRequired));
  auto y = number_list(args, "y", kToolSecondRequired);
  if (!y) return std::unexpected(std::move(y.error()));
  if (y->size() != x->size()) return std::unexpected(invalid_request_error(kToolSecondRequired));
  const json& model = core::json_member_or_null(args, "modelo");
  // Only the type is checked: any text passes, and so does a model left out.
  if (!model.is_null() && !model.is_string()) return std::unexpected(invalid_request_error(kToolModelNotText));
  return FitTool{};
}

Result<ToolRequest> read_trials(const json& args) {
  const std::string* name = core::json_text_member(args, "experiencia");
  // The null test sits inside the predicate, so a missing name matches no row and gets the same
  // refusal as an unknown one.
  const auto experiment = std::find_if(kToolExperiments.begin(), kToolExperiments.end(),
                                       [&](const ToolExperiment& known) { return name != nullptr && *name == known.name; });
  if (experiment == kToolExperiments.end()) return std::unexpected(invalid_request_error(kToolExperimentRequired));
  // Starts from the defaults; parametros and vezes below replace them only where they are given.
  TrialTool tool{std::string(experiment->name), experiment->default_sides, kToolDefaultTrials, {}};

  const json& parameters = core::json_member_or_null(args, "parametros");
  if (!parameters.is_null() && !parameters.is_object()) {
    return std::unexpected(invalid_request_error(kToolParametersNotObject));
  }
  if (parameters.is_object()) {
    for (const auto& [key, value] : parameters.items()) {
      // Any other key refuses the request, so a misspelled lados is reported and does not quietly
      // run with the default.
      if (key != "lados") return std::unexpected(invalid_request_error(kToolUnknownParameter));
      const auto sides = whole_number(value);
      if (!sides || *sides < kToolFaceMinimum || *sides > experiment->most_sides) {
        return std::unexpected(invalid_request_error(experiment->sides_refusal));
      }
      tool.sides = *sides;
    }
  }
  // A given lados has already passed this test in the loop; this one covers the default taken from
  // the table.
  if (tool.sides < kToolFaceMinimum || tool.sides > experiment->most_sides) {
    return std::unexpected(invalid_request_error(experiment->sides_refusal));
  }

  const json& times = core::json_member_or_null(args, "vezes");
  if (!times.is_null()) {
    const auto count = whole_number(times);
    // Zero trials are refused, so a request that reaches the engine asks for at least one.
    if (!count || *count < 1 || *count > core::kTrialRequestedCountLimit) {
      return std::unexpected(invalid_request_error(kToolTrialCount));
    }
    tool.count = *count;
  }

  const std::string* seed = core::json_text_member(args, "seed");
  // The parsed seed is dropped; the call only tests the text, which run_trials passes on
  // unchanged.
  if (seed == nullptr || !core::read_trial_seed(*seed)) return std::unexpected(invalid_request_error(kToolSeedRequired));
  tool.seed = *seed;
  return tool;
}

using ToolReader = Result<ToolRequest> (*)(const json& args);

struct ToolKind {
  std::string_view name;
  ToolReader read;
};

// Names are compared exactly. A new tool needs a row here, an alternative in ToolRequest and a
// branch in run_tool_request.
constexpr std::array<ToolKind, 4> kToolKinds = {{
    {"calcular", read_calculation},
    {"dados", read_data},
    {"ajustar", read_fit},
    {"simular", read_trials},
}};

// A missing or non-text tipo matches no row and falls through to the same refusal as an unknown
// name.
Result<ToolRequest> read_tool_request(const json& args) {
  const std::string* kind = core::json_text_member(args, "tipo");
  for (const ToolKind& known : kToolKinds) {
    if (kind != nullptr && *kind == known.name) return known.read(args);
  }
  return std::unexpected(invalid_request_error(kToolKindRequired));
}

// The exact value of the calculation; every field null where there is none.
json run_calculation(const CalculationTool& tool, core::ComputationBudget& budget) {
  // The one answer for every case without a result, so the three fields are present whatever
  // happens below.
  json none = core::json_object_of("tipo", "calcular", "value", nullptr, "text", nullptr, "latex", nullptr);
  auto reading = core::read_scalar_item(tool.expression, kToolSymbolPrefix);
  if (!reading || !reading->symbols.empty() || !std::holds_alternative<core::item::Expression>(reading->item)) {
    return none;
  }
  // No values are supplied for symbols, which is enough because the test above lets through only
  // an expression without any.
  auto evaluation = core::evaluate_item_at(reading->item, {}, budget);
  // A failed evaluation gives the null fields and not an error, unlike run_data and run_trials,
  // which pass the engine's error on.
  if (!evaluation || !evaluation->decided) return none;
  if (evaluation->value) {
    return core::json_object_of("tipo", "calcular", "value", core::wire_write_rational_value(*evaluation->value),
                                "text", core::format_fraction_text(*evaluation->value), "latex",
                                core::rational_to_latex(*evaluation->value));
  }
  // A result without a rational value can still have a written form; then latex alone is filled.
  if (evaluation->value_latex) {
    return core::json_object_of("tipo", "calcular", "value", nullptr, "text", nullptr, "latex",
                                *evaluation->value_latex);
  }
  return none;
}

// The summary of one column of values, each counted its number of times.
Result<json> column_summary(std::string_view name, const std::vector<core::data::DataRational>& values,
                            const std::vector<std::uint64_t>& counts, core::ComputationBudget& budget) {
  // Cannot wrap: read_data holds the counted-out total to 10,000, and a y column has one count for
  // each value.
  std::uint64_t total = 0;
  for (const std::uint64_t count : counts) total += count;
  // The summary names rows; here a row is one counted value.
  std::vector<core::data::Row> rows(total);
  // Each entry points into rows and values. rows has its full size from the start and must not
  // grow afterwards, since a reallocation would leave these pointers dangling.
  std::vector<core::data::NumericValue> numeric;
  numeric.reserve(total);
  std::size_t at = 0;
  for (std::size_t index = 0; index < values.size(); ++index) {
    // index walks the given values and at walks the counted-out rows: values [5, 7] with counts
    // [2, 1] give rows "1", "2" and "3" pointing at 5, 5 and 7. A count of 0 adds no row.
    for (std::uint64_t copy = 0; copy < counts[index]; ++copy, ++at) {
      rows[at].id = std::to_string(at + 1);
      numeric.push_back({&rows[at], &values[index]});
    }
  }
  // invalid and missing are 0 because the readers refuse a list with any entry that is not a
  // readable number.
  const json tally = core::json_object_of("contributing", total, "invalid", 0, "missing", 0);
  auto summary = core::data::data_summary_statistics(std::move(numeric), tally, "", budget);
  if (!summary) return std::unexpected(math_error_to_app_error(summary.error()));
  return core::json_object_of("name", name, "summary", std::move(*summary));
}

// Both columns draw on the same budget, x first; an error in either one drops the whole answer.
Result<json> run_data(const DataTool& tool, core::ComputationBudget& budget) {
  json columns = json::array();
  auto x = column_summary("x", tool.x, tool.frequencies, budget);
  if (!x) return std::unexpected(std::move(x.error()));
  columns.push_back(std::move(*x));
  if (tool.y) {
    // y carries no frequencies of its own, so each of its values is counted once.
    auto y = column_summary("y", *tool.y, std::vector<std::uint64_t>(tool.y->size(), 1), budget);
    if (!y) return std::unexpected(std::move(y.error()));
    columns.push_back(std::move(*y));
  }
  return core::json_object_of("tipo", "dados", "columns", std::move(columns));
}

// The die or coin of `sides` faces "1", "2", ... under a uniform law, the
// variable "face" worth the number shown; and the exact inputs of its
// values.
struct TrialModel {
  core::ProbabilitySpecification specification;
  // Maps the id of each value in the table to its status and its number as text.
  json statuses = json::object();
};

TrialModel trial_model(const TrialTool& tool) {
  std::vector<core::Member> faces;
  std::vector<core::LawEntry> values;
  TrialModel model;
  for (std::uint64_t face = 1; face <= tool.sides; ++face) {
    // Face 3 becomes the member "f3" labelled "3", a table entry that ties "f3" to "v3", and the
    // status "v3" with the exact value "3". The f id links a value to its face and the v id links
    // it to its status, so both must be spelled alike wherever they appear.
    const std::string number = std::to_string(face);
    faces.push_back(core::Member{"f" + number, number});
    values.push_back(core::LawEntry{json{{"id", "f" + number}, {"kind", "atom"}}, "v" + number});
    model.statuses["v" + number] = json{{"status", "exact"}, {"value", number}};
  }
  model.specification = core::ProbabilitySpecification{
      .kind = "probabilityInvestigation",
      .name = tool.experiment,
      .experiment = tool.experiment,
      .parameters = {},
      .space = core::space::Atoms{std::move(faces)},
      .law = core::law::Uniform{},
      .events = {},
      .variables = {core::Variable{std::string(kToolFaceVariable), "Face",
                                   core::variable_expr::ValueTable{std::move(values)}}},
  };
  return model;
}

Result<json> run_trials(const TrialTool& tool, core::ComputationBudget& budget) {
  const TrialModel model = trial_model(tool);
  // The one measurement names the variable by kToolFaceVariable, the same id trial_model gives it.
  // The count and the seed go in as read, and each run starts at index 0.
  const json request = core::json_object_of(
      "given", nullptr, "measurements", json::array({json{{"id", kToolFaceVariable}, {"kind", "variable"}}}),
      "requestedCount", tool.count, "seed", tool.seed, "startIndex", 0);
  auto run = core::run_probability_trials(model.specification, model.statuses, request, budget);
  if (!run) return std::unexpected(math_error_to_app_error(run.error()));

  const std::uint64_t completed = run->at("completedCount").get<std::uint64_t>();
  // Position 0 is the single measurement asked for above.
  const json& histogram = run->at("measurements").at(0).at("histogram");
  json faces = json::array();
  for (std::uint64_t face = 1; face <= tool.sides; ++face) {
    const std::string number = std::to_string(face);
    // Walking the sides and not the histogram gives every face an entry, in order; a face with no
    // key in the histogram is reported with count 0.
    const std::uint64_t count = histogram.contains(number) ? histogram.at(number).get<std::uint64_t>() : 0;
    json frequency = nullptr;
    // With no completed trial there is no share to form, so frequency stays null and no division
    // by zero is attempted.
    if (completed > 0) {
      // The divisor is the completed count, not the requested one: if 40 of 100 trials were
      // completed and a face came up 10 times, its frequency is 1/4. Forming it from two integers
      // keeps it exact.
      auto share = core::rational_from_parts(std::to_string(count), std::to_string(completed));
      if (!share) return std::unexpected(math_error_to_app_error(share.error()));
      frequency = core::wire_write_rational_value(*share);
    }
    faces.push_back(core::json_object_of("face", number, "count", count, "frequency", std::move(frequency)));
  }
  // vezes is the count asked for and completed the count reached; both are returned, with the
  // engine's status, so that a shorter run can be told from a full one.
  return core::json_object_of("tipo", "simular", "experiencia", tool.experiment, "lados", tool.sides, "vezes",
                              tool.count, "completed", completed, "status", run->at("status"), "faces",
                              std::move(faces));
}

Result<json> run_tool_request(const ToolRequest& request) {
  // Started when the computation itself runs, and shared by all the work of this one request.
  core::ComputationBudget budget = core::start_computation_budget();
  // The last branch takes whatever alternative the earlier ones do not name, so a new record needs
  // its own branch before it.
  return std::visit(
      [&](const auto& tool) -> Result<json> {
        using T = std::decay_t<decltype(tool)>;
        if constexpr (std::is_same_v<T, CalculationTool>) {
          return run_calculation(tool, budget);
        } else if constexpr (std::is_same_v<T, DataTool>) {
          return run_data(tool, budget);
        } else if constexpr (std::is_same_v<T, FitTool>) {
          // The data engine fits no model to points.
          return core::json_object_of("tipo", "ajustar", "fit", nullptr);
        } else {
          return run_trials(tool, budget);
        }
      },
      request);
}

}  // namespace

Task<CommandAnswer> run_tool_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // Arguments are checked before the blocking computation is requested, so a refused request never
  // asks for one.
  auto request = read_tool_request(args);
  if (!request) co_return std::unexpected(std::move(request.error()));
  // The body owns the request through a shared pointer: copying the body copies no value lists,
  // and the request lives as long as any copy does. It is const, so copies cannot change it for
  // one another.
  auto body = [request = std::make_shared<const ToolRequest>(std::move(*request))]() {
    return run_tool_request(*request);
  };
  co_return co_await run_blocking_computation(*service, std::move(body));
}

}  // namespace kelvra::app
