/*
 * Runs one requested operation on a function item or a construction and returns its JSON result
 * with a status. The target is resolved first, then the request is read, and the presence of an
 * item decides between the function path and the construction path. One budget is passed along the
 * way, and the first failure ends the request with its error. Whether the answer is approximate,
 * and its status, are read back from the result's own keys, so a new operation has to write the
 * keys that those last steps look for.
 */
#include "app/foundation/geometry/operations.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/geometry/connection_graph.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/foundation/geometry/evaluation.h"
#include "app/foundation/geometry/plots.h"
#include "app/foundation/geometry/real_domains.h"
#include "app/json/geometry_value_displays.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/function_definitions.h"
#include "app/function_items/items.h"
#include "app/function_items/object_items.h"
#include "app/group_links/scalar_bindings.h"
#include "app/identity/geometry.h"
#include "app/json/command_arguments.h"
#include "core/functions/declared_functions.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_inverse.h"
#include "core/functions/function_properties.h"
#include "core/functions/level_roots.h"
#include "core/functions/numeric_eval.h"
#include "core/functions/numeric_search.h"
#include "core/functions/view_sampling.h"
#include "core/geometry/intersections.h"
#include "core/json/codec_value.h"
#include "core/geometry/measurements.h"
#include "core/wire/functions_json.h"
#include "core/wire/geometry_json.h"
#include "core/wire/plot_sampling_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The bridge from core results to app results: an error is translated and a value is moved out of
// the parameter, which is this function's own copy.
template <typename T>
Result<T> from_math(core::MathOutcome<T> outcome) {
  if (!outcome) return std::unexpected(math_error_to_app_error(outcome.error()));
  return std::move(*outcome);
}

// ---- function operations ----

Result<json> tabulate(const DefinedFunction& function, const json& rows, core::ComputationBudget& budget) {
  if (!rows.is_array()) return std::unexpected(invalid_request_error("Enter the table's exact inputs."));
  // Checked before a row is evaluated, so an oversized table costs nothing. The message spells out
  // the number itself and has to be changed along with kTableRowsMax.
  if (rows.size() > kTableRowsMax) return std::unexpected(invalid_request_error("Use at most 32 table rows."));
  json answers = json::array();
  // Answers keep the order of the rows, so answer 3 belongs to row 3. The first row that fails
  // ends the whole table with its error, and no partial table is returned.
  for (const json& row : rows) {
    auto input = read_function_input_value(row, budget);
    if (!input) return std::unexpected(input.error());
    auto answer = evaluate_function_at_input(function.spec, *input, function.bindings, budget);
    if (!answer) return std::unexpected(answer.error());
    answers.push_back(write_function_value_answer_value(*answer));
  }
  return json{{"rows", std::move(answers)}};
}

// The exact solver gives up on these without saying there is no solution,
// so the numerical search may still find candidates.
bool numerical_search_may_answer(std::string_view code) {
  return code == "comparison_unavailable" || code == "membership_unavailable" || code == "roots_unavailable";
}

// Tries the exact solver first and the numerical search only when the solver could not decide.
// Both get the same level and window.
Result<json> solve_for_level(const DefinedFunction& function, const GeometryOperationRequest& request,
                             core::ComputationBudget& budget) {
  auto level = read_function_input_value(request.request.level, budget);
  if (!level) return std::unexpected(level.error());
  auto window = read_real_domain_value(request.request.window, budget);
  if (!window) return std::unexpected(window.error());
  auto roots = core::functions_exact_roots(function.spec, function.bindings, *level, *window, budget);
  if (!roots && numerical_search_may_answer(roots.error().code)) {
    auto candidates = core::functions_search_candidates(function.spec, function.bindings, *level, *window, budget);
    // Whatever the search gives replaces the solver's outcome. If the search fails as well, the
    // caller sees the search's error and not the solver's.
    roots = candidates ? core::MathOutcome<json>(std::move(**candidates)) : std::unexpected(candidates.error());
  }
  if (!roots) return std::unexpected(math_error_to_app_error(roots.error()));
  json result = std::move(*roots);
  // The null default lets a missing key compare unequal instead of throwing. These two shapes go
  // back as they are, without formattedValues.
  if (result.value("kind", json()) == "numericalCandidates" || result.value("set", json()) == "piecewise") {
    return result;
  }
  json formatted = json::array();
  if (const auto values = result.find("values"); values != result.end() && values->is_array()) {
    for (const json& value : *values) {
      // A value that does not read as an expression is left out. With three values of which the
      // second is unreadable, formattedValues has two entries, so the two arrays cannot be paired
      // by index.
      auto expression = core::wire_read_function_expr(value);
      if (expression) formatted.push_back(write_value_display(*expression));
    }
  }
  result["formattedValues"] = std::move(formatted);
  return result;
}

