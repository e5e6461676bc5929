/*
 * Assembles the JSON of function values, captured inputs, operation answers, reads and previews
 * from records that are already worked out; the writers here decide shape and status words, not
 * mathematics. The captured-inputs writer serves operation answers and both kinds of read, so a
 * change to its keys shows in all three. Values pass one way, from a record through the writers of
 * its parts into a generic object, which sorts its own keys, so the order of the assignments does
 * not affect the text. An absent item, document id, probe or plot is written as null, which keeps
 * the set of keys fixed.
 */
#include "app/json/geometry_answers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/identity/geometry.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "core/algebra/scalar_family.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_latex.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/json/codec_value.h"
#include "core/numeric.h"
#include "core/wire/functions_json.h"
#include "core/wire/geometry_json.h"
#include "core/wire/plot_sampling_json.h"

namespace kelvra::app {

namespace {

// Writes the records in their given order, duplicates included, passing each one through `write`.
template <typename Record, typename Writer>
nlohmann::json write_records(const std::vector<Record>& records, Writer write) {
  // Starts as an explicit array because a default json is null: an empty list must come out as []
  // and not as null.
  nlohmann::json array = nlohmann::json::array();
  for (const Record& record : records) array.push_back(write(record));
  return array;
}

// The answer's status for a mathematical failure, by its code.
std::string_view failure_status(std::string_view code) {
  // The words returned are string literals, so the view outlives the call whatever `code` pointed
  // to. The comparison is exact: "outside_domain" gives "outsideDomain", and a code not listed
  // here falls through to "unavailable".
  if (code == "missing_input") return "missingInput";
  if (code == "undefined_expression") return "undefined";
  if (code == "outside_domain") return "outsideDomain";
  return "unavailable";
}

// Decimals of a value worked out from measured inputs.
constexpr int kMeasuredValueDecimals = 10;

// "\approx " and the number with exactly ten digits after the point, however
// large it is.
std::string approximate_latex(double value) {
  // With ten decimals 0.5 becomes "\approx 0.5000000000". Trailing zeros are kept, so the text has
  // a fixed form but says nothing about how precise the inputs were.
  return "\\approx " + core::fixed_decimal_text(value, kMeasuredValueDecimals);
}

}  // namespace

// The field table is built on the first call and kept for the life of the program, so the returned
// reference stays valid. It names the members by pointer, so renaming a C++ member leaves the
// written key as it is.
const core::JsonRecord<CurvePlot>& json_record(core::JsonType<CurvePlot>) {
  static const core::JsonRecord<CurvePlot> record(
      "CurvePlot", core::JsonUnknownKeys::Skip,
      {core::json_field<&CurvePlot::object_id>("objectId"), core::json_field<&CurvePlot::plot>("plot")});
  return record;
}

// Both members are string-keyed maps, whose iteration order is the byte order the answer promises;
// an unordered container would lose that.
const core::JsonRecord<ConnectionGraph>& json_record(core::JsonType<ConnectionGraph>) {
  static const core::JsonRecord<ConnectionGraph> record(
      "ConnectionGraph", core::JsonUnknownKeys::Skip,
      {core::json_field<&ConnectionGraph::edges>("edges"), core::json_field<&ConnectionGraph::labels>("labels")});
  return record;
}

nlohmann::json write_function_value_answer_value(const FunctionValueAnswer& answer) {
  using nlohmann::json;
  // Failure is tested before anything else, so an answer holding both a failure and a value is
  // written as the failure alone. The input still goes out, which lets the reader see where the
  // function failed.
  if (answer.failure) {
    json input = answer.measured ? json{{"latex", core::functions_format_latex(answer.input)}}
                                 : write_value_display(answer.input);
    return json{{"status", failure_status(answer.failure->code)},
                {"input", std::move(input)},
                {"diagnostic", wire_write_app_error_value(*answer.failure)}};
  }
  // From here on there is no failure. An unmeasured answer without a value still says "exact",
  // with a null value.
  if (!answer.measured) {
    return json{{"status", "exact"},
                {"input", write_value_display(answer.input)},
                {"value", answer.value ? write_value_display(*answer.value) : json()}};
  }
  // A measured answer without nominal numbers falls back to 0.0 for both, so whoever fills the
  // record must set `nominal` whenever it is measured and has not failed.
  const NominalFunctionValues nominal = answer.nominal.value_or(NominalFunctionValues{});
  // The input appears three ways: its exact LaTeX, its nominal number and the full expression
  // under "measurement", so the measured form is not lost to rounding. The output has only the
  // nominal number, as a number and as ten-decimal text.
  return json{{"status", "approximate"},
              {"input",
               {{"latex", core::functions_format_latex(answer.input)},
                {"approximation", core::JsonDoubleCodec::write_value(nominal.input)},
                {"measurement", core::wire_write_function_expr_value(answer.input)}}},
              {"value",
               {{"latex", approximate_latex(nominal.output)},
                {"approximation", core::JsonDoubleCodec::write_value(nominal.output)}}},
              {"diagnostic", {{"message", kMeasuredFunctionValueMessage}}}};
}

// The text of this object is half of a cache key, so any key added, dropped or renamed here
// changes that key. The lists keep their gathered order for the same reason: the same items in
// another order give another text.
nlohmann::json write_captured_geometry_inputs_value(const CapturedGeometryInputs& captured) {
  const GeometryItemRequest& request = captured.request;
  nlohmann::json written = nlohmann::json::object();
  written["construction"] =
      captured.construction ? wire_write_construction_value(*captured.construction) : nlohmann::json();
  written["constructions"] = write_records(captured.constructions, wire_write_construction_value);
  written["context"] = wire_write_context_value(captured.context);
  // Repeats the id already inside "context", so both come from one field and cannot disagree.
  written["contextVersionId"] = captured.context.id;
  written["contexts"] = write_records(captured.contexts, wire_write_context_value);
  written["documentId"] = captured.document_id ? nlohmann::json(*captured.document_id) : nlohmann::json();
  written["item"] = captured.item ? wire_write_item_value(*captured.item) : nlohmann::json();
  written["items"] = write_records(captured.items, wire_write_item_value);
  written["members"] = write_records(captured.members, wire_write_item_value);
  // Three members of the request are copied here, not the whole of it: a title or a generation in
  // the request therefore leaves the captured inputs unchanged.
  written["request"] = core::json_object_of("constructionRef", json_given_or_null(request.construction_ref), "item",
                                            json_given_or_null(request.item), "objectRef", request.object_ref);
  written["scope"] = wire_write_scope_value(captured.scope);
  written["scopes"] = write_records(captured.scopes, wire_write_scope_value);
  written["sourceRevisionId"] = captured.source_revision_id;
  return written;
}

nlohmann::json write_geometry_operation_answer_value(GeometryOperationAnswer answer) {
  using nlohmann::json;
  // Refers into `answer.inputs`, so the inputs must stay in place until the arguments have been
  // copied into the record.
  const json& arguments = answer.inputs.request.as_received();
  json record = json::object();
  record["arguments"] = arguments.is_object() ? arguments : json();
  record["conditions"] = json::array();
  // `function_path` picks the family here and the profile further down; the two must switch
  // together, or a record would name the family of one kind of operation and the profile of the
  // other.
  record["family"] = answer.function_path ? json{{"id", core::kScalarFamilyId}, {"version", 3}}
                                          : json{{"id", kPlaneGeometryFamilyId}, {"version", 1}};
  record["inputs"] = write_captured_geometry_inputs_value(answer.inputs);
  record["operation"] = answer.operation;
  // The procedure carries the operation's own name, so `operation` is used twice and is copied,
  // not moved.
  record["procedure"] = {{"id", answer.operation}, {"version", 1}};
  record["profile"] = {{"id", answer.function_path ? kRealFunctionsProfileId : kEuclideanPlaneProfileId},
                       {"version", 1}};
  // Follows the flag alone and not the status word: an answer with `approximate` false is "exact"
  // here even when its status is a word of the result's own.
  record["resultKind"] = answer.approximate ? "approximate" : "exact";
  record["status"] = std::move(answer.status);
  // Empties the answer's result, which is possible because the answer was taken by value. Nothing
  // may read `answer.result` after this line.
  record["result"] = std::move(*answer.result);
  return record;
}

namespace {

// Keys the values by input name; with no bindings the answer is {} and not null.
nlohmann::json write_bindings(const core::FunctionBindings& bindings) {
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [name, value] : bindings) values[name] = core::wire_write_function_expr_value(value);
  return values;
}

// What an item whose function does not resolve answers in place of each
// decision of its analysis.
nlohmann::json unavailable_analysis(const std::string& detail) {
  // One outcome is shared by the four decisions, while the domain and the range, which are values
  // and not decisions, become null. The keys stay present, so a reader of the analysis needs no
  // separate shape for this case.
  const nlohmann::json outcome = {{"outcome", "unavailable"}, {"detail", detail}};
  return {{"codomainInclusion", outcome}, {"expressionDomain", nullptr}, {"injectivity", outcome},
          {"range", nullptr},              {"rangeStatus", outcome},      {"totality", outcome}};
}

// Inputs, item, notation, specification and values are written whether or not the function
// resolves; the analysis and the capability alone depend on it.
nlohmann::json write_function_item_read(const FunctionItemRead& read) {
  nlohmann::json answer = nlohmann::json::object();
  answer["inputs"] = write_captured_geometry_inputs_value(read.inputs);
  answer["item"] = wire_write_item_value(read.item);
  // `unresolved` outranks `analysis`: when both are set the analysis is ignored. The same error
  // supplies the detail of each decision and the diagnostic, so they tell one reason.
  if (read.unresolved) {
    answer["analysis"] = unavailable_analysis(read.unresolved->message);
    answer["capability"] = {{"status", "unavailable"}, {"diagnostic", wire_write_app_error_value(*read.unresolved)}};
  } else {
    // A resolved function without an analysis is still "ready", with a null analysis.
    answer["analysis"] = read.analysis ? core::wire_write_function_properties_value(*read.analysis) : nlohmann::json();
    answer["capability"] = {{"status", "ready"}};
  }
  answer["dependenciesCurrent"] = read.dependencies_current;
  answer["notation"] = read.notation;
  answer["specification"] = core::wire_write_function_spec_value(read.specification);
  answer["values"] = write_bindings(read.values);
  return answer;
}

// Evaluation and rendering are both made from the same reports, so what is drawn and what is
// stated come from one evaluation.
nlohmann::json write_construction_read(const ConstructionRead& read) {
  nlohmann::json answer = nlohmann::json::object();
  answer["construction"] = wire_write_construction_value(read.construction);
  nlohmann::json objects = nlohmann::json::array();
  for (const core::GeometryObject& object : read.objects) {
    objects.push_back(core::wire_write_geometry_object_value(object));
  }
  answer["objects"] = std::move(objects);
  answer["values"] = write_bindings(read.values);
  answer["evaluation"] = write_construction_evaluation_value(read.evaluated.reports, read.evaluated.measured);
  answer["rendering"] = write_geometry_rendering(read.evaluated.reports);
  answer["curves"] = core::write_json_value(read.curves);
  answer["inputs"] = write_captured_geometry_inputs_value(read.inputs);
  answer["connections"] = core::write_json_value(read.connections);
  answer["dependenciesCurrent"] = read.dependencies_current;
  return answer;
}

}  // namespace

