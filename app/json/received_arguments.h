#pragma once

// The arguments of a command as received, kept once beside the record read
// from them and shared by its copies: the members a record reads are its
// own, and what echoes or stores the arguments whole reads them here.

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

class ReceivedArguments {
 public:
  // The arguments as received.
  const nlohmann::json& received() const { return *arguments_; }

 protected:
  // An empty object.
  ReceivedArguments();
  explicit ReceivedArguments(nlohmann::json arguments);
  // Arguments kept already, which it shares.
  explicit ReceivedArguments(std::shared_ptr<const nlohmann::json> arguments);

 private:
  std::shared_ptr<const nlohmann::json> arguments_;
};

}  // namespace kelvra::app
