#pragma once

// Helpers that build or adjust what the marker hands back: the evidence of a
// step that splits an equation into cases joined by "∨" (the two roots of a
// square, or the factors of a product equal to zero), the test for a lost
// negative root, the right answer of a long-division slip, the error raised
// when the working's document records another outcome than the one asked, and
// the first of two JSON values that says something. All pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "core/json/json_box.h"
#include "core/notation.h"
#include "core/steps/step_chain.h"

namespace kelvra::app {

// A factor of a product as its own equation: trimmed, without the outer
// brackets of a single bracketed group, followed by "=0"; (x − 2) gives
// x − 2=0.
std::string factor_equation_text(std::string_view factor);

// The evidence {"links", "rule", "way": "cases"} of the cases line B written
// after A: "two-roots" after a letter squared equal to a number (x² = 9),
// "zero-product" after a product equal to zero, whose factor equations are
// the "factors" link and, unless B writes them as they are, B is the "each"
// link. None unless B is at least two equations joined by " ∨ ".
std::optional<core::StepChain> cases_step_evidence(std::string_view a, std::string_view b,
                                                   const core::Notation& notation);

// A "root-lost" slip whose lost root is negative and whose kept root, when
// there is one, is not.
bool is_negative_root_lost_slip(const nlohmann::json& slip);

// The right answer of a division: the quotient, or "quotient, resto
// remainder" unless the remainder is written exactly "0".
std::string division_right_answer(std::string_view quotient, std::string_view remainder);

// Sets the slip's "right" to the division's right answer. A slip that is not
// an object is left alone.
void set_division_right_answer(nlohmann::json& slip, std::string_view quotient, std::string_view remainder);

// "marking_inconsistent": the notebook recorded for the line (0-based
// index) another outcome or description than the one the marker asked.
AppError marking_inconsistent_error(std::uint64_t line_index, const WrittenLine& line, std::string_view asked,
                                    std::string_view recorded);


}  // namespace kelvra::app