// Carries no captured inputs, unlike a stored read. The base document id and the generation are
// echoed from the request, which lets the caller match a preview to the proposal it sent.
nlohmann::json write_geometry_input_preview_value(const GeometryInputPreview& preview) {
  using nlohmann::json;
  const GeometryItemRequest& request = preview.request;
  json written = json::object();
  written["baseDocumentId"] = json_given_or_null(request.base_document_id);
  written["constructionRef"] = wire_write_construction_ref_value(preview.construction_ref);
  written["curves"] = core::write_json_value(preview.curves);
  written["evaluation"] = write_construction_evaluation_value(preview.evaluated.reports, preview.evaluated.measured);
  written["generation"] = json_given_or_null(request.generation);
  written["plot"] = preview.plot ? core::wire_write_plot_sampling_value(*preview.plot) : json();
  // Constant, so that a reader can tell this object from a construction's read, which has no such
  // key.
  written["preview"] = true;
  written["probe"] = preview.probe ? write_function_value_answer_value(*preview.probe) : json();
  written["rendering"] = write_geometry_rendering(preview.evaluated.reports);
  return written;
}

nlohmann::json write_geometry_read_value(const GeometryRead& read) {
  // get_if gives null for the other alternative, so the std::get below cannot miss while the
  // variant has just these two. With a third alternative it would throw std::bad_variant_access,
  // so a new kind of read needs its own branch here.
  if (const auto* function = std::get_if<FunctionItemRead>(&read)) return write_function_item_read(*function);
  return write_construction_read(std::get<ConstructionRead>(read));
}

}  // namespace kelvra::app