Result<json> run_function_operation(const MathDocumentState& input, const GeometryOperationRequest& request,
                                    const std::string& operation, core::ComputationBudget& budget) {
  // The item is found and defined before the operation's name is looked at, so a bad item is
  // reported even when the name is unknown too.
  auto item = find_document_item(input, request.request.item_naming);
  if (!item) return std::unexpected(item.error());
  auto function = define_function_item(input, **item, budget);
  if (!function) return std::unexpected(function.error());
  const core::FunctionSpec& spec = function->spec;
  const core::FunctionBindings& bindings = function->bindings;

  if (operation == "plot") {
    auto view = read_plot_bounds(request.request);
    if (!view) return std::unexpected(view.error());
    auto plot = from_math(core::functions_sample_view_default(spec, bindings, *view, budget));
    if (!plot) return std::unexpected(plot.error());
    return core::wire_write_plot_sampling_value(*plot);
  }
  if (operation == "table") return tabulate(*function, request.request.rows, budget);
  // Both names give the same full set of properties; picking out the range is left to the reader
  // of the answer.
  if (operation == "range" || operation == "analyse") {
    auto properties = from_math(core::functions_analyze_properties(spec, bindings, budget));
    if (!properties) return std::unexpected(properties.error());
    return core::wire_write_function_properties_value(*properties);
  }
  if (operation == "inverse") {
    auto inverse = from_math(core::functions_inverse(spec, bindings, request.onto_declared_codomain, budget));
    if (!inverse) return std::unexpected(inverse.error());
    // The same inverse in two forms, one as display text and one as a structured specification.
    return json{{"notation", core::functions_display_expression(*inverse)},
                {"specification", core::wire_write_function_spec_value(*inverse)}};
  }
  if (operation == "evaluate") {
    auto value = read_function_input_value(request.request.input, budget);
    if (!value) return std::unexpected(value.error());
    auto answer = evaluate_function_at_input(spec, *value, bindings, budget);
    if (!answer) return std::unexpected(answer.error());
    return write_function_value_answer_value(*answer);
  }
  if (operation == "levelRoots") return solve_for_level(*function, request, budget);
  return std::unexpected(invalid_request_error("Choose a function operation."));
}

// ---- construction operations ----

Result<const core::GeometryValue*> find_construction_object_value(const EvaluatedConstruction& evaluated,
                                                                  const std::string& object_id) {
  // The first report with the id decides. An unknown id and an object without a value end in the
  // same undefined_geometry error. The pointer leads into evaluated.reports, so the evaluation has
  // to outlive its use.
  for (const core::GeometryObjectReport& report : evaluated.reports) {
    if (report.id != object_id) continue;
    if (!report.value) break;
    return &*report.value;
  }
  return std::unexpected(new_app_error("undefined_geometry", "This object has no defined figure at these inputs."));
}

