/*
 * Keeps one immutable JSON value behind a shared pointer, so copying a record copies no arguments.
 */
#include "app/json/received_arguments.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

namespace kelvra::app {

ReceivedArguments::ReceivedArguments() : ReceivedArguments(nlohmann::json::object()) {}

ReceivedArguments::ReceivedArguments(nlohmann::json arguments)
    : arguments_(std::make_shared<const nlohmann::json>(std::move(arguments))) {}

ReceivedArguments::ReceivedArguments(std::shared_ptr<const nlohmann::json> arguments)
    : arguments_(std::move(arguments)) {}

// Copies made earlier keep the old value, since this swaps the pointer and leaves the shared JSON
// alone.
void ReceivedArguments::keep_as_received(nlohmann::json arguments) {
  arguments_ = std::make_shared<const nlohmann::json>(std::move(arguments));
}

}  // namespace kelvra::app
