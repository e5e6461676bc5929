#pragma once

// The answers of the functions and geometry workspace as records, written
// as JSON once, where the answer is sent, kept or stored.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/connected_json.h"
#include "app/json/geometry_item_request.h"
#include "app/json/geometry_json.h"
#include "app/json/geometry_value_displays.h"
#include "app/json/math_document_json.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_properties.h"
#include "core/functions/function_spec.h"
#include "core/functions/view_sampling.h"
#include "core/geometry/construction.h"
#include "core/json/codec.h"

namespace kelvra::app {

// "Numerical value from measured inputs. ..." shown beside every nominal
// function value.
inline constexpr const char* kMeasuredFunctionValueMessage =
    "Numerical value from measured inputs. Stored precision describes the inputs; no output error bound is "
    "established.";

// A construction's object reports and whether they rest on measurements.
struct EvaluatedConstruction {
  std::vector<core::GeometryObjectReport> reports;
  bool measured = false;
};

// One function curve of a construction sampled, written {objectId, plot}.
struct CurvePlot {
  std::string object_id;
  core::ApproximatePlot plot;
};

const core::JsonRecord<CurvePlot>& json_record(core::JsonType<CurvePlot>);

// Which node of the current math document depends on which, written
// {"edges": {id: [ids it depends on]}, "labels": {id: text shown}}, keys in
// byte order.
struct ConnectionGraph {
  std::map<std::string, std::vector<std::string>> edges;
  std::map<std::string, std::string> labels;

  friend bool operator==(const ConnectionGraph&, const ConnectionGraph&) = default;
};

const core::JsonRecord<ConnectionGraph>& json_record(core::JsonType<ConnectionGraph>);

// The numbers of a function evaluated on nominal values.
struct NominalFunctionValues {
  double input = 0.0;
  double output = 0.0;
};

// A declared function's value at one input: exact, or, when something
// measured takes part, numerical on nominal values; or the mathematical
// failure that describes the function at this input.
struct FunctionValueAnswer {
  core::FunctionExpr input;
  bool measured = false;
  // The exact value, when not measured and not failed.
  std::optional<core::FunctionExpr> value;
  // The nominal numbers, when measured and not failed.
  std::optional<NominalFunctionValues> nominal;
  std::optional<AppError> failure;
};

// {status "exact", input, value} as value displays; {status "approximate",
// input {latex, approximation, measurement}, value {latex (the number to ten
// decimals after "\approx "), approximation}, diagnostic {message}} when
// measured; a failure {status (its code named: "missingInput", "undefined",
// "outsideDomain", else "unavailable"), input (a value display, or only its
// latex when measured), diagnostic (the failure)}.
nlohmann::json write_function_value_answer_value(const FunctionValueAnswer& answer);

// Every recorded version a function or construction computation depends on:
// the item or construction the request names, the group that supplies its
// inputs with that group's context, the members of both as they list them
// (an item in both is listed twice), and the closure of everything linked to
// them in the order it was gathered. Equal inputs give equal records, so
// their text is the inputs half of the operation cache's key and the
// `inputs` of every operation answer.
struct CapturedGeometryInputs {
  // Written as `request`: its `constructionRef`, `item` and `objectRef`, each
  // null when left out.
  GeometryItemRequest request;
  std::optional<Item> item;
  std::optional<Construction> construction;
  Scope scope;
  Context context;
  std::vector<Item> members;
  std::vector<Item> items;
  std::vector<Construction> constructions;
  std::vector<Scope> scopes;
  std::vector<Context> contexts;
  std::optional<std::string> document_id;
  std::string source_revision_id;
};

// The generic (sorted-key) object {construction, constructions, context,
// contextVersionId, contexts, documentId, item, items, members, request,
// scope, scopes, sourceRevisionId}; an absent item, construction or document
// id is null.
nlohmann::json write_captured_geometry_inputs_value(const CapturedGeometryInputs& captured);

// One operation on a declared real function (`function_path`) or on a
// construction, answered as a self-describing record: the request repeated,
// the captured inputs the answer rests on (which hold the request), the
// engine's result and whether that result is exact.
struct GeometryOperationAnswer {
  bool function_path = false;
  std::string operation;
  CapturedGeometryInputs inputs;
  // "approximate" when a measurement or a numerical method took part, else
  // "exact".
  bool approximate = false;
  // "established", "approximate", or the result's own status word.
  std::string status;
  // The engine's result as its codec writes it.
  core::JsonBox result;
};

// The generic (sorted-key) object {arguments (the request as received, null
// when it is not an object), conditions (empty), family, inputs, operation,
// procedure, profile, result, resultKind, status}: a function operation is
// of the family scalar-v1 version 3 and the profile "real-functions-v1", a
// construction operation of "plane-geometry-v1" version 1 and
// "euclidean-plane-v1". Takes the answer whole, so its result is moved, not
// copied.
nlohmann::json write_geometry_operation_answer_value(GeometryOperationAnswer answer);

// What the workspace shows of one function item: the recorded version with
// the inputs it was computed from, and its exact analysis; a function that
// does not resolve is shown with the reason (`unresolved`), its stored
// specification and its authored text.
struct FunctionItemRead {
  CapturedGeometryInputs inputs;
  Item item;
  std::optional<AppError> unresolved;
  // With a resolved function.
  std::optional<core::FunctionProperties> analysis;
  core::FunctionSpec specification;
  std::string notation;
  core::FunctionBindings values;
  bool dependencies_current = false;
};

// What the workspace shows of one construction: the recorded version, its
// objects and input values, its evaluation, the curves to draw, the inputs
// it was computed from and the document's connections.
struct ConstructionRead {
  Construction construction;
  std::vector<core::GeometryObject> objects;
  core::FunctionBindings values;
  EvaluatedConstruction evaluated;
  std::vector<CurvePlot> curves;
  CapturedGeometryInputs inputs;
  ConnectionGraph connections;
  bool dependencies_current = false;
};

using GeometryRead = std::variant<FunctionItemRead, ConstructionRead>;

// A function item's read: {analysis (each decision "unavailable" with the
// reason when unresolved), capability {status "ready"} or {status
// "unavailable", diagnostic}, dependenciesCurrent, inputs, item, notation,
// specification, values}. A construction's read: {connections, construction,
// curves, dependenciesCurrent, evaluation, inputs, objects, rendering,
// values}.
nlohmann::json write_geometry_read_value(const GeometryRead& read);

// The preview of a construction with proposed inputs, never stored: the
// proposed construction's evaluation and curves, and what a linked function
// measured from it adds (its probe at the construction's current input, and
// its plot when more than that input moved).
struct GeometryInputPreview {
  // Echoes its `baseDocumentId` and `generation`.
  GeometryItemRequest request;
  // The base version previewed.
  ConstructionRef construction_ref;
  EvaluatedConstruction evaluated;
  std::vector<CurvePlot> curves;
  std::optional<FunctionValueAnswer> probe;
  std::optional<core::ApproximatePlot> plot;
};

// {baseDocumentId, constructionRef, curves, evaluation, generation (null
// when absent), plot (null when none), preview true, probe (null when none),
// rendering}.
nlohmann::json write_geometry_input_preview_value(const GeometryInputPreview& preview);

}  // namespace kelvra::app