Result<json> measure(const EvaluatedConstruction& evaluated, const GeometryOperationRequest& request,
                     core::ComputationBudget& budget) {
  // Reading the request stored this error without raising it, because only a measurement needs the
  // field.
  if (!request.object_id) return std::unexpected(request.object_id.error());
  auto first = find_construction_object_value(evaluated, *request.object_id);
  if (!first) return std::unexpected(first.error());
  const core::GeometryValue* second = nullptr;
  // The second object is optional and stays null when not named. Once named it must have a value:
  // an undefined one is an error and is not ignored.
  if (request.second_object_id) {
    auto found = find_construction_object_value(evaluated, *request.second_object_id);
    if (!found) return std::unexpected(found.error());
    second = *found;
  }
  if (!request.selector) return std::unexpected(request.selector.error());
  auto measured = from_math(core::geometry_measure_points(**first, second, *request.selector, budget));
  if (!measured) return std::unexpected(measured.error());
  // With exact inputs the value is written in its display form. With measured inputs it is reduced
  // to a number, and the status written below is what later marks the whole answer as approximate.
  if (!evaluated.measured) return write_value_display(*measured);
  std::uint64_t visits = 0;
  auto number = from_math(core::functions_evaluate_numeric(*measured, {}, visits));
  if (!number) return std::unexpected(number.error());
  return json{{"status", "approximate"}, {"approximation", *number}};
}

Result<json> intersect(const EvaluatedConstruction& evaluated, const GeometryOperationRequest& request,
                       core::ComputationBudget& budget) {
  if (!request.first) return std::unexpected(request.first.error());
  auto first = find_construction_object_value(evaluated, *request.first);
  if (!first) return std::unexpected(first.error());
  if (!request.second) return std::unexpected(request.second.error());
  auto second = find_construction_object_value(evaluated, *request.second);
  if (!second) return std::unexpected(second.error());
  // Tested only after both objects were found, so an object without a figure is reported as
  // undefined_geometry even when the inputs are measured.
  if (evaluated.measured) {
    return std::unexpected(new_app_error(
        "approximate_inputs", "Exact intersection relations require exact inputs. Inspect the numerical construction."));
  }
  auto point = from_math(core::geometry_intersect(**first, **second, request.branch, budget));
  if (!point) return std::unexpected(point.error());
  return core::wire_write_geometry_value_value(*point);
}

Result<json> whole_construction(const MathDocumentState& input, const Construction& construction,
                                const EvaluatedConstruction& evaluated, const GeometryOperationRequest& request,
                                core::ComputationBudget& budget) {
  auto curves = plot_construction_curves(input, construction, request.request, budget);
  if (!curves) return std::unexpected(curves.error());
  // The top-level status is what the record is built from: exact becomes established there, and
  // approximate stays approximate.
  return json{{"curves", core::write_json_value(*curves)},
              {"evaluation", write_construction_evaluation_value(evaluated.reports, evaluated.measured)},
              {"rendering", write_geometry_rendering(evaluated.reports)},
              {"status", evaluated.measured ? "approximate" : "exact"}};
}

Result<json> run_construction_operation(const MathDocumentState& input, const GeometryOperationRequest& request,
                                        const std::string& operation, core::ComputationBudget& budget) {
  // The steps build on one another: the construction gives the member objects, the input values
  // and the functions, and the evaluation needs all three. They run for each construction
  // operation, whatever its name.
  auto construction = find_requested_construction(input, request.request);
  if (!construction) return std::unexpected(construction.error());
  auto objects = geometry_members_from_items(input, **construction);
  if (!objects) return std::unexpected(objects.error());
  auto values = resolve_construction_inputs(input, **construction, budget);
  if (!values) return std::unexpected(values.error());
  auto functions = collect_construction_functions(input, **construction, budget);
  if (!functions) return std::unexpected(functions.error());
  auto evaluated = evaluate_construction_nominal(*objects, *values, *functions, budget);
  if (!evaluated) return std::unexpected(evaluated.error());

  if (operation == "measure") return measure(*evaluated, request, budget);
  if (operation == "intersect") return intersect(*evaluated, request, budget);
  // The graph is built from the whole document state, not from the evaluated construction, yet a
  // construction that fails to evaluate has already ended the request above.
  if (operation == "connections") {
    auto graph = build_connection_graph(input, budget);
    if (!graph) return std::unexpected(std::move(graph.error()));
    return core::write_json_value(*graph);
  }
  if (operation == "construction" || operation == "evaluate") {
    return whole_construction(input, **construction, *evaluated, request, budget);
  }
  return std::unexpected(invalid_request_error("Choose a construction operation."));
}

