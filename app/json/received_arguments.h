#pragma once

// The arguments of a command as received, kept once beside the record read
// from them and shared by its copies: the members a record reads are its
// own, and what keeps the arguments whole (an answer's echo, a stored
// step's evidence, a receipt's or a kept reply's digest) takes them here.

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

class ReceivedArguments {
 public:
  // The arguments as received, byte for byte, for what echoes, stores or
  // digests them whole, and for the readers at the edge (the record readers
  // of app/json/ and the command arms) that read a further record of them
  // once the first has said which: below the edge no member is read from
  // them.
  const nlohmann::json& as_received() const { return *arguments_; }

 protected:
  // An empty object.
  ReceivedArguments();
  explicit ReceivedArguments(nlohmann::json arguments);
  // Arguments kept already, which it shares.
  explicit ReceivedArguments(std::shared_ptr<const nlohmann::json> arguments);
  // The arguments as a loader hands them on after naming what they named by
  // an id: what echoes them echoes the name.
  void keep_as_received(nlohmann::json arguments);

 private:
  std::shared_ptr<const nlohmann::json> arguments_;
};

}  // namespace kelvra::app
