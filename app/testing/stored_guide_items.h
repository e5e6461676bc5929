#pragma once

// Test support: the investigation items guides are started on, written
// straight into a notebook's tables with a current document "doc" listing
// them, and the plan the chat fake answers a guide on each with. Each plan
// has one step "step1" and the reserved case "current".

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/json/counting_json.h"
#include "app/json/integers_json.h"
#include "app/json/probability_context_json.h"
#include "app/json/sequences_json.h"
#include "app/store/sql.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/counting_items.h"
#include "app/testing/probability_items.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::testing {

// A plan of one step, `operation` at rule version 1, over `cases`.
nlohmann::json one_step_guide_plan(std::string profile, nlohmann::json cases, nlohmann::json operation);

// The gcd of the integer item n's x and y as captured, and with 20 for y.
nlohmann::json integer_guide_plan();

// The sum of the sequence item s's terms for n = 0 to 3.
nlohmann::json sequence_guide_plan();

// The size of the counting item c's group as captured (k = 3) and with k = 4.
nlohmann::json counting_guide_plan();

// The probability item w's "not C" as captured (weights 1, 2, 3) and with C
// weighing nothing.
nlohmann::json probability_guide_plan();

// The system of write_pair_system solved as it stands and with a = 5.
nlohmann::json pair_system_guide_plan();

// The integer item n with x = 12 and y = 18 and the sequence item s, a_n =
// k·n for n = 0 to 3 with k = 2, both in the notebook's current document.
void write_number_guide_items(StoreConnection& connection, const std::string& notebook);

// "Choose a group" as the item c, with k = 3, in the notebook's current
// document.
void write_counting_guide_item(StoreConnection& connection, const std::string& notebook);

// "Weighted outcomes" as the item w in the notebook's current document.
void write_probability_guide_item(StoreConnection& connection, const std::string& notebook);

}  // namespace kelvra::app::testing