// ---- the record ----

bool any_row_approximate(const json& result) {
  const auto rows = result.find("rows");
  if (rows == result.end() || !rows->is_array()) return false;
  for (const json& row : *rows) {
    // The object test comes first because value throws on other JSON types. One approximate row is
    // enough: a table with a single such row among ten counts as approximate.
    if (row.is_object() && row.value("status", json()) == "approximate") return true;
  }
  return false;
}

// A plot is approximate whatever its content. Otherwise the marks are a kind of
// numericalCandidates, a top-level status of approximate, or a row with that status; other nested
// values are not searched.
bool result_is_approximate(const std::string& operation, const json& result) {
  if (operation == "plot") return true;
  if (!result.is_object()) return false;
  return result.value("kind", json()) == "numericalCandidates" || result.value("status", json()) == "approximate" ||
         any_row_approximate(result);
}

// Approximate wins over whatever the result says. A result without a status, such as an inverse,
// is established, and so is one marked exact. Another text passes through unchanged, and a status
// that is not text becomes unavailable.
std::string record_status(bool approximate, const json& result) {
  if (approximate) return "approximate";
  if (!result.is_object() || !result.contains("status")) return "established";
  const json& status = result["status"];
  if (status == "exact") return "established";
  return status.is_string() ? status.get<std::string>() : std::string("unavailable");
}

}  // namespace

// Reading does not fail. Each required text is kept as a value or an error, and the operation that
// needs it raises the error, so a plot is not refused for a missing selector.
GeometryOperationRequest read_geometry_operation_request(const GeometryItemRequest& given) {
  GeometryOperationRequest read;
  read.request = given;
  const std::optional<nlohmann::json>& operation = given.operation;
  // An operation that is not a JSON string is treated like a missing one.
  read.operation = require_text_member(
      operation && operation->is_string() ? std::optional<std::string>(operation->get<std::string>()) : std::nullopt,
      "operation");
  read.object_id = require_text_member(given.object_id, "objectId");
  read.selector = require_text_member(given.selector, "selector");
  read.first = require_text_member(given.first, "first");
  read.second = require_text_member(given.second, "second");
  // An explicit JSON null counts as no item, so such a request goes to the construction path.
  read.function_path = given.item && !(*given.item)->is_null();
  read.onto_declared_codomain = given.onto_declared_codomain.value_or(false);
  read.second_object_id = given.second_object_id;
  // Without a branch in the request, the field keeps its default.
  if (given.branch) read.branch = *given.branch;
  return read;
}

Result<GeometryOperationAnswer> run_geometry_operation(const MathDocumentState& input,
                                                       const GeometryItemRequest& request,
                                                       core::ComputationBudget& budget) {
  // A target that cannot be resolved is reported before a missing operation name.
  auto captured = resolve_geometry_target(input, request, budget);
  if (!captured) return std::unexpected(captured.error());
  const GeometryOperationRequest read = read_geometry_operation_request(request);
  if (!read.operation) return std::unexpected(read.operation.error());
  const std::string& operation = *read.operation;

  auto result = read.function_path ? run_function_operation(input, read, operation, budget)
                                   : run_construction_operation(input, read, operation, budget);
  if (!result) return std::unexpected(result.error());

  GeometryOperationAnswer answer;
  answer.function_path = read.function_path;
  answer.operation = operation;
  answer.inputs = std::move(*captured);
  // The status depends on the approximate flag, and both are read from the result, so the result
  // may be moved into the answer only after them.
  answer.approximate = result_is_approximate(operation, *result);
  answer.status = record_status(answer.approximate, *result);
  answer.result = std::move(*result);
  return answer;
}

}  // namespace kelvra::app
