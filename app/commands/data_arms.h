#pragma once

// The runner's arms for the data workspace: each reads its command's
// arguments once, into its record (the tracked computation's, the request
// on one item, the data request or the store read's), and hands the record
// to the service or the store.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// review_data: the table review frame over the data item review input and
// the proposal of the table the arguments name.
Task<CommandAnswer> review_data_arm(ServiceHandle service, std::string name, nlohmann::json args);

// read_data_view, read_data_import, read_data_original and
// read_data_cell_origin: under the store lock, once `notebookId` names a
// notebook ("This notebook is unavailable."), the store's read of each (a
// cell's origin from the item's captured rows, loaded for it).
Task<CommandAnswer> read_data_view_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_data_import_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_data_original_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_data_cell_origin_arm(ServiceHandle service, std::string name, nlohmann::json args);

// prepare_trial_data and prepare_empirical_probability
// (read_empirical_probability_request).
Task<CommandAnswer> prepare_trial_data_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> prepare_empirical_probability_arm(ServiceHandle service, std::string name, nlohmann::json args);

// read_data_rows: the item's rows as the data operation "data_rows" lists
// them, whatever `operation` the arguments name; arguments that are not an
// object (null reads as an empty one) are invalid_request "Send the data
// request as an object.".
Task<CommandAnswer> read_data_rows_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
