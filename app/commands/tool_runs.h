#pragma once

// The command run_tool: the tools panel beside a book or a lesson computing
// what one of its tools promises, straight from the engines and without a
// notebook. Nothing is read from or written to the store; each run is one
// exact computation on the blocking pool under a computation permit.
//
// `tipo` names the tool, and the other arguments are the tool's fields as
// the book presets them:
//   "calcular" {expressao}: the exact value of the expression, read by the
//     item reader; {value, text, latex} all null where the reader refuses it
//     or it has no exact value (a letter, a logarithm, a division by zero).
//   "dados" {x, f or y}: the data engine's summary of x (each value counted
//     f times), and of y when it is given, as {columns: [{name, summary}]}.
//   "ajustar" {x, y, modelo}: the points are checked; the data engine fits
//     no model, so `fit` is null.
//   "simular" {experiencia, parametros, vezes, seed}: the probability
//     engine's seeded trials of a coin ("moeda") or a die ("dado") with
//     `lados` sides, counted per face with the exact relative frequencies.
// Arguments that do not hold are refused with invalid_request and a
// sentence saying what to give.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "core/data/cells.h"

namespace kelvra::app {

// Values a tool takes at once: the rows of one data table of the data
// engine, frequencies counted out.
inline constexpr std::size_t kToolValueLimit = core::data::kDatasetRowLimit;
// Trials of a simulation the book sets without saying how many.
inline constexpr std::uint64_t kToolDefaultTrials = 100;

// The arm of the command runner for run_tool.
Task<CommandAnswer> run_tool_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
